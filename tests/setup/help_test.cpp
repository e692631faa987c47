// The two help screens: their frame, their fixed texts, and how each way out
// (OK, Enter, About) ends the program while Escape does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "setup_fixture.h"

namespace {

using ui::BoxAnswer;

const std::wstring SwitchList =
    L"Quillet 2.0 Command Line Options:\r\n"
    L"'Prompt': This tells the installer that you want to get a simple 'Do you want to install "
    L"(AR Package Name)?' prompt.  Your choices are Yes or No.\r\n"
    L"'Copyright': This displays the Copyright information for the Quillet, and an optional "
    L"copyright message from the author (Provided the 'copyright' field of install.ini has a "
    L"message in it).\r\n"
    L"'CopyrightA': This displays the Copyright message just like the 'Copyright' switch, but "
    L"CopyrightA runs the installer after.  CopyrightA Requires you to have a message.\r\n"
    L"'Command': Brings this screen up.\r\n"
    L"'SWAHelp': This shows how to pass command line switches that you want the end user to "
    L"see.\r\n"
    L"\r\n"
    L"Notes:\r\n"
    L"*Sorry, but switches can't be combined\r\n"
    L"*An example of correctly passing a switch (yes, do include the quotes):\r\n"
    L"\"C:\\Program Files\\Brindlecote\\Quillet IDK\\Redist\\setup.exe\" Command\r\n";

const std::wstring PassingSwitches =
    L"Here's how to pass a switch for the end-user to see (provided you're using a "
    L"Self-Extracting EXE):\r\n"
    L"1. In your package folder, rename setup.exe to setupa.exe\r\n"
    L"2. Copy setup.bat to your package folder, and open the copy in the package folder.  You "
    L"can use Notepad for this.\r\n"
    L"3. On the line right after 'REM Below, change the switches as needed', change the switch "
    L"to whatever switch you want to pass.\r\n"
    L"4. When creating the Self-Extracting EXE, tell it that the program to launch should be "
    L"'setup.bat'.\r\n"
    L"I have instructions on the Quillet site on how to set this up for the following "
    L"programs:\r\n"
    L"InstallShield PackageForTheWeb 4.0, WinZip Self-Extractor 2.2, and ZipCentral 3.00 (with "
    L"the exception of WinZip SE, they are free downloads and links to all three are at the "
    L"Quillet web site)";

struct Screen {
    const wchar_t* commandLine;
    const char* form;
    ui::Form* (*ifLoaded)();
    const wchar_t* banner;
    const std::wstring* text;
};
const Screen screens[] = {
    {L"command", "frmARSwitches", switchesIfLoaded, L"Supported Command Line Switches",
     &SwitchList},
    {L"swahelp", "frmARBAT", batIfLoaded, L"Passing Switches (for a compiled package)",
     &PassingSwitches},
};

ui::TextBox& txtSwitch(ui::Form& f) {
    return headless::control<ui::TextBox>(f, "txtSwitch");
}

class HelpScreens : public InstallerRun {};

TEST_F(HelpScreens, ShowTheirFixedTextInAReadOnlyScrollingBox) {
    for (const Screen& sc : screens) {
        SCOPED_TRACE(sc.form);
        nextCase();
        std::wstring text, banner, caption;
        s->onForm(sc.ifLoaded, [&](ui::Form& f) {
            auto& page = static_cast<WizardPage&>(f);
            ui::TextBox& box = txtSwitch(f);
            text = box.text();
            banner = page.lblBanner.caption();
            caption = page.caption();
            EXPECT_TRUE(box.multiLine);
            EXPECT_TRUE(box.vScroll);
            EXPECT_TRUE(box.readOnly);
            ui::Rect r = box.rect();
            EXPECT_EQ(r.left, 60);
            EXPECT_EQ(r.top, 960);
            EXPECT_EQ(r.width, 6735);
            EXPECT_EQ(r.height, 3315);
            EXPECT_FALSE(page.cmdCancel.enabled());
            EXPECT_FALSE(page.cmdCancel.visible());
            EXPECT_EQ(page.cmdBack.caption(), L"&About");
            EXPECT_TRUE(page.cmdBack.reachable());
            EXPECT_EQ(page.cmdNext.caption(), L"&OK");
            EXPECT_EQ(page.defaultButton, &page.cmdNext);
            EXPECT_FALSE(page.programIcon);
            EXPECT_FALSE(page.closeBox);
            ui::endProgram();
        });
        runWith(sc.commandLine);

        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(text, *sc.text);
        EXPECT_EQ(banner, sc.banner);
        EXPECT_EQ(caption, L"Quillet 2.0 Help");
    }
}

// OK closes the switch list, whose closing ends the program; OK on the other
// screen ends it at once. Enter is OK; Escape does nothing before it.
TEST_F(HelpScreens, OkAndEnterEndTheProgramAndEscapeDoesNothing) {
    for (const Screen& sc : screens) {
        for (bool enter : {false, true}) {
            SCOPED_TRACE(std::string(sc.form) + (enter ? " Enter" : " OK"));
            nextCase();
            bool stillUp = false;
            s->onForm(sc.ifLoaded, [&, enter](ui::Form& f) {
                f.pressEscape();
                stillUp = f.loaded() && f.visible();
                if (enter) {
                    f.pressEnter();
                } else {
                    static_cast<WizardPage&>(f).cmdNext.click();
                }
                ADD_FAILURE() << "the program went on after OK";
            });
            runWith(sc.commandLine);

            EXPECT_EQ(s->failure(), "");
            EXPECT_TRUE(s->ended());
            EXPECT_EQ(s->exitCode(), ExitFinished);
            EXPECT_TRUE(stillUp);
            EXPECT_TRUE(s->boxes().empty());
            EXPECT_EQ(s->transcript().back(), "end");
        }
    }
}

// Closing the switch list in any way ends the program inside its close handler.
TEST_F(HelpScreens, ClosingTheSwitchListEndsTheProgram) {
    bool wentOn = false;
    s->onForm(switchesIfLoaded, [&](ui::Form& f) {
        f.unload();
        wentOn = true;
    });
    runWith(L"command");
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_FALSE(wentOn);
}

TEST_F(HelpScreens, AboutShowsTheCopyrightBoxOverTheScreenThenEnds) {
    for (const Screen& sc : screens) {
        SCOPED_TRACE(sc.form);
        nextCase();
        writeIni("[install.ini]\r\nCopyright=(c) J. Doe, all rights reserved\r\n");
        s->click(sc.ifLoaded, "cmdBack");
        s->answer(BoxAnswer::OK);
        runWith(sc.commandLine);

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitFinished);
        ASSERT_EQ(s->boxes().size(), 1u);
        const ui::MessageBox& box = s->boxes()[0].box;
        EXPECT_EQ(box.title, L"Quillet 2.0 Copyright Information");
        EXPECT_EQ(box.text,
                  L"Quillet 2.0 (Internal Version 2.0 Rev 8) Copyright (C) 2026 the Quillet "
                  L"developers.\r\n\r\nCopyright Message from the .AR file Author:\r\n(c) J. Doe, "
                  L"all rights reserved");
        // The box comes up over the open help screen, which never closes.
        const auto& t = s->transcript();
        auto at = [&](const std::string& line) {
            return std::find(t.begin(), t.end(), line) - t.begin();
        };
        auto boxAt = std::find_if(t.begin(), t.end(),
                                  [](const std::string& l) { return l.rfind("box ", 0) == 0; }) -
                     t.begin();
        EXPECT_LT(at(std::string("show ") + sc.form), boxAt);
        EXPECT_EQ(at(std::string("unload ") + sc.form), static_cast<long>(t.size()));
        EXPECT_EQ(t.back(), "end");
    }
}

}  // namespace
