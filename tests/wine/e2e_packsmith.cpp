// End-to-end tests of the real packsmith.exe under Wine: a package built from the
// files of a folder through every page, checked key by key, its one-file package
// beside it and named on the done page (the test script then looks into it with
// ZIP tools), and then installed by its own setup.exe; Cancel on each page; the collection window
// opened again; a second window brought back to the front; a vanished source file; a full disk; a
// folder name that cannot be a folder; names that install.ini cannot hold, and a package folder
// named outside the code page. Each case works in a folder of its own holding a copy of the kit
// (the builder makes its packages beside itself) and the author's files; the builder starts in the
// files' folder, so its file lists open there.
//
//   e2e_packsmith.exe <kit folder> <work folder> <screenshot folder> [--jobs N] [--only CASE]
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "lib/access.h"
#include "lib/check.h"
#include "lib/driver.h"
#include "lib/files.h"
#include "lib/steps.h"
// After windows.h, which the driver brings in.
#include <oleacc.h>
#include <tlhelp32.h>

using namespace e2e;

namespace {

const std::wstring Idk = L"Quillet IDK";
const std::wstring Title = L"Quillet 2.0";
const std::wstring FolderPage = L"Create Package Folder";
const std::wstring DetailsPage = L"AR Package Details";
const std::wstring ReadmeWindow = L"Locate Readme File";
const std::wstring OptionsPage = L"Configure Quillet User Interface";
const std::wstring FilesPage = L"Add &AR Files...";  // the page's own button
const std::wstring Collection = L"Double-click on a file to add it to your package";
const std::wstring CreatingPage = L"Creating Package";
const std::wstring DonePage = L"Creation Complete";

std::string utf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// An INI file's lines without their line ends and without blank lines: the
// bytes of an 8-bit file, a UTF-16 (little-endian) file's text in UTF-8.
std::vector<std::string> lines(const std::wstring& path) {
    std::vector<std::string> out;
    std::string bytes = readFile(path).value_or("");
    if (bytes.rfind("\xff\xfe", 0) == 0) {
        std::wstring wide((bytes.size() - 2) / 2, L'\0');
        for (size_t i = 0; i < wide.size(); ++i) {
            wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                           static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
        }
        bytes = utf8(wide);
    }
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        std::string line = bytes.substr(pos, end == std::string::npos ? end : end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return out;
}

std::wstring joined(const std::vector<std::string>& ls) {
    std::wstring out;
    for (const std::string& l : ls) out += std::wstring(l.begin(), l.end()) + L"\n";
    return out;
}

std::string arBytes(const std::string& tag, size_t length) {
    std::string bytes = "QUILLET E2E AR " + tag + "\n";
    for (size_t i = 0; bytes.size() < length; ++i) bytes += static_cast<char>((i * 31 + 5) % 256);
    bytes.resize(length);
    return bytes;
}

// The case's own copy of the kit, the author's files and an empty game folder.
struct Case {
    std::wstring kit, source, game;
};

// The kit goes to `kit` when given (a folder that does not exist yet).
Case makeCase(const std::wstring& kit = L"") {
    std::wstring base = caseFolder();
    REQUIRE(CreateDirectoryW(base.c_str(), nullptr));
    Case c{kit.empty() ? base + L"\\Kit" : kit, base + L"\\Source", base + L"\\Game"};
    for (const std::wstring& f :
         {c.kit, c.kit + L"\\Redist", c.source, c.source + L"\\More", c.game})
        REQUIRE(CreateDirectoryW(f.c_str(), nullptr));
    for (const wchar_t* f : {L"packsmith.exe", L"filecopy.avi", L"Redist\\setup.exe"}) {
        REQUIRE(copyFromKit(f, c.kit + L"\\" + f));
    }
    REQUIRE(writeFile(c.source + L"\\readme.rtf",
                      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20{\\b Downtown Cabs}\\par "
                      "Drive carefully.\\par}"));
    REQUIRE(writeFile(c.source + L"\\notes.doc", "not offered"));
    REQUIRE(writeFile(c.source + L"\\cabs.ar", arBytes("cabs", 4096)));
    REQUIRE(writeFile(c.source + L"\\cabs_sound.ar", arBytes("cabs_sound", 70000)));
    REQUIRE(writeFile(c.source + L"\\taxi.ar", arBytes("taxi", 512)));
    REQUIRE(writeFile(c.source + L"\\More\\skin.ar", arBytes("skin", 1234)));
    return c;
}

Process startBuilder(const Case& c) {
    Process p = start(c.kit + L"\\packsmith.exe", L"", c.source);
    REQUIRE(p.started());
    return p;
}

bool waitButtonState(HWND top, const std::wstring& caption, bool enabled, int timeoutMs) {
    return waitUntil(
        [&] {
            for (const Control& c : controls(top)) {
                if (c.isPushButton() && withoutAccessKeys(c.text) == caption &&
                    c.enabled == enabled)
                    return true;
            }
            return false;
        },
        timeoutMs);
}

HWND nth(HWND top, const std::wstring& cls, size_t n) {
    std::vector<Control> found = findByClass(top, cls);
    REQUIRE(found.size() > n);
    return found[n].hwnd;
}

// Typing into a box: the edit control reports the change as typing does.
void type(HWND edit, const std::wstring& text) {
    DWORD_PTR result = 0;
    REQUIRE(SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                SMTO_ABORTIFHUNG, QuickMs, &result));
}

std::vector<std::wstring> items(HWND list) {
    std::vector<std::wstring> out;
    int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int n = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, i, 0));
        std::wstring item(static_cast<size_t>(n > 0 ? n : 0) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<size_t>(n > 0 ? n : 0));
        out.push_back(item);
    }
    return out;
}

