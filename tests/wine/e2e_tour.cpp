// A tour of the kit for a person without a screen: runs setup.exe on a package
// (the installation road and the switch paths) and packsmith.exe, and saves a
// picture of each window and message box it meets. Where it can, it goes forward
// as a user in a hurry would: Next, Install, Finish, OK, Yes.
//
//   e2e_tour.exe <kit folder> <package folder with setup.exe> <pictures folder>
//
// Prints one line "picture <file>" for each picture (24-bit BMP).
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "lib/driver.h"

using namespace e2e;

namespace {

std::wstring picturesFolder;
int pictureCount = 0;

std::string utf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
}

// A file name part made of the letters and digits of `text`.
std::wstring slug(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (iswalnum(c)) {
            out += towlower(c);
        } else if (!out.empty() && out.back() != L'-') {
            out += L'-';
        }
    }
    while (!out.empty() && out.back() == L'-') out.pop_back();
    return out.substr(0, 40);
}

// What names a window in its picture's file name: a page's first label (its
// banner), or the title of a message box.
std::wstring heading(HWND window) {
    if (!isMessageBox(window))
        for (const Control& c : findByClass(window, L"Static"))
            if (!c.text.empty()) return c.text;
    return windowText(window);
}

void picture(HWND window, const std::wstring& label) {
    wchar_t number[8];
    std::swprintf(number, 8, L"%02d", ++pictureCount);
    std::wstring file =
        picturesFolder + L"\\" + number + L"-" + label + L"-" + slug(heading(window)) + L".bmp";
    if (screenshot(window, file)) {
        std::printf("picture %s\n", utf8(file).c_str());
    } else {
        std::printf("could not take a picture of %s\n", utf8(windowText(window)).c_str());
    }
    std::fflush(stdout);
}

// What a window is, for taking its picture once: a page or another window by its
// handle (a page reached anew is a new window); a message box by title and text,
// so that a box that comes back again and again is taken once.
std::wstring identity(HWND window) {
    if (isMessageBox(window)) {
        std::optional<MessageBoxView> box = readMessageBox(window);
        return L"box " + (box ? box->title + L"\n" + box->text : std::wstring());
    }
    return L"window " + std::to_wstring(reinterpret_cast<uintptr_t>(window));
}

// Runs one program until it ends, the tour has seen nothing new for `idleMs`, or
// `budgetMs` have passed. With `forward`, it presses on through the pages.
void tour(const std::wstring& exe, const std::wstring& args, const std::wstring& folder,
          const std::wstring& label, bool forward, int idleMs, int budgetMs) {
    std::printf("%s %s\n", utf8(exe).c_str(), utf8(args).c_str());
    std::fflush(stdout);
    Process p = start(exe, args, folder);
    if (!p.started()) {
        std::printf("could not start %s\n", utf8(exe).c_str());
        return;
    }
    std::set<std::wstring> seen;
    ULONGLONG begin = GetTickCount64(), lastNew = begin;
    while (p.running() && GetTickCount64() - begin < static_cast<ULONGLONG>(budgetMs) &&
           GetTickCount64() - lastNew < static_cast<ULONGLONG>(idleMs)) {
        std::vector<HWND> windows = topWindows(p.pid());
        for (HWND w : windows) {
            if (!seen.insert(identity(w)).second) continue;
            pause(600);  // let it paint
            if (IsWindowVisible(w)) picture(w, label);
            lastNew = GetTickCount64();
        }
        if (forward && !windows.empty()) {
            HWND top = windows.front();  // the first in z-order: a box above its page
            for (const wchar_t* caption :
                 {L"Yes", L"OK", L"Next >>", L"Next -->", L"Install", L"Finish"})
                if (press(top, caption)) break;
        }
        pause(400);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::printf("usage: e2e_tour <kit folder> <package folder> <pictures folder>\n");
        return 2;
    }
    const std::wstring kit = argv[1], package = argv[2];
    picturesFolder = argv[3];
    CreateDirectoryW(picturesFolder.c_str(), nullptr);
    const std::wstring setup = package + L"\\setup.exe";

    // The installation road first; the countdown of the readme can take a while.
    tour(setup, L"", package, L"setup", true, 45000, 180000);
    for (const wchar_t* help : {L"command", L"swahelp", L"copyright"})
        tour(setup, help, package, L"setup-" + std::wstring(help), true, 15000, 30000);
    tour(setup, L"prompt", package, L"setup-prompt", false, 3000, 20000);
    tour(kit + L"\\packsmith.exe", L"", kit, L"packsmith", false, 3000, 20000);
    std::printf("%d pictures\n", pictureCount);
    return pictureCount > 0 ? 0 : 1;
}
