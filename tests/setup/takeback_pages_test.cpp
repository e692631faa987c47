// The take-back as a player walks it (`setup.exe remove`): packages installed
// through the whole wizard, then taken back out through the folder, list,
// review, progress and done pages, each run as the whole program from its
// start-up; and where it starts, how it ends, and what it says when it cannot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/names.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/ProgramEntries.h"
#include "setup/engine/RecordFolder.h"
#include "setup/engine/TakeBack.h"
#include "setup/pages/InstallFiles.h"
#include "setup/pages/frmARChanges.h"
#include "setup/pages/frmARFolders.h"
#include "setup/pages/frmARTake1.h"
#include "setup/pages/frmARTake2.h"
#include "setup/pages/frmARTake3.h"
#include "setup/pages/frmARTake4.h"
#include "wizard_fixture.h"

namespace {

using ui::BoxAnswer;

const std::wstring Game = L"C:\\Games\\MM2";
const std::wstring RecordFolder = Game + L"\\~QUILLET.REC";

ui::Form* folderPage() {
    return frmARTake1.ifLoaded();
}
ui::Form* listPage() {
    return frmARTake2.ifLoaded();
}
ui::Form* takeReviewPage() {
    return frmARTake3.ifLoaded();
}
ui::Form* donePage() {
    return frmARTake4.ifLoaded();
}
ui::Form* changesWindow() {
    return frmARChanges.ifLoaded();
}
ui::Form* frmARFoldersPage() {
    return frmARFolders.ifLoaded();
}

// A second package that replaces a file the first one replaced, and adds one.
Package Uptown() {
    return {
        .name = "Uptown Cabs", .author = "R. Roe", .files = "File1=cabs.ar\r\nFile2=uptown.ar\r\n"};
}

// The list page's lines once both are installed, at the times the tests give.
const std::vector<std::wstring> BothListed = {L"Downtown Cabs (installed 2026-12-21 10:00)",
                                              L"Uptown Cabs (installed 2026-12-22 09:30)"};

class TakeBack : public WizardRun {
protected:
    // One worker, so that the k-th change to the disk is the same in every run.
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
        writeFile(Game + L"\\MIDTOWN2.exe", "game");
        writeFile(Game + L"\\cabs.ar", "the game's own cabs.ar");
    }

    // Installs `p` from C:\Package into the game folder through the whole wizard
    // at `time`, then starts a new process.
    void install(const Package& p = {}, const std::wstring& time = L"2026-12-21 10:00") {
        writePackage(p);
        if (p.name == Uptown().name) {
            writeFile(L"C:\\Package\\cabs.ar", arFile("uptown cabs", 2000));
            writeFile(L"C:\\Package\\uptown.ar", arFile("uptown", 1000));
        }
        headless::machine().localTime = time;
        roadToFinish(Game);
        s->click(finishPage, "cmdNext");
        runInstaller();
        ASSERT_EQ(s->failure(), "");
        ASSERT_EQ(s->exitCode(), ExitFinished);
        newProcess();
    }
    // The game folder holds exactly `files` (the record folder left out).
    Snapshot gameFolder() { return gameFiles(host(Game)); }

    int workers = 0;

    void runRemove(const std::wstring& commandLine = L"remove") {
        s->setCommandLine(commandLine);
        s->run(Main);
    }
    // The run as the record folder's own program, which the installed-programs
    // entry starts.
    void runFromRecordFolder(const std::wstring& commandLine) {
        s->setExeFolder(RecordFolder);
        s->setExeName(L"SETUP.EXE");
        runRemove(commandLine);
    }
    // The folder page opens the game folder and goes on.
    void pickGameFolder() {
        s->onForm(folderPage,
                  [](ui::Form& f) { openFolder(static_cast<FrmARTake1&>(f).Dir1, Game); });
        s->click(folderPage, "cmdNext");
    }
    // In a new process, takes back "Uptown Cabs", installed after "Downtown
    // Cabs", picking it from the list page, to the done page.
    void takeBackUptown() {
        newProcess();
        pickGameFolder();
        s->onForm(listPage, [](ui::Form& f) {
            auto& p = static_cast<FrmARTake2&>(f);
            EXPECT_EQ(p.lstPackages.items(), BothListed);
            p.lstPackages.userDoubleClick(1);
        });
        s->click(takeReviewPage, "cmdNext");
        s->click(donePage, "cmdNext");
        runRemove();
        EXPECT_EQ(s->failure(), "");
    }
    // Takes "Downtown Cabs" back through the pages to the done page.
    void takeBackToTheEnd() {
        pickGameFolder();
        s->click(listPage, "cmdNext");
        s->click(takeReviewPage, "cmdNext");
        s->click(donePage, "cmdNext");
        runRemove(L"remove \"Downtown Cabs\"");
    }
};

// The whole road: the folder, the package, the review, Take Back, the progress
// page and the done page; the game folder ends byte for byte as it was before
// the installation, and the record folder is gone.
TEST_F(TakeBack, TheWholeRoadPutsTheGameFolderBackAsItWasBeforeThePackage) {
    const Snapshot before = snapshot(host(Game));
    install();
    ASSERT_TRUE(folderExists(RecordFolder));
    std::vector<sys::ProgramEntry> entries;
    ASSERT_TRUE(sys::programEntries(L"Quillet.", entries).ok());
    ASSERT_EQ(entries.size(), 1u);

    s->onForm(folderPage, [](ui::Form& f) {
        auto& p = static_cast<FrmARTake1&>(f);
        EXPECT_EQ(p.caption(), L"Quillet 2.0");
        EXPECT_EQ(p.lblBanner.caption(), L"Which game folder?");
        EXPECT_EQ(p.lblAid.caption(),
                  L"Open the game folder that the add-ons were installed into, for "
                  L"example:\r\n'C:\\Program Files\\Microsoft Games\\Midtown Madness 2'.");
        // The one game folder the installed-programs entries record.
        EXPECT_EQ(p.lblPath.caption(), L"Folder: C:\\Games\\MM2");
        EXPECT_EQ(p.Drive1.drive(), L"c:");
        EXPECT_FALSE(p.cmdBack.enabled());
        p.pressEnter();
    });
    s->onForm(listPage, [](ui::Form& f) {
        auto& p = static_cast<FrmARTake2&>(f);
        EXPECT_EQ(p.lblBanner.caption(), L"Which add-on do you want to take back?");
        EXPECT_EQ(p.lblAid.caption(),
                  L"The add-ons recorded in 'C:\\Games\\MM2', the newest last.  Choose the one "
                  L"you want to take back, or take everything back.");
        EXPECT_EQ(p.lstPackages.items(),
                  std::vector<std::wstring>{L"Downtown Cabs (installed 2026-12-21 10:00)"});
        // The one add-on is chosen already.
        EXPECT_EQ(p.lstPackages.listIndex(), 0);
        EXPECT_TRUE(p.cmdNext.enabled());
        p.pressEnter();
    });
    s->onForm(takeReviewPage, [](ui::Form& f) {
        auto& p = static_cast<FrmARTake3&>(f);
        EXPECT_EQ(p.lblBanner.caption(), L"Ready to Take Back");
        EXPECT_EQ(p.cmdNext.caption(), L"&Take Back");
        EXPECT_TRUE(p.txtSettings.readOnly);
        EXPECT_EQ(p.txtSettings.text(),
                  L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. Doe\r\nGame Folder: "
                  L"C:\\Games\\MM2\r\nFiles to put back (the files it replaced):\r\n    "
                  L"cabs.ar\r\nFiles to remove (the files it added):\r\n    cabs_sound.ar");
        p.pressEnter();
    });
    int barMax = -1, barValue = -1;
    s->when(
        "taking back", [] { return frmAR5a.ifLoaded() && frmAR5a->pgbStatus.value() > 0; },
        [&] {
            barMax = frmAR5a->pgbStatus.max();
            barValue = frmAR5a->pgbStatus.value();
        });
    s->onForm(donePage, [](ui::Form& f) {
        auto& p = static_cast<FrmARTake4&>(f);
        EXPECT_EQ(p.lblBanner.caption(), L"Take Back Completed");
        EXPECT_EQ(p.lblDone.caption(),
                  L"The take-back of 'Downtown Cabs' is now completed.  The files it replaced "
                  L"are back, and the files it added are removed.");
        EXPECT_EQ(p.txtDone.text(),
                  L"Game Folder: C:\\Games\\MM2\r\nFiles put back: 1\r\nFiles removed: 1");
        EXPECT_FALSE(frmAR5a.loaded());
        p.pressEnter();
    });
    runRemove();

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(snapshot(host(Game)), before);
    EXPECT_FALSE(folderExists(RecordFolder));
    ASSERT_TRUE(sys::programEntries(L"Quillet.", entries).ok());
    EXPECT_TRUE(entries.empty());
    // No loading screen and no readme gate; each page after the one before.
    EXPECT_EQ(count("load frmAR0"), 0);
    EXPECT_EQ(count("load frmReadme"), 0);
    for (const char* line : {"unload frmARTake1", "unload frmARTake2", "unload frmARTake3",
                             "show frmARTake4", "unload frmAR5a"}) {
        EXPECT_EQ(count(line), 1) << line;
    }
    EXPECT_EQ(barMax, 2);
    EXPECT_EQ(barValue, 1);
    EXPECT_EQ(s->captionsOf("frmAR5a.lblStatus"),
              (std::vector<std::wstring>{L"Preparing to take back...",
                                         L"Status: Taking back 'Downtown Cabs'"}));
    EXPECT_EQ(s->captionsOf("frmAR5a.lblDetails"),
              (std::vector<std::wstring>{
                  L"Details:\r\nFile: C:\\Games\\MM2\\cabs.ar\r\nThe file it replaced is back.",
                  L"Details:\r\nFile: C:\\Games\\MM2\\cabs_sound.ar\r\nThe file it added is "
                  L"removed."}));
}

