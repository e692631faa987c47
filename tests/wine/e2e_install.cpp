// End-to-end tests of an installation with the real setup.exe under Wine: the
// readme gate, every wizard page, the copying and the finish page, driven through
// the windows as a user would. Most cases start setup.exe with the game folder
// as its current folder, so the destination page opens there and Next takes it.
//
//   e2e_install.exe <kit folder> <work folder> <screenshot folder> [--jobs N] [--only CASE]
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>
#include <tlhelp32.h>

#include <oleacc.h>

#include "lib/access.h"
#include "lib/check.h"
#include "lib/driver.h"
#include "lib/files.h"
#include "lib/holds.h"
#include "lib/steps.h"
#include "quillet/BuildSettings.h"

using namespace e2e;

namespace {

const std::wstring Title = L"Quillet 2.0";
const std::wstring ReadmeIntro =
    L"In order to install this file, you must read its author's (or authors') readme.";
const std::wstring Final =
    L"After you've read the author's readme, you may click Next to continue.";

std::string arBytes(const std::string& tag, size_t length) {
    std::string bytes = "QUILLET E2E AR " + tag + "\n";
    for (size_t i = 0; bytes.size() < length; ++i) bytes += static_cast<char>((i * 13 + 7) % 256);
    bytes.resize(length);
    return bytes;
}

struct Case {
    std::wstring package, game;
};

// A package folder `folder` (setup.exe from the kit, install.ini, readme, two
// .ar files and one in a subfolder).
void makePackage(const std::wstring& folder, const std::string& settings, const std::string& files,
                 int totalFiles) {
    REQUIRE(CreateDirectoryW(folder.c_str(), nullptr));
    REQUIRE(CreateDirectoryW((folder + L"\\sub").c_str(), nullptr));
    REQUIRE(copyFromKit(L"Redist\\setup.exe", folder + L"\\setup.exe"));
    REQUIRE(writeFile(folder + L"\\install.ini",
                      "[install.ini]\r\n" + settings +
                          "Author=J. Doe\r\nWWW=www.example.org\r\nAuthEmail=j.doe@example.org\r\n"
                          "Readme=readme.rtf\r\nmmType=2\r\nTotalFiles= " +
                          std::to_string(totalFiles) +
                          "\r\n[ProgressBar]\r\nSmooth=True\r\n[Files]\r\n" + files));
    REQUIRE(writeFile(folder + L"\\readme.rtf",
                      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20{\\b Downtown Cabs}\\par "
                      "Drive carefully.\\par}"));
    REQUIRE(writeFile(folder + L"\\cabs.ar", arBytes("cabs", 4096)));
    REQUIRE(writeFile(folder + L"\\cabs_sound.ar", arBytes("cabs_sound", 70000)));
    REQUIRE(writeFile(folder + L"\\sub\\skin.ar", arBytes("skin", 1234)));
}

// A fresh package (above) in a folder named `folder` and an empty game folder for
// this case, in the case's folder with this tag.
Case makeCase(const std::string& settings, const std::string& files, int totalFiles,
              const std::wstring& tag = L"", const std::wstring& folder = L"Package") {
    std::wstring base = caseFolder(tag);
    CreateDirectoryW(base.c_str(), nullptr);
    Case c{base + L"\\" + folder, base + L"\\Game Folder"};
    makePackage(c.package, settings, files, totalFiles);
    REQUIRE(CreateDirectoryW(c.game.c_str(), nullptr));
    return c;
}

const char* const Cabs = "Name=Downtown Cabs\r\nTimer=2\r\n";
const char* const CabsFiles = "File1=cabs.ar\r\nFile2=cabs_sound.ar\r\nFile3=sub\\skin.ar\r\n";

// The game folder after an installation of the case's three files.
Tree cabsInstalled() {
    return {{L"cabs.ar", arBytes("cabs", 4096)},
            {L"cabs_sound.ar", arBytes("cabs_sound", 70000)},
            {L"sub\\", "<folder>"},
            {L"sub\\skin.ar", arBytes("skin", 1234)}};
}

Process startSetup(const Case& c) {
    Process p = start(c.package + L"\\setup.exe", L"", c.game);
    REQUIRE(p.started());
    return p;
}

// Waits until the button captioned `caption` is on `top` and can be pressed.
void waitButton(HWND top, const std::wstring& caption, int timeoutMs = QuickMs) {
    ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    while (GetTickCount64() < until) {
        for (const Control& c : controls(top)) {
            if (c.isPushButton() && withoutAccessKeys(c.text) == caption && c.visible && c.enabled)
                return;
        }
        pause(50);
    }
    check::fail(__FILE__, __LINE__, "no button " + check::show(caption));
    throw check::Abort{};
}

std::wstring editText(HWND page) {
    std::vector<Control> edits = findByClass(page, L"Edit");
    return edits.empty() ? L"" : edits[0].text;
}

HWND readmeGate(const Process& p) {
    return waitPage(p.pid(), ReadmeIntro, StartMs);
}

// Through the gate and on to the destination page.
HWND toDestination(const Process& p) {
    HWND gate = readmeGate(p);
    waitButton(gate, L"Next -->");
    REQUIRE(press(gate, L"Next -->"));
    REQUIRE(press(waitPage(p.pid(), L"Welcome to the Quillet Wizard"), L"Next >>"));
    REQUIRE(press(waitPage(p.pid(), L"Visit Author's web site?"), L"Next >>"));
    return waitPage(p.pid(), L"Where do you want to install?");
}

// Through the gate and on to the review page.
HWND toReview(const Process& p, const Case& c) {
    HWND destination = toDestination(p);
    CHECK(hasText(destination, L"Folder: " + c.game));
    REQUIRE(press(destination, L"Next >>"));
    return waitPage(p.pid(), L"Ready to Install");
}

// The message box of `pid` whose title begins with "Quillet Error ".
std::optional<MessageBoxView> waitErrorReport(const Process& p) {
    ULONGLONG until = GetTickCount64() + QuickMs;
    while (GetTickCount64() < until) {
        for (HWND w : topWindows(p.pid())) {
            if (isMessageBox(w) && windowText(w).rfind(L"Quillet Error ", 0) == 0) {
                return readMessageBox(w);
            }
        }
        pause(50);
    }
    return std::nullopt;
}

// The names of the read-only entries of a listing.
std::vector<std::wstring> readOnly(const AttributeTree& listing) {
    std::vector<std::wstring> names;
    for (const auto& [name, attributes] : listing) {
        if (attributes & FILE_ATTRIBUTE_READONLY) names.push_back(name);
    }
    return names;
}

void makeReadOnly(const std::wstring& path) {
    REQUIRE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
}

// Installs `c` from the gate to the finish page and presses Finish.
void installWhole(const Case& c) {
    Process p = startSetup(c);
    REQUIRE(press(toReview(p, c), L"Install"));
    REQUIRE(press(waitPage(p.pid(), L"Install Completed"), L"Finish"));
    expectEnd(p, ExitFinished);
}

// The Unix path of a Windows path, as Wine maps it.
std::string unixPath(const std::wstring& path) {
    using Convert = char*(__cdecl*)(const wchar_t*);
    auto convert = reinterpret_cast<Convert>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    REQUIRE(convert);
    char* unix = convert(path.c_str());
    REQUIRE(unix);
    std::string out = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

// Runs a command of the Unix system that Wine runs on, as a player or another
// program does outside Wine (a link made with ln, a file made immutable), and
// waits until it is done. Wine starts a Unix program as it starts a Windows
// one, but gives no handle to wait on, so the command leaves a mark when done.
void unixCommand(const std::string& command) {
    const std::wstring mark = caseFolder(L"_unix_done");
    DeleteFileW(mark.c_str());
    std::string line = command + " && : > '" + unixPath(mark) + "'";
    std::wstring wide = L"sh -c \"" + std::wstring(line.begin(), line.end()) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    REQUIRE(CreateProcessW(L"Z:\\bin\\sh", wide.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &si, &pi));
    REQUIRE(waitUntil([&] { return exists(mark); }));
    DeleteFileW(mark.c_str());
}

// A Unix symbolic link at `at` to `to`, which Wine shows as a plain file (or,
// to a folder, as a folder that is a reparse point).
void unixLink(const std::wstring& at, const std::wstring& to) {
    unixCommand("ln -s '" + unixPath(to) + "' '" + unixPath(at) + "'");
}

// Where a path really leads, as the system resolves it.
std::wstring realPathOf(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return L"";
    wchar_t buffer[1024];
    DWORD n = GetFinalPathNameByHandleW(h, buffer, 1024, 0);
    CloseHandle(h);
    std::wstring real(buffer, n < 1024 ? n : 0);
    return real.rfind(L"\\\\?\\", 0) == 0 ? real.substr(4) : real;
}

// A file that the system refuses to change or remove, whatever Wine says, for
// as long as this lives (chattr +i; then -i, so the case's folder can go).
class Immutable {
public:
    explicit Immutable(std::wstring path) : path_(std::move(path)) {
        unixCommand("chattr +i '" + unixPath(path_) + "'");
    }
    ~Immutable() {
        try {
            unixCommand("chattr -i '" + unixPath(path_) + "'");
        } catch (...) {
        }
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;

private:
    std::wstring path_;
};

}  // namespace

// The whole road: the countdown, every page, the files byte for byte (an older
// file replaced, a subfolder entry), and Finish.
CASE(whole_installation) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "an older cabs.ar"));
    Process p = startSetup(c);

    HWND gate = readmeGate(p);
    CHECK_EQ(windowText(gate), Title);
    std::vector<Control> rich = findByClass(gate, L"RICHEDIT50W");
    REQUIRE(rich.size() == 1);
    CHECK(rich[0].text.find(L"Drive carefully.") != std::wstring::npos);
    CHECK(rich[0].text.find(L"\\rtf") == std::wstring::npos);  // shown formatted
    CHECK(hasText(gate, L"&Cancel"));
    screenshotTo(gate, L"readme_gate");
    waitButton(gate, L"Next -->");
    CHECK(hasText(gate, Final));
    sendKey(gate, VK_RETURN);  // the gate's default button

    HWND welcome = waitPage(p.pid(), L"Welcome to the Quillet Wizard");
    CHECK(hasText(welcome,
                  L"This wizard will guide you through the process of installing 'Downtown "
                  L"Cabs.'  In order for the installation to continue, you should close down "
                  L"Midtown Madness if it's running.  This will ensure that the AR file is "
                  L"correctly read."));
    REQUIRE(press(welcome, L"AR Details..."));
    HWND details = waitPage(p.pid(), L"AR File Details");
    CHECK_EQ(editText(details),
             std::wstring(L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. Doe\r\nAuthor's "
                          L"Email Address: j.doe@example.org\r\nMidtown Madness Edition Required: "
                          L"Midtown Madness 2\r\nWeb Site: www.example.org\r\nNumber of AR files "
                          L"to be installed: 3"));
    REQUIRE(press(details, L"OK"));
    welcome = waitPage(p.pid(), L"Welcome to the Quillet Wizard");
    screenshotTo(welcome, L"welcome_page");
    REQUIRE(press(welcome, L"Next >>"));

    HWND site = waitPage(p.pid(), L"Visit Author's web site?");
    CHECK(hasText(site,
                  L"Would you like to visit the author's web site?  Send J. Doe comments "
                  L"from the site.\r\nTheir email address is j.doe@example.org"));
    REQUIRE(press(site, L"Next >>"));

    HWND destination = waitPage(p.pid(), L"Where do you want to install?");
    CHECK(hasText(destination, L"Folder: " + c.game));
    screenshotTo(destination, L"destination_page");
    REQUIRE(press(destination, L"Next >>"));

    HWND review = waitPage(p.pid(), L"Ready to Install");
    CHECK_EQ(editText(review),
             L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. "
             L"Doe\r\nDestination Folder: " +
                 c.game + L"\r\nTotal Files to install: 3");
    REQUIRE(press(review, L"Install"));

    HWND finish = waitPage(p.pid(), L"Install Completed");
    CHECK(hasText(finish, L"Start Midtown Madness 2"));
    screenshotTo(finish, L"finish_page");
    CHECK(gameTree(c.game) == cabsInstalled());
    REQUIRE(press(finish, L"Finish"));
    expectEnd(p, ExitFinished);
}

// The whole road with the keyboard's Enter alone, the folder opened by a
// double-click: Enter presses each page's default button wherever the focus is
// (the folder list, the summary box), unless a button has it.
CASE(enter_alone) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    std::wstring base = c.game.substr(0, c.game.rfind(L'\\'));
    Process p = start(c.package + L"\\setup.exe", L"", base);
    REQUIRE(p.started());

    HWND gate = readmeGate(p);
    waitButton(gate, L"Next -->");
    sendKey(gate, VK_RETURN);
    sendKey(waitPage(p.pid(), L"Welcome to the Quillet Wizard"), VK_RETURN);
    sendKey(waitPage(p.pid(), L"Visit Author's web site?"), VK_RETURN);

    HWND destination = waitPage(p.pid(), L"Where do you want to install?");
    CHECK(hasText(destination, L"Folder: " + base));
    std::vector<Control> lists = findByClass(destination, L"ListBox");
    REQUIRE(lists.size() == 1);
    REQUIRE(doubleClickItem(lists[0].hwnd, L"Game Folder"));
    CHECK(waitUntil([&] { return hasText(destination, L"Folder: " + c.game); }));
    CHECK(focusOf(destination) == lists[0].hwnd);
    sendKey(destination, VK_RETURN);  // Next, not the highlighted folder again

    HWND review = waitPage(p.pid(), L"Ready to Install");
    CHECK_EQ(editText(review),
             L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. "
             L"Doe\r\nDestination Folder: " +
                 c.game + L"\r\nTotal Files to install: 3");
    std::optional<Control> install = findByText(review, L"&Install");
    REQUIRE(install);
    CHECK(focusOf(review) == install->hwnd);  // not the summary box
    sendKey(review, VK_RETURN);

    HWND finish = waitPage(p.pid(), L"Install Completed");
    CHECK_EQ(gameTree(c.game).size(), size_t{4});  // three files and their subfolder
    sendKey(finish, VK_RETURN);
    expectEnd(p, ExitFinished);
}

// The buttons of the frame, as Tab reaches them after the page's own controls.
const Stop Back{L"<< Back", ROLE_SYSTEM_PUSHBUTTON}, Next{L"Next >>", ROLE_SYSTEM_PUSHBUTTON},
    Cancel{L"Cancel", ROLE_SYSTEM_PUSHBUTTON};
const Stop Drive{L"Drive", ROLE_SYSTEM_COMBOBOX}, Folder{L"Folder", ROLE_SYSTEM_LIST};

Stop button(const wchar_t* caption) {
    return {caption, ROLE_SYSTEM_PUSHBUTTON};
}

// Every page of the installation road and the help screens with the keyboard
// alone and through a screen reader: Tab and Shift+Tab go round the page's own
// controls, then Back, Next and Cancel, and never stay in a box; every control
// that can take the focus is named after what it is or holds.
CASE(keys_and_names_on_the_installation_road) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    Process p = startSetup(c);
    HWND gate = readmeGate(p);
    waitButton(gate, L"Next -->");
    checkKeysAndNames(gate, {{L"Readme", ROLE_SYSTEM_TEXT}, button(L"Next -->")});
    REQUIRE(press(gate, L"Next -->"));

    HWND welcome = waitPage(p.pid(), L"Welcome to the Quillet Wizard");
    checkKeysAndNames(
        welcome,
        {button(L"AR Details..."), {L"Quillet Web Site", ROLE_SYSTEM_LINK}, Back, Next, Cancel});
    REQUIRE(press(welcome, L"AR Details..."));
    HWND details = waitPage(p.pid(), L"AR File Details");
    checkKeysAndNames(details, {{L"AR file details", ROLE_SYSTEM_TEXT},
                                {L"Visit Author's Website", ROLE_SYSTEM_LINK},
                                button(L"OK")});
    REQUIRE(press(details, L"OK"));
    REQUIRE(press(waitPage(p.pid(), L"Welcome to the Quillet Wizard"), L"Next >>"));

    HWND site = waitPage(p.pid(), L"Visit Author's web site?");
    checkKeysAndNames(site, {{L"Visit Site", ROLE_SYSTEM_LINK}, Back, Next, Cancel});
    REQUIRE(press(site, L"Next >>"));
    HWND destination = waitPage(p.pid(), L"Where do you want to install?");
    checkKeysAndNames(destination, {Drive, Folder, button(L"Find the game"), Back, Next, Cancel});
    REQUIRE(press(destination, L"Next >>"));
    HWND review = waitPage(p.pid(), L"Ready to Install");
    // &Changes... and &Cancel share Alt+C: both captions are given as they stand.
    checkKeysAndNames(review,
                      {{L"Installation summary", ROLE_SYSTEM_TEXT},
                       button(L"Changes..."),
                       Back,
                       button(L"Install"),
                       Cancel},
                      {L"Alt+C"});
    REQUIRE(press(review, L"Install"));
    HWND finish = waitPage(p.pid(), L"Install Completed");
    checkKeysAndNames(finish,
                      {{L"Start Midtown Madness 2", ROLE_SYSTEM_CHECKBUTTON}, button(L"Finish")});
    REQUIRE(press(finish, L"Finish"));
    expectEnd(p, ExitFinished);

    for (const wchar_t* help : {L"command", L"swahelp"}) {
        Process h = start(c.package + L"\\setup.exe", help, c.game);
        REQUIRE(h.started());
        HWND page = waitPage(h.pid(),
                             help == std::wstring(L"command")
                                 ? L"Supported Command Line Switches"
                                 : L"Passing Switches (for a compiled package)",
                             StartMs);
        checkKeysAndNames(page, {{help == std::wstring(L"command") ? L"Command line switches"
                                                                   : L"Passing switches",
                                  ROLE_SYSTEM_TEXT},
                                 button(L"About"),
                                 button(L"OK")});
        h.kill();
    }
}

