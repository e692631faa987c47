// Single pages of the wizard with the state the pages before them leave: the
// destination page's lists, help text and the game folders it finds, and the
// finish page's game start.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/machine.h"
#include "platform/names.h"
#include "setup/engine/ProgramEntries.h"
#include "setup/pages/frmARFolders.h"
#include "wizard_fixture.h"

namespace {

using ui::BoxAnswer;

class Pages : public WizardRun {
protected:
    // A Midtown Madness 2 package whose page opens in C:\Start.
    void startProcess() override {
        WizardRun::startProcess();
        State.GameType = 2;
        State.GameName = L"Midtown Madness 2";
        s->mapDrive(L'D', root / "drive-d");
        s->setCurrentFolder(L"C:\\Start");
    }
    void furnishMachine() override {
        WizardRun::furnishMachine();
        makeFolder(L"C:\\Start");
        makeFolder(L"D:\\");
    }
    // The game's own registry value naming `folder`, in the 32-bit view.
    static void gameSetting(const std::wstring& folder) {
        headless::machine().settings[{
            names::upper(L"SOFTWARE\\Microsoft\\Microsoft Games\\Midtown Madness 2\\1.0"),
            names::upper(L"InstallationDirectory")}] = {folder};
    }
    // An installed-programs entry of the installer's for a package in `folder`.
    static void entryFor(const std::wstring& folder) {
        sys::ProgramEntry e;
        e.key = ProgramKeyOf(folder, L"Downtown Cabs");
        e.location = folder;
        ASSERT_TRUE(sys::writeProgramEntry(e).ok());
    }
};

ui::Form* chooserPage() {
    return frmARFolders.ifLoaded();
}

TEST_F(Pages, TheDestinationHelpTextFollowsTheGame) {
    struct Case {
        int16_t gameType;
        const wchar_t* gameName;
        const wchar_t* help;
    } cases[] = {
        {1, L"Midtown Madness: Chicago Edition",
         L"You must install this file to your Midtown Madness: Chicago Edition folder.  By "
         L"default, Midtown Madness is installed at 'C:\\Program Files\\Microsoft "
         L"Games\\Midtown Madness'."},
        {3, L"",
         L"You must install this file to your %MM_FULL% folder.  For example, a Midtown Madness "
         L"2 file would be installed to 'C:\\Program Files\\Microsoft Games\\Midtown Madness 2\\' "
         L"(in this case, if you've accepted the MM2 installation defaults)."},
    };
    for (const Case& c : cases) {
        freshMachine();
        State.GameType = c.gameType;
        State.GameName = c.gameName;
        std::wstring help;
        s->onForm(destinationPage, [&](ui::Form& f) {
            help = static_cast<FrmAR3&>(f).lblAid.caption();
            ui::endProgram();
        });
        s->run([] { frmAR3->show(); });
        EXPECT_EQ(help, c.help);
    }
}

// The open folder is the destination, a drive's root with its backslash.
TEST_F(Pages, OpeningTheRootOfADriveGivesItsBackslash) {
    makeFolder(L"C:\\Games");
    s->setCurrentFolder(L"C:\\Games");
    s->onForm(destinationPage, [](ui::Form& f) {
        auto& d = static_cast<FrmAR3&>(f);
        EXPECT_EQ(d.lblPath.caption(), L"Folder: C:\\Games");
        EXPECT_EQ(State.DestinationFolder, L"");  // the load sets nothing
        d.Dir1.userOpen(d.Dir1.indexOfPath(L"C:\\"));
        EXPECT_EQ(d.lblPath.caption(), L"Folder: C:\\");
        d.cmdNext.click();
    });
    s->onForm(reviewPage, [](ui::Form&) { ui::endProgram(); });
    s->run([] { frmAR3->show(); });
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(State.DestinationFolder, L"C:\\");
}

// The list opens the process's current folder as it is, however long; where it
// cannot, or where that is the Windows folder (where Wine starts setup from a
// folder too long to be its current folder), the drive's root. Next installs
// into what the page shows.
TEST_F(Pages, TheListOpensTheStartFolderAsItIsOrElseItsDrivesRoot) {
    std::wstring deep = L"C:\\Games";
    for (int n = 1; deep.size() <= 300; ++n) deep += L"\\a folder deep below " + text::dec(n);
    struct Case {
        std::wstring start;
        bool made;
        std::wstring opened;
    } cases[] = {
        {deep, true, deep},
        {deep, false, L"C:\\"},
        {L"D:\\Games\\gone", false, L"D:\\"},
        {L"C:\\Windows", true, L"C:\\"},
        {L"C:\\WINDOWS\\system32", true, L"C:\\"},
        {L"C:\\Windows Games", true, L"C:\\Windows Games"},
        {L"C:\\Games\\Windows", true, L"C:\\Games\\Windows"},
        {L"D:\\Windows", true, L"D:\\Windows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.start));
        freshMachine();
        s->mapDrive(L'D', root / "drive-d");
        makeFolder(L"D:\\");
        if (c.made) makeFolder(c.start);
        s->setCurrentFolder(c.start);
        std::wstring caption, drive;
        s->onForm(destinationPage, [&](ui::Form& f) {
            auto& d = static_cast<FrmAR3&>(f);
            caption = d.lblPath.caption();
            drive = d.Drive1.drive();
            d.cmdNext.click();
        });
        s->onForm(reviewPage, [](ui::Form&) { ui::endProgram(); });
        s->run([] { frmAR3->show(); });
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(caption, L"Folder: " + c.opened);
        EXPECT_EQ(drive, text::lower(c.opened.substr(0, 2)));
        EXPECT_EQ(State.DestinationFolder, c.opened);
    }
}

// Nor does picking the drive again open the Windows folder as its current folder.
TEST_F(Pages, PickingTheDriveOfTheWindowsFolderOpensItsRoot) {
    s->mapDrive(L'D', root / "drive-d");
    makeFolder(L"D:\\");
    makeFolder(L"C:\\Windows");
    s->setCurrentFolder(L"C:\\Windows");
    s->onForm(destinationPage, [](ui::Form& f) {
        auto& d = static_cast<FrmAR3&>(f);
        d.Drive1.userPick(L"d:");
        EXPECT_EQ(d.lblPath.caption(), L"Folder: D:\\");
        d.Drive1.userPick(L"c:");
        EXPECT_EQ(d.Dir1.path(), L"C:\\");
        EXPECT_EQ(d.lblPath.caption(), L"Folder: C:\\");
        EXPECT_EQ(State.DestinationFolder, L"C:\\");
        ui::endProgram();
    });
    s->run([] { frmAR3->show(); });
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->boxes().empty());
}

// A drive with no disk in it: the user is told, the lists stay on the drive and
// folder that were open, and the page goes on.
TEST_F(Pages, ADriveThatCannotBeReadIsNamedAndTheListsStayWhereTheyWere) {
    makeFolder(L"C:\\Games\\MM2");
    s->mapDrive(L'D', root / "drive-d");
    s->addUnreadyDrive(L'A');
    s->setCurrentFolder(L"C:\\Games\\MM2");
    s->onForm(destinationPage, [](ui::Form& f) {
        auto& d = static_cast<FrmAR3&>(f);
        d.Drive1.userPick(L"a:");
    });
    s->answer(BoxAnswer::OK,
              L"The drive A: cannot be read. Insert a disk or choose another drive.");
    s->onForm(destinationPage, [](ui::Form& f) {
        auto& d = static_cast<FrmAR3&>(f);
        EXPECT_EQ(d.Drive1.drive(), L"c:");
        EXPECT_EQ(d.Dir1.path(), L"C:\\Games\\MM2");
        EXPECT_EQ(d.lblPath.caption(), L"Folder: C:\\Games\\MM2");
        d.Drive1.userPick(L"d:");
        EXPECT_EQ(d.lblPath.caption(), L"Folder: D:\\");
        EXPECT_EQ(State.DestinationFolder, L"D:\\");
        ui::endProgram();
    });
    s->run([] { frmAR3->show(); });
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.title, L"Quillet 2.0");
}