// The folder page opens on the one game folder that the installed-programs
// entries record and that is still there; with two it opens where it always
// has, and "Find the game" offers both.
TEST_F(TakeBack, TheFolderPageOpensOnTheOneRecordedFolderAndOffersSeveral) {
    const std::wstring other = L"C:\\Other\\MM2", gone = L"C:\\Gone\\MM2";
    install();
    for (const std::wstring& folder : {other, gone}) {
        sys::ProgramEntry e;
        e.key = ProgramKeyOf(folder, L"Downtown Cabs");
        e.location = folder;
        ASSERT_TRUE(sys::writeProgramEntry(e).ok());
    }
    struct Case {
        bool otherThere;
        std::wstring opened;
    } cases[] = {{false, Game}, {true, L"C:\\"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherThere ? "two there" : "one there");
        if (c.otherThere) makeFolder(other);
        std::wstring opened;
        std::vector<std::wstring> offered;
        s->onForm(folderPage, [&](ui::Form& f) {
            auto& p = static_cast<FrmARTake1&>(f);
            opened = p.Dir1.path();
            if (c.otherThere) {
                EXPECT_TRUE(p.cmdFind.click());
                EXPECT_EQ(p.Dir1.path(), other);
                EXPECT_EQ(p.lblPath.caption(), L"Folder: " + other);
            }
            ui::endProgram();
        });
        if (c.otherThere) {
            s->onForm(frmARFoldersPage, [&](ui::Form& f) {
                auto& chooser = static_cast<FrmARFolders&>(f);
                offered = chooser.lstFolders.items();
                EXPECT_EQ(chooser.lblAid.caption(),
                          L"Add-ons were installed into each of these game folders.  Choose the "
                          L"one you want to take add-ons back from.");
                const auto& items = chooser.lstFolders.items();
                chooser.lstFolders.userDoubleClick(
                    static_cast<int>(std::find(items.begin(), items.end(), other) - items.begin()));
            });
        }
        runRemove();
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_EQ(opened, c.opened);
        if (c.otherThere) {
            names::sort(offered);  // they come in the order of the entries' keys
            EXPECT_EQ(offered, (std::vector<std::wstring>{Game, other}));
        }
        newProcess();
    }
}

// Everything back, the newest first, with two packages that replaced the same
// file: the game's own file comes back, and the record folder goes.
TEST_F(TakeBack, TakeEverythingBackUndoesBothPackagesThatShareAFile) {
    const Snapshot before = snapshot(host(Game));
    install();
    install(Uptown(), L"2026-12-22 09:30");

    pickGameFolder();
    s->onForm(listPage, [](ui::Form& f) {
        auto& p = static_cast<FrmARTake2&>(f);
        EXPECT_EQ(p.lstPackages.items(), BothListed);
        // Of two, none is chosen before the player chooses.
        EXPECT_EQ(p.lstPackages.listIndex(), -1);
        EXPECT_FALSE(p.cmdNext.enabled());
        p.lstPackages.userSelect(0);
        EXPECT_TRUE(p.chkAll.click());
        EXPECT_FALSE(p.lstPackages.enabled());
        EXPECT_EQ(p.lstPackages.listIndex(), -1);
        EXPECT_TRUE(p.cmdNext.enabled());
        p.pressEnter();
    });
    s->onForm(takeReviewPage, [](ui::Form& f) {
        EXPECT_EQ(static_cast<FrmARTake3&>(f).txtSettings.text(),
                  L"AR Packages (taken back in this order): Uptown Cabs, Downtown Cabs\r\n"
                  L"Game Folder: C:\\Games\\MM2\r\n"
                  L"\r\nAR Package Name: Uptown Cabs\r\n"
                  L"Files to put back (the files it replaced):\r\n    cabs.ar\r\n"
                  L"Files to remove (the files it added):\r\n    uptown.ar\r\n"
                  L"\r\nAR Package Name: Downtown Cabs\r\n"
                  L"Files to put back (the files it replaced):\r\n    cabs.ar\r\n"
                  L"Files to remove (the files it added):\r\n    cabs_sound.ar");
    });
    s->click(takeReviewPage, "cmdNext");
    s->onForm(donePage, [](ui::Form& f) {
        auto& p = static_cast<FrmARTake4&>(f);
        EXPECT_EQ(p.lblDone.caption(),
                  L"The take-back of every recorded add-on is now completed.  The files they "
                  L"replaced are back, and the files they added are removed.");
        EXPECT_EQ(p.txtDone.text(),
                  L"Game Folder: C:\\Games\\MM2\r\nFiles put back: 2\r\nFiles removed: 2");
        p.cmdNext.click();
    });
    runRemove();

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_EQ(snapshot(host(Game)), before);
    EXPECT_FALSE(folderExists(RecordFolder));
}

// The older of two packages that replaced the same file: that file stays, the
// newer package's, and the game's own file passes to the newer one's record;
// a file the player changed stays as it is. The folder is then what installing
// the newer package alone gives, but for the changed file.
TEST_F(TakeBack, TheOlderPackageLeavesTheSharedFileToTheNewerAndAChangedFileAlone) {
    install(Uptown());
    const Snapshot uptownAlone = gameFolder();
    freshMachine();
    install();
    install(Uptown(), L"2026-12-22 09:30");
    writeFile(Game + L"\\cabs_sound.ar", "changed by the player");

    pickGameFolder();
    s->onForm(listPage, [](ui::Form& f) {
        auto& p = static_cast<FrmARTake2&>(f);
        p.lstPackages.userSelect(0);
        p.pressEnter();
    });
    s->onForm(takeReviewPage, [](ui::Form& f) {
        EXPECT_EQ(static_cast<FrmARTake3&>(f).txtSettings.text(),
                  L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. Doe\r\nGame Folder: "
                  L"C:\\Games\\MM2\r\nFiles that stay (a later add-on replaced them):\r\n    "
                  L"cabs.ar (by 'Uptown Cabs')\r\nFiles that stay (changed since it installed "
                  L"them):\r\n    cabs_sound.ar");
    });
    s->click(takeReviewPage, "cmdNext");
    s->onForm(donePage, [](ui::Form& f) {
        EXPECT_EQ(static_cast<FrmARTake4&>(f).txtDone.text(),
                  L"Game Folder: C:\\Games\\MM2\r\nFiles put back: 0\r\nFiles removed: "
                  L"0\r\nFiles left to a later add-on: 1\r\nFiles left as they are (changed "
                  L"since they were installed; the add-on stays recorded with them):\r\n    "
                  L"cabs_sound.ar");
        ui::endProgram(ExitFinished);
    });
    runRemove();
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();

    Snapshot expected = uptownAlone;
    expected["cabs_sound.ar"] = "changed by the player";
    EXPECT_EQ(gameFolder(), expected);
    // Taking the newer one back then brings the game's own cabs.ar back.
    takeBackUptown();
    EXPECT_EQ(readFile(Game + L"\\cabs.ar"), "the game's own cabs.ar");
    EXPECT_FALSE(fileExists(Game + L"\\uptown.ar"));
}

