// The loading screen: its layout, the six one-second ticks, the progress-bar style
// read at the second tick, and Cancel with both answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_fixture.h"

namespace {

using ui::BoxAnswer;

// Watches the loading screen against the session's clock, from its first layout to its last tick
// or a cancel. Tests queue watches, answers and timed actions, start the installer, then compare
// the bar states, tick times and boxes collected on the way. The shared state is the fixture's
// list of bar snapshots, which a test with several cases must empty itself. The accessor
// dereferences the loaded form directly, so conditions that may run before or after the form's
// life test loaded() first.
FrmAR0& loader() {
    return *frmAR0.ifLoaded();
}

// The bar as it stood at one tick.
struct BarAt {
    // Session time in milliseconds; the first tick is at 1000.
    int64_t time;
    int value;
    bool smooth;
    int border;
    ui::SysColor back;
    // Compares all five fields, so matching a whole snapshot also checks the tick's time and
    // value.
    bool operator==(const BarAt&) const = default;
};

class LoadingScreen : public InstallerRun {
protected:
    // Notes the bar each time its value has just changed to 1 ... 5.
    void recordBar(int from = 1) {
        // Stops at 5 because the sixth tick takes the form away. A start of 3 gives three
        // snapshots, a start of 5 gives one.
        for (int v = from; v <= 5; ++v) {
            s->when(
                "bar at " + std::to_string(v),
                [v] { return frmAR0.loaded() && loader().pgbStatus.value() == v; },
                [this] {
                    const ui::ProgressBar& bar = loader().pgbStatus;
                    bars.push_back(
                        {s->now(), bar.value(), bar.smooth(), bar.borderStyle(), bar.backColor()});
                });
        }
    }
    // Filled in tick order, so with the default start index 0 is the first tick.
    std::vector<BarAt> bars;
};

TEST_F(LoadingScreen, StandsOnTheWizardFrameWithItsOwnControls) {
    s->onForm(loaderIfLoaded, [](ui::Form& f) {
        auto& p = static_cast<FrmAR0&>(f);
        EXPECT_EQ(p.caption(), L"Quillet 2.0");
        EXPECT_EQ(p.lblBanner.caption(), L"Loading Engine...");
        EXPECT_EQ(p.mousePointer(), ui::MouseShape::ArrowHourglass);
        EXPECT_FALSE(p.programIcon);
        EXPECT_FALSE(p.closeBox);
        EXPECT_EQ(p.cancelButton, &p.cmdCancel);
        EXPECT_EQ(p.defaultButton, nullptr);
        EXPECT_TRUE(p.cmdCancel.reachable());
        EXPECT_FALSE(p.cmdBack.enabled());
        EXPECT_FALSE(p.cmdNext.enabled());

        // Compares edge by edge and adds the control's name, so a failure tells which side of
        // which control moved.
        auto rectIs = [](const ui::Control& c, ui::Rect r) {
            ui::Rect got = c.rect();
            EXPECT_EQ(got.left, r.left) << c.name();
            EXPECT_EQ(got.top, r.top) << c.name();
            EXPECT_EQ(got.width, r.width) << c.name();
            EXPECT_EQ(got.height, r.height) << c.name();
        };
        rectIs(p.lblEngine, {98, 1800, 6645, 435});
        rectIs(p.pgbStatus, {390, 2340, 6075, 195});
        rectIs(p.lblSwitch, {1500, 4500, 2655, 315});
        EXPECT_TRUE(p.lblEngine.wordWrap);
        EXPECT_EQ(p.pgbStatus.min(), 0);
        EXPECT_EQ(p.pgbStatus.max(), 6);
        // The bar and LoadStep are both still 0, which shows that the hook runs before the first
        // tick.
        EXPECT_EQ(p.pgbStatus.value(), 0);
        EXPECT_EQ(p.tmrLoad.interval(), 1000);
        EXPECT_TRUE(p.tmrLoad.enabled());
        EXPECT_EQ(State.LoadStep, 0);
        ui::endProgram();
    });
    runWith(L"command");
    // Guards against a hook that never ran, which would silently skip every expectation inside it.
    EXPECT_TRUE(s->scriptDone());
}

TEST_F(LoadingScreen, FillsTheBarOneStepASecondAndIsGoneAtTheSixth) {
    recordBar();
    // Starts at a time no run can produce, so a help screen that never opens fails the comparison
    // with 6000.
    int64_t helpAt = -1;
    s->onForm(switchesIfLoaded, [&](ui::Form&) {
        helpAt = s->now();
        ui::endProgram();
    });
    runWith(L"command");

    EXPECT_EQ(s->failure(), "");
    ASSERT_EQ(bars.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // Index 0 must be value 1 at 1000 ms, index 4 value 5 at 5000 ms.
        EXPECT_EQ(bars[i].time, 1000 * (i + 1));
        EXPECT_EQ(bars[i].value, i + 1);
    }
    EXPECT_EQ(s->ticksOf("tmrLoad"), (std::vector<int64_t>{1000, 2000, 3000, 4000, 5000, 6000}));
    EXPECT_EQ(helpAt, 6000);
    EXPECT_EQ(State.LoadStep, 6);
    EXPECT_TRUE(transcriptHas("unload frmAR0"));
}

// The style comes from Smooth at the second tick, by its exact text; before it
// the bar has its designed look.
TEST_F(LoadingScreen, TheSmoothSettingStylesTheBarFromTheSecondTick) {
    using ui::SysColor;
    // The look at the first tick is the same in all cases, whatever the ini says.
    const BarAt designed1{1000, 1, false, 0, SysColor::ButtonFace};
    struct Case {
        // Only the exact text "True" gives the smooth, bordered bar; "true" and "yes" leave the
        // designed look. The setting keeps the text as read, and a missing line yields "False".
        const char* smoothLine;
        BarAt atTick2;
        std::wstring setting;
    } cases[] = {
        {"Smooth=True\r\n", {2000, 2, true, 1, SysColor::WindowBackground}, L"True"},
        {"Smooth=False\r\n", {2000, 2, false, 0, SysColor::ButtonFace}, L"False"},
        {"Smooth=yes\r\n", {2000, 2, false, 0, SysColor::ButtonFace}, L"yes"},
        {"Smooth=true\r\n", {2000, 2, false, 0, SysColor::ButtonFace}, L"true"},
        {"", {2000, 2, false, 0, SysColor::ButtonFace}, L"False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothLine);
        nextCase();
        // Without this the snapshots of the previous case would stay in front and the count of 5
        // would fail.
        bars.clear();
        writeIni(std::string("[ProgressBar]\r\n") + c.smoothLine);
        recordBar();
        s->onForm(switchesIfLoaded, [](ui::Form&) { ui::endProgram(); });
        runWith(L"command");

        EXPECT_EQ(s->failure(), "");
        ASSERT_EQ(bars.size(), 5u);
        EXPECT_EQ(bars[0], designed1);
        EXPECT_EQ(bars[1], c.atTick2);
        EXPECT_EQ(State.SmoothSetting, c.setting);
        // Later ticks differ in time and value, so the style fields are compared singly instead of
        // the whole snapshot.
        for (int i = 2; i < 5; ++i) {
            EXPECT_EQ(bars[i].smooth, c.atTick2.smooth);
            EXPECT_EQ(bars[i].border, c.atTick2.border);
        }
    }
}

TEST_F(LoadingScreen, TheSettingIsReadAtTheSecondTickOnly) {
    // The file starts with True and is switched to False once the bar shows 2. A second reading
    // would make the bar at 3, 4 or 5 lose its smooth style.
    writeIni("[ProgressBar]\r\nSmooth=True\r\n");
    // Right after the second tick the file changes; the screen does not look again.
    s->when(
        "bar at 2", [] { return frmAR0.loaded() && loader().pgbStatus.value() == 2; },
        [this] { writeIni("[ProgressBar]\r\nSmooth=False\r\n"); });
    recordBar(3);
    s->onForm(switchesIfLoaded, [](ui::Form&) { ui::endProgram(); });
    runWith(L"command");

    EXPECT_EQ(s->failure(), "");
    ASSERT_EQ(bars.size(), 3u);
    for (const BarAt& b : bars) EXPECT_TRUE(b.smooth) << "at " << b.time;
    EXPECT_EQ(State.SmoothSetting, L"True");
}

// Cancel at the fourth tick, the question left open for three seconds, then No:
// the count stands still while the box is open and goes on from 4 afterwards.
TEST_F(LoadingScreen, CancelAnsweredNoLetsTheCountGoOnFromWhereItStood) {
    writePackage({.timer = "30"});
    // Fires at 4000 ms, when the fourth tick has just moved the bar.
    s->when(
        "bar at 4", [] { return frmAR0.loaded() && loader().pgbStatus.value() == 4; },
        [] { EXPECT_TRUE(loader().cmdCancel.click()); });
    // The last argument holds the answer back for 3000 ms, so the box is open from 4000 to 7000.
    s->answer(BoxAnswer::No, L"cancel the installation", 3000);
    recordBar(5);
    endAtReadmeGate();
    runWith(L"");

    EXPECT_EQ(s->failure(), "");
    ASSERT_EQ(s->boxes().size(), 1u);
    const ui::MessageBox& box = s->boxes()[0].box;
    EXPECT_EQ(box.title, L"Quillet 2.0");
    EXPECT_EQ(box.text, L"Are you sure you want to cancel the installation of 'Downtown Cabs?'");
    EXPECT_EQ(box.icon, ui::BoxIcon::Question);
    EXPECT_EQ(box.buttons, ui::BoxButtons::YesNo);
    // The second button of a Yes/No box is No, so a plain Enter would not cancel.
    EXPECT_EQ(box.defaultButton, 2);
    // After No at 7000 the timer runs a full interval again: the fifth tick comes at 8000, not at
    // 7000, and the sixth at 9000.
    EXPECT_EQ(s->ticksOf("tmrLoad"), (std::vector<int64_t>{1000, 2000, 3000, 4000, 8000, 9000}));
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].time, 8000);
    EXPECT_EQ(bars[0].value, 5);
    EXPECT_TRUE(transcriptHas("load frmReadme"));
    EXPECT_EQ(s->now(), 9000);
}

