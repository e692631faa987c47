// The file installation engine and its transaction: what arrives in the game
// folder, what the progress page shows, and that an installation that stops
// leaves the game folder exactly as it found it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>

#include "platform/headless/machine.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/InstallTransaction.h"
#include "setup/engine/Links.h"
#include "setup/pages/InstallFiles.h"
#include "wizard_fixture.h"

namespace {

using ui::BoxAnswer;

// The engine on its own: the review page is up with the settings the start-up
// and the destination page would have left, and the user presses Install.
class Engine : public WizardRun {
protected:
    // One worker, so that the page shows the entries in their order and the k-th
    // change to the disk is the same in every run.
    void SetUp() override {
        WizardRun::SetUp();
        workers = InstallWorkers;
        InstallWorkers = 1;
    }
    void TearDown() override {
        InstallWorkers = workers;
        WizardRun::TearDown();
    }
    void furnishMachine() override {
        WizardRun::furnishMachine();
        makeFolder(Dest);
    }
    int workers = 1;
    void settle(const Package& p) {
        writePackage(p);
        remember(p);
    }
    // The settings of the package as the start-up and the destination page leave them.
    void remember(const Package& p) {
        State.PackageName = text::fromUtf8(*p.name);
        State.Author = L"J. Doe";
        State.GameType = 2;
        State.GameName = L"Midtown Madness 2";
        State.TotalFiles = static_cast<int16_t>(std::stoi(*p.totalFiles));
        State.DestinationFolder = Dest;
    }
    // Install, then Finish once the finish page is up; records every status and
    // details text the progress page showed, and its bar. With `report`, the
    // installation is expected to end in a box that contains it instead.
    void install(const std::wstring& report = L"") {
        s->click(reviewPage, "cmdNext");
        if (!report.empty()) {
            s->answer(BoxAnswer::OK, report);
            s->run([] { frmAR4->show(); });
            return;
        }
        s->when(
            "finish page",
            [this] {
                if (FrmAR5a* p = frmAR5a.ifLoaded()) {
                    barMax = p->pgbStatus.max();
                    barValue = p->pgbStatus.value();
                }
                return frmAR6.ifLoaded() && frmAR6->visible();
            },
            [] { frmAR6->cmdNext.click(); });
        s->run([] { frmAR4->show(); });
        status = s->captionsOf("frmAR5a.lblStatus");
        details = s->captionsOf("frmAR5a.lblDetails");
    }
    std::string package(const std::wstring& name) { return readFile(L"C:\\Package\\" + name); }

    const std::wstring Dest = L"C:\\Games\\MM2";
    std::vector<std::wstring> status, details;
    int barMax = -1, barValue = -1;
};

TEST_F(Engine, CopiesEveryEntryByteForByteAndShowsEachFile) {
    settle({.totalFiles = "3",
            .files = "File1=cabs.ar\r\nFile2=sub\\big.ar\r\nFile3=cabs_sound.ar\r\n"});
    writeFile(L"C:\\Package\\sub\\big.ar", arFile("big", 1'234'567));
    makeFolder(Dest + L"\\sub");
    writeFile(Dest + L"\\cabs_sound.ar", "old");
    install();

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(gameFiles(host(Dest)), (Snapshot{{"cabs.ar", package(L"cabs.ar")},
                                               {"sub", "<folder>"},
                                               {"sub/big.ar", package(L"sub\\big.ar")},
                                               {"cabs_sound.ar", package(L"cabs_sound.ar")}}));
    EXPECT_EQ(status, (std::vector<std::wstring>{L"Preparing to install...",
                                                 L"Status: Installing 'Downtown Cabs'"}));
    EXPECT_EQ(details, (std::vector<std::wstring>{
                           L"Details:\r\nFile: C:\\Package\\cabs.ar\r\nSize (bytes): 3000",
                           L"Details:\r\nFile: C:\\Package\\sub\\big.ar\r\nSize (bytes): 1234567",
                           L"Details:\r\nFile: C:\\Package\\cabs_sound.ar\r\nSize (bytes): 5000"}));
    EXPECT_EQ(barMax, 3);
    EXPECT_EQ(barValue, 3);
    EXPECT_EQ(State.CurrentFileIndex, 4);
    EXPECT_EQ(State.CurrentSource, L"C:\\Package\\cabs_sound.ar");
    // The review page goes before the first file, the progress page after the finish page shows.
    std::string t = s->transcriptText();
    EXPECT_LT(t.find("show frmAR5a"), t.find("unload frmAR4"));
    EXPECT_LT(t.find("unload frmAR4"), t.find("show frmAR6"));
    EXPECT_LT(t.find("show frmAR6"), t.find("unload frmAR5a"));
}

// The number of passes is the one loaded at start-up; the bar's maximum is read
// from the file again, and the bar is full at the end either way.
TEST_F(Engine, PassesFollowTheStartUpCountAndTheBarFollowsTheFile) {
    settle({.totalFiles = "5", .files = "File1=cabs.ar\r\nFile2=cabs_sound.ar\r\n"});
    State.TotalFiles = 1;
    install();
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(gameFiles(host(Dest)), (Snapshot{{"cabs.ar", package(L"cabs.ar")}}));
    EXPECT_EQ(barMax, 5);
    EXPECT_EQ(barValue, 5);
}

TEST_F(Engine, NoEntriesGoesStraightToTheFinishPage) {
    settle({.totalFiles = "0", .files = ""});
    install();
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(status, (std::vector<std::wstring>{L"Preparing to install..."}));
    EXPECT_EQ(barMax, 0);
    EXPECT_EQ(State.CurrentFileIndex, 1);
    EXPECT_TRUE(snapshot(host(Dest)).empty());
}

// With nothing to install nothing is written: no lock, no work folder, no record,
// so neither a game folder that cannot be written (its first change fails) nor a
// file named like the work folder keeps the package from the finish page.
TEST_F(Engine, NoEntriesReachTheFinishPageInAFolderThatCannotBeWrittenOrHoldsTheWorkFolderName) {
    for (bool planted : {false, true}) {
        SCOPED_TRACE(planted ? "a file ~QUILLET.TMP" : "no change can be made");
        freshMachine();
        settle({.totalFiles = "0", .files = ""});
        if (planted) writeFile(Dest + L"\\~QUILLET.TMP", "the player's own file");
        const Snapshot before = snapshot(host(Dest));
        if (!planted) headless::machine().faults.failAt = 1;
        install();
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->boxes().empty());
        EXPECT_EQ(s->exitCode(), ExitFinished);
        EXPECT_EQ(status, (std::vector<std::wstring>{L"Preparing to install..."}));
        EXPECT_EQ(headless::machine().faults.changes, 0);
        EXPECT_EQ(snapshot(host(Dest)), before);
    }
}

// An entry that would read from outside the package or write outside the game
// folder stops the installation before anything is copied.
TEST_F(Engine, AnEntryThatLeavesItsFolderIsRefusedBeforeAnythingIsCopied) {
    const char* bad[] = {"..\\cabs.ar",
                         "C:\\Windows\\win.ini",
                         "\\\\server\\share\\x.ar",
                         "sub\\..\\..\\x.ar",
                         "CON",
                         "nul.ar",
                         "COM1.txt",
                         "cabs.ar.",
                         "",
                         "c:cabs.ar",
                         "~QUILLET.LCK"};
    for (const char* entry : bad) {
        SCOPED_TRACE(entry);
        freshMachine();
        writeFile(Dest + L"\\cabs.ar", "the player's own file");
        settle({.totalFiles = "3",
                .files = std::string("File1=cabs.ar\r\nFile2=cabs_sound.ar\r\n"
                                     "File3=") +
                         entry + "\r\n"});
        Snapshot before = snapshot(host(Dest));
        install(L"The package entry File3 ('" + text::fromUtf8(entry) + L"') was refused: ");

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitErrorReport);
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 31001");
        EXPECT_NE(s->boxes()[0].box.text.find(L"Nothing has been installed"), std::wstring::npos);
        EXPECT_EQ(snapshot(host(Dest)), before);
        EXPECT_EQ(count("show frmAR6"), 0);
    }
}