// A package folder named outside the ANSI code page is read as it is named:
// setup reads its own install.ini and readme and installs its own files, also
// beside a folder whose name is the code page's look-alike of its name.
CASE(package_folder_outside_the_code_page) {
    struct Row {
        const wchar_t* folder;
        const wchar_t* lookAlike;  // a neighbouring package's folder, or none
    };
    int n = 0;
    for (const Row& row :
         {Row{L"\u041f\u0430\u043a\u0435\u0442", nullptr}, Row{L"\uff50\uff4b\uff47", L"pkg"}}) {
        check::note("package folder " + check::show(row.folder));
        Case c = makeCase(Cabs, CabsFiles, 3, std::to_wstring(++n), row.folder);
        REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
        if (row.lookAlike) {
            std::wstring other = caseFolder(std::to_wstring(n)) + L"\\" + row.lookAlike;
            REQUIRE(CreateDirectoryW(other.c_str(), nullptr));
            REQUIRE(writeFile(other + L"\\install.ini",
                              "[install.ini]\r\nName=Another Package\r\nReadme=other.txt\r\n"
                              "TotalFiles=1\r\n[Files]\r\nFile1=other.ar\r\n"));
            REQUIRE(writeFile(other + L"\\other.txt", "Another readme."));
            REQUIRE(writeFile(other + L"\\other.ar", "another package's file"));
        }
        Process p = startSetup(c);
        HWND gate = readmeGate(p);
        std::vector<Control> rich = findByClass(gate, L"RICHEDIT50W");
        REQUIRE(rich.size() == 1);
        CHECK(rich[0].text.find(L"Drive carefully.") != std::wstring::npos);
        HWND review = toReview(p, c);
        CHECK_EQ(editText(review),
                 L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. "
                 L"Doe\r\nDestination Folder: " +
                     c.game + L"\r\nTotal Files to install: 3");
        REQUIRE(press(review, L"Install"));
        HWND finish = waitPage(p.pid(), L"Install Completed");
        CHECK(gameTree(c.game) == cabsInstalled());
        REQUIRE(press(finish, L"Finish"));
        expectEnd(p, ExitFinished);
    }
}

// The demo package: every page, nothing copied, even though its entries exist nowhere.
CASE(demo_package) {
    Case c = makeCase("Name=Quillet Demo\r\nTimer=2\r\n",
                      "File1=..\\nowhere.ar\r\nFile2=missing.ar\r\nFile3=CON\r\n", 3);
    Process p = startSetup(c);
    HWND review = toReview(p, c);
    CHECK_EQ(editText(review),
             std::wstring(L"During an install, you'll get Setup information here."));
    REQUIRE(press(review, L"Install"));
    HWND progress = waitPage(p.pid(), L"Performing Requested Operations");
    CHECK(hasText(progress, L"This is the Quillet Demo.  No files are being copied."));
    HWND finish = waitPage(p.pid(), L"Install Completed");
    CHECK(hasText(finish, L"Thanks for using the Quillet Demo"));
    CHECK(tree(c.game).empty());
    REQUIRE(press(finish, L"Finish"));
    expectEnd(p, ExitFinished);
}

// Cancel on the gate while it counts: No lets it count on, Yes ends the installer.
CASE(readme_cancel_no_then_yes) {
    Case c = makeCase("Name=Downtown Cabs\r\nTimer=30\r\n", CabsFiles, 3);
    Process p = startSetup(c);
    HWND gate = readmeGate(p);
    REQUIRE(press(gate, L"Cancel"));
    answerAndWait(expectBox(p.pid(), Title,
                            L"Are you sure you want to cancel the installation of "
                            L"'Downtown Cabs?'"),
                  L"No");
    // The count goes on: a line of the countdown below 30 comes up.
    bool counting = false;
    for (int i = 0; i < 60 && !counting; ++i) {
        for (const Control& ctl : controls(gate)) {
            if (ctl.text.rfind(L"You may continue in 2", 0) == 0) counting = true;
        }
        pause(100);
    }
    CHECK(counting);
    sendKey(gate, VK_RETURN);
    answerAndWait(expectBox(p.pid(), Title, L"'Downtown Cabs?'"), L"Yes");
    answerAndWait(
        expectBox(p.pid(), Title, L"Installation of 'Downtown Cabs' was terminated early."), L"OK");
    expectEnd(p, ExitCancelled);
    CHECK(tree(c.game).empty());
}

// A readme of 30 MB, plain text or RTF: the gate shows its start and a last line
// that names the file the rest is in; the close box then ends the installer as
// a cancel does.
CASE(readme_of_any_size) {
    for (bool rtf : {false, true}) {
        check::note(rtf ? "RTF" : "plain text");
        Case c = makeCase(Cabs, CabsFiles, 3, rtf ? L"_rtf" : L"_text");
        std::string readme = rtf ? "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " : "";
        const std::string line = rtf ? "The {\\b quick} brown fox jumps over the lazy dog.\\par\r\n"
                                     : "The quick brown fox jumps over the lazy dog.\r\n";
        readme.reserve(30u << 20);
        while (readme.size() < (30u << 20)) readme += line;
        if (rtf) readme += "}";
        REQUIRE(writeFile(c.package + L"\\readme.rtf", readme));
        Process p = startSetup(c);
        HWND gate = readmeGate(p);
        std::vector<Control> boxes = findByClass(gate, L"RICHEDIT50W");
        REQUIRE(boxes.size() == 1);
        const std::wstring note =
            L"[This is only the first part of the readme: it is too long to be shown here in "
            L"full. To read all of it, open the file '" +
            c.package + L"\\readme.rtf'.]";
        std::wstring shown = boxes[0].text;
        while (!shown.empty() && (shown.back() == L'\r' || shown.back() == L'\n')) shown.pop_back();
        CHECK(shown.size() > note.size());
        CHECK_EQ(shown.substr(shown.size() - std::min(shown.size(), note.size())), note);
        CHECK_EQ(shown.substr(0, 20), std::wstring(L"The quick brown fox "));
        CHECK(p.running());
        PostMessageW(gate, WM_CLOSE, 0, 0);
        expectEnd(p, ExitCancelled);
        CHECK(tree(c.game).empty());
    }
}

// Readmes that Wine's rich edit control faults on: nested 1,000 and 100,000 deep,
// 5,000 groups never closed, a table within a table as LibreOffice writes it.
// The gate shows each as its text, and the installation goes on to its end; a
// readme at the nesting bound is shown too, formatted.
CASE(hostile_readmes) {
    auto deep = [](size_t groups, const std::string& text) {
        return "{\\rtf1 " + std::string(groups - 1, '{') + text + std::string(groups - 1, '}') +
               "}";
    };
    const struct {
        const char* what;
        std::string rtf;
        std::vector<std::wstring> shows;
    } readmes[] = {
        {"1,000 deep", deep(1001, "deep"), {L"deep"}},
        {"100,000 deep", deep(100001, "deep"), {L"deep"}},
        {"5,000 groups never closed", "{\\rtf1 " + std::string(5000, '{') + "open", {L"open"}},
        {"32 deep, the bound", deep(32, "{\\b Drive} carefully."), {L"Drive carefully."}},
        {"a table within a table",
         "{\\rtf1\\trowd\\cellx4819\\cellx9638\\pard\\intbl T\\cell\\pard\\intbl\\itap2 Ti"
         "\\nestcell\\pard\\intbl\\itap2 inner\\nestcell{\\*\\nesttableprops\\trowd\\cellx2410"
         "\\cellx4820\\nestrow}{\\nonesttables\\par}\\pard\\intbl\\itap2 A2\\nestcell\\pard"
         "\\intbl\\itap2 B2\\nestcell{\\*\\nesttableprops\\trowd\\cellx2410\\cellx4820\\nestrow}"
         "{\\nonesttables\\par}\\pard\\intbl A2\\cell\\trowd\\cellx4819\\cellx9638\\pard\\intbl"
         " B2\\cell\\cell\\row\\pard after\\par}",
         {L"inner", L"after"}},
    };
    int n = 0;
    for (const auto& r : readmes) {
        check::note(r.what);
        Case c = makeCase(Cabs, CabsFiles, 3, L"_" + std::to_wstring(++n));
        REQUIRE(writeFile(c.package + L"\\readme.rtf", r.rtf));
        REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
        Process p = startSetup(c);
        HWND gate = readmeGate(p);
        std::vector<Control> boxes = findByClass(gate, L"RICHEDIT50W");
        REQUIRE(boxes.size() == 1);
        for (const std::wstring& text : r.shows) {
            CHECK(boxes[0].text.find(text) != std::wstring::npos);
        }
        CHECK(boxes[0].text.find(L"\\rtf") == std::wstring::npos);
        REQUIRE(press(toReview(p, c), L"Install"));
        REQUIRE(press(waitPage(p.pid(), L"Install Completed"), L"Finish"));
        expectEnd(p, ExitFinished);
        CHECK(gameTree(c.game) == cabsInstalled());
    }
}

// A readme the gate cannot show ends the installer in the error report, which
// says what is wrong, once: a readme outside the package folder is not read.
CASE(readme_that_cannot_be_shown) {
    struct Row {
        const char* what;
        const wchar_t* tag;
        std::function<void(const Case&)> arrange;
        std::function<std::wstring(const Case&)> description;
        const wchar_t* errorId = L"53";
    };
    const Row rows[] = {
        {"no install.ini", L"_ini",
         [](const Case& c) { REQUIRE(DeleteFileW((c.package + L"\\install.ini").c_str())); },
         [](const Case& c) {
             return L"There is no install.ini in the folder '" + c.package +
                    L"', so there is no package to install: the installer installs the package "
                    L"of the folder it lies in. Start the setup.exe that came with the package, "
                    L"in its own folder.";
         }},
        {"no readme file", L"_readme",
         [](const Case& c) { REQUIRE(DeleteFileW((c.package + L"\\readme.rtf").c_str())); },
         [](const Case& c) {
             return L"The package readme '" + c.package +
                    L"\\readme.rtf' is missing: the package is not complete.\r\nNothing has been "
                    L"installed. Get the whole package again, from where you downloaded it.";
         }},
        {"a readme outside the package", L"_outside",
         [](const Case& c) {
             REQUIRE(writeFile(c.package + L"\\..\\outside.rtf", "{\\rtf1 Outside.}"));
             REQUIRE(WritePrivateProfileStringW(L"install.ini", L"Readme", L"..\\outside.rtf",
                                                (c.package + L"\\install.ini").c_str()));
         },
         [](const Case&) -> std::wstring {
             return L"The package readme ('..\\outside.rtf') was refused: it steps out of its "
                    L"folder with \"..\".\r\nNothing has been installed. The package itself is at "
                    L"fault: tell its author.";
         },
         L"31001"},
    };
    for (const Row& row : rows) {
        check::note(row.what);
        Case c = makeCase(Cabs, CabsFiles, 3, row.tag);
        REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
        row.arrange(c);
        Process p = startSetup(c);
        ULONGLONG until = GetTickCount64() + StartMs;
        std::optional<MessageBoxView> box;
        while (!box && GetTickCount64() < until) box = waitErrorReport(p);
        REQUIRE(box);
        const std::wstring lines = L"The following error has occured:\r\n" + row.description(c) +
                                   L"\r\nError ID: " + row.errorId + L"\r\n";
        CHECK_EQ(box->text.substr(0, std::min(box->text.size(), lines.size())), lines);
        // The page the kit was built to name (QUILLET_ERROR_CODES_ADDRESS).
        CHECK_EQ(
            box->text.substr(std::min(box->text.size(), lines.size())),
            std::wstring(L"Please visit '" QUILLET_ERROR_CODES_ADDRESS L"' for more information."));
        answerAndWait(*box, L"OK");
        expectEnd(p, ExitErrorReport);
    }
}

namespace {

// What a packer records of a file: "<bytes> <sha256>", hashed by the system's own
// SHA-256 (CNG), not the installer's.
std::string recordOf(const std::wstring& path) {
    std::optional<std::string> bytes = readFile(path);
    REQUIRE(bytes);
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    REQUIRE(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0);
    BCRYPT_HASH_HANDLE hash = nullptr;
    unsigned char digest[32];
    bool hashed = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
                  BCryptHashData(hash, reinterpret_cast<unsigned char*>(bytes->data()),
                                 static_cast<ULONG>(bytes->size()), 0) == 0 &&
                  BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    REQUIRE(hashed);
    std::string line = std::to_string(bytes->size()) + " ";
    for (unsigned char b : digest) {
        line += "0123456789abcdef"[b >> 4];
        line += "0123456789abcdef"[b & 15];
    }
    return line;
}

// Adds section Integrity to the case's install.ini as the builder writes it when
// it packs: the readme and the three files of CabsFiles.
void recordIntegrity(const Case& c) {
    std::string section =
        "[Integrity]\r\nFormat=1\r\nReadme=" + recordOf(c.package + L"\\readme.rtf") +
        "\r\nFile1=" + recordOf(c.package + L"\\cabs.ar") +
        "\r\nFile2=" + recordOf(c.package + L"\\cabs_sound.ar") +
        "\r\nFile3=" + recordOf(c.package + L"\\sub\\skin.ar") + "\r\n";
    std::optional<std::string> ini = readFile(c.package + L"\\install.ini");
    REQUIRE(ini);
    REQUIRE(writeFile(c.package + L"\\install.ini", *ini + section));
}

// Changes a file of the package after it was recorded.
void change(const std::wstring& path, const std::function<void(std::string&)>& how) {
    std::optional<std::string> bytes = readFile(path);
    REQUIRE(bytes);
    how(*bytes);
    REQUIRE(writeFile(path, *bytes));
}

}  // namespace

// A package folder that records its files installs them, byte for byte.
CASE(recorded_package_installs) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    recordIntegrity(c);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's own cabs.ar"));
    installWhole(c);
    CHECK(gameTree(c.game) == cabsInstalled());
}

// A package whose files are not what it records: a byte flipped inside an .ar
// and an .ar one byte short (both found while the loading screen and the readme
// gate are up, before the welcome page opens), a damaged readme and an unknown
// form of the record (both refused before the gate shows anything). Each ends in
// the error report, which names the file and what is wrong, with exit code 5 and
// the game folder as it was, without a work folder.
CASE(damaged_package_is_refused) {
    const std::wstring Again = L"; download the package again.";
    struct Row {
        const char* what;
        const wchar_t* tag;
        std::function<void(const Case&)> damage;
        std::wstring description;
        bool atGate;
    };
    const Row rows[] = {
        {"a byte flipped inside an .ar", L"_flipped",
         [](const Case& c) {
             change(c.package + L"\\cabs_sound.ar", [](std::string& b) { b[35000] ^= 0x40; });
         },
         L"The package file 'cabs_sound.ar' is damaged: its content is not what the package "
         L"says" +
             Again,
         false},
        {"an .ar one byte short", L"_short",
         [](const Case& c) {
             change(c.package + L"\\sub\\skin.ar", [](std::string& b) { b.pop_back(); });
         },
         L"The package file 'sub\\skin.ar' is damaged: it holds 1,233 bytes where the package "
         L"says 1,234" +
             Again,
         false},
        {"a byte flipped in the readme", L"_readme",
         [](const Case& c) {
             change(c.package + L"\\readme.rtf", [](std::string& b) { b[b.size() / 2] ^= 1; });
         },
         L"The package readme 'readme.rtf' is damaged: its content is not what the package "
         L"says" +
             Again,
         true},
        {"an unknown Format", L"_format",
         [](const Case& c) {
             REQUIRE(WritePrivateProfileStringW(L"Integrity", L"Format", L"2",
                                                (c.package + L"\\install.ini").c_str()));
         },
         L"The checks of the package's files in its install.ini cannot be read: the line Format= "
         L"holds '2', a kind of check that this installer does not know. The installer cannot "
         L"check the package's files.\r\nNothing has been installed. Download the package "
         L"again; if the new download says the same, the package itself is at fault: tell its "
         L"author.",
         true},
    };
    for (const Row& row : rows) {
        check::note(row.what);
        Case c = makeCase(Cabs, CabsFiles, 3, row.tag);
        recordIntegrity(c);
        row.damage(c);
        REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
        REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's own cabs.ar"));
        REQUIRE(writeFile(c.game + L"\\MIDTOWN2.exe", "game"));
        const Tree before = tree(c.game);
        Process p = startSetup(c);
        ULONGLONG until = GetTickCount64() + StartMs;
        std::optional<MessageBoxView> box;
        while (!box && GetTickCount64() < until) box = waitErrorReport(p);
        REQUIRE(box);
        CHECK_EQ(box->title, std::wstring(L"Quillet Error 321"));
        const std::wstring lines =
            L"The following error has occured:\r\n" + row.description + L"\r\nError ID: 321\r\n";
        CHECK_EQ(box->text.substr(0, std::min(box->text.size(), lines.size())), lines);
        // The readme gate never showed: the report is the only window.
        if (row.atGate) CHECK(topWindows(p.pid()) == std::vector<HWND>{box->hwnd});
        // Found before the wizard: no welcome page came up.
        for (HWND w : topWindows(p.pid())) {
            CHECK(!hasText(w, L"Welcome to the Quillet Wizard"));
        }
        if (!row.atGate) screenshotTo(box->hwnd, L"damaged_package" + std::wstring(row.tag));
        answerAndWait(*box, L"OK");
        // The code a batch file sees of a damaged package.
        std::optional<DWORD> code = p.waitExit(QuickMs);
        REQUIRE(code);
        CHECK_EQ(*code, DWORD{5});
        CHECK(tree(c.game) == before);
    }
}