// The page opens where it always has, whatever the machine says of the game;
// "Find the game" moves both lists to the one folder found, which Next then
// takes.
TEST_F(Pages, TheGameFolderFoundIsOpenedOnlyWhenThePlayerPresses) {
    writeFile(L"D:\\Games\\MM2\\MIDTOWN2.exe", "game");
    gameSetting(L"D:\\Games\\MM2\\");
    s->onForm(destinationPage, [](ui::Form& f) {
        auto& d = static_cast<FrmAR3&>(f);
        EXPECT_EQ(d.Drive1.drive(), L"c:");
        EXPECT_EQ(d.Dir1.path(), L"C:\\Start");
        EXPECT_EQ(d.lblPath.caption(), L"Folder: C:\\Start");
        EXPECT_EQ(State.DestinationFolder, L"");
        EXPECT_EQ(d.cmdFind.caption(), L"Find the &game");
        EXPECT_TRUE(d.cmdFind.click());
        EXPECT_EQ(d.Drive1.drive(), L"d:");
        EXPECT_EQ(d.Dir1.path(), L"D:\\Games\\MM2");
        EXPECT_EQ(d.lblPath.caption(), L"Folder: D:\\Games\\MM2");
        EXPECT_EQ(State.DestinationFolder, L"D:\\Games\\MM2");
        d.pressEnter();
    });
    s->onForm(reviewPage, [](ui::Form&) { ui::endProgram(); });
    s->run([] { frmAR3->show(); });
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(State.DestinationFolder, L"D:\\Games\\MM2");
}

