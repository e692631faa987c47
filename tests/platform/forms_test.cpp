// The forms model and the headless runtime: page operations, the program's end,
// keyboard roles, timers on the virtual clock and the scripted user.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/forms.h"
#include "platform/headless/harness.h"
#include "platform/headless/richtext.h"
#include "platform/text.h"
#include "tests/support/machine_test.h"

namespace {

using headless::Session;
using ui::BoxAnswer;

// The form most runtime tests show. Its timer starts enabled with a period of 1000 ms and unloads
// the form on the third tick, so a run that leaves it alone ends at 3000 ms. The counters belong
// to the instance and start at 0 again when the form is built anew.
class Page : public ui::Form {
public:
    Page() : ui::Form("Page", L"Quillet 2.0", 6840, 4845) {
        // Escape presses cancelButton and Enter presses defaultButton. The buttons are declared
        // further down, but members are constructed before this body runs.
        cancelButton = &cmdCancel;
        defaultButton = &cmdNext;
        onLoad = [this] { ++loads; };
        cmdNext.onClick = [this] { ++nexts; };
        cmdCancel.onClick = [this] { ++cancels; };
        tmr.onTick = [this] {
            ++ticks;
            if (ticks == 3) unload();
        };
    }
    ui::Button cmdCancel{*this, "cmdCancel", {120, 4440, 1215, 375}, L"&Cancel"};
    ui::Button cmdNext{*this, "cmdNext", {5520, 4440, 1215, 375}, L"&Next >>"};
    ui::Timer tmr{*this, "tmr", 1000, true};
    int loads = 0, nexts = 0, cancels = 0, ticks = 0;
};

// Using the slot with -> builds the form when there is none, and again after an unload. ifLoaded
// gives null when no form is loaded, which lets a script wait for the page.
ui::FormSlot<Page> page;
ui::Form* pageIfLoaded() {
    return page.ifLoaded();
}

TEST(FormsRuntime, ModalShowWaitsForTheTimerToUnloadTheForm) {
    Session s;
    // A time the clock cannot show, so the check below fails if showModal does not return.
    int64_t returnedAt = -1;
    s.run([&] {
        page->showModal();
        returnedAt = s.now();
    });
    EXPECT_EQ(s.failure(), "");
    // The time is virtual: three ticks of 1000 ms pass without real waiting, and the modal show
    // returns at the moment of the tick that unloads the form.
    EXPECT_EQ(returnedAt, 3000);
    EXPECT_EQ(s.ticksOf("tmr"), (std::vector<int64_t>{1000, 2000, 3000}));
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.transcriptText(), "load Page\nshow Page\nunload Page\nend\n");
}

TEST(FormsRuntime, AnUnloadedFormIsBuiltAfreshOnTheNextShow) {
    Session s;
    int firstLoads = 0;
    s.run([&] {
        page->show();
        // Copied out before the unload, because the next use of page reaches a new instance with
        // its own counters.
        firstLoads = page->loads;
        page->unload();
        page->show();
        EXPECT_EQ(page->loads, 1);  // a new instance, loaded once
        page->unload();
    });
    EXPECT_EQ(firstLoads, 1);
    EXPECT_TRUE(s.ended());
}

// Two buttons wired to two members by ui::handler.
class Wired : public ui::Form {
public:
    Wired() : ui::Form("Wired", L"Quillet 2.0", 6840, 4845) {
        // The private members can be named here because the handlers are made inside the class.
        // `this` ties a handler to this instance, whichever button it is later assigned to.
        cmdA.onClick = ui::handler<&Wired::a>(this);
        cmdB.onClick = ui::handler<&Wired::b>(this);
    }
    ui::Button cmdA{*this, "cmdA", {120, 4440, 1215, 375}, L"&A"};
    ui::Button cmdB{*this, "cmdB", {5520, 4440, 1215, 375}, L"&B"};
    std::string log;

private:
    void a() { log += "a"; }
    void b() { log += "b"; }
};

