// Start-up: the switch dispatch, the settings load, the prompt, the copyright
// boxes and the unknown-switch path, each run as the whole program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_fixture.h"

namespace {

using ui::BoxAnswer;

const std::wstring VersionLine =
    L"Quillet 2.0 (Internal Version 2.0 Rev 8) Copyright (C) 2026 the Quillet developers.";
const std::wstring CopyrightTitle = L"Quillet 2.0 Copyright Information";
// The status for a normal installation names the package and lacks the words "(Help Mode)", which
// the status lines of the help switches carry.
const std::wstring PackageStatus =
    L"Status: 'Downtown Cabs' is preparing the Quillet, please stand by...";
const std::wstring SwitchListStatus =
    L"Status: 'Quillet Command Line Switches' is preparing the Quillet (Help Mode), please "
    L"stand by...";

// What one showing of the loading screen displayed.
struct Showing {
    std::wstring engine, switchLine;
};

// Runs the whole program against a script. A test queues its answers and form handlers first,
// starts the run, and then reads what is left: the boxes, the transcript, the clock, the exit code
// and the installer's shared State. What the loading screen displayed has to be collected during
// the run, because the form is unloaded by the time the run ends.
class StartUp : public InstallerRun {
protected:
    // nextCase calls SetUp too and reaches this override, so the showings of one case do not count
    // in the next.
    void SetUp() override {
        InstallerRun::SetUp();
        shown.clear();
    }
    // Records the loading screen's two lines each time it comes up.
    void recordLoadingScreen() {
        s->onForm(loaderIfLoaded, [this](ui::Form& f) {
            auto& loader = static_cast<FrmAR0&>(f);
            shown.push_back({loader.lblEngine.caption(), loader.lblSwitch.caption()});
        });
    }
    std::vector<Showing> shown;
};

// The paths that need no answer from the user: which status and switch line the
// loading screen shows, which window follows, and whether settings were loaded.
TEST_F(StartUp, EachSwitchShowsItsLinesOnTheLoadingScreenAndOpensItsWindow) {
    // The status pointers refer to the constants at the top, which outlive the table. Blanks alone
    // count as no switch, and a switch is shown in lower case however it was typed.
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* status;
        const wchar_t* switchLine;
        const char* next;
        bool settingsLoaded;
    } cases[] = {
        {L"", PackageStatus.c_str(), L"No Switches Detected", "frmReadme", true},
        {L"   ", PackageStatus.c_str(), L"No Switches Detected", "frmReadme", true},
        {L"command", SwitchListStatus.c_str(), L"Switches Detected: command", "frmARSwitches",
         false},
        {L"  CoMmAnD ", SwitchListStatus.c_str(), L"Switches Detected: command", "frmARSwitches",
         false},
        {L"swahelp",
         L"Status: 'Quillet Run Time Switch Use' is preparing the Quillet (Help Mode), please "
         L"stand by...",
         L"Switches Detected: swahelp", "frmARBAT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "command line \"" << text::toUtf8(c.commandLine) << "\"");
        // Needed for the first case as well as the others: State must be empty, or the check that
        // a help switch loads no settings would see what an earlier case loaded.
        nextCase();
        // A delay well above the fixture's 2 keeps the readme window waiting while the test looks
        // at it.
        writePackage({.timer = "30"});
        recordLoadingScreen();
        std::string next = c.next;
        // The run has no natural end here, so it is ended as soon as the newest form is the
        // expected one and visible. The list of forms may be empty while one window has closed and
        // the next is yet to load.
        s->when(
            "next window up",
            [next] {
                ui::Form* f = ui::loadedForms().empty() ? nullptr : ui::loadedForms().back();
                return f && f->name() == next && f->visible();
            },
            [] { ui::endProgram(); });
        runWith(c.commandLine);

        // Checked first, because a script that did not go as planned makes the remaining checks
        // hard to read.
        EXPECT_EQ(s->failure(), "");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].engine, c.status);
        EXPECT_EQ(shown[0].switchLine, c.switchLine);
        EXPECT_TRUE(s->boxes().empty());
        EXPECT_TRUE(transcriptHas("unload frmAR0"));
        EXPECT_EQ(s->transcript().back(), "end");
        // The help switches never load install.ini into State, so its fields keep their starting
        // values although the package is there.
        EXPECT_EQ(State.PackageName, c.settingsLoaded ? L"Downtown Cabs" : L"");
        EXPECT_EQ(State.TotalFiles, c.settingsLoaded ? 2 : 0);
    }
}

