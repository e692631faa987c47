// End-to-end tests of the real setup.exe under Wine: every command-line switch is
// run from a package folder of its own, and the windows and message boxes that
// follow are read and answered as a user would, through the driver.
//
//   e2e_setup.exe <kit folder> <work folder> [--jobs N] [--only CASE]
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "lib/check.h"
#include "lib/driver.h"
#include "lib/files.h"
#include "lib/steps.h"
#include "tests/support/help_texts.h"

using namespace e2e;

namespace {

// The loading screen lasts six one-second ticks; a loaded machine may stretch them.
constexpr int LoadingMs = StartMs;
constexpr int ReplyMs = QuickMs;  // a running installer's next window, box or end

const std::wstring Title = L"Quillet 2.0";
const std::wstring HelpTitle = L"Quillet 2.0 Help";
const std::wstring CopyrightTitle = L"Quillet 2.0 Copyright Information";
const std::wstring VersionLine = L"Quillet 2.0 (Internal Version 2.0 Rev 8)";

const std::wstring InstallStatus =
    L"Status: 'Downtown Cabs' is preparing the Quillet, please stand by...";
const std::wstring SwitchesStatus =
    L"Status: 'Quillet Command Line Switches' is preparing the Quillet (Help Mode), please stand "
    L"by...";
const std::wstring CopyrightStatus =
    L"Status: 'Quillet Copyright' is preparing the Quillet (Help Mode), please stand by...";
const std::wstring SwaHelpStatus =
    L"Status: 'Quillet Run Time Switch Use' is preparing the Quillet (Help Mode), please stand "
    L"by...";

const char* const CabsIni =
    "[install.ini]\r\n"
    "Name=Downtown Cabs\r\n"
    "Copyright=Free for personal use\r\n"
    "Author=J. Doe\r\n"
    "Readme=readme.txt\r\n"
    "mmType=2\r\n"
    "Timer=10\r\n"
    "TotalFiles=0\r\n";

const char* const NoCopyrightIni =
    "[install.ini]\r\n"
    "Name=Downtown Cabs\r\n"
    "Author=J. Doe\r\n"
    "Readme=readme.txt\r\n"
    "TotalFiles=0\r\n";

// A fresh package folder for this case: setup.exe from the kit beside an
// install.ini with `ini` and a readme. `tag` tells apart packages of one case.
std::wstring makePackage(const std::string& ini, const std::wstring& tag = L"") {
    std::wstring folder = caseFolder(tag);
    CreateDirectoryW(folder.c_str(), nullptr);
    REQUIRE(copyFromKit(L"Redist\\setup.exe", folder + L"\\setup.exe"));
    REQUIRE(writeFile(folder + L"\\install.ini", ini));
    REQUIRE(writeFile(folder + L"\\readme.txt", "Drive carefully.\r\n"));
    return folder;
}

Process startSetup(const std::wstring& folder, const std::wstring& args) {
    Process p = start(folder + L"\\setup.exe", args, folder);
    REQUIRE(p.started());
    return p;
}

// The button captioned `caption`; the case stops when the window has none.
Control button(HWND top, const std::wstring& caption) {
    for (const Control& c : controls(top))
        if (c.isPushButton() && c.text == caption) return c;
    check::fail(__FILE__, __LINE__, "no button " + check::show(caption));
    throw check::Abort{};
}

struct ButtonState {
    const wchar_t* caption;
    bool enabled, visible, isDefault;
};

// The frame every wizard page shares: client size, and the three buttons in their
// places with their states.
void checkPageFrame(HWND page, const ButtonState (&buttons)[3]) {
    SIZE size = clientSize(page);
    CHECK_EQ(size.cx, 456);
    CHECK_EQ(size.cy, 323);
    const int lefts[3] = {8, 284, 368};  // Cancel, Back, Next
    for (int i = 0; i < 3; ++i) {
        Control b = button(page, buttons[i].caption);
        CHECK_EQ(b.enabled, buttons[i].enabled);
        CHECK_EQ(b.visible, buttons[i].visible);
        CHECK_EQ(b.isDefaultButton(), buttons[i].isDefault);
        CHECK_EQ(b.rect.left, lefts[i]);
        CHECK_EQ(b.rect.top, 296);
        CHECK_EQ(b.rect.right - b.rect.left, 81);
        CHECK_EQ(b.rect.bottom - b.rect.top, 25);
    }
}

// The loading screen's bar position. The bar is looked up each time: the backend
// builds it anew when its style changes at the second tick.
int barPosition(HWND screen) {
    std::vector<Control> bars = findByClass(screen, L"msctls_progress32");
    return bars.empty() ? -1 : progressPos(bars[0].hwnd);
}

// Waits for the loading screen and checks it, then, unless `leaveOpen`, waits until
// it has counted to five and closed itself. Returns the screen's window.
HWND loadingScreen(const Process& p, const std::wstring& status, const std::wstring& switchText,
                   bool leaveOpen = false) {
    HWND screen = waitWindow(p.pid(), Title, false, StartMs);
    REQUIRE(screen);
    CHECK(hasText(screen, L"Loading Engine..."));
    CHECK(hasText(screen, status));
    std::optional<Control> line = findByText(screen, switchText);
    CHECK(line.has_value());
    if (line) {
        CHECK_EQ(line->rect.left, 100);  // on the button row, between Cancel and Back
        CHECK_EQ(line->rect.top, 300);
    }
    checkPageFrame(screen, {{L"&Cancel", true, true, false},
                            {L"<< &Back", false, true, false},
                            {L"&Next >>", false, true, false}});
    // One bar; for a moment two while the backend builds it anew at the second tick.
    REQUIRE(waitUntil([screen] { return findByClass(screen, L"msctls_progress32").size() == 1; }));
    if (leaveOpen) return screen;
    int highest = 0;
    ULONGLONG until = GetTickCount64() + LoadingMs;
    while (IsWindowVisible(screen) && GetTickCount64() < until) {
        highest = std::max(highest, barPosition(screen));
        pause(50);
    }
    CHECK(!IsWindowVisible(screen));
    CHECK_EQ(highest, 5);
    return screen;
}

// After the loading screen, the installation goes on in a new "Quillet 2.0"
// window (the readme gate).
void installationFollows(const Process& p, HWND loading) {
    ULONGLONG until = GetTickCount64() + ReplyMs;
    HWND next = nullptr;
    while (!next && GetTickCount64() < until) {
        HWND w = waitWindow(p.pid(), Title, false, 100);
        if (w != loading) next = w;
    }
    CHECK(next != nullptr);
}

// A message box titled `title` with exactly this text and these buttons.
MessageBoxView expectExactBox(const Process& p, const std::wstring& title, const std::wstring& text,
                              const std::vector<std::wstring>& buttons) {
    std::optional<MessageBoxView> box = waitMessageBox(p.pid(), title, StartMs);
    REQUIRE(box);
    CHECK_EQ(box->text, text);
    CHECK(box->buttons == buttons);
    return *box;
}

// The copyright box of the copyright and About paths, checked to its end.
void copyrightBoxEnds(const Process& p, const std::wstring& authorText) {
    std::optional<MessageBoxView> box = waitMessageBox(p.pid(), CopyrightTitle, StartMs);
    REQUIRE(box);
    const std::wstring& text = box->text;
    CHECK_EQ(text.substr(0, VersionLine.size()), VersionLine);
    if (authorText.empty()) {
        CHECK(text.find(L"\r\n") == std::wstring::npos);  // the version line alone
    } else {
        std::wstring tail = L"\r\n\r\nCopyright Message from the .AR file Author:\r\n" + authorText;
        CHECK(text.size() > tail.size());
        CHECK_EQ(text.substr(text.size() - std::min(text.size(), tail.size())), tail);
        CHECK(text.find(L"\r\n") == text.size() - tail.size());
    }
    CHECK(box->buttons == std::vector<std::wstring>{L"OK"});
    answerAndWait(*box, L"OK", ReplyMs);
    expectEnd(p, ExitFinished, ReplyMs);
}

// A help screen: its frame, banner and text, with the text box read-only.
HWND helpScreen(const Process& p, const std::wstring& banner, const std::wstring& text) {
    HWND help = waitWindow(p.pid(), HelpTitle, false, ReplyMs);
    REQUIRE(help);
    CHECK(hasText(help, banner));
    checkPageFrame(help, {{L"&Cancel", false, false, false},
                          {L"&About", true, true, false},
                          {L"&OK", true, true, true}});
    std::vector<Control> edits = findByClass(help, L"Edit");
    REQUIRE(edits.size() == 1);
    CHECK_EQ(edits[0].text, text);
    CHECK((edits[0].style & ES_MULTILINE) != 0);
    CHECK((edits[0].style & ES_READONLY) != 0);
    CHECK((edits[0].style & WS_VSCROLL) != 0);
    return help;
}

}  // namespace