// Two slots of one type hold two separate forms, each with its own log.
ui::FormSlot<Wired> wiredFirst, wiredSecond;

// A handler made by ui::handler runs its member on the form it was made for,
// also when it is copied to another form's button.
TEST(FormsRuntime, AMemberHandlerRunsItsMemberOnItsOwnForm) {
    Session s;
    std::string first, second;
    s.run([&] {
        wiredFirst->show();
        wiredSecond->show();
        EXPECT_TRUE(wiredFirst->cmdB.click());
        EXPECT_TRUE(wiredSecond->cmdA.click());
        // The copied handler still belongs to the second form. Clicking the first form's cmdA
        // therefore adds "b" to the second log, which goes from "a" to "ab", while the first log
        // keeps the single "b" of its own click.
        wiredFirst->cmdA.onClick = wiredSecond->cmdB.onClick;
        EXPECT_TRUE(wiredFirst->cmdA.click());
        first = wiredFirst->log;
        second = wiredSecond->log;
        wiredFirst->unload();
        wiredSecond->unload();
    });
    EXPECT_EQ(s.failure(), "");
    EXPECT_EQ(first, "b");
    EXPECT_EQ(second, "ab");
}

// Showing a form that is already shown brings it to the front; it is neither
// loaded nor shown again.
TEST(FormsRuntime, ShowingAShownFormBringsItToTheFront) {
    Session s;
    int loads = 0;
    s.run([&] {
        page->show();
        page->show();
        // Read while the page is still loaded; after the unload, page-> would build a new one
        // whose count is 0.
        loads = page->loads;
        page->unload();
    });
    EXPECT_EQ(s.transcriptText(), "load Page\nshow Page\nfront Page\nunload Page\nend\n");
    EXPECT_EQ(loads, 1);
}

// A window the backend cannot make is the caller's to report: show() throws
// with the reason, the form stays unloaded and its load step never runs.
TEST(FormsRuntime, AWindowThatCannotBeMadeThrowsAndLeavesTheFormUnloaded) {
    Session s;
    s.failWindow("Page");
    sys::Status why;
    bool loaded = true, listed = true;
    int loads = -1;
    s.run([&] {
        Page& p = *page;
        try {
            p.show();
        } catch (const ui::WindowError& e) {
            why = e.status();
        }
        loaded = p.loaded();
        loads = p.loads;
        listed = !ui::loadedForms().empty();
    });
    EXPECT_EQ(s.failure(), "");
    EXPECT_EQ(why.number(), ui::errWindowNotMade);
    EXPECT_NE(why.description().find(L"Page"), std::wstring::npos);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(listed);
    EXPECT_EQ(loads, 0);
}

TEST(FormsRuntime, EnterAndEscPressTheirButtonsOnlyWhenEnabledEvenIfHidden) {
    Session s;
    // The step is queued before the run and is carried out once pageIfLoaded returns a form. The
    // cast below holds because that function gives nothing but the Page in its slot.
    s.onForm(pageIfLoaded, [](ui::Form& f) {
        auto& p = static_cast<Page&>(f);
        p.cmdNext.setVisible(false);
        p.pressEnter();  // hidden but enabled: pressed
        p.cmdCancel.setEnabled(false);
        p.pressEscape();  // disabled: nothing
        p.cmdCancel.setEnabled(true);
        p.pressEscape();
        EXPECT_FALSE(p.cmdNext.click());  // a hidden button cannot be clicked
        // The one press of Next came from Enter, as the click on the hidden button was refused. Of
        // the two presses of Escape, the one made while Cancel was disabled did not count.
        EXPECT_EQ(p.nexts, 1);
        EXPECT_EQ(p.cancels, 1);
        p.unload();
    });
    s.run([] { page->show(); });
    EXPECT_EQ(s.failure(), "");
    // The expectations inside the step count for nothing if it did not run, so its completion is
    // checked too.
    EXPECT_TRUE(s.scriptDone());
}