// The review page's Changes window shows the take-back file by file, changes
// nothing, and brings the review page back; Take Back then works as before.
TEST_F(TakeBack, TheChangesWindowShowsWhatTheTakeBackPutsBackRemovesAndLeaves) {
    install();
    install(Uptown(), L"2026-12-22 09:30");
    writeFile(Game + L"\\cabs_sound.ar", "changed by the player");
    const Snapshot before = StateOf(host(Game));
    std::wstring shown;
    s->click(takeReviewPage, "cmdChanges");
    s->onForm(changesWindow, [&](ui::Form& f) {
        auto& w = static_cast<FrmARChanges&>(f);
        EXPECT_FALSE(frmARTake3->visible());
        EXPECT_TRUE(w.txtChanges.readOnly);
        shown = w.txtChanges.text();
        w.userClose();
    });
    s->onForm(takeReviewPage, [](ui::Form& f) {
        EXPECT_TRUE(f.visible());
        static_cast<FrmARTake3&>(f).cmdNext.click();
    });
    s->click(donePage, "cmdNext");
    runFromRecordFolder(L"remove \"Downtown Cabs\"");
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(shown,
              L"Take-back of 'Downtown Cabs' from 'C:\\Games\\MM2'\r\n"
              L"2 files; put back: 0, removed: 0, left: 2\r\n"
              L"cabs.ar: left (a later add-on, 'Uptown Cabs', replaced it)\r\n"
              L"cabs_sound.ar: left (changed since it was installed)");
    EXPECT_NE(StateOf(host(Game)), before) << "the take-back itself ran";
    EXPECT_EQ(readFile(Game + L"\\cabs_sound.ar"), "changed by the player");
}

// A file the player changed before a later package replaced it: the review,
// the Changes window and the done page name it with that package; it stays,
// the later package keeps the player's file and the package stays recorded with
// the game's own, so that taking the later package back brings the player's
// file back and the game's stays kept.
TEST_F(TakeBack, AFileChangedUnderALaterPackageIsNamedAndNeitherFileIsLost) {
    install();
    writeFile(Game + L"\\cabs.ar", "the player's cabs.ar");
    install(Uptown(), L"2026-12-22 09:30");
    const std::string uptown = readFile(Game + L"\\cabs.ar");
    std::wstring shown;
    pickGameFolder();
    s->click(listPage, "cmdNext");
    s->onForm(takeReviewPage, [](ui::Form& f) {
        EXPECT_EQ(static_cast<FrmARTake3&>(f).txtSettings.text(),
                  L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. Doe\r\nGame Folder: "
                  L"C:\\Games\\MM2\r\nFiles to remove (the files it added):\r\n    "
                  L"cabs_sound.ar\r\nFiles that stay (changed since it installed them, then "
                  L"replaced by a later add-on; both files stay kept):\r\n    cabs.ar (by 'Uptown "
                  L"Cabs')");
        static_cast<FrmARTake3&>(f).cmdChanges.click();
    });
    s->onForm(changesWindow, [&](ui::Form& f) {
        shown = static_cast<FrmARChanges&>(f).txtChanges.text();
        f.userClose();
    });
    s->click(takeReviewPage, "cmdNext");
    s->onForm(donePage, [](ui::Form& f) {
        EXPECT_EQ(static_cast<FrmARTake4&>(f).txtDone.text(),
                  L"Game Folder: C:\\Games\\MM2\r\nFiles put back: 0\r\nFiles removed: "
                  L"1\r\nFiles left as they are (changed since they were installed; the add-on "
                  L"stays recorded with them):\r\n    cabs.ar");
        static_cast<FrmARTake4&>(f).cmdNext.click();
    });
    runRemove(L"remove \"Downtown Cabs\"");
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_EQ(shown,
              L"Take-back of 'Downtown Cabs' from 'C:\\Games\\MM2'\r\n"
              L"2 files; put back: 0, removed: 1, left: 1\r\n"
              L"cabs.ar: left (changed since it was installed, then a later add-on, 'Uptown "
              L"Cabs', replaced it; both files stay kept)\r\n"
              L"cabs_sound.ar: removed (the file it added)");
    EXPECT_EQ(readFile(Game + L"\\cabs.ar"), uptown);
    EXPECT_FALSE(fileExists(Game + L"\\cabs_sound.ar"));

    // Uptown Cabs taken back: the player's file is back, and Downtown Cabs
    // stays recorded with the game's own file kept.
    takeBackUptown();
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_EQ(readFile(Game + L"\\cabs.ar"), "the player's cabs.ar");
    EXPECT_FALSE(fileExists(Game + L"\\uptown.ar"));
    InstallRecord record;
    std::wstring why;
    ASSERT_EQ(ReadRecord(Game, record, why), RecordState::Read) << text::toUtf8(why);
    ASSERT_EQ(record.packages.size(), 1u);
    ASSERT_EQ(record.packages[0].targets.size(), 1u);
    const RecordedTarget& kept = record.packages[0].targets[0];
    EXPECT_EQ(kept.name, L"cabs.ar");
    EXPECT_EQ(readFile(RecordKeptFileOf(Game, kept.keep)), "the game's own cabs.ar");
}

// A folder that records no add-on: the page says so and stays; a script learns
// it from the exit code when the player ends there. Once another folder is
// open, Cancel is a cancel like any other.
TEST_F(TakeBack, AFolderWithoutARecordIsNamedOnThePageAndEndsWithCode6) {
    struct Case {
        bool openAnother;
        int exitCode;
    } cases[] = {{false, 6}, {true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openAnother ? "another folder opened" : "ended there");
        freshMachine();
        const Snapshot before = snapshot(root);
        s->onForm(folderPage, [c](ui::Form& f) {
            auto& p = static_cast<FrmARTake1&>(f);
            openFolder(p.Dir1, Game);
            EXPECT_EQ(p.lblRecord.caption(), L"");
            EXPECT_TRUE(p.cmdNext.click());
            EXPECT_EQ(p.lblRecord.caption(),
                      L"No add-on that the installer installed is recorded in 'C:\\Games\\MM2'. "
                      L"The installer can only take back the add-ons that it installed.");
            EXPECT_TRUE(frmARTake1.loaded());
            EXPECT_FALSE(frmARTake2.loaded());
            if (c.openAnother) {
                openFolder(p.Dir1, L"C:\\Games");
                EXPECT_EQ(p.lblRecord.caption(), L"");
            }
            EXPECT_TRUE(p.cmdCancel.click());
        });
        s->answer(BoxAnswer::Yes,
                  L"Are you sure you want to cancel the take-back of the recorded add-ons?");
        s->answer(BoxAnswer::OK,
                  L"Take-back of the recorded add-ons was terminated early.  "
                  L"Your system isn't changed, and you may run the installer at another "
                  L"time if you want.");
        runRemove();

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_EQ(s->exitCode(), c.exitCode);
        EXPECT_EQ(snapshot(root), before);
    }
}

// The record folder's own program, in a record folder whose record is gone:
// a box says so, and the program ends with code 6 once it is closed.
TEST_F(TakeBack, TheRecordFoldersProgramWithoutARecordSaysSoAndEndsWithCode6) {
    makeFolder(RecordFolder);
    writeFile(RecordFolder + L"\\SETUP.EXE", "the take-back program");
    const Snapshot before = snapshot(root);
    s->answer(BoxAnswer::OK);
    runFromRecordFolder(L"remove \"Downtown Cabs\"");

    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->exitCode(), ExitNoRecord);
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.title, L"Quillet 2.0");
    EXPECT_EQ(s->boxes()[0].box.text,
              L"No add-on that the installer installed is recorded in 'C:\\Games\\MM2'. The "
              L"installer can only take back the add-ons that it installed.");
    EXPECT_EQ(snapshot(root), before);
}

// A record that cannot be read or trusted ends in the error report, which names
// it and the reason, with code 7, and nothing on the disk changes; from the
// folder page and from the record folder's own program alike.
TEST_F(TakeBack, ADamagedRecordEndsInTheReportWithCode7AndChangesNothing) {
    struct Damage {
        const char* what;
        std::string (*damage)(std::string record);
        const wchar_t* why;
    } damages[] = {
        {"cut short", [](std::string r) { return r.substr(0, r.size() / 2); },
         L"it is cut short, or it is not one that the installer wrote"},
        {"naming a file outside the folder",
         [](std::string r) {
             r.replace(r.find("cabs_sound.ar"), 13, "..\\win.ini");
             return r;
         },
         L"it names '..\\win.ini', which"},
    };
    for (const Damage& d : damages) {
        for (bool fromRecordFolder : {false, true}) {
            SCOPED_TRACE(std::string(d.what) + (fromRecordFolder ? ", record folder" : ""));
            freshMachine();
            install();
            const std::wstring record = RecordFolder + L"\\RECORD";
            writeFile(record, d.damage(readFile(record)));
            const Snapshot before = snapshot(root);
            if (!fromRecordFolder) pickGameFolder();
            s->answer(BoxAnswer::OK, L"cannot be used: " + std::wstring(d.why));
            if (fromRecordFolder) {
                runFromRecordFolder(L"remove \"Downtown Cabs\"");
            } else {
                runRemove();
            }

            EXPECT_EQ(s->failure(), "");
            EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
            EXPECT_EQ(s->exitCode(), ExitRecordDamaged);
            ASSERT_EQ(s->boxes().size(), 1u);
            const ui::MessageBox& box = s->boxes()[0].box;
            EXPECT_EQ(box.title, L"Quillet Error 75");
            EXPECT_TRUE(box.systemModal);
            EXPECT_NE(box.text.find(L"The installer's record of the add-ons installed into "
                                    L"'C:\\Games\\MM2' (the file "
                                    L"'C:\\Games\\MM2\\~QUILLET.REC\\RECORD') cannot be used: "),
                      std::wstring::npos)
                << text::toUtf8(box.text);
            EXPECT_NE(box.text.find(L"Nothing has been taken back; the game folder is unchanged. "
                                    L"The add-ons it records stay installed, but the installer "
                                    L"cannot take them back. To install into the folder again, "
                                    L"move the folder 'C:\\Games\\MM2\\~QUILLET.REC' out of "
                                    L"the game folder, to the desktop for one, and keep it: it "
                                    L"holds the game's files that the add-ons replaced, which you "
                                    L"can copy back by hand.\r\nError ID: 75"),
                      std::wstring::npos)
                << text::toUtf8(box.text);
            EXPECT_EQ(snapshot(root), before);
        }
    }
}