// Several found (the game's registry value and an installed-programs entry):
// the chooser stands in for the page, the first folder chosen; OK or a
// double-click opens the one chosen, Cancel, Esc and the close box none.
TEST_F(Pages, OfSeveralGameFoldersThePlayerChoosesOneOrNone) {
    const std::wstring first = L"D:\\Games\\MM2", second = L"C:\\Other\\MM2";
    struct Case {
        const char* how;
        std::function<void(FrmARFolders&)> act;
        std::wstring opened;
    } cases[] = {
        {"OK", [](FrmARFolders& c) { c.pressEnter(); }, first},
        {"the second, then OK",
         [](FrmARFolders& c) {
             c.lstFolders.userSelect(1);
             c.cmdNext.click();
         },
         second},
        {"a double-click on the second", [](FrmARFolders& c) { c.lstFolders.userDoubleClick(1); },
         second},
        {"Cancel", [](FrmARFolders& c) { c.cmdCancel.click(); }, L"C:\\Start"},
        {"Esc", [](FrmARFolders& c) { c.pressEscape(); }, L"C:\\Start"},
        {"the close box", [](FrmARFolders& c) { c.userClose(); }, L"C:\\Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        freshMachine();
        writeFile(first + L"\\MIDTOWN2.exe", "game");
        writeFile(second + L"\\MIDTOWN2.exe", "game");
        writeFile(L"C:\\Elsewhere\\cabs.ar", "no game here");
        gameSetting(first);
        entryFor(second);
        entryFor(L"C:\\Elsewhere");
        s->onForm(destinationPage,
                  [](ui::Form& f) { EXPECT_TRUE(static_cast<FrmAR3&>(f).cmdFind.click()); });
        auto act = c.act;
        s->onForm(chooserPage, [&, act](ui::Form& f) {
            auto& chooser = static_cast<FrmARFolders&>(f);
            EXPECT_FALSE(frmAR3->visible());
            EXPECT_EQ(chooser.lblBanner.caption(), L"Game Folders Found");
            EXPECT_EQ(chooser.lblAid.caption(),
                      L"Midtown Madness 2 is installed in each of these folders.  Choose the one "
                      L"you want to install this file to.");
            EXPECT_EQ(chooser.lstFolders.items(), (std::vector<std::wstring>{first, second}));
            EXPECT_EQ(chooser.lstFolders.listIndex(), 0);
            EXPECT_EQ(chooser.cmdNext.caption(), L"&OK");
            EXPECT_FALSE(chooser.cmdBack.visible());
            act(chooser);
        });
        std::wstring path, caption;
        s->onForm(destinationPage, [&](ui::Form& f) {
            auto& d = static_cast<FrmAR3&>(f);
            path = d.Dir1.path();
            caption = d.lblPath.caption();
            ui::endProgram();
        });
        s->run([] { frmAR3->show(); });
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_TRUE(s->boxes().empty());
        EXPECT_EQ(path, c.opened);
        EXPECT_EQ(caption, L"Folder: " + c.opened);
    }
}

// None found: a box says so, and the lists stay where they were. The button is
// there only for a package of a game whose program the page knows.
TEST_F(Pages, NoGameFolderFoundIsToldAndTheListsStay) {
    writeFile(L"D:\\Games\\MM2\\MIDTOWN.exe", "the other game");
    gameSetting(L"D:\\Games\\MM2");
    s->onForm(destinationPage,
              [](ui::Form& f) { EXPECT_TRUE(static_cast<FrmAR3&>(f).cmdFind.click()); });
    s->answer(BoxAnswer::OK,
              L"The installer could not find your Midtown Madness 2 folder: none of the folders "
              L"where the game is usually installed holds MIDTOWN2.exe.  Open your Midtown "
              L"Madness 2 folder in the lists, then press Next.");
    s->onForm(destinationPage, [](ui::Form& f) {
        auto& d = static_cast<FrmAR3&>(f);
        EXPECT_EQ(d.Dir1.path(), L"C:\\Start");
        EXPECT_EQ(d.Drive1.drive(), L"c:");
        EXPECT_EQ(State.DestinationFolder, L"");
        ui::endProgram();
    });
    s->run([] { frmAR3->show(); });
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.title, L"Quillet 2.0");
    EXPECT_EQ(s->boxes()[0].box.icon, ui::BoxIcon::Information);
    EXPECT_FALSE(transcriptHas("load frmARFolders"));

    for (int16_t game : {1, 2, 3, 0}) {
        freshMachine();
        State.GameType = game;
        bool shown = false;
        s->onForm(destinationPage, [&](ui::Form& f) {
            shown = static_cast<FrmAR3&>(f).cmdFind.reachable();
            ui::endProgram();
        });
        s->run([] { frmAR3->show(); });
        EXPECT_EQ(shown, game == 1 || game == 2) << game;
    }
}