TEST(FormsRuntime, MessageBoxesTakeTheScriptedAnswersAndAnUnexpectedBoxFails) {
    Session s;
    // Scripts No for a box whose text contains "sure". Answers are given before the run, and a box
    // without one makes the run fail.
    s.answer(BoxAnswer::No, L"sure");
    // Starts as a different answer, so No can only have come from the box.
    BoxAnswer got = BoxAnswer::OK;
    s.run([&] {
        got = ui::msgBox({L"Are you sure?", L"Quillet 2.0", ui::BoxIcon::Question,
                          ui::BoxButtons::YesNo, 2, false});
        // No answer is left for this box. The failure is reported as the box's title and text,
        // joined by a bar.
        ui::msgBox({L"Surprise", L"Quillet 2.0", ui::BoxIcon::Information});
    });
    EXPECT_EQ(got, BoxAnswer::No);
    EXPECT_EQ(s.failure(), "unexpected box: Quillet 2.0 | Surprise");
}

TEST(FormsRuntime, AWaitWithNothingToWaitForIsReportedAsStuck) {
    Session s;
    s.run([] {
        page->show();
        // With the timer running, its ticks would keep the virtual clock moving. Once it is off,
        // nothing can happen that would end the wait, and the session reports that instead of
        // hanging.
        page->tmr.setEnabled(false);
        ui::waitWhile([] { return true; });
    });
    EXPECT_NE(s.failure().find("stuck"), std::string::npos);
}