// A failure half-way puts back what was replaced and removes what was added, and
// the report names the file and the reason.
TEST_F(Engine, AFailureHalfWayLeavesTheGameFolderAsItWas) {
    struct Case {
        const char* why;
        std::string third;  // the third entry
        std::function<void()> arrange;
        const wchar_t* reported;
    } cases[] = {
        {"source missing", "missing.ar", [] {},
         L"The package file 'C:\\Package\\missing.ar' is missing: the package is not complete.\r\n"
         L"Nothing has been installed. The game folder is as it was before. Get the whole "
         L"package again, from where you downloaded it."},
        {"target is a folder", "cabs_sound.ar", [this] { makeFolder(Dest + L"\\cabs_sound.ar"); },
         L"The installer could not install 'C:\\Package\\cabs_sound.ar': 'C:\\Games\\MM2\\"
         L"cabs_sound.ar' is a folder, where the package puts a file: move the folder out of the "
         L"game folder, and start the installer again.\r\nNothing has been installed. The game "
         L"folder is as it was before.\r\n"},
        {"destination subfolder missing", "sub\\x.ar",
         [this] { writeFile(L"C:\\Package\\sub\\x.ar", "x"); },
         L"The installer could not install 'C:\\Package\\sub\\x.ar': The game folder has no "
         L"folder 'sub': is it the folder of the game that the add-on is for?\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        freshMachine();
        writeFile(Dest + L"\\cabs.ar", "the player's own cabs.ar");
        writeFile(Dest + L"\\MIDTOWN2.exe", "game");
        settle({.totalFiles = "3",
                .files = "File1=cabs.ar\r\nFile2=new.ar\r\nFile3=" + c.third + "\r\n"});
        writeFile(L"C:\\Package\\new.ar", arFile("new", 100));
        c.arrange();
        Snapshot before = snapshot(host(Dest));
        install(L"The game folder is as it was before");

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitErrorReport);
        ASSERT_EQ(s->boxes().size(), 1u);
        const std::wstring& text = s->boxes()[0].box.text;
        EXPECT_NE(text.find(c.reported), std::wstring::npos) << text::toUtf8(text);
        EXPECT_EQ(snapshot(host(Dest)), before);
        EXPECT_EQ(count("show frmAR6"), 0);
    }
}