// A record damaged after the take-back of all has begun (here once the first
// package is taken back, when the next is planned on the record that one
// wrote) is reported as a damaged record, with code 7: the package taken back
// stays so, and nothing more changes.
TEST_F(TakeBack, ARecordDamagedWhileTheTakeBackOfAllRunsIsReportedAsDamaged) {
    install();
    install(Uptown(), L"2026-12-22 09:30");
    const std::wstring record = RecordFolder + L"\\RECORD";
    std::optional<Snapshot> damaged;
    headless::machine().faults.watch = [&] {
        if (damaged || folderExists(Game + L"\\~QUILLET.TMP") ||
            readFile(record).find("Uptown Cabs") != std::string::npos) {
            return;
        }
        writeFile(record, "not a record");
        damaged = snapshot(root);
        damaged->erase("Games/MM2/~QUILLET.LCK");  // held to the end of the run
    };
    pickGameFolder();
    s->onForm(listPage, [](ui::Form& f) {
        auto& p = static_cast<FrmARTake2&>(f);
        EXPECT_TRUE(p.chkAll.click());
        p.cmdNext.click();
    });
    s->click(takeReviewPage, "cmdNext");
    s->answer(BoxAnswer::OK, L"cannot be used");
    runRemove();
    headless::machine().faults.watch = nullptr;

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(s->exitCode(), ExitRecordDamaged);
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 75");
    EXPECT_EQ(s->boxes()[0].box.text,
              L"The following error has occured:\r\n"
              L"The installer's record of the add-ons installed into 'C:\\Games\\MM2' (the file "
              L"'C:\\Games\\MM2\\~QUILLET.REC\\RECORD') cannot be used: it is cut short, or it is "
              L"not one that the installer wrote. The installer has taken back 'Uptown Cabs' and "
              L"has stopped there. The add-ons it records stay installed, but the installer "
              L"cannot take them back. To install into the folder again, move the folder "
              L"'C:\\Games\\MM2\\~QUILLET.REC' out of the game folder, to the desktop for one, "
              L"and keep it: it holds the game's files that the add-ons replaced, which you can "
              L"copy back by hand.\r\nError ID: 75\r\nPlease visit "
              L"'https://quillet.example.org/docs/errors.md' for more information.");
    ASSERT_TRUE(damaged);
    EXPECT_EQ(snapshot(root), *damaged);
    EXPECT_TRUE(fileExists(Game + L"\\cabs_sound.ar"));
    EXPECT_FALSE(fileExists(Game + L"\\uptown.ar"));
}

// The installed-programs entry runs the record folder's program with the
// package's name: the game folder is that folder's parent, and the wizard opens
// at the package's review page (Back leads to the list, the package chosen). A
// name the record lacks opens the list, saying so; `remove` alone opens the
// list. From anywhere else the folder page comes first, and the list then has
// the named package chosen; the one add-on of the record is chosen whatever
// the command line names.
TEST_F(TakeBack, RemoveWithAPackageNameFromTheRecordFolderOpensAtItsReview) {
    struct Case {
        const wchar_t* commandLine;
        bool fromRecordFolder;
        const char* firstPage;
        int chosen;            // in the list, -1: none
        const wchar_t* named;  // a name the record lacks, as the list names it
    } cases[] = {
        {L"remove \"Downtown Cabs\"", true, "frmARTake3", 0, nullptr},
        {L"  REMOVE Downtown Cabs ", true, "frmARTake3", 0, nullptr},
        {L"Remove \"Downtown Cabs", true, "frmARTake3", 0, nullptr},
        {L"remove \"downtown cabs\"", true, "frmARTake2", 0, L"downtown cabs"},
        {L"remove", true, "frmARTake2", 0, nullptr},
        {L"remove \"Downtown Cabs\"", false, "frmARTake1", 0, nullptr},
        {L"remove Uptown", false, "frmARTake1", 0, L"Uptown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.commandLine) + (c.fromRecordFolder ? ", record folder" : ""));
        freshMachine();
        install();
        std::wstring aid, review;
        int chosen = -2;
        bool nextEnabled = false;
        if (!c.fromRecordFolder) pickGameFolder();
        if (std::string(c.firstPage) == "frmARTake3") {
            s->onForm(takeReviewPage, [&](ui::Form& f) {
                review = static_cast<FrmARTake3&>(f).txtSettings.text();
                static_cast<FrmARTake3&>(f).cmdBack.click();
            });
        }
        s->onForm(listPage, [&](ui::Form& f) {
            auto& p = static_cast<FrmARTake2&>(f);
            aid = p.lblAid.caption();
            chosen = p.lstPackages.listIndex();
            nextEnabled = p.cmdNext.enabled();
            ui::endProgram();
        });
        if (c.fromRecordFolder) {
            runFromRecordFolder(c.commandLine);
        } else {
            runRemove(c.commandLine);
        }

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        ASSERT_FALSE(s->transcript().empty());
        EXPECT_EQ(s->transcript()[0], std::string("load ") + c.firstPage);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(nextEnabled, c.chosen >= 0);
        if (std::string(c.firstPage) == "frmARTake3") {
            EXPECT_EQ(review.substr(0, 32), L"AR Package Name: Downtown Cabs\r\n");
        }
        if (c.named) {
            EXPECT_EQ(aid, L"'" + std::wstring(c.named) +
                               L"' is not recorded in 'C:\\Games\\MM2' (it may have been taken "
                               L"back already).  These add-ons are, the newest last: choose the "
                               L"one you want to take back, or take everything back.");
        } else {
            EXPECT_EQ(aid.substr(0, 25), L"The add-ons recorded in '");
        }
    }
}

// The installed-programs entry's own command, for a name with quotes in it:
// the record folder's program reads the name back and opens at its review.
TEST_F(TakeBack, TheEntrysCommandOpensTheReviewOfItsPackage) {
    install({.name = "Cabs \"Deluxe\" 2"});
    const std::wstring command = TakeBackCommandOf(Game, L"Cabs \"Deluxe\" 2");
    const std::wstring program = L"\"" + RecordFolder + L"\\SETUP.EXE\" ";
    ASSERT_EQ(command.substr(0, program.size()), program);
    s->onForm(takeReviewPage, [](ui::Form& f) {
        EXPECT_EQ(static_cast<FrmARTake3&>(f).txtSettings.text().substr(0, 34),
                  L"AR Package Name: Cabs \"Deluxe\" 2\r\n");
        ui::endProgram();
    });
    runFromRecordFolder(command.substr(program.size()));
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    ASSERT_FALSE(s->transcript().empty());
    EXPECT_EQ(s->transcript()[0], "load frmARTake3");
}

// Only `remove`, alone or with a name, starts the take-back; every other
// command line goes where it went before.
TEST_F(TakeBack, OnlyTheWordRemoveFirstStartsTheTakeBack) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* unknown;  // the switch the unknown-switch box names; null: take-back
    } cases[] = {
        {L"remove", nullptr},
        {L"\tReMoVe\t", nullptr},
        {L"remove \"Downtown Cabs\"", nullptr},
        {L"removes", L"REMOVES"},
        {L"/removed", L"/REMOVED"},  // "/remove" itself is unattended (unattended_test.cpp)
        {L"\"remove\"", L"\"REMOVE\""},
        {L"remove \"Downtown Cabs\" now", L"REMOVE \"DOWNTOWN CABS\" NOW"},
        {L"prompt remove", L"PROMPT REMOVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.commandLine));
        freshMachine();
        writePackage();
        if (c.unknown) {
            s->answer(BoxAnswer::OK, L"Unknown switch '" + std::wstring(c.unknown) + L"'.");
            s->onForm(switchesIfLoaded, [](ui::Form&) { ui::endProgram(); });
        } else {
            s->onForm(folderPage, [](ui::Form&) { ui::endProgram(); });
        }
        runRemove(c.commandLine);
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_EQ(count("load frmARTake1"), c.unknown ? 0 : 1);
    }
}