// The exit code: the one endProgram passes, else the one set for the end for
// want of forms, which every run starts at 0.
TEST(FormsRuntime, TheProgramEndsWithTheExitCodeOfItsEnding) {
    // The last case sets nothing and runs after one that set 5, so it also shows that a code does
    // not carry over into the next run.
    struct Case {
        const char* ending;
        std::function<void()> startup;
        int code;
    } cases[] = {
        {"endProgram", [] { ui::endProgram(3); }, 3},
        {"no form left, code set", [] { ui::setExitCode(4); }, 4},
        {"no form left, code set while a form was up",
         [] {
             page->show();
             ui::setExitCode(5);
             page->unload();
         },
         5},
        {"no form left, nothing set", [] {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        Session s;
        // Before the program has ended there is no exit code, which reads as -1.
        EXPECT_EQ(s.exitCode(), -1);
        s.run(c.startup);
        EXPECT_EQ(s.failure(), "");
        EXPECT_TRUE(s.ended());
        EXPECT_EQ(s.exitCode(), c.code);
    }
}

// A tick handler that lets events run: a tick of the same timer that falls due
// meanwhile does not run the handler again; a real window's timer loses it, so
// it is skipped rather than run late.
class Busy : public ui::Form {
public:
    Busy() : ui::Form("Busy", L"Quillet 2.0", 6840, 4845) {
        tmr.onTick = [this] {
            // depth counts the handler calls in progress and deepest keeps their maximum, so a
            // nested call would show up as 2.
            ++depth;
            deepest = std::max(deepest, depth);
            ++ticks;
            if (ticks == 1) {
                tmr.tick();  // as a backend would, from inside the wait
                // Holds the first tick open while events run. The ticks due in the meantime arrive
                // while the handler is still busy.
                ui::waitWhile([this] { return !released; });
            }
            if (ticks == 3) unload();
            --depth;
        };
    }
    ui::Timer tmr{*this, "tmr", 100, true};
    bool released = false;
    int depth = 0, deepest = 0, ticks = 0;
};

ui::FormSlot<Busy> busy;

TEST(FormsRuntime, ATickWhileItsHandlerRunsIsSkippedNotRunLater) {
    Session s;
    int deepest = 0;
    // The first tick comes at 100 and waits until 350, so those due at 200 and 300 are skipped.
    // The timer keeps its rhythm: the next ticks are at 400 and 500, not 450 and 550, and the
    // third one unloads the form.
    s.after(350, [] { busy->released = true; });
    s.run([&] {
        Busy& b = *busy;
        b.showModal();
        deepest = b.deepest;
    });
    EXPECT_EQ(s.failure(), "");
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(s.ticksOf("tmr"), (std::vector<int64_t>{100, 400, 500}));
}

TEST(FormsRuntime, TheProgramEndsWhenItsLastFormIsUnloadedAfterStartUp) {
    Session s;
    // The click takes no virtual time and the delay counts from it, so the run ends at 500, before
    // the page's own timer first ticks at 1000.
    s.click(pageIfLoaded, "cmdNext").after(500, [] { page->unload(); });
    s.run([] { page->show(); });
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.now(), 500);
    EXPECT_TRUE(s.scriptDone());
}

// A form around a folder list that counts how often the open folder changes, so tests can tell a
// completed opening from a failed one.
class Browser : public ui::Form {
public:
    Browser() : ui::Form("Browser", L"Quillet 2.0", 6840, 4845) {
        Dir1.onChange = [this] { ++changes; };
    }
    ui::DirList Dir1{*this, "Dir1", {360, 2520, 6255, 1215}};
    int changes = 0;
};

ui::FormSlot<Browser> browser;

// Only one run holds the backend: a second live session would take the forms and
// the machine from under the first.
TEST(FormsRuntime, ASecondLiveSessionIsRefusedUntilTheFirstHasEnded) {
    // An optional, so the first session can be ended in the middle of the test.
    std::optional<Session> first;
    first.emplace();
    EXPECT_THROW(Session second, std::logic_error);
    first.reset();
    Session again;
    // A full run shows that the refused attempt left nothing behind that would block the next
    // session.
    again.run([] {
        page->show();
        page->unload();
    });
    EXPECT_EQ(again.failure(), "");
    EXPECT_TRUE(again.ended());
}

// A form with one control of each kind the user sets: what each handler saw goes
// to the log.
class Controls : public ui::Form {
public:
    Controls() : ui::Form("Controls", L"Quillet 2.0", 6840, 4845) {
        // The limit applies to what the user types; text the program sets can be longer.
        txt.maxLength = 5;
        ro.readOnly = true;
        // The list is filled on loading, so its three items, 0 to 2, are there once the form is
        // shown.
        onLoad = [this] {
            for (const wchar_t* item : {L"cabs.ar", L"bus.ar", L"taxi.ar"}) lst.addItem(item);
        };
        grp.onClick = [this](int i) { log += "option " + std::to_string(i) + ";"; };
        chk.onClick = [this] { log += std::string("check ") + (chk.value() ? "on;" : "off;"); };
        lst.onClick = [this] { log += "item " + std::to_string(lst.listIndex()) + ";"; };
        lst.onDblClick = [this] { log += "open " + std::to_string(lst.listIndex()) + ";"; };
        txt.onChange = [this] { log += "text " + text::toUtf8(txt.text()) + ";"; };
        // Goes on using the form after unloading it, which works only because the form outlives
        // its running handler.
        cmdClose.onClick = [this] {
            unload();
            log += std::string("closed, loaded ") + (loaded() ? "yes;" : "no;");
        };
    }
    // Declared ahead of its options because members are constructed in order and the options join
    // the group as they are made. The number at the end of an option is what the group's handler
    // and selected() give for it.
    ui::OptionGroup grp;
    ui::OptionButton opt0{*this, "opt0", {120, 120, 2000, 255}, L"One", grp, 0};
    ui::OptionButton opt1{*this, "opt1", {120, 420, 2000, 255}, L"Two", grp, 1};
    ui::OptionButton opt2{*this, "opt2", {120, 720, 2000, 255}, L"Three", grp, 2};
    ui::CheckBox chk{*this, "chk", {120, 1020, 2000, 255}, L"Smooth"};
    ui::ListBox lst{*this, "lst", {120, 1320, 2000, 1000}};
    ui::TextBox txt{*this, "txt", {120, 2400, 2000, 285}};
    ui::TextBox ro{*this, "ro", {120, 2760, 2000, 285}};
    ui::Button cmdClose{*this, "cmdClose", {5520, 4440, 1215, 375}, L"&Close"};
    std::string log;
};

ui::FormSlot<Controls> controls;

// What the user and the program do to the controls, and what that leaves: the
// handlers' log, then the group's choice, the check box, the list's selection,
// both boxes' texts and whether the form is still loaded.
TEST(FormsModel, ControlsTakeTheUsersActionsAndThePrograms) {
    // `after` starts with the handlers' log. A text that begins with the bar therefore means that
    // no handler ran, which is how the cases tell the program's changes from the user's.
    struct Case {
        const char* what;
        std::function<void(Controls&)> act;
        const char* after;
    } cases[] = {
        {"clicking options checks one at a time and tells the group",
         [](Controls& f) {
             f.opt1.click();
             f.opt2.click();
         },
         "option 1;option 2; | opt 2 chk 0 lst -1 txt '' ro '' loaded 1"},
        {"the program's choice of option runs no click",
         [](Controls& f) {
             f.opt0.setValue(true);
             f.opt1.setValue(true);
         },
         " | opt 1 chk 0 lst -1 txt '' ro '' loaded 1"},
        {"a disabled option cannot be clicked",
         [](Controls& f) {
             // With no option chosen the group's selection is -1, and the refused click leaves it
             // there.
             f.opt2.setEnabled(false);
             EXPECT_FALSE(f.opt2.click());
         },
         " | opt -1 chk 0 lst -1 txt '' ro '' loaded 1"},
        {"a check box toggles on each click",
         [](Controls& f) {
             // An odd number of clicks from unchecked ends checked: on, off, on.
             f.chk.click();
             f.chk.click();
             f.chk.click();
         },
         "check on;check off;check on; | opt -1 chk 1 lst -1 txt '' ro '' loaded 1"},
        {"the program's check runs no click", [](Controls& f) { f.chk.setValue(true); },
         " | opt -1 chk 1 lst -1 txt '' ro '' loaded 1"},
        {"a hidden check box cannot be clicked",
         [](Controls& f) {
             f.chk.setVisible(false);
             EXPECT_FALSE(f.chk.click());
         },
         " | opt -1 chk 0 lst -1 txt '' ro '' loaded 1"},
        {"a click selects an item", [](Controls& f) { f.lst.userSelect(1); },
         "item 1; | opt -1 chk 0 lst 1 txt '' ro '' loaded 1"},
        {"a click beside the items selects nothing",
         [](Controls& f) {
             // The items are 0 to 2, so 3 is just past the last and -1 is before the first.
             // Neither selects an item nor runs the click handler.
             f.lst.userSelect(3);
             f.lst.userSelect(-1);
         },
         " | opt -1 chk 0 lst -1 txt '' ro '' loaded 1"},
        {"a double click selects the item, then opens it",
         [](Controls& f) { f.lst.userDoubleClick(2); },
         "item 2;open 2; | opt -1 chk 0 lst 2 txt '' ro '' loaded 1"},
        {"the program's selection runs no click; one out of range is ignored",
         [](Controls& f) {
             f.lst.setListIndex(0);
             // The index out of range keeps the earlier selection, 0, rather than clearing it to
             // -1.
             f.lst.setListIndex(3);
         },
         " | opt -1 chk 0 lst 0 txt '' ro '' loaded 1"},
        {"typing stops at the box's limit", [](Controls& f) { f.txt.userType(L"abcdefgh"); },
         "text abcde; | opt -1 chk 0 lst -1 txt 'abcde' ro '' loaded 1"},
        {"the program's text is not limited", [](Controls& f) { f.txt.setText(L"abcdefgh"); },
         "text abcdefgh; | opt -1 chk 0 lst -1 txt 'abcdefgh' ro '' loaded 1"},
        {"the same text again is no change",
         [](Controls& f) {
             // Typing here replaces the whole text: the second call leaves "ab", not "abab", so
             // there is no change to report.
             f.txt.userType(L"ab");
             f.txt.userType(L"ab");
         },
         "text ab; | opt -1 chk 0 lst -1 txt 'ab' ro '' loaded 1"},
        {"a read-only box takes no typing", [](Controls& f) { f.ro.userType(L"typed"); },
         " | opt -1 chk 0 lst -1 txt '' ro '' loaded 1"},
        {"a form unloaded inside its own handler lives until the handler is done",
         [](Controls& f) { EXPECT_TRUE(f.cmdClose.click()); },
         "closed, loaded no; | opt -1 chk 0 lst -1 txt '' ro '' loaded 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        std::string after;
        bool slotEmpty = false;
        s.run([&] {
            controls->show();
            Controls& f = *controls;
            c.act(f);
            after = f.log + " | opt " + std::to_string(f.grp.selected()) + " chk " +
                    std::to_string(f.chk.value()) + " lst " + std::to_string(f.lst.listIndex()) +
                    " txt '" + text::toUtf8(f.txt.text()) + "' ro '" + text::toUtf8(f.ro.text()) +
                    "' loaded " + std::to_string(f.loaded());
            slotEmpty = controls.ifLoaded() == nullptr;
            // The run goes on as long as a form is loaded, so a case that did not unload the form
            // needs it done here, after its state has been read.
            if (f.loaded()) f.unload();
        });
        EXPECT_EQ(s.failure(), "");
        EXPECT_EQ(after, c.after);
        // The expected text also says whether the slot must be empty: ifLoaded gives null exactly
        // in the cases that do not end with "loaded 1".
        EXPECT_EQ(slotEmpty, !std::string(c.after).ends_with("loaded 1"));
    }
}

// The forms on a machine of their own, drive C: a folder of the test's.
class FolderList : public MachineTest {};

TEST_F(FolderList, OpeningAFolderThatHasGoneTellsTheUserAndKeepsTheOpenFolder) {
    std::filesystem::create_directories(root / "Games" / "MM2");
    std::filesystem::create_directories(root / "Games" / "Gone");
    s->setCurrentFolder(L"C:\\Games");
    // The opening that fails shows one box naming the folder, and this answers it.
    s->answer(BoxAnswer::OK, L"Gone");
    s->run([&] {
        browser->show();
        ui::DirList& list = browser->Dir1;
        EXPECT_EQ(list.path(), L"C:\\Games");
        // Removed after the list has read its entries, so the list still offers the folder and its
        // index can be found.
        std::filesystem::remove_all(root / "Games" / "Gone");
        EXPECT_FALSE(list.userOpen(list.indexOfPath(L"C:\\Games\\Gone")).ok());
        EXPECT_EQ(list.path(), L"C:\\Games");
        // A failed opening keeps the path and does not run onChange; the successful one below
        // raises the count to 1.
        EXPECT_EQ(browser->changes, 0);
        EXPECT_TRUE(list.userOpen(list.indexOfPath(L"C:\\Games\\MM2")).ok());
        EXPECT_EQ(list.path(), L"C:\\Games\\MM2");
        EXPECT_EQ(browser->changes, 1);
        browser->unload();
    });
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.icon, ui::BoxIcon::Warning);
}

class Reader : public ui::Form {
public:
    Reader() : ui::Form("Reader", L"Quillet 2.0", 9555, 5655) {}
    ui::RichTextBox txtReadMe{*this, "txtReadMe", {0, 360, 9555, 5295}};
};

// Whatever an author's readme holds, the reader's view of it never fails: a
// malformed or cut-off escape gives nothing, and the text ends where the
// document's group closes, as in rich edit (under Wine "{\rtf1 text}}}more}"
// shows "text").
class RichText : public MachineTest {};

TEST_F(RichText, MalformedRtfIsReadWithoutFailing) {
    // \'41 is the byte 0x41, "A", and \'e9 is "é". In \'zz and \'4g the two characters are not
    // both hex digits, so the whole escape is dropped and "ab" remains. A font table adds no text,
    // \par becomes a line break of CR and LF, and escaped braces and backslashes stand for
    // themselves.
    struct Case {
        const char* rtf;
        std::wstring text;
    } cases[] = {
        {R"({\rtf1 ok\'41\'e9})", L"okA\u00e9"},
        {R"({\rtf1 a\'zzb})", L"ab"},
        {R"({\rtf1 a\'4gb})", L"ab"},
        {R"({\rtf1 a\'4)", L"a"},
        {R"({\rtf1 a\')", L"a"},
        {R"({\rtf1 a\)", L"a"},
        {R"({\rtf1 a}}}b{)", L"a"},
        {R"({\rtf1 {\fonttbl{\f0 Arial;}}x\par y)", L"x\r\ny"},
        {R"({\rtf1 {\fonttbl{\f0 Arial;)", L""},
        {R"({\rtf1 \{x\}\\})", L"{x}\\"},
    };
    // One reader serves all the cases without being shown, so a load has to replace the text of
    // the one before.
    Reader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        { std::ofstream(root / "readme.rtf", std::ios::binary) << c.rtf; }
        ASSERT_TRUE(reader.txtReadMe.loadFile(L"C:\\readme.rtf").ok());
        // Input that is cut off still counts as RTF, so the text below comes from reading the
        // markup and not from showing the file as plain text.
        ASSERT_TRUE(reader.txtReadMe.isRtf());
        EXPECT_EQ(headless::plainText(reader.txtReadMe), c.text);
    }
}