// What the report says when the game folder, or a folder in it, is not there.
TEST_F(Engine, AMissingFolderIsNamedAsSuch) {
    struct Case {
        std::string entry;
        std::function<void()> arrange;
        const wchar_t* said;
    } cases[] = {
        {"sub\\x.ar", [] {}, L"The game folder has no folder 'sub'"},
        {"x.ar", [this] { std::filesystem::remove_all(host(Dest)); },
         L"The game folder 'C:\\Games\\MM2' is no longer there: it was moved, renamed or "
         L"removed, or its drive was disconnected.\r\nNothing has been changed. Check where the "
         L"game is, and start the installer again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        freshMachine();
        settle({.totalFiles = "1", .files = "File1=" + c.entry + "\r\n"});
        writeFile(L"C:\\Package\\" + text::fromUtf8(c.entry), "x");
        c.arrange();
        install(c.said);
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(count("show frmAR6"), 0);
    }
}

// A file where the installer makes its work or record folder: error 58, as the
// real exe reports it (e2e file_in_place_of_the_installers_folder), and the game
// folder stays as it was.
TEST_F(Engine, AFileInPlaceOfTheInstallersFolderIsError58) {
    for (const wchar_t* name : {L"~QUILLET.TMP", L"~QUILLET.REC"}) {
        SCOPED_TRACE(text::toUtf8(name));
        freshMachine();
        settle({.totalFiles = "1", .files = "File1=x.ar\r\n"});
        writeFile(L"C:\\Package\\x.ar", "x");
        writeFile(Dest + L"\\" + name, "the player's own file");
        const Snapshot was = StateOf(host(Dest));
        install(L"Error ID: 58");
        EXPECT_EQ(s->failure(), "");
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 58");
        EXPECT_EQ(s->exitCode(), ExitErrorReport);
        EXPECT_EQ(StateOf(host(Dest)), was);
    }
}

TEST_F(Engine, APackageNamedLikeTheDemoInOtherLetterCaseInstalls) {
    settle({.name = "quillet demo"});
    install();
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(gameFiles(host(Dest)).size(), 2u);
    EXPECT_TRUE(s->ticksOf("tmrDemo").empty());
}

// The transaction on its own, on a folder of the virtual machine.
class Transaction : public WizardRun {
protected:
    void SetUp() override {
        WizardRun::SetUp();
        writeFile(L"C:\\Src\\a", "new a");
        writeFile(L"C:\\Src\\b", "new b");
        writeFile(L"C:\\Dest\\a", "old a");
        writeFile(L"C:\\Dest\\keep", "kept");
        before = snapshot(host(L"C:\\Dest"));
    }
    // The whole work, as the engine runs it.
    sys::Status run(InstallTransaction& t) {
        if (sys::Status st = t.start(); !st.ok()) return st;
        std::vector<InstallTransaction::News> news;
        while (t.next(news)) {
        }
        return t.finish();
    }
    Snapshot before;
};

TEST_F(Transaction, CommitKeepsTheNewFilesAndLeavesNoBackupOrTemporaryFile) {
    InstallTransaction t(L"C:\\Dest", L"Test");
    ASSERT_TRUE(t.prepare({{L"C:\\Src\\a", L"a"}, {L"C:\\Src\\b", L"b"}}).ok());
    ASSERT_TRUE(run(t).ok());
    ASSERT_TRUE(t.commit().ok());
    ASSERT_TRUE(t.cleanUp().ok());
    EXPECT_EQ(gameFiles(host(L"C:\\Dest")),
              (Snapshot{{"a", "new a"}, {"b", "new b"}, {"keep", "kept"}}));
}

TEST_F(Transaction, RollBackRestoresReplacedFilesAndRemovesAddedOnes) {
    InstallTransaction t(L"C:\\Dest", L"Test", 3);
    // The same target twice: the entries arrive in their order.
    ASSERT_TRUE(
        t.prepare({{L"C:\\Src\\a", L"a"}, {L"C:\\Src\\b", L"b"}, {L"C:\\Src\\b", L"a"}}).ok());
    ASSERT_TRUE(run(t).ok());
    EXPECT_EQ(readFile(L"C:\\Dest\\a"), "new b");
    EXPECT_TRUE(t.rollBack().empty());
    EXPECT_EQ(snapshot(host(L"C:\\Dest")), before);
}

TEST_F(Transaction, AFailedCopyLeavesTheTargetAsItWas) {
    {
        InstallTransaction t(L"C:\\Dest", L"Test");
        EXPECT_FALSE(t.prepare({{L"C:\\Src\\a", L"b"}, {L"C:\\Src\\missing", L"a"}}).ok());
        EXPECT_EQ(t.failedEntry(), 1);
    }
    makeFolder(L"C:\\Dest\\dir");
    InstallTransaction t(L"C:\\Dest", L"Test");
    sys::Status st = t.prepare({{L"C:\\Src\\a", L"dir"}});
    EXPECT_EQ(st.description(),
              L"'C:\\Dest\\dir' is a folder, where the package puts a file: move the folder out "
              L"of the game folder, and start the installer again");
    EXPECT_EQ(snapshot(host(L"C:\\Dest")),
              (Snapshot{{"a", "old a"}, {"dir", "<folder>"}, {"keep", "kept"}}));
}

// The engine's own names are counted in its work folder; the player's files that
// look like them are neither used nor touched.
TEST_F(Transaction, WorkNamesNeverMeetThePlayersFiles) {
    for (const wchar_t* name : {L"~qi1.tmp", L"~qi1.bak", L"N1", L"K0", L"JOURNAL"}) {
        writeFile(L"C:\\Dest\\" + std::wstring(name), "the player's");
    }
    before = snapshot(host(L"C:\\Dest"));
    InstallTransaction t(L"C:\\Dest", L"Test");
    ASSERT_TRUE(t.prepare({{L"C:\\Src\\a", L"a"}, {L"C:\\Src\\b", L"b"}}).ok());
    ASSERT_TRUE(run(t).ok());
    ASSERT_TRUE(t.commit().ok());
    ASSERT_TRUE(t.cleanUp().ok());
    Snapshot after = before;
    after["a"] = "new a";
    after["b"] = "new b";
    EXPECT_EQ(gameFiles(host(L"C:\\Dest")), after);
}

// An existing target keeps its name on the disk, as a copy over it would.
TEST_F(Transaction, AReplacedTargetKeepsItsNameOnTheDisk) {
    InstallTransaction t(L"C:\\Dest", L"Test");
    ASSERT_TRUE(t.prepare({{L"C:\\Src\\b", L"A"}}).ok());
    ASSERT_TRUE(run(t).ok());
    ASSERT_TRUE(t.commit().ok());
    ASSERT_TRUE(t.cleanUp().ok());
    EXPECT_EQ(gameFiles(host(L"C:\\Dest")), (Snapshot{{"a", "new b"}, {"keep", "kept"}}));
}

// A target is the file on the disk whose name differs from the entry's only in
// letter case, as Windows has it beyond ASCII too.
TEST_F(Transaction, AnEntryInOtherLettersReplacesTheFileOnTheDisk) {
    const struct {
        const wchar_t* onDisk;
        const wchar_t* entry;
    } cases[] = {{L"такси.ar", L"ТАКСИ.AR"}, {L"œuvre.ar", L"ŒUVRE.AR"}, {L"ÿ.ar", L"Ÿ.AR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.entry));
        writeFile(L"C:\\Dest\\" + std::wstring(c.onDisk), "old");
        Snapshot want = gameFiles(host(L"C:\\Dest"));
        want[text::toUtf8(c.onDisk)] = "new b";
        // A package of its own each: one of the same name would be an update,
        // which takes back the file the one before put there.
        InstallTransaction t(L"C:\\Dest", std::wstring(L"Test ") + c.entry);
        ASSERT_TRUE(t.prepare({{L"C:\\Src\\b", c.entry}}).ok());
        ASSERT_TRUE(run(t).ok());
        ASSERT_TRUE(t.commit().ok());
        ASSERT_TRUE(t.cleanUp().ok());
        EXPECT_EQ(gameFiles(host(L"C:\\Dest")), want);
    }
}

// A reinstall keeps an old file for each file it replaces, in several keep
// folders; after the commit the workers remove them all, and a removal that fails
// leaves the installed files in place and the rest to the next installation.
TEST_F(Transaction, AReinstallRemovesEveryKeptOldFileAfterTheCommit) {
    constexpr int Files = 300;  // three keep folders
    std::vector<InstallTransaction::Entry> entries;
    Snapshot want = before;
    for (int i = 0; i < Files; ++i) {
        std::wstring name = L"f" + text::dec(i);
        writeFile(L"C:\\Src\\" + name, "new " + std::to_string(i));
        writeFile(L"C:\\Dest\\" + name, "old " + std::to_string(i));
        entries.push_back({L"C:\\Src\\" + name, name});
        want[text::toUtf8(name)] = "new " + std::to_string(i);
    }
    for (long failing : {0L, 1L, 150L, 299L}) {  // the removal that fails, 0: none
        SCOPED_TRACE("removal " + std::to_string(failing) + " fails");
        for (int i = 0; i < Files; ++i) {
            writeFile(L"C:\\Dest\\f" + text::dec(i), "old " + std::to_string(i));
        }
        InstallTransaction t(L"C:\\Dest", L"Test", 4);
        ASSERT_TRUE(t.prepare(entries).ok());
        ASSERT_TRUE(run(t).ok());
        ASSERT_TRUE(t.commit().ok());
        if (failing) failChange(failing);
        sys::Status cleaned = t.cleanUp();
        headless::machine().faults.failAt = 0;
        EXPECT_EQ(cleaned.ok(), failing == 0) << text::toUtf8(cleaned.description());
        if (!cleaned.ok()) {
            EXPECT_EQ(RecoverFolder(L"C:\\Dest").outcome, ::Recovery::Cleared);
        }
        EXPECT_EQ(gameFiles(host(L"C:\\Dest")), want);
    }
}

// ---------------------------------------------------------------------------
// What a kill, a failing disk and read-only files leave behind.

// StateOf without the installer's record folder: the game's own files.
Snapshot GameStateOf(const std::filesystem::path& folder) {
    Snapshot out = StateOf(folder);
    std::erase_if(out, [](const auto& e) { return e.first.starts_with("~QUILLET.REC"); });
    return out;
}

// The record that the game folder's record folder holds.
InstallRecord RecordOf(const std::wstring& folder) {
    InstallRecord record;
    std::wstring why;
    EXPECT_EQ(ReadRecord(folder, record, why), RecordState::Read) << text::toUtf8(why);
    return record;
}

// A package that adds files, replaces files (one of them read-only), writes into
// a subfolder, installs a read-only package file and names one target twice,
// into a game folder that also holds the player's own files.
class Recovery : public Engine {
protected:
    void arrange() {
        freshMachine();
        makeFolder(Dest + L"\\sub");
        writeFile(Dest + L"\\cabs.ar", "the player's old cabs.ar");
        writeFile(Dest + L"\\locked.ar", "an old read-only file");
        MakeReadOnly(host(Dest + L"\\locked.ar"));
        writeFile(Dest + L"\\sub\\old.ar", "an old file in a subfolder");
        writeFile(Dest + L"\\MIDTOWN2.exe", "game");
        settle(cabs);
        for (const wchar_t* name :
             {L"cabs.ar", L"new.ar", L"locked.ar", L"sub\\old.ar", L"sealed.ar"}) {
            writeFile(L"C:\\Package\\" + std::wstring(name), "package " + text::toUtf8(name));
        }
        MakeReadOnly(host(L"C:\\Package\\sealed.ar"));
        if (recorded) {
            recordIntegrity(L"readme.txt", {L"cabs.ar", L"new.ar", L"locked.ar", L"sub\\old.ar",
                                            L"sealed.ar", L"cabs.ar"});
        }
    }

    // Presses Install with the file layer's seam set, and then Finish if the run
    // gets there. A failure is expected to show a box, which gets OK.
    void installWith(headless::Faults faults) {
        headless::machine().faults = faults;
        headless::machine().noHardLinks = fat;
        s->click(reviewPage, "cmdNext");
        if (faults.failAt) s->answer(BoxAnswer::OK);
        if (faults.ignoreAt) s->okEveryBox();
        s->when(
            "finish page", [] { return frmAR6.ifLoaded() && frmAR6->visible(); },
            [] { frmAR6->cmdNext.click(); });
        s->run([] { frmAR4->show(); });
        ASSERT_EQ(s->failure(), "");
    }

    bool journalThere() { return std::filesystem::exists(host(JournalPathOf(Dest))); }

    // The game folder before and after a whole installation, and the number of
    // changes the installation makes.
    void measure() {
        arrange();
        before = StateOf(host(Dest));
        installWith({});
        ASSERT_TRUE(s->boxes().empty()) << text::toUtf8(s->boxes()[0].box.text);
        after = StateOf(host(Dest));
        changes = headless::machine().faults.changes;
        ASSERT_GT(changes, 10);
    }

    // A kill after each change the installation makes: the next run undoes it.
    void killAtEveryChange() {
        for (long k = 1; k <= changes; ++k) {
            SCOPED_TRACE("killed after change " + std::to_string(k));
            arrange();
            installWith({.stopAfter = k});
            ASSERT_TRUE(s->killed());
            Snapshot left = StateOf(host(Dest));
            bool unfinished = journalThere();
            newProcess();
            ::Recovery r = RecoverFolder(Dest);
            EXPECT_TRUE(r.outcome == ::Recovery::Undone || r.outcome == ::Recovery::Cleared ||
                        r.outcome == ::Recovery::Nothing)
                << r.outcome;
            Snapshot now = StateOf(host(Dest));
            if (unfinished) {
                // Undone, or committed (its record written) and then finished.
                EXPECT_TRUE(now == before || now == after);
                EXPECT_EQ(r.packageName, L"Downtown Cabs");
            } else {
                // No journal: nothing was changed yet, or the installation was complete;
                // recovery only takes away the work folder.
                // The game's files are as the kill left them: recovery takes away
                // the work folder and finishes the record folder, nothing more.
                EXPECT_TRUE(now == before || now == after);
                auto game = [](Snapshot s) {
                    std::erase_if(s,
                                  [](const auto& e) { return e.first.starts_with("~QUILLET."); });
                    return s;
                };
                EXPECT_EQ(game(now), game(left));
            }
        }
    }

    // A failure of each change the installation makes: it is rolled back.
    void failAtEveryChange() {
        for (long k = 1; k <= changes; ++k) {
            SCOPED_TRACE("change " + std::to_string(k) + " fails");
            arrange();
            installWith({.failAt = k});
            ASSERT_EQ(s->boxes().size(), 1u);
            const std::wstring& text = s->boxes()[0].box.text;
            if (s->boxes()[0].box.title == L"Quillet 2.0") {
                // The installation was final; only its work folder could not go.
                EXPECT_NE(text.find(L"The files are installed"), std::wstring::npos);
                newProcess();
                EXPECT_EQ(RecoverFolder(Dest).outcome, ::Recovery::Cleared);
                EXPECT_EQ(StateOf(host(Dest)), after);
            } else {
                EXPECT_NE(text.find(L"The game folder is as it was before"), std::wstring::npos)
                    << text::toUtf8(text);
                // The report names the real file and target, never a work file.
                EXPECT_EQ(text.find(WorkFolderName), std::wstring::npos) << text::toUtf8(text);
                EXPECT_EQ(StateOf(host(Dest)), before);
            }
        }
    }

    const Package cabs{.totalFiles = "6",
                       .files =
                           "File1=cabs.ar\r\nFile2=new.ar\r\nFile3=locked.ar\r\n"
                           "File4=sub\\old.ar\r\nFile5=sealed.ar\r\nFile6=cabs.ar\r\n"};
    Snapshot before, after;
    long changes = 0;
    bool fat = false;       // the game folder's volume has no hard links
    bool recorded = false;  // the package records its files (section Integrity)
};

TEST_F(Recovery, AWholeInstallationHasThePackagesFilesAndAttributesAndNothingElse) {
    measure();
    Snapshot want = before;
    want["cabs.ar"] = package(L"cabs.ar");
    want["new.ar"] = package(L"new.ar");
    want["locked.ar"] = package(L"locked.ar");  // replaced, and no longer read-only
    want["sub/old.ar"] = package(L"sub\\old.ar");
    want["sealed.ar"] = package(L"sealed.ar") + " (read-only)";
    std::erase_if(after, [](const auto& e) { return e.first.starts_with("~QUILLET.REC"); });
    EXPECT_EQ(after, want);
    // The record: the package, what it put in place, and each file it replaced,
    // kept with its attributes, size and digest.
    InstallRecord record = RecordOf(Dest);
    ASSERT_EQ(record.packages.size(), 1u);
    const RecordedPackage& p = record.packages[0];
    EXPECT_EQ(p.name, L"Downtown Cabs");
    EXPECT_EQ(p.author, L"J. Doe");
    EXPECT_EQ(p.game, 2);
    EXPECT_EQ(p.time, L"2026-12-21 10:00");
    struct Want {
        const wchar_t* name;
        const char* old;  // nullptr: nothing was there
        uint32_t attributes;
    } targets[] = {{L"cabs.ar", "the player's old cabs.ar", sys::attrArchive},
                   {L"new.ar", nullptr, 0},
                   {L"locked.ar", "an old read-only file", sys::attrArchive | sys::attrReadOnly},
                   {L"sub\\old.ar", "an old file in a subfolder", sys::attrArchive},
                   {L"sealed.ar", nullptr, 0}};
    ASSERT_EQ(p.targets.size(), std::size(targets));
    for (size_t i = 0; i < p.targets.size(); ++i) {
        const RecordedTarget& t = p.targets[i];
        SCOPED_TRACE(text::toUtf8(t.name));
        EXPECT_EQ(t.name, targets[i].name);
        const std::string put = readFile(Dest + L"\\" + t.name);
        EXPECT_EQ(t.put, (RecordedFile{static_cast<int64_t>(put.size()), sha256::of(put)}));
        ASSERT_EQ(t.replaced, targets[i].old != nullptr);
        if (!t.replaced) continue;
        const std::string old = targets[i].old;
        EXPECT_EQ(t.old, (RecordedFile{static_cast<int64_t>(old.size()), sha256::of(old)}));
        EXPECT_EQ(readFile(RecordKeptFileOf(Dest, t.keep)), old);
        EXPECT_EQ(t.attributes, targets[i].attributes);
    }
    EXPECT_TRUE(std::filesystem::exists(host(RecordReadmeOf(Dest))));
}

TEST_F(Recovery, AKillAfterAnyChangeIsUndoneByTheNextRun) {
    measure();
    killAtEveryChange();
}

TEST_F(Recovery, AKillDuringRecoveryIsRecoveredByTheRunAfter) {
    measure();
    for (long k = 1; k <= changes; ++k) {
        SCOPED_TRACE("killed after change " + std::to_string(k));
        // What a recovery that runs to its end makes of it.
        arrange();
        installWith({.stopAfter = k});
        newProcess();
        RecoverFolder(Dest);
        const Snapshot recovered = StateOf(host(Dest));
        for (long j = 1;; ++j) {
            SCOPED_TRACE("recovery killed after its change " + std::to_string(j));
            arrange();
            installWith({.stopAfter = k});
            newProcess();
            headless::machine().faults.stopAfter = j;
            bool killed = false;
            try {
                RecoverFolder(Dest);
            } catch (const headless::Killed&) {
                killed = true;
            }
            newProcess();
            RecoverFolder(Dest);
            EXPECT_EQ(StateOf(host(Dest)), recovered);
            if (!killed) break;
        }
    }
}

TEST_F(Recovery, AFailureAtAnyChangeIsRolledBack) {
    measure();
    failAtEveryChange();
}

// Where the volume has no hard links (FAT), the old files are moved away
// instead, with the same promises.
TEST_F(Recovery, OnAVolumeWithoutHardLinksTheSamePromisesHold) {
    fat = true;
    measure();
    killAtEveryChange();
    failAtEveryChange();
}

// A package that records its files: each copy is counted and hashed on its
// worker, and a kill or a failure at any change keeps the same promises.
TEST_F(Recovery, WithItsFilesRecordedAKillOrAFailureAnywhereKeepsThePromises) {
    recorded = true;
    measure();
    killAtEveryChange();
    failAtEveryChange();
}

// A package file damaged after it was recorded, wherever it stands in the
// package, is found in its copy, on one worker or several, after the files
// before it are in place (and a reinstall's old files kept): the report names
// it, ends with code 5, and the game folder is as it was, without a work folder.
TEST_F(Recovery, ADamagedFileAnywhereInThePackageIsRolledBack) {
    recorded = true;
    measure();
    for (int workers : {1, 4}) {
        InstallWorkers = workers;
        for (const wchar_t* name :
             {L"cabs.ar", L"new.ar", L"locked.ar", L"sub\\old.ar", L"sealed.ar"}) {
            SCOPED_TRACE(text::toUtf8(name) + " damaged, " + std::to_string(workers) + " workers");
            arrange();
            const std::filesystem::path file = host(L"C:\\Package\\" + std::wstring(name));
            std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
            std::string bytes = readFile(L"C:\\Package\\" + std::wstring(name));
            bytes.back() ^= 1;
            writeFile(L"C:\\Package\\" + std::wstring(name), bytes);
            s->click(reviewPage, "cmdNext");
            s->answer(BoxAnswer::OK, L"The package file '" + std::wstring(name) +
                                         L"' is damaged: its content is not what the package "
                                         L"says; download the package again.\r\nThe "
                                         L"installation has stopped. The game folder is as it "
                                         L"was before");
            s->run([] { frmAR4->show(); });
            EXPECT_EQ(s->failure(), "");
            EXPECT_EQ(s->exitCode(), 5);
            EXPECT_EQ(StateOf(host(Dest)), before);
        }
    }
}

// Several workers, a failure at a random change: the game folder is as it was.
TEST_F(Recovery, SeveralWorkersRollBackAFailureAnywhere) {
    measure();
    InstallWorkers = 4;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::srand(seed);
        arrange();
        installWith({.failAt = 1 + std::rand() % changes});
        ASSERT_EQ(s->boxes().size(), 1u);
        if (s->boxes()[0].box.title != L"Quillet 2.0") {
            EXPECT_EQ(StateOf(host(Dest)), before);
        }
    }
}

// The next installation into a folder that holds an unfinished one undoes it,
// says so, and goes on.
TEST_F(Recovery, TheNextInstallationUndoesAnUnfinishedOneAndSaysWhose) {
    measure();
    arrange();
    installWith({.stopAfter = changes / 2});
    ASSERT_TRUE(s->killed());
    newProcess();
    settle({.name = "Uptown Buses", .totalFiles = "1", .files = "File1=bus.ar\r\n"});
    writeFile(L"C:\\Package\\bus.ar", "bus");
    s->click(reviewPage, "cmdNext");
    s->answer(BoxAnswer::OK,
              L"An earlier installation of 'Downtown Cabs' into 'C:\\Games\\MM2' "
              L"did not finish. The installer has undone it: the files it replaced are "
              L"back and the files it added are removed.");
    s->when(
        "finish page", [] { return frmAR6.ifLoaded() && frmAR6->visible(); },
        [] { frmAR6->cmdNext.click(); });
    s->run([] { frmAR4->show(); });
    EXPECT_EQ(s->failure(), "");
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.title, L"Quillet 2.0");
    EXPECT_EQ(s->boxes()[0].box.icon, ui::BoxIcon::Information);
    Snapshot want = before;
    want["bus.ar"] = "bus";
    EXPECT_EQ(GameStateOf(host(Dest)), want);
    // The record names the new package only.
    InstallRecord record = RecordOf(Dest);
    ASSERT_EQ(record.packages.size(), 1u);
    EXPECT_EQ(record.packages[0].name, L"Uptown Buses");
}