// The prompt switch, in any letter case and with blanks around it, asks first;
// No ends the program at once with no window.
CASE(prompt_no) {
    for (const wchar_t* args : {L"prompt", L"  Prompt  ", L"pRoMpT"}) {
        check::note("switch " + check::show(args));
        Process p = startSetup(makePackage(CabsIni), args);
        MessageBoxView box = expectExactBox(
            p, Title, L"Would you like to install 'Downtown Cabs' created by J. Doe?",
            {L"Yes", L"No"});
        CHECK_EQ(box.defaultButton, std::wstring(L"Yes"));
        CHECK(topWindows(p.pid()) == std::vector<HWND>{box.hwnd});
        answerAndWait(box, L"No", ReplyMs);
        expectEnd(p, ExitDeclined, ReplyMs);
    }
}

// Yes goes on to the loading screen and then into the installation.
CASE(prompt_yes) {
    Process p = startSetup(makePackage(CabsIni), L"prompt");
    answerAndWait(
        expectExactBox(p, Title, L"Would you like to install 'Downtown Cabs' created by J. Doe?",
                       {L"Yes", L"No"}),
        L"Yes", ReplyMs);
    HWND loading = loadingScreen(p, InstallStatus, L"Switches Detected: prompt");
    installationFollows(p, loading);
}