// Cancel on every page before the progress page asks first: No keeps the page
// as it was, Yes ends with code 3 and nothing changed.
TEST_F(TakeBack, CancelAsksOnEveryPageNoStaysAndYesEndsWithCode3) {
    struct Case {
        const char* page;
        ui::Form* (*form)();
        bool escape;
    } cases[] = {
        {"frmARTake1", folderPage, false},
        {"frmARTake2", listPage, true},
        {"frmARTake3", takeReviewPage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        freshMachine();
        install();
        const Snapshot before = snapshot(root);
        if (c.form != folderPage) pickGameFolder();
        if (c.form == takeReviewPage) s->click(listPage, "cmdNext");
        auto cancel = [c](ui::Form& f) {
            if (c.escape) {
                f.pressEscape();
            } else {
                EXPECT_TRUE(static_cast<WizardPage&>(f).cmdCancel.click());
            }
        };
        s->onForm(c.form, cancel);
        s->answer(BoxAnswer::No,
                  L"Are you sure you want to cancel the take-back of 'Downtown Cabs?'");
        s->onForm(c.form, cancel);
        s->answer(BoxAnswer::Yes,
                  L"Are you sure you want to cancel the take-back of 'Downtown Cabs?'");
        s->answer(BoxAnswer::OK, L"Take-back of 'Downtown Cabs' was terminated early.");
        runRemove(L"remove \"Downtown Cabs\"");

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_EQ(s->exitCode(), ExitCancelled);
        ASSERT_EQ(s->boxes().size(), 3u);
        EXPECT_EQ(s->boxes()[0].box.defaultButton, 2);
        EXPECT_EQ(count(std::string("load ") + c.page), 1);
        EXPECT_EQ(snapshot(root), before);
    }
}

// A take-back that fails at any change before its commit ends in the error
// report (code 2), which names the file and says the folder is as it was, the
// package still recorded; one that fails in its clean-up is done all the same,
// and says so, and the next installation into the folder finishes the rest.
TEST_F(TakeBack, AFailureAtAnyChangeIsReportedAndLeavesTheFolderAsTheRecordSays) {
    const Snapshot original = snapshot(host(Game));
    install();
    const Snapshot installed = gameFolder();
    // The changes a whole take-back makes, counted from its Take Back click.
    long changes = 0;
    pickGameFolder();
    s->click(listPage, "cmdNext");
    s->onForm(takeReviewPage, [&](ui::Form& f) {
        changes = -headless::machine().faults.changes;
        static_cast<FrmARTake3&>(f).cmdNext.click();
    });
    s->onForm(donePage, [&](ui::Form&) {
        changes += headless::machine().faults.changes;
        ui::endProgram();
    });
    runRemove(L"remove \"Downtown Cabs\"");
    ASSERT_EQ(s->failure(), "");
    ASSERT_GT(changes, 3);

    const std::wstring asBefore =
        L"\r\nThe take-back has stopped. The game folder is as it was before: the files of "
        L"'Downtown Cabs' are in place, and it is still recorded.";
    int tidied = 0;
    std::vector<std::wstring> named;  // the files the reports name
    for (long k = 1; k <= changes; ++k) {
        SCOPED_TRACE("change " + std::to_string(k) + " fails");
        freshMachine();
        install();
        pickGameFolder();
        s->click(listPage, "cmdNext");
        s->onForm(takeReviewPage, [k](ui::Form& f) {
            failChange(k);
            static_cast<FrmARTake3&>(f).cmdNext.click();
        });
        s->okEveryBox();
        s->click(donePage, "cmdNext");
        runRemove(L"remove \"Downtown Cabs\"");

        EXPECT_EQ(s->failure(), "");
        ASSERT_EQ(s->boxes().size(), 1u) << s->transcriptText();
        const std::wstring& text = s->boxes()[0].box.text;
        if (s->exitCode() == ExitErrorReport) {
            EXPECT_EQ(s->boxes()[0].box.title.substr(0, 14), L"Quillet Error ");
            EXPECT_EQ(gameFolder(), installed) << text::toUtf8(text);
            const size_t file = text.find(L"could not take back '");
            if (file != std::wstring::npos) {
                named.push_back(text.substr(file + 21, text.find(L'\'', file + 21) - file - 21));
            }
            // The lock refused: the report of an installation that has not begun.
            if (text.find(L"The installer cannot write to the game folder") == std::wstring::npos) {
                EXPECT_NE(text.find(asBefore), std::wstring::npos) << text::toUtf8(text);
            }
            continue;
        }
        ++tidied;
        EXPECT_EQ(s->exitCode(), ExitFinished);
        EXPECT_NE(
            text.find(L"'Downtown Cabs' is taken back, but the installer could not tidy up after "
                      L"it: "),
            std::wstring::npos)
            << text::toUtf8(text);
        EXPECT_EQ(gameFolder(), gameFiles(host(Game)));
        EXPECT_EQ(readFile(Game + L"\\cabs.ar"), "the game's own cabs.ar");
        EXPECT_FALSE(fileExists(Game + L"\\cabs_sound.ar"));
        // The next installation tidies up; taking it back leaves the folder whole.
        newProcess();
        install();
        pickGameFolder();
        s->click(listPage, "cmdNext");
        s->click(takeReviewPage, "cmdNext");
        s->click(donePage, "cmdNext");
        runRemove(L"remove \"Downtown Cabs\"");
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(snapshot(host(Game)), original);
    }
    EXPECT_GT(tidied, 0);
    EXPECT_EQ(named,
              (std::vector<std::wstring>{L"C:\\Games\\MM2\\cabs.ar", L"C:\\Games\\MM2\\cabs.ar",
                                         L"C:\\Games\\MM2\\cabs_sound.ar"}));
}

// A file that the game holds open cannot be taken away: the report names it,
// and the files already put back are the package's again.
TEST_F(TakeBack, AFileHeldOpenStopsTheTakeBackAndTheFilesBeforeItAreTheirsAgain) {
    install();
    const Snapshot installed = gameFolder();
    headless::machine().held.push_back(Game + L"\\cabs_sound.ar");
    pickGameFolder();
    s->click(listPage, "cmdNext");
    s->click(takeReviewPage, "cmdNext");
    s->answer(BoxAnswer::OK);
    runRemove(L"remove \"Downtown Cabs\"");

    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->exitCode(), ExitErrorReport);
    ASSERT_EQ(s->boxes().size(), 1u);
    const std::wstring& text = s->boxes()[0].box.text;
    EXPECT_EQ(text.rfind(L"The following error has occured:\r\nThe installer could not take back "
                         L"'C:\\Games\\MM2\\cabs_sound.ar': ",
                         0),
              0u)
        << text::toUtf8(text);
    EXPECT_NE(text.find(L"\r\nThe take-back has stopped. The game folder is as it was before: "
                        L"the files of 'Downtown Cabs' are in place, and it is still "
                        L"recorded. Close the programs that use it (the game, for one) and "
                        L"start the installer again.\r\nError ID: 70\r\n"),
              std::wstring::npos)
        << text::toUtf8(text);
    EXPECT_EQ(gameFolder(), installed);
    EXPECT_FALSE(folderExists(Game + L"\\~QUILLET.TMP"));
    EXPECT_EQ(namesIn(RecordFolder), (std::vector<std::string>{"K0", "README.TXT", "RECORD"}));
}

// While another run holds the game folder the progress page waits, and Cancel
// asks about the take-back (No goes on waiting); then it takes back as always.
TEST_F(TakeBack, TheTakeBackWaitsWhileAnotherRunHoldsTheFolder) {
    const Snapshot before = snapshot(host(Game));
    install();
    const std::wstring lock = Game + L"\\~QUILLET.LCK";
    pickGameFolder();
    s->click(listPage, "cmdNext");
    s->onForm(takeReviewPage, [&](ui::Form& f) {
        headless::holdLockElsewhere(lock);
        static_cast<FrmARTake3&>(f).cmdNext.click();
    });
    s->when(
        "waiting", [] { return frmAR5a.ifLoaded() && frmAR5a->cmdCancel.enabled(); },
        [] { frmAR5a->cmdCancel.click(); });
    s->answer(BoxAnswer::No, L"Are you sure you want to cancel the take-back of 'Downtown Cabs?'");
    s->after(1000, [&] {
        EXPECT_TRUE(fileExists(Game + L"\\cabs_sound.ar"));
        headless::releaseLockElsewhere(lock);
    });
    s->click(donePage, "cmdNext");
    runRemove(L"remove \"Downtown Cabs\"");

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_EQ(snapshot(host(Game)), before);
    EXPECT_EQ(s->captionsOf("frmAR5a.lblStatus"),
              (std::vector<std::wstring>{
                  L"Preparing to take back...",
                  L"Waiting for another installation into this folder to finish...",
                  L"Preparing to install...", L"Status: Taking back 'Downtown Cabs'"}));
}