// Read-only package files installed twice, then an installation that fails:
// the folder holds the package's files and nothing else, then exactly what it held.
TEST_F(Recovery, ReadOnlyFilesInstalledTwiceThenAFailureLeaveNothingBehind) {
    arrange();
    MakeReadOnly(host(L"C:\\Package\\cabs.ar"));
    MakeReadOnly(host(L"C:\\Package\\sub\\old.ar"));
    installWith({});
    Snapshot once = GameStateOf(host(Dest));
    EXPECT_EQ(once.count("~QUILLET.TMP"), 0u);
    EXPECT_EQ(once["cabs.ar"], package(L"cabs.ar") + " (read-only)");
    newProcess();
    remember(cabs);
    installWith({});
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(GameStateOf(host(Dest)), once);
    // The reinstall's record keeps the file the first installation replaced.
    InstallRecord record = RecordOf(Dest);
    ASSERT_EQ(record.packages.size(), 1u);
    EXPECT_EQ(record.number, 2);
    ASSERT_TRUE(record.packages[0].targets[0].replaced);
    EXPECT_EQ(readFile(RecordKeptFileOf(Dest, record.packages[0].targets[0].keep)),
              "the player's old cabs.ar");
    const Snapshot recorded = StateOf(host(Dest));
    long twice = headless::machine().faults.changes;
    newProcess();
    remember(cabs);
    installWith({.failAt = twice / 2});
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_NE(s->boxes()[0].box.text.find(L"The game folder is as it was before"),
              std::wstring::npos)
        << text::toUtf8(s->boxes()[0].box.text);
    EXPECT_EQ(StateOf(host(Dest)), recorded);
}