TEST_F(StartUp, TheLoadingScreenClosesBeforeTheNextWindowOpens) {
    writePackage({.timer = "30"});
    endAtReadmeGate();
    runWith(L"");
    // The first entries of the transcript show that the loading screen is loaded, shown and
    // unloaded before the readme form is even loaded.
    const auto& t = s->transcript();
    ASSERT_GE(t.size(), 5u);
    EXPECT_EQ(t[0], "load frmAR0");
    EXPECT_EQ(t[1], "show frmAR0");
    EXPECT_EQ(t[2], "unload frmAR0");
    EXPECT_EQ(t[3], "load frmReadme");
}

TEST_F(StartUp, PromptAnsweredNoOpensNoWindowAndLoadsNothing) {
    writePackage({.timer = "30"});
    // Answers are queued before the run, since the program is started and finished within runWith.
    s->answer(BoxAnswer::No);
    runWith(L"prompt");

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->exitCode(), ExitDeclined);
    ASSERT_EQ(s->boxes().size(), 1u);
    const ui::MessageBox& box = s->boxes()[0].box;
    EXPECT_EQ(box.title, L"Quillet 2.0");
    EXPECT_EQ(box.text, L"Would you like to install 'Downtown Cabs' created by J. Doe?");
    EXPECT_EQ(box.icon, ui::BoxIcon::Question);
    EXPECT_EQ(box.buttons, ui::BoxButtons::YesNo);
    EXPECT_EQ(box.defaultButton, 1);
    EXPECT_EQ(s->transcript().size(), 2u);  // the box, then the end
    // The box has just named the package and its author, so the prompt reads them from install.ini
    // without storing them in State.
    EXPECT_EQ(State.PackageName, L"");
    EXPECT_EQ(State.GameType, 0);
    EXPECT_EQ(State.StatusText, L"");
    // The clock has not moved, which also shows that no tick of the loading screen was waited for.
    EXPECT_EQ(s->now(), 0);
}

// Missing settings read as empty text, so the question is still asked, with nothing between the
// quotes and nothing after "by".
TEST_F(StartUp, PromptWithoutInstallIniAsksWithEmptyNameAndAuthor) {
    s->answer(BoxAnswer::No);
    runWith(L"prompt");
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.text, L"Would you like to install '' created by ?");
}

TEST_F(StartUp, PromptAnsweredYesLoadsTheSettingsAndGoesOnToTheReadmeGate) {
    writePackage({.timer = "30"});
    // The second argument is a part of the text that the box must show for this answer to fit it.
    s->answer(BoxAnswer::Yes, L"'Downtown Cabs' created by J. Doe");
    recordLoadingScreen();
    endAtReadmeGate();
    runWith(L"prompt");

    EXPECT_EQ(s->failure(), "");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].engine, PackageStatus);
    EXPECT_EQ(shown[0].switchLine, L"Switches Detected: prompt");
    EXPECT_TRUE(transcriptHas("load frmReadme"));
    // State holds the switch in capitals, while the loading screen shows the same switch in small
    // letters.
    EXPECT_EQ(State.Switch, L"PROMPT");
    EXPECT_EQ(State.PackageName, L"Downtown Cabs");
    EXPECT_EQ(State.Author, L"J. Doe");
    EXPECT_EQ(State.AuthEmail, L"j.doe@example.org");
    EXPECT_EQ(State.WWW, L"www.example.org");
    EXPECT_EQ(State.Readme, L"readme.txt");
    EXPECT_EQ(State.GameType, 2);
    EXPECT_EQ(State.GameName, L"Midtown Madness 2");
    EXPECT_EQ(State.TotalFiles, 2);
}

