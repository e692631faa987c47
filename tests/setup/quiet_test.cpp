// The unattended command line (setup.exe /VERYSILENT /DIR="..." ...): what the
// reader makes of a line, and the whole program run by it on the headless
// machine, an installation and a take-back with no box and no page but the
// progress page, seen through the exit code, the disk and the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Arguments.h"
#include "platform/names.h"
#include "setup/engine/ProgramEntries.h"
#include "setup/pages/InstallFiles.h"
#include "setup/unattended/QuietCommand.h"
#include "setup_fixture.h"

namespace {

using Q = QuietCommand;

TEST(QuietCommandLine, IsReadIntoWhatTheRunDoes) {
    struct Case {
        std::wstring line;
        bool quiet;  // false: the line is the switch dispatch's
        Q::Display display = Q::Silent;
        Q::Action action = Q::Install;
        std::wstring folder = L"", log = L"", name = L"", refusal = L"";
    } cases[] = {
        {L"", false},
        {L"prompt", false},
        {L"/prompt", false},
        {L"remove \"Downtown Cabs\"", false},
        {L"command", false},
        {L"/REMOVED=x /DIR=C:\\G", false},
        {L"/SILENTLY /DIR=C:\\G", false},
        {L"/DIR=C:\\G /SILENT", false},  // only the first word opens the mode
        {L"/VERYSILENT /DIR=C:\\Games\\MM2", true, Q::VerySilent, Q::Install, L"C:\\Games\\MM2"},
        {L"  /silent   /dir=\"C:\\Program Files\\MM2\" ", true, Q::Silent, Q::Install,
         L"C:\\Program Files\\MM2"},
        {L"/Silent \"/Dir=C:\\Program Files\\MM2\" /log=\"C:\\Logs\\run 1.log\"", true, Q::Silent,
         Q::Install, L"C:\\Program Files\\MM2", L"C:\\Logs\\run 1.log"},
        {L"/VERYSILENT /DIR=C:\\G /REMOVE=\"Say \\\"Hi\\\"\"", true, Q::VerySilent, Q::TakeBackOne,
         L"C:\\G", L"", L"Say \"Hi\""},
        {L"/REMOVE=* /DIR=C:\\G", true, Q::Silent, Q::TakeBackAll, L"C:\\G", L"", L"*"},
        {L"/remove=\"Downtown Cabs\" /dir=C:\\G /VerySilent", true, Q::VerySilent, Q::TakeBackOne,
         L"C:\\G", L"", L"Downtown Cabs"},
        // The same switch twice with the same value counts once.
        {L"/SILENT /DIR=C:\\G /dir=c:\\g /SILENT", true, Q::Silent, Q::Install, L"C:\\G"},
        {L"/REMOVE=A /DIR=C:\\G /REMOVE=A", true, Q::Silent, Q::TakeBackOne, L"C:\\G", L"", L"A"},
        // Refused lines, naming the word; the /LOG they name is kept.
        {L"/SILENT /DIR=C:\\G /FAST /LOG=q.log", true, Q::Silent, Q::Install, L"C:\\G", L"q.log",
         L"", L"Unknown switch '/FAST'"},
        {L"/SILENT C:\\G", true, Q::Silent, Q::Install, L"", L"", L"", L"Unknown switch 'C:\\G'"},
        {L"/VERYSILENT /LOG=q.log", true, Q::VerySilent, Q::Install, L"", L"q.log", L"",
         L"The switch /DIR=\"<game folder>\" is missing"},
        {L"/SILENT /DIR=", true, Q::Silent, Q::Install, L"", L"", L"",
         L"The switch '/DIR=' needs a value: /DIR=\"...\""},
        {L"/SILENT /DIR=C:\\G /LOG", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/LOG' needs a value: /LOG=\"...\""},
        {L"/REMOVE /DIR=C:\\G", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/REMOVE' needs a value: /REMOVE=\"...\""},
        {L"/SILENT=yes /DIR=C:\\G", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/SILENT=yes' takes no value"},
        {L"/SILENT /DIR=C:\\G /DIR=C:\\H", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/DIR=C:\\H' contradicts '/DIR=C:\\G'"},
        {L"/SILENT /VERYSILENT /DIR=C:\\G", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/VERYSILENT' contradicts '/SILENT'"},
        {L"/REMOVE=A /REMOVE=* /DIR=C:\\G", true, Q::Silent, Q::TakeBackOne, L"C:\\G", L"", L"A",
         L"The switch '/REMOVE=*' contradicts '/REMOVE=A'"},
        {L"/REMOVE=A /REMOVE=a /DIR=C:\\G", true, Q::Silent, Q::TakeBackOne, L"C:\\G", L"", L"A",
         L"The switch '/REMOVE=a' contradicts '/REMOVE=A'"},
        // Listing opens the mode too, and is an action of its own.
        {L"/list /DIR=C:\\G /LOG=q.log", true, Q::Silent, Q::List, L"C:\\G", L"q.log"},
        {L"/LIST /REMOVE=A /DIR=C:\\G", true, Q::Silent, Q::List, L"C:\\G", L"", L"A",
         L"The switch '/REMOVE=A' contradicts '/LIST'"},
        {L"/LIST /WHATIF /DIR=C:\\G", true, Q::Silent, Q::List, L"C:\\G", L"", L"",
         L"The switch '/WHATIF' contradicts '/LIST'"},
        {L"/LIST=C:\\G", true, Q::Silent, Q::Install, L"", L"", L"",
         L"The switch '/LIST=C:\\G' takes no value"},
        {L"/SILENT /WHATIF=yes /DIR=C:\\G", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/WHATIF=yes' takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.line));
        std::optional<QuietCommand> q = ReadQuietCommand(c.line);
        ASSERT_EQ(q.has_value(), c.quiet);
        if (!q) continue;
        EXPECT_EQ(q->display, c.display);
        EXPECT_EQ(q->action, c.action);
        EXPECT_EQ(q->folder, c.folder);
        EXPECT_EQ(q->log, c.log);
        EXPECT_EQ(q->packageName, c.name);
        EXPECT_EQ(q->refusal, c.refusal);
    }
}

// /WHATIF asks for the plan of the installation or the take-back the line names.
TEST(QuietCommandLine, WhatIfAsksForThePlanOfTheAction) {
    for (const std::wstring line :
         {L"/VERYSILENT /WHATIF /DIR=C:\\G", L"/REMOVE=* /whatif /DIR=C:\\G"}) {
        std::optional<QuietCommand> q = ReadQuietCommand(line);
        ASSERT_TRUE(q);
        EXPECT_TRUE(q->whatIf);
        EXPECT_EQ(q->refusal, L"");
    }
    EXPECT_FALSE(ReadQuietCommand(L"/VERYSILENT /DIR=C:\\G")->whatIf);
    EXPECT_FALSE(ReadQuietCommand(L"/WHATIF /DIR=C:\\G")) << "it opens no unattended run";
}

// Whatever an argument holds, the command line it is written into gives it back.
TEST(QuietCommandLine, AQuotedArgumentIsReadBackWhole) {
    for (const std::wstring a :
         {L"Downtown Cabs", L"C:\\", L"Say \"Hi\"", L"a\\\"b", L"ends in \\\\", L"", L"*"}) {
        EXPECT_EQ(SplitArguments(L"x " + QuoteArgument(a) + L" y"),
                  (std::vector<std::wstring>{L"x", a, L"y"}))
            << text::toUtf8(QuoteArgument(a));
    }
}

const std::wstring Game = L"C:\\Games\\MM2";
const std::wstring Log = L"C:\\Logs\\setup.log";

class QuietRun : public InstallerRun {
protected:
    void SetUp() override {
        InstallerRun::SetUp();
        workers = InstallWorkers;
        InstallWorkers = 1;  // the files are logged in their order
    }
    void TearDown() override {
        InstallWorkers = workers;
        InstallerRun::TearDown();
    }
    void furnishMachine() override {
        InstallerRun::furnishMachine();
        writeFile(Game + L"\\MIDTOWN2.exe", "game");
        writeFile(Game + L"\\cabs.ar", "the game's own cabs.ar");
        makeFolder(L"C:\\Logs");
    }
    // Runs the installer with this command line: no step of a user is scripted,
    // so a box or a page waiting for a click fails the run.
    void quiet(const std::wstring& commandLine) {
        runWith(commandLine);
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->boxes().empty());
    }
    // The forms shown during the run.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const std::string& line : s->transcript()) {
            if (line.starts_with("show ")) out.push_back(line.substr(5));
        }
        return out;
    }
    // The log's lines without their time ("2026-12-21 10:00 ").
    std::vector<std::string> logged() const {
        std::vector<std::string> out;
        for (const std::string& line : lines(Log)) {
            EXPECT_EQ(line.substr(0, 17), "2026-12-21 10:00 ");
            out.push_back(line.substr(17));
        }
        return out;
    }
    size_t logLine(const std::string& text) const {
        std::vector<std::string> all = logged();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].find(text) != std::string::npos) return i;
        }
        ADD_FAILURE() << "the log has no line with: " << text;
        return all.size();
    }
    int workers = 0;
};

TEST_F(QuietRun, VerySilentInstallsWithNoWindowAndLogsEachStep) {
    writePackage();
    quiet(L"/VERYSILENT /DIR=\"C:\\Games\\MM2\" /LOG=\"C:\\Logs\\setup.log\"");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{});
    EXPECT_EQ(readFile(Game + L"\\cabs.ar"), arFile("cabs", 3000));
    EXPECT_EQ(readFile(Game + L"\\cabs_sound.ar"), arFile("cabs_sound", 5000));
    EXPECT_TRUE(fileExists(Game + L"\\~QUILLET.REC\\SETUP.EXE") ||
                folderExists(Game + L"\\~QUILLET.REC"));
    EXPECT_EQ(logged(),
              (std::vector<std::string>{
                  "Started C:\\Package\\setup.exe (Quillet 2.0, version 2.0.8) with: /VERYSILENT "
                  "/DIR=\"C:\\Games\\MM2\" /LOG=\"C:\\Logs\\setup.log\"",
                  "Installing 'Downtown Cabs' (2 files) into 'C:\\Games\\MM2'",
                  "Checked the 2 entries of the package",
                  "Holding the game folder 'C:\\Games\\MM2'",
                  "Installed 'C:\\Games\\MM2\\cabs.ar'",
                  "Installed 'C:\\Games\\MM2\\cabs_sound.ar'",
                  "Committed the installation of 'Downtown Cabs'",
                  "Ended with exit code 0",
              }));
}

