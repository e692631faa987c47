// The unattended command line (setup.exe /VERYSILENT /DIR="..." ...): what the
// reader makes of a line, and the whole program run by it on the headless
// machine, an installation and a take-back with no box and no page but the
// progress page, seen through the exit code, the disk and the log.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/Arguments.h"
#include "platform/names.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/ProgramEntries.h"
#include "setup/pages/InstallFiles.h"
#include "setup/unattended/UnattendedCommand.h"
#include "setup_fixture.h"

namespace {

using Q = UnattendedCommand;

TEST(UnattendedCommandLine, IsReadIntoWhatTheRunDoes) {
    struct Case {
        std::wstring line;
        bool quiet;  // false: the line is the switch dispatch's
        Q::Display display = Q::Silent;
        Q::Action action = Q::Install;
        std::wstring folder = L"", log = L"", name = L"", refusal = L"";
        int wait = Q::DefaultWait;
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
        // How long to wait for another run: whole seconds, from none to a day.
        {L"/SILENT /DIR=C:\\G /WAIT=0", true, Q::Silent, Q::Install, L"C:\\G", L"", L"", L"", 0},
        {L"/SILENT /DIR=C:\\G /wait=\"86400\" /WAIT=86400", true, Q::Silent, Q::Install, L"C:\\G",
         L"", L"", L"", 86400},
        {L"/SILENT /DIR=C:\\G /WAIT=86401", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/WAIT=86401' needs a number of seconds from 0 to 86400"},
        {L"/SILENT /DIR=C:\\G /WAIT=-1", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/WAIT=-1' needs a number of seconds from 0 to 86400"},
        {L"/SILENT /DIR=C:\\G /WAIT=1.5", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/WAIT=1.5' needs a number of seconds from 0 to 86400"},
        {L"/SILENT /DIR=C:\\G /WAIT=0000010", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/WAIT=0000010' needs a number of seconds from 0 to 86400"},
        {L"/SILENT /DIR=C:\\G /WAIT", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/WAIT' needs a value: /WAIT=\"...\""},
        {L"/SILENT /DIR=C:\\G /WAIT=10 /WAIT=20", true, Q::Silent, Q::Install, L"C:\\G", L"", L"",
         L"The switch '/WAIT=20' contradicts '/WAIT=10'", 10},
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
        std::optional<UnattendedCommand> q = ReadUnattendedCommand(c.line);
        ASSERT_EQ(q.has_value(), c.quiet);
        if (!q) continue;
        EXPECT_EQ(q->display, c.display);
        EXPECT_EQ(q->action, c.action);
        EXPECT_EQ(q->folder, c.folder);
        EXPECT_EQ(q->log, c.log);
        EXPECT_EQ(q->packageName, c.name);
        EXPECT_EQ(q->refusal, c.refusal);
        EXPECT_EQ(q->waitSeconds, c.wait);
    }
}

// /WHATIF asks for the plan of the installation or the take-back the line names.
TEST(UnattendedCommandLine, WhatIfAsksForThePlanOfTheAction) {
    for (const std::wstring line :
         {L"/VERYSILENT /WHATIF /DIR=C:\\G", L"/REMOVE=* /whatif /DIR=C:\\G"}) {
        std::optional<UnattendedCommand> q = ReadUnattendedCommand(line);
        ASSERT_TRUE(q);
        EXPECT_TRUE(q->whatIf);
        EXPECT_EQ(q->refusal, L"");
    }
    EXPECT_FALSE(ReadUnattendedCommand(L"/VERYSILENT /DIR=C:\\G")->whatIf);
    EXPECT_FALSE(ReadUnattendedCommand(L"/WHATIF /DIR=C:\\G")) << "it opens no unattended run";
}

// Whatever an argument holds, the command line it is written into gives it back.
TEST(UnattendedCommandLine, AQuotedArgumentIsReadBackWhole) {
    for (const std::wstring a :
         {L"Downtown Cabs", L"C:\\", L"Say \"Hi\"", L"a\\\"b", L"ends in \\\\", L"", L"*"}) {
        EXPECT_EQ(SplitArguments(L"x " + QuoteArgument(a) + L" y"),
                  (std::vector<std::wstring>{L"x", a, L"y"}))
            << text::toUtf8(QuoteArgument(a));
    }
}

// How cmd reads a line (of a batch file, or after cmd /c), for the characters
// that matter to the entries' commands: a quote opens or closes a quoted part;
// outside one, ^ makes the next character plain, & and | end a command, < and >
// redirect it, ( and ) open and close a block; CR and LF end the line, quoted
// or not; % and ! are expanded, quoted or not (! under delayed expansion).
struct CmdReading {
    std::vector<std::wstring> commands;  // each as cmd hands it on, quotes and all
    bool redirectsOrBlocks = false;
    bool expands = false;
};

CmdReading ReadAsCmd(const std::wstring& line) {
    CmdReading r;
    std::wstring current;
    bool quoted = false;
    auto endCommand = [&] {
        r.commands.push_back(current);
        current.clear();
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const wchar_t c = line[i];
        if (c == L'\r' || c == L'\n') {
            endCommand();
            quoted = false;
            continue;
        }
        if (c == L'%' || c == L'!') r.expands = true;
        if (c == L'"') {
            quoted = !quoted;
        } else if (!quoted && c == L'^') {
            if (i + 1 < line.size()) current += line[++i];
            continue;
        } else if (!quoted && (c == L'&' || c == L'|')) {
            endCommand();
            continue;
        } else if (!quoted && std::wstring_view(L"<>()").find(c) != std::wstring_view::npos) {
            r.redirectsOrBlocks = true;
        }
        current += c;
    }
    endCommand();
    return r;
}

// What cmd /c runs of a command given without quotes around it: a line of
// more than two quotes loses its first and its last quote, which pairs every
// other quote the other way round.
std::wstring AfterCmdSlashC(std::wstring line) {
    if (line.empty() || line[0] != L'"') return line;
    line.erase(0, 1);
    const size_t last = line.rfind(L'"');
    if (last != std::wstring::npos) line.erase(last, 1);
    return line;
}

// The names an author could give a package to have its entry's commands run
// something else, or misread: each is written into the commands by its key.
// The first is the attack on the command as it was, the name quoted by the
// Windows rule alone.
const std::wstring HostileNames[] = {
    L"q\"x & echo INJECTED>C:\\x\\inj.txt & \"",
    L"Tom & Jerry",
    L"a | b",
    L"<cabs>",
    L"Cabs (Deluxe)",
    L"end^",
    L"100%",
    L"%PATH%",
    L"Wow!",
    L"!x!",
    L"Say \"Hi\"",
    L"tab\there",
    L"two\r\nlines",
    L"\xFF02 & echo fullwidth quote \xFF02",  // written as " by a "best fit"
    L"Caf\xE9",
    L"",
    L"*",
    L"Quillet.0123456789abcdef",  // a key's form
    L"QUILLET.FEDCBA9876543210",
};

// Names that a batch file and cmd read as they stand: written as they are.
const std::wstring PlainNames[] = {
    L"Downtown Cabs",
    L"Cabs: Deluxe, v2.1 [beta] + sounds #1 @home ~me",
    L"a\\",
    L"Quillet.0",
    L"Quillet.0123456789abcdefg",
};

// A record of `folder` with the package `name` between two others, one of
// them named with another's key.
InstallRecord RecordWith(const std::wstring& folder, const std::wstring& name) {
    InstallRecord record;
    record.packages.push_back({ProgramKeyOf(folder, L"Other"), L"", 2, L"", {}, L"", L""});
    record.packages.push_back({name, L"", 2, L"", {}, L"", L""});
    record.packages.push_back({L"Other", L"", 2, L"", {}, L"", L""});
    return record;
}

// Each command, read by cmd as a batch file reads it, is the one take-back
// program run with its words, which name the package by its name or its key;
// given to cmd /c without quotes around it, it is still one command with
// nothing redirected or expanded (it may then name no program: cmd pairs the
// quotes the other way round). The key finds the package in its folder only.
TEST(EntryCommands, NameThePackageSoThatCmdReadsNothingElse) {
    const std::wstring folders[] = {L"C:\\Games\\MM2", L"C:\\Program Files\\Midtown Madness 2",
                                    L"C:\\Program Files (x86)\\Microsoft Games\\Midtown Madness 2",
                                    L"D:\\Tom & Jerry's ^games"};
    auto check = [](const std::wstring& folder, const std::wstring& name, bool plain) {
        SCOPED_TRACE(text::toUtf8(folder + L" | " + name));
        const std::wstring named = plain ? name : ProgramKeyOf(folder, name);
        const std::wstring program = folder + L"\\~QUILLET.REC\\SETUP.EXE";
        const std::wstring commands[] = {TakeBackCommandOf(folder, name),
                                         UnattendedTakeBackCommandOf(folder, name)};
        const std::vector<std::wstring> words[] = {
            {program, L"remove", named},
            {program, L"/VERYSILENT", L"/REMOVE=" + named, L"/DIR=" + folder}};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(text::toUtf8(commands[i]));
            const CmdReading batch = ReadAsCmd(commands[i]);
            ASSERT_EQ(batch.commands.size(), 1u);
            EXPECT_EQ(batch.commands[0], commands[i]);
            EXPECT_FALSE(batch.redirectsOrBlocks);
            EXPECT_FALSE(batch.expands);
            EXPECT_EQ(SplitArguments(commands[i]), words[i]);
            if (folder.find_first_of(L"&^()") == std::wstring::npos) {
                const CmdReading bare = ReadAsCmd(AfterCmdSlashC(commands[i]));
                EXPECT_EQ(bare.commands.size(), 1u);
                EXPECT_FALSE(bare.redirectsOrBlocks);
                EXPECT_FALSE(bare.expands);
            }
        }
        const InstallRecord record = RecordWith(folder, name);
        EXPECT_EQ(FindNamedPackage(folder, record, named), 1);
        EXPECT_EQ(FindNamedPackage(folder, record, text::upper(named)), plain ? -1 : 1);
        EXPECT_EQ(FindNamedPackage(L"C:\\Games\\MM1", record, named), plain ? 1 : -1);
    };
    for (const std::wstring& folder : folders) {
        for (const std::wstring& name : HostileNames) check(folder, name, false);
        for (const std::wstring& name : PlainNames) check(folder, name, true);
    }
    // The attack on the command as it was: cmd read it as three commands, the
    // second one the author's.
    const std::wstring old = L"\"C:\\Games\\MM2\\~QUILLET.REC\\SETUP.EXE\" /VERYSILENT /REMOVE=" +
                             QuoteArgument(HostileNames[0]) + L" /DIR=\"C:\\Games\\MM2\"";
    const CmdReading attack = ReadAsCmd(old);
    ASSERT_EQ(attack.commands.size(), 3u);
    EXPECT_EQ(attack.commands[1], L" echo INJECTED>C:\\x\\inj.txt ");
    EXPECT_TRUE(attack.redirectsOrBlocks);
}

// A game folder whose path holds % or !: a batch file would expand what lies
// between two of them, quotes and all, and so might run another program. Its
// entries name each package by its key, and have no quiet command.
TEST(EntryCommands, AFolderThatABatchFileExpandsGetsNoQuietCommand) {
    for (const std::wstring folder : {L"C:\\Games\\100%", L"C:\\Games\\%MM%", L"C:\\Games\\Wow!"}) {
        SCOPED_TRACE(text::toUtf8(folder));
        EXPECT_EQ(UnattendedTakeBackCommandOf(folder, L"Downtown Cabs"), L"");
        EXPECT_EQ(SplitArguments(TakeBackCommandOf(folder, L"Downtown Cabs")),
                  (std::vector<std::wstring>{folder + L"\\~QUILLET.REC\\SETUP.EXE", L"remove",
                                             ProgramKeyOf(folder, L"Downtown Cabs")}));
    }
}

const std::wstring Game = L"C:\\Games\\MM2";
const std::wstring Log = L"C:\\Logs\\setup.log";

class UnattendedRun : public InstallerRun {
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

TEST_F(UnattendedRun, VerySilentInstallsWithNoWindowAndLogsEachStep) {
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
                  "Checked the 2 files that the package lists",
                  "Working in the game folder 'C:\\Games\\MM2' (another installation into it "
                  "waits until this run ends)",
                  "Installed 'C:\\Games\\MM2\\cabs.ar'",
                  "Installed 'C:\\Games\\MM2\\cabs_sound.ar'",
                  "The installation of 'Downtown Cabs' is complete",
                  "Ended with exit code 0",
              }));
}

// /SILENT shows the progress page and nothing else: no loading screen, readme
// gate, web-site page or finish page.
TEST_F(UnattendedRun, SilentShowsOnlyTheProgressPage) {
    writePackage();
    quiet(L"/SILENT /DIR=C:\\Games\\MM2");
    EXPECT_EQ(s->exitCode(), 0);
    ASSERT_FALSE(shown().empty());
    for (const std::string& form : shown()) EXPECT_EQ(form, "frmAR5a");
    EXPECT_EQ(readFile(Game + L"\\cabs.ar"), arFile("cabs", 3000));
}

// The log is added to, run after run, and a log that cannot be opened stops
// the run before anything is read or changed.
TEST_F(UnattendedRun, TheLogIsAddedToAndOneThatCannotBeOpenedStopsTheRun) {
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

// A log in the game folder's lock file, work folder or record folder would hold
// the lock against the run itself, or go with the folder: refused as a log
// that cannot be opened is (exit code 8, nowhere to say why), before anything
// is made.
TEST_F(UnattendedRun, ALogInTheInstallersOwnFilesIsRefused) {
    for (const std::wstring log :
         {L"C:\\Games\\MM2\\~QUILLET.LCK", L"C:\\Games\\MM2\\~quillet.lck. .",
          L"C:\\Games\\MM2\\~QUILLET.LCK:log", L"C:\\Games\\MM2\\~QUILLET.TMP\\setup.log",
          L"C:\\Games\\MM2\\~Quillet.Rec\\setup.log"}) {
        SCOPED_TRACE(text::toUtf8(log));
        nextCase();
        writePackage();
        makeFolder(Game + L"\\~QUILLET.TMP");
        makeFolder(Game + L"\\~QUILLET.REC");
        const Snapshot before = StateOf(host(Game));
        quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2 /LOG=\"" + log + L"\"");
        EXPECT_EQ(s->exitCode(), 8);
        EXPECT_EQ(shown(), std::vector<std::string>{});
        EXPECT_EQ(StateOf(host(Game)), before);
    }
}

// A refused command line with no log to say it in: /SILENT, which shows its
// progress anyway, says why in a box (answered OK, then exit code 8); with a
// log it says it there alone, and /VERYSILENT says nothing. Nothing is changed.
TEST_F(UnattendedRun, SilentShowsARefusedLineInABoxWhenNoLogCanSayIt) {
    const std::wstring Again =
        L"\r\nCorrect the command line (the README lists its switches) and start the installer "
        L"again.";
    struct Case {
        const char* what;
        std::wstring line;
        std::wstring box;  // empty: none
    } cases[] = {
        {"an unknown word", L"/SILENT /DIR=C:\\Games\\MM2 /FAST",
         L"Bad command line: Unknown switch '/FAST'. Nothing was changed." + Again},
        {"a /DIR that is not there", L"/SILENT /DIR=C:\\Games\\MM3",
         L"Bad command line: the game folder 'C:\\Games\\MM3' that /DIR names is not there. "
         L"Nothing was changed." +
             Again},
        {"a log that cannot be opened",
         L"/SILENT /DIR=C:\\Games\\MM2 /LOG=C:\\NoSuchFolder\\setup.log",
         L"Bad command line: the log 'C:\\NoSuchFolder\\setup.log' that /LOG names cannot be "
         L"written: "},
        {"a log in the lock file", L"/SILENT /DIR=C:\\Games\\MM2 /LOG=C:\\Games\\MM2\\~QUILLET.LCK",
         L"Bad command line: the log 'C:\\Games\\MM2\\~QUILLET.LCK' that /LOG names is, or lies "
         L"in, "
         L"the installer's own ~QUILLET.LCK of a game folder. Nothing was changed." +
             Again},
        {"an unknown word, logged", L"/SILENT /DIR=C:\\Games\\MM2 /FAST /LOG=C:\\Logs\\setup.log",
         L""},
        {"an unknown word, very silent", L"/VERYSILENT /DIR=C:\\Games\\MM2 /FAST", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        writePackage();
        const Snapshot before = StateOf(host(Game));
        if (!c.box.empty()) s->answer(ui::BoxAnswer::OK, c.box);
        runWith(c.line);
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(s->exitCode(), ExitBadCommandLine);
        ASSERT_EQ(s->boxes().size(), c.box.empty() ? 0u : 1u);
        if (!c.box.empty()) {
            const ui::MessageBox& box = s->boxes()[0].box;
            EXPECT_EQ(box.title, L"Quillet 2.0");
            EXPECT_EQ(box.icon, ui::BoxIcon::Warning);
            EXPECT_EQ(box.buttons, ui::BoxButtons::OK);
            EXPECT_TRUE(box.text.starts_with(c.box)) << text::toUtf8(box.text);
            EXPECT_TRUE(box.text.ends_with(Again)) << text::toUtf8(box.text);
        }
        EXPECT_EQ(shown(), std::vector<std::string>{});
        EXPECT_EQ(StateOf(host(Game)), before);
    }
}

// Each way a run can fail: its exit code, the cause in the log, no box, no
// window and, but for a folder that cannot be written, a folder unchanged.
TEST_F(UnattendedRun, EachFailureEndsWithItsCodeAndItsCauseInTheLog) {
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
        // The readme gate's checks, though no gate is shown.
        {"a damaged readme", L"/VERYSILENT /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log",
         [this] {
             recordIntegrity(L"readme.txt", {L"cabs.ar", L"cabs_sound.ar"});
             writeFile(L"C:\\Package\\readme.txt", "Drive safely!\r\n");
         },
         5,
         "Quillet Error 321: The package readme 'readme.txt' is damaged: its content is not what "
         "the package says; download the package again."},
        {"a readme that is not there", L"/VERYSILENT /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log",
         [this] { std::filesystem::remove(host(L"C:\\Package\\readme.txt")); }, 2,
         "Quillet Error 53: The package readme 'C:\\Package\\readme.txt' is missing"},
        {"no install.ini", L"/VERYSILENT /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log",
         [this] { std::filesystem::remove(host(L"C:\\Package\\install.ini")); }, 2,
         "Quillet Error 53: There is no install.ini in the folder 'C:\\Package', so there is no "
         "package to install"},
        // The installer's own folders are no game folder.
        {"/DIR in the record folder",
         L"/VERYSILENT /DIR=C:\\Games\\MM2\\~quillet.rec /LOG=C:\\Logs\\setup.log",
         [this] { makeFolder(Game + L"\\~QUILLET.REC"); }, 8,
         "Bad command line: the folder 'C:\\Games\\MM2\\~quillet.rec' that /DIR names is, or lies "
         "in, the installer's own ~QUILLET.REC of a game folder. Nothing was changed."},
        {"/DIR below the work folder",
         L"/REMOVE=* /DIR=\"C:\\Games\\MM2\\~QUILLET.TMP. \\K0\" /LOG=C:\\Logs\\setup.log",
         [this] { makeFolder(Game + L"\\~QUILLET.TMP"); }, 8, "the installer's own ~QUILLET.TMP"},
        {"a /WAIT that is no number",
         L"/VERYSILENT /DIR=C:\\Games\\MM2 /WAIT=ten /LOG=C:\\Logs\\setup.log", [] {}, 8,
         "Bad command line: The switch '/WAIT=ten' needs a number of seconds from 0 to 86400."},
        // Another run holds the folder for longer than the run may wait.
        {"another run for longer than /WAIT",
         L"/VERYSILENT /DIR=C:\\Games\\MM2 /WAIT=3 /LOG=C:\\Logs\\setup.log",
         [] { headless::holdLockElsewhere(Game + L"\\~QUILLET.LCK"); }, 9,
         "Another installation into 'C:\\Games\\MM2' still runs after 3 seconds, the longest "
         "/WAIT lets this run wait. Nothing was changed. Run it again once the other has "
         "finished, or with a longer /WAIT."},
        {"another run, /WAIT=0",
         L"/VERYSILENT /DIR=C:\\Games\\MM2 /WAIT=0 /LOG=C:\\Logs\\setup.log",
         [] { headless::holdLockElsewhere(Game + L"\\~QUILLET.LCK"); }, 9,
         "Another installation into 'C:\\Games\\MM2' still runs after 0 seconds"},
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
TEST_F(UnattendedRun, TakeBackByNameAndAllRestoresTheGameFolder) {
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

// A take-back waits for the folder as an installation does, no longer than
// /WAIT allows; then nothing is taken back.
TEST_F(UnattendedRun, ATakeBackWaitsNoLongerThanWaitAllows) {
    writePackage();
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2");
    ASSERT_EQ(s->exitCode(), 0);
    newProcess();
    headless::holdLockElsewhere(Game + L"\\~QUILLET.LCK");
    const Snapshot before = StateOf(host(Game));
    const auto entries = headless::machine().programs;
    quiet(L"/VERYSILENT /REMOVE=* /WAIT=1 /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 9);
    EXPECT_LT(logLine("Waiting for another installation into 'C:\\Games\\MM2' to finish"),
              logLine("Another installation into 'C:\\Games\\MM2' still runs after 1 second,"));
    EXPECT_EQ(logged().back(), "Ended with exit code 9");
    EXPECT_EQ(StateOf(host(Game)), before);
    EXPECT_EQ(headless::machine().programs.size(), entries.size());
}

// The quiet command of a package whose name is the attack on a batch file,
// run as the batch file's cmd hands it on: the package is taken back by its
// key, the one installed before it stays.
TEST_F(UnattendedRun, TheQuietCommandOfAHostileNameTakesBackThatPackage) {
    writePackage(Package{.name = "Alpha", .totalFiles = "1", .files = "File1=cabs.ar\r\n"});
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2");
    ASSERT_EQ(s->exitCode(), 0);
    const Snapshot alphaOnly = gameFiles(host(Game));
    const std::wstring hostile = HostileNames[0];
    newProcess();
    writePackage(Package{.name = text::toUtf8(hostile)});
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2");
    ASSERT_EQ(s->exitCode(), 0);
    const std::wstring key = ProgramKeyOf(Game, hostile);
    ASSERT_TRUE(headless::machine().programs.count(names::upper(key)));
    const sys::ProgramEntry entry = headless::machine().programs.at(names::upper(key));
    EXPECT_EQ(entry.displayName, hostile + L" (Midtown Madness 2)");
    const std::wstring program = L"\"C:\\Games\\MM2\\~QUILLET.REC\\SETUP.EXE\" ";
    const std::wstring command = entry.quietUninstallCommand;
    EXPECT_EQ(command, program + L"/VERYSILENT /REMOVE=\"" + key + L"\" /DIR=\"C:\\Games\\MM2\"");
    const CmdReading batch = ReadAsCmd(command);
    ASSERT_EQ(batch.commands.size(), 1u);
    ASSERT_EQ(batch.commands[0].substr(0, program.size()), program);

    newProcess();
    quiet(batch.commands[0].substr(program.size()) + L" /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_EQ(gameFiles(host(Game)), alphaOnly);
    EXPECT_LT(logLine("Taking back '" + text::toUtf8(hostile) + "' from 'C:\\Games\\MM2'"),
              logged().size());
    EXPECT_FALSE(headless::machine().programs.count(names::upper(key)));
    EXPECT_TRUE(headless::machine().programs.count(names::upper(ProgramKeyOf(Game, L"Alpha"))));
}

// The entries of another game folder stay as they are when one folder's
// record changes, also one whose path begins with this one's.
TEST_F(UnattendedRun, AnotherGameFoldersEntriesStayWhenOneFoldersChange) {
    const std::wstring other = L"C:\\Games\\MM22";
    makeFolder(other);
    writePackage(Package{.name = "Alpha"});
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM22");
    ASSERT_EQ(s->exitCode(), 0);
    const std::map<std::wstring, sys::ProgramEntry> others = headless::machine().programs;
    ASSERT_EQ(others.size(), 1u);
    for (const std::wstring line :
         {L"/VERYSILENT /DIR=C:\\Games\\MM2", L"/VERYSILENT /REMOVE=Alpha /DIR=C:\\Games\\MM2",
          L"/VERYSILENT /DIR=C:\\Games\\MM2", L"/VERYSILENT /REMOVE=* /DIR=C:\\Games\\MM2"}) {
        SCOPED_TRACE(text::toUtf8(line));
        newProcess();
        quiet(line);
        EXPECT_EQ(s->exitCode(), 0);
        const std::wstring otherKey = others.begin()->first;
        ASSERT_TRUE(headless::machine().programs.count(otherKey));
        EXPECT_EQ(headless::machine().programs.at(otherKey).uninstallCommand,
                  others.begin()->second.uninstallCommand);
        EXPECT_EQ(headless::machine().programs.size(),
                  line.find(L"REMOVE") == std::wstring::npos ? 2u : 1u);
    }
}

// A take-back writes the entries of the packages it changes alone: another
// package's entry, changed by hand, stays as it is (so that taking back every
// package of a long record costs what each one holds). The last one leaves no
// entry of the folder, not even one the record never named.
TEST_F(UnattendedRun, ATakeBackWritesOnlyTheEntriesOfWhatItChanges) {
    for (const auto& [name, file] : {std::pair{"Alpha", "cabs.ar"}, {"Bravo", "cabs_sound.ar"}}) {
        newProcess();
        writePackage(Package{
            .name = name, .totalFiles = "1", .files = std::string("File1=") + file + "\r\n"});
        quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2");
        ASSERT_EQ(s->exitCode(), 0);
    }
    auto& programs = headless::machine().programs;
    const std::wstring alpha = names::upper(ProgramKeyOf(Game, L"Alpha"));
    const std::wstring bravo = names::upper(ProgramKeyOf(Game, L"Bravo"));
    ASSERT_TRUE(programs.count(alpha));
    programs.at(alpha).displayName = L"changed by hand";
    sys::ProgramEntry stray = programs.at(alpha);
    stray.key = L"Quillet.0000000000000000";
    programs[names::upper(stray.key)] = stray;

    newProcess();
    quiet(L"/VERYSILENT /REMOVE=Bravo /DIR=C:\\Games\\MM2");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_FALSE(programs.count(bravo));
    ASSERT_TRUE(programs.count(alpha));
    EXPECT_EQ(programs.at(alpha).displayName, L"changed by hand");
    EXPECT_TRUE(programs.count(names::upper(stray.key)));

    newProcess();
    quiet(L"/VERYSILENT /REMOVE=Alpha /DIR=C:\\Games\\MM2");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_TRUE(programs.empty());
    EXPECT_FALSE(folderExists(Game + L"\\~QUILLET.REC"));
}

// The dispatch of every other command line is as it was: /prompt is an
// unknown switch, named in its box.
TEST_F(UnattendedRun, OtherCommandLinesAreDispatchedAsBefore) {
    writePackage();
    s->answer(ui::BoxAnswer::OK, L"Unknown switch '/PROMPT'.");
    s->onForm(switchesIfLoaded, [](ui::Form&) { ui::endProgram(); });
    runWith(L"/prompt");
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->boxes().size(), 1u);
}

}  // namespace