// Letter case and surrounding blanks do not matter; anything else around the
// word makes it a different switch.
TEST_F(StartUp, OnlyTheBareWordInAnyCaseSelectsThePrompt) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* named;  // the switch as the unknown-switch box names it; null: prompt
    } cases[] = {
        {L" Prompt ", nullptr},
        {L"pRoMpT", nullptr},
        {L"/prompt", L"/PROMPT"},
        {L"\"prompt\"", L"\"PROMPT\""},
        {L"prompt copyright", L"PROMPT COPYRIGHT"},
        {L"foo", L"FOO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.commandLine));
        nextCase();
        writePackage({.timer = "30"});
        // The two outcomes need different scripts. An unknown switch gets its box confirmed and
        // goes on to the switch list, where the run is ended; the prompt is declined, which ends
        // the run by itself.
        if (c.named) {
            s->answer(BoxAnswer::OK);
            recordLoadingScreen();
            s->onForm(switchesIfLoaded, [](ui::Form&) { ui::endProgram(); });
        } else {
            s->answer(BoxAnswer::No);
        }
        runWith(c.commandLine);

        EXPECT_EQ(s->failure(), "");
        ASSERT_EQ(s->boxes().size(), 1u);
        const ui::MessageBox& box = s->boxes()[0].box;
        if (!c.named) {
            EXPECT_EQ(box.text, L"Would you like to install 'Downtown Cabs' created by J. Doe?");
            continue;
        }
        EXPECT_EQ(box.title, L"Quillet 2.0 Error");
        EXPECT_EQ(box.icon, ui::BoxIcon::Information);
        EXPECT_EQ(box.buttons, ui::BoxButtons::OK);
        EXPECT_EQ(box.text, L"Unknown switch '" + std::wstring(c.named) +
                                L"'.\r\n\r\nI will now bring up a list of switches.");
        // The unknown switch is replaced by the one for the switch list, and from there the run
        // goes on as if that had been typed. This is why the loading screen says "command" below.
        EXPECT_EQ(State.Switch, L"Command");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].engine, SwitchListStatus);
        EXPECT_EQ(shown[0].switchLine, L"Switches Detected: command");
        EXPECT_TRUE(transcriptHas("load frmARSwitches"));
        EXPECT_EQ(State.PackageName, L"");  // the switch list loads no settings
    }
}

// An empty key and a missing key are treated alike: the heading for the author's message is left
// out together with the message.
TEST_F(StartUp, CopyrightShowsTheAuthorsMessageOnlyWhenThereIsOne) {
    struct Case {
        const char* ini;
        std::wstring text;
    } cases[] = {
        {"[install.ini]\r\nCopyright=Free for personal use\r\n",
         VersionLine + L"\r\n\r\nCopyright Message from the .AR file Author:\r\nFree for "
                       L"personal use"},
        {"[install.ini]\r\nCopyright=\r\n", VersionLine},
        {"", VersionLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        nextCase();
        writeIni(c.ini);
        recordLoadingScreen();
        s->answer(BoxAnswer::OK);
        runWith(L"copyright");

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitFinished);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].engine,
                  L"Status: 'Quillet Copyright' is preparing the Quillet (Help Mode), please "
                  L"stand by...");
        EXPECT_EQ(shown[0].switchLine, L"Switches Detected: copyright");
        ASSERT_EQ(s->boxes().size(), 1u);
        const ui::MessageBox& box = s->boxes()[0].box;
        EXPECT_EQ(box.title, CopyrightTitle);
        EXPECT_EQ(box.icon, ui::BoxIcon::Information);
        EXPECT_EQ(box.buttons, ui::BoxButtons::OK);
        EXPECT_EQ(box.text, c.text);
        // The box comes after the loading screen, and the program ends with it.
        const auto& t = s->transcript();
        ASSERT_GE(t.size(), 3u);
        // Counted from the end: the last entry is the end of the program, the one before it the
        // box, and the third the closing of the loading screen.
        EXPECT_EQ(t[t.size() - 3], "unload frmAR0");
        EXPECT_EQ(t.back(), "end");
    }
}

TEST_F(StartUp, StartInstallerWithCopyrightShowsOnlyTheBoxWhateverTheSwitch) {
    writeIni("[install.ini]\r\nCopyright=Mine\r\n");
    s->answer(BoxAnswer::OK);
    s->setCommandLine(L"swahelp");
    s->run([] { StartInstaller(L"Copyright"); });
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->exitCode(), ExitFinished);
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.text,
              VersionLine + L"\r\n\r\nCopyright Message from the .AR file Author:\r\nMine");
    EXPECT_EQ(s->transcript().size(), 2u);
    EXPECT_EQ(State.Switch, L"");  // no switch was read
}