// Cancel by the button or by Escape, then Yes: the notice, and the end; the
// readme gate never opens.
TEST_F(LoadingScreen, CancelAnsweredYesEndsTheInstallerWithTheNotice) {
    struct Case {
        bool escape;
        const char* ini;
        const wchar_t* question;
        const wchar_t* notice;
    } cases[] = {
        {false, "[install.ini]\r\nName=Downtown Cabs\r\n",
         L"Are you sure you want to cancel the installation of 'Downtown Cabs?'",
         L"Installation of 'Downtown Cabs' was terminated early.  Your system isn't changed, and "
         L"you may run setup at another time if you want."},
        {true, "",  // no package name: the quotes enclose only the question mark
         L"Are you sure you want to cancel the installation of '?'",
         L"Installation of '' was terminated early.  Your system isn't changed, and you may run "
         L"setup at another time if you want."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escape ? "Escape" : "button");
        nextCase();
        writeIni(c.ini);
        bool escape = c.escape;
        // 2500 ms lies between the second and third tick, so exactly two ticks are expected below.
        s->after(2500, [escape] {
            if (escape) {
                loader().pressEscape();
            } else {
                loader().cmdCancel.click();
            }
        });
        // Answers are used in order: Yes goes to the question, OK to the notice that follows it.
        s->answer(BoxAnswer::Yes);
        s->answer(BoxAnswer::OK);
        runWith(L"");

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitCancelled);
        ASSERT_EQ(s->boxes().size(), 2u);
        EXPECT_EQ(s->boxes()[0].box.text, c.question);
        const ui::MessageBox& notice = s->boxes()[1].box;
        EXPECT_EQ(notice.title, L"Quillet 2.0");
        EXPECT_EQ(notice.icon, ui::BoxIcon::Information);
        EXPECT_EQ(notice.buttons, ui::BoxButtons::OK);
        EXPECT_EQ(notice.text, c.notice);
        EXPECT_EQ(s->ticksOf("tmrLoad"), (std::vector<int64_t>{1000, 2000}));
        EXPECT_FALSE(transcriptHas("load frmReadme"));
        EXPECT_EQ(s->transcript().back(), "end");
    }
}