// A click or a double click on an item of a list, as the list reports it to its
// window, once the list shows the item (an earlier double click on a folder fills
// it anew); the notice is posted, so that a message box it opens does not hold
// the driver; what the driver reads next, it waits for.
void listNotify(HWND list, const std::wstring& item, WORD code) {
    int i = -1;
    REQUIRE(waitUntil([&] {
        i = static_cast<int>(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(item.c_str())));
        return i >= 0;
    }));
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    REQUIRE(PostMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), code),
                         reinterpret_cast<LPARAM>(list)));
    // A selection sent next would overtake the notice: give the window the time
    // to handle it (still a sleep: no observable sign of it that holds for every
    // list).
    pause(200);
}

// Clicks an option (a check box or a radio button) and waits until it shows the click.
void clickOption(HWND top, const std::wstring& caption) {
    std::optional<Control> o = findByText(top, caption);
    REQUIRE(o);
    auto state = [&] { return SendMessageW(o->hwnd, BM_GETCHECK, 0, 0); };
    const LONG type = o->style & BS_TYPEMASK;
    const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    const LRESULT want = radio || state() != BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
    REQUIRE(PostMessageW(o->hwnd, BM_CLICK, 0, 0));
    REQUIRE(waitUntil([&] { return state() == want; }));
}

// Waits until the collection window counts `n` files.
bool waitCount(HWND collection, size_t n) {
    return waitUntil(
        [&] { return hasText(collection, L"Amount of files in package: " + std::to_wstring(n)); });
}

// The installers that process `parent` started, still running.
std::vector<Process> childrenNamed(DWORD parent, const std::wstring& exe) {
    std::vector<Process> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
        if (e.th32ParentProcessID != parent || _wcsicmp(e.szExeFile, exe.c_str()) != 0) continue;
        HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION,
                               FALSE, e.th32ProcessID);
        if (h) out.emplace_back(h, e.th32ProcessID);
    }
    CloseHandle(snap);
    return out;
}

std::vector<Process> waitChildren(DWORD parent, size_t count) {
    for (int i = 0; i < StartMs / 100; ++i) {
        std::vector<Process> found = childrenNamed(parent, L"setup.exe");
        if (found.size() >= count) return found;
        pause(100);
    }
    return childrenNamed(parent, L"setup.exe");
}

// Opens `target` in a folder list: up to the root, then down one level at a time.
void openFolder(HWND list, const std::wstring& target) {
    std::vector<std::wstring> first = items(list);
    REQUIRE(!first.empty());
    listNotify(list, first[0], LBN_DBLCLK);
    for (size_t at = target.find(L'\\', 3);; at = target.find(L'\\', at + 1)) {
        size_t from = target.rfind(L'\\', at == std::wstring::npos ? std::wstring::npos : at - 1);
        std::wstring part = target.substr(from + 1, at == std::wstring::npos ? at : at - from - 1);
        if (!part.empty()) listNotify(list, part, LBN_DBLCLK);
        if (at == std::wstring::npos) break;
    }
}

// The folder page to the AR file page: a package named `name` with the details,
// the readme, Smooth Display, Midtown Madness 2 and a delay of 3 seconds.
HWND toFilesPage(const Process& p, const std::wstring& name, bool pictures) {
    HWND folder = waitPage(p.pid(), FolderPage, StartMs);
    type(nth(folder, L"Edit", 0), name);
    if (pictures) screenshotTo(folder, L"builder_folder_page");
    REQUIRE(press(folder, L"Next >>"));

    HWND details = waitPage(p.pid(), DetailsPage);
    type(nth(details, L"Edit", 1), L"J. Doe");
    type(nth(details, L"Edit", 2), L"j.doe@example.org");
    type(nth(details, L"Edit", 3), L"www.example.org");
    type(nth(details, L"Edit", 4), L"Free for personal use");
    REQUIRE(press(details, L"Browse..."));
    HWND locate = waitPage(p.pid(), ReadmeWindow);
    HWND files = nth(locate, L"ListBox", 1);
    CHECK(items(files) == (std::vector<std::wstring>{L"readme.rtf"}));
    listNotify(files, L"readme.rtf", LBN_SELCHANGE);
    if (pictures) screenshotTo(locate, L"builder_readme_window");
    REQUIRE(press(locate, L"Open"));
    CHECK(waitGone(locate, QuickMs));
    CHECK_EQ(windowText(nth(details, L"Edit", 0)), std::wstring(L"readme.rtf"));
    if (pictures) screenshotTo(details, L"builder_details_page");
    REQUIRE(press(details, L"Next >>"));

    HWND options = waitPage(p.pid(), OptionsPage);
    clickOption(options, L"&Smooth Display");
    clickOption(options, L"Midtown Madness &2");
    type(nth(options, L"Edit", 0), L"3");
    if (pictures) {
        type(nth(options, L"Edit", 1), L"1.0");  // the version
        screenshotTo(options, L"builder_options_page");
    }
    REQUIRE(press(options, L"Next >>"));
    return waitPage(p.pid(), FilesPage);
}

// Opens the collection window, double-clicks `names` in its file list, and Adds.
void addFiles(const Process& p, HWND page, const std::vector<std::wstring>& names,
              const std::wstring& subfolder = L"", bool pictures = false) {
    REQUIRE(press(page, L"Add AR Files..."));
    HWND w = waitPage(p.pid(), Collection);
    if (!subfolder.empty()) listNotify(nth(w, L"ListBox", 0), subfolder, LBN_DBLCLK);
    for (const std::wstring& n : names) listNotify(nth(w, L"ListBox", 1), n, LBN_DBLCLK);
    CHECK(names.empty() || waitCount(w, names.size()));
    if (pictures) screenshotTo(w, L"builder_collection_window");
    REQUIRE(press(w, L"Add"));
    CHECK(waitGone(w, QuickMs));
}