TEST_F(StartUp, StartInstallerWithAnyOtherTextRunsTheDispatch) {
    s->answer(BoxAnswer::No);
    s->setCommandLine(L"prompt");
    s->run([] { StartInstaller(L"copyright"); });
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.title, L"Quillet 2.0");
    EXPECT_EQ(State.Switch, L"PROMPT");
}

TEST_F(StartUp, CopyrightaShowsTheLoadingScreenTwiceAroundTheBoxThenInstalls) {
    struct Case {
        const char* copyrightLine;
        const wchar_t* message;
    } cases[] = {
        {"Copyright=Free for personal use\r\n", L"Free for personal use"},
        {"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyrightLine);
        nextCase();
        writePackage(readmeAnd(std::string("Name=Downtown Cabs\r\n") + c.copyrightLine));
        recordLoadingScreen();
        // The script follows the order of the run: loading screen, box, loading screen again,
        // readme gate. The two calls of recordLoadingScreen stand for the two showings.
        s->answer(BoxAnswer::OK, L"This will start the installer.");
        recordLoadingScreen();
        endAtReadmeGate();
        runWith(L"CopyrightA");

        EXPECT_EQ(s->failure(), "");
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].engine,
                  L"Status: 'Quillet Copyright' is preparing the Quillet (Help Mode), please "
                  L"stand by...");
        // The second showing names the package but still says "(Help Mode)", which sets it apart
        // from the status of a start without a switch.
        EXPECT_EQ(shown[1].engine,
                  L"Status: 'Downtown Cabs' is preparing the Quillet (Help Mode), please stand "
                  L"by...");
        EXPECT_EQ(shown[0].switchLine, L"Switches Detected: copyrighta");
        EXPECT_EQ(shown[1].switchLine, L"Switches Detected: copyrighta");
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, CopyrightTitle);
        EXPECT_EQ(s->boxes()[0].box.icon, ui::BoxIcon::Information);
        EXPECT_EQ(s->boxes()[0].box.text,
                  VersionLine + L"\r\n\r\nCopyright Message from the .AR file Author:\r\n" +
                      c.message + L"\r\n\r\nThis will start the installer.");
        // Both showings last the full six ticks; the readme gate follows the second.
        EXPECT_EQ(s->ticksOf("tmrLoad"),
                  (std::vector<int64_t>{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000,
                                        11000, 12000}));
        EXPECT_TRUE(transcriptHas("load frmReadme"));
        EXPECT_EQ(s->now(), 12000);
    }
}

