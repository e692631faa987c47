// When more than one thing goes wrong: a change that fails while a failed
// installation is being rolled back, or while an earlier one is being undone; a
// journal in the work folder that the engine did not write as it stands; and the
// exit codes by which a batch file tells every ending of setup.exe apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/ErrorReport.h"
#include "platform/headless/machine.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/InstallTransaction.h"
#include "setup/pages/InstallFiles.h"
#include "setup/pages/frmARTake1.h"
#include "setup/pages/frmARTake2.h"
#include "setup/pages/frmARTake3.h"
#include "setup/pages/frmARTake4.h"
#include "tests/setup/transaction_run.h"
#include "wizard_fixture.h"

namespace {

namespace fs = std::filesystem;
using ui::BoxAnswer;

// ---------------------------------------------------------------------------
// The journal an earlier run left in the work folder. The one place in these
// tests that knows how a journal is written: every journal they plant is made
// of these lines.

struct PlantedJournal {
    // A target the earlier run added.
    static std::string added(const std::string& name) { return "Add\t" + name; }
    // A target that was there before, its old file kept under number `keep`.
    static std::string kept(int keep, const std::string& name) {
        return "Keep\t" + std::to_string(keep) + "\t20\t" + name;
    }
    // A line of a kind the engine never writes.
    static std::string unknownKind(const std::string& name) { return "Remove\t" + name; }
    // The line without its last field.
    static std::string cutShort(const std::string& line) {
        return line.substr(0, line.rfind('\t'));
    }
    // The journal of `package` with these lines, whole or cut before its end.
    static std::string of(const std::vector<std::string>& lines, bool whole = true,
                          const std::string& package = "Downtown Cabs") {
        std::string out = "Quillet installation journal 1\nPackage\t" + package + "\n";
        for (const std::string& line : lines) out += line + "\n";
        return whole ? out + "End\n" : out;
    }
    // The number of the first of `lines` in the journal, as its reasons count lines.
    static constexpr int FirstLine = 3;
};

// ---------------------------------------------------------------------------
// A game folder with the player's own files, and a package that adds files,
// replaces files (one of them read-only, one in a subfolder), installs a
// read-only package file and names one target twice.

class GameFolder : public WizardRun {
protected:
    void furnishMachine() override {
        WizardRun::furnishMachine();
        makeFolder(Dest);
    }
    // One worker, so that the k-th change to the disk is the same in every run.
    void SetUp() override {
        WizardRun::SetUp();
        workers = InstallWorkers;
        InstallWorkers = 1;
    }
    void TearDown() override {
        headless::machine().faults.watch = nullptr;
        InstallWorkers = workers;
        WizardRun::TearDown();
    }

    void arrange() {
        freshMachine();
        for (const auto& [name, bytes] : OldFiles) writeFile(Dest + L"\\" + name, bytes);
        MakeReadOnly(host(Dest + L"\\locked.ar"));
        if (update) installVersion1();
        writePackage(Cabs);
        for (const wchar_t* name :
             {L"cabs.ar", L"new.ar", L"locked.ar", L"sub\\old.ar", L"sealed.ar"}) {
            writeFile(L"C:\\Package\\" + std::wstring(name), "package " + text::toUtf8(name));
        }
        MakeReadOnly(host(L"C:\\Package\\sealed.ar"));
        remember();
    }
    // For an update: version 1 of the package over two of the old files, with a
    // file version 2 drops, then the player's edit of one of them; and where
    // asked, a later package over a file version 1 put there, one version 2
    // drops and one version 2 adds, so that the update writes its files under
    // two of them.
    void installVersion1() {
        installPackage(L"Downtown Cabs", L"1.0", {L"cabs.ar", L"locked.ar", L"dropped.ar"});
        writeFile(Dest + L"\\cabs.ar", "the player's edit of version 1's cabs.ar");
        if (underLater) installPackage(L"City Bus", L"", {L"locked.ar", L"dropped.ar", L"new.ar"});
        newProcess();
    }
    // A package of these files, each holding its package's name and its own.
    void installPackage(const std::wstring& package, const std::wstring& version,
                        const std::vector<std::wstring>& names) {
        std::vector<InstallTransaction::Entry> entries;
        for (const std::wstring& name : names) {
            const std::wstring source = L"C:\\" + package + L" " + version + L"\\" + name;
            writeFile(source, text::toUtf8(package + L" " + version + L" " + name));
            entries.push_back({source, name});
        }
        InstallTransaction t(Dest, RecordedPackage{package, L"J. Doe", 2, L"now", {}, version, {}},
                             1);
        ASSERT_TRUE(RunInstallation(t, entries).ok());
    }
    // The settings of the package as the start-up and the destination page leave them.
    void remember() {
        State.PackageName = L"Downtown Cabs";
        State.Author = L"J. Doe";
        State.GameType = 2;
        State.GameName = L"Midtown Madness 2";
        State.TotalFiles = 6;
        State.DestinationFolder = Dest;
    }