// Back from the review page through every page to the gate, which is still done,
// then forward again and Cancel.
CASE(back_through_every_page) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    Process p = startSetup(c);
    HWND review = toReview(p, c);
    REQUIRE(press(review, L"<< Back"));
    REQUIRE(press(waitPage(p.pid(), L"Where do you want to install?"), L"<< Back"));
    REQUIRE(press(waitPage(p.pid(), L"Visit Author's web site?"), L"<< Back"));
    REQUIRE(press(waitPage(p.pid(), L"Welcome to the Quillet Wizard"), L"<< Back"));
    HWND gate = readmeGate(p);
    CHECK(hasText(gate, Final));
    CHECK(hasText(gate, L"&Next -->"));
    review = toReview(p, c);
    REQUIRE(press(review, L"Cancel"));
    answerAndWait(expectBox(p.pid(), Title, L"'Downtown Cabs?'"), L"Yes");
    answerAndWait(expectBox(p.pid(), Title, L"was terminated early."), L"OK");
    expectEnd(p, ExitCancelled);
    CHECK(tree(c.game).empty());
}

// An entry that climbs out of the package stops the installation before any copy.
CASE(refused_entry) {
    Case c = makeCase(Cabs, "File1=cabs.ar\r\nFile2=..\\..\\evil.ar\r\nFile3=sub\\skin.ar\r\n", 3);
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's own cabs.ar"));
    Tree before = tree(c.game);
    Process p = startSetup(c);
    REQUIRE(press(toReview(p, c), L"Install"));
    MessageBoxView box = expectBox(p.pid(), L"Quillet Error 31001",
                                   L"The package entry File2 ('..\\..\\evil.ar') was refused");
    answerAndWait(box, L"OK");
    expectEnd(p, ExitErrorReport);
    CHECK(tree(c.game) == before);
}

// A copy that fails half-way (the third target is a folder): the game folder is
// put back exactly as it was.
CASE(failed_copy_restores_the_game_folder) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's own cabs.ar"));
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    REQUIRE(CreateDirectoryW((c.game + L"\\sub\\skin.ar").c_str(), nullptr));
    Tree before = tree(c.game);
    Process p = startSetup(c);
    REQUIRE(press(toReview(p, c), L"Install"));
    std::optional<MessageBoxView> box = waitErrorReport(p);
    REQUIRE(box);
    CHECK(box->text.find(L"The installer could not install '" + c.package + L"\\sub\\skin.ar'") !=
          std::wstring::npos);
    CHECK(box->text.find(L"The game folder is as it was before") != std::wstring::npos);
    if (box->text.find(L"as it was before") == std::wstring::npos)
        check::note(check::show(box->text));
    answerAndWait(*box, L"OK");
    expectEnd(p, ExitErrorReport);
    CHECK(tree(c.game) == before);
}

namespace {

// A package "Big Cabs" of five files, the large one last, and a game folder that
// holds the player's own files: a read-only cabs.ar that the package replaces,
// and notes in the subfolder. More targets than the four workers, the large one
// last: it is taken up only after a small one is in place.
Case makeBigCabs(int64_t largeBytes) {
    Case c = makeCase("Name=Big Cabs\r\nTimer=2\r\n",
                      "File1=cabs.ar\r\nFile2=cabs_sound.ar\r\nFile3=sub\\skin.ar\r\n"
                      "File4=bonus.ar\r\nFile5=big.ar\r\n",
                      5);
    REQUIRE(writeFile(c.package + L"\\bonus.ar", arBytes("bonus", 2000)));
    REQUIRE(writeZeros(c.package + L"\\big.ar", largeBytes));
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's own cabs.ar"));
    makeReadOnly(c.game + L"\\cabs.ar");
    REQUIRE(writeFile(c.game + L"\\sub\\notes.txt", "the player's notes"));
    return c;
}

// What the progress page shows while it copies the large file of Big Cabs.
std::wstring copyingBig(const Case& c, int64_t largeBytes) {
    return L"Details:\r\nFile: " + c.package + L"\\big.ar\r\nSize (bytes): " +
           std::to_wstring(largeBytes);
}

// Kills `setup` while it is still at work in `game`, before `last` (a target
// it installs or removes last) is done: the driver stops it first and looks while
// nothing moves, so that the kill leaves exactly what the driver saw. The case
// fails, and never passes, should the run be past that point already (a file of
// the size that the case gives `last` takes seconds to copy and hash: far more
// than the driver needs to stop the run once the page names that file).
void killMidway(const Process& setup, const std::wstring& game, const std::wstring& last,
                bool lastThere = false) {
    Stopped stopped(setup);
    REQUIRE(stopped.ok());
    REQUIRE(exists(game + L"\\~QUILLET.TMP\\JOURNAL"));
    REQUIRE(exists(game + L"\\" + last) == lastThere);
    setup.kill();
    REQUIRE(setup.waitExit(QuickMs));
}

// A second package, "Night Taxis", of two small files, into the game folder `game`.
Case makeNightTaxis(const std::wstring& game) {
    Case second{caseFolder() + L"\\Second Package", game};
    makePackage(second.package, "Name=Night Taxis\r\nTimer=2\r\n",
                "File1=taxi.ar\r\nFile2=sub\\night.ar\r\n", 2);
    REQUIRE(writeFile(second.package + L"\\taxi.ar", arBytes("taxi", 3000)));
    REQUIRE(writeFile(second.package + L"\\sub\\night.ar", arBytes("night", 500)));
    return second;
}

// `before` with the files of Night Taxis added.
Tree withNightTaxis(Tree before) {
    before.push_back({L"taxi.ar", arBytes("taxi", 3000)});
    before.push_back({L"sub\\night.ar", arBytes("night", 500)});
    std::sort(before.begin(), before.end());
    return before;
}

}  // namespace

// Setup killed in the middle of a large copy leaves its work folder; the next
// installation into that folder, of another package, first undoes the killed one
// (its replaced file back, read-only as it was, its added files gone), tells the
// user, and installs its own files: the folder then holds the player's files and
// the second package's, nothing else. While the large file is being copied the
// page names it with its size.
CASE(killed_copy_is_undone_by_the_next_installation) {
    constexpr int64_t LargeBytes = int64_t{1} << 30;
    Case c = makeBigCabs(LargeBytes);
    Tree before = tree(c.game);

    Process first = startSetup(c);
    REQUIRE(press(toReview(first, c), L"Install"));
    HWND progress = waitPage(first.pid(), L"Performing Requested Operations");
    REQUIRE(waitUntil([&] { return hasText(progress, copyingBig(c, LargeBytes)); }));
    std::vector<Control> bars = findByClass(progress, L"msctls_progress32");
    REQUIRE(bars.size() == 1);
    CHECK(waitUntil([&] { return progressPos(bars[0].hwnd) == 4; }));
    screenshotTo(progress, L"large_copy");
    killMidway(first, c.game, L"big.ar");

    // Half done: the journal, the old cabs.ar replaced (kept in the work folder,
    // where nothing is read-only), an added file there, the large file not.
    CHECK(exists(c.game + L"\\~QUILLET.TMP\\JOURNAL"));
    CHECK(readOnly(attributeTree(c.game + L"\\~QUILLET.TMP")).empty());
    CHECK(readFile(c.game + L"\\cabs.ar") == arBytes("cabs", 4096));
    CHECK(exists(c.game + L"\\bonus.ar"));

    Case second = makeNightTaxis(c.game);
    Process next = startSetup(second);
    REQUIRE(press(toReview(next, second), L"Install"));
    MessageBoxView box = expectBox(next.pid(), Title, L"An earlier installation");
    CHECK_EQ(box.text,
             L"An earlier installation of 'Big Cabs' into '" + c.game +
                 L"' did not finish. The installer has undone it: the files it replaced are "
                 L"back and the files it added are removed.");
    answerAndWait(box, L"OK");
    HWND finish = waitPage(next.pid(), L"Install Completed");
    CHECK(gameTree(c.game) == withNightTaxis(before));
    CHECK(readOnly(attributeTree(c.game)) == std::vector<std::wstring>{L"cabs.ar"});
    REQUIRE(press(finish, L"Finish"));
    expectEnd(next, ExitFinished);
}

namespace {

const std::wstring Waiting = L"Waiting for another installation into this folder to finish...";

// What the progress page of a setup that waits for another installation into
// `game` shows below its status line.
std::wstring waitingDetails(const std::wstring& game) {
    return L"Details:\r\nFolder: " + game +
           L"\r\nAnother installation into this folder is running. The installer goes on by itself "
           L"as soon as it has finished.";
}

// The push button captioned `caption` on `top` is there and can be pressed.
bool enabled(HWND top, const std::wstring& caption) {
    std::optional<Control> button = findByText(top, caption);
    return button && button->visible && button->enabled;
}

// Two setups on their review pages, Big Cabs (its large file of `largeBytes`) and
// Night Taxis into the same game folder: Install on the first; once it copies
// the large file, the driver stops it there (`firstStopped`), holding the folder,
// and presses Install on the second. The second's page waits, with Cancel, for as
// long as the first is stopped.
struct TwoSetups {
    Case big, taxis;
    Tree before;
    Process first, second;
    std::unique_ptr<Stopped> firstStopped;
    HWND waiting = nullptr;
};

TwoSetups secondWaitsForFirst(int64_t largeBytes) {
    TwoSetups t;
    t.big = makeBigCabs(largeBytes);
    t.taxis = makeNightTaxis(t.big.game);
    t.before = tree(t.big.game);
    t.first = startSetup(t.big);
    t.second = startSetup(t.taxis);
    HWND firstReview = toReview(t.first, t.big);
    HWND secondReview = toReview(t.second, t.taxis);
    REQUIRE(press(firstReview, L"Install"));
    HWND firstProgress = waitPage(t.first.pid(), L"Performing Requested Operations");
    REQUIRE(waitUntil([&] { return hasText(firstProgress, copyingBig(t.big, largeBytes)); }));
    t.firstStopped = std::make_unique<Stopped>(t.first);
    REQUIRE(t.firstStopped->ok());
    REQUIRE(folderLockHeld(t.big.game));
    REQUIRE(!exists(t.big.game + L"\\big.ar"));
    REQUIRE(press(secondReview, L"Install"));
    t.waiting = waitPage(t.second.pid(), Waiting);
    CHECK(hasText(t.waiting, waitingDetails(t.big.game)));
    CHECK(enabled(t.waiting, L"&Cancel"));
    return t;
}

}  // namespace

// Two setups into one folder: the second presses Install while the first copies.
// It waits and its page says why (its Cancel: waiting_setup_cancelled); the
// first finishes whole; then the second installs. The folder then holds the
// player's files and both packages', byte for byte, and neither a work folder
// nor a lock file.
CASE(second_setup_waits_for_the_first) {
    constexpr int64_t LargeBytes = int64_t{1} << 30;
    TwoSetups t = secondWaitsForFirst(LargeBytes);
    screenshotTo(t.waiting, L"waiting_for_another_installation");
    CHECK(hasText(t.waiting, Waiting));  // still waiting, the first still stopped
    t.firstStopped->release();

    HWND firstFinish = waitPage(t.first.pid(), L"Install Completed", 300000);
    REQUIRE(press(firstFinish, L"Finish"));
    expectEnd(t.first, ExitFinished);
    HWND secondFinish = waitPage(t.second.pid(), L"Install Completed");
    REQUIRE(press(secondFinish, L"Finish"));
    expectEnd(t.second, ExitFinished);

    const std::wstring& game = t.big.game;
    CHECK(holdsZeros(game + L"\\big.ar", LargeBytes));
    REQUIRE(DeleteFileW((game + L"\\big.ar").c_str()));
    CHECK(gameTree(game) == withNightTaxis({{L"bonus.ar", arBytes("bonus", 2000)},
                                            {L"cabs.ar", arBytes("cabs", 4096)},
                                            {L"cabs_sound.ar", arBytes("cabs_sound", 70000)},
                                            {L"sub\\", "<folder>"},
                                            {L"sub\\notes.txt", "the player's notes"},
                                            {L"sub\\skin.ar", arBytes("skin", 1234)}}));
}

// The first setup killed while the second waits for it: the second undoes what
// the first left, says so, and installs.
CASE(first_killed_while_the_second_waits) {
    constexpr int64_t LargeBytes = int64_t{1} << 30;
    TwoSetups t = secondWaitsForFirst(LargeBytes);
    killMidway(t.first, t.big.game, L"big.ar");
    MessageBoxView box = expectBox(t.second.pid(), Title, L"An earlier installation");
    CHECK_EQ(box.text,
             L"An earlier installation of 'Big Cabs' into '" + t.big.game +
                 L"' did not finish. The installer has undone it: the files it replaced are "
                 L"back and the files it added are removed.");
    answerAndWait(box, L"OK");
    HWND finish = waitPage(t.second.pid(), L"Install Completed");
    CHECK(gameTree(t.big.game) == withNightTaxis(t.before));
    CHECK(readOnly(attributeTree(t.big.game)) == std::vector<std::wstring>{L"cabs.ar"});
    REQUIRE(press(finish, L"Finish"));
    expectEnd(t.second, ExitFinished);
}

// While setup waits for the folder (here the driver holds its lock, as another
// installation would), Cancel asks: No goes on waiting, Yes ends the installer
// with nothing installed.
CASE(waiting_setup_cancelled) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's own cabs.ar"));
    Tree before = tree(c.game);
    FolderLockHold held(c.game);
    Process p = startSetup(c);
    REQUIRE(press(toReview(p, c), L"Install"));
    HWND waiting = waitPage(p.pid(), Waiting);
    CHECK(hasText(waiting, waitingDetails(c.game)));
    const std::wstring question =
        L"Are you sure you want to cancel the installation of 'Downtown Cabs?'";
    REQUIRE(press(waiting, L"Cancel"));
    answerAndWait(expectBox(p.pid(), Title, question), L"No");
    CHECK(hasText(waiting, Waiting));
    REQUIRE(press(waiting, L"Cancel"));
    answerAndWait(expectBox(p.pid(), Title, question), L"Yes");
    answerAndWait(
        expectBox(p.pid(), Title, L"Installation of 'Downtown Cabs' was terminated early."), L"OK");
    expectEnd(p, ExitCancelled);
    held.release();
    CHECK(tree(c.game) == before);
}

namespace {

// Makes `link` a symbolic link of the host's to `target` (both Windows paths of
// files that Wine maps onto the host), with the host's own ln, which Wine starts
// as a Unix program. Such links are what players make under Wine.
bool makeHostLink(const std::wstring& target, const std::wstring& link) {
    using UnixName = char* (*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return false;
    auto quoted = [&](const std::wstring& path) {
        char* name = unixName(path.c_str());
        if (!name) return std::wstring();
        std::string narrow = name;
        HeapFree(GetProcessHeap(), 0, name);
        return L"\"" + std::wstring(narrow.begin(), narrow.end()) + L"\"";
    };
    std::wstring command = L"ln -s " + quoted(target) + L" " + quoted(link);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi)) {
        return false;
    }
    WaitForSingleObject(pi.hProcess, QuickMs);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return waitUntil([&] { return exists(link); }, QuickMs);
}

}  // namespace

// A lock file that nothing holds, left behind: by an installation that a power
// cut took (and made read-only and hidden by hand), or planted as a symbolic link
// to a file outside the game folder. The installation takes it over at once and
// leaves it, and what it leads to, as it was.
CASE(lock_file_left_behind_is_taken_over) {
    struct Row {
        const char* what;
        const wchar_t* tag;
        bool link;
    };
    for (const Row& row : {Row{"a read-only hidden file", L"_file", false},
                           Row{"a link to a file outside the game folder", L"_link", true}}) {
        check::note(row.what);
        Case c = makeCase(Cabs, CabsFiles, 3, row.tag);
        REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
        const std::wstring lock = c.game + L"\\~QUILLET.LCK";
        const std::wstring outside = caseFolder(row.tag) + L"\\outside.txt";
        const std::string bytes = row.link ? "a file outside the game folder" : "";
        if (row.link) {
            REQUIRE(writeFile(outside, bytes));
            REQUIRE(makeHostLink(outside, lock));
        } else {
            REQUIRE(writeFile(lock, bytes));
            const DWORD byHand = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
            REQUIRE(SetFileAttributesW(lock.c_str(), byHand));
            REQUIRE((GetFileAttributesW(lock.c_str()) & byHand) == byHand);
        }
        const DWORD attributes = GetFileAttributesW(lock.c_str());
        installWhole(c);
        Tree want = cabsInstalled();
        want.push_back({L"~QUILLET.LCK", bytes});
        std::sort(want.begin(), want.end());
        CHECK(gameTree(c.game) == want);
        CHECK_EQ(GetFileAttributesW(lock.c_str()), attributes);
        CHECK(readFile(outside) == (row.link ? std::optional<std::string>(bytes) : std::nullopt));
    }
}