// Finish and the close box both start the checked game and end the installer.
TEST_F(Pages, TheFinishPageStartsTheCheckedGameAndEnds) {
    struct Case {
        int16_t gameType;
        const wchar_t* gameName;
        const wchar_t* destination;
        bool check;
        bool closeBox;
        std::vector<std::wstring> started;
    } cases[] = {
        {2,
         L"Midtown Madness 2",
         L"C:\\Program Files\\Microsoft Games\\Midtown Madness 2",
         true,
         false,
         {L"C:\\Program Files\\Microsoft Games\\Midtown Madness 2\\MIDTOWN2.exe"}},
        {2, L"Midtown Madness 2", L"C:\\Games", true, true, {L"C:\\Games\\MIDTOWN2.exe"}},
        {1,
         L"Midtown Madness: Chicago Edition",
         L"C:\\Games",
         true,
         false,
         {L"C:\\Games\\MIDTOWN.exe"}},
        {2, L"Midtown Madness 2", L"C:\\", true, false, {L"C:\\\\MIDTOWN2.exe"}},
        {2, L"Midtown Madness 2", L"C:\\Games", false, true, {}},
        {3, L"", L"C:\\Games", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.destination));
        freshMachine();
        State.PackageName = L"Downtown Cabs";
        State.GameType = c.gameType;
        State.GameName = c.gameName;
        State.DestinationFolder = c.destination;
        for (const std::wstring& game : c.started) writeFile(game, "game");
        Case cc = c;
        s->onForm(finishPage, [cc](ui::Form& f) {
            auto& p = static_cast<FrmAR6&>(f);
            EXPECT_EQ(p.chkMM.caption(), L"Start " + std::wstring(cc.gameName));
            if (cc.check) p.chkMM.click();
            if (cc.closeBox) {
                p.userClose();
            } else {
                p.pressEnter();
            }
        });
        s->run([] { frmAR6->show(); });
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitFinished);
        EXPECT_TRUE(s->boxes().empty());
        EXPECT_EQ(s->started(), c.started);
    }
}

// A game that is not there, or that may not be started with the user's own
// rights (the system refuses to hand them to an elevated installer): the box
// gives the system's reason and says that the files are installed.
TEST_F(Pages, AGameThatCannotBeStartedIsReportedAndTheInstallerStillEnds) {
    const std::wstring noRights =
        L"this program runs with administrator rights, and Windows did not hand it your own "
        L"rights to start it with";
    struct Case {
        std::wstring why;  // empty: the game is missing
        std::wstring reason;
    } cases[] = {
        {L"", L"the file is not there"},
        {noRights, noRights},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.reason));
        freshMachine();
        State.PackageName = L"Downtown Cabs";
        State.GameType = 2;
        State.GameName = L"Midtown Madness 2";
        State.DestinationFolder = L"C:\\Games";  // no MIDTOWN2.exe there
        if (!c.why.empty()) s->failStarts(c.why);
        s->onForm(finishPage, [](ui::Form& f) {
            auto& p = static_cast<FrmAR6&>(f);
            p.chkMM.click();
            p.cmdNext.click();
        });
        s->answer(BoxAnswer::OK,
                  L"The installer could not start Midtown Madness 2 from "
                  L"'C:\\Games\\MIDTOWN2.exe': ");
        s->run([] { frmAR6->show(); });
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitFinished);
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet 2.0");
        EXPECT_EQ(s->boxes()[0].box.icon, ui::BoxIcon::Warning);
        EXPECT_EQ(s->boxes()[0].box.text,
                  L"The installer could not start Midtown Madness 2 from "
                  L"'C:\\Games\\MIDTOWN2.exe': " +
                      c.reason +
                      L".\r\n\r\nThe add-on is installed: start the game as you usually do.");
        EXPECT_EQ(count("end"), 1);
    }
}

}  // namespace