// Which game the package asks for, from mmType.
TEST_F(StartUp, SettingsLoadDerivesTheGameNameFromMmType) {
    // A number without a game, such as 3, is kept as the type but gives no name. Text that is no
    // number counts as 0, the same as a missing key.
    struct Case {
        const char* line;
        int16_t type;
        const wchar_t* name;
    } cases[] = {
        {"mmType=1\r\n", 1, L"Midtown Madness: Chicago Edition"},
        {"mmType=2\r\n", 2, L"Midtown Madness 2"},
        {"mmType=3\r\n", 3, L""},
        {"mmType=abc\r\n", 0, L""},
        {"", 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        nextCase();
        writePackage(readmeAnd(c.line));
        endAtReadmeGate();
        runWith(L"");
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(State.GameType, c.type);
        EXPECT_EQ(State.GameName, c.name);
    }
}

// A number beyond 16 bits is named with its key in the error report, and the
// installer stops before any window or copy. TotalFiles stops one short of the
// limit: the engine's 16-bit counter has to go one past it.
TEST_F(StartUp, ANumberBeyondSixteenBitsEndsTheInstallerWithAMessageNamingIt) {
    // The limits follow from the 16-bit range: mmType may go up to 32767, but TotalFiles just to
    // 32766, because a counter that goes one past it then reaches 32767 and still fits. So 32767
    // is refused for TotalFiles although the type could hold it.
    struct Case {
        const char* line;
        const wchar_t* commandLine;
        std::wstring text;
    } cases[] = {
        {"mmType=40000\r\n", L"",
         L"The key mmType of install.ini holds 40000, which is beyond what this installer "
         L"supports (the largest number it takes is 32767, the smallest -32768).\r\n"
         L"Nothing has been installed. The package itself is at fault: tell its author."},
        {"TotalFiles=32768\r\n", L"",
         L"The key TotalFiles of install.ini holds 32768, which is beyond what this installer "
         L"supports (the largest number it takes is 32766, the smallest -32768).\r\n"
         L"Nothing has been installed. The package itself is at fault: tell its author."},
        {"TotalFiles=32767\r\n", L"",
         L"The key TotalFiles of install.ini holds 32767, which is beyond what this installer "
         L"supports (the largest number it takes is 32766, the smallest -32768).\r\n"
         L"Nothing has been installed. The package itself is at fault: tell its author."},
        {"TotalFiles=-40000\r\n", L"prompt",
         L"The key TotalFiles of install.ini holds -40000, which is beyond what this installer "
         L"supports (the largest number it takes is 32766, the smallest -32768).\r\n"
         L"Nothing has been installed. The package itself is at fault: tell its author."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        nextCase();
        writeIni(std::string("[install.ini]\r\nName=Big\r\n") + c.line);
        // With the prompt there is one box more before the error, and it must be answered Yes,
        // since a No would end the run before the settings are loaded.
        if (!std::wstring(c.commandLine).empty()) s->answer(BoxAnswer::Yes);
        s->answer(BoxAnswer::OK);
        runWith(c.commandLine);

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitErrorReport);
        ASSERT_FALSE(s->boxes().empty());
        // The last box is the report in either case, whether or not the prompt came before it.
        const ui::MessageBox& box = s->boxes().back().box;
        EXPECT_EQ(box.title, L"Quillet Error 6");
        EXPECT_EQ(box.icon, ui::BoxIcon::Warning);
        EXPECT_EQ(box.buttons, ui::BoxButtons::OK);
        EXPECT_TRUE(box.systemModal);
        // The text is searched for with the line breaks around it, so it must stand as a paragraph
        // of its own, directly above the error number.
        EXPECT_NE(box.text.find(L"\r\n" + c.text + L"\r\nError ID: 6\r\n"), std::wstring::npos)
            << text::toUtf8(box.text);
        EXPECT_FALSE(transcriptHas("load frmAR0"));
    }
}

// The counterpart of the test above: the smallest number and the largest allowed TotalFiles pass
// without a box and reach State unchanged.
TEST_F(StartUp, TheSixteenBitLimitsThemselvesAreAccepted) {
    writePackage(readmeAnd("mmType=-32768\r\nTotalFiles=32766\r\n"));
    endAtReadmeGate();
    runWith(L"");
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(State.GameType, -32768);
    EXPECT_EQ(State.TotalFiles, 32766);
}

// The folder is changed between two calls in one process, so a path remembered from the first call
// would fail the second check.
TEST_F(StartUp, IniPathFollowsTheInstallersFolderAtEveryCall) {
    EXPECT_EQ(IniPath(), L"C:\\Package\\install.ini");
    s->setExeFolder(L"D:\\Other Place");
    EXPECT_EQ(IniPath(), L"D:\\Other Place\\install.ini");
}

// The comparison is exact: other letter case or a trailing blank makes it an ordinary package.
// State is set directly, because the answer depends on the name alone and needs no run.
TEST_F(StartUp, OnlyTheExactNameQuilletDemoIsTheDemoPackage) {
    struct Case {
        const wchar_t* name;
        bool demo;
    } cases[] = {
        {L"Quillet Demo", true},
        {L"quillet demo", false},
        {L"Quillet Demo ", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        State.PackageName = c.name;
        EXPECT_EQ(IsDemoPackage(), c.demo) << text::toUtf8(c.name);
    }
}

TEST_F(StartUp, MainPassesAnEmptyTextSoTheSwitchIsRead) {
    writePackage({.timer = "30"});
    s->answer(BoxAnswer::OK, L"Copyright Message");
    runWith(L"copyright");
    EXPECT_EQ(State.Switch, L"COPYRIGHT");
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->exitCode(), ExitFinished);
}

}  // namespace