    // Presses Install on the review page with the file layer's seam set, answers
    // every box with OK and presses Finish if the run gets there. The player's
    // old files are watched at every change (lostFile).
    void installWith(headless::Faults faults) {
        headless::machine().faults = faults;
        headless::machine().noHardLinks = fat;
        watchOldFiles();
        pressInstall();
        ASSERT_EQ(s->failure(), "");
    }
    // Presses Install on the review page, answers every box with OK and presses
    // Finish if the run gets there.
    void pressInstall() {
        s->click(reviewPage, "cmdNext");
        s->okEveryBox();
        s->when(
            "finish page", [] { return frmAR6.ifLoaded() && frmAR6->visible(); },
            [] { frmAR6->cmdNext.click(); });
        s->run([] { frmAR4->show(); });
    }

    // From now on, after every change to the disk: each of the player's old files
    // is, byte for byte, either at its own name or kept in the work or record folder. The
    // first one that is neither is noted in `lostFile`.
    void watchOldFiles() {
        lostFile.clear();
        const fs::path game = host(Dest);
        headless::machine().faults.watch = [this, game] {
            if (!lostFile.empty()) return;
            std::string lost = LostOldFile(game);
            if (!lost.empty()) {
                lostFile =
                    lost + " after change " + std::to_string(headless::machine().faults.changes);
            }
        };
    }
    static std::string LostOldFile(const fs::path& game) {
        std::set<std::string> kept;
        std::error_code ec;
        for (const char* folder : {"~QUILLET.TMP", "~QUILLET.REC"}) {
            for (auto it = fs::recursive_directory_iterator(game / folder, ec);
                 !ec && it != fs::end(it); it.increment(ec)) {
                if (it->is_regular_file(ec)) kept.insert(readHostFile(it->path()));
            }
            ec.clear();
        }
        for (const auto& [name, bytes] : OldFiles) {
            std::string inGame = text::toUtf8(name);
            std::replace(inGame.begin(), inGame.end(), '\\', '/');
            const fs::path at = game / inGame;
            const bool inPlace = fs::is_regular_file(at) && readHostFile(at) == bytes;
            if (!inPlace && !kept.count(bytes)) return text::toUtf8(name);
        }
        return "";
    }

    bool installedByThen() const {
        return s->boxes().size() == 1 && s->boxes()[0].box.title == Product;
    }
    const std::wstring& report() const { return s->boxes().at(0).box.text; }
    bool journalThere() { return fs::exists(host(JournalPathOf(Dest))); }
    // The game folder without the installer's work and record folders.
    Snapshot gameFiles() {
        Snapshot now = StateOf(host(Dest));
        std::erase_if(now, [](const auto& e) {
            return e.first.starts_with("~QUILLET.TMP") || e.first.starts_with("~QUILLET.REC");
        });
        return now;
    }
    // The files of the game folder whose bytes or attributes are not as before.
    std::vector<std::wstring> changedFiles() {
        std::vector<std::wstring> changed;
        Snapshot now = gameFiles();
        for (const auto& [name, bytes] : before) {
            if (name.starts_with("~QUILLET.")) continue;  // an update's record: not the game's
            if (!now.count(name) || now[name] != bytes) changed.push_back(windowsPathOf(name));
        }
        for (const auto& [name, bytes] : now) {
            if (!before.count(name)) changed.push_back(windowsPathOf(name));
        }
        return changed;
    }
    std::wstring windowsPathOf(const std::string& name) {
        std::wstring path = Dest + L"\\" + text::fromUtf8(name);
        std::replace(path.begin(), path.end(), L'/', L'\\');
        return path;
    }

    // The game folder before and after a whole installation, and the number of
    // changes the installation makes.
    void measure() {
        arrange();
        before = StateOf(host(Dest));
        installWith({});
        ASSERT_TRUE(s->boxes().empty()) << text::toUtf8(report());
        after = StateOf(host(Dest));
        changes = headless::machine().faults.changes;
        ASSERT_GT(changes, 10);
    }