// Read-only package files are installed read-only, and a second installation
// replaces them; a third, of another package over the same files, that fails
// after some of its files are in place (the game holds its last file open, as a
// running game does) leaves the folder as it was, read-only attributes included.
// (An update of the same package would meet the held file before any change: it
// reads each file it put there to see whether the player changed it.)
CASE(read_only_files_twice_then_a_failed_installation) {
    // More targets than the four workers, the held one last: it is taken up only
    // after another target is in place.
    Case c = makeCase(Cabs,
                      "File1=cabs.ar\r\nFile2=sub\\skin.ar\r\nFile3=bonus.ar\r\n"
                      "File4=taxi.ar\r\nFile5=cabs_sound.ar\r\n",
                      5);
    REQUIRE(writeFile(c.package + L"\\bonus.ar", arBytes("bonus", 2000)));
    REQUIRE(writeFile(c.package + L"\\taxi.ar", arBytes("taxi", 3000)));
    const std::vector<std::wstring> readOnlyFiles = {L"bonus.ar", L"cabs.ar", L"sub\\skin.ar"};
    for (const std::wstring& name : readOnlyFiles) makeReadOnly(c.package + L"\\" + name);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    const Tree want = {{L"bonus.ar", arBytes("bonus", 2000)},
                       {L"cabs.ar", arBytes("cabs", 4096)},
                       {L"cabs_sound.ar", arBytes("cabs_sound", 70000)},
                       {L"sub\\", "<folder>"},
                       {L"sub\\skin.ar", arBytes("skin", 1234)},
                       {L"taxi.ar", arBytes("taxi", 3000)}};
    for (int run = 1; run <= 2; ++run) {
        installWhole(c);
        CHECK(gameTree(c.game) == want);
        CHECK(readOnly(attributeTree(c.game)) == readOnlyFiles);
    }

    const std::wstring ini = c.package + L"\\install.ini";
    std::optional<std::string> settings = readFile(ini);
    REQUIRE(settings && settings->find("Name=Downtown Cabs\r\n") != std::string::npos);
    settings->replace(settings->find("Name=Downtown Cabs\r\n"), 20, "Name=Uptown Cabs\r\n");
    REQUIRE(writeFile(ini, *settings));
    AttributeTree attributes = attributeTree(c.game);
    HANDLE held = CreateFileW((c.game + L"\\cabs_sound.ar").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    Process p = startSetup(c);
    REQUIRE(press(toReview(p, c), L"Install"));
    std::optional<MessageBoxView> box = waitErrorReport(p);
    CloseHandle(held);
    REQUIRE(box);
    if (!CHECK(box->text.find(L"The installer could not install '" + c.package +
                              L"\\cabs_sound.ar'") != std::wstring::npos) ||
        !CHECK(box->text.find(L"The game folder is as it was before: the files it replaced are "
                              L"back and the files it added are removed.") != std::wstring::npos)) {
        check::note(check::show(box->text));
    }
    answerAndWait(*box, L"OK");
    expectEnd(p, ExitErrorReport);
    CHECK(gameTree(c.game) == want);
    CHECK(attributeTree(c.game) == attributes);
}

// An entry below the installer's work folder, in any letters or separators, is
// refused before anything is installed.
CASE(entry_in_the_work_folder_is_refused) {
    const std::vector<std::string> entries = {"~QUILLET.TMP\\JOURNAL", "~Quillet.tmp/K0/1"};
    for (size_t row = 0; row < entries.size(); ++row) {
        const std::string& entry = entries[row];
        Case c = makeCase(Cabs, "File1=cabs.ar\r\nFile2=" + entry + "\r\nFile3=sub\\skin.ar\r\n", 3,
                          std::to_wstring(row));
        REQUIRE(CreateDirectoryW((c.package + L"\\~QUILLET.TMP").c_str(), nullptr));
        REQUIRE(CreateDirectoryW((c.package + L"\\~QUILLET.TMP\\K0").c_str(), nullptr));
        REQUIRE(writeFile(c.package + L"\\~QUILLET.TMP\\JOURNAL", "not a journal"));
        REQUIRE(writeFile(c.package + L"\\~QUILLET.TMP\\K0\\1", "not a kept file"));
        REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's own cabs.ar"));
        Tree before = tree(c.game);
        Process p = startSetup(c);
        REQUIRE(press(toReview(p, c), L"Install"));
        std::wstring wide(entry.begin(), entry.end());
        MessageBoxView box = expectBox(p.pid(), L"Quillet Error 31001",
                                       L"The package entry File2 ('" + wide +
                                           L"') was refused: it names the installer's work "
                                           L"folder.\r\nNothing has been installed; the game "
                                           L"folder is unchanged. The package itself is at "
                                           L"fault: tell its author.");
        answerAndWait(box, L"OK");
        expectEnd(p, ExitErrorReport);
        CHECK(tree(c.game) == before);
    }
}

// The installer's work and record folders lie at the root of the game folder: a
// file of either name stands in the way of the folder, and the installation
// stops with error 58 (what Windows says of a folder made where a file is),
// leaving the folder and that file as they were.
CASE(file_in_place_of_the_installers_folder) {
    const std::vector<std::wstring> names = {L"~QUILLET.TMP", L"~QUILLET.REC"};
    for (size_t row = 0; row < names.size(); ++row) {
        check::note(check::show(names[row]));
        Case c = makeCase(Cabs, "File1=cabs.ar\r\n", 1, L"_taken" + std::to_wstring(row));
        REQUIRE(writeFile(c.game + L"\\" + names[row], "the player's own file"));
        Tree before = tree(c.game);
        Process p = startSetup(c);
        REQUIRE(press(toReview(p, c), L"Install"));
        std::optional<MessageBoxView> box = waitErrorReport(p);
        REQUIRE(box);
        if (!CHECK_EQ(box->title, std::wstring(L"Quillet Error 58"))) {
            check::note(check::show(box->text));
        }
        answerAndWait(*box, L"OK");
        expectEnd(p, ExitErrorReport);
        CHECK(tree(c.game) == before);
    }
}

// A chain of folders below `base`, made, whose path is at least `length` long;
// their names are `name` and a number.
std::wstring deepFolder(const std::wstring& base, size_t length,
                        const std::wstring& name = L"a folder that makes the path long ") {
    std::wstring folder = base;
    for (int n = 1; folder.size() < length; ++n) {
        folder += L"\\" + name + std::to_wstring(n);
        REQUIRE(CreateDirectoryW(folder.c_str(), nullptr));
    }
    return folder;
}

// Started from a folder whose path is too long to be a current folder (259
// characters or more), setup runs in the Windows folder: that is where Wine
// starts a program that cannot have the folder it was started from. The
// destination page then opens the drive's root, never the Windows folder.
CASE(started_from_a_long_folder) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    std::wstring from = deepFolder(c.game, 300);
    check::note("started from a folder of " + std::to_string(from.size()) + " characters");
    Process p = startFromUnixShell(c.package + L"\\setup.exe", from, StartMs);
    REQUIRE(p.started());
    HWND destination = toDestination(p);
    std::vector<Control> lists = findByClass(destination, L"ListBox");
    REQUIRE(lists.size() == 1);
    std::optional<Control> path = findByText(destination, L"Folder: C:\\");
    if (!CHECK(path)) {
        for (const Control& control : controls(destination)) check::note(check::show(control.text));
    }
    CHECK_EQ(SendMessageW(lists[0].hwnd, LB_GETCURSEL, 0, 0), LRESULT{0});  // the root, open
    screenshotTo(destination, L"destination_started_from_a_long_folder");
    REQUIRE(press(destination, L"Next >>"));
    HWND review = waitPage(p.pid(), L"Ready to Install");
    CHECK(editText(review).find(L"Destination Folder: C:\\\r\n") != std::wstring::npos);
    REQUIRE(press(review, L"Cancel"));
    answerAndWait(expectBox(p.pid(), Title, L"'Downtown Cabs?'"), L"Yes");
    answerAndWait(expectBox(p.pid(), Title, L"was terminated early."), L"OK");
    expectEnd(p, ExitCancelled);
}

// A game folder whose path is longer than 260 characters, opened in the folder
// list: the page shows it as it is and the files are installed there, an entry
// with "/" too.
CASE(installs_into_a_long_folder) {
    Case c = makeCase(Cabs, "File1=cabs.ar\r\nFile2=cabs_sound.ar\r\nFile3=sub/skin.ar\r\n", 3);
    std::wstring from = deepFolder(c.game, 200);
    std::wstring game = deepFolder(from, 300, L"a deeper folder ");
    std::vector<std::wstring> steps;
    for (size_t at = from.size() + 1; at < game.size();) {
        size_t next = std::min(game.find(L'\\', at), game.size());
        steps.push_back(game.substr(at, next - at));
        at = next + 1;
    }
    REQUIRE(CreateDirectoryW((game + L"\\sub").c_str(), nullptr));
    REQUIRE(writeFile(game + L"\\cabs.ar", "an older cabs.ar"));
    Process p = start(c.package + L"\\setup.exe", L"", from);
    REQUIRE(p.started());
    HWND destination = toDestination(p);
    CHECK(hasText(destination, L"Folder: " + from));
    std::vector<Control> lists = findByClass(destination, L"ListBox");
    REQUIRE(lists.size() == 1);
    std::wstring open = from;
    for (const std::wstring& step : steps) {
        REQUIRE(doubleClickItem(lists[0].hwnd, step));
        open += L"\\" + step;
        REQUIRE(waitUntil([&] { return hasText(destination, L"Folder: " + open); }));
    }
    check::note("installing into a folder of " + std::to_string(game.size()) + " characters");
    REQUIRE(press(destination, L"Next >>"));
    HWND review = waitPage(p.pid(), L"Ready to Install");
    CHECK(editText(review).find(L"Destination Folder: " + game + L"\r\n") != std::wstring::npos);
    REQUIRE(press(review, L"Install"));
    REQUIRE(press(waitPage(p.pid(), L"Install Completed"), L"Finish"));
    expectEnd(p, ExitFinished);
    CHECK(gameTree(game) == cabsInstalled());
}

// The game that the finish page starts gets the user's own rights, never the
// installer's. Under Wine every program starts with an administrator's elevated
// token, as this driver and so the installer it starts do; the user's own is its
// limited twin.
CASE(game_gets_the_users_own_rights) {
    Case c = makeCase(Cabs, "File1=cabs.ar\r\n", 1);
    const std::wstring game = c.game + L"\\MIDTOWN2.exe";
    REQUIRE(CopyFileW((toolsFolder() + L"\\game_probe.exe").c_str(), game.c_str(), FALSE));
    Process p = startSetup(c);
    REQUIRE(press(toReview(p, c), L"Install"));
    HWND finish = waitPage(p.pid(), L"Install Completed");
    std::optional<Control> box = findByText(finish, L"Start Midtown Madness 2");
    REQUIRE(box);
    REQUIRE(PostMessageW(box->hwnd, BM_CLICK, 0, 0));
    REQUIRE(press(finish, L"Finish"));
    expectEnd(p, ExitFinished);
    std::optional<std::string> rights;
    REQUIRE(waitUntil([&] { return (rights = readFile(game + L".rights")).has_value(); }));
    CHECK_EQ(rightsOf(GetCurrentProcess()), std::string("full"));
    CHECK_EQ(*rights, std::string("limited"));
}

// A game that is not in the folder: the finish page's box names it with the
// system's reason, once, says that the add-on is installed, and the installer ends.
CASE(game_that_cannot_be_started) {
    Case c = makeCase(Cabs, "File1=cabs.ar\r\n", 1);
    const std::wstring game = c.game + L"\\MIDTOWN2.exe";
    Process p = startSetup(c);
    REQUIRE(press(toReview(p, c), L"Install"));
    HWND finish = waitPage(p.pid(), L"Install Completed");
    std::optional<Control> box = findByText(finish, L"Start Midtown Madness 2");
    REQUIRE(box);
    REQUIRE(PostMessageW(box->hwnd, BM_CLICK, 0, 0));
    REQUIRE(press(finish, L"Finish"));
    MessageBoxView told =
        expectBox(p.pid(), L"Quillet 2.0",
                  L"The installer could not start Midtown Madness 2 from '" + game + L"': ");
    const std::wstring& text = told.text;
    const std::wstring end = L".\r\n\r\nThe add-on is installed: start the game as you usually do.";
    CHECK(text.size() > end.size() && text.substr(text.size() - end.size()) == end);
    CHECK(text.find(L"Permission denied") == std::wstring::npos);
    CHECK(text.find(game, text.find(game) + 1) == std::wstring::npos);  // named once
    answerAndWait(told, L"OK");
    expectEnd(p, ExitFinished);
}

// A game file that is a link to a file elsewhere (kept on another disk, or
// shared between installations) is never replaced: Wine would delete or move
// the file it leads to. The installation stops before anything changes, on a
// first installation and on a reinstall, and the file elsewhere stays as it was.
CASE(file_that_is_a_link_is_never_replaced) {
    for (bool reinstall : {false, true}) {
        check::note(reinstall ? "reinstall" : "first installation");
        Case c = makeCase(Cabs, CabsFiles, 3, reinstall ? L"_again" : L"_first");
        const std::wstring elsewhere =
            caseFolder(reinstall ? L"_again" : L"_first") + L"\\Elsewhere";
        REQUIRE(CreateDirectoryW(elsewhere.c_str(), nullptr));
        REQUIRE(writeFile(elsewhere + L"\\shared.ar", "the player's shared cabs_sound.ar"));
        REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
        if (reinstall) installWhole(c);
        DeleteFileW((c.game + L"\\cabs_sound.ar").c_str());
        unixLink(c.game + L"\\cabs_sound.ar", elsewhere + L"\\shared.ar");
        Tree before = tree(c.game);
        Process p = startSetup(c);
        REQUIRE(press(toReview(p, c), L"Install"));
        std::optional<MessageBoxView> box = waitErrorReport(p);
        REQUIRE(box);
        CHECK_EQ(box->title, std::wstring(L"Quillet Error 75"));
        CHECK(box->text.find(L"as '" + c.game + L"\\cabs_sound.ar': it is a link to '" + elsewhere +
                             L"\\shared.ar', and the installer cannot replace a link "
                             L"without changing the file it leads to") != std::wstring::npos);
        CHECK(box->text.find(L"The game folder is as it was before") != std::wstring::npos);
        if (box->text.find(L"as it was before") == std::wstring::npos)
            check::note(check::show(box->text));
        answerAndWait(*box, L"OK");
        expectEnd(p, ExitErrorReport);
        CHECK(readFile(elsewhere + L"\\shared.ar") ==
              std::optional<std::string>("the player's shared cabs_sound.ar"));
        CHECK_EQ(realPathOf(c.game + L"\\cabs_sound.ar"), elsewhere + L"\\shared.ar");
        CHECK(tree(c.game) == before);
    }
}

// A subfolder of the game folder that is a link the player made is written
// through, as Windows writes through it; an installation that fails is rolled
// back there too.
CASE(subfolder_that_is_a_link_is_written_through) {
    std::string files;
    for (int i = 1; i <= 20; ++i) files += "File" + std::to_string(i) + "=sub\\skin.ar\r\n";
    for (bool fails : {false, true}) {
        check::note(fails ? "a failed installation" : "an installation");
        const std::wstring tag = fails ? L"_fails" : L"_whole";
        Case c = makeCase(Cabs, files + "File21=cabs.ar\r\n", 21, tag);
        const std::wstring elsewhere = caseFolder(tag) + L"\\Elsewhere";
        REQUIRE(CreateDirectoryW(elsewhere.c_str(), nullptr));
        REQUIRE(writeFile(elsewhere + L"\\own.ar", "the player's own file"));
        unixLink(c.game + L"\\sub", elsewhere);
        // An old file that the system will not let go makes the installation fail.
        REQUIRE(writeFile(c.game + L"\\cabs.ar", "an older cabs.ar"));
        std::optional<Immutable> held;
        if (fails) held.emplace(c.game + L"\\cabs.ar");
        const Tree there = tree(elsewhere);
        Process p = startSetup(c);
        REQUIRE(press(toReview(p, c), L"Install"));
        if (fails) {
            std::optional<MessageBoxView> box = waitErrorReport(p);
            REQUIRE(box);
            CHECK(box->text.find(L"The game folder is as it was before") != std::wstring::npos);
            if (box->text.find(L"as it was before") == std::wstring::npos)
                check::note(check::show(box->text));
            answerAndWait(*box, L"OK");
            expectEnd(p, ExitErrorReport);
            CHECK(tree(elsewhere) == there);
        } else {
            REQUIRE(press(waitPage(p.pid(), L"Install Completed"), L"Finish"));
            expectEnd(p, ExitFinished);
            CHECK(readFile(elsewhere + L"\\skin.ar") ==
                  std::optional<std::string>(arBytes("skin", 1234)));
            CHECK(readFile(elsewhere + L"\\own.ar") ==
                  std::optional<std::string>("the player's own file"));
        }
        CHECK_EQ(realPathOf(c.game + L"\\sub"), elsewhere);
        CHECK(!exists(c.game + L"\\~QUILLET.TMP"));
    }
}