CASE(no_switch) {
    Process p = startSetup(makePackage(CabsIni), L"");
    HWND loading = loadingScreen(p, InstallStatus, L"No Switches Detected");
    installationFollows(p, loading);
}

// The switch list: loading screen in help mode, then the help screen; OK ends.
CASE(command) {
    Process p = startSetup(makePackage(CabsIni), L"command");
    loadingScreen(p, SwitchesStatus, L"Switches Detected: command");
    HWND help = helpScreen(p, L"Supported Command Line Switches", helptext::SwitchList);
    REQUIRE(press(help, L"OK"));
    expectEnd(p, ExitFinished, ReplyMs);
}

// An unknown switch is named upper-cased, then the switch list follows. Switches
// do not combine, and a slash or quotes make a switch unknown.
CASE(unknown_switch) {
    struct Row {
        const wchar_t* args;
        const wchar_t* shown;
    };
    for (const Row& row :
         {Row{L"foo", L"FOO"}, Row{L"/prompt", L"/PROMPT"}, Row{L"\"prompt\"", L"\"PROMPT\""},
          Row{L"prompt copyright", L"PROMPT COPYRIGHT"}}) {
        check::note("switch " + check::show(row.args));
        Process p = startSetup(makePackage(CabsIni), row.args);
        MessageBoxView box =
            expectExactBox(p, L"Quillet 2.0 Error",
                           L"Unknown switch '" + std::wstring(row.shown) +
                               L"'.\r\n\r\nI will now bring up a list of switches.",
                           {L"OK"});
        answerAndWait(box, L"OK", ReplyMs);
        if (std::wstring(row.args) != L"foo") continue;  // the rest of the road is the same
        loadingScreen(p, SwitchesStatus, L"Switches Detected: command");
        helpScreen(p, L"Supported Command Line Switches", helptext::SwitchList);
    }
}

// The copyright box, with the author's message and without one.
CASE(copyright) {
    Process p = startSetup(makePackage(CabsIni), L"copyright");
    loadingScreen(p, CopyrightStatus, L"Switches Detected: copyright");
    copyrightBoxEnds(p, L"Free for personal use");
}

CASE(copyright_without_message) {
    Process p = startSetup(makePackage(NoCopyrightIni), L"COPYRIGHT");
    loadingScreen(p, CopyrightStatus, L"Switches Detected: copyright");
    copyrightBoxEnds(p, L"");
}