    inline static const std::map<std::wstring, std::string> OldFiles = {
        {L"cabs.ar", "the player's old cabs.ar"},
        {L"locked.ar", "an old read-only file"},
        {L"sub\\old.ar", "an old file in a subfolder"},
        {L"MIDTOWN2.exe", "the game"},
    };
    const Package Cabs{.totalFiles = "6",
                       .files =
                           "File1=cabs.ar\r\nFile2=new.ar\r\nFile3=locked.ar\r\n"
                           "File4=sub\\old.ar\r\nFile5=sealed.ar\r\nFile6=cabs.ar\r\n"};
    const std::wstring Dest = L"C:\\Games\\MM2";
    const std::wstring Product = L"Quillet 2.0";
    Snapshot before, after;
    long changes = 0;
    bool fat = false;         // the game folder's volume has no hard links
    bool update = false;      // the package's version 1 is installed first
    bool underLater = false;  // and then a later package over some of its files
    std::string lostFile;
    int workers = 1;
};

// Another program that changes the installer's own folders while it works is
// named with what it did and what the player can do: before the copies the
// installation stops and the game folder is as it was; after the commit the
// files stay installed, the notes of the run stay for the next one, and the
// player is told what that run will do.
TEST_F(GameFolder, AnotherProgramInTheInstallersFoldersIsNamedWithWhatToDo) {
    const std::wstring keeps = host(RecordKeepFolderOf(Dest, 1)).wstring();
    const std::wstring record = RecordPathOf(Dest);
    const std::wstring Record =
        L"another program has written the installer's record of the add-ons installed into "
        L"this folder (the file 'C:\\Games\\MM2\\~QUILLET.REC\\RECORD')";
    const std::wstring Stopped =
        L"\r\nThe installation has stopped. The game folder is as it was before: the files it "
        L"replaced are back and the files it added are removed.";
    const struct {
        const char* what;
        std::function<bool()> when;
        std::function<void()> change;
        std::wstring says;
        bool installed;
    } cases[] = {
        {"the journal removed before the copies",
         [&] { return fs::exists(keeps) && journalThere(); },
         [&] { fs::remove(host(JournalPathOf(Dest))); },
         L"The installer could not complete the installation: another program has removed the "
         L"file 'C:\\Games\\MM2\\~QUILLET.TMP\\JOURNAL', where the installer notes what it "
         L"changes. Without it a run cut short could not be undone, so the installer goes no "
         L"further. Close the program that clears folders (a cleaning tool, for one), then start "
         L"the installer again." +
             Stopped,
         false},
        {"a record written before the copies", [&] { return fs::exists(keeps); },
         [&] {
             writeFile(record, FormatRecord({5, 0, {{L"City Bus", L"", 2, L"now", {}, L"", L""}}}));
         },
         L"The installer could not complete the installation: " + Record +
             L" since the installer read it: another installation may be running there. So as "
             L"not to write over what that one recorded, the installer goes no further; let that "
             L"installation finish, then start the installer again." +
             Stopped,
         false},
        {"the record written over after the commit",
         [&] { return fileExists(record) && journalThere(); },
         [&] {
             std::string bytes = readFile(record);
             bytes.replace(bytes.find("\nRecord\t1\t"), 10, "\nRecord\t6\t");
             writeFile(record, bytes);
         },
         L"The files are installed, but the installer could not remove its work folder "
         L"'C:\\Games\\MM2\\~QUILLET.TMP': " +
             Record +
             L" over the one the installer wrote: another installation may be running there. The "
             L"installer's notes of this run stay in its work folder, so that its next run in "
             L"this folder undoes what this run changed, where the files are still as it left "
             L"them. Once that installation has finished, start the installer again, then "
             L"install or take back the add-on once more.\r\nThe game is ready to play; the next "
             L"installation into this folder removes the work folder.",
         true},
    };
    measure();
    const Snapshot installed = gameFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        before = StateOf(host(Dest));
        bool done = false;
        headless::machine().faults.watch = [&] {
            if (done || !c.when()) return;
            done = true;
            c.change();
        };
        pressInstall();
        headless::machine().faults.watch = nullptr;

        ASSERT_EQ(s->failure(), "");
        EXPECT_TRUE(done);
        ASSERT_EQ(s->boxes().size(), 1u);
        const ui::MessageBox& box = s->boxes()[0].box;
        if (c.installed) {
            EXPECT_EQ(box.title, Product);
            EXPECT_EQ(box.text, c.says);
            EXPECT_EQ(s->exitCode(), ExitFinished);
            EXPECT_EQ(gameFiles(), installed);
            EXPECT_TRUE(journalThere());
        } else {
            EXPECT_EQ(box.title, L"Quillet Error 75");
            EXPECT_EQ(box.text, L"The following error has occured:\r\n" + c.says +
                                    L"\r\nError ID: 75\r\nPlease visit "
                                    L"'https://quillet.example.org/docs/errors.md' for more "
                                    L"information.");
            EXPECT_EQ(s->exitCode(), ExitErrorReport);
            EXPECT_TRUE(changedFiles().empty());
            EXPECT_FALSE(folderExists(WorkFolderOf(Dest)));
        }
    }
}

// ---------------------------------------------------------------------------
// Double faults.

class DoubleFault : public GameFolder {};