// What a killed installation left, swapped for links: recovery touches nothing
// that a link leads to, and says why.
CASE(recovery_touches_nothing_through_a_link) {
    struct Row {
        const char* what;
        const wchar_t* tag;
        std::function<void(const Case&, const std::wstring&)> plant;
        std::function<std::wstring(const Case&, const std::wstring&)> why;
    };
    const Row rows[] = {
        {"a kept file that is a link", L"_kept",
         [](const Case& c, const std::wstring& elsewhere) {
             REQUIRE(CreateDirectoryW((c.game + L"\\~QUILLET.TMP").c_str(), nullptr));
             REQUIRE(CreateDirectoryW((c.game + L"\\~QUILLET.TMP\\K0").c_str(), nullptr));
             REQUIRE(writeFile(c.game + L"\\~QUILLET.TMP\\JOURNAL",
                               "Quillet installation journal 1\nPackage\tX\nKeep\t1\t20\t"
                               "cabs.ar\nEnd\n"));
             unixLink(c.game + L"\\~QUILLET.TMP\\K0\\1", elsewhere + L"\\secret.ar");
         },
         [](const Case& c, const std::wstring& elsewhere) {
             return L"'" + c.game + L"\\~QUILLET.TMP\\K0\\1' is a link to '" + elsewhere +
                    L"\\secret.ar'";
         }},
        {"a work folder that is a link", L"_work",
         [](const Case& c, const std::wstring& elsewhere) {
             REQUIRE(CreateDirectoryW((elsewhere + L"\\work").c_str(), nullptr));
             REQUIRE(writeFile(elsewhere + L"\\work\\JOURNAL",
                               "Quillet installation journal 1\nPackage\tX\nAdd\tcabs.ar\nEnd\n"));
             unixLink(c.game + L"\\~QUILLET.TMP", elsewhere + L"\\work");
         },
         [](const Case& c, const std::wstring& elsewhere) {
             return L"'" + c.game + L"\\~QUILLET.TMP' is a link to '" + elsewhere + L"\\work'";
         }},
    };
    for (const Row& row : rows) {
        check::note(row.what);
        Case c = makeCase(Cabs, CabsFiles, 3, row.tag);
        const std::wstring elsewhere = caseFolder(row.tag) + L"\\Elsewhere";
        REQUIRE(CreateDirectoryW(elsewhere.c_str(), nullptr));
        REQUIRE(writeFile(elsewhere + L"\\secret.ar", "a file outside the game folder"));
        REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's cabs.ar"));
        row.plant(c, elsewhere);
        const Tree there = tree(elsewhere);
        const std::optional<std::string> cabs = readFile(c.game + L"\\cabs.ar");
        Process p = startSetup(c);
        REQUIRE(press(toReview(p, c), L"Install"));
        MessageBoxView box =
            expectBox(p.pid(), L"Quillet Error 75",
                      L"An earlier installation into '" + c.game +
                          L"' did not finish, and the installer does not trust what it left: " +
                          row.why(c, elsewhere) +
                          L".\r\nNothing has been changed, so that nothing outside the game "
                          L"folder is touched: the game folder is as that installation left it."
                          L"\r\nTo install anyway, move the folder '" +
                          c.game + L"\\~QUILLET.TMP' and the folder '" + c.game +
                          L"\\~QUILLET.REC' (if it is there) out of the game folder");
        answerAndWait(box, L"OK");
        expectEnd(p, ExitErrorReport);
        CHECK(tree(elsewhere) == there);
        CHECK(readFile(c.game + L"\\cabs.ar") == cabs);
    }
}

// Wine reports a delete done that the system refused (a file that may not be
// removed, a folder that may not be written): the file that stays is never
// taken as gone. Here recovery cannot remove a file an unfinished installation
// added; the report names it, and every later installation says so again.
CASE(delete_reported_done_but_refused) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\~QUILLET.TMP").c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\~QUILLET.TMP\\JOURNAL",
                      "Quillet installation journal 1\nPackage\tUptown Buses\nAdd\tbus.ar\nEnd\n"));
    REQUIRE(writeFile(c.game + L"\\bus.ar", "a file the killed installation added"));
    Immutable held(c.game + L"\\bus.ar");
    for (int run = 1; run <= 2; ++run) {
        check::note("run " + std::to_string(run));
        Process p = startSetup(c);
        REQUIRE(press(toReview(p, c), L"Install"));
        std::optional<MessageBoxView> box = waitErrorReport(p);
        REQUIRE(box);
        CHECK(box->text.find(L"An earlier installation of 'Uptown Buses' into '" + c.game +
                             L"' did not finish, and these of its files could not be put "
                             L"back:\r\n" +
                             c.game + L"\\bus.ar (") != std::wstring::npos);
        CHECK(box->text.find(L"is still there") != std::wstring::npos);
        if (box->text.find(L"is still there") == std::wstring::npos)
            check::note(check::show(box->text));
        answerAndWait(*box, L"OK");
        expectEnd(p, ExitErrorReport);
        CHECK(exists(c.game + L"\\~QUILLET.TMP\\JOURNAL"));
        CHECK(!exists(c.game + L"\\cabs.ar"));
    }
}

int wmain(int argc, wchar_t** argv) {
    return check::main(argc, argv, 3, L"<kit folder> <work folder> <screenshot folder>");
}

namespace {

// The items of a list box, read as an accessibility client reads them.
std::vector<std::wstring> listItems(HWND list) {
    std::vector<std::wstring> items;
    const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        std::wstring item(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        item.resize(static_cast<size_t>(
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
        items.push_back(item);
    }
    return items;
}

// The page's client area at 96 dpi, as every wizard page has it.
void checkPageSize(HWND page) {
    SIZE size = clientSize(page);
    CHECK_EQ(size.cx, 456);
    CHECK_EQ(size.cy, 323);
}

}  // namespace

// A file the take-back would remove, and a kept file it would put back, each
// moved out of the game folder and replaced by a link from the Linux side: the
// take-back ends in the report with code 7, naming the link and where it leads,
// and the file outside stays; with the file back in its place, the take-back
// works.
CASE(take_back_follows_no_link) {
    // The list page of the take-back: its one package chosen, by a double click.
    auto chooseTheOnlyPackage = [](Process& p) {
        HWND list = waitPage(p.pid(), L"Which add-on do you want to take back?");
        std::vector<Control> boxes = findByClass(list, L"ListBox");
        REQUIRE(boxes.size() == 1);
        std::vector<std::wstring> items = listItems(boxes[0].hwnd);
        REQUIRE(items.size() == 1);
        REQUIRE(doubleClickItem(boxes[0].hwnd, items[0]));
    };
    const struct {
        const char* what;
        const wchar_t* tag;
        const wchar_t* name;  // below the game folder
        bool planned;         // found as the take-back is planned, else as the folder opens
    } rows[] = {
        {"a file the package added", L"_added", L"cabs_sound.ar", true},
        {"a kept file", L"_kept", L"~QUILLET.REC\\K0\\1", false},
    };
    for (const auto& row : rows) {
        check::note(row.what);
        Case c = makeCase(Cabs, CabsFiles, 3, row.tag);
        REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
        REQUIRE(writeFile(c.game + L"\\cabs.ar", "an older cabs.ar"));
        const Tree original = tree(c.game);
        installWhole(c);
        const std::wstring elsewhere = caseFolder(row.tag) + L"\\Elsewhere";
        REQUIRE(CreateDirectoryW(elsewhere.c_str(), nullptr));
        const std::wstring at = c.game + L"\\" + row.name, outside = elsewhere + L"\\secret.ar";
        const std::optional<std::string> bytes = readFile(at);
        REQUIRE(bytes);
        REQUIRE(MoveFileW(at.c_str(), outside.c_str()));
        unixLink(at, outside);
        const Tree before = tree(c.game);

        Process p = start(c.package + L"\\setup.exe", L"remove", c.game);
        REQUIRE(p.started());
        REQUIRE(press(waitPage(p.pid(), L"Which game folder?", StartMs), L"Next >>"));
        if (row.planned) {
            chooseTheOnlyPackage(p);
        }
        std::optional<MessageBoxView> report = waitErrorReport(p);
        REQUIRE(report);
        CHECK_EQ(report->title, std::wstring(L"Quillet Error 75"));
        const std::wstring why = L"'" + at + L"' is a link to '" + outside + L"'";
        CHECK(report->text.find(why) != std::wstring::npos);
        CHECK(report->text.find(L"Nothing has been taken back; the game folder is unchanged.") !=
              std::wstring::npos);
        if (report->text.find(why) == std::wstring::npos) check::note(check::show(report->text));
        answerAndWait(*report, L"OK");
        expectEnd(p, ExitRecordDamaged);
        CHECK(readFile(outside) == bytes);
        CHECK_EQ(realPathOf(at), outside);
        CHECK(tree(c.game) == before);

        // The file back in its place: nothing is locked, the take-back works.
        // (From the Unix side: under Wine a delete of the link deletes the file.)
        unixCommand("mv -f '" + unixPath(outside) + "' '" + unixPath(at) + "'");
        Process again = start(c.package + L"\\setup.exe", L"remove", c.game);
        REQUIRE(again.started());
        REQUIRE(press(waitPage(again.pid(), L"Which game folder?", StartMs), L"Next >>"));
        chooseTheOnlyPackage(again);
        REQUIRE(press(waitPage(again.pid(), L"Ready to Take Back"), L"Take Back"));
        REQUIRE(press(waitPage(again.pid(), L"Take Back Completed"), L"Finish"));
        expectEnd(again, ExitFinished);
        CHECK(tree(c.game) == original);
    }
}

// A text value in the registry, as another program left it, for as long as this
// lives: its key goes with it. The driver is a 32-bit program, so below
// HKEY_LOCAL_MACHINE it writes the 32-bit view, as the games' installers do.
class RegistryText {
public:
    RegistryText(HKEY root, std::wstring key, const std::wstring& value, const std::wstring& text)
        : root_(root), key_(std::move(key)) {
        HKEY k = nullptr;
        REQUIRE(RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                                nullptr) == ERROR_SUCCESS);
        const LONG r =
            RegSetValueExW(k, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(k);
        REQUIRE(r == ERROR_SUCCESS);
    }
    ~RegistryText() { RegDeleteTreeW(root_, key_.c_str()); }
    RegistryText(const RegistryText&) = delete;
    RegistryText& operator=(const RegistryText&) = delete;

private:
    HKEY root_;
    std::wstring key_;
};

// An installed-programs entry of the installer's kind (its key "Quillet." and
// 16 characters) that records `folder`.
struct RecordedEntry : RegistryText {
    RecordedEntry(const std::wstring& key16, const std::wstring& folder)
        : RegistryText(HKEY_CURRENT_USER,
                       L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillet." + key16,
                       L"InstallLocation", folder) {}
};

// Two more recorded folders of the case's own, so that the take-back's folder
// page opens where it was started whatever entries the other cases leave (it
// opens on the one recorded folder when there is exactly one).
struct SeveralRecorded {
    explicit SeveralRecorded(const Case& c, const std::wstring& tag)
        : package(tag + L"0000000a", c.package), game(tag + L"0000000b", c.game) {}
    RecordedEntry package, game;
};

// The game's folder suggested on the destination page: the game's own registry
// value and an installed-programs entry name folders that hold MIDTOWN2.exe,
// another registry value one without it. The page opens where setup was
// started; "Find the game" offers the two with the program (the registry's
// first) and not the other; the player picks the entry's, and the installation
// goes there.
CASE(suggested_game_folder) {
    Case c = makeCase(Cabs, CabsFiles, 3, L"suggested");
    const std::wstring base = c.game.substr(0, c.game.rfind(L'\\'));
    const std::wstring entryGame = base + L"\\Entry Game", noGame = base + L"\\No Game";
    REQUIRE(CreateDirectoryW(entryGame.c_str(), nullptr));
    REQUIRE(CreateDirectoryW((entryGame + L"\\sub").c_str(), nullptr));
    REQUIRE(CreateDirectoryW(noGame.c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\MIDTOWN2.exe", "the game"));
    REQUIRE(writeFile(entryGame + L"\\MIDTOWN2.exe", "the game"));
    REQUIRE(writeFile(noGame + L"\\MIDTOWN.exe", "the other game"));
    RegistryText own(HKEY_LOCAL_MACHINE,
                     L"SOFTWARE\\Microsoft\\Microsoft Games\\Midtown Madness 2\\1.0",
                     L"InstallationDirectory", c.game + L"\\");
    RegistryText lobby(HKEY_LOCAL_MACHINE,
                       L"SOFTWARE\\Microsoft\\DirectPlay\\Applications\\Midtown Madness 2", L"Path",
                       noGame);
    RecordedEntry entry(L"e2e5ugge5ted0001", entryGame);

    Process p = start(c.package + L"\\setup.exe", L"", c.package);
    REQUIRE(p.started());
    HWND gate = readmeGate(p);
    waitButton(gate, L"Next -->");
    sendKey(gate, VK_RETURN);
    REQUIRE(press(waitPage(p.pid(), L"Welcome to the Quillet Wizard"), L"Next >>"));
    REQUIRE(press(waitPage(p.pid(), L"Visit Author's web site?"), L"Next >>"));

    HWND destination = waitPage(p.pid(), L"Where do you want to install?");
    CHECK(hasText(destination, L"Folder: " + c.package));
    CHECK(hasText(destination, L"Find the &game"));
    screenshotTo(destination, L"destination_page_find");
    REQUIRE(press(destination, L"Find the game"));

    HWND found = waitPage(p.pid(), L"Game Folders Found");
    checkPageSize(found);
    CHECK(hasText(found,
                  L"Midtown Madness 2 is installed in each of these folders.  Choose the "
                  L"one you want to install this file to."));
    std::vector<Control> boxes = findByClass(found, L"ListBox");
    REQUIRE(boxes.size() == 1);
    const std::vector<std::wstring> items = listItems(boxes[0].hwnd);
    REQUIRE(!items.empty());
    CHECK_EQ(items[0], c.game);
    CHECK(std::find(items.begin(), items.end(), entryGame) != items.end());
    CHECK(std::find(items.begin(), items.end(), noGame) == items.end());
    screenshotTo(found, L"game_folders_found");
    REQUIRE(doubleClickItem(boxes[0].hwnd, entryGame));

    destination = waitPage(p.pid(), L"Where do you want to install?");
    CHECK(waitUntil([&] { return hasText(destination, L"Folder: " + entryGame); }));
    screenshotTo(destination, L"destination_page_found");
    REQUIRE(press(destination, L"Next >>"));
    HWND review = waitPage(p.pid(), L"Ready to Install");
    CHECK(editText(review).find(L"Destination Folder: " + entryGame + L"\r\n") !=
          std::wstring::npos);
    REQUIRE(press(review, L"Install"));
    REQUIRE(press(waitPage(p.pid(), L"Install Completed"), L"Finish"));
    expectEnd(p, ExitFinished);
    Tree installed = gameTree(entryGame);
    auto game = std::find(installed.begin(), installed.end(),
                          std::pair<std::wstring, std::string>{L"MIDTOWN2.exe", "the game"});
    REQUIRE(game != installed.end());
    installed.erase(game);
    CHECK(installed == cabsInstalled());
    CHECK(gameTree(c.game) == (Tree{{L"MIDTOWN2.exe", "the game"}}));
}

// The take-back with the real exe, `setup.exe remove` started in the game
// folder after a whole installation: the folder page, the list (its one
// package chosen already; a double-click on it goes on), the review, the progress
// page while the driver holds the folder as another installation would, and
// the done page, each pictured. The game folder ends byte for byte as it was
// before the installation, without the record folder.
CASE(take_back_through_the_pages) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "an older cabs.ar"));
    const Tree before = tree(c.game);
    installWhole(c);
    REQUIRE(exists(c.game + L"\\~QUILLET.REC\\RECORD"));

    Process p = start(c.package + L"\\setup.exe", L"remove", c.game);
    REQUIRE(p.started());
    HWND folder = waitPage(p.pid(), L"Which game folder?", StartMs);
    checkPageSize(folder);
    CHECK_EQ(windowText(folder), Title);
    CHECK(hasText(folder, L"Folder: " + c.game));
    CHECK(hasText(folder,
                  L"Open the game folder that the add-ons were installed into, for "
                  L"example:\r\n'C:\\Program Files\\Microsoft Games\\Midtown Madness 2'."));
    screenshotTo(folder, L"take_back_folder_page");
    REQUIRE(press(folder, L"Next >>"));

    HWND list = waitPage(p.pid(), L"Which add-on do you want to take back?");
    checkPageSize(list);
    std::vector<Control> boxes = findByClass(list, L"ListBox");
    REQUIRE(boxes.size() == 1);
    CHECK(SendMessageW(boxes[0].hwnd, LB_GETCURSEL, 0, 0) == 0);  // the one add-on, chosen
    CHECK(enabled(list, L"&Next >>"));
    std::vector<std::wstring> items = listItems(boxes[0].hwnd);
    REQUIRE(items.size() == 1);
    CHECK_EQ(items[0].substr(0, 25), std::wstring(L"Downtown Cabs (installed "));
    screenshotTo(list, L"take_back_list_page");
    REQUIRE(doubleClickItem(boxes[0].hwnd, items[0]));

    HWND review = waitPage(p.pid(), L"Ready to Take Back");
    checkPageSize(review);
    CHECK_EQ(editText(review),
             L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. Doe\r\nGame Folder: " + c.game +
                 L"\r\nFiles to put back (the files it replaced):\r\n    cabs.ar\r\nFiles to "
                 L"remove (the files it added):\r\n    cabs_sound.ar\r\n    sub\\skin.ar");
    std::optional<Control> takeBack = findByText(review, L"&Take Back");
    REQUIRE(takeBack);
    CHECK(takeBack->isDefaultButton());
    screenshotTo(review, L"take_back_review_page");
    FolderLockHold held(c.game);
    REQUIRE(press(review, L"Take Back"));

    HWND progress = waitPage(p.pid(), Waiting);
    checkPageSize(progress);
    CHECK(hasText(progress, waitingDetails(c.game)));
    screenshotTo(progress, L"take_back_progress_page");
    REQUIRE(press(progress, L"Cancel"));
    answerAndWait(expectBox(p.pid(), Title,
                            L"Are you sure you want to cancel the take-back of 'Downtown Cabs?'"),
                  L"No");
    held.release();

    HWND done = waitPage(p.pid(), L"Take Back Completed");
    checkPageSize(done);
    CHECK(hasText(done,
                  L"The take-back of 'Downtown Cabs' is now completed.  The files it "
                  L"replaced are back, and the files it added are removed."));
    CHECK_EQ(editText(done),
             L"Game Folder: " + c.game + L"\r\nFiles put back: 1\r\nFiles removed: 2");
    screenshotTo(done, L"take_back_done_page");
    REQUIRE(press(done, L"Finish"));
    expectEnd(p, ExitFinished);
    CHECK(tree(c.game) == before);
}

// The take-back's pages with the keyboard alone and through a screen reader, as
// the installation's above.
CASE(keys_and_names_on_the_take_back) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    installWhole(c);
    Process p = start(c.package + L"\\setup.exe", L"remove", c.game);
    REQUIRE(p.started());
    HWND folder = waitPage(p.pid(), L"Which game folder?", StartMs);
    checkKeysAndNames(folder, {Drive, Folder, button(L"Find the game"), Next, Cancel});
    REQUIRE(press(folder, L"Next >>"));
    HWND list = waitPage(p.pid(), L"Which add-on do you want to take back?");
    const Stop all{L"Take everything back (every add-on in the list, the newest first)",
                   ROLE_SYSTEM_CHECKBUTTON};
    // Next waits for a choice where the list offers one.
    std::optional<Control> next = findByText(list, L"&Next >>");
    REQUIRE(next);
    if (next->enabled) {
        checkKeysAndNames(list, {{L"Add-ons", ROLE_SYSTEM_LIST}, all, Back, Next, Cancel});
    } else {
        checkKeysAndNames(list, {{L"Add-ons", ROLE_SYSTEM_LIST}, all, Back, Cancel});
    }
    std::vector<Control> boxes = findByClass(list, L"ListBox");
    REQUIRE(boxes.size() == 1);
    std::vector<std::wstring> items = listItems(boxes[0].hwnd);
    REQUIRE(items.size() == 1);
    REQUIRE(doubleClickItem(boxes[0].hwnd, items[0]));
    HWND review = waitPage(p.pid(), L"Ready to Take Back");
    checkKeysAndNames(review,
                      {{L"Take-back summary", ROLE_SYSTEM_TEXT},
                       button(L"Changes..."),
                       Back,
                       button(L"Take Back"),
                       Cancel},
                      {L"Alt+C"});
    REQUIRE(press(review, L"Take Back"));
    HWND done = waitPage(p.pid(), L"Take Back Completed");
    checkKeysAndNames(done, {{L"Take-back result", ROLE_SYSTEM_TEXT}, button(L"Finish")});
    REQUIRE(press(done, L"Finish"));
    expectEnd(p, ExitFinished);
}