// A take-back that was killed is recovered only under the folder's lock: while
// another run holds the folder, opening it, the review and the waiting
// progress page change nothing; once it is free, the recovery undoes the killed
// take-back, says so, and the take-back goes on.
TEST_F(TakeBack, AKilledTakeBackIsRecoveredOnlyUnderTheFoldersLock) {
    const Snapshot original = snapshot(host(Game));
    install();
    const std::wstring lock = Game + L"\\~QUILLET.LCK";
    auto toProgress = [this](const std::function<void()>& atReview) {
        pickGameFolder();
        s->click(listPage, "cmdNext");
        s->onForm(takeReviewPage, [atReview](ui::Form& f) {
            atReview();
            static_cast<FrmARTake3&>(f).cmdNext.click();
        });
    };
    toProgress([] { killAfterChange(8); });
    runRemove(L"remove \"Downtown Cabs\"");
    ASSERT_TRUE(s->killed());
    ASSERT_TRUE(fileExists(JournalPathOf(Game)));
    newProcess();
    headless::holdLockElsewhere(lock);
    const Snapshot killed = snapshot(host(Game));
    toProgress([&] { EXPECT_EQ(snapshot(host(Game)), killed); });
    s->when(
        "waiting", [] { return frmAR5a.ifLoaded() && frmAR5a->cmdCancel.enabled(); },
        [&] {
            EXPECT_EQ(snapshot(host(Game)), killed);
            headless::releaseLockElsewhere(lock);
        });
    s->answer(BoxAnswer::OK,
              L"An earlier take-back of 'Downtown Cabs' from 'C:\\Games\\MM2' did "
              L"not finish. The installer has undone it");
    s->click(donePage, "cmdNext");
    runRemove(L"remove \"Downtown Cabs\"");

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_EQ(snapshot(host(Game)), original);
}

// An installation killed after any of its changes is undone (or finished, once
// committed) before the take-back, which then works on the folder as recovery
// left it, whatever the review page saw: the folder ends as installing what is
// left onto the original gives.
TEST_F(TakeBack, AnInstallationLeftUnfinishedIsUndoneFirst) {
    const Snapshot original = snapshot(host(Game));
    install(Uptown());
    const Snapshot uptownAlone = snapshot(host(Game), host(RecordFolder));
    freshMachine();
    install();
    // Uptown's installation after Downtown's, killed after its change `k` (0:
    // not killed); the changes it made.
    auto installUptown = [this](long k) {
        writePackage(Uptown());
        writeFile(L"C:\\Package\\cabs.ar", arFile("uptown cabs", 2000));
        writeFile(L"C:\\Package\\uptown.ar", arFile("uptown", 1000));
        roadToReview(Game);
        long changes = 0;
        s->onForm(reviewPage, [k, &changes](ui::Form& f) {
            changes = -headless::machine().faults.changes;
            if (k > 0) killAfterChange(k);
            static_cast<FrmAR4&>(f).cmdNext.click();
        });
        s->onForm(finishPage, [&changes](ui::Form&) {
            changes += headless::machine().faults.changes;
            ui::endProgram();
        });
        runInstaller();
        return changes;
    };
    const long changes = installUptown(0);
    ASSERT_GT(changes, 3);
    int undone = 0;
    for (long k = 1; k <= changes; ++k) {
        SCOPED_TRACE("killed after change " + std::to_string(k));
        freshMachine();
        install();
        installUptown(k);
        ASSERT_TRUE(s->killed());
        const bool committed =
            readFile(RecordFolder + L"\\RECORD").find("Uptown") != std::string::npos;
        newProcess();
        pickGameFolder();
        s->onForm(listPage, [](ui::Form& f) {
            auto& p = static_cast<FrmARTake2&>(f);
            p.lstPackages.userSelect(0);
            p.cmdNext.click();
        });
        s->click(takeReviewPage, "cmdNext");
        s->okEveryBox();
        s->click(donePage, "cmdNext");
        runRemove();

        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(s->exitCode(), ExitFinished);
        for (const headless::BoxRecord& box : s->boxes()) {
            ++undone;
            EXPECT_EQ(box.box.text.substr(0, 75),
                      L"An earlier installation of 'Uptown Cabs' into 'C:\\Games\\MM2' did not "
                      L"finish");
        }
        if (committed) {
            EXPECT_EQ(snapshot(host(Game), host(RecordFolder)), uptownAlone);
        } else {
            EXPECT_EQ(snapshot(host(Game)), original);
        }
    }
    EXPECT_GT(undone, 0);
}

// A take-back killed after any of its changes is undone (or, once committed,
// finished) as soon as the next run opens the folder, which says whose
// take-back it undid; taking the package back then leaves the folder as it was
// before the installation, and so does one finished by the folder page.
TEST_F(TakeBack, ATakeBackLeftUnfinishedIsUndoneFirstAndNamedAsOne) {
    const Snapshot original = snapshot(host(Game));
    install();
    long changes = 0;
    auto takeBack = [&](long killAt) {
        pickGameFolder();
        s->click(listPage, "cmdNext");
        s->onForm(takeReviewPage, [&, killAt](ui::Form& f) {
            changes = -headless::machine().faults.changes;
            if (killAt > 0) killAfterChange(killAt);
            static_cast<FrmARTake3&>(f).cmdNext.click();
        });
        s->onForm(donePage, [&](ui::Form& f) {
            changes += headless::machine().faults.changes;
            static_cast<FrmARTake4&>(f).cmdNext.click();
        });
        runRemove(L"remove \"Downtown Cabs\"");
    };
    takeBack(0);
    const long all = changes;
    ASSERT_GT(all, 3);
    int undone = 0;
    for (long k = 1; k <= all; ++k) {
        SCOPED_TRACE("killed after change " + std::to_string(k));
        freshMachine();
        install();
        takeBack(k);
        ASSERT_TRUE(s->killed());
        const std::wstring record = RecordFolder + L"\\RECORD";
        const bool committed =
            !fileExists(record) || readFile(record).find("Downtown Cabs") == std::string::npos;
        newProcess();
        s->okEveryBox();
        if (committed) {
            // Finished by the folder page's Next, which then finds nothing recorded.
            s->onForm(folderPage, [](ui::Form& f) {
                auto& p = static_cast<FrmARTake1&>(f);
                openFolder(p.Dir1, Game);
                p.cmdNext.click();
                EXPECT_NE(p.lblRecord.caption(), L"");
                ui::endProgram();
            });
            runRemove(L"remove \"Downtown Cabs\"");
        } else {
            takeBack(0);
        }
        EXPECT_EQ(s->failure(), "");
        for (const headless::BoxRecord& box : s->boxes()) {
            ++undone;
            EXPECT_EQ(
                box.box.text,
                L"An earlier take-back of 'Downtown Cabs' from 'C:\\Games\\MM2' did not "
                L"finish. The installer has undone it: the files of 'Downtown Cabs' are back in "
                L"place, and it is still recorded.");
        }
        EXPECT_EQ(snapshot(host(Game)), original);
    }
    EXPECT_GT(undone, 0);
}

// The installed-programs entry runs the record folder's own program, which
// hands the whole run to a copy of itself and ends with the code the copy hands
// back, showing nothing of its own.
TEST_F(TakeBack, TheRecordFoldersProgramHandsTheRunToACopyAndEndsWithItsCode) {
    install();
    const Snapshot installed = snapshot(host(Game));
    headless::machine().copyExitCode = 7;
    runFromRecordFolder(L"remove \"Downtown Cabs\"");
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->exitCode(), 7);
    EXPECT_EQ(headless::machine().copiesRun, 1);
    EXPECT_EQ(s->transcript(), std::vector<std::string>{"end"});  // no form, no box
    EXPECT_EQ(snapshot(host(Game)), installed);
}

// A copy that ends without handing its code back (killed, crashed) has not been
// seen to do its work, whatever its own exit code says (a kill may give 0):
// the program it was handed to ends with the code of an internal error.
TEST_F(TakeBack, TheStarterEndsWithAnInternalErrorWhenTheCopyHandsBackNothing) {
    install();
    const Snapshot installed = snapshot(host(Game));
    headless::machine().copyExitCode = ExitFinished;
    headless::machine().copyEndsWithoutCode = true;
    runFromRecordFolder(L"remove \"Downtown Cabs\"");
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->exitCode(), ExitInternalError);
    EXPECT_EQ(headless::machine().copiesRun, 1);
    EXPECT_EQ(s->transcript(), std::vector<std::string>{"end"});
    EXPECT_EQ(snapshot(host(Game)), installed);
}

