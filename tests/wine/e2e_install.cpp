// End-to-end tests of an installation with the real setup.exe under Wine: the
// readme gate, every wizard page, the copying and the finish page, driven through
// the windows as a user would. Each case starts setup.exe with the game folder
// as its current folder, so the destination page opens there and Next takes it.
//
//   e2e_install.exe <kit folder> <work folder> <screenshot folder> [--jobs N] [--only CASE]
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/check.h"
#include "lib/driver.h"
#include "lib/files.h"
#include "lib/steps.h"

using namespace e2e;

namespace {

constexpr int StartMs = 30000;  // a first start and the six-second loading screen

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

// Through the gate and on to the review page.
HWND toReview(const Process& p, const Case& c) {
    HWND gate = readmeGate(p);
    waitButton(gate, L"Next -->");
    REQUIRE(press(gate, L"Next -->"));
    REQUIRE(press(waitPage(p.pid(), L"Welcome to the Quillet Wizard"), L"Next >>"));
    REQUIRE(press(waitPage(p.pid(), L"Visit Author's web site?"), L"Next >>"));
    HWND destination = waitPage(p.pid(), L"Where do you want to install?");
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
    CHECK(tree(c.game) == cabsInstalled());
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
    CHECK(waitUntil([&] { return hasText(destination, L"Folder: " + c.game); }, 2000));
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
    CHECK_EQ(tree(c.game).size(), size_t{4});  // three files and their subfolder
    sendKey(finish, VK_RETURN);
    expectEnd(p, ExitFinished);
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
        CHECK(tree(c.game) == cabsInstalled());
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
        const std::wstring note = L"[The readme goes on in the file '" + c.package +
                                  L"\\readme.rtf'; it is too long to be shown here in full.]";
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
        CHECK(tree(c.game) == cabsInstalled());
    }
}