// The installed-programs entry's command, the record folder's own program with
// the package's name, started in the record folder itself: it hands the run to
// a copy of itself, which opens at the package's review page, takes the last
// package back without a word and, once the program it was started by has
// ended with its exit code, removes that program and the record folder.
CASE(take_back_from_the_record_folder) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "an older cabs.ar"));
    const Tree before = tree(c.game);
    installWhole(c);
    const std::wstring records = c.game + L"\\~QUILLET.REC";
    if (!exists(records + L"\\SETUP.EXE")) {
        REQUIRE(copyFromKit(L"Redist\\setup.exe", records + L"\\SETUP.EXE"));
    }

    Process p = start(records + L"\\SETUP.EXE", L"remove \"Downtown Cabs\"", records);
    REQUIRE(p.started());
    Process copy = waitChild(p, StartMs);
    REQUIRE(copy.started());
    CHECK(topWindows(p.pid()).empty());
    HWND review = waitPage(copy.pid(), L"Ready to Take Back", StartMs);
    CHECK(editText(review).rfind(L"AR Package Name: Downtown Cabs\r\n", 0) == 0);
    REQUIRE(press(review, L"Take Back"));
    HWND done = waitPage(copy.pid(), L"Take Back Completed", StartMs);
    CHECK(topWindows(copy.pid()).size() == 1);  // no box
    REQUIRE(press(done, L"Finish"));
    expectEnd(p, ExitFinished);
    expectEnd(copy, ExitFinished);
    CHECK(!exists(records));
    CHECK(tree(c.game) == before);

    installWhole(c);
    CHECK(exists(records + L"\\RECORD"));
}

// A take-back killed half-way, by the player ending the copy the installed-
// programs entry's program handed it to, leaves its journal and files of both
// kinds; the entry's program then ends with 1, the copy having handed no code
// back. Run again, the
// take-back first undoes the killed one, saying so, and then takes the package
// back whole: the game folder as it was before the installation, the record
// folder gone.
CASE(take_back_killed_midway_is_undone_by_the_next) {
    constexpr int Many = 2000;  // the take-back of so many takes far longer than stopping it
    std::string files = CabsFiles;
    for (int i = 1; i <= Many; ++i) {
        files += "File" + std::to_string(i + 3) + "=many\\f" + std::to_string(i) + ".ar\r\n";
    }
    Case c = makeCase("Name=Many Cabs\r\nTimer=2\r\n", files, Many + 3);
    REQUIRE(CreateDirectoryW((c.package + L"\\many").c_str(), nullptr));
    for (int i = 1; i <= Many; ++i) {
        REQUIRE(writeFile(c.package + L"\\many\\f" + std::to_wstring(i) + L".ar",
                          arBytes("f" + std::to_string(i), 200)));
    }
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    REQUIRE(CreateDirectoryW((c.game + L"\\many").c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "the game's own cabs.ar"));
    const Tree before = tree(c.game);
    Process installer = startSetup(c);
    REQUIRE(press(toReview(installer, c), L"Install"));
    REQUIRE(press(waitPage(installer.pid(), L"Install Completed", StartMs), L"Finish"));
    expectEnd(installer, ExitFinished);
    const std::wstring records = c.game + L"\\~QUILLET.REC";
    if (!exists(records + L"\\SETUP.EXE")) {
        REQUIRE(copyFromKit(L"Redist\\setup.exe", records + L"\\SETUP.EXE"));
    }
    auto startTakeBack = [&](Process& starter, Process& copy) {
        starter = start(records + L"\\SETUP.EXE", L"remove \"Many Cabs\"", c.game);
        REQUIRE(starter.started());
        copy = waitChild(starter, StartMs);
        REQUIRE(copy.started());
    };

    Process first, firstCopy;
    startTakeBack(first, firstCopy);
    REQUIRE(press(waitPage(firstCopy.pid(), L"Ready to Take Back", StartMs), L"Take Back"));
    HWND progress = waitPage(firstCopy.pid(), L"Performing Requested Operations", StartMs);
    std::vector<Control> bars = findByClass(progress, L"msctls_progress32");
    REQUIRE(bars.size() == 1);
    REQUIRE(waitUntil([&] { return progressPos(bars[0].hwnd) >= 20; }));
    // Its last file not yet removed.
    killMidway(firstCopy, c.game, L"many\\f" + std::to_wstring(Many) + L".ar", true);
    const std::optional<DWORD> code = first.waitExit(QuickMs);
    REQUIRE(code);
    CHECK(*code == ExitInternalError);
    CHECK(readFile(c.game + L"\\cabs.ar") == std::optional<std::string>("the game's own cabs.ar"));

    Process again, againCopy;
    startTakeBack(again, againCopy);
    // Undoing 2,000 files' worth of take-back may take a while on a busy machine.
    std::optional<MessageBoxView> undone = waitMessageBox(againCopy.pid(), Title, StartMs);
    REQUIRE(undone);
    const MessageBoxView& box = *undone;
    CHECK_EQ(box.text,
             L"An earlier take-back of 'Many Cabs' from '" + c.game +
                 L"' did not finish. The installer has undone it: the files of 'Many Cabs' "
                 L"are back in place, and it is still recorded.");
    answerAndWait(box, L"OK");
    CHECK(readFile(c.game + L"\\many\\f1.ar") == std::optional<std::string>(arBytes("f1", 200)));
    REQUIRE(press(waitPage(againCopy.pid(), L"Ready to Take Back", StartMs), L"Take Back"));
    REQUIRE(press(waitPage(againCopy.pid(), L"Take Back Completed", StartMs), L"Finish"));
    expectEnd(again, ExitFinished);
    expectEnd(againCopy, ExitFinished);
    CHECK(tree(c.game) == before);
}

// `setup.exe remove` on a folder that records no add-on: Next leaves the page
// as it is, saying so, and the player ending there gives exit code 6; a record
// that cannot be read ends in the error report and exit code 7, nothing changed.
CASE(take_back_without_a_record) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    SeveralRecorded others(c, L"e2en0rec");
    Process p = start(c.package + L"\\setup.exe", L"remove", c.game);
    REQUIRE(p.started());
    HWND folder = waitPage(p.pid(), L"Which game folder?", StartMs);
    REQUIRE(press(folder, L"Next >>"));
    const std::wstring none = L"No add-on that the installer installed is recorded in '" + c.game +
                              L"'. The installer can only take back the add-ons that it "
                              L"installed.";
    REQUIRE(waitUntil([&] { return hasText(folder, none); }));
    screenshotTo(folder, L"take_back_folder_without_record");
    REQUIRE(press(folder, L"Cancel"));
    answerAndWait(
        expectBox(p.pid(), Title,
                  L"Are you sure you want to cancel the take-back of the recorded add-ons?"),
        L"Yes");
    answerAndWait(expectBox(p.pid(), Title, L"was terminated early."), L"OK");
    expectEnd(p, ExitNoRecord);

    installWhole(c);
    const std::wstring record = c.game + L"\\~QUILLET.REC\\RECORD";
    std::optional<std::string> bytes = readFile(record);
    REQUIRE(bytes);
    REQUIRE(writeFile(record, bytes->substr(0, bytes->size() / 2)));
    const Tree before = tree(c.game);
    Process again = start(c.package + L"\\setup.exe", L"remove", c.game);
    REQUIRE(again.started());
    REQUIRE(press(waitPage(again.pid(), L"Which game folder?", StartMs), L"Next >>"));
    std::optional<MessageBoxView> report = waitErrorReport(again);
    REQUIRE(report);
    CHECK_EQ(report->title, std::wstring(L"Quillet Error 75"));
    CHECK(
        report->text.find(L"The record '" + record + L"' of the add-ons installed into '" + c.game +
                          L"' cannot be used: it is not a whole record. Nothing has "
                          L"been taken back; the game folder is unchanged.") != std::wstring::npos);
    answerAndWait(*report, L"OK");
    expectEnd(again, ExitRecordDamaged);
    CHECK(tree(c.game) == before);
}

namespace {

// A value of the current user's installed-programs entry for the game folder
// `game` shown as `displayName` (any name, when empty); empty when there is none.
std::wstring entryValue(const std::wstring& game, const std::wstring& displayName,
                        const wchar_t* valueName) {
    const wchar_t* const uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    HKEY list;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, uninstall, 0, KEY_READ, &list) != ERROR_SUCCESS) {
        return L"";
    }
    std::wstring found;
    wchar_t key[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(list, i, key, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        auto value = [&](const wchar_t* name) {
            wchar_t text[2048];
            DWORD bytes = sizeof text;
            if (RegGetValueW(list, key, name, RRF_RT_REG_SZ, nullptr, text, &bytes) !=
                ERROR_SUCCESS) {
                return std::wstring();
            }
            return std::wstring(text);
        };
        if (std::wstring(key).rfind(L"Quillet.", 0) == 0 && value(L"InstallLocation") == game &&
            (displayName.empty() || value(L"DisplayName") == displayName)) {
            found = value(valueName);
        }
    }
    RegCloseKey(list);
    return found;
}

// The command of that entry, as Windows' list runs it.
std::wstring entryCommand(const std::wstring& displayName, const std::wstring& game) {
    return entryValue(game, displayName, L"UninstallString");
}

// Starts a command line as the list of installed programs does: its program in
// quotes, then its arguments.
Process startCommand(const std::wstring& command, const std::wstring& folder) {
    const size_t end = command.find(L'"', 1);
    REQUIRE(command.size() > 2 && command[0] == L'"' && end != std::wstring::npos);
    Process p = start(command.substr(1, end - 1), command.substr(end + 2), folder);
    REQUIRE(p.started());
    return p;
}

// Takes a package back through its entry's command: the record folder's
// program hands the run to a copy of itself outside the game folder, which
// shows the review page; Take Back, the done page, Finish; both end, the
// program the entry ran with exit code 0. Returns the review's text.
std::wstring takeBackThroughEntry(const std::wstring& displayName, const std::wstring& game) {
    const std::wstring command = entryCommand(displayName, game);
    CHECK(!command.empty());
    if (command.empty()) throw check::Abort{};
    CHECK(command.rfind(L"\"" + game + L"\\~QUILLET.REC\\SETUP.EXE\" remove \"", 0) == 0);
    Process p = startCommand(command, game);
    Process copy = waitChild(p, StartMs);
    REQUIRE(copy.started());
    const std::wstring image = imagePath(copy);
    CHECK(!image.empty() && _wcsnicmp(image.c_str(), game.c_str(), game.size()) != 0);
    HWND review = waitPage(copy.pid(), L"Ready to Take Back", StartMs);
    const std::wstring text = editText(review);
    REQUIRE(press(review, L"Take Back"));
    REQUIRE(press(waitPage(copy.pid(), L"Take Back Completed", StartMs), L"Finish"));
    expectEnd(p, 0);
    expectEnd(copy, 0);
    return text;
}

}  // namespace

// Three packages that replace the same game file, taken back in an order of
// their own (the oldest, the newest, the one between), each through the command
// of its entry in the list of installed programs: the oldest's file stays (the
// next replaced it, and its record takes over the game's own file), the
// newest's take-back puts the middle one's file back, and the last take-back
// the game's own file, byte for byte. A file the player put into the folder
// meanwhile stays, and the entries go with their packages.
CASE(three_packages_taken_back_through_their_entries) {
    Case a = makeCase(Cabs, CabsFiles, 3, L"_a");
    Case b = makeCase("Name=Uptown Cabs\r\nTimer=2\r\n", "File1=cabs.ar\r\nFile2=uptown.ar\r\n", 2,
                      L"_b");
    REQUIRE(writeFile(b.package + L"\\cabs.ar", arBytes("uptown cabs", 5000)));
    REQUIRE(writeFile(b.package + L"\\uptown.ar", arBytes("uptown", 3000)));
    Case c =
        makeCase("Name=Night Cabs\r\nTimer=2\r\n", "File1=night.ar\r\nFile2=cabs.ar\r\n", 2, L"_c");
    REQUIRE(writeFile(c.package + L"\\cabs.ar", arBytes("night cabs", 6000)));
    REQUIRE(writeFile(c.package + L"\\night.ar", arBytes("night", 2500)));
    b.game = c.game = a.game;
    REQUIRE(CreateDirectoryW((a.game + L"\\sub").c_str(), nullptr));
    REQUIRE(writeFile(a.game + L"\\cabs.ar", "the game's own cabs.ar"));
    Tree before = tree(a.game);
    installWhole(a);
    installWhole(b);
    installWhole(c);
    const auto cabs = [&] { return readFile(a.game + L"\\cabs.ar"); };
    CHECK(cabs() == std::optional<std::string>(arBytes("night cabs", 6000)));
    REQUIRE(writeFile(a.game + L"\\sub\\notes.txt", "the player's notes"));
    before.push_back({L"sub\\notes.txt", "the player's notes"});
    std::sort(before.begin(), before.end());

    const std::wstring first = takeBackThroughEntry(L"Downtown Cabs (Midtown Madness 2)", a.game);
    CHECK(first.find(L"Uptown Cabs") != std::wstring::npos);  // it replaced cabs.ar since
    CHECK(cabs() == std::optional<std::string>(arBytes("night cabs", 6000)));
    CHECK(!exists(a.game + L"\\cabs_sound.ar"));
    CHECK(!exists(a.game + L"\\sub\\skin.ar"));
    CHECK(entryCommand(L"Downtown Cabs (Midtown Madness 2)", a.game).empty());

    takeBackThroughEntry(L"Night Cabs (Midtown Madness 2)", a.game);
    CHECK(cabs() == std::optional<std::string>(arBytes("uptown cabs", 5000)));
    CHECK(!exists(a.game + L"\\night.ar"));
    CHECK(entryCommand(L"Night Cabs (Midtown Madness 2)", a.game).empty());

    takeBackThroughEntry(L"Uptown Cabs (Midtown Madness 2)", a.game);
    CHECK(entryCommand(L"Uptown Cabs (Midtown Madness 2)", a.game).empty());
    CHECK(gameTree(a.game) == before);
    // The record folder is gone with the program that took the last package back.
    CHECK(!exists(a.game + L"\\~QUILLET.REC"));
}

namespace {

// An installation of Downtown Cabs, its record folder holding the take-back's
// program; the game folder as it was before it in `before`.
Case installedWithItsProgram(const std::wstring& tag, Tree& before) {
    Case c = makeCase(Cabs, CabsFiles, 3, tag);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    before = tree(c.game);
    installWhole(c);
    const std::wstring program = c.game + L"\\~QUILLET.REC\\SETUP.EXE";
    if (!exists(program)) REQUIRE(copyFromKit(L"Redist\\setup.exe", program));
    return c;
}

// The record folder's program started to take Downtown Cabs back, and the copy
// it hands the run to, at its review page.
struct HandedOver {
    Process starter, copy;
    HWND review = nullptr;
};

HandedOver handOver(const Case& c) {
    HandedOver run;
    const std::wstring records = c.game + L"\\~QUILLET.REC";
    run.starter = start(records + L"\\SETUP.EXE", L"remove \"Downtown Cabs\"", records);
    REQUIRE(run.starter.started());
    run.copy = waitChild(run.starter, StartMs);
    REQUIRE(run.copy.started());
    run.review = waitPage(run.copy.pid(), L"Ready to Take Back", StartMs);
    return run;
}

// Takes the package back on the copy's pages, to its end.
void finishTakeBack(HandedOver& run) {
    REQUIRE(press(run.review, L"Take Back"));
    REQUIRE(press(waitPage(run.copy.pid(), L"Take Back Completed", StartMs), L"Finish"));
    expectEnd(run.starter, ExitFinished);
    expectEnd(run.copy, ExitFinished);
}

}  // namespace