// A journal is read from the game folder, where anyone may have written it: one
// that is not whole, or names anything outside the folder, is not acted on.
TEST_F(Recovery, AJournalThatCannotBeTrustedTouchesNothing) {
    const char* journals[] = {
        "",
        "Quillet installation journal 1\nPackage\tX\nAdd\tcabs.ar\n",  // not whole
        "Quillet installation journal 1\nPackage\tX\nAdd\t..\\..\\Windows\\win.ini\nEnd\n",
        "Quillet installation journal 1\nPackage\tX\nAdd\tC:\\boot.ini\nEnd\n",
        "Quillet installation journal 1\nPackage\tX\nKeep\t2\t20\tcabs.ar\nEnd\n",
        "Quillet installation journal 1\nPackage\tX\nKeep\t1\tzz\tcabs.ar\nEnd\n",
        "Quillet installation journal 1\nPackage\tX\nAdd\t~QUILLET.TMP\\JOURNAL\nEnd\n",
        "Quillet installation journal 2\nPackage\tX\nEnd\n",
    };
    for (const char* journal : journals) {
        SCOPED_TRACE(journal);
        arrange();
        writeFile(L"C:\\Games\\cabs.ar", "outside the game folder");
        writeFile(JournalPathOf(Dest), journal);
        Snapshot games = StateOf(host(L"C:\\Games"));
        s->click(reviewPage, "cmdNext");
        s->answer(BoxAnswer::OK, L"cannot be read");
        s->run([] { frmAR4->show(); });
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(StateOf(host(L"C:\\Games")), games);
    }
}

// An old file that another program holds open (the game, still running) stops
// the installation before that target changes, wherever it comes in the
// package and however many workers copy: the game folder is as it was.
TEST_F(Recovery, AnOldFileHeldOpenStopsTheInstallationCleanly) {
    for (int workers : {1, 4}) {
        for (const wchar_t* name : {L"cabs.ar", L"sub\\old.ar", L"locked.ar"}) {
            SCOPED_TRACE(text::toUtf8(name) + " on " + std::to_string(workers) + " workers");
            arrange();
            InstallWorkers = workers;
            before = StateOf(host(Dest));
            headless::machine().held = {Dest + L"\\" + name};
            s->click(reviewPage, "cmdNext");
            s->answer(BoxAnswer::OK, L"as '" + Dest + L"\\" + name + L"': Sharing violation");
            s->run([] { frmAR4->show(); });
            ASSERT_EQ(s->failure(), "");
            ASSERT_EQ(s->boxes().size(), 1u);
            EXPECT_NE(s->boxes()[0].box.text.find(L"The game folder is as it was before"),
                      std::wstring::npos)
                << text::toUtf8(s->boxes()[0].box.text);
            EXPECT_EQ(s->exitCode(), ExitErrorReport);
            EXPECT_EQ(StateOf(host(Dest)), before);
        }
    }
}