// ConfirmCancel switches on again only the timer its caller names.
TEST_F(LoadingScreen, ConfirmCancelAnsweredNoRestartsOnlyTheNamedTimer) {
    struct Case {
        // The name is matched with its case: "loader" restarts nothing, just like an empty name.
        const wchar_t* source;
        bool loaderOn, readmeOn;
    } cases[] = {
        {L"Loader", true, false},
        {L"Readme", false, true},
        {L"", false, false},
        {L"loader", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.source));
        nextCase();
        // Both start as true, so a body that stops before reading the timers fails in every case,
        // since each expects at least one false.
        bool loaderOn = true, readmeOn = true;
        std::wstring source = c.source;
        writePackage({.timer = "30"});
        // The body opens the forms itself, so the state they use is set by hand first.
        State.PackageName = L"Downtown Cabs";
        State.Readme = L"readme.txt";
        s->answer(BoxAnswer::No);
        s->run([&] {
            frmAR0->show();
            frmReadme->show();
            // Both timers are stopped before the call; one found running afterwards can only have
            // been started by ConfirmCancel.
            frmAR0->tmrLoad.setEnabled(false);
            frmReadme->tmrLegal.setEnabled(false);
            ConfirmCancel(source);
            // Read while both forms are still open, before the program is ended.
            loaderOn = frmAR0->tmrLoad.enabled();
            readmeOn = frmReadme->tmrLegal.enabled();
            ui::endProgram();
        });
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(loaderOn, c.loaderOn);
        EXPECT_EQ(readmeOn, c.readmeOn);
    }
}

}  // namespace
