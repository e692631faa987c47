// The two help screens: their frame, their fixed texts, and how each way out
// (OK, Enter, About) ends the program while Escape does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "setup_fixture.h"
#include "tests/support/help_texts.h"

namespace {

using ui::BoxAnswer;

// Drives the two help screens through a scripted run of the installer and checks what they show
// and how they end it. A table pairs a command line with the form it opens, and the looping tests
// walk it, calling nextCase before each run. A test first queues hooks, clicks or answers on the
// session, then calls runWith, which plays them out; results are judged afterwards. Code placed
// after a call that ends the program is expected not to run, and two tests rely on that.
struct Screen {
    const wchar_t* commandLine;
    const char* form;
    ui::Form* (*ifLoaded)();
    const wchar_t* banner;
    // A pointer, so building the table takes only the string's address; the text itself is read
    // inside a test, after static initialisation.
    const std::wstring* text;
};
const Screen screens[] = {
    {L"command", "frmARSwitches", switchesIfLoaded, L"Supported Command Line Switches",
     &helptext::SwitchList},
    {L"swahelp", "frmARBAT", batIfLoaded, L"Passing Switches (for a compiled package)",
     &helptext::PassingSwitches},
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
        // The hook runs inside runWith and fills locals of this iteration by reference, so they
        // must be declared before it and compared after it.
        s->onForm(sc.ifLoaded, [&](ui::Form& f) {
            // The cast is unchecked: a form added to the table must derive from WizardPage.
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
            // The Back button serves as About here, which is why the About test clicks cmdBack.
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
                // Escape goes first, while the screen is still up. If it ended the program,
                // stillUp would keep its false and fail below, although the exit code would look
                // right.
                f.pressEscape();
                stillUp = f.loaded() && f.visible();
                if (enter) {
                    f.pressEnter();
                } else {
                    static_cast<WizardPage&>(f).cmdNext.click();
                }
                // Reached only if the click or key press returns, so arriving here is itself the
                // failure.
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
        // Set only if unload returns; the test needs it to stay false.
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
        // The author's message must be in the ini before the run, because the box text ends with
        // it.
        writeIni("[install.ini]\r\nCopyright=(c) J. Doe, all rights reserved\r\n");
        s->click(sc.ifLoaded, "cmdBack");
        s->answer(BoxAnswer::OK);
        runWith(sc.commandLine);

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitFinished);
        // Stops the test on a wrong count, since the next line indexes the first box.
        ASSERT_EQ(s->boxes().size(), 1u);
        const ui::MessageBox& box = s->boxes()[0].box;
        EXPECT_EQ(box.title, L"Quillet 2.0 Copyright Information");
        EXPECT_EQ(box.text,
                  L"Quillet 2.0 (Internal Version 2.0 Rev 8) Copyright (C) 2026 the Quillet "
                  L"developers.\r\n\r\nCopyright Message from the .AR file Author:\r\n(c) J. Doe, "
                  L"all rights reserved");
        // The box comes up over the open help screen, which never closes.
        const auto& t = s->transcript();
        // Gives the position of a line, or the transcript's size when it is absent. With "show X",
        // "box Y", "end", the show is at 0 and a missing unload gives 3.
        auto at = [&](const std::string& line) {
            return std::find(t.begin(), t.end(), line) - t.begin();
        };
        // Matches by prefix, as only the start of the box line is fixed here.
        auto boxAt = std::find_if(t.begin(), t.end(),
                                  [](const std::string& l) { return l.rfind("box ", 0) == 0; }) -
                     t.begin();
        EXPECT_LT(at(std::string("show ") + sc.form), boxAt);
        // Equality with the size means the unload line was never written.
        EXPECT_EQ(at(std::string("unload ") + sc.form), static_cast<long>(t.size()));
        EXPECT_EQ(t.back(), "end");
    }
}

}  // namespace