// A change fails during the installation (a first one, an update, or an update
// that writes files under a later package's), and another one while it is
// rolled back, wherever either lands: no old file of the player is lost at any
// moment, the report names every file that is not as it was, the journal stays
// while one is not, and the next run puts the folder back as it was (record
// folder included), attributes too.
TEST_F(DoubleFault, AFailureDuringTheRollbackLosesNothingAndTheNextRunFinishesTheJob) {
    struct Case {
        bool withoutHardLinks, isUpdate, isUnderLater;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, false},
                         Case{false, true, false}, Case{false, true, true}}) {
        SCOPED_TRACE(c.withoutHardLinks ? "a volume without hard links"
                                        : "a volume with hard links");
        SCOPED_TRACE(c.isUnderLater ? "an update under a later package"
                     : c.isUpdate   ? "an update"
                                    : "a first installation");
        fat = c.withoutHardLinks;
        update = c.isUpdate;
        underLater = c.isUnderLater;
        measure();
        int notPutBack = 0;
        for (long k = 1; k <= changes; ++k) {
            // The changes that the failure of change k sets off.
            arrange();
            installWith({.failAt = k});
            if (installedByThen()) continue;  // installed by then: nothing is rolled back
            const long setOff = headless::machine().faults.changes - k;
            for (long j = 1; j <= setOff; ++j) {
                SCOPED_TRACE("change " + std::to_string(k) + " fails, and then change " +
                             std::to_string(k + j));
                arrange();
                installWith({.failAt = k, .failAgainAt = k + j});
                EXPECT_EQ(lostFile, "");
                ASSERT_EQ(s->boxes().size(), 1u);
                EXPECT_TRUE(s->boxes()[0].box.title.starts_with(L"Quillet Error "));
                EXPECT_EQ(s->exitCode(), 2);
                // Every file that is not as it was is named; the journal stays for it.
                const std::vector<std::wstring> changed = changedFiles();
                for (const std::wstring& file : changed) {
                    EXPECT_NE(report().find(L"\r\n" + file + L" ("), std::wstring::npos)
                        << text::toUtf8(file) << " stays unnamed in: " << text::toUtf8(report());
                }
                if (!changed.empty()) {
                    ++notPutBack;
                    EXPECT_TRUE(journalThere());
                }
                if (report().find(L"The game folder is as it was before") != std::wstring::npos) {
                    EXPECT_TRUE(changed.empty()) << text::toUtf8(report());
                    // A work folder that stays is named.
                    if (folderExists(WorkFolderOf(Dest))) {
                        EXPECT_NE(report().find(WorkFolderOf(Dest)), std::wstring::npos)
                            << text::toUtf8(report());
                    }
                } else {
                    EXPECT_NE(report().find(L"could not be put back:"), std::wstring::npos)
                        << text::toUtf8(report());
                }

                newProcess();
                watchOldFiles();
                ::Recovery r = RecoverFolder(Dest);
                EXPECT_EQ(lostFile, "");
                EXPECT_TRUE(r.outcome == ::Recovery::Undone || r.outcome == ::Recovery::Cleared ||
                            (r.outcome == ::Recovery::Nothing && changed.empty()))
                    << r.outcome << " " << text::toUtf8(r.why);
                EXPECT_EQ(StateOf(host(Dest)), before);
            }
        }
        EXPECT_GT(notPutBack, 0) << "no second fault left a file that could not be put back";
    }
}

// An installation killed after any change, then a change that fails while the
// next run undoes it, wherever it lands: the recovery reports what it could not
// do and names the file, loses no old file of the player at any moment, and the
// run after it finishes the job.
TEST_F(DoubleFault, AFailureDuringTheRecoveryIsReportedLosesNothingAndTheRunAfterFinishes) {
    for (bool withoutHardLinks : {false, true}) {
        SCOPED_TRACE(withoutHardLinks ? "a volume without hard links" : "a volume with hard links");
        fat = withoutHardLinks;
        measure();
        int notUndone = 0, notCleared = 0;
        for (long k = 1; k <= changes; ++k) {
            // What a recovery that runs to its end makes of the kill, in how many changes.
            arrange();
            installWith({.stopAfter = k});
            ASSERT_TRUE(s->killed());
            newProcess();
            RecoverFolder(Dest);
            const Snapshot recovered = StateOf(host(Dest));
            const long steps = headless::machine().faults.changes;
            for (long j = 1; j <= steps; ++j) {
                SCOPED_TRACE("killed after change " + std::to_string(k) + ", recovery's change " +
                             std::to_string(j) + " fails");
                arrange();
                installWith({.stopAfter = k});
                // Until it is final (its journal gone) the old files are needed.
                const bool unfinished = journalThere();
                EXPECT_TRUE(!unfinished || lostFile.empty()) << lostFile;
                newProcess();
                watchOldFiles();
                headless::machine().faults.failAt = j;
                ::Recovery r = RecoverFolder(Dest);
                EXPECT_TRUE(!unfinished || lostFile.empty()) << lostFile;
                switch (r.outcome) {
                    case ::Recovery::NotUndone: {
                        ++notUndone;
                        EXPECT_TRUE(journalThere());
                        ASSERT_FALSE(r.failed.empty());
                        std::wstring named;
                        for (const NotRestored& f : r.failed) named += f.target + L"\n";
                        for (const std::wstring& file : changedFiles()) {
                            EXPECT_NE(named.find(file + L"\n"), std::wstring::npos)
                                << text::toUtf8(file)
                                << " stays unnamed in: " << text::toUtf8(named);
                        }
                        break;
                    }
                    case ::Recovery::NotCleared:
                        ++notCleared;
                        // What stays is named: the work folder, or the record
                        // folder or list entry that the recovery was settling.
                        EXPECT_TRUE(r.why.find(L"'" + WorkFolderOf(Dest)) != std::wstring::npos ||
                                    r.why.find(L"'" + RecordFolderOf(Dest)) != std::wstring::npos ||
                                    r.why.find(L"installed-programs entry") != std::wstring::npos)
                            << text::toUtf8(r.why);
                        EXPECT_TRUE(folderExists(WorkFolderOf(Dest)));
                        break;
                    default:
                        ADD_FAILURE()
                            << "a change that failed went unreported: outcome " << r.outcome;
                }
                newProcess();
                ::Recovery again = RecoverFolder(Dest);
                EXPECT_TRUE(again.outcome == ::Recovery::Undone ||
                            again.outcome == ::Recovery::Cleared)
                    << again.outcome << " " << text::toUtf8(again.why);
                EXPECT_EQ(StateOf(host(Dest)), recovered);
            }
        }
        EXPECT_GT(notUndone, 0);
        EXPECT_GT(notCleared, 0);
    }
}