// A window that reports a folder in its own words gets the folder and the
// reason, and the list shows no box of its own.
TEST_F(FolderList, AFolderThatCannotBeOpenedGoesToTheWindowsOwnReportWhenItHasOne) {
    std::filesystem::create_directories(root / "Games" / "Gone");
    s->setCurrentFolder(L"C:\\Games");
    std::vector<std::wstring> reported;
    s->run([&] {
        browser->show();
        ui::DirList& list = browser->Dir1;
        list.onOpenFailed = [&](const std::wstring& folder, const sys::Status& why) {
            reported.push_back(folder + L" | " + why.description());
        };
        std::filesystem::remove_all(root / "Games" / "Gone");
        EXPECT_FALSE(list.userOpen(list.indexOfPath(L"C:\\Games\\Gone")).ok());
        EXPECT_EQ(list.path(), L"C:\\Games");
        browser->unload();
    });
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->boxes().empty());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].substr(0, 20), L"C:\\Games\\Gone | Path");
}

TEST(WebAddresses, OnlyHttpHttpsAndBareWwwAddressesAreWebAddresses) {
    struct Case {
        const wchar_t* address;
        bool web;
        const wchar_t* url;
    } cases[] = {
        {L"http://example.org", true, L"http://example.org"},
        {L"HTTPS://example.org/page?x=1", true, L"HTTPS://example.org/page?x=1"},
        {L"www.example.org", true, L"http://www.example.org"},
        {L"  www.example.org  ", true, L"http://www.example.org"},
        {L"", false, L""},
        {L"C:\\Windows\\notepad.exe", false, L""},
        {L"file:///C:/x", false, L""},
        {L"mailto:a@b.c", false, L""},
        {L"javascript:alert(1)", false, L""},
        {L"http://", false, L""},
        {L"http://a b", false, L""},
        {L"\\\\server\\share", false, L""},
    };
    for (const Case& c : cases) {
        // The message narrows the address character by character, which is enough because the
        // addresses in the table are plain ASCII.
        EXPECT_EQ(ui::isWebAddress(c.address), c.web)
            << std::string(c.address, c.address + wcslen(c.address));
        // The URL is compared for accepted addresses alone; the empty ones in the table are
        // placeholders.
        if (c.web) {
            EXPECT_EQ(ui::webUrlOf(c.address), c.url);
        }
    }
}

}  // namespace