// A readme the gate cannot show ends the installer in the error report, which
// says what is missing, once.
CASE(readme_that_cannot_be_shown) {
    struct Row {
        const char* what;
        const wchar_t* tag;
        std::function<void(const Case&)> arrange;
        std::function<std::wstring(const Case&)> description;
    };
    const Row rows[] = {
        {"no install.ini", L"_ini",
         [](const Case& c) { REQUIRE(DeleteFileW((c.package + L"\\install.ini").c_str())); },
         [](const Case& c) {
             return L"There is no install.ini in the folder '" + c.package +
                    L"', so there is no package to install. Setup installs the package of the "
                    L"folder it lies in: start the setup.exe that came with the package.";
         }},
        {"no readme file", L"_readme",
         [](const Case& c) { REQUIRE(DeleteFileW((c.package + L"\\readme.rtf").c_str())); },
         [](const Case& c) { return L"File not found: '" + c.package + L"\\readme.rtf'"; }},
    };
    for (const Row& row : rows) {
        check::note(row.what);
        Case c = makeCase(Cabs, CabsFiles, 3, row.tag);
        row.arrange(c);
        Process p = startSetup(c);
        ULONGLONG until = GetTickCount64() + StartMs;
        std::optional<MessageBoxView> box;
        while (!box && GetTickCount64() < until) box = waitErrorReport(p);
        REQUIRE(box);
        const std::wstring lines =
            L"The following error has occured:\r\n" + row.description(c) + L"\r\nError ID: 53\r\n";
        CHECK_EQ(box->text.substr(0, std::min(box->text.size(), lines.size())), lines);
        answerAndWait(*box, L"OK");
        expectEnd(p, ExitErrorReport);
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
    CHECK(box->text.find(L"Could not install '" + c.package + L"\\sub\\skin.ar'") !=
          std::wstring::npos);
    CHECK(box->text.find(L"The game folder is as it was before") != std::wstring::npos);
    if (box->text.find(L"as it was before") == std::wstring::npos)
        check::note(check::show(box->text));
    answerAndWait(*box, L"OK");
    expectEnd(p, ExitErrorReport);
    CHECK(tree(c.game) == before);
}

// Setup killed in the middle of a large copy leaves its work folder; the next
// installation into that folder, of another package, first undoes the killed one
// (its replaced file back, read-only as it was, its added files gone), tells the
// user, and installs its own files: the folder then holds the player's files and
// the second package's, nothing else. While the large file is being copied the
// page names it with its size.
CASE(killed_copy_is_undone_by_the_next_installation) {
    constexpr int64_t LargeBytes = int64_t{1} << 30;  // long enough to copy to be caught at it
    // More targets than the four workers, the large one last: it is taken up only
    // after a small one is in place.
    Case c = makeCase("Name=Big Cabs\r\nTimer=2\r\n",
                      "File1=cabs.ar\r\nFile2=cabs_sound.ar\r\nFile3=sub\\skin.ar\r\n"
                      "File4=bonus.ar\r\nFile5=big.ar\r\n",
                      5);
    REQUIRE(writeFile(c.package + L"\\bonus.ar", arBytes("bonus", 2000)));
    REQUIRE(writeZeros(c.package + L"\\big.ar", LargeBytes));
    REQUIRE(CreateDirectoryW((c.game + L"\\sub").c_str(), nullptr));
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's own cabs.ar"));
    makeReadOnly(c.game + L"\\cabs.ar");
    REQUIRE(writeFile(c.game + L"\\sub\\notes.txt", "the player's notes"));
    Tree before = tree(c.game);

    Process first = startSetup(c);
    REQUIRE(press(toReview(first, c), L"Install"));
    HWND progress = waitPage(first.pid(), L"Performing Requested Operations");
    const std::wstring copyingBig = L"Details:\r\nFile: " + c.package +
                                    L"\\big.ar\r\nSize (bytes): " + std::to_wstring(LargeBytes);
    REQUIRE(waitUntil([&] { return hasText(progress, copyingBig); }));
    std::vector<Control> bars = findByClass(progress, L"msctls_progress32");
    REQUIRE(bars.size() == 1);
    CHECK(waitUntil([&] { return progressPos(bars[0].hwnd) == 4; }));
    screenshotTo(progress, L"large_copy");
    // Still at the large copy: the page names it and nothing else has come up.
    REQUIRE(hasText(progress, copyingBig));
    REQUIRE(first.running());
    first.kill();
    REQUIRE(first.waitExit(QuickMs));

    // Half done: the journal, the old cabs.ar replaced (kept in the work folder,
    // where nothing is read-only), an added file there, the large file not.
    CHECK(exists(c.game + L"\\~QUILLET.TMP\\JOURNAL"));
    CHECK(readOnly(attributeTree(c.game + L"\\~QUILLET.TMP")).empty());
    CHECK(readFile(c.game + L"\\cabs.ar") == arBytes("cabs", 4096));
    CHECK(exists(c.game + L"\\bonus.ar"));
    CHECK(!exists(c.game + L"\\big.ar"));

    Case second{caseFolder() + L"\\Second Package", c.game};
    makePackage(second.package, "Name=Night Taxis\r\nTimer=2\r\n",
                "File1=taxi.ar\r\nFile2=sub\\night.ar\r\n", 2);
    REQUIRE(writeFile(second.package + L"\\taxi.ar", arBytes("taxi", 3000)));
    REQUIRE(writeFile(second.package + L"\\sub\\night.ar", arBytes("night", 500)));
    Process next = startSetup(second);
    REQUIRE(press(toReview(next, second), L"Install"));
    MessageBoxView box = expectBox(next.pid(), Title, L"An earlier installation");
    CHECK_EQ(box.text, L"An earlier installation of 'Big Cabs' into '" + c.game +
                           L"' did not finish. Setup has undone it: the files it replaced are "
                           L"back and the files it added are removed.");
    answerAndWait(box, L"OK");
    HWND finish = waitPage(next.pid(), L"Install Completed");
    Tree want = before;
    want.push_back({L"taxi.ar", arBytes("taxi", 3000)});
    want.push_back({L"sub\\night.ar", arBytes("night", 500)});
    std::sort(want.begin(), want.end());
    CHECK(tree(c.game) == want);
    CHECK(readOnly(attributeTree(c.game)) == std::vector<std::wstring>{L"cabs.ar"});
    REQUIRE(press(finish, L"Finish"));
    expectEnd(next, ExitFinished);
}

// Read-only package files are installed read-only, and a second installation
// replaces them; a third that fails after some of its files are in place (the
// game holds its last file open, as a running game does) leaves the folder as it
// was, read-only attributes included.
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
        CHECK(tree(c.game) == want);
        CHECK(readOnly(attributeTree(c.game)) == readOnlyFiles);
    }

    AttributeTree attributes = attributeTree(c.game);
    HANDLE held = CreateFileW((c.game + L"\\cabs_sound.ar").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    Process p = startSetup(c);
    REQUIRE(press(toReview(p, c), L"Install"));
    std::optional<MessageBoxView> box = waitErrorReport(p);
    CloseHandle(held);
    REQUIRE(box);
    if (!CHECK(box->text.find(L"Could not install '" + c.package + L"\\cabs_sound.ar'") !=
               std::wstring::npos) ||
        !CHECK(box->text.find(L"The game folder is as it was before: the files it replaced are "
                              L"back and the files it added are removed.") != std::wstring::npos)) {
        check::note(check::show(box->text));
    }
    answerAndWait(*box, L"OK");
    expectEnd(p, ExitErrorReport);
    CHECK(tree(c.game) == want);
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
                                           L"folder. Nothing has been installed; the game "
                                           L"folder is unchanged.");
        answerAndWait(box, L"OK");
        expectEnd(p, ExitErrorReport);
        CHECK(tree(c.game) == before);
    }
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

int wmain(int argc, wchar_t** argv) {
    return check::main(argc, argv, 3, L"<kit folder> <work folder> <screenshot folder>");
}
