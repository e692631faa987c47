// End-to-end tests of one-file packages with the real setup.exe under Wine: the
// kit's setup.exe with the example package packed into it, as e2e_onefile.test.sh
// makes it (also signed, cut in half, and with a byte of a file changed), each
// copy run alone in an empty folder and driven through its windows; and the
// builder's own one-file package of the same folder.
//
//   e2e_onefile.exe <kit folder> <work folder> <folder of the made packages> [--only CASE]
//
// The cases hold the temporary folder to be unchanged, so each has one of its own
// (the programs of other cases and suites, which may run meanwhile in the same
// Wine prefix, write to theirs: a take-back's copy of the installer, for one),
// and they run side by side.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/check.h"
#include "lib/driver.h"
#include "lib/files.h"
#include "lib/steps.h"
#include "tests/support/help_texts.h"

using namespace e2e;

namespace {

const std::wstring Title = L"Quillet 2.0";
const std::wstring ReadmeIntro =
    L"In order to install this file, you must read its author's (or authors') readme.";

std::wstring made(const std::wstring& name) {
    return check::args()[2] + L"\\" + name;
}

struct Case {
    std::wstring folder, exe, game;
};

// The made package `name`, alone in an empty folder of this case, as "Downtown
// Cabs.exe", and an empty game folder elsewhere; the programs that the case
// starts from here on get a temporary folder of the case's own.
Case alone(const std::wstring& name) {
    std::wstring base = caseFolder();
    CreateDirectoryW(base.c_str(), nullptr);
    const std::wstring temp = base + L"\\temp";
    REQUIRE(CreateDirectoryW(temp.c_str(), nullptr));
    REQUIRE(SetEnvironmentVariableW(L"TMP", temp.c_str()));
    REQUIRE(SetEnvironmentVariableW(L"TEMP", temp.c_str()));
    Case c{base + L"\\Download", base + L"\\Download\\Downtown Cabs.exe", base + L"\\Game Folder"};
    REQUIRE(CreateDirectoryW(c.folder.c_str(), nullptr));
    REQUIRE(CreateDirectoryW(c.game.c_str(), nullptr));
    REQUIRE(CopyFileW(made(name).c_str(), c.exe.c_str(), TRUE));
    return c;
}

std::wstring tempFolder() {
    wchar_t path[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, path);
    std::wstring folder(path, n);
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// What the example package installs: its files as they are in its folder.
Tree packageFiles() {
    Tree files;
    for (const wchar_t* name : {L"cabs.ar", L"cabs_sound.ar"}) {
        std::optional<std::string> bytes = readFile(made(L"package\\") + name);
        REQUIRE(bytes);
        files.push_back({name, *bytes});
    }
    return files;
}

void waitButton(HWND top, const std::wstring& caption) {
    REQUIRE(waitUntil(
        [&] {
            for (const Control& c : controls(top)) {
                if (c.isPushButton() && withoutAccessKeys(c.text) == caption && c.visible &&
                    c.enabled) {
                    return true;
                }
            }
            return false;
        },
        StartMs));
}

// The whole road from the readme gate to the review page.
HWND toReview(const Process& p) {
    HWND gate = waitPage(p.pid(), ReadmeIntro, StartMs);
    std::vector<Control> rich = findByClass(gate, L"RICHEDIT50W");
    REQUIRE(rich.size() == 1);
    CHECK(rich[0].text.find(L"Downtown Cabs") != std::wstring::npos);
    waitButton(gate, L"Next -->");
    REQUIRE(press(gate, L"Next -->"));
    REQUIRE(press(waitPage(p.pid(), L"Welcome to the Quillet Wizard"), L"Next >>"));
    REQUIRE(press(waitPage(p.pid(), L"Visit Author's web site?"), L"Next >>"));
    REQUIRE(press(waitPage(p.pid(), L"Where do you want to install?"), L"Next >>"));
    return waitPage(p.pid(), L"Ready to Install");
}

// The package alone in its folder installs through the whole road; nothing
// appears beside it or in the temporary folder while it runs.
void installsAlone(const std::wstring& name) {
    Case c = alone(name);
    const Tree beside = tree(c.folder), temp = tree(tempFolder());
    Process p = start(c.exe, L"", c.game);
    REQUIRE(p.started());
    HWND review = toReview(p);
    CHECK(tree(c.folder) == beside);
    REQUIRE(press(review, L"Install"));
    HWND finish = waitPage(p.pid(), L"Install Completed");
    CHECK(gameTree(c.game) == packageFiles());
    CHECK(tree(c.folder) == beside);
    CHECK(tree(tempFolder()) == temp);
    REQUIRE(press(finish, L"Finish"));
    expectEnd(p, ExitFinished);
    CHECK(tree(c.folder) == beside);
    CHECK(tree(tempFolder()) == temp);
}

}  // namespace

CASE(installs_alone_in_an_empty_folder) {
    installsAlone(L"Downtown Cabs.exe");
}

// The builder's own one-file package of the same folder.
CASE(builders_package_installs) {
    installsAlone(L"built.exe");
}

// A signature added after packing follows the package; the exe still installs.
CASE(signed_package_installs) {
    installsAlone(L"signed.exe");
}

CASE(command_shows_the_switch_list) {
    Case c = alone(L"Downtown Cabs.exe");
    Process p = start(c.exe, L"command", c.folder);
    REQUIRE(p.started());
    HWND help = waitWindow(p.pid(), L"Quillet 2.0 Help", false, StartMs);
    REQUIRE(help);
    std::vector<Control> edits = findByClass(help, L"Edit");
    REQUIRE(edits.size() == 1);
    CHECK_EQ(edits[0].text, helptext::SwitchList);
    REQUIRE(press(help, L"OK"));
    expectEnd(p, ExitFinished);
}

// Cut in half, the package has lost its list of files: the report comes before
// the loading screen, and nothing else.
CASE(package_cut_in_half_is_refused) {
    Case c = alone(L"cut.exe");
    Process p = start(c.exe, L"", c.game);
    REQUIRE(p.started());
    MessageBoxView box =
        expectBox(p.pid(), L"Quillet Error 321",
                  L"The package '" + c.exe +
                      L"' is incomplete: it ends before the list of the files packed into it "
                      L"(the download was probably cut short).\r\nDownload the package again. "
                      L"Nothing has been installed.");
    CHECK(topWindows(p.pid()) == std::vector<HWND>{box.hwnd});
    answerAndWait(box, L"OK");
    expectEnd(p, ExitDamagedPackage);
    CHECK(tree(c.game).empty());
}

// A byte of cabs.ar changed in the package: found while the loading screen and
// the readme gate are up, before the welcome page opens; the game folder stays
// as it was.
CASE(changed_byte_in_a_file_is_found_before_the_welcome_page) {
    Case c = alone(L"flipped.exe");
    REQUIRE(writeFile(c.game + L"\\cabs.ar", "the player's older cabs.ar"));
    const Tree before = tree(c.game);
    Process p = start(c.exe, L"", c.game);
    REQUIRE(p.started());
    MessageBoxView box = expectBox(p.pid(), L"Quillet Error 321",
                                   L"The package file 'cabs.ar' is damaged: its content is not "
                                   L"what the package says; download the package again.");
    for (HWND w : topWindows(p.pid())) {
        CHECK(!hasText(w, L"Welcome to the Quillet Wizard"));
    }
    answerAndWait(box, L"OK");
    expectEnd(p, ExitDamagedPackage);
    CHECK(tree(c.game) == before);
}

// The help screens and the copyright box need no package: on one cut in half
// they come up as on a whole one, the copyright box with the version line alone.
CASE(help_switches_work_on_a_package_cut_in_half) {
    Case c = alone(L"cut.exe");
    const struct {
        const wchar_t* args;
        const wchar_t* marker;  // what the help screen shows
    } screens[] = {{L"command", L"Supported Command Line Switches"},
                   {L"swahelp", L"Passing Switches (for a compiled package)"}};
    for (const auto& screen : screens) {
        Process p = start(c.exe, screen.args, c.folder);
        REQUIRE(p.started());
        REQUIRE(press(waitPage(p.pid(), screen.marker, StartMs), L"OK"));
        expectEnd(p, ExitFinished);
    }
    Process p = start(c.exe, L"copyright", c.folder);
    REQUIRE(p.started());
    MessageBoxView box =
        expectBox(p.pid(), L"Quillet 2.0 Copyright Information", L"Quillet 2.0 (Internal Version");
    CHECK(box.text.find(L"Copyright Message") == std::wstring::npos);
    answerAndWait(box, L"OK");
    expectEnd(p, ExitFinished);
}

namespace {

// Runs the package with `args` to its end, looking at its windows every 5 ms:
// its exit code, and how many visible windows it showed meanwhile.
std::pair<DWORD, size_t> runWatched(const Case& c, const std::wstring& args) {
    Process p = start(c.exe, args, c.folder);
    REQUIRE(p.started());
    std::vector<HWND> seen;
    const ULONGLONG until = GetTickCount64() + StartMs;
    for (;;) {
        for (HWND w : topWindows(p.pid())) {
            if (std::find(seen.begin(), seen.end(), w) == seen.end()) seen.push_back(w);
        }
        if (std::optional<DWORD> code = p.waitExit(5)) return {*code, seen.size()};
        if (GetTickCount64() > until) {
            p.kill();
            REQUIRE(!"the unattended run did not end");
        }
    }
}

}  // namespace

// The one-file package takes the unattended switches: /VERYSILENT installs
// what is packed inside with no window, nothing beside it; cut in half, it ends
// with exit code 5 and the report in the log, no window either.
CASE(takes_the_unattended_switches) {
    Case c = alone(L"Downtown Cabs.exe");
    const Tree beside = tree(c.folder);
    auto [code, windows] = runWatched(c, L"/VERYSILENT /DIR=\"" + c.game + L"\"");
    CHECK_EQ(code, DWORD(0));
    CHECK_EQ(windows, size_t(0));
    CHECK(gameTree(c.game) == packageFiles());
    CHECK(tree(c.folder) == beside);
}

CASE(cut_in_half_unattended_ends_with_code_5) {
    Case cut = alone(L"cut.exe");
    const std::wstring log = cut.folder + L"\\..\\setup.log";
    auto [code, windows] =
        runWatched(cut, L"/VERYSILENT /DIR=\"" + cut.game + L"\" /LOG=\"" + log + L"\"");
    CHECK_EQ(code, DWORD(5));
    CHECK_EQ(windows, size_t(0));
    const std::optional<std::string> text = readFile(log);
    REQUIRE(text);
    CHECK(text->find(" Quillet Error 321: The package '") != std::string::npos);
    CHECK(text->find("is incomplete: it ends before the list of the files packed into it") !=
          std::string::npos);
    CHECK(text->find(" Ended with exit code 5\r\n") != std::string::npos);
    CHECK(tree(cut.game).empty());
}

int wmain(int argc, wchar_t** argv) {
    return check::main(argc, argv, 3, L"<kit> <work> <made packages>");
}