// A held file says what to do about it: an update stops at the first file of
// its earlier version that the game holds, before any change, since it reads
// each to see whether the player changed it; a first installation stops at
// its copy over the held file and puts back what it changed. Either report
// names the file, says the game folder is as it was and asks to close the game.
TEST_F(Recovery, AHeldFileReportSaysToCloseTheGame) {
    const std::wstring close =
        L"Close the programs that use it (the game, for one) and start the installer again.";
    const struct {
        const char* what;
        bool update;
        std::wstring says;
    } rows[] = {
        {"an update reads the earlier version's file", true,
         L"The following error has occured:\r\nThe installer could not read "
         L"'C:\\Games\\MM2\\sub\\old.ar', which the add-on's earlier version put there, to "
         L"see whether you changed it: Sharing violation.\r\nNothing has been installed. The "
         L"game folder is as it was before. " +
             close + L"\r\nError ID: 70\r\n"},
        {"a first installation copies over the game's file", false,
         L"The following error has occured:\r\nThe installer could not install "
         L"'C:\\Package\\sub\\old.ar' as 'C:\\Games\\MM2\\sub\\old.ar': Sharing violation.\r\n"
         L"The installation has stopped. The game folder is as it was before: the files it "
         L"replaced are back and the files it added are removed. " +
             close + L"\r\nError ID: 70\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        arrange();
        InstallWorkers = 4;
        if (row.update) {
            installWith({});
            ASSERT_TRUE(s->boxes().empty());
            newProcess();
            remember(cabs);
        }
        before = StateOf(host(Dest));
        headless::machine().heldFromReaders = {Dest + L"\\sub\\old.ar"};
        s->click(reviewPage, "cmdNext");
        s->answer(BoxAnswer::OK);
        s->run([] { frmAR4->show(); });
        ASSERT_EQ(s->failure(), "");
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 70");
        EXPECT_EQ(s->boxes()[0].box.text.substr(0, row.says.size()), row.says)
            << text::toUtf8(s->boxes()[0].box.text);
        EXPECT_EQ(s->exitCode(), ExitErrorReport);
        EXPECT_EQ(StateOf(host(Dest)), before);
    }
}

// A change the system reports done but does not make (Wine's delete in a folder
// that refuses it) is never taken as done: the installation ends as it would
// have, or stops with a report that names every file that stays.
TEST_F(Recovery, AChangeReportedDoneButNotMadeIsNeverTakenAsDone) {
    measure();
    for (long k = 1; k <= changes; ++k) {
        SCOPED_TRACE("change " + std::to_string(k) + " is not made");
        arrange();
        installWith({.ignoreAt = k});
        if (!headless::machine().faults.ignored) continue;  // no removal or move
        ASSERT_EQ(s->boxes().size(), 1u);
        const ui::MessageBox& box = s->boxes()[0].box;
        Snapshot now = StateOf(host(Dest));
        if (box.title == L"Quillet 2.0") {
            // Final, but its work folder stays for the next installation to remove.
            EXPECT_NE(box.text.find(L"The files are installed"), std::wstring::npos);
            newProcess();
            EXPECT_EQ(RecoverFolder(Dest).outcome, ::Recovery::Cleared);
            EXPECT_EQ(StateOf(host(Dest)), after);
        } else if (now == before) {
            EXPECT_NE(box.text.find(L"The game folder is as it was before"), std::wstring::npos)
                << text::toUtf8(box.text);
        } else {
            // Every file that is not as it was is named in the report.
            EXPECT_NE(box.text.find(L"could not be put back"), std::wstring::npos)
                << text::toUtf8(box.text);
            for (const auto& [name, bytes] : now) {
                if (name.starts_with("~QUILLET.TMP")) continue;
                auto was = before.find(name);
                if (was != before.end() && was->second == bytes) continue;
                std::wstring path = Dest + L"\\" + text::fromUtf8(name);
                std::replace(path.begin(), path.end(), L'/', L'\\');
                EXPECT_NE(box.text.find(path), std::wstring::npos)
                    << name << " stays unnamed in: " << text::toUtf8(box.text);
            }
            // The next installation puts back what this one could not.
            newProcess();
            EXPECT_EQ(RecoverFolder(Dest).outcome, ::Recovery::Undone);
            EXPECT_EQ(StateOf(host(Dest)), before);
        }
    }
}

// ---------------------------------------------------------------------------
// Links: nothing outside the game folder changes through one. The host's links
// behave as Wine's (machine.h): a move or a delete of one acts on what it leads to.

class Links : public Recovery {
protected:
    const std::wstring Elsewhere = L"C:\\Elsewhere";
    // Puts a link at `at` (a file or folder of the game folder) to `to`.
    void link(const std::wstring& at, const std::wstring& to) {
        std::filesystem::remove_all(host(at));
        std::filesystem::create_symlink(host(to), host(at));
    }
    Snapshot outside() { return StateOf(host(Elsewhere)); }
    // Presses Install; the run is to end in the error report, whose text holds `text`.
    void installToReport(const std::wstring& text) {
        s->click(reviewPage, "cmdNext");
        s->answer(BoxAnswer::OK, text);
        s->run([] { frmAR4->show(); });
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(s->exitCode(), ExitErrorReport);
    }
};

// A game file that is a link to a file elsewhere is never replaced: the
// installation stops (also when earlier files are in place by then, on one
// worker or four) and the file it leads to stays as it was.
TEST_F(Links, AFileThatIsALinkStopsTheInstallationAndWhatItLeadsToStays) {
    for (int workers : {1, 4}) {
        for (const wchar_t* linked : {L"cabs.ar", L"sub\\old.ar"}) {
            SCOPED_TRACE(text::toUtf8(linked) + " on " + std::to_string(workers) + " workers");
            arrange();
            InstallWorkers = workers;
            writeFile(Elsewhere + L"\\shared.ar", "the player's shared file");
            link(Dest + L"\\" + linked, Elsewhere + L"\\shared.ar");
            before = StateOf(host(Dest));
            const Snapshot there = outside();
            installToReport(L"as '" + Dest + L"\\" + linked +
                            L"': it is a link to 'C:\\Elsewhere\\shared.ar', and the installer "
                            L"cannot replace a link without changing the file it leads to: put "
                            L"the file itself in the link's place, and start the installer "
                            L"again.\r\nThe installation has stopped. The game folder is as it "
                            L"was before");
            EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 75");
            EXPECT_EQ(outside(), there);
            EXPECT_TRUE(std::filesystem::is_symlink(host(Dest + L"\\" + linked)));
            EXPECT_EQ(StateOf(host(Dest)), before);
        }
    }
}

// A game file that Windows shows as a link is kept, put back and removed as the
// link itself: an installation replaces the link, a failure at any change or a
// kill at any change (and the next installation) brings the link back, and the
// file it leads to never changes.
TEST_F(Links, AFileWindowsShowsAsALinkIsKeptPutBackAndRemovedAsItself) {
    auto linkCabs = [this] {
        arrange();
        headless::machine().windowsLinks = true;
        writeFile(Elsewhere + L"\\shared.ar", "the player's shared file");
        link(Dest + L"\\cabs.ar", Elsewhere + L"\\shared.ar");
    };
    auto linkThere = [this] {
        return std::filesystem::is_symlink(host(Dest + L"\\cabs.ar")) &&
               std::filesystem::read_symlink(host(Dest + L"\\cabs.ar")) ==
                   host(Elsewhere + L"\\shared.ar");
    };
    linkCabs();
    const Snapshot there = outside();
    before = StateOf(host(Dest));
    installWith({});
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(readFile(Dest + L"\\cabs.ar"), package(L"cabs.ar"));
    EXPECT_FALSE(std::filesystem::is_symlink(host(Dest + L"\\cabs.ar")));
    EXPECT_EQ(outside(), there);
    const long total = headless::machine().faults.changes;
    for (long k = 1; k <= total; ++k) {
        SCOPED_TRACE("change " + std::to_string(k));
        linkCabs();
        installWith({.failAt = k});
        EXPECT_EQ(outside(), there);
        if (s->boxes()[0].box.title != L"Quillet 2.0") {  // else final by then
            EXPECT_EQ(StateOf(host(Dest)), before);
            EXPECT_TRUE(linkThere());
        }

        linkCabs();
        installWith({.stopAfter = k});
        newProcess();
        headless::machine().windowsLinks = true;
        ::Recovery r = RecoverFolder(Dest);
        EXPECT_NE(r.outcome, ::Recovery::Untrusted) << text::toUtf8(r.why);
        EXPECT_EQ(outside(), there);
        if (r.outcome == ::Recovery::Undone) {
            EXPECT_TRUE(linkThere());
        }
    }
}

// A subfolder that is a link the player made is written through, as Windows
// writes through it, and a failure at any change is rolled back there too.
TEST_F(Links, ASubfolderThatIsALinkIsWrittenThroughAndRolledBackThere) {
    auto linkSub = [this] {
        arrange();
        std::filesystem::create_directories(host(Elsewhere));
        std::filesystem::rename(host(Dest + L"\\sub"), host(Elsewhere + L"\\sub"));
        link(Dest + L"\\sub", Elsewhere + L"\\sub");
    };
    linkSub();
    const Snapshot there = outside();
    before = StateOf(host(Dest));
    installWith({});
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(readFile(Elsewhere + L"\\sub\\old.ar"), package(L"sub\\old.ar"));
    EXPECT_TRUE(std::filesystem::is_symlink(host(Dest + L"\\sub")));
    const long total = headless::machine().faults.changes;
    for (long k = 1; k <= total; ++k) {
        SCOPED_TRACE("change " + std::to_string(k) + " fails");
        linkSub();
        installWith({.failAt = k});
        ASSERT_EQ(s->boxes().size(), 1u);
        if (s->boxes()[0].box.title == L"Quillet 2.0") continue;  // final by then
        EXPECT_EQ(outside(), there);
        EXPECT_EQ(StateOf(host(Dest)), before);
    }
}

// What a killed installation left, swapped for links or reached through one,
// is not acted on: recovery touches nothing and says why.
TEST_F(Links, RecoveryTouchesNothingThatALinkLeadsTo) {
    const std::string keepCabs =
        "Quillet installation journal 1\nPackage\tX\nKeep\t1\t20\tcabs.ar\nEnd\n";
    const struct {
        const char* what;
        std::function<void()> plant;
        const wchar_t* why;
    } cases[] = {
        {"a kept file that is a link",
         [this, &keepCabs] {
             writeFile(JournalPathOf(Dest), keepCabs);
             makeFolder(KeepFolderOf(Dest, 1));
             link(KeptFileOf(Dest, 1), Elsewhere + L"\\secret.ar");
         },
         L"~QUILLET.TMP\\K0\\1' is a link to 'C:\\Elsewhere\\secret.ar'"},
        {"a work folder that is a link",
         [this] {
             writeFile(Elsewhere + L"\\work\\JOURNAL",
                       "Quillet installation journal 1\nPackage\tX\nAdd\tcabs.ar\nEnd\n");
             link(WorkFolderOf(Dest), Elsewhere + L"\\work");
         },
         L"~QUILLET.TMP' is a link to 'C:\\Elsewhere\\work'"},
        {"a work folder without a journal that holds a link",
         [this] {
             makeFolder(WorkFolderOf(Dest));
             link(StagingFileOf(Dest, 1), Elsewhere + L"\\secret.ar");
         },
         L"~QUILLET.TMP\\N1' is a link to 'C:\\Elsewhere\\secret.ar'"},
        {"a keep folder that is a link",
         [this] {
             makeFolder(WorkFolderOf(Dest));
             makeFolder(Elsewhere + L"\\empty");
             link(KeepFolderOf(Dest, 1), Elsewhere + L"\\empty");
         },
         L"~QUILLET.TMP\\K0' is a link to 'C:\\Elsewhere\\empty'"},
        {"a journal that names a target through a linked folder",
         [this] {
             writeFile(JournalPathOf(Dest),
                       "Quillet installation journal 1\nPackage\tX\nAdd\tlinked\\secret.ar\nEnd\n");
             link(Dest + L"\\linked", Elsewhere);
         },
         L"linked\\secret.ar' is reached through a link to 'C:\\Elsewhere'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        writeFile(Elsewhere + L"\\secret.ar", "a file outside the game folder");
        c.plant();
        const Snapshot there = outside();
        const Snapshot game = StateOf(host(Dest));
        ::Recovery r = RecoverFolder(Dest);
        EXPECT_EQ(r.outcome, ::Recovery::Untrusted);
        EXPECT_NE(r.why.find(c.why), std::wstring::npos) << text::toUtf8(r.why);
        EXPECT_EQ(outside(), there);
        EXPECT_EQ(StateOf(host(Dest)), game);
    }
    // What the player reads: the error report, and nothing installed.
    arrange();
    writeFile(Elsewhere + L"\\secret.ar", "a file outside the game folder");
    cases[0].plant();
    installToReport(
        L"An earlier installation into 'C:\\Games\\MM2' did not finish, and the installer does "
        L"not trust what it left: 'C:\\Games\\MM2\\~QUILLET.TMP\\K0\\1' is a link to "
        L"'C:\\Elsewhere\\secret.ar'.\r\nNothing has been changed, so that nothing outside the "
        L"game folder is touched: the game folder is as that installation left it.\r\nTo install "
        L"anyway, move the folder 'C:\\Games\\MM2\\~QUILLET.TMP' and the folder "
        L"'C:\\Games\\MM2\\~QUILLET.REC' (if it is there) out of the game folder");
    EXPECT_EQ(readFile(Elsewhere + L"\\secret.ar"), "a file outside the game folder");
}

// "Lies in" compares whole parts of the path, with or without the root's
// trailing backslash, in any letter case.
TEST(LiesIn, ComparesWholePartsOfThePath) {
    const struct {
        const wchar_t* real;
        const wchar_t* root;
        bool in;
    } cases[] = {
        {L"C:\\Games\\MM2\\secret.ar", L"C:\\Games\\MM2", true},
        {L"C:\\Games\\MM2\\secret.ar", L"C:\\Games\\MM2\\", true},
        {L"C:\\GAMES\\mm2\\sub\\x.ar", L"C:\\Games\\MM2", true},
        {L"C:\\Games\\MM2", L"C:\\Games\\MM2", true},
        {L"C:\\Games\\MM22\\secret.ar", L"C:\\Games\\MM2", false},
        {L"C:\\Games\\MM22\\secret.ar", L"C:\\Games\\MM2\\", false},
        {L"C:\\Games\\MM22", L"C:\\Games\\MM2", false},
        {L"C:\\Games", L"C:\\Games\\MM2", false},
        {L"C:\\x.ar", L"C:\\", true},
        {L"D:\\x.ar", L"C:\\", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LiesIn(c.real, c.root), c.in)
            << text::toUtf8(c.real) << " in " << text::toUtf8(c.root);
    }
}

// A journal's line that keeps the old file of cabs.ar, of 12 bytes, as kept file 7.
JournalTarget KeepLine() {
    JournalTarget keep;
    keep.kind = JournalTarget::Keep;
    keep.name = L"cabs.ar";
    keep.keep = 7;
    keep.attributes = 0x20;
    keep.size = 12;
    return keep;
}

// The journal holds the size of each file the installation puts in place, known
// before its first change, and journals written before it did are read as
// ever.
TEST(JournalText, HoldsEachPackageFilesSizeAndReadsTheOlderForms) {
    Journal journal;
    journal.record = 3;
    journal.packageName = L"Eight Cities";
    JournalTarget add;
    add.name = L"city4.ar";
    add.size = 150'000'000;
    journal.targets = {add, KeepLine()};
    const std::string text = FormatJournal(journal);
    EXPECT_NE(text.find("Add\t150000000\t-\tcity4.ar\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Keep\t7\t20\t12\t-\tcabs.ar\n"), std::string::npos) << text;
    Journal read;
    std::wstring why;
    ASSERT_TRUE(ParseJournal(text, read, why)) << text::toUtf8(why);
    ASSERT_EQ(read.targets.size(), 2u);
    EXPECT_EQ(read.targets[0].size, 150'000'000);
    EXPECT_FALSE(read.targets[0].file);
    EXPECT_EQ(read.targets[1].size, 12);
    for (const char* older :
         {"Quillet installation journal 2\nInstall\t3\tX\nAdd\t-\t-\tcity4.ar\nEnd\n",
          "Quillet installation journal 1\nPackage\tX\nAdd\tcity4.ar\nEnd\n"}) {
        ASSERT_TRUE(ParseJournal(older, read, why)) << older;
        EXPECT_EQ(read.targets[0].size, -1) << older;
    }
}

// An update's file written under a later package's is a line of its own, with
// the kept number (rising with the others) and the file, which it always has.
TEST(JournalText, AnUpdatesFileUnderALaterPackageIsALineOfItsOwn) {
    Journal journal;
    journal.record = 4;
    journal.packageName = L"Downtown Cabs";
    JournalTarget under;
    under.kind = JournalTarget::Under;
    under.name = L"sub\\shared.ar";
    under.keep = 8;
    under.file = RecordedFile{8, sha256::of("shared 2")};
    journal.targets = {KeepLine(), under};
    const std::string text = FormatJournal(journal);
    const std::string line = "Under\t8\t" + FileFields(*under.file) + "\tsub\\shared.ar\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    Journal read;
    std::wstring why;
    ASSERT_TRUE(ParseJournal(text, read, why)) << text::toUtf8(why);
    ASSERT_EQ(read.targets.size(), 2u);
    EXPECT_EQ(read.targets[1].kind, JournalTarget::Under);
    EXPECT_EQ(read.targets[1].name, L"sub\\shared.ar");
    EXPECT_EQ(read.targets[1].keep, 8);
    EXPECT_EQ(read.targets[1].file, under.file);
    EXPECT_FALSE(read.targets[1].existed());

    const std::string head = "Quillet installation journal 2\nInstall\t4\tX\n";
    const std::string file = FileFields(*under.file);
    for (const std::string& bad : {
             head + "Keep\t8\t20\t12\t-\tcabs.ar\nUnder\t8\t" + file + "\tshared.ar\nEnd\n",
             head + "Under\t0\t" + file + "\tshared.ar\nEnd\n",
             head + "Under\t9\t-\t-\tshared.ar\nEnd\n",
             head + "Under\t9\t8\tshared.ar\nEnd\n",
         }) {
        EXPECT_FALSE(ParseJournal(bad, read, why)) << bad;
    }
}

// A player's own file put at the name of a target that the killed installation
// had not yet put in place (after any change) is not the installation's: its
// size is not the one the journal holds. Recovery leaves it and names it.
TEST_F(Recovery, APlayersFileWhereTheKilledRunPutNothingYetStays) {
    measure();
    const std::string mine = "the player's own file of 33 bytes";
    for (long k = 1; k <= changes; ++k) {
        SCOPED_TRACE("killed after change " + std::to_string(k));
        arrange();
        installWith({.stopAfter = k});
        ASSERT_TRUE(s->killed());
        if (!journalThere() || fileExists(Dest + L"\\new.ar")) continue;
        writeFile(Dest + L"\\new.ar", mine);
        newProcess();
        ::Recovery r = RecoverFolder(Dest);
        EXPECT_EQ(r.outcome, ::Recovery::Undone);
        EXPECT_EQ(readFile(Dest + L"\\new.ar"), mine);
        EXPECT_EQ(r.left, std::vector<std::wstring>{Dest + L"\\new.ar"});
    }
    // Journals that hold no size are undone as they always were: the file at
    // the target is taken for the one the installation put there.
    const struct {
        const char* journal;
        bool stays;
    } journals[] = {
        {"Quillet installation journal 2\nInstall\t1\tX\nAdd\t14\t-\tnew.ar\nEnd\n", true},
        {"Quillet installation journal 2\nInstall\t1\tX\nAdd\t33\t-\tnew.ar\nEnd\n", false},
        {"Quillet installation journal 2\nInstall\t1\tX\nAdd\t-\t-\tnew.ar\nEnd\n", false},
        {"Quillet installation journal 1\nPackage\tX\nAdd\tnew.ar\nEnd\n", false},
    };
    for (const auto& j : journals) {
        SCOPED_TRACE(j.journal);
        arrange();
        writeFile(JournalPathOf(Dest), j.journal);
        writeFile(Dest + L"\\new.ar", mine);
        ::Recovery r = RecoverFolder(Dest);
        EXPECT_EQ(r.outcome, ::Recovery::Undone);
        EXPECT_EQ(fileExists(Dest + L"\\new.ar"), j.stays);
        EXPECT_FALSE(folderExists(WorkFolderOf(Dest)));
    }
}

// A package that names one target twice (in other letters) with two different
// files, recorded so or (on a volume that tells the names apart) of two sizes,
// is refused before any change, with code 5, as the author's fault (a new
// download does not mend it): the player's file stays, no work folder is
// left, and the next installation works.
TEST_F(Recovery, ATargetNamedTwiceWithTwoDifferentFilesIsRefusedBeforeAnyChange) {
    for (bool integrity : {true, false}) {
        SCOPED_TRACE(integrity ? "recorded" : "of two sizes");
        arrange();
        settle({.totalFiles = "2", .files = "File1=a.ar\r\nFile2=A.AR\r\n"});
        writeFile(Dest + L"\\a.ar", "the player's a.ar");
        writeFile(L"C:\\Package\\a.ar", "package a.ar");
        writeFile(L"C:\\Package\\other.ar", "package other a.ar");
        writeFile(L"C:\\Package\\A.AR", "package other a.ar");
        if (integrity) {
            writeIni(readFile(L"C:\\Package\\install.ini") + "[Integrity]\r\nFormat=1\r\nReadme=" +
                     recordOf(L"readme.txt") + "\r\nFile1=" + recordOf(L"a.ar") +
                     "\r\nFile2=" + recordOf(L"other.ar") + "\r\n");
        }
        before = StateOf(host(Dest));
        s->click(reviewPage, "cmdNext");
        s->answer(
            BoxAnswer::OK,
            L"The package is damaged: it names one file twice, as 'a.ar' and as 'A.AR', and " +
                std::wstring(integrity ? L"records different contents for them"
                                       : L"the two files differ in size") +
                L", so the installer cannot tell which one to install. The package itself is at "
                L"fault: its author must make it again with packsmith.exe, which lists each file "
                L"of the package's folder once.\r\nNothing has been installed. The game folder is "
                L"as it was before.");
        s->run([] { frmAR4->show(); });
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_EQ(s->exitCode(), ExitDamagedPackage);
        EXPECT_EQ(StateOf(host(Dest)), before);

        newProcess();
        settle(cabs);
        installWith({});
        EXPECT_TRUE(s->boxes().empty()) << text::toUtf8(s->boxes()[0].box.text);
        EXPECT_EQ(s->exitCode(), ExitFinished);
        EXPECT_EQ(readFile(Dest + L"\\a.ar"), "the player's a.ar");
        EXPECT_FALSE(folderExists(WorkFolderOf(Dest)));
    }
}

// ---------------------------------------------------------------------------
// One installation into a folder at a time: its lock, and the page that waits.

const std::wstring Waiting = L"Waiting for another installation into this folder to finish...";

class OneInstallation : public Recovery {
protected:
    // The progress page waits for the game folder.
    static bool waiting() {
        FrmAR5a* p = frmAR5a.ifLoaded();
        return p && p->visible() && p->lblStatus.caption() == Waiting;
    }
    // The progress page shows the installation at work.
    static bool installing() {
        FrmAR5a* p = frmAR5a.ifLoaded();
        return p && p->lblStatus.caption().starts_with(L"Status: Installing");
    }
    void thenFinish() {
        s->when(
            "finish page", [] { return frmAR6.ifLoaded() && frmAR6->visible(); },
            [] { frmAR6->cmdNext.click(); });
    }
    // The place of the first line of the transcript that begins with `start`;
    // -1 when there is none.
    long lineOf(const std::string& start) const {
        const std::vector<std::string>& t = s->transcript();
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].starts_with(start)) return static_cast<long>(i);
        }
        return -1;
    }
    // A folder as it is, without the lock file.
    Snapshot withoutLock(Snapshot folder) const {
        folder.erase("~QUILLET.LCK");
        return folder;
    }

    const std::wstring Lock = Dest + L"\\~QUILLET.LCK";
    const std::string LockLine = "lock C:\\Games\\MM2\\~QUILLET.LCK";
    const std::string UnlockLine = "unlock C:\\Games\\MM2\\~QUILLET.LCK";
};