// Another program of the player's goes for the copy that the record folder's
// program hands the take-back to, over and over, from before the copy is
// written until the take-back is done (copy_thief.exe): renaming itself over
// the copy's SETUP.EXE, opening it to write, renaming it or its folder away.
// The starter holds the copy and its folder from their making to its own end,
// so every try fails, the real copy runs, and the thief never runs in its
// place.
CASE(copy_cannot_be_replaced_while_held) {
    Tree before;
    Case c = installedWithItsProgram(L"", before);
    const std::wstring ran = copiesFolder() + L"\\quillet-thief-ran.txt";
    DeleteFileW(ran.c_str());
    const std::wstring stop = caseFolder(L"_stop"), report = caseFolder(L"_report");
    Process thief = start(toolsFolder() + L"\\copy_thief.exe",
                          L"--steal \"" + stop + L"\" \"" + report + L"\"", caseFolder());
    REQUIRE(thief.started());
    HandedOver run = handOver(c);
    // The thief has made a whole round on the held copy.
    REQUIRE(waitUntil([&] { return exists(report + L".tried"); }, StartMs));
    REQUIRE(writeFile(stop, ""));
    REQUIRE(thief.waitExit(QuickMs));
    const std::optional<std::string> tries = readFile(report);
    REQUIRE(tries);
    CHECK(tries->rfind("rounds ", 0) == 0);  // no line of a try that succeeded
    if (tries->rfind("rounds ", 0) != 0) check::note(*tries);
    CHECK(!exists(ran));
    CHECK(editText(run.review).rfind(L"AR Package Name: Downtown Cabs\r\n", 0) == 0);
    finishTakeBack(run);
    CHECK(!exists(ran));
    CHECK(!exists(c.game + L"\\~QUILLET.REC"));
    CHECK(tree(c.game) == before);
}

// The copy ended from outside (killed, with exit code 0) before it took
// anything back hands no code back: the record folder's program ends with the
// code of an internal error, not with 0, and the package stays installed and
// recorded; the next take-back through the entry's program takes it back.
CASE(killed_copy_makes_its_starter_fail) {
    Tree before;
    Case c = installedWithItsProgram(L"", before);
    const Tree installed = tree(c.game);
    HandedOver run = handOver(c);
    HANDLE copy = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, run.copy.pid());
    REQUIRE(copy);
    REQUIRE(TerminateProcess(copy, ExitFinished));
    CloseHandle(copy);
    expectEnd(run.copy, ExitFinished);
    expectEnd(run.starter, ExitInternalError);
    CHECK(tree(c.game) == installed);

    HandedOver again = handOver(c);
    finishTakeBack(again);
    CHECK(tree(c.game) == before);
}

// Links in the copies' folder where earlier copies were (made from the Unix
// side, as another program could): a copy's folder that leads to a folder
// elsewhere, and a copy's SETUP.EXE that leads to a file elsewhere. The record
// folder's program removes what earlier copies left before it makes its own,
// and leaves both links as they are: nothing they lead to changes.
CASE(earlier_copies_that_are_links_are_left_alone) {
    Tree before;
    Case c = installedWithItsProgram(L"", before);
    const std::wstring elsewhere = caseFolder(L"_elsewhere");
    REQUIRE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    REQUIRE(writeFile(elsewhere + L"\\SETUP.EXE", "the player's own program"));
    REQUIRE(writeFile(elsewhere + L"\\notes.txt", "the player's notes"));
    const Tree outside = tree(elsewhere);
    const std::wstring tag = std::to_wstring(GetCurrentProcessId());
    const std::wstring folderLink = copiesFolder() + L"\\Quillet-copy-link-" + tag;
    const std::wstring fileLinks = copiesFolder() + L"\\Quillet-copy-file-" + tag;
    REQUIRE(CreateDirectoryW(fileLinks.c_str(), nullptr));
    unixLink(folderLink, elsewhere);
    unixLink(fileLinks + L"\\SETUP.EXE", elsewhere + L"\\SETUP.EXE");

    HandedOver run = handOver(c);
    finishTakeBack(run);
    CHECK(tree(elsewhere) == outside);
    CHECK_EQ(realPathOf(folderLink), elsewhere);
    CHECK_EQ(realPathOf(fileLinks + L"\\SETUP.EXE"), elsewhere + L"\\SETUP.EXE");
    CHECK(tree(c.game) == before);
    // Removed from the Unix side: under Wine a delete of a link deletes what it leads to.
    unixCommand("rm -rf '" + unixPath(folderLink) + "' '" + unixPath(fileLinks) + "'");
}

namespace {

// The processes that process `pid` started and that still run.
std::vector<DWORD> childrenOf(DWORD pid) {
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == pid) children.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return children;
}

// What an unattended run showed: each top-level window of its process, or of a
// process it started (the copy a record folder's program hands over to), that
// was visible at any moment (looked at every 5 ms while it ran), and its exit
// code.
struct Unattended {
    DWORD code = 0;
    int windows = 0;                   // windows seen
    int progressPages = 0;             // of them, the progress page
    std::vector<std::wstring> others;  // the titles and texts of any other
};

Unattended watch(const Process& p) {
    Unattended run;
    std::vector<HWND> seen, progress;
    const ULONGLONG until = GetTickCount64() + StartMs;
    for (;;) {
        std::vector<HWND> windows = topWindows(p.pid());
        for (DWORD child : childrenOf(p.pid())) {
            for (HWND w : topWindows(child)) windows.push_back(w);
        }
        for (HWND w : windows) {
            if (std::find(seen.begin(), seen.end(), w) == seen.end()) seen.push_back(w);
            if (!isMessageBox(w) && hasText(w, L"Performing Requested Operations") &&
                std::find(progress.begin(), progress.end(), w) == progress.end()) {
                progress.push_back(w);
            }
        }
        if (std::optional<DWORD> code = p.waitExit(5)) {
            run.code = *code;
            break;
        }
        if (GetTickCount64() > until) {
            p.kill();
            REQUIRE(!"the unattended run did not end");
        }
    }
    run.windows = static_cast<int>(seen.size());
    run.progressPages = static_cast<int>(progress.size());
    for (HWND w : seen) {
        if (std::find(progress.begin(), progress.end(), w) == progress.end()) {
            run.others.push_back(windowText(w));
        }
    }
    return run;
}

Unattended runUnattended(const std::wstring& exe, const std::wstring& args,
                         const std::wstring& folder) {
    Process p = start(exe, args, folder);
    REQUIRE(p.started());
    return watch(p);
}

// The log's lines without their time ("YYYY-MM-DD HH:MM ").
std::vector<std::wstring> logLines(const std::wstring& path) {
    std::optional<std::string> bytes = readFile(path);
    REQUIRE(bytes);
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < bytes->size()) {
        size_t end = bytes->find("\r\n", start);
        REQUIRE(end != std::string::npos);  // every line ends in CR LF
        const std::string line = bytes->substr(start, end - start);
        REQUIRE(line.size() > 17 && line[4] == '-' && line[13] == ':' && line[16] == ' ');
        const std::string text = line.substr(17);
        const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                          static_cast<int>(text.size()), nullptr, 0);
        REQUIRE(n > 0);
        std::wstring wide(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
        lines.push_back(wide);
        start = end + 2;
    }
    return lines;
}

bool logHas(const std::vector<std::wstring>& lines, const std::wstring& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::wstring& l) { return l.find(part) != std::wstring::npos; });
}

std::wstring quietArgs(const std::wstring& first, const Case& c, const std::wstring& log) {
    return first + L" /DIR=\"" + c.game + L"\" /LOG=\"" + log + L"\"";
}

}  // namespace

// /VERYSILENT: the whole package installed with no window at any moment and
// exit code 0, each step in the log; the installed-programs entry's quiet
// command then takes it back, again without a window, and /REMOVE=* takes back
// everything a second installation put there.
CASE(very_silent_install_and_take_back) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "an older cabs.ar"));
    const Tree before = tree(c.game);
    const std::wstring log = caseFolder() + L"\\setup.log";

    Unattended run =
        runUnattended(c.package + L"\\setup.exe", quietArgs(L"/VERYSILENT", c, log), caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    CHECK_EQ(run.windows, 0);
    CHECK(gameTree(c.game) == cabsInstalled());
    std::vector<std::wstring> lines = logLines(log);
    REQUIRE(!lines.empty());
    CHECK(lines[0].rfind(L"Started " + c.package + L"\\setup.exe (Quillet 2.0, version 2.0.", 0) ==
          0);
    CHECK(logHas(lines, L"Installed '" + c.game + L"\\sub\\skin.ar'"));
    CHECK(logHas(lines, L"The installation of 'Downtown Cabs' is complete"));
    CHECK_EQ(lines.back(), std::wstring(L"Ended with exit code 0"));

    const std::wstring quiet = entryValue(c.game, L"", L"QuietUninstallString");
    CHECK_EQ(quiet, L"\"" + c.game +
                        L"\\~QUILLET.REC\\SETUP.EXE\" /VERYSILENT /REMOVE=\"Downtown "
                        L"Cabs\" /DIR=\"" +
                        c.game + L"\"");
    const size_t end = quiet.find(L'"', 1);
    REQUIRE(end != std::wstring::npos);
    run = runUnattended(quiet.substr(1, end - 1), quiet.substr(end + 2), caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    CHECK_EQ(run.windows, 0);
    // The record folder's program handed the run to a copy, which removes it.
    CHECK(waitUntil([&] { return !exists(c.game + L"\\~QUILLET.REC"); }));
    Tree game = tree(c.game);
    CHECK(game == before);
    CHECK(entryValue(c.game, L"", L"QuietUninstallString").empty());

    installWhole(c);
    run = runUnattended(c.package + L"\\setup.exe", quietArgs(L"/VERYSILENT /REMOVE=*", c, log),
                        caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    CHECK_EQ(run.windows, 0);
    game = tree(c.game);
    std::erase_if(game, [](const auto& e) { return e.first.rfind(L"~QUILLET.REC", 0) == 0; });
    CHECK(game == before);
    lines = logLines(log);
    CHECK(logHas(lines, L"Took back 'Downtown Cabs'"));
    CHECK_EQ(lines.back(), std::wstring(L"Ended with exit code 0"));
}

// /SILENT shows the progress page and no other window (the demo package, whose
// page stays up half a second for each entry).
CASE(silent_shows_the_progress_page_only) {
    Case c = makeCase("Name=Quillet Demo\r\nTimer=2\r\n",
                      "File1=demo_city.ar\r\nFile2=demo_cars.ar\r\nFile3=demo_sounds.ar\r\n", 3);
    Unattended run = runUnattended(c.package + L"\\setup.exe", L"/SILENT /DIR=\"" + c.game + L"\"",
                                   caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    CHECK_EQ(run.progressPages, 1);
    for (const std::wstring& other : run.others)
        CHECK_EQ(other, std::wstring(L"(no other window)"));
}

// Each way an unattended run can fail: its exit code, no window, and the cause
// in the log; the game folder as it was.
CASE(unattended_failures_end_with_their_codes) {
    struct Row {
        const char* what;
        std::wstring args;  // after /LOG="..."
        std::function<void(const Case&)> arrange;
        DWORD code;
        std::wstring cause;
    };
    const std::wstring missing = caseFolder() + L"_missing\\Game Folder";
    const Row rows[] = {
        {"an unknown word", L"/VERYSILENT /DIR=\"<game>\" /FAST", [](const Case&) {}, 8,
         L"Bad command line: Unknown switch '/FAST'. Nothing was changed."},
        {"no /DIR", L"/VERYSILENT", [](const Case&) {}, 8,
         L"Bad command line: The switch /DIR=\"<game folder>\" is missing. Nothing was changed."},
        {"a /DIR that is not there", L"/VERYSILENT /DIR=\"" + missing + L"\"", [](const Case&) {},
         8, L"Bad command line: the game folder '" + missing + L"' that /DIR names is not there."},
        {"a damaged package", L"/VERYSILENT /DIR=\"<game>\"",
         [](const Case& c) {
             recordIntegrity(c);
             change(c.package + L"\\cabs_sound.ar", [](std::string& b) { b[35000] ^= 0x40; });
         },
         5, L"Quillet Error 321: The package file 'cabs_sound.ar' is damaged"},
    };
    int n = 0;
    for (const Row& row : rows) {
        check::note(row.what);
        Case c = makeCase(Cabs, CabsFiles, 3, L"_" + std::to_wstring(++n));
        REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
        row.arrange(c);
        const Tree before = tree(c.game);
        const std::wstring log = caseFolder(L"_" + std::to_wstring(n)) + L"\\setup.log";
        std::wstring args = row.args;
        if (size_t at = args.find(L"<game>"); at != std::wstring::npos) {
            args.replace(at, 6, c.game);
        }
        Unattended run =
            runUnattended(c.package + L"\\setup.exe", args + L" /LOG=\"" + log + L"\"", c.game);
        CHECK_EQ(run.code, row.code);
        CHECK_EQ(run.windows, 0);
        std::vector<std::wstring> lines = logLines(log);
        if (!CHECK(logHas(lines, row.cause))) {
            for (const std::wstring& line : lines) check::note(check::show(line));
        }
        CHECK_EQ(lines.back(), L"Ended with exit code " + std::to_wstring(row.code));
        CHECK(tree(c.game) == before);
    }
}

// A game folder that the system refuses to change (chattr +i): exit code 2,
// no window, the cause in the log.
CASE(unattended_into_a_folder_that_cannot_be_written) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    const std::wstring log = caseFolder() + L"\\setup.log";
    Unattended run;
    {
        Immutable locked(c.game);
        run = runUnattended(c.package + L"\\setup.exe", quietArgs(L"/VERYSILENT", c, log),
                            caseFolder());
    }
    CHECK_EQ(run.code, DWORD(2));
    CHECK_EQ(run.windows, 0);
    std::vector<std::wstring> lines = logLines(log);
    CHECK(logHas(lines, L"The installer cannot write to the game folder '" + c.game + L"'"));
    CHECK(tree(c.game).empty());
}

// /prompt is no unattended word: the unknown-switch box names it, as before.
CASE(slash_prompt_is_still_an_unknown_switch) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    Process p = start(c.package + L"\\setup.exe", L"/prompt", c.game);
    REQUIRE(p.started());
    answerAndWait(expectBox(p.pid(), L"Quillet 2.0 Error", L"Unknown switch '/PROMPT'."), L"OK");
    waitPage(p.pid(), L"Supported Command Line Switches", StartMs);
    p.kill();
}

// A package named to break out of its entry's quiet command: pasted into a
// batch file and run with cmd /c, as the README shows it, the command takes
// back that package, by its key, and runs nothing of the author's.
CASE(hostile_name_in_a_batch_file) {
    const std::wstring injected = caseFolder() + L"_inj.txt";
    const std::wstring name = L"q\"x & echo INJECTED>" + injected + L" & \"";
    Case c =
        makeCase("Name=" + std::string(name.begin(), name.end()) + "\r\nTimer=2\r\n", CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "the game's own cabs.ar"));
    const Tree before = tree(c.game);
    Unattended run = runUnattended(c.package + L"\\setup.exe",
                                   L"/VERYSILENT /DIR=\"" + c.game + L"\"", caseFolder());
    REQUIRE(run.code == 0);
    CHECK(gameTree(c.game) == cabsInstalled());
    CHECK_EQ(entryValue(c.game, L"", L"DisplayName"), name + L" (Midtown Madness 2)");

    const std::wstring quiet = entryValue(c.game, L"", L"QuietUninstallString");
    CHECK(quiet.rfind(
              L"\"" + c.game + L"\\~QUILLET.REC\\SETUP.EXE\" /VERYSILENT /REMOVE=\"Quillet.", 0) ==
          0);
    const std::wstring batch = caseFolder() + L"\\take back.bat";
    REQUIRE(writeFile(batch, "@echo off\r\n" + std::string(quiet.begin(), quiet.end()) + "\r\n"));
    Process cmd = start(L"C:\\windows\\system32\\cmd.exe", L"/c \"" + batch + L"\"", caseFolder());
    REQUIRE(cmd.started());
    CHECK(cmd.waitExit(StartMs * 2) == std::optional<DWORD>(0));
    CHECK(waitUntil([&] { return !exists(c.game + L"\\~QUILLET.REC"); }));
    CHECK(tree(c.game) == before);
    CHECK(entryValue(c.game, L"", L"QuietUninstallString").empty());
    CHECK(!exists(injected));
}