// Before it makes its copy, the record folder's program removes what earlier
// copies left in the copies' folder. Another program may have put links there
// in their place, a copy's folder leading to a folder of its own, a copy's file
// to a file of its own: they are left as they are, and nothing they lead to
// changes, whether the system removes a link as the link (Windows) or as what
// it leads to (Wine).
TEST_F(TakeBack, RemovingEarlierCopiesLeavesEveryLinkThereAlone) {
    for (bool windowsLinks : {false, true}) {
        SCOPED_TRACE(windowsLinks ? "Windows' links" : "Wine's links");
        newProcess();
        headless::machine().windowsLinks = windowsLinks;
        const std::wstring temp = L"C:\\Temp", elsewhere = L"C:\\Elsewhere";
        std::filesystem::remove_all(host(temp));
        writeFile(elsewhere + L"\\SETUP.EXE", "another program");
        writeFile(elsewhere + L"\\inner\\notes.txt", "its notes");
        const Snapshot outside = snapshot(host(elsewhere));
        writeFile(temp + L"\\Quillet-copy-00000001\\SETUP.EXE", "an earlier copy");
        writeFile(temp + L"\\Quillet-copy-00000003\\kept.txt", "beside a link");
        writeFile(temp + L"\\Other\\SETUP.EXE", "not a copy");
        std::filesystem::create_directory_symlink(host(elsewhere),
                                                  host(temp + L"\\Quillet-copy-00000002"));
        std::filesystem::create_symlink(host(elsewhere + L"\\SETUP.EXE"),
                                        host(temp + L"\\Quillet-copy-00000003\\SETUP.EXE"));
        std::filesystem::create_directory_symlink(host(elsewhere + L"\\inner"),
                                                  host(temp + L"\\Quillet-copy-00000004"));
        headless::machine().copyExitCode = ExitFinished;
        runFromRecordFolder(L"remove \"Downtown Cabs\"");
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(s->exitCode(), ExitFinished);
        EXPECT_EQ(snapshot(host(elsewhere)), outside);
        EXPECT_FALSE(std::filesystem::exists(host(temp + L"\\Quillet-copy-00000001")));
        EXPECT_TRUE(std::filesystem::is_symlink(host(temp + L"\\Quillet-copy-00000002")));
        EXPECT_TRUE(
            std::filesystem::is_symlink(host(temp + L"\\Quillet-copy-00000003\\SETUP.EXE")) ||
            windowsLinks);  // Windows removes a file's link as the link itself
        EXPECT_FALSE(std::filesystem::exists(host(temp + L"\\Quillet-copy-00000003\\kept.txt")));
        EXPECT_TRUE(std::filesystem::is_symlink(host(temp + L"\\Quillet-copy-00000004")));
        EXPECT_EQ(readFile(temp + L"\\Other\\SETUP.EXE"), "not a copy");
    }
}

// The copy takes the game folder from the program it is a copy of, which still
// runs (the system holds its file) while the copy takes the last package back:
// the record folder is emptied but for that file, and once the copy has handed
// its code back and the program has ended, the file and the folder go.
TEST_F(TakeBack, TheCopyRemovesTheRecordFolderOnceItsStarterHasEnded) {
    const Snapshot original = snapshot(host(Game));
    install({}, L"2026-12-21 10:00");
    install(Uptown(), L"2026-12-21 11:00");
    const std::wstring program = RecordFolder + L"\\SETUP.EXE";
    if (!fileExists(program)) writeFile(program, "the take-back program");
    for (const wchar_t* name : {L"Downtown Cabs", L"Uptown Cabs"}) {
        SCOPED_TRACE(text::toUtf8(name));
        newProcess();
        headless::machine().starter = program;
        headless::machine().held.push_back(program);
        s->setExeFolder(L"C:\\Temp\\Quillet-copy-1");
        s->setExeName(L"SETUP.EXE");
        s->onForm(takeReviewPage, [&](ui::Form& f) {
            EXPECT_NE(static_cast<FrmARTake3&>(f).txtSettings.text().find(name),
                      std::wstring::npos);
            // The program in the record folder is not written again while it runs.
            EXPECT_EQ(readFile(program), "the take-back program");
            static_cast<FrmARTake3&>(f).cmdNext.click();
        });
        s->click(donePage, "cmdNext");
        runRemove(L"remove \"" + std::wstring(name) + L"\"");
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_EQ(s->exitCode(), ExitFinished);
        EXPECT_TRUE(s->boxes().empty());
    }
    EXPECT_EQ(snapshot(host(Game)), original);
}

// Where no copy can be started, the record folder's own program takes the
// package back itself and cannot remove itself while it runs (the system holds
// it, as here): taking the last package back empties the record folder but for
// it, without a word to the player, and the next run of Setup in the game
// folder takes the folder away.
TEST_F(TakeBack, TheLastTakeBackFromTheRecordFolderLeavesOnlyTheRunningProgram) {
    const Snapshot original = snapshot(host(Game));
    install();
    const std::wstring program = RecordFolder + L"\\SETUP.EXE";
    if (!fileExists(program)) writeFile(program, "the take-back program");
    headless::machine().held.push_back(program);
    s->click(takeReviewPage, "cmdNext");
    s->click(donePage, "cmdNext");
    runFromRecordFolder(L"remove \"Downtown Cabs\"");

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_TRUE(s->boxes().empty());
    Snapshot left = original;
    left["~QUILLET.REC"] = "<folder>";
    left["~QUILLET.REC/SETUP.EXE"] = readFile(program);
    EXPECT_EQ(snapshot(host(Game)), left);

    newProcess();  // the program has ended
    install();
    EXPECT_NE(readFile(RecordFolder + L"\\RECORD"), "");
    pickGameFolder();
    s->click(listPage, "cmdNext");
    s->click(takeReviewPage, "cmdNext");
    s->click(donePage, "cmdNext");
    runRemove(L"remove \"Downtown Cabs\"");
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(snapshot(host(Game)), original);
}

// ---------------------------------------------------------------------------
// Links: a take-back changes nothing through one. The host's links behave as
// Wine's (machine.h): a move or a delete of one acts on what it leads to.

class TakeBackLinks : public TakeBack {
protected:
    const std::wstring Elsewhere = L"C:\\Elsewhere";
    // Moves the file or folder `at` out to `to` and puts a link to it in its place.
    void moveOutAndLink(const std::wstring& at, const std::wstring& to) {
        std::filesystem::create_directories(host(Elsewhere));
        std::filesystem::rename(host(at), host(to));
        std::filesystem::create_symlink(host(to), host(at));
    }
    void moveBack(const std::wstring& at, const std::wstring& to) {
        std::filesystem::remove(host(at));
        std::filesystem::rename(host(to), host(at));
    }
};