// Another installation holds the folder: the page says so, with Cancel enabled,
// touches nothing and tries again every 250 ms; once the folder is free it is the
// page of an installation again, which holds the folder while it works and
// leaves no lock file behind.
TEST_F(OneInstallation, AnInstallationWaitsWhileAnotherHoldsTheFolderThenInstalls) {
    measure();
    arrange();
    headless::holdLockElsewhere(Lock);
    const Snapshot held = StateOf(host(Dest));
    int64_t began = -1, released = -1;
    s->click(reviewPage, "cmdNext");
    s->when("waiting", waiting, [&] {
        began = s->now();
        FrmAR5a& p = *frmAR5a;
        EXPECT_EQ(p.lblDetails.caption(),
                  L"Details:\r\nFolder: C:\\Games\\MM2\r\nAnother installation into this folder "
                  L"is running. The installer goes on by itself as soon as it has finished.");
        EXPECT_TRUE(p.cmdCancel.enabled());
        EXPECT_FALSE(p.cmdBack.enabled());
        EXPECT_FALSE(p.cmdNext.enabled());
        EXPECT_EQ(p.mousePointer(), ui::MouseShape::ArrowHourglass);
    });
    s->after(5000, [&] {
        EXPECT_TRUE(waiting());
        EXPECT_EQ(StateOf(host(Dest)), held);
        released = s->now();
        headless::releaseLockElsewhere(Lock);
    });
    s->when("installing", installing, [&] {
        FrmAR5a& p = *frmAR5a;
        EXPECT_FALSE(p.cmdCancel.enabled());
        EXPECT_EQ(p.mousePointer(), ui::MouseShape::Hourglass);
        EXPECT_TRUE(fileExists(Lock));
        sys::FolderLock another;
        EXPECT_EQ(another.take(Lock).number(), sys::errFileAlreadyOpen);
    });
    thenFinish();
    s->run([] { frmAR4->show(); });

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(StateOf(host(Dest)), after);
    EXPECT_EQ(
        s->captionsOf("frmAR5a.lblStatus"),
        (std::vector<std::wstring>{L"Preparing to install...", Waiting, L"Preparing to install...",
                                   L"Status: Installing 'Downtown Cabs'"}));
    std::vector<int64_t> ticks = s->ticksOf("tmrWait");
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front(), began + 250);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 250);
    EXPECT_GE(ticks.back(), released);
    EXPECT_LE(ticks.back(), released + 250);
    EXPECT_LT(lineOf("user: after 5000 ms"), lineOf(LockLine));
    EXPECT_LT(lineOf(UnlockLine), lineOf("show frmAR6"));
}