// /LOG naming the game folder's lock file (as it stands, or as Windows reads
// a name with a dot at its end, or through a link made from the Linux side)
// would make the run wait for itself: it ends at once with exit code 8, and
// nothing is made but, through the link, the lock file nobody holds.
CASE(log_on_the_lock_file_is_refused) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    for (const wchar_t* log : {L"\\~QUILLET.LCK", L"\\~quillet.lck."}) {
        check::note(std::string(log, log + wcslen(log)));
        Unattended run = runUnattended(
            c.package + L"\\setup.exe",
            L"/VERYSILENT /DIR=\"" + c.game + L"\" /LOG=\"" + c.game + log + L"\"", c.game);
        CHECK_EQ(run.code, DWORD(8));
        CHECK_EQ(run.windows, 0);
        CHECK(tree(c.game).empty());
    }
    // A link made from the Linux side to the lock file, which is not there
    // before a run holds it: refused too, and the next run is not held up.
    const std::wstring log = caseFolder() + L"\\lock-link.log";
    unixLink(log, c.game + L"\\~QUILLET.LCK");
    Unattended run = runUnattended(
        c.package + L"\\setup.exe",
        L"/VERYSILENT /WAIT=0 /DIR=\"" + c.game + L"\" /LOG=\"" + log + L"\"", c.game);
    CHECK_EQ(run.code, DWORD(8));
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    const std::wstring next = caseFolder() + L"\\next.log";
    run = runUnattended(c.package + L"\\setup.exe", quietArgs(L"/VERYSILENT /WAIT=0", c, next),
                        caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    CHECK_EQ(logLines(next).back(), std::wstring(L"Ended with exit code 0"));
    CHECK(readFile(c.game + L"\\cabs.ar") == arBytes("cabs", 4096));
}

// While another installer holds the game folder (the driver holds its lock as
// one would), an unattended run waits as long as /WAIT says and then ends with
// exit code 9, the cause in the log, nothing changed.
CASE(wait_for_the_folder_has_a_limit) {
    Case c = makeCase(Cabs, CabsFiles, 3);
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's own cabs.ar"));
    const Tree before = tree(c.game);
    HANDLE held = CreateFileW((c.game + L"\\~QUILLET.LCK").c_str(), DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    const std::wstring log = caseFolder() + L"\\setup.log";
    Unattended run = runUnattended(c.package + L"\\setup.exe",
                                   quietArgs(L"/VERYSILENT /WAIT=2", c, log), caseFolder());
    CloseHandle(held);
    CHECK_EQ(run.code, DWORD(9));
    CHECK_EQ(run.windows, 0);
    std::vector<std::wstring> lines = logLines(log);
    CHECK(logHas(lines, L"Waiting for another installation into '" + c.game + L"' to finish"));
    CHECK(logHas(lines, L"Another installation into '" + c.game +
                            L"' still runs after 2 seconds, the longest /WAIT lets this run "
                            L"wait. Nothing was changed."));
    CHECK_EQ(lines.back(), std::wstring(L"Ended with exit code 9"));
    CHECK(tree(c.game) == before);
}

namespace {

// A number value of the entry for `game` (EstimatedSize), with its kind; none
// when the entry or the value is not there.
std::optional<DWORD> entryNumber(const std::wstring& game, const wchar_t* valueName) {
    const wchar_t* const uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    HKEY list;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, uninstall, 0, KEY_READ, &list) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::optional<DWORD> found;
    wchar_t key[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(list, i, key, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        wchar_t location[2048];
        DWORD bytes = sizeof location;
        DWORD number = 0, size = sizeof number;
        if (std::wstring(key).rfind(L"Quillet.", 0) == 0 &&
            RegGetValueW(list, key, L"InstallLocation", RRF_RT_REG_SZ, nullptr, location, &bytes) ==
                ERROR_SUCCESS &&
            game == location &&
            RegGetValueW(list, key, valueName, RRF_RT_REG_DWORD, nullptr, &number, &size) ==
                ERROR_SUCCESS) {
            found = number;
        }
    }
    RegCloseKey(list);
    return found;
}

// Version 1.0 of the case's package installed over the game's files
// `originals` (those named in `readOnly` read-only), cabs.ar edited by the
// player, and version 2.0, which ships cabs.ar alone, in the package folder.
Case updateScene(const Tree& originals = {}, const std::vector<std::wstring>& readOnly = {}) {
    Case c = makeCase("Name=Downtown Cabs\r\nTimer=2\r\nVersion=1.0\r\n", CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    for (const auto& [name, bytes] : originals) REQUIRE(writeFile(c.game + L"\\" + name, bytes));
    for (const std::wstring& name : readOnly) makeReadOnly(c.game + L"\\" + name);
    installWhole(c);
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's own edit of cabs.ar"));
    REQUIRE(writeFile(c.package + L"\\install.ini",
                      "[install.ini]\r\nName=Downtown Cabs\r\nTimer=2\r\nVersion=2.0\r\n"
                      "Author=J. Doe\r\nWWW=www.example.org\r\nReadme=readme.rtf\r\nmmType=2\r\n"
                      "TotalFiles=1\r\n[Files]\r\nFile1=cabs.ar\r\n"));
    REQUIRE(writeFile(c.package + L"\\cabs.ar", arBytes("cabs 2.0", 5000)));
    return c;
}

}  // namespace

// The installed-programs entry, read from the registry, carries the version
// (DisplayVersion), the author's address (URLInfoAbout) and the size of the
// files the package put there in KiB (EstimatedSize, a number: 4096 + 70000 +
// 1234 bytes are 74 KiB, rounded up); after an installation of version 2.0 of
// the same name, that version; after the take-back, no entry.
CASE(entry_carries_version_size_and_address) {
    Case c = updateScene();
    CHECK_EQ(entryValue(c.game, L"", L"DisplayVersion"), std::wstring(L"1.0"));
    CHECK_EQ(entryValue(c.game, L"", L"URLInfoAbout"), std::wstring(L"www.example.org"));
    CHECK(entryNumber(c.game, L"EstimatedSize") == std::optional<DWORD>(74));

    const std::wstring log = caseFolder() + L"\\setup.log";
    Unattended run =
        runUnattended(c.package + L"\\setup.exe", quietArgs(L"/VERYSILENT", c, log), caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    CHECK_EQ(entryValue(c.game, L"", L"DisplayVersion"), std::wstring(L"2.0"));
    CHECK(entryNumber(c.game, L"EstimatedSize").has_value());

    run = runUnattended(c.package + L"\\setup.exe",
                        quietArgs(L"/VERYSILENT /REMOVE=\"Downtown Cabs\"", c, log), caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    CHECK(entryValue(c.game, L"", L"DisplayVersion").empty());
    CHECK(!entryNumber(c.game, L"EstimatedSize"));
}

// The scene of an update with the real exe: version 1.0 over the game's
// cabs.ar and its read-only cabs_sound.ar, the player's edit of cabs.ar, then
// version 2.0 (cabs.ar alone) through /VERYSILENT: exit code 0, version 2.0's
// cabs.ar in place with the player's edit kept under it, the dropped files
// taken back (the game's cabs_sound.ar back, read-only; sub\\skin.ar gone).
// Taken back: the folder as before version 1.0, but for the player's edit.
CASE(update_keeps_the_edit_and_takes_back_the_dropped_files) {
    const std::string gameCabs = "the game's cabs.ar", gameSound = "the game's cabs_sound.ar";
    const std::string edit = "the player's own edit of cabs.ar";
    Case c =
        updateScene({{L"cabs.ar", gameCabs}, {L"cabs_sound.ar", gameSound}}, {L"cabs_sound.ar"});
    Tree original = {{L"cabs.ar", gameCabs}, {L"cabs_sound.ar", gameSound}, {L"sub\\", "<folder>"}};
    const std::wstring log = caseFolder() + L"\\setup.log";
    Unattended run =
        runUnattended(c.package + L"\\setup.exe", quietArgs(L"/VERYSILENT", c, log), caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    CHECK_EQ(run.windows, 0);
    Tree updated = tree(c.game);
    std::erase_if(updated, [](const auto& f) { return f.first.rfind(L"~QUILLET.REC", 0) == 0; });
    CHECK(updated == Tree({{L"cabs.ar", arBytes("cabs 2.0", 5000)},
                           {L"cabs_sound.ar", gameSound},
                           {L"sub\\", "<folder>"}}));
    CHECK((GetFileAttributesW((c.game + L"\\cabs_sound.ar").c_str()) & FILE_ATTRIBUTE_READONLY) !=
          0);
    CHECK_EQ(entryValue(c.game, L"", L"DisplayVersion"), std::wstring(L"2.0"));

    run = runUnattended(c.package + L"\\setup.exe",
                        quietArgs(L"/VERYSILENT /REMOVE=\"Downtown Cabs\"", c, log), caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    original[0].second = edit;
    CHECK(tree(c.game) == original);
    CHECK((GetFileAttributesW((c.game + L"\\cabs_sound.ar").c_str()) & FILE_ATTRIBUTE_READONLY) !=
          0);
}

// An update under a later package with the real exe, all through /VERYSILENT:
// version 1.0 over the game's cabs.ar, City Bus over it, then version 2.0
// (cabs.ar and sub\\skin.ar): City Bus's cabs.ar stays on top. City Bus taken
// back brings version 2.0's cabs.ar, not 1.0's; Downtown Cabs taken back then,
// the game's.
CASE(update_under_a_later_package_then_both_taken_back) {
    const std::string gameCabs = "the game's cabs.ar";
    Case c = makeCase("Name=Downtown Cabs\r\nTimer=2\r\nVersion=1.0\r\n", CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\cabs.ar", gameCabs));
    const std::wstring log = caseFolder() + L"\\setup.log";
    const auto quietly = [&log](const Case& of, const std::wstring& args) {
        Unattended run =
            runUnattended(of.package + L"\\setup.exe", quietArgs(args, of, log), caseFolder());
        CHECK_EQ(run.windows, 0);
        return run.code;
    };
    const auto gameFiles = [&c] {
        Tree files = tree(c.game);
        std::erase_if(files, [](const auto& f) { return f.first.rfind(L"~QUILLET.REC", 0) == 0; });
        return files;
    };
    REQUIRE(quietly(c, L"/VERYSILENT") == 0);
    Case bus = makeCase("Name=City Bus\r\nTimer=2\r\n", "File1=cabs.ar\r\n", 1, L"bus");
    REQUIRE(writeFile(bus.package + L"\\cabs.ar", arBytes("city bus cabs", 3000)));
    bus.game = c.game;
    REQUIRE(quietly(bus, L"/VERYSILENT") == 0);
    REQUIRE(writeFile(c.package + L"\\install.ini",
                      "[install.ini]\r\nName=Downtown Cabs\r\nTimer=2\r\nVersion=2.0\r\n"
                      "Author=J. Doe\r\nReadme=readme.rtf\r\nmmType=2\r\nTotalFiles=2\r\n"
                      "[Files]\r\nFile1=cabs.ar\r\nFile2=sub\\skin.ar\r\n"));
    REQUIRE(writeFile(c.package + L"\\cabs.ar", arBytes("cabs 2.0", 5000)));

    CHECK_EQ(quietly(c, L"/VERYSILENT"), DWORD(0));
    CHECK(gameFiles() == Tree({{L"cabs.ar", arBytes("city bus cabs", 3000)},
                               {L"sub\\", "<folder>"},
                               {L"sub\\skin.ar", arBytes("skin", 1234)}}));
    CHECK_EQ(quietly(c, L"/VERYSILENT /REMOVE=\"City Bus\""), DWORD(0));
    CHECK(gameFiles() == Tree({{L"cabs.ar", arBytes("cabs 2.0", 5000)},
                               {L"sub\\", "<folder>"},
                               {L"sub\\skin.ar", arBytes("skin", 1234)}}));
    CHECK_EQ(quietly(c, L"/VERYSILENT /REMOVE=\"Downtown Cabs\""), DWORD(0));
    CHECK(tree(c.game) == Tree({{L"cabs.ar", gameCabs}, {L"sub\\", "<folder>"}}));
}

// /WHATIF with the real exe: the plan in the log, exit code 0, no window, and
// the game folder (names, bytes, attributes) and the entry's values as they
// were; /LIST then names each file's owner in the log.
CASE(what_if_and_list_change_nothing) {
    Case c = updateScene();
    makeReadOnly(c.game + L"\\cabs_sound.ar");
    const Tree before = tree(c.game);
    const AttributeTree attributes = attributeTree(c.game);
    const std::wstring command = entryCommand(L"", c.game);
    const std::wstring log = caseFolder() + L"\\setup.log";
    Unattended run = runUnattended(c.package + L"\\setup.exe",
                                   quietArgs(L"/VERYSILENT /WHATIF", c, log), caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    CHECK_EQ(run.windows, 0);
    CHECK(tree(c.game) == before);
    CHECK(attributeTree(c.game) == attributes);
    CHECK_EQ(entryCommand(L"", c.game), command);
    CHECK_EQ(entryValue(c.game, L"", L"DisplayVersion"), std::wstring(L"1.0"));
    std::vector<std::wstring> lines = logLines(log);
    CHECK(logHas(lines, L"Update of 'Downtown Cabs' (1.0 -> 2.0) in '" + c.game + L"'"));
    CHECK(logHas(lines, L"cabs.ar: replaces a file you changed (kept)"));
    CHECK(logHas(lines, L"cabs_sound.ar: taken back (removed)"));
    CHECK(logHas(lines, L"sub\\skin.ar: taken back (removed)"));
    CHECK_EQ(lines.back(), std::wstring(L"Ended with exit code 0"));

    run = runUnattended(c.package + L"\\setup.exe", quietArgs(L"/LIST", c, log), caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    CHECK_EQ(run.windows, 0);
    CHECK(tree(c.game) == before);
    lines = logLines(log);
    CHECK(logHas(lines, L"  cabs.ar: 'Downtown Cabs' 1.0 (changed by hand since)"));
    CHECK(logHas(lines, L"  sub\\skin.ar: 'Downtown Cabs' 1.0"));
}

// Version 2.0 installed, then version 1.0's setup.exe with /VERYSILENT: exit
// code 10, no window, the game folder (its record and lock among it) and the
// entry as they were, and the log naming both versions; with /ALLOWOLDER it
// installs, and the log's line names the step from 2.0 to 1.0.
CASE(older_version_refused_unattended) {
    Case c = makeCase("Name=Downtown Cabs\r\nTimer=2\r\nVersion=2.0\r\n", CabsFiles, 3);
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    const std::wstring log = caseFolder() + L"\\setup.log";
    Unattended run =
        runUnattended(c.package + L"\\setup.exe", quietArgs(L"/VERYSILENT", c, log), caseFolder());
    REQUIRE(run.code == 0);
    REQUIRE(writeFile(c.package + L"\\install.ini",
                      "[install.ini]\r\nName=Downtown Cabs\r\nTimer=2\r\nVersion=1.0\r\n"
                      "Author=J. Doe\r\nReadme=readme.rtf\r\nmmType=2\r\nTotalFiles=1\r\n"
                      "[Files]\r\nFile1=cabs.ar\r\n"));
    REQUIRE(writeFile(c.package + L"\\cabs.ar", arBytes("cabs 1.0", 3000)));
    const Tree before = tree(c.game);

    run =
        runUnattended(c.package + L"\\setup.exe", quietArgs(L"/VERYSILENT", c, log), caseFolder());
    CHECK_EQ(run.code, DWORD(10));
    CHECK_EQ(run.windows, 0);
    CHECK(tree(c.game) == before);
    CHECK_EQ(entryValue(c.game, L"", L"DisplayVersion"), std::wstring(L"2.0"));
    std::vector<std::wstring> lines = logLines(log);
    CHECK(logHas(lines, L"The game folder '" + c.game +
                            L"' holds 'Downtown Cabs' 2.0; this package is 'Downtown Cabs' 1.0, an "
                            L"older version. /ALLOWOLDER installs it over the newer one. Nothing "
                            L"was changed."));
    CHECK_EQ(lines.back(), std::wstring(L"Ended with exit code 10"));

    run = runUnattended(c.package + L"\\setup.exe", quietArgs(L"/VERYSILENT /ALLOWOLDER", c, log),
                        caseFolder());
    CHECK_EQ(run.code, DWORD(0));
    const Tree after = tree(c.game);
    CHECK(std::find(after.begin(), after.end(),
                    std::pair<std::wstring, std::string>(L"cabs.ar", arBytes("cabs 1.0", 3000))) !=
          after.end());
    CHECK_EQ(entryValue(c.game, L"", L"DisplayVersion"), std::wstring(L"1.0"));
    CHECK(logHas(logLines(log),
                 L"Updating 'Downtown Cabs' 2.0 -> 1.0 (1 files) into '" + c.game + L"'"));
}

// The review page's Changes window, pictured: the update's plan, read-only, on
// the wizard frame; OK brings the review page back.
CASE(changes_window_pictured) {
    Case c = updateScene();
    const Tree before = tree(c.game);
    Process p = startSetup(c);
    HWND review = toReview(p, c);
    REQUIRE(press(review, L"Changes..."));
    HWND changes = waitPage(p.pid(), L"What Will Change");
    checkPageSize(changes);
    CHECK_EQ(editText(changes),
             L"Update of 'Downtown Cabs' (1.0 -> 2.0) in '" + c.game +
                 L"'\r\n3 files; added: 0, replaces the game's own file: 0, replaces the file of "
                 L"another add-on: 0, replaces a file you changed: 1, unchanged: 0, taken back: "
                 L"2\r\ncabs.ar: replaces a file you changed (kept)\r\ncabs_sound.ar: taken back "
                 L"(removed)\r\nsub\\skin.ar: taken back (removed)");
    std::optional<Control> ok = findByText(changes, L"&OK");
    REQUIRE(ok);
    CHECK(ok->isDefaultButton());
    screenshotTo(changes, L"changes_window");
    REQUIRE(press(changes, L"OK"));
    review = waitPage(p.pid(), L"Ready to Install");
    screenshotTo(review, L"review_page_with_changes");
    REQUIRE(press(review, L"Cancel"));
    answerAndWait(
        expectBox(p.pid(), Title,
                  L"Are you sure you want to cancel the installation of 'Downtown Cabs?'"),
        L"Yes");
    answerAndWait(expectBox(p.pid(), Title, L"was terminated early."), L"OK");
    expectEnd(p, ExitCancelled);
    CHECK(tree(c.game) == before);
}