std::wstring summaryOf(HWND page) {
    return windowText(nth(page, L"Edit", 0));
}

// The window of `pid` in front of its others (message boxes aside).
HWND frontWindow(DWORD pid) {
    for (HWND w : topWindows(pid)) {
        if (!isMessageBox(w)) return w;
    }
    return nullptr;
}

bool waitFront(DWORD pid, HWND window, int timeoutMs) {
    return waitUntil([&] { return frontWindow(pid) == window; }, timeoutMs);
}

// The author clicks the page behind the second window, which goes behind it;
// the page's button that opened the window then brings it back to the front.
void bringBack(DWORD pid, HWND page, HWND window, const std::wstring& button) {
    REQUIRE(SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    SetForegroundWindow(page);
    REQUIRE(waitFront(pid, page, QuickMs));
    REQUIRE(press(page, button));
    CHECK(waitFront(pid, window, QuickMs));
    CHECK(IsWindowVisible(window));
}

// The names of the files in a folder, sorted.
std::vector<std::wstring> names(const std::wstring& folder) {
    std::vector<std::wstring> out;
    for (const auto& [name, bytes] : tree(folder)) out.push_back(name);
    return out;
}

int64_t freeBytes(const std::wstring& root) {
    ULARGE_INTEGER available{};
    REQUIRE(GetDiskFreeSpaceExW(root.c_str(), &available, nullptr, nullptr));
    return static_cast<int64_t>(available.QuadPart);
}

// The width of `text` in the dialog font at the screen's DPI, as the Windows
// backend makes that font (platform/win32/dpi.cpp).
int dialogTextWidth(const std::wstring& text) {
    HDC screen = GetDC(nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(825, GetDeviceCaps(screen, LOGPIXELSY), 7200);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcscpy(lf.lfFaceName, L"MS Sans Serif");
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return size.cx;
}

// The done page names the one-file package on a line of its own under its text,
// in the text's font, whole inside the page and clear of the other controls.
void checkOneFileLine(HWND done, const std::wstring& line) {
    std::optional<Control> named = findByText(done, line);
    REQUIRE(named);
    CHECK(named->visible);
    std::optional<Control> text, test;
    for (const Control& c : controls(done)) {
        if (c.text.rfind(L"Creation of your setup package is now completed.", 0) == 0) text = c;
        if (withoutAccessKeys(c.text) == L"Test Package") test = c;
    }
    REQUIRE(text && test);
    CHECK(SendMessageW(named->hwnd, WM_GETFONT, 0, 0) ==
          SendMessageW(text->hwnd, WM_GETFONT, 0, 0));
    CHECK(named->rect.left == text->rect.left);
    CHECK(named->rect.top >= text->rect.bottom);
    CHECK(named->rect.bottom <= test->rect.top);
    CHECK(named->rect.right <= clientSize(done).cx);
    CHECK(dialogTextWidth(line) <= named->rect.right - named->rect.left);
}

}  // namespace

// A whole run: the package built page by page, its files and keys, the test run of
// its own setup.exe through a whole installation, a second test run, and Finish.
CASE(whole_package) {
    Case c = makeCase();
    Process p = startBuilder(c);
    HWND folder = waitPage(p.pid(), FolderPage, StartMs);
    CHECK_EQ(windowText(nth(folder, L"Edit", 1)), c.kit + L"\\New Project Folder");
    HWND page = toFilesPage(p, L"Downtown Cabs", true);
    const std::wstring pkg = c.kit + L"\\Downtown Cabs";

    addFiles(p, page, {L"cabs.ar", L"cabs_sound.ar"}, L"", true);
    CHECK_EQ(summaryOf(page),
             std::wstring(L"Package Name: Downtown Cabs\r\nAuthor's Name: J. Doe\r\nAuthor's Email "
                          L"Address: j.doe@example.org\r\nAuthor's Copyright: Free for personal "
                          L"use\r\nTotal Number of Files: 2\r\nReadme Delay Timer: 3\r\nMidtown "
                          L"Madness Version Needed: 2\r\nAuthor's Web Site: www.example.org\r\n"
                          L"Readme File: readme.rtf\r\nProgress Bar Display: Smooth=True\r\n"
                          L"File1: cabs.ar\r\nFile2: cabs_sound.ar"));
    screenshotTo(page, L"builder_files_page");
    REQUIRE(press(page, L"Create Setup"));
    HWND done = waitPage(p.pid(), DonePage);
    screenshotTo(done, L"builder_done_page");
    checkOneFileLine(done, L"The package in one file, beside its folder: Downtown Cabs.exe");
    // Beside the folder; the script looks into it with ZIP tools afterwards.
    CHECK(exists(c.kit + L"\\Downtown Cabs.exe"));
    CHECK(!exists(c.kit + L"\\Downtown Cabs.exe.partial"));

    std::vector<std::string> want = {"[install.ini]",
                                     "Name=Downtown Cabs",
                                     "Copyright=Free for personal use",
                                     "Author=J. Doe",
                                     "WWW=www.example.org",
                                     "AuthEmail=j.doe@example.org",
                                     "Readme=readme.rtf",
                                     "mmType=2",
                                     "Timer=3",
                                     "Version=1.0",
                                     "TotalFiles=2",
                                     "[ProgressBar]",
                                     "Smooth=True",
                                     "[Files]",
                                     "File1=cabs.ar",
                                     "File2=cabs_sound.ar"};
    CHECK_EQ(joined(lines(pkg + L"\\install.ini")), joined(want));
    std::string src(c.source.begin(), c.source.end());
    CHECK(readFile(pkg + L"\\temp.ini").value_or("").rfind("\xff\xfe", 0) == 0);  // UTF-16
    CHECK_EQ(joined(lines(pkg + L"\\temp.ini")),
             joined({"[install.ini]", "Readme=readme.rtf", "[Files]", "File1=" + src + "\\cabs.ar",
                     "File2=" + src + "\\cabs_sound.ar"}));
    CHECK(readFile(pkg + L"\\cabs.ar") == arBytes("cabs", 4096));
    CHECK(readFile(pkg + L"\\cabs_sound.ar") == arBytes("cabs_sound", 70000));
    CHECK(readFile(pkg + L"\\readme.rtf") == readFile(c.source + L"\\readme.rtf"));
    CHECK(readFile(pkg + L"\\setup.exe") == readFile(c.kit + L"\\Redist\\setup.exe"));

    // The test run: the package's own installer, a separate program.
    REQUIRE(press(done, L"Test Package"));
    std::vector<Process> setups = waitChildren(p.pid(), 1);
    REQUIRE(setups.size() == 1);
    DWORD s = setups[0].pid();
    HWND gate = waitPage(s,
                         L"In order to install this file, you must read its author's (or "
                         L"authors') readme.",
                         StartMs);
    REQUIRE(waitButtonState(gate, L"Next -->", true, QuickMs));
    REQUIRE(press(gate, L"Next -->"));
    REQUIRE(press(waitPage(s, L"Welcome to the Quillet Wizard"), L"Next >>"));
    REQUIRE(press(waitPage(s, L"Visit Author's web site?"), L"Next >>"));
    HWND destination = waitPage(s, L"Where do you want to install?");
    openFolder(nth(destination, L"ListBox", 0), c.game);
    CHECK(hasText(destination, L"Folder: " + c.game));
    REQUIRE(press(destination, L"Next >>"));
    REQUIRE(press(waitPage(s, L"Ready to Install"), L"Install"));
    HWND finish = waitPage(s, L"Install Completed");
    CHECK(readFile(c.game + L"\\cabs.ar") == arBytes("cabs", 4096));
    CHECK(readFile(c.game + L"\\cabs_sound.ar") == arBytes("cabs_sound", 70000));
    REQUIRE(press(finish, L"Finish"));
    expectEnd(setups[0], ExitFinished);

    // A second press starts a second installer; the done page stays as it was.
    // (The page may be inactive for a moment while the ended installer's window
    // hands the activation back.)
    REQUIRE(waitButtonState(done, L"Test Package", true, QuickMs));
    REQUIRE(press(done, L"Test Package"));
    std::vector<Process> again = waitChildren(p.pid(), 1);
    CHECK_EQ(again.size(), static_cast<size_t>(1));
    CHECK(again.empty() || again[0].pid() != s);
    CHECK(IsWindowVisible(done));
    for (const Process& other : again) other.kill();

    REQUIRE(press(done, L"Finish"));
    expectEnd(p, ExitFinished);
    CHECK(!exists(pkg + L"\\temp.ini"));
    for (const wchar_t* kept : {L"install.ini", L"readme.rtf", L"cabs.ar", L"setup.exe"})
        CHECK(exists(pkg + L"\\" + kept));
}

Stop button(const wchar_t* caption) {
    return {caption, ROLE_SYSTEM_PUSHBUTTON};
}

Stop box(const wchar_t* name) {
    return {name, ROLE_SYSTEM_TEXT};
}

Stop list(const wchar_t* name) {
    return {name, ROLE_SYSTEM_LIST};
}

// Every page of the builder with the keyboard alone and through a screen reader:
// Tab and Shift+Tab go round the page's own controls, then the frame's buttons
// that can be pressed, never staying in a box; every control that can take the
// focus is named, a box by its label, whose access key moves to it. Two captions
// of the builder share an access key: Cancel and Create Setup on the AR file
// page, Smooth Display and Start Example on the options page.
CASE(keys_and_names_on_the_builders_pages) {
    const Stop next = button(L"Next >>"), cancel = button(L"Cancel");
    Case c = makeCase();
    Process p = startBuilder(c);
    HWND folder = waitPage(p.pid(), FolderPage, StartMs);
    type(nth(folder, L"Edit", 0), L"Downtown Cabs");
    checkKeysAndNames(folder, {box(L"Package Name:"), box(L"Package Folder:"), next, cancel});
    std::vector<Reading> read = focusable(folder);
    REQUIRE(read.size() == 4);
    CHECK_EQ(read[0].shortcut, std::wstring(L"Alt+P"));
    CHECK_EQ(read[1].shortcut, std::wstring(L"Alt+F"));
    // The label's access key moves the focus to its box, and back.
    toFront(folder);
    REQUIRE(pressKeys(folder, {VK_MENU, 'F'}));
    CHECK(focusOf(folder) == read[1].hwnd);
    REQUIRE(pressKeys(folder, {VK_MENU, 'P'}));
    CHECK(focusOf(folder) == read[0].hwnd);
    REQUIRE(press(folder, L"Next >>"));

    HWND details = waitPage(p.pid(), DetailsPage);
    type(nth(details, L"Edit", 1), L"J. Doe");
    REQUIRE(press(details, L"Browse..."));
    HWND locate = waitPage(p.pid(), ReadmeWindow);
    listNotify(nth(locate, L"ListBox", 1), L"readme.rtf", LBN_SELCHANGE);
    checkKeysAndNames(locate, {{L"Volume:", ROLE_SYSTEM_COMBOBOX},
                               list(L"Folder:"),
                               list(L"File:"),
                               button(L"Open"),
                               cancel});
    REQUIRE(press(locate, L"Open"));
    CHECK(waitGone(locate, QuickMs));
    checkKeysAndNames(
        details, {box(L"Readme File:"), button(L"Browse..."), box(L"Author's Name:"),
                  box(L"Author's Email:"), box(L"Web Site:"), box(L"Copyight:"), next, cancel});
    REQUIRE(press(details, L"Next >>"));

    HWND options = waitPage(p.pid(), OptionsPage);
    // Before a choice, Tab reaches each group at its first option.
    checkKeysAndNames(options,
                      {{L"Smooth Display", ROLE_SYSTEM_RADIOBUTTON},
                       button(L"Start Example"),
                       {L"Midtown Madness 1", ROLE_SYSTEM_RADIOBUTTON},
                       box(L"Readme Delay:"),
                       box(L"Version:"),
                       next,
                       cancel},
                      {L"Alt+S"});
    clickOption(options, L"&Smooth Display");
    clickOption(options, L"Midtown Madness &2");
    checkKeysAndNames(options,
                      {{L"Smooth Display", ROLE_SYSTEM_RADIOBUTTON},
                       button(L"Start Example"),
                       {L"Midtown Madness 2", ROLE_SYSTEM_RADIOBUTTON},
                       box(L"Readme Delay:"),
                       box(L"Version:"),
                       next,
                       cancel},
                      {L"Alt+S"});
    REQUIRE(press(options, L"Next >>"));

    HWND files = waitPage(p.pid(), FilesPage);
    REQUIRE(press(files, L"Add AR Files..."));
    HWND collection = waitPage(p.pid(), Collection);
    checkKeysAndNames(collection, {{L"Drive", ROLE_SYSTEM_COMBOBOX},
                                   list(L"Folder"),
                                   list(L"AR files in the folder"),
                                   list(L"AR files picked"),
                                   button(L"Help"),
                                   button(L"Add"),
                                   cancel});
    listNotify(nth(collection, L"ListBox", 1), L"cabs.ar", LBN_DBLCLK);
    CHECK(waitCount(collection, 1));
    REQUIRE(press(collection, L"Add"));
    CHECK(waitGone(collection, QuickMs));
    checkKeysAndNames(
        files,
        {box(L"Package summary"), button(L"Add AR Files..."), button(L"Create Setup"), cancel},
        {L"Alt+C"});
    REQUIRE(press(files, L"Create Setup"));

    HWND done = waitPage(p.pid(), DonePage);
    checkKeysAndNames(done, {button(L"Test Package"), button(L"Finish")});
    REQUIRE(press(done, L"Finish"));
    expectEnd(p, ExitFinished);
}

// Cancel on each of the four pages that ask: No keeps the page, Yes ends the builder.
void cancelOn(int step) {
    Case c = makeCase();
    Process p = startBuilder(c);
    const std::wstring markers[] = {FolderPage, DetailsPage, OptionsPage, FilesPage};
    HWND page = waitPage(p.pid(), FolderPage, StartMs);
    if (step >= 1) {
        type(nth(page, L"Edit", 0), L"Cabs");
        REQUIRE(press(page, L"Next >>"));
        page = waitPage(p.pid(), DetailsPage);
        type(nth(page, L"Edit", 1), L"J. Doe");
    }
    if (step >= 2) {
        REQUIRE(press(page, L"Next >>"));
        page = waitPage(p.pid(), OptionsPage);
    }
    if (step >= 3) {
        clickOption(page, L"Midtown Madness &1");
        REQUIRE(press(page, L"Next >>"));
        page = waitPage(p.pid(), FilesPage);
    }
    std::wstring name = step == 0 ? L"" : L"Cabs";
    REQUIRE(press(page, L"Cancel"));
    MessageBoxView q = expectBox(
        p.pid(), Title, L"Are you sure you want to cancel the creation of '" + name + L"?'");
    CHECK_EQ(q.defaultButton, std::wstring(L"No"));
    answerAndWait(q, L"No");
    CHECK(IsWindowVisible(page));
    CHECK(hasText(page, markers[step]));
    if (step == 1) CHECK_EQ(windowText(nth(page, L"Edit", 1)), std::wstring(L"J. Doe"));
    REQUIRE(press(page, L"Cancel"));
    answerAndWait(expectBox(p.pid(), Title, L"'" + name + L"?'"), L"Yes");
    answerAndWait(expectBox(p.pid(), Title,
                            L"Creation of '" + name +
                                L"' was terminated early.  Your system isn't changed, and you "
                                L"may run the IDK at another time if you want."),
                  L"OK");
    expectEnd(p, ExitCancelled);
}

CASE(cancel_on_folder_page) {
    cancelOn(0);
}
CASE(cancel_on_details_page) {
    cancelOn(1);
}
CASE(cancel_on_options_page) {
    cancelOn(2);
}
CASE(cancel_on_files_page) {
    cancelOn(3);
}

// The collection window opened again: picks overwrite from File1, and an Add
// without a pick copies the recorded files again.
CASE(reopen_collection_window) {
    Case c = makeCase();
    Process p = startBuilder(c);
    HWND page = toFilesPage(p, L"Cabs", false);
    const std::wstring pkg = c.kit + L"\\Cabs";
    addFiles(p, page, {L"cabs.ar", L"cabs_sound.ar", L"taxi.ar"});
    addFiles(p, page, {L"skin.ar"}, L"More");
    std::string src(c.source.begin(), c.source.end());
    std::vector<std::string> ini = lines(pkg + L"\\install.ini");
    CHECK(std::find(ini.begin(), ini.end(), "TotalFiles=1") != ini.end());
    CHECK(std::find(ini.begin(), ini.end(), "File1=skin.ar") != ini.end());
    CHECK(std::find(ini.begin(), ini.end(), "File3=taxi.ar") != ini.end());
    CHECK_EQ(
        joined(lines(pkg + L"\\temp.ini")),
        joined({"[install.ini]", "Readme=readme.rtf", "[Files]", "File1=" + src + "\\More\\skin.ar",
                "File2=" + src + "\\cabs_sound.ar", "File3=" + src + "\\taxi.ar"}));
    std::wstring summary = summaryOf(page);
    const std::wstring last = L"\r\nFile1: skin.ar";  // the summary's last line
    CHECK(summary.size() > last.size() && summary.substr(summary.size() - last.size()) == last);
    DeleteFileW((pkg + L"\\skin.ar").c_str());
    addFiles(p, page, {});
    CHECK(readFile(pkg + L"\\skin.ar") == arBytes("skin", 1234));
    CHECK(exists(pkg + L"\\cabs.ar") && exists(pkg + L"\\taxi.ar"));
    REQUIRE(press(page, L"Cancel"));
    answerAndWait(expectBox(p.pid(), Title, L"'Cabs?'"), L"Yes");
    answerAndWait(expectBox(p.pid(), Title, L"was terminated early."), L"OK");
    expectEnd(p, ExitCancelled);
}

// The readme window and the collection window, each left open behind its page:
// the page's button brings the very same window back to the front.
CASE(second_windows_come_to_the_front) {
    Case c = makeCase();
    Process p = startBuilder(c);
    HWND folder = waitPage(p.pid(), FolderPage, StartMs);
    type(nth(folder, L"Edit", 0), L"Cabs");
    REQUIRE(press(folder, L"Next >>"));
    HWND details = waitPage(p.pid(), DetailsPage);
    REQUIRE(press(details, L"Browse..."));
    HWND locate = waitPage(p.pid(), ReadmeWindow);
    bringBack(p.pid(), details, locate, L"Browse...");
    listNotify(nth(locate, L"ListBox", 1), L"readme.rtf", LBN_SELCHANGE);
    REQUIRE(press(locate, L"Open"));
    CHECK(waitGone(locate, QuickMs));
    REQUIRE(press(details, L"Next >>"));
    HWND options = waitPage(p.pid(), OptionsPage);
    clickOption(options, L"Midtown Madness &2");
    REQUIRE(press(options, L"Next >>"));
    HWND page = waitPage(p.pid(), FilesPage);
    REQUIRE(press(page, L"Add AR Files..."));
    HWND w = waitPage(p.pid(), Collection);
    listNotify(nth(w, L"ListBox", 1), L"taxi.ar", LBN_DBLCLK);
    bringBack(p.pid(), page, w, L"Add AR Files...");
    // The same window, not a new one: the pick made before is still there.
    CHECK(waitCount(w, 1));
    REQUIRE(press(w, L"Add"));
    CHECK(waitGone(w, QuickMs));
    CHECK(summaryOf(page).find(L"\r\nFile1: taxi.ar") != std::wstring::npos);
    p.kill();
}

// A picked file that has gone by the time of Add is named while the creating page
// is on screen; the other files are copied.
CASE(vanished_source_file) {
    Case c = makeCase();
    Process p = startBuilder(c);
    HWND page = toFilesPage(p, L"Cabs", false);
    REQUIRE(press(page, L"Add AR Files..."));
    HWND w = waitPage(p.pid(), Collection);
    listNotify(nth(w, L"ListBox", 1), L"cabs.ar", LBN_DBLCLK);
    listNotify(nth(w, L"ListBox", 1), L"taxi.ar", LBN_DBLCLK);
    REQUIRE(waitCount(w, 2));  // both picked before one goes
    REQUIRE(DeleteFileW((c.source + L"\\cabs.ar").c_str()));
    REQUIRE(press(w, L"Add"));
    MessageBoxView box = expectBox(
        p.pid(), Idk, L"File 1 of the package, '" + c.source + L"\\cabs.ar', could not be copied");
    HWND creating = waitPage(p.pid(), CreatingPage);
    CHECK(hasText(creating, L"Adding File (1 of 2), Size: 0 bytes"));
    // The box moves below the page for the picture of the page.
    RECT r{};
    GetWindowRect(creating, &r);
    SetWindowPos(box.hwnd, nullptr, r.left, r.bottom + 8, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    screenshotTo(creating, L"builder_creating_page");
    answerAndWait(box, L"OK");
    CHECK(waitGone(creating, QuickMs));
    CHECK(readFile(c.kit + L"\\Cabs\\taxi.ar") == arBytes("taxi", 512));
    CHECK(!exists(c.kit + L"\\Cabs\\cabs.ar"));
    p.kill();
}

// A package folder on a disk that fills up: a file that does not fit is reported
// and is not part of the package, neither as a file, whole or cut short, nor as
// an entry of install.ini; the installer that does not fit leaves the one
// already there as it was, until there is room.
CASE(full_disk) {
    const std::wstring disk = L"Q:\\";
    if (!exists(disk)) {
        check::note("skipped: no small disk Q: (the test script could not mount a tmpfs)");
        return;
    }
    Case c = makeCase(disk + L"Kit");
    const std::wstring pkg = c.kit + L"\\Cabs";
    REQUIRE(CreateDirectoryW(pkg.c_str(), nullptr));
    REQUIRE(writeFile(pkg + L"\\setup.exe", "an older installer"));
    Process p = startBuilder(c);
    HWND page = toFilesPage(p, L"Cabs", false);

    REQUIRE(writeFile(c.source + L"\\big.ar",
                      arBytes("big", static_cast<size_t>(freeBytes(disk) + 65536))));
    REQUIRE(press(page, L"Add AR Files..."));
    HWND w = waitPage(p.pid(), Collection);
    for (const wchar_t* f : {L"cabs.ar", L"big.ar", L"taxi.ar"})
        listNotify(nth(w, L"ListBox", 1), f, LBN_DBLCLK);
    REQUIRE(press(w, L"Add"));
    MessageBoxView full = expectBox(p.pid(), Idk,
                                    L"File 2 of the package, '" + c.source +
                                        L"\\big.ar', could not be copied into the package folder");
    // The reason is told of the file in the package, not of the copy's own name.
    CHECK(full.text.find(L"'" + pkg + L"\\big.ar': ") != std::wstring::npos);
    CHECK(full.text.find(L".partial") == std::wstring::npos);
    screenshotTo(full.hwnd, L"builder_full_disk_box");
    answerAndWait(full, L"OK");
    CHECK(waitGone(w, QuickMs));
    std::vector<std::wstring> package = {L"cabs.ar",   L"install.ini", L"readme.rtf",
                                         L"setup.exe", L"taxi.ar",     L"temp.ini"};
    CHECK(names(pkg) == package);
    std::vector<std::string> ini = lines(pkg + L"\\install.ini");
    std::vector<std::string> files(std::find(ini.begin(), ini.end(), "[Files]"), ini.end());
    CHECK_EQ(joined(files), joined({"[Files]", "File1=cabs.ar", "File2=taxi.ar"}));
    CHECK(std::find(ini.begin(), ini.end(), "TotalFiles=2") != ini.end());
    const std::wstring tail = L"Total Number of Files: 2";
    CHECK(summaryOf(page).find(tail) != std::wstring::npos);
    CHECK(readFile(pkg + L"\\taxi.ar") == arBytes("taxi", 512));

    // Room for half an installer.
    std::string installer = readFile(c.kit + L"\\Redist\\setup.exe").value_or("");
    REQUIRE(!installer.empty());
    const std::wstring filler = disk + L"filler";
    int64_t room = static_cast<int64_t>(installer.size()) / 2;
    REQUIRE(writeFile(filler, std::string(static_cast<size_t>(freeBytes(disk) - room), 'f')));
    REQUIRE(press(page, L"Create Setup"));
    answerAndWait(expectBox(p.pid(), Idk, L"could not be copied into the package folder"), L"OK");
    CHECK(IsWindowVisible(page));
    CHECK(readFile(pkg + L"\\setup.exe") == std::string("an older installer"));
    CHECK(names(pkg) == package);

    REQUIRE(DeleteFileW(filler.c_str()));
    REQUIRE(press(page, L"Create Setup"));
    waitPage(p.pid(), DonePage);
    CHECK(readFile(pkg + L"\\setup.exe") == installer);
    p.kill();
}

// A name that no folder can have is explained, and the page stays.
CASE(folder_that_cannot_be_created) {
    Case c = makeCase();
    Process p = startBuilder(c);
    HWND folder = waitPage(p.pid(), FolderPage, StartMs);
    type(nth(folder, L"Edit", 0), L"Cabs?");
    CHECK_EQ(windowText(nth(folder, L"Edit", 1)), c.kit + L"\\Cabs?");
    REQUIRE(press(folder, L"Next >>"));
    answerAndWait(expectBox(p.pid(), Idk,
                            L"The package folder '" + c.kit +
                                L"\\Cabs?' could not be created.\r\nA folder name cannot contain "
                                L"any of the characters / : * ? \" < > |."),
                  L"OK");
    CHECK(IsWindowVisible(folder));
    type(nth(folder, L"Edit", 0), L"Cabs");
    REQUIRE(press(folder, L"Next >>"));
    waitPage(p.pid(), DetailsPage);
    CHECK(exists(c.kit + L"\\Cabs\\install.ini"));
    p.kill();
}

// install.ini is 8-bit text in the ANSI code page: a name it cannot hold is
// refused where it is typed or picked, naming the character, and the page stays;
// a package folder named outside the code page holds the package, and so does
// an .ar file picked from a folder named so. An empty name
// is refused on a fresh start, and a folder typed with a closing "\" is that folder.
CASE(names_outside_the_code_page) {
    Case c = makeCase();
    const std::wstring taxi = L"\u0422\u0430\u043a\u0441\u0456";
    const std::wstring readme = L"\u0440\u0438\u0434\u043c\u0438.rtf";
    REQUIRE(writeFile(c.source + L"\\" + readme, "{\\rtf1 Read me}"));
    // The start of the message that refuses `value`, naming its first character.
    auto refusal = [](const std::wstring& what, const std::wstring& value, const wchar_t* code) {
        return what + L" '" + value + L"' contains the character '" + value.substr(0, 1) + L"' (" +
               code + L"), which";
    };
    Process p = startBuilder(c);
    HWND folder = waitPage(p.pid(), FolderPage, StartMs);
    REQUIRE(press(folder, L"Next >>"));
    answerAndWait(
        expectBox(p.pid(), Idk, L"The package needs a name: type it into the Package Name box."),
        L"OK");
    CHECK(!exists(c.kit + L"\\New Project Folder"));

    type(nth(folder, L"Edit", 0), taxi);
    REQUIRE(press(folder, L"Next >>"));
    answerAndWait(expectBox(p.pid(), Idk, refusal(L"The package name", taxi, L"U+0422")), L"OK");
    CHECK(IsWindowVisible(folder));
    CHECK(!exists(c.kit + L"\\" + taxi));

    const std::wstring pkg = c.kit + L"\\\u041f\u0430\u043a\u0435\u0442";
    type(nth(folder, L"Edit", 0), L"Caf\u00e9 Cabs");
    type(nth(folder, L"Edit", 1), pkg + L"\\");
    REQUIRE(press(folder, L"Next >>"));
    HWND details = waitPage(p.pid(), DetailsPage);
    CHECK(lines(pkg + L"\\install.ini") ==
          (std::vector<std::string>{"[install.ini]", "Name=Caf\xe9 Cabs"}));

    REQUIRE(press(details, L"Browse..."));
    HWND locate = waitPage(p.pid(), ReadmeWindow);
    listNotify(nth(locate, L"ListBox", 1), readme, LBN_SELCHANGE);
    REQUIRE(press(locate, L"Open"));
    answerAndWait(expectBox(p.pid(), Idk, refusal(L"The readme file name", readme, L"U+0440")),
                  L"OK");
    CHECK(IsWindowVisible(locate));
    CHECK(!exists(pkg + L"\\" + readme));
    listNotify(nth(locate, L"ListBox", 1), L"readme.rtf", LBN_SELCHANGE);
    REQUIRE(press(locate, L"Open"));
    CHECK(waitGone(locate, QuickMs));

    type(nth(details, L"Edit", 1), taxi + L" Doe");
    REQUIRE(press(details, L"Next >>"));
    answerAndWait(expectBox(p.pid(), Idk, refusal(L"The author's name", taxi + L" Doe", L"U+0422")),
                  L"OK");
    CHECK(IsWindowVisible(details));
    type(nth(details, L"Edit", 1), L"J. Doe");
    REQUIRE(press(details, L"Next >>"));
    waitPage(p.pid(), OptionsPage);
    CHECK(lines(pkg + L"\\install.ini") ==
          (std::vector<std::string>{"[install.ini]", "Name=Caf\xe9 Cabs", "Copyright=",
                                    "Author=J. Doe", "WWW=", "AuthEmail=", "Readme=readme.rtf"}));
    CHECK(readFile(pkg + L"\\readme.rtf").has_value());

    // An .ar file named outside the code page is not picked; one in a folder
    // named so is, since temp.ini (UTF-16) holds its path, and reaches the package.
    HWND options = waitPage(p.pid(), OptionsPage);
    clickOption(options, L"&Smooth Display");
    clickOption(options, L"Midtown Madness &2");
    type(nth(options, L"Edit", 0), L"3");
    REQUIRE(press(options, L"Next >>"));
    HWND page = waitPage(p.pid(), FilesPage);
    const std::wstring elsewhere = L"\u041f\u0430\u043a\u0435\u0442 \uff50\uff4b\uff47";
    REQUIRE(CreateDirectoryW((c.source + L"\\" + elsewhere).c_str(), nullptr));
    REQUIRE(writeFile(c.source + L"\\" + elsewhere + L"\\" + taxi + L".ar", arBytes("taxi", 300)));
    REQUIRE(writeFile(c.source + L"\\" + elsewhere + L"\\cabs.ar", arBytes("far cabs", 2000)));
    REQUIRE(press(page, L"Add AR Files..."));
    HWND w = waitPage(p.pid(), Collection);
    listNotify(nth(w, L"ListBox", 0), elsewhere, LBN_DBLCLK);
    listNotify(nth(w, L"ListBox", 1), taxi + L".ar", LBN_DBLCLK);
    answerAndWait(
        expectBox(p.pid(), Idk, refusal(L"The name of the .AR file", taxi + L".ar", L"U+0422")),
        L"OK");
    listNotify(nth(w, L"ListBox", 1), L"cabs.ar", LBN_DBLCLK);
    CHECK(waitCount(w, 1));
    REQUIRE(press(w, L"Add"));
    CHECK(waitGone(w, QuickMs));
    CHECK(readFile(pkg + L"\\temp.ini").value_or("").rfind("\xff\xfe", 0) == 0);
    CHECK_EQ(joined(lines(pkg + L"\\temp.ini")),
             joined({"[install.ini]", "Readme=readme.rtf", "[Files]",
                     "File1=" + utf8(c.source + L"\\" + elsewhere + L"\\cabs.ar")}));
    std::vector<std::string> ini = lines(pkg + L"\\install.ini");
    CHECK(std::find(ini.begin(), ini.end(), "File1=cabs.ar") != ini.end());
    CHECK(std::find(ini.begin(), ini.end(), "TotalFiles=1") != ini.end());
    CHECK(readFile(pkg + L"\\cabs.ar") == arBytes("far cabs", 2000));
    REQUIRE(press(page, L"Create Setup"));
    HWND done = waitPage(p.pid(), DonePage);
    std::string exe = readFile(pkg + L".exe").value_or("");
    CHECK(exe.find(arBytes("far cabs", 2000)) != std::string::npos);
    REQUIRE(press(done, L"Finish"));
    expectEnd(p, ExitFinished);
    CHECK(!exists(pkg + L"\\temp.ini"));
}

int wmain(int argc, wchar_t** argv) {
    return check::main(argc, argv, 3, L"<kit folder> <work folder> <screenshot folder>");
}