// Cancel while the page waits asks as on the pages before: No goes on waiting
// (and then installing), Yes ends the installer with nothing installed.
TEST_F(OneInstallation, CancelWhileWaitingAsks) {
    measure();
    for (BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        SCOPED_TRACE(answer == BoxAnswer::Yes ? "Yes" : "No");
        arrange();
        headless::holdLockElsewhere(Lock);
        const Snapshot held = StateOf(host(Dest));
        s->click(reviewPage, "cmdNext");
        s->when("waiting", waiting, [] {});
        s->click(progressPage, "cmdCancel");
        s->answer(answer, L"Are you sure you want to cancel the installation of 'Downtown Cabs?'");
        if (answer == BoxAnswer::Yes) {
            s->answer(BoxAnswer::OK,
                      L"Installation of 'Downtown Cabs' was terminated early.  Your system "
                      L"isn't changed, and you may run setup at another time if you want.");
        } else {
            s->after(1000, [this] {
                EXPECT_TRUE(waiting());
                EXPECT_TRUE(frmAR5a->cmdCancel.enabled());
                headless::releaseLockElsewhere(Lock);
            });
            thenFinish();
        }
        s->run([] { frmAR4->show(); });

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        if (answer == BoxAnswer::Yes) {
            EXPECT_EQ(s->exitCode(), ExitCancelled);
            EXPECT_EQ(StateOf(host(Dest)), held);  // the other's lock file, and nothing else new
            EXPECT_EQ(count("show frmAR6"), 0);
        } else {
            EXPECT_EQ(s->exitCode(), ExitFinished);
            EXPECT_EQ(StateOf(host(Dest)), after);
        }
    }
}

// An installation that was killed is undone by the next one only once that one
// holds the folder: while another holds it, what the killed one left stays as
// it is. The killed one's lock went with its process.
TEST_F(OneInstallation, RecoveryWaitsForTheFolderAndRunsUnderItsLock) {
    measure();
    arrange();
    installWith({.stopAfter = changes / 2});
    ASSERT_TRUE(s->killed());
    ASSERT_TRUE(journalThere());
    EXPECT_FALSE(fileExists(Lock));
    const Snapshot killed = StateOf(host(Dest));
    newProcess();
    remember(cabs);
    headless::holdLockElsewhere(Lock);
    s->click(reviewPage, "cmdNext");
    s->when("waiting", waiting, [] {});
    s->after(3000, [&] {
        EXPECT_EQ(withoutLock(StateOf(host(Dest))), killed);
        headless::releaseLockElsewhere(Lock);
    });
    s->answer(BoxAnswer::OK,
              L"An earlier installation of 'Downtown Cabs' into 'C:\\Games\\MM2' did not finish. "
              L"The installer has undone it");
    thenFinish();
    s->run([] { frmAR4->show(); });

    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_EQ(StateOf(host(Dest)), after);
    long box = lineOf("box Quillet 2.0 | An earlier installation");
    EXPECT_LT(lineOf("user: after 3000 ms"), lineOf(LockLine));
    EXPECT_LT(lineOf(LockLine), box);
    EXPECT_LT(box, lineOf(UnlockLine));
}

// The lock is held through the clean-up: when the work folder cannot be removed,
// the warning comes while the folder is still held.
TEST_F(OneInstallation, TheLockIsHeldToTheEndOfTheCleanUp) {
    measure();
    arrange();
    installWith({.failAt = changes});  // the last change: the work folder's removal
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_NE(
        s->boxes()[0].box.text.find(L"The files are installed, but the installer could not remove"),
        std::wstring::npos);
    long warning = lineOf("box Quillet 2.0 | The files are installed");
    EXPECT_LT(lineOf(LockLine), warning);
    EXPECT_LT(warning, lineOf(UnlockLine));
    EXPECT_LT(lineOf(UnlockLine), lineOf("show frmAR6"));
    EXPECT_FALSE(fileExists(Lock));
}

// A lock file that nothing holds (its installation lost its power) is taken over
// at once, and stays as it was: it is never written nor removed.
TEST_F(OneInstallation, ALockFileThatNothingHoldsIsTakenOverAtOnceAndLeftAsItWas) {
    measure();
    arrange();
    writeFile(Lock, "left by a power cut");
    MakeReadOnly(host(Lock));
    installWith({});
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_TRUE(s->ticksOf("tmrWait").empty());
    Snapshot want = after;
    want["~QUILLET.LCK"] = "left by a power cut (read-only)";
    EXPECT_EQ(StateOf(host(Dest)), want);
}

// A journal that names the lock file is not acted on: recovery never touches it.
TEST_F(OneInstallation, AJournalThatNamesTheLockFileTouchesNothing) {
    arrange();
    writeFile(Lock, "left by a power cut");
    writeFile(JournalPathOf(Dest),
              "Quillet installation journal 1\nPackage\tX\nAdd\t~quillet.lck\nEnd\n");
    const Snapshot left = StateOf(host(Dest));
    s->click(reviewPage, "cmdNext");
    s->answer(BoxAnswer::OK,
              L"cannot be read: its line 3 ('~quillet.lck') was refused: it names the "
              L"installer's lock file.\r\nNothing has been changed: the game folder is as that "
              L"installation left it.");
    s->run([] { frmAR4->show(); });
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->exitCode(), ExitErrorReport);
    EXPECT_EQ(StateOf(host(Dest)), left);
}

// A game folder where the lock file cannot be made ends in the error report,
// which says that the folder cannot be written, before anything is changed.
TEST_F(OneInstallation, AGameFolderThatCannotBeWrittenEndsInTheErrorReport) {
    arrange();
    before = StateOf(host(Dest));
    installWith({.failAt = 1});  // the first change: making the lock file
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 70");
    EXPECT_NE(s->boxes()[0].box.text.find(
                  L"The installer cannot write to the game folder 'C:\\Games\\MM2': Permission "
                  L"denied.\r\nNothing has been changed. The game folder is as it was before. "
                  L"Make sure that the folder is not read-only and that your account may change "
                  L"it, and start the installer again."),
              std::wstring::npos)
        << text::toUtf8(s->boxes()[0].box.text);
    EXPECT_EQ(s->exitCode(), ExitErrorReport);
    EXPECT_EQ(StateOf(host(Dest)), before);
}

}  // namespace