// copyrighta: loading screen, the box with the heading even for an empty message,
// the loading screen again with the package's status line, then the installation.
CASE(copyrighta) {
    Process p = startSetup(makePackage(NoCopyrightIni), L"copyrighta");
    HWND first = loadingScreen(p, CopyrightStatus, L"Switches Detected: copyrighta");
    std::optional<MessageBoxView> box = waitMessageBox(p.pid(), CopyrightTitle, ReplyMs);
    REQUIRE(box);
    const std::wstring tail =
        L"\r\n\r\nCopyright Message from the .AR file Author:\r\n\r\n\r\nThis will start the "
        L"installer.";
    CHECK_EQ(box->text.substr(0, VersionLine.size()), VersionLine);
    CHECK(box->text.size() > tail.size());
    CHECK_EQ(box->text.substr(box->text.size() - std::min(box->text.size(), tail.size())), tail);
    answerAndWait(*box, L"OK", ReplyMs);
    CHECK(waitGone(first, 0));
    HWND second = loadingScreen(
        p, L"Status: 'Downtown Cabs' is preparing the Quillet (Help Mode), please stand by...",
        L"Switches Detected: copyrighta");
    installationFollows(p, second);
}

// swahelp: the switch-passing help; Escape does nothing there, Enter is OK.
CASE(swahelp) {
    Process p = startSetup(makePackage(CabsIni), L"swahelp");
    loadingScreen(p, SwaHelpStatus, L"Switches Detected: swahelp");
    HWND help =
        helpScreen(p, L"Passing Switches (for a compiled package)", helptext::PassingSwitches);
    sendKey(help, VK_ESCAPE);
    pause(1000);
    CHECK(p.running());
    CHECK(IsWindowVisible(help));
    sendKey(help, VK_RETURN);
    expectEnd(p, ExitFinished, ReplyMs);
}

// About on either help screen shows the copyright box, and closing it ends.
CASE(about) {
    struct Row {
        const wchar_t* args;
        const wchar_t* status;
        const wchar_t* banner;
        const std::wstring* text;
    };
    for (const Row& row :
         {Row{L"command", SwitchesStatus.c_str(), L"Supported Command Line Switches",
              &helptext::SwitchList},
          Row{L"swahelp", SwaHelpStatus.c_str(), L"Passing Switches (for a compiled package)",
              &helptext::PassingSwitches}}) {
        check::note("switch " + check::show(row.args));
        Process p = startSetup(makePackage(CabsIni), row.args);
        loadingScreen(p, row.status, L"Switches Detected: " + std::wstring(row.args));
        HWND help = helpScreen(p, row.banner, *row.text);
        REQUIRE(press(help, L"About"));
        copyrightBoxEnds(p, L"Free for personal use");
    }
}

// Cancel on the loading screen, answered No: the count stands still while the
// question is open and then goes on; the screen closes and the installation follows.
CASE(loading_cancel_no) {
    Process p = startSetup(makePackage(CabsIni), L"");
    HWND screen = loadingScreen(p, InstallStatus, L"No Switches Detected", true);
    ULONGLONG until = GetTickCount64() + LoadingMs;
    while (barPosition(screen) < 2 && GetTickCount64() < until) pause(50);
    REQUIRE(press(screen, L"Cancel"));
    MessageBoxView box = expectExactBox(
        p, Title, L"Are you sure you want to cancel the installation of 'Downtown Cabs?'",
        {L"Yes", L"No"});
    CHECK_EQ(box.defaultButton, std::wstring(L"No"));
    int held = barPosition(screen);
    pause(2500);
    CHECK_EQ(barPosition(screen), held);
    CHECK(IsWindowVisible(screen));
    answerAndWait(box, L"No", ReplyMs);
    int highest = held;
    until = GetTickCount64() + LoadingMs;
    while (IsWindowVisible(screen) && GetTickCount64() < until) {
        highest = std::max(highest, barPosition(screen));
        pause(50);
    }
    CHECK(!IsWindowVisible(screen));
    CHECK_EQ(highest, 5);
    installationFollows(p, screen);
}

