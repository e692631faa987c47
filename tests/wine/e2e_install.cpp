// End-to-end tests of an installation with the real setup.exe under Wine: the
// readme gate, every wizard page, the copying and the finish page, driven through
// the windows as a user would. Each case starts setup.exe with the game folder
// as its current folder, so the destination page opens there and Next takes it.
//
//   e2e_install.exe <kit folder> <work folder> <screenshot folder> [--jobs N] [--only CASE]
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

// A fresh package folder (setup.exe from the kit, install.ini, readme, two .ar
// files and one in a subfolder) and an empty game folder for this case.
Case makeCase(const std::string& settings, const std::string& files, int totalFiles) {
    std::wstring base = caseFolder();
    CreateDirectoryW(base.c_str(), nullptr);
    Case c{base + L"\\Package", base + L"\\Game Folder"};
    REQUIRE(CreateDirectoryW(c.package.c_str(), nullptr));
    REQUIRE(CreateDirectoryW(c.game.c_str(), nullptr));
    REQUIRE(CreateDirectoryW((c.package + L"\\sub").c_str(), nullptr));
    REQUIRE(copyFromKit(L"Redist\\setup.exe", c.package + L"\\setup.exe"));
    REQUIRE(writeFile(c.package + L"\\install.ini",
                      "[install.ini]\r\n" + settings +
                          "Author=J. Doe\r\nWWW=www.example.org\r\nAuthEmail=j.doe@example.org\r\n"
                          "Readme=readme.rtf\r\nmmType=2\r\nTotalFiles= " +
                          std::to_string(totalFiles) +
                          "\r\n[ProgressBar]\r\nSmooth=True\r\n[Files]\r\n" + files));
    REQUIRE(writeFile(c.package + L"\\readme.rtf",
                      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20{\\b Downtown Cabs}\\par "
                      "Drive carefully.\\par}"));
    REQUIRE(writeFile(c.package + L"\\cabs.ar", arBytes("cabs", 4096)));
    REQUIRE(writeFile(c.package + L"\\cabs_sound.ar", arBytes("cabs_sound", 70000)));
    REQUIRE(writeFile(c.package + L"\\sub\\skin.ar", arBytes("skin", 1234)));
    return c;
}

const char* const Cabs = "Name=Downtown Cabs\r\nTimer=2\r\n";
const char* const CabsFiles = "File1=cabs.ar\r\nFile2=cabs_sound.ar\r\nFile3=sub\\skin.ar\r\n";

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
    Tree want = {{L"cabs.ar", arBytes("cabs", 4096)},
                 {L"cabs_sound.ar", arBytes("cabs_sound", 70000)},
                 {L"sub\\", "<folder>"},
                 {L"sub\\skin.ar", arBytes("skin", 1234)}};
    CHECK(tree(c.game) == want);
    REQUIRE(press(finish, L"Finish"));
    expectEnd(p);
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
    expectEnd(p);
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
    expectEnd(p);
    CHECK(tree(c.game).empty());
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
    expectEnd(p);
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
    expectEnd(p);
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
    expectEnd(p);
    CHECK(tree(c.game) == before);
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
    expectEnd(p);
    std::optional<std::string> rights;
    for (int i = 0; i < QuickMs / 100 && !rights; ++i, pause(100))
        rights = readFile(game + L".rights");
    REQUIRE(rights);
    CHECK_EQ(rightsOf(GetCurrentProcess()), std::string("full"));
    CHECK_EQ(*rights, std::string("limited"));
}

int wmain(int argc, wchar_t** argv) {
    return check::main(argc, argv, 3, L"<kit folder> <work folder> <screenshot folder>");
}