// What the player reads when the undoing of an earlier installation fails: the
// error report with the file, nothing installed; the installation after it undoes
// the earlier one and installs.
TEST_F(DoubleFault, ARecoveryThatFailsEndsInTheReportAndTheNextInstallationFinishes) {
    measure();
    const long killedAt = changes / 2;
    arrange();
    installWith({.stopAfter = killedAt});
    newProcess();
    RecoverFolder(Dest);
    const long steps = headless::machine().faults.changes;
    const std::wstring Earlier =
        L"The following error has occured:\r\nAn earlier installation of 'Downtown Cabs' into "
        L"'C:\\Games\\MM2' did not finish";
    const struct {
        const char* what;
        long failing;  // the change that fails, of the new run's (its lock file is the first)
        std::wstring says;
    } cases[] = {
        {"a file cannot be put back", 2,
         Earlier + L", and these of its files could not be put back:\r\nC:\\Games\\MM2\\"},
        {"the work folder cannot be removed", 1 + steps,
         L"The following error has occured:\r\nThe installer cannot remove the work folder "
         L"'C:\\Games\\MM2\\~QUILLET.TMP' of an earlier installation: Permission denied: "
         L"'C:\\Games\\MM2\\~QUILLET.TMP'.\r\nNothing else has been changed. Close the "
         L"programs that use files in that folder (the game, for one) and start the installer "
         L"again: it removes it first.\r\nError ID: 75\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        installWith({.stopAfter = killedAt});
        ASSERT_TRUE(s->killed());
        newProcess();
        remember();
        installWith({.failAt = c.failing});
        EXPECT_EQ(lostFile, "");
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 75");
        EXPECT_EQ(report().rfind(c.says, 0), 0u) << text::toUtf8(report());
        EXPECT_NE(report().find(L"\r\nNothing else has been changed. Close the programs that "
                                L"use "),
                  std::wstring::npos)
            << text::toUtf8(report());
        EXPECT_EQ(s->exitCode(), 2);
        EXPECT_EQ(count("show frmAR6"), 0);

        newProcess();
        remember();
        installWith({});
        EXPECT_EQ(s->exitCode(), 0);
        EXPECT_EQ(StateOf(host(Dest)), after);
    }
}

// ---------------------------------------------------------------------------
// Journals that cannot be trusted: the work folder lies in the game folder,
// where anyone may write, so a journal that the engine would not have written
// is refused as it stands, and nothing on the drive changes.

class UntrustedJournal : public GameFolder {
protected:
    // What a journal that is acted on would change: files outside the game
    // folder, in the work folder, the lock file, devices' names, and old files
    // kept under the first numbers.
    void plantBait() {
        for (const wchar_t* path :
             {L"C:\\outside.ar", L"C:\\Games\\outside.ar", L"C:\\Games\\MM2\\NUL",
              L"C:\\Games\\MM2\\com1.ar", L"C:\\Games\\MM2\\sub\\aux", L"C:\\Games\\MM2\\*.ar",
              L"C:\\Games\\MM2\\~QUILLET.TMP\\N1", L"C:\\Games\\MM2\\~QUILLET.LCK",
              L"C:\\Games\\MM2\\new.ar"}) {
            writeFile(path, "bait " + text::toUtf8(path));
        }
        writeFile(KeptFileOf(Dest, 1), "kept 1");
        writeFile(KeptFileOf(Dest, 2), "kept 2");
    }
    // The whole drive, attributes too.
    Snapshot drive() { return StateOf(host(L"C:\\")); }
    // What the report says of the game folder, and how to install anyway.
    const std::wstring Unchanged =
        L"Nothing has been changed: the game folder is as that installation left it.\r\nTo "
        L"install anyway, move the folder 'C:\\Games\\MM2\\~QUILLET.TMP' and the folder "
        L"'C:\\Games\\MM2\\~QUILLET.REC' (if it is there) out of the game folder, to the desktop "
        L"for one, and start the installer again. Keep both: they hold the game's files that the "
        L"add-ons replaced, which you can then copy back by hand; the add-ons installed before "
        L"can then no longer be taken back by the installer.";
};

// The way out that the report gives, taken: with the two folders moved aside
// whole, the next installation finishes, and every file of the unfinished one
// (the player's old files it kept among them) is still in the folders set aside.
TEST_F(UntrustedJournal, TheWayOutTheReportGivesInstallsAndLosesNothing) {
    measure();
    arrange();
    installWith({.stopAfter = changes / 2});
    ASSERT_TRUE(s->killed());
    newProcess();
    remember();
    writeFile(JournalPathOf(Dest), readFile(JournalPathOf(Dest)) + "a line of no kind\n");
    const Snapshot left = StateOf(host(Dest));
    installWith({});
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_NE(report().find(Unchanged), std::wstring::npos) << text::toUtf8(report());
    EXPECT_EQ(StateOf(host(Dest)), left);

    makeFolder(L"C:\\Aside");
    for (const wchar_t* name : {L"~QUILLET.TMP", L"~QUILLET.REC"}) {
        fs::rename(host(Dest + L"\\" + name), host(L"C:\\Aside\\" + std::wstring(name)));
    }
    const Snapshot aside = StateOf(host(L"C:\\Aside"));
    for (const auto& [name, bytes] : OldFiles) {
        const std::string replaced = readFile(Dest + L"\\" + name);
        bool kept = replaced == bytes;
        for (const auto& [file, held] : aside) kept = kept || held.rfind(bytes, 0) == 0;
        EXPECT_TRUE(kept) << text::toUtf8(name);
    }
    newProcess();
    remember();
    installWith({});
    EXPECT_TRUE(s->boxes().empty()) << text::toUtf8(report());
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_EQ(StateOf(host(L"C:\\Aside")), aside);
}

TEST_F(UntrustedJournal, IsRefusedWithItsReasonAndNothingOnTheDriveChanges) {
    using J = PlantedJournal;
    const int L = J::FirstLine;
    auto line = [](int n) { return L"its line " + text::dec(n); };
    auto refused = [&line](int n, const std::wstring& name, const std::wstring& why) {
        return line(n) + L" ('" + name + L"') was refused: " + why;
    };
    const std::wstring Drive = L"it names a drive or a stream (\":\")";
    const std::wstring Steps = L"it steps out of its folder with \"..\"";
    const std::wstring Work = L"it names the installer's work folder";
    const struct {
        const char* what;
        std::string journal;
        std::wstring why;
    } cases[] = {
        {"a step out of the game folder", J::of({J::added("..\\outside.ar")}),
         refused(L, L"..\\outside.ar", Steps)},
        {"steps out below a subfolder, kept",
         J::of({J::added("new.ar"), J::kept(1, "sub\\..\\..\\outside.ar")}),
         refused(L + 1, L"sub\\..\\..\\outside.ar", Steps)},
        {"steps out with slashes", J::of({J::added("sub/../../outside.ar")}),
         refused(L, L"sub/../../outside.ar", Steps)},
        {"a drive, relative", J::of({J::added("C:outside.ar")}),
         refused(L, L"C:outside.ar", Drive)},
        {"a drive and its root", J::of({J::added("C:\\Games\\outside.ar")}),
         refused(L, L"C:\\Games\\outside.ar", Drive)},
        {"a UNC path", J::of({J::added("\\\\server\\share\\outside.ar")}),
         refused(L, L"\\\\server\\share\\outside.ar", L"it is an absolute path")},
        {"a root", J::of({J::added("\\Games\\outside.ar")}),
         refused(L, L"\\Games\\outside.ar", L"it is an absolute path")},
        {"a device", J::of({J::added("NUL")}),
         refused(L, L"NUL", L"'NUL' is the name of a device")},
        {"a device with an extension", J::of({J::kept(1, "com1.ar")}),
         refused(L, L"com1.ar", L"'com1.ar' is the name of a device")},
        {"a device in a subfolder", J::of({J::added("sub\\aux")}),
         refused(L, L"sub\\aux", L"'aux' is the name of a device")},
        {"a wildcard", J::of({J::added("*.ar")}),
         refused(L, L"*.ar", L"it holds a character that no file name may hold")},
        {"a file of the work folder", J::of({J::added("~QUILLET.TMP\\N1")}),
         refused(L, L"~QUILLET.TMP\\N1", Work)},
        {"a kept file, in small letters", J::of({J::added("~quillet.tmp\\k0\\1")}),
         refused(L, L"~quillet.tmp\\k0\\1", Work)},
        {"the work folder itself", J::of({J::kept(1, "~Quillet.Tmp")}),
         refused(L, L"~Quillet.Tmp", Work)},
        {"the lock file", J::of({J::added("~QUILLET.LCK")}),
         refused(L, L"~QUILLET.LCK", L"it names the installer's lock file")},
        {"a file named twice, in other letters",
         J::of({J::kept(1, "cabs.ar"), J::added("CABS.AR")}),
         refused(L + 1, L"CABS.AR", L"an earlier line names the same file")},
        {"a kept number out of order", J::of({J::kept(2, "cabs.ar"), J::kept(1, "locked.ar")}),
         line(L) + L" cannot be read"},
        {"a kept number repeated", J::of({J::kept(1, "cabs.ar"), J::kept(1, "locked.ar")}),
         line(L + 1) + L" cannot be read"},
        {"a kept number of 0", J::of({J::kept(0, "cabs.ar")}), line(L) + L" cannot be read"},
        {"a line cut short", J::of({J::kept(1, "cabs.ar"), J::cutShort(J::kept(2, "locked.ar"))}),
         line(L + 1) + L" cannot be read"},
        {"an added line cut short", J::of({J::cutShort(J::added("new.ar"))}),
         line(L) + L" cannot be read"},
        {"a line of an unknown kind", J::of({J::added("new.ar"), J::unknownKind("cabs.ar")}),
         line(L + 1) + L" cannot be read"},
        {"cut before its end", J::of({J::added("new.ar")}, false),
         L"it is incomplete: the earlier run was cut off while it wrote it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Recovery on its own.
        arrange();
        plantBait();
        writeFile(JournalPathOf(Dest), c.journal);
        Snapshot was = drive();
        ::Recovery r = RecoverFolder(Dest);
        EXPECT_EQ(r.outcome, ::Recovery::Unreadable);
        EXPECT_EQ(r.why, c.why);
        EXPECT_EQ(drive(), was);

        // Through the installer: the error report, nothing installed.
        arrange();
        plantBait();
        writeFile(JournalPathOf(Dest), c.journal);
        was = drive();
        installWith({});
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 75");
        EXPECT_EQ(report(),
                  L"The following error has occured:\r\nAn earlier installation into "
                  L"'C:\\Games\\MM2' did not finish, and the installer cannot undo it: the "
                  L"file 'C:\\Games\\MM2\\~QUILLET.TMP\\JOURNAL' cannot be read: " +
                      c.why + L".\r\n" + Unchanged + L"\r\nError ID: 75\r\nPlease visit '" +
                      ErrorCodesAddress + L"' for more information.");
        EXPECT_EQ(s->exitCode(), 2);
        EXPECT_EQ(drive(), was);
    }
}

// ---------------------------------------------------------------------------
// The exit codes as numbers: a batch file that starts setup.exe tells from them
// how it ended, so each ending has the number of the README's table, written
// here as a number. (1, an internal error, comes from the Windows entry point
// alone: e2e_setup's internal_error case holds the real exe to it.)

class Endings : public GameFolder {
protected:
    // The record of an installation that added cabs.ar to the game folder.
    void recordCabs() {
        writeFile(Dest + L"\\cabs.ar", "cabs");
        RecordedTarget cabs;
        cabs.name = L"cabs.ar";
        cabs.put = {4, sha256::of("cabs")};
        InstallRecord record;
        record.number = 1;
        record.packages.push_back(
            {L"Downtown Cabs", L"J. Doe", 2, L"2026-12-21 10:00", {cabs}, {}, {}});
        writeFile(RecordPathOf(Dest), FormatRecord(record));
    }
    // `setup.exe remove`, on to the game folder's record.
    void removeFromGameFolder() {
        s->setCommandLine(L"remove");
        s->onForm([] { return static_cast<ui::Form*>(frmARTake1.ifLoaded()); },
                  [this](ui::Form& f) {
                      openFolder(static_cast<FrmARTake1&>(f).Dir1, Dest);
                      static_cast<FrmARTake1&>(f).cmdNext.click();
                  });
    }
    // On from the list to the take-back.
    void takeBackCabs() {
        s->onForm([] { return static_cast<ui::Form*>(frmARTake2.ifLoaded()); },
                  [](ui::Form& f) {
                      static_cast<FrmARTake2&>(f).lstPackages.userSelect(0);
                      static_cast<FrmARTake2&>(f).cmdNext.click();
                  });
        s->click([] { return static_cast<ui::Form*>(frmARTake3.ifLoaded()); }, "cmdNext");
    }
};

TEST_F(Endings, EachEndingOfSetupHasItsNumber) {
    const struct {
        const char* ending;
        std::function<void()> play;
        int code;
    } cases[] = {
        {"the installation finished",
         [this] {
             arrange();
             roadToFinish(Dest);
             s->click(finishPage, "cmdNext");
         },
         0},
        {"the switch list closed",
         [this] {
             s->setCommandLine(L"command");
             s->click(switchesIfLoaded, "cmdNext");
         },
         0},
        {"the help on passing switches closed",
         [this] {
             s->setCommandLine(L"swahelp");
             s->click(batIfLoaded, "cmdNext");
         },
         0},
        {"the copyright notice closed",
         [this] {
             s->setCommandLine(L"copyright");
             s->answer(BoxAnswer::OK);
         },
         0},
        {"the error report: an entry refused",
         [this] {
             writePackage({.files = "File1=cabs.ar\r\nFile2=..\\cabs_sound.ar\r\n"});
             roadToFinish(Dest);
             s->answer(BoxAnswer::OK, L"was refused");
         },
         2},
        {"the error report: a file that cannot be copied",
         [this] {
             writePackage();
             fs::remove(host(L"C:\\Package\\cabs_sound.ar"));
             roadToFinish(Dest);
             s->answer(BoxAnswer::OK, L"The package file 'C:\\Package\\cabs_sound.ar' is missing");
         },
         2},
        {"the error report: an earlier installation that cannot be undone",
         [this] {
             writePackage();
             writeFile(JournalPathOf(Dest), PlantedJournal::of({PlantedJournal::added("..")}));
             roadToFinish(Dest);
             s->answer(BoxAnswer::OK, L"cannot be read");
         },
         2},
        {"cancelled and confirmed",
         [this] {
             writePackage();
             nextAfterCountdown();
             s->click(welcomePage, "cmdCancel");
             s->answer(BoxAnswer::Yes, L"Are you sure you want to cancel");
             s->answer(BoxAnswer::OK, L"was terminated early");
         },
         3},
        {"the readme window closed",
         [this] {
             writePackage({.timer = "30"});
             s->onForm(readmePage, [](ui::Form& f) { f.userClose(); });
         },
         3},
        {"the prompt answered No",
         [this] {
             writePackage();
             s->setCommandLine(L"prompt");
             s->answer(BoxAnswer::No, L"Would you like to install 'Downtown Cabs'");
         },
         4},
        {"a damaged package",
         [this] {
             writePackage();
             recordIntegrity(L"readme.txt", {L"cabs.ar", L"cabs_sound.ar"});
             std::string bytes = readFile(L"C:\\Package\\cabs_sound.ar");
             bytes.back() ^= 1;
             writeFile(L"C:\\Package\\cabs_sound.ar", bytes);
             // found before the welcome page
             s->answer(BoxAnswer::OK, L"The package file 'cabs_sound.ar' is damaged");
         },
         5},
        {"the take-back finished",
         [this] {
             recordCabs();
             removeFromGameFolder();
             takeBackCabs();
             s->click([] { return static_cast<ui::Form*>(frmARTake4.ifLoaded()); }, "cmdNext");
         },
         0},
        {"the error report: a file that cannot be taken back",
         [this] {
             recordCabs();
             headless::machine().held.push_back(Dest + L"\\cabs.ar");
             removeFromGameFolder();
             takeBackCabs();
             s->answer(BoxAnswer::OK, L"could not take back");
         },
         2},
        {"the take-back cancelled and confirmed",
         [this] {
             s->setCommandLine(L"remove");
             s->click([] { return static_cast<ui::Form*>(frmARTake1.ifLoaded()); }, "cmdCancel");
             s->answer(BoxAnswer::Yes, L"Are you sure you want to cancel the take-back");
             s->answer(BoxAnswer::OK, L"was terminated early");
         },
         3},
        {"the take-back ended where the folder records no add-on",
         [this] {
             removeFromGameFolder();
             s->click([] { return static_cast<ui::Form*>(frmARTake1.ifLoaded()); }, "cmdCancel");
             s->answer(BoxAnswer::Yes, L"Are you sure you want to cancel the take-back");
             s->answer(BoxAnswer::OK, L"was terminated early");
         },
         6},
        {"the take-back of a record that cannot be used",
         [this] {
             writeFile(RecordPathOf(Dest), "not a record");
             removeFromGameFolder();
             s->answer(BoxAnswer::OK, L"cannot be used");
         },
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        freshMachine();
        c.play();
        runInstaller();
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), c.code);
    }
}

}  // namespace