// /SILENT shows the progress page and nothing else: no loading screen, readme
// gate, web-site page or finish page.
TEST_F(QuietRun, SilentShowsOnlyTheProgressPage) {
    writePackage();
    quiet(L"/SILENT /DIR=C:\\Games\\MM2");
    EXPECT_EQ(s->exitCode(), 0);
    ASSERT_FALSE(shown().empty());
    for (const std::string& form : shown()) EXPECT_EQ(form, "frmAR5a");
    EXPECT_EQ(readFile(Game + L"\\cabs.ar"), arFile("cabs", 3000));
}

// The log is added to, run after run, and a log that cannot be opened stops
// the run before anything is read or changed.
TEST_F(QuietRun, TheLogIsAddedToAndOneThatCannotBeOpenedStopsTheRun) {
    writePackage(Package{.name = "Quillet Demo"});
    writeFile(Log, "2026-12-20 09:00 an earlier line\r\n");
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_EQ(lines(Log).at(0), "2026-12-20 09:00 an earlier line");
    EXPECT_EQ(lines(Log).back(), "2026-12-21 10:00 Ended with exit code 0");

    nextCase();
    writePackage();
    const Snapshot before = StateOf(host(Game));
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2 /LOG=C:\\NoSuchFolder\\setup.log");
    EXPECT_EQ(s->exitCode(), 8);
    EXPECT_EQ(shown(), std::vector<std::string>{});
    EXPECT_EQ(StateOf(host(Game)), before);
}