// A file that the take-back would change, a kept file, a keep folder or the
// record folder swapped for a link to what was there, now outside the game
// folder: the run ends in the error report with code 7, which names the link and
// where it leads, and nothing anywhere changes. With the link gone the next
// take-back works.
TEST_F(TakeBackLinks, ALinkWhereTheTakeBackWouldChangeAFileEndsWithCode7AndChangesNothing) {
    const struct {
        const char* what;
        std::wstring at, to;
        bool planned;  // found when the take-back is planned, else as the folder opens
    } cases[] = {
        {"a file the package added", Game + L"\\cabs_sound.ar", Elsewhere + L"\\secret.ar", true},
        {"a kept file", RecordFolder + L"\\K0\\1", Elsewhere + L"\\secret.ar", false},
        {"a keep folder", RecordFolder + L"\\K0", Elsewhere + L"\\K0", false},
        {"the record folder", RecordFolder, Elsewhere + L"\\REC", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        const Snapshot original = snapshot(host(Game));
        install();
        moveOutAndLink(c.at, c.to);
        const Snapshot before = snapshot(root);
        pickGameFolder();
        if (c.planned) s->click(listPage, "cmdNext");
        const std::wstring why = L"'" + c.at + L"' is a link to '" + c.to + L"'";
        s->answer(BoxAnswer::OK, why);
        runRemove(L"remove \"Downtown Cabs\"");

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_EQ(s->exitCode(), ExitRecordDamaged);
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 75");
        EXPECT_NE(s->boxes()[0].box.text.find(L"Nothing has been taken back; the game folder is "
                                              L"unchanged."),
                  std::wstring::npos)
            << text::toUtf8(s->boxes()[0].box.text);
        EXPECT_EQ(snapshot(root), before);
        EXPECT_FALSE(folderExists(Game + L"\\~QUILLET.TMP"));

        newProcess();
        moveBack(c.at, c.to);
        takeBackToTheEnd();
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(s->exitCode(), ExitFinished);
        EXPECT_EQ(snapshot(host(Game)), original);
    }
}

// A kept file deleted by hand, or changed: the review names the file that
// stays, the take-back takes the rest back and ends with 0, the package's file
// stays where the original is lost, and the folder can be installed into and
// taken back from again.
TEST_F(TakeBack, ALostKeptFileStaysAsThePackagePutItAndTheRestIsTakenBack) {
    for (bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "changed");
        freshMachine();
        const std::string game = readFile(Game + L"\\cabs.ar");
        install();
        const std::string cabs = readFile(Game + L"\\cabs.ar");
        if (deleted) {
            std::filesystem::remove(host(RecordFolder + L"\\K0\\1"));
        } else {
            writeFile(RecordFolder + L"\\K0\\1", "damaged by a failing disk");
        }
        pickGameFolder();
        s->click(listPage, "cmdNext");
        s->onForm(takeReviewPage, [](ui::Form& f) {
            EXPECT_NE(static_cast<FrmARTake3&>(f).txtSettings.text().find(
                          L"Files to remove (the files it added):\r\n    cabs_sound.ar\r\nFiles "
                          L"that stay as it put them (the files they replaced are lost: missing or "
                          L"changed in the folder ~QUILLET.REC):\r\n    cabs.ar"),
                      std::wstring::npos)
                << text::toUtf8(static_cast<FrmARTake3&>(f).txtSettings.text());
            static_cast<FrmARTake3&>(f).cmdNext.click();
        });
        s->onForm(donePage, [](ui::Form& f) {
            EXPECT_NE(static_cast<FrmARTake4&>(f).txtDone.text().find(
                          L"Files put back: 0\r\nFiles removed: 1\r\nFiles left as the add-on put "
                          L"them (the files they replaced were lost from the folder ~QUILLET.REC"),
                      std::wstring::npos)
                << text::toUtf8(static_cast<FrmARTake4&>(f).txtDone.text());
            static_cast<FrmARTake4&>(f).cmdNext.click();
        });
        runRemove(L"remove \"Downtown Cabs\"");
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_EQ(s->exitCode(), ExitFinished);
        EXPECT_EQ(readFile(Game + L"\\cabs.ar"), cabs);
        EXPECT_FALSE(fileExists(Game + L"\\cabs_sound.ar"));
        EXPECT_FALSE(folderExists(RecordFolder));
        EXPECT_FALSE(folderExists(Game + L"\\~QUILLET.TMP"));

        // The folder is as usable as ever: the package's file is now the game's.
        newProcess();
        writeFile(Game + L"\\cabs.ar", game);
        const Snapshot original = snapshot(host(Game));
        install();
        takeBackToTheEnd();
        EXPECT_EQ(s->exitCode(), ExitFinished);
        EXPECT_EQ(snapshot(host(Game)), original);
    }
}

// A kept file that goes while the take-back runs, after any of its changes (or
// after a kill there), never locks the folder up: the take-back is undone or finished, and the next
// one takes the package back, leaving the package's file where the original
// is lost.
TEST_F(TakeBack, AKeptFileLostDuringTheTakeBackNeverLocksTheFolder) {
    install();
    const long before = headless::machine().faults.changes;
    takeBackToTheEnd();
    ASSERT_EQ(s->exitCode(), ExitFinished);
    const long changes = headless::machine().faults.changes - before;
    for (long k = 1; k <= changes; ++k) {
        for (bool killed : {false, true}) {
            SCOPED_TRACE("lost after change " + std::to_string(k) +
                         (killed ? ", killed there" : ""));
            freshMachine();
            install();
            const std::wstring kept = RecordFolder + L"\\K0\\1";
            auto lose = [this, kept] {
                std::error_code ec;
                std::filesystem::remove(host(kept), ec);
            };
            // Killed there, the file is lost before the next run.
            headless::machine().faults = killed ? headless::Faults{.stopAfter = k}
                                                : headless::Faults{.actAt = k, .act = lose};
            pickGameFolder();
            s->click(listPage, "cmdNext");
            s->click(takeReviewPage, "cmdNext");
            s->okEveryBox();
            s->when(
                "done page", [] { return donePage() && donePage()->visible(); },
                [] { frmARTake4->cmdNext.click(); });
            runRemove(L"remove \"Downtown Cabs\"");
            EXPECT_EQ(s->failure(), "");
            if (!killed) {
                EXPECT_TRUE(s->exitCode() == ExitFinished || s->exitCode() == ExitErrorReport)
                    << s->exitCode();
            }

            if (killed) lose();
            newProcess();
            InstallRecord record;
            std::wstring why;
            ReadRecord(Game, record, why);
            if (record.find(L"Downtown Cabs") < 0) continue;  // taken back before it was lost
            s->okEveryBox();  // what the recovery of a killed run says
            takeBackToTheEnd();
            EXPECT_EQ(s->failure(), "");
            EXPECT_EQ(s->exitCode(), ExitFinished);
            EXPECT_FALSE(fileExists(Game + L"\\cabs_sound.ar"));
            EXPECT_FALSE(folderExists(RecordFolder));
            EXPECT_FALSE(folderExists(Game + L"\\~QUILLET.TMP"));
        }
    }
}

// The take-back itself checks again, before its first change, what was planned:
// a file swapped for a link since, a kept file gone since, or the record
// damaged since, fails it with nothing changed.
TEST_F(TakeBackLinks, TheTakeBackChecksAgainBeforeItsFirstChange) {
    const struct {
        const char* what;
        std::function<void()> change;
        bool untrusted;
        const wchar_t* why;
        bool damagedRecord = false;
    } cases[] = {
        {"a file swapped for a link",
         [this] { moveOutAndLink(Game + L"\\cabs_sound.ar", Elsewhere + L"\\secret.ar"); }, true,
         L"'C:\\Games\\MM2\\cabs_sound.ar' is a link to 'C:\\Elsewhere\\secret.ar'"},
        {"a kept file gone", [this] { std::filesystem::remove(host(RecordFolder + L"\\K0\\1")); },
         false,
         L"the file it replaced, kept as 'C:\\Games\\MM2\\~QUILLET.REC\\K0\\1', has gone or "
         L"changed since the take-back was planned"},
        {"the record damaged", [this] { writeFile(RecordFolder + L"\\RECORD", "not a record"); },
         false,
         L"The installer's record of the add-ons installed into 'C:\\Games\\MM2' (the file "
         L"'C:\\Games\\MM2\\~QUILLET.REC\\RECORD') cannot be used: it is cut short, or it is "
         L"not one that the installer wrote.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        install();
        InstallRecord record;
        std::wstring why;
        ASSERT_EQ(ReadRecord(Game, record, why), RecordState::Read);
        TakeBackPlan plan;
        ASSERT_TRUE(PlanTakeBack(Game, record, 0, plan).ok());
        c.change();
        const Snapshot before = snapshot(root);
        const TakeBackResult result = ::TakeBack(Game, plan, nullptr);
        EXPECT_FALSE(result.status.ok());
        EXPECT_FALSE(result.committed);
        EXPECT_EQ(result.untrusted, c.untrusted);
        EXPECT_EQ(result.damagedRecord, c.damagedRecord);
        EXPECT_NE(result.status.description().find(c.why), std::wstring::npos)
            << text::toUtf8(result.status.description());
        EXPECT_EQ(snapshot(root), before);
    }
}

// The record folder's clean-up refuses a record folder that holds a link, and
// one without its record that is a link is left alone: nothing outside changes.
TEST_F(TakeBackLinks, TheRecordFoldersCleanUpRemovesNothingThroughALink) {
    for (bool withRecord : {true, false}) {
        SCOPED_TRACE(withRecord ? "with its record" : "without its record");
        freshMachine();
        install();
        if (withRecord) {
            moveOutAndLink(RecordFolder + L"\\K0", Elsewhere + L"\\K0");
            writeFile(Elsewhere + L"\\K0\\9", "a file the record does not name");
        } else {
            // What a first installation undone leaves, but a link to it.
            std::filesystem::remove(host(RecordFolder + L"\\RECORD"));
            std::filesystem::remove(host(RecordFolder + L"\\K0\\1"));
            moveOutAndLink(RecordFolder, Elsewhere + L"\\REC");
        }
        const Snapshot before = snapshot(root);
        const sys::Status st = withRecord ? SettleRecordFolder(Game, InstallRecord{}, 1)
                                          : RemoveUnrecordedFolder(Game);
        EXPECT_EQ(st.ok(), !withRecord);
        if (withRecord) {
            EXPECT_NE(st.description().find(L"~QUILLET.REC\\K0' is a link to 'C:\\Elsewhere\\K0'"),
                      std::wstring::npos)
                << text::toUtf8(st.description());
        }
        EXPECT_EQ(snapshot(root), before);
    }
}

}  // namespace
