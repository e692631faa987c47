// What an installation or a take-back will change, said before it changes
// anything: the planner behind the review pages' Changes window and /WHATIF,
// against records made here; and the words the window and the log show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/machine.h"
#include "platform/names.h"
#include "platform/text.h"
#include "setup/engine/ChangePlan.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/ProgramEntries.h"
#include "setup/pages/InstallFiles.h"
#include "setup/pages/frmARChanges.h"
#include "wizard_fixture.h"

namespace {

const std::wstring Game = L"C:\\Games\\MM2";

RecordedFile Bytes(const std::string& bytes) {
    return {static_cast<int64_t>(bytes.size()), sha256::of(bytes)};
}

RecordedTarget Put(const std::wstring& name, const std::string& bytes) {
    return {name, Bytes(bytes), false, 0, 0, {}};
}

RecordedTarget Replace(const std::wstring& name, const std::string& bytes, int keep,
                       const std::string& old) {
    return {name, Bytes(bytes), true, keep, 0x20, Bytes(old)};
}

// Downtown Cabs 1.0, then City Bus, which replaced two of its files.
InstallRecord CabsThenBus() {
    InstallRecord r{2, 3, {}};
    r.packages.push_back(
        {L"Downtown Cabs",
         L"J. Doe",
         2,
         L"2026-12-20 09:00",
         {Replace(L"cabs.ar", "cabs 1", 1, "game cabs"), Put(L"cabs_sound.ar", "sound 1"),
          Put(L"horn.ar", "horn 1"), Put(L"under.ar", "under 1"), Put(L"dropped.ar", "dropped 1"),
          Replace(L"dropped_over.ar", "over 1", 2, "game over"),
          Put(L"dropped_edited.ar", "edited 1"), Put(L"dropped_under.ar", "dropped under 1")},
         L"1.0",
         {}});
    r.packages.push_back({L"City Bus",
                          L"M. Kovacs",
                          2,
                          L"2026-12-20 10:00",
                          {Replace(L"shared.ar", "bus shared", 3, "game shared"),
                           Put(L"UNDER.AR", "bus under"), Put(L"dropped_under.ar", "bus dropped")},
                          L"",
                          {}});
    return r;
}

// The game folder as those two and the player left it: horn.ar and
// dropped_edited.ar edited by hand, midtown.ar the game's own.
Expected FolderOfCabsThenBus() {
    Expected e;
    auto set = [&](const std::wstring& name, const std::string& bytes) {
        e[names::upper(name)] = Bytes(bytes);
    };
    set(L"cabs.ar", "cabs 1");
    set(L"cabs_sound.ar", "sound 1");
    set(L"horn.ar", "the player's horn");
    set(L"under.ar", "bus under");
    set(L"dropped.ar", "dropped 1");
    set(L"dropped_over.ar", "over 1");
    set(L"dropped_edited.ar", "the player's edit");
    set(L"dropped_under.ar", "bus dropped");
    set(L"shared.ar", "bus shared");
    set(L"midtown.ar", "game midtown");
    set(L"~QUILLET.REC\\K0\\2", "game over");  // dropped_over.ar's original, kept
    return e;
}

using K = ChangeLine;
using H = TakeBackItem;

TEST(ChangePlanner, SaysWhatEachFileOfAnInstallationMeets) {
    const struct Case {
        std::string what;
        RecordedPackage package;
        std::vector<PlannedFile> files;
        bool update;
        std::vector<ChangeLine> lines;
    } cases[] = {
        {"a new package",
         {L"Trams", L"", 2, L"", {}, L"0.9", {}},
         {{L"trams.ar", Bytes("trams")},
          {L"Shared.ar", Bytes("trams shared")},
          {L"midtown.ar", Bytes("trams midtown")},
          {L"cabs.ar", Bytes("cabs 1")},
          {L"horn.ar", Bytes("trams horn")},
          {L"TRAMS.AR", Bytes("trams again")}},  // listed twice: once, the last bytes
         false,
         {{K::Added, L"trams.ar", L"", H::PutBack},
          {K::ReplacesPackage, L"Shared.ar", L"City Bus", H::PutBack},
          {K::ReplacesOriginal, L"midtown.ar", L"", H::PutBack},
          // The same bytes, replaced all the same: the record keeps the one under it.
          {K::ReplacesPackage, L"cabs.ar", L"Downtown Cabs", H::PutBack},
          {K::ReplacesChanged, L"horn.ar", L"", H::PutBack}}},
        {"an update",
         {L"Downtown Cabs", L"", 2, L"", {}, L"2.0", {}},
         {{L"cabs.ar", Bytes("cabs 2")},
          {L"CABS_SOUND.AR", Bytes("sound 1")},
          {L"horn.ar", Bytes("horn 2")},
          {L"under.ar", Bytes("under 2")},
          {L"new.ar", Bytes("new 2")}},
         true,
         {{K::ReplacesPackage, L"cabs.ar", L"Downtown Cabs", H::PutBack},  // its version 1.0's
          {K::Unchanged, L"CABS_SOUND.AR", L"", H::PutBack},
          {K::ReplacesChanged, L"horn.ar", L"", H::PutBack},
          {K::Unchanged, L"under.ar", L"City Bus", H::PutBack},  // the later one stays on top
          {K::Added, L"new.ar", L"", H::PutBack},
          {K::TakenBack, L"dropped.ar", L"", H::Remove},
          {K::TakenBack, L"dropped_over.ar", L"", H::PutBack},
          {K::TakenBack, L"dropped_edited.ar", L"", H::Changed},
          {K::TakenBack, L"dropped_under.ar", L"City Bus", H::PassedOn}}},
        {"a package of the same name in other letters is another package",
         {L"DOWNTOWN CABS", L"", 2, L"", {}, L"", {}},
         {{L"cabs.ar", Bytes("cabs 2")}},
         false,
         {{K::ReplacesPackage, L"cabs.ar", L"Downtown Cabs", H::PutBack}}},
        {"a file that is not there",
         {L"Trams", L"", 2, L"", {}, L"", {}},
         {{L"gone.ar", Bytes("trams gone")}},
         false,
         {{K::Added, L"gone.ar", L"", H::PutBack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChangePlan plan =
            PlanChanges(Game, CabsThenBus(), c.package, c.files, FolderOfCabsThenBus());
        EXPECT_EQ(plan.update, c.update);
        EXPECT_EQ(plan.oldVersion, c.update ? L"1.0" : L"");
        EXPECT_EQ(plan.lines, c.lines);
    }
}

TEST(ChangePlanner, AFolderWithoutARecordHasOnlyAddedFilesAndTheGamesOwn) {
    Expected folder;
    folder[L"CABS.AR"] = Bytes("game cabs");
    folder[L"SOUND.AR"] = std::nullopt;  // looked at: no such file
    ChangePlan plan =
        PlanChanges(Game, InstallRecord{}, {L"Downtown Cabs", L"", 2, L"", {}, {}, {}},
                    {{L"cabs.ar", Bytes("cabs 1")}, {L"sound.ar", Bytes("s")}}, folder);
    EXPECT_EQ(plan.lines,
              (std::vector<ChangeLine>{{K::ReplacesOriginal, L"cabs.ar", L"", H::PutBack},
                                       {K::Added, L"sound.ar", L"", H::PutBack}}));
}

// The words of the window and the log: what is done where, a count of each
// kind, then a line a file.
TEST(ChangePlanner, TheTextNamesTheVersionsCountsEachKindAndGivesALineAFile) {
    ChangePlan update =
        PlanChanges(Game, CabsThenBus(), {L"Downtown Cabs", L"", 2, L"", {}, L"2.0", {}},
                    {{L"cabs.ar", Bytes("cabs 2")},
                     {L"under.ar", Bytes("under 2")},
                     {L"horn.ar", Bytes("horn 2")}},
                    FolderOfCabsThenBus());
    EXPECT_EQ(ChangeText(update),
              (std::vector<std::wstring>{
                  L"Update of 'Downtown Cabs' (1.0 -> 2.0) in 'C:\\Games\\MM2'",
                  L"8 files; added: 0, replaces the game's own file: 0, replaces the file of "
                  L"another add-on: 1, replaces a file you changed: 1, unchanged: 1, taken back: 5",
                  L"cabs.ar: replaces the file of 'Downtown Cabs'",
                  L"under.ar: unchanged (the file of 'City Bus', installed later, stays; this "
                  L"version's goes under it)",
                  L"horn.ar: replaces a file you changed (kept)",
                  L"cabs_sound.ar: taken back (removed)",
                  L"dropped.ar: taken back (removed)",
                  L"dropped_over.ar: taken back (the file it replaced comes back)",
                  L"dropped_edited.ar: taken back (you changed it: it stays)",
                  L"dropped_under.ar: taken back (the file of 'City Bus', installed later, "
                  L"stays)",
              }));

    Expected folder;
    folder[L"MIDTOWN.AR"] = Bytes("game midtown");
    ChangePlan fresh = PlanChanges(Game, InstallRecord{}, {L"Trams", L"", 2, L"", {}, L"0.9", {}},
                                   {{L"midtown.ar", Bytes("trams")}}, folder);
    EXPECT_EQ(ChangeText(fresh),
              (std::vector<std::wstring>{
                  L"Installation of 'Trams' 0.9 into 'C:\\Games\\MM2'",
                  L"1 file; added: 0, replaces the game's own file: 1, replaces the file of "
                  L"another add-on: 0, replaces a file you changed: 0, unchanged: 0, taken back: 0",
                  L"midtown.ar: replaces the game's own file (kept, comes back on take-back)",
              }));
}

// A take-back's plan, as PlanTakeBack makes it, in the same words.
TEST(ChangePlanner, ATakeBackSaysWhatItPutsBackRemovesAndLeaves) {
    TakeBackPlan p{L"Downtown Cabs",
                   {{H::PutBack, L"cabs.ar", L""},
                    {H::Remove, L"cabs_sound.ar", L""},
                    {H::PassedOn, L"under.ar", L"City Bus"},
                    {H::Changed, L"horn.ar", L""},
                    {H::Lost, L"siren.ar", L""}},
                   {},
                   L""};
    EXPECT_EQ(ChangeText(TakeBackChanges(Game, p, L"1.0")),
              (std::vector<std::wstring>{
                  L"Take-back of 'Downtown Cabs' 1.0 from 'C:\\Games\\MM2'",
                  L"5 files; put back: 1, removed: 1, left: 3",
                  L"cabs.ar: put back (the file it replaced)",
                  L"cabs_sound.ar: removed (the file it added)",
                  L"under.ar: left (a later add-on, 'City Bus', replaced it)",
                  L"horn.ar: left (changed since it was installed)",
                  L"siren.ar: left as the add-on put it (the file it replaced is lost)",
              }));
}

// The scene of an update: Downtown Cabs 1.0 installed unattended, cabs.ar
// edited by the player, and version 2.0, which ships cabs.ar alone, in the
// package folder.
class FolderView : public InstallerRun {
protected:
    void SetUp() override {
        InstallerRun::SetUp();
        workers = InstallWorkers;
        InstallWorkers = 1;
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
    void quiet(const std::wstring& commandLine) {
        newProcess();
        runWith(commandLine);
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->boxes().empty());
    }
    void installVersionOne() {
        writePackage(Package{.extra = "Version=1.0\r\n"});
        quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2");
        ASSERT_EQ(s->exitCode(), 0);
        writeFile(Game + L"\\cabs.ar", "the player's own edit of cabs.ar");
        writePackage(
            Package{.totalFiles = "1", .extra = "Version=2.0\r\n", .files = "File1=cabs.ar\r\n"});
        writeFile(L"C:\\Package\\cabs.ar", arFile("cabs 2.0", 3500));
    }
    // The log's lines without their time.
    std::vector<std::wstring> logged() const {
        std::vector<std::wstring> out;
        for (const std::string& line : lines(L"C:\\Logs\\setup.log")) {
            out.push_back(text::fromUtf8(line.substr(17)));
        }
        return out;
    }
    std::vector<std::wstring> console() const {
        std::vector<std::wstring> out;
        for (const headless::ConsoleLine& line : s->console()) {
            out.push_back((line.error ? L"error: " : L"") + line.text);
        }
        return out;
    }
    int workers = 0;
};

// The entry of the installed programs list carries the version, the author's
// address and the size of the files the package put there (3000 and 5000
// bytes: 8 KiB, rounded up).
TEST_F(FolderView, TheInstalledProgramsEntryCarriesVersionAddressAndSize) {
    installVersionOne();
    const sys::ProgramEntry& e =
        headless::machine().programs.at(names::upper(ProgramKeyOf(Game, L"Downtown Cabs")));
    EXPECT_EQ(e.displayVersion, L"1.0");
    EXPECT_EQ(e.aboutAddress, L"www.example.org");
    EXPECT_EQ(e.estimatedSizeKiB, 8u);
}

// /WHATIF writes the plan to the log and changes nothing: the game folder's
// tree (names, bytes, read-only marks) and the list of installed programs are
// as they were, and no lock, work or record folder is made.
TEST_F(FolderView, WhatIfWritesThePlanAndChangesNothing) {
    const Snapshot fresh = StateOf(host(Game));
    writePackage(Package{.extra = "Version=1.0\r\n"});
    quiet(L"/VERYSILENT /WHATIF /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_EQ(StateOf(host(Game)), fresh);
    EXPECT_TRUE(headless::machine().programs.empty());
    std::vector<std::wstring> log = logged();
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(std::vector<std::wstring>(log.begin() + 1, log.end()),
              (std::vector<std::wstring>{
                  L"Planning the installation of 'Downtown Cabs' (2 files) into 'C:\\Games\\MM2'",
                  L"Installation of 'Downtown Cabs' 1.0 into 'C:\\Games\\MM2'",
                  L"2 files; added: 1, replaces the game's own file: 1, replaces the file of "
                  L"another add-on: 0, replaces a file you changed: 0, unchanged: 0, taken back: 0",
                  L"cabs.ar: replaces the game's own file (kept, comes back on take-back)",
                  L"cabs_sound.ar: added",
                  L"Nothing was changed (/WHATIF).",
                  L"Ended with exit code 0",
              }));

    installVersionOne();
    MakeReadOnly(host(Game + L"\\cabs_sound.ar"));
    const Snapshot installed = StateOf(host(Game));
    const auto programs = headless::machine().programs;
    quiet(L"/VERYSILENT /WHATIF /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_EQ(StateOf(host(Game)), installed);
    EXPECT_EQ(headless::machine().programs, programs);
    log = logged();
    const std::vector<std::wstring> plan = {
        L"Update of 'Downtown Cabs' (1.0 -> 2.0) in 'C:\\Games\\MM2'",
        L"2 files; added: 0, replaces the game's own file: 0, replaces the file of another "
        L"add-on: 0, replaces a file you changed: 1, unchanged: 0, taken back: 1",
        L"cabs.ar: replaces a file you changed (kept)",
        L"cabs_sound.ar: taken back (removed)",
    };
    EXPECT_NE(std::search(log.begin(), log.end(), plan.begin(), plan.end()), log.end());

    // The take-back's plan, the same way.
    quiet(L"/REMOVE=\"Downtown Cabs\" /WHATIF /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_EQ(StateOf(host(Game)), installed);
    EXPECT_EQ(headless::machine().programs, programs);
    log = logged();
    const std::vector<std::wstring> takeBack = {
        L"Take-back of 'Downtown Cabs' 1.0 from 'C:\\Games\\MM2'",
        L"2 files; put back: 0, removed: 1, left: 1",
        L"cabs.ar: left (changed since it was installed)",
        L"cabs_sound.ar: removed (the file it added)",
        L"Nothing was changed (/WHATIF).",
    };
    EXPECT_NE(std::search(log.begin(), log.end(), takeBack.begin(), takeBack.end()), log.end());
}

// A run that did not finish leaves a half state: /WHATIF says so, ends with
// the error report's code and settles nothing.
TEST_F(FolderView, WhatIfOverAnUnfinishedRunSaysSoAndChangesNothing) {
    installVersionOne();
    makeFolder(WorkFolderOf(Game));
    writeFile(JournalPathOf(Game), "a journal");
    const Snapshot before = StateOf(host(Game));
    for (const std::wstring line :
         {L"/VERYSILENT /WHATIF /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log",
          L"/REMOVE=* /WHATIF /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log"}) {
        SCOPED_TRACE(text::toUtf8(line));
        quiet(line);
        EXPECT_EQ(s->exitCode(), 2);
        EXPECT_EQ(StateOf(host(Game)), before);
        EXPECT_NE(logged().at(logged().size() - 2).find(L"is under way or did not finish"),
                  std::wstring::npos);
    }
}

// `setup.exe list`: each package with its version and date, then each file's
// stack from the game's own up to the package whose file is there, with the
// player's edits marked; it changes nothing, and says why it lists nothing.
TEST_F(FolderView, ListShowsEachFilesStackAndTheEditsByHand) {
    writePackage(Package{.extra = "Version=1.0\r\n"});
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2");
    writePackage(Package{.name = "City Bus",
                         .author = "M. Kovacs",
                         .totalFiles = "1",
                         .files = "File1=cabs_sound.ar\r\n"});
    writeFile(L"C:\\Package\\cabs_sound.ar", arFile("bus sound", 900));
    quiet(L"/VERYSILENT /DIR=C:\\Games\\MM2");
    writeFile(Game + L"\\cabs.ar", "the player's own edit of cabs.ar");
    const Snapshot before = StateOf(host(Game));
    const std::vector<std::wstring> listing = {
        L"Add-ons recorded in 'C:\\Games\\MM2', in the order they were installed:",
        L"  'Downtown Cabs' 1.0 by J. Doe, installed 2026-12-21 10:00",
        L"  'City Bus' by M. Kovacs, installed 2026-12-21 10:00",
        L"Files, from the game's own up to the add-on whose file is there now:",
        L"  cabs.ar: the game's own file -> 'Downtown Cabs' 1.0 (changed by hand since)",
        L"  cabs_sound.ar: 'Downtown Cabs' 1.0 -> 'City Bus'",
    };
    quiet(L"list \"C:\\Games\\MM2\"");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_EQ(console(), listing);
    EXPECT_EQ(StateOf(host(Game)), before);

    quiet(L"/LIST /DIR=C:\\Games\\MM2 /LOG=C:\\Logs\\setup.log");
    EXPECT_EQ(s->exitCode(), 0);
    std::vector<std::wstring> log = logged();
    EXPECT_NE(std::search(log.begin(), log.end(), listing.begin(), listing.end()), log.end());
    EXPECT_EQ(log.back(), L"Ended with exit code 0");
    EXPECT_EQ(StateOf(host(Game)), before);

    const struct {
        std::wstring line;
        int code;
        std::wstring said;
    } refused[] = {
        {L"LIST", 8, L"error: Name the game folder to list: setup.exe list \"<game folder>\""},
        {L"list C:\\Games\\MM3", 8, L"error: The game folder 'C:\\Games\\MM3' is not there."},
        {L"list C:\\Package", 6,
         L"error: No add-on that the installer installed is recorded in 'C:\\Package'."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(text::toUtf8(c.line));
        quiet(c.line);
        EXPECT_EQ(s->exitCode(), c.code);
        EXPECT_EQ(console(), std::vector<std::wstring>{c.said});
    }

    // The program in the record folder lists the game folder around it.
    newProcess();
    s->setExeFolder(Game + L"\\~QUILLET.REC");
    runWith(L"list");
    EXPECT_EQ(s->exitCode(), 0);
    EXPECT_EQ(console(), listing);

    // A half state is not listed.
    makeFolder(WorkFolderOf(Game));
    writeFile(JournalPathOf(Game), "a journal");
    quiet(L"list C:\\Games\\MM2");
    EXPECT_EQ(s->exitCode(), 2);
    ASSERT_EQ(console().size(), 1u);
    EXPECT_NE(console()[0].find(L"is under way or did not finish"), std::wstring::npos);
}

// The review page's Changes window: the plan of the installation the page sums
// up, read-only, with nothing changed; OK brings the review page back as it was.
class ChangesWindow : public WizardRun {
protected:
    void furnishMachine() override {
        WizardRun::furnishMachine();
        writeFile(Game + L"\\MIDTOWN2.exe", "game");
        writeFile(Game + L"\\cabs.ar", "the game's own cabs.ar");
    }
};

ui::Form* changesWindow() {
    return frmARChanges.ifLoaded();
}

TEST_F(ChangesWindow, TheReviewPagesButtonShowsThePlanAndOkBringsThePageBack) {
    writePackage(Package{.extra = "Version=1.0\r\n"});
    s->setCommandLine(L"/VERYSILENT /DIR=C:\\Games\\MM2");
    s->run(Main);
    ASSERT_EQ(s->exitCode(), 0);
    writeFile(Game + L"\\cabs.ar", "the player's own edit of cabs.ar");
    writePackage(
        Package{.totalFiles = "1", .extra = "Version=2.0\r\n", .files = "File1=cabs.ar\r\n"});
    const Snapshot before = StateOf(host(Game));

    newProcess();
    roadToReview(Game);
    std::wstring summary, shown;
    s->onForm(reviewPage, [&](ui::Form& f) {
        summary = static_cast<FrmAR4&>(f).txtSettings.text();
        static_cast<FrmAR4&>(f).cmdChanges.click();
    });
    s->onForm(changesWindow, [&](ui::Form& f) {
        auto& w = static_cast<FrmARChanges&>(f);
        EXPECT_FALSE(frmAR4->visible());
        EXPECT_TRUE(w.txtChanges.readOnly);
        EXPECT_EQ(w.cmdNext.caption(), L"&OK");
        EXPECT_FALSE(w.cmdCancel.visible());
        shown = w.txtChanges.text();
        w.pressEnter();
    });
    s->onForm(reviewPage, [&](ui::Form& f) {
        EXPECT_TRUE(f.visible());
        EXPECT_EQ(static_cast<FrmAR4&>(f).txtSettings.text(), summary);
        ui::endProgram();
    });
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(summary,
              L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. Doe\r\nDestination Folder: "
              L"C:\\Games\\MM2\r\nTotal Files to install: 1");
    EXPECT_EQ(shown,
              L"Update of 'Downtown Cabs' (1.0 -> 2.0) in 'C:\\Games\\MM2'\r\n"
              L"2 files; added: 0, replaces the game's own file: 0, replaces the file of another "
              L"add-on: 0, replaces a file you changed: 1, unchanged: 0, taken back: 1\r\n"
              L"cabs.ar: replaces a file you changed (kept)\r\n"
              L"cabs_sound.ar: taken back (removed)");
    EXPECT_EQ(StateOf(host(Game)), before);
}

// What the window says when it cannot say what will change: an earlier run
// did not finish (the installation undoes it first).
TEST_F(ChangesWindow, AnUnfinishedRunIsSaidInsteadOfAPlan) {
    writePackage();
    makeFolder(WorkFolderOf(Game));
    writeFile(JournalPathOf(Game), "a journal");
    const Snapshot before = StateOf(host(Game));
    roadToReview(Game);
    s->click(reviewPage, "cmdChanges");
    std::wstring shown;
    s->onForm(changesWindow, [&](ui::Form& f) {
        shown = static_cast<FrmARChanges&>(f).txtChanges.text();
        ui::endProgram();
    });
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(shown,
              L"An installation or a take-back into 'C:\\Games\\MM2' is under way or did not "
              L"finish: the installation finishes or undoes it first, so what it will change can "
              L"be said only after that.");
    EXPECT_EQ(StateOf(host(Game)), before);
}

}  // namespace