// Escape on the loading screen is Cancel; Yes tells the installation was ended
// early and the program ends without opening another window.
CASE(loading_cancel_yes) {
    Process p = startSetup(makePackage(CabsIni), L"");
    HWND screen = loadingScreen(p, InstallStatus, L"No Switches Detected", true);
    sendKey(screen, VK_ESCAPE);
    answerAndWait(expectExactBox(p, Title,
                                 L"Are you sure you want to cancel the installation of 'Downtown "
                                 L"Cabs?'",
                                 {L"Yes", L"No"}),
                  L"Yes", ReplyMs);
    MessageBoxView notice =
        expectExactBox(p, Title,
                       L"Installation of 'Downtown Cabs' was terminated early.  Your system isn't "
                       L"changed, and you may run setup at another time if you want.",
                       {L"OK"});
    answerAndWait(notice, L"OK", ReplyMs);
    expectEnd(p, ExitCancelled, ReplyMs);
}

// A fault of the program ends both exes in one box and exit code 1, whether the
// standard library's own checks find it, the program throws, or the processor
// faults in our code or in a system DLL, on the window thread, in a handler, in
// one that the system's callback dispatcher runs (which would swallow the fault),
// or on a worker; never in Wine's debugger or a hang. The box gives the check's
// text with its figures, or the fault, where it happened and the module.
// (A stand-in program on the exes' entry point meets each fault at start-up.)
CASE(internal_error) {
    const std::wstring AccessViolation = L"An access violation (exception C0000005) at ";
    const struct {
        const wchar_t* fault;
        // The box's text after its first line: these pieces, with an address of
        // eight hex digits between two.
        std::vector<std::wstring> says;
    } faults[] = {
        {L"vector_at", {L"vector::_M_range_check: __n (which is 3) >= this->size() (which is 0)"}},
        {L"substr", {L"basic_string::substr: __pos (which is 3) > this->size() (which is 2)"}},
        {L"length", {L"basic_string::_M_create"}},
        {L"forms", {L"a fault of the program"}},
        {L"worker_throws", {L"a fault on a worker"}},
        {L"terminate", {L"An unknown error."}},
        {L"abort", {L"The program called abort()."}},
        {L"null_write", {AccessViolation, L" in faulty.exe, writing 00000000."}},
        {L"handler", {AccessViolation, L" in faulty.exe, writing 00000000."}},
        {L"sent_message", {AccessViolation, L" in faulty.exe, writing 00000000."}},
        {L"worker", {AccessViolation, L" in faulty.exe, writing 00000000."}},
        {L"system_dll", {AccessViolation, L" in ntdll.dll, reading 00000010."}},
        {L"rich_edit", {AccessViolation, L" in riched20.dll, reading ", L"."}},
        {L"stack_overflow", {L"A stack overflow (exception C00000FD) at ", L" in faulty.exe."}},
    };
    const std::wstring first = L"The program has met an internal error and must close.\r\n\r\n";
    for (const auto& f : faults) {
        check::note("fault " + check::show(f.fault));
        std::wstring folder = caseFolder(f.fault);
        CreateDirectoryW(folder.c_str(), nullptr);
        Process p = start(toolsFolder() + L"\\faulty.exe", f.fault, folder);
        REQUIRE(p.started());
        std::optional<MessageBoxView> box = waitMessageBox(p.pid(), L"Quillet 2.0", StartMs);
        REQUIRE(box);
        CHECK(box->buttons == std::vector<std::wstring>{L"OK"});
        std::wstring expected = first;
        for (size_t i = 0; i < f.says.size(); ++i) {
            if (i > 0) {
                // The address as the box gives it, when it is one.
                std::wstring address =
                    box->text.substr(std::min(expected.size(), box->text.size()), 8);
                bool hex = address.size() == 8 &&
                           address.find_first_not_of(L"0123456789ABCDEF") == std::wstring::npos;
                expected += hex ? address : L"<an address>";
            }
            expected += f.says[i];
        }
        CHECK_EQ(box->text, expected);
        answerAndWait(*box, L"OK", ReplyMs);
        expectEnd(p, 1, ReplyMs);  // the README's number: only the real exes end so
        CHECK(topWindows(p.pid()).empty());
    }
}

int wmain(int argc, wchar_t** argv) {
    return check::main(argc, argv, 2, L"<kit folder> <work folder>");
}