// Each way a run can fail: its exit code, the cause in the log, no box, no
// window and, but for a folder that cannot be written, a folder unchanged.
TEST_F(QuietRun, EachFailureEndsWithItsCodeAndItsCauseInTheLog) {
    struct Case {
        std::string what;
        std::wstring line;
        std::function<void()> arrange;
        int code;
        std::string cause;
    } cases[] = {
        {"an unknown word", L"/VERYSILENT /DIR=C:\\Games\\MM2 /FAST /LOG=C:\\Logs\\setup.log",
         [] {}, 8, "Bad command line: Unknown switch '/FAST'. Nothing was changed."},
        {"/remove alone", L"/remove /LOG=C:\\Logs\\setup.log", [] {}, 8,
         "Bad command line: The switch '/remove' needs a value: /REMOVE=\"...\"."},
        {"no /DIR", L"/VERYSILENT /LOG=C:\\Logs\\setup.log", [] {}, 8,
         "Bad command line: The switch /DIR=\"<game folder>\" is missing."},
        {"a /DIR that is not there", L"/VERYSILENT /DIR=C:\\Games\\MM3 /LOG=C:\\Logs\\setup.log",
         [] {}, 8,
         "Bad command line: the game folder 'C:\\Games\\MM3' that /DIR names is not there."},
        {"two actions", L"/REMOVE=A /REMOVE=B /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log", [] {},
         8, "Bad command line: The switch '/REMOVE=B' contradicts '/REMOVE=A'"},
        {"a damaged package", L"/VERYSILENT /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log",
         [this] {
             recordIntegrity(L"readme.txt", {L"cabs.ar", L"cabs_sound.ar"});
             writeFile(L"C:\\Package\\cabs_sound.ar", arFile("cut", 100));
         },
         5, "Quillet Error 321: "},
        {"a folder that cannot be written",
         L"/VERYSILENT /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log",
         [this] { makeFolder(Game + L"\\~QUILLET.LCK"); }, 2,
         "The installer cannot write to the game folder 'C:\\Games\\MM2'"},
        {"no record to take back", L"/REMOVE=* /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log", [] {},
         6, "No add-on that the installer installed is recorded in 'C:\\Games\\MM2'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        writePackage();
        c.arrange();
        const Snapshot before = StateOf(host(Game));
        quiet(c.line);
        EXPECT_EQ(s->exitCode(), c.code);
        EXPECT_EQ(shown(), std::vector<std::string>{});
        EXPECT_LT(logLine(c.cause), logged().size());
        EXPECT_EQ(logged().back(), "Ended with exit code " + std::to_string(c.code));
        EXPECT_EQ(StateOf(host(Game)), before);
    }
}

// Installed unattended, then taken back the same way, by name and all at once:
// the game folder is as it was, and the installed-programs entry carries the
// command that does it.
TEST_F(QuietRun, TakeBackByNameAndAllRestoresTheGameFolder) {
    const Snapshot original = gameFiles(host(Game));
    writePackage();
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2");
    ASSERT_EQ(s->exitCode(), 0);
    const std::wstring key = names::upper(ProgramKeyOf(Game, L"Downtown Cabs"));
    ASSERT_TRUE(headless::machine().programs.count(key));
    EXPECT_EQ(headless::machine().programs.at(key).quietUninstallCommand,
              L"\"C:\\Games\\MM2\\~QUILLET.REC\\SETUP.EXE\" /VERYSILENT "
              L"/REMOVE=\"Downtown Cabs\" /DIR=\"C:\\Games\\MM2\"");

    newProcess();
    quiet(L"/VERYSILENT /REMOVE=\"Uptown\" /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 6);
    EXPECT_LT(logLine("No add-on named 'Uptown' is recorded in 'C:\\Games\\MM2'"), logged().size());

    newProcess();
    quiet(L"/VERYSILENT /REMOVE=\"Downtown Cabs\" /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{});
    EXPECT_EQ(gameFiles(host(Game)), original);
    EXPECT_FALSE(headless::machine().programs.count(key));
    EXPECT_LT(logLine("'C:\\Games\\MM2\\cabs.ar': The file it replaced is back."),
              logLine("Took back 'Downtown Cabs'"));

    newProcess();
    writePackage(Package{.name = "Alpha"});
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2");
    newProcess();
    writePackage(Package{.name = "Bravo"});
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2");
    newProcess();
    quiet(L"/SILENT /REMOVE=* /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 0);
    for (const std::string& form : shown()) EXPECT_EQ(form, "frmAR5a");
    EXPECT_EQ(gameFiles(host(Game)), original);
    EXPECT_LT(logLine("Took back 'Bravo'"), logLine("Took back 'Alpha'"));
}

// The dispatch of every other command line is as it was: /prompt is an
// unknown switch, named in its box.
TEST_F(QuietRun, OtherCommandLinesAreDispatchedAsBefore) {
    writePackage();
    s->answer(ui::BoxAnswer::OK, L"Unknown switch '/PROMPT'.");
    s->onForm(switchesIfLoaded, [](ui::Form&) { ui::endProgram(); });
    runWith(L"/prompt");
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->boxes().size(), 1u);
}

}  // namespace
