// The interface options page: the settings written at a click or on Next, the
// example countdown and the delay box with its arrows.
#include "builder_fixture.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARNew2.h"
#include "packsmith/frmARNew3.h"
#include "platform/text.h"

namespace {

using ui::BoxAnswer;

const std::wstring Ini = L"C:\\Kit\\Cabs\\install.ini";

// Walks the two pages before this one from inside a page0 handler. The tests dereference frmARNew2
// only after this call returns.
void toOptions() {
    passFolderPage(L"Cabs");
    passDetailsPage();
}

TEST_F(BuilderTest, TheOptionsPageOpensWithNothingSelectedAndThirtySeconds) {
    // The file already holds a game, a delay and a style, so the checks below can tell defaults
    // from values read back. With Timer=45 on disk the box still has to show 30, and neither
    // option group may show a selection.
    writeFile(
        L"C:\\Kit\\Cabs\\install.ini",
        "[install.ini]\r\nName=Cabs\r\nmmType=2\r\nTimer=45\r\n[ProgressBar]\r\nSmooth=True\r\n");
    s->onForm(page0, [](ui::Form&) {
        toOptions();
        FrmARNew2& p = *frmARNew2;
        EXPECT_EQ(p.optMMV.selected(), -1);
        EXPECT_EQ(p.optPGBDisplay.selected(), -1);
        EXPECT_EQ(p.txtReadmeDelay.text(), L"30");
        EXPECT_EQ(p.tmrExample.interval(), 1000);
        EXPECT_FALSE(p.tmrExample.enabled());
    });
    thenQuit();
    runBuilder();
}

TEST_F(BuilderTest, AGameClickWritesMmTypeAtOnce) {
    // The handler copies the file's value after each click and the checks follow the run. This
    // shows that the click itself writes, with Next never pressed, and that the second game
    // replaces the first.
    std::wstring afterFirst, afterSecond;
    s->onForm(page0, [&](ui::Form&) {
        toOptions();
        frmARNew2->optMMV0.click();
        afterFirst = ini(Ini, L"install.ini", L"mmType");
        frmARNew2->optMMV1.click();
        afterSecond = ini(Ini, L"install.ini", L"mmType");
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(afterFirst, L"1");
    EXPECT_EQ(afterSecond, L"2");
    EXPECT_EQ(ini(Ini, L"install.ini", L"Timer"), L"<none>");
    EXPECT_EQ(ini(Ini, L"ProgressBar", L"Smooth"), L"<none>");
}

TEST_F(BuilderTest, AStyleClickWritesSmoothAndRestylesTheExampleBar) {
    struct Seen {
        std::wstring smooth;
        int border;
        ui::SysColor back;
        bool smoothFill;
    };
    std::vector<Seen> seen;
    s->onForm(page0, [&](ui::Form&) {
        toOptions();
        FrmARNew2& p = *frmARNew2;
        // Both styles are clicked in one run, so the second row also proves that each property set
        // by the first click is changed back: border 1 to 0, window background to button face,
        // smooth fill to none.
        for (ui::OptionButton* o : {&p.optPGBDisplay0, &p.optPGBDisplay1}) {
            o->click();
            seen.push_back({ini(Ini, L"ProgressBar", L"Smooth"), p.pgbStatus.borderStyle(),
                            p.pgbStatus.backColor(), p.pgbStatus.smooth()});
        }
    });
    thenQuit();
    runBuilder();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].smooth, L"True");
    EXPECT_EQ(seen[0].border, 1);
    EXPECT_EQ(seen[0].back, ui::SysColor::WindowBackground);
    EXPECT_TRUE(seen[0].smoothFill);
    EXPECT_EQ(seen[1].smooth, L"False");
    EXPECT_EQ(seen[1].border, 0);
    EXPECT_EQ(seen[1].back, ui::SysColor::ButtonFace);
    EXPECT_FALSE(seen[1].smoothFill);
}

TEST_F(BuilderTest, NextWithoutAGameWarnsAndWritesNoTimer) {
    s->onForm(page0, [](ui::Form&) {
        toOptions();
        // With a style chosen, the game is the one choice still missing, so the warning can come
        // from nothing else.
        frmARNew2->optPGBDisplay0.click();
        frmARNew2->cmdNext.click();
        EXPECT_TRUE(frmARNew2->visible());
        EXPECT_EQ(page3(), nullptr);
    });
    s->answer(BoxAnswer::OK, L"You need to select the required version of Midtown Madness!");
    thenQuit();
    runBuilder();
    EXPECT_EQ(s->boxes().at(0).box.title, L"Quillet IDK");
    EXPECT_EQ(s->boxes().at(0).box.icon, ui::BoxIcon::Warning);
    // The refused Next leaves Timer unwritten, while Smooth is there because its own click had
    // stored it.
    EXPECT_EQ(ini(Ini, L"install.ini", L"Timer"), L"<none>");
    EXPECT_EQ(ini(Ini, L"ProgressBar", L"Smooth"), L"True");
}

TEST_F(BuilderTest, NextWritesTheDelayExactlyAsTyped) {
    struct Case {
        const wchar_t* typed;
        // Next does not check the delay: "ab" is written as it stands and an empty box gives an
        // empty value. Of "123" the third character is lost, so 12 is written.
        const wchar_t* written;
    } cases[] = {{L"5", L"5"}, {L"ab", L"ab"}, {L"123", L"12"}, {L"", L""}, {L"30", L"30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + wcslen(c.typed)));
        newProcess();
        s->onForm(page0, [&](ui::Form&) {
            toOptions();
            typeInto(frmARNew2->txtReadmeDelay, c.typed);
            // Without a game, Next would stop at the warning and page3() would stay null.
            frmARNew2->optMMV1.click();
            frmARNew2->cmdNext.click();
            EXPECT_NE(page3(), nullptr);
            ui::endProgram();
        });
        s->run(Main);
        EXPECT_EQ(s->failure(), "");
        // A new process keeps the disk, so the value of the case before may still be in the file.
        // Neighbouring cases expect different values, so a Timer left unwritten would show.
        EXPECT_EQ(ini(Ini, L"install.ini", L"Timer"), c.written);
    }
}

// The version box starts from install.ini's version, takes at most 32
// characters, and Next writes what it holds; a package that never had one gets
// no key. A character the code page lacks is refused as the other boxes refuse it.
TEST_F(BuilderTest, NextWritesTheVersionTypedAndRefusesOneTheCodePageLacks) {
    struct Case {
        std::string before;  // install.ini's Version line, if any
        std::wstring shown, typed, written;
    } cases[] = {
        {"", L"", L"", L"<none>"},
        {"", L"", L"2.0 beta", L"2.0 beta"},
        {"Version=1.0\r\n", L"1.0", L"", L""},
        {"Version=1.0\r\n", L"1.0", L"1.1", L"1.1"},
        {"", L"", std::wstring(40, L'9'), std::wstring(32, L'9')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.typed));
        newProcess();
        writeFile(Ini, "[install.ini]\r\nName=Cabs\r\n" + c.before);
        s->onForm(page0, [&](ui::Form&) {
            toOptions();
            EXPECT_EQ(frmARNew2->txtVersion.text(), c.shown);
            typeInto(frmARNew2->txtVersion, c.typed);
            frmARNew2->optMMV1.click();
            frmARNew2->cmdNext.click();
            EXPECT_NE(page3(), nullptr);
            ui::endProgram();
        });
        s->run(Main);
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(ini(Ini, L"install.ini", L"Version"), c.written);
    }

    newProcess();
    writeFile(Ini, "[install.ini]\r\nName=Cabs\r\n");
    s->onForm(page0, [](ui::Form&) {
        toOptions();
        typeInto(frmARNew2->txtVersion, L"\u0432\u0435\u0440\u0441\u0438\u044f 2");
        frmARNew2->optMMV1.click();
        frmARNew2->cmdNext.click();
        EXPECT_TRUE(frmARNew2->visible());
        EXPECT_EQ(page3(), nullptr);
    });
    s->answer(BoxAnswer::OK,
              L"The version '\u0432\u0435\u0440\u0441\u0438\u044f 2' contains the character "
              L"'\u0432' (U+0432), which the package's settings cannot hold: install.ini is "
              L"written in the code page of this computer, and it has no such character.\r\n"
              L"Please use other characters.");
    thenQuit();
    runBuilder();
    EXPECT_EQ(ini(Ini, L"install.ini", L"Version"), L"<none>");
    EXPECT_EQ(ini(Ini, L"install.ini", L"Timer"), L"<none>");
}

TEST_F(BuilderTest, TheArrowsStepTheDelayByOneBetweenTenAndNinetyNine) {
    std::vector<std::wstring> seen;
    s->onForm(page0, [&](ui::Form&) {
        toOptions();
        FrmARNew2& p = *frmARNew2;
        // The box starts at 30, so one step down gives 29.
        p.udDelay.userStep(-1);
        seen.push_back(p.txtReadmeDelay.text());
        typeInto(p.txtReadmeDelay, L"11");
        p.udDelay.userStep(-1);
        // The second step meets the lower limit: 11 goes to 10 and stays there. The upper end does
        // the same below, 98 to 99 and no further.
        p.udDelay.userStep(-1);
        seen.push_back(p.txtReadmeDelay.text());
        typeInto(p.txtReadmeDelay, L"98");
        p.udDelay.userStep(+1);
        p.udDelay.userStep(+1);
        seen.push_back(p.txtReadmeDelay.text());
        // A typed 5 lies below the range, so the step starts from the limit 10 and gives 11, not
        // 6.
        typeInto(p.txtReadmeDelay, L"5");
        p.udDelay.userStep(+1);
        seen.push_back(p.txtReadmeDelay.text());
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"29", L"10", L"99", L"11"}));
}

// The example shows d-1 ... 0 a second apart and gives the button back one second
// later: d+1 ticks, the button disabled for d+1 seconds.
TEST_F(BuilderTest, TheExampleCountsTheDelayDownAndGivesTheButtonBack) {
    for (int delay : {3, 30}) {
        SCOPED_TRACE(delay);
        newProcess();
        // Both times start at -1, so if neither step ran the difference would be 0 and the check
        // of the elapsed time would fail.
        int64_t startedAt = -1, enabledAt = -1;
        std::vector<int> values;
        s->onForm(page0, [&](ui::Form&) {
            toOptions();
            typeInto(frmARNew2->txtReadmeDelay, std::to_wstring(delay));
            frmARNew2->cmdStart.click();
            startedAt = s->now();
            EXPECT_FALSE(frmARNew2->cmdStart.enabled());
            EXPECT_EQ(Builder.ExampleCountdown, delay);
            EXPECT_EQ(frmARNew2->pgbStatus.max(), delay);
            EXPECT_EQ(frmARNew2->pgbStatus.min(), 0);
        });
        // Each wait counts from the step before it, so the samples fall one second apart. For a
        // delay of 3 they read 2, 1 and 0.
        for (int i = 0; i < delay; ++i) {
            s->after(1000, [&] { values.push_back(frmARNew2->pgbStatus.value()); });
        }
        // The bar reaches 0 one tick before the button returns, so the run ends on the button's
        // state. With a delay of 3 that is the fourth tick, 4000 ms after the click.
        s->when(
            "button back", [] { return frmARNew2->cmdStart.enabled(); },
            [&] {
                enabledAt = s->now();
                ui::endProgram();
            });
        s->run(Main);
        EXPECT_EQ(s->failure(), "");
        std::vector<int> want;
        for (int v = delay - 1; v >= 0; --v) want.push_back(v);
        EXPECT_EQ(values, want);
        EXPECT_EQ(enabledAt - startedAt, (delay + 1) * 1000);
        EXPECT_EQ(s->ticksOf("tmrExample").size(), static_cast<size_t>(delay + 1));
        EXPECT_EQ(Builder.ExampleCountdown, 0);
    }
}

TEST_F(BuilderTest, AStyleClickDuringTheExampleRestylesWithoutStoppingIt) {
    s->onForm(page0, [](ui::Form&) {
        toOptions();
        typeInto(frmARNew2->txtReadmeDelay, L"10");
        // Starting from the smooth style makes the later click on the other style a visible
        // change.
        frmARNew2->optPGBDisplay0.click();
        frmARNew2->cmdStart.click();
    });
    s->after(2000, [] {
        frmARNew2->optPGBDisplay1.click();
        EXPECT_FALSE(frmARNew2->pgbStatus.smooth());
        EXPECT_TRUE(frmARNew2->tmrExample.enabled());
        // Two ticks have taken 10 down to 8. The 7 a second later shows that the click neither
        // restarted nor paused the count.
        EXPECT_EQ(frmARNew2->pgbStatus.value(), 8);
    });
    s->after(1000, [] { EXPECT_EQ(frmARNew2->pgbStatus.value(), 7); });
    thenQuit();
    runBuilder();
}

// The example counts whole seconds the installer could count; anything else is
// explained and nothing starts.
TEST_F(BuilderTest, StartExampleExplainsADelayThatIsNotOneToNinetyNine) {
    // "5x" must not pass as 5 by its leading digit, and "0" and "-5" are numbers below the range.
    for (const wchar_t* typed : {L"", L"ab", L"0", L"-5", L"5x"}) {
        SCOPED_TRACE(std::string(typed, typed + wcslen(typed)));
        newProcess();
        s->onForm(page0, [&](ui::Form&) {
            toOptions();
            typeInto(frmARNew2->txtReadmeDelay, typed);
            frmARNew2->cmdStart.click();
            EXPECT_TRUE(frmARNew2->cmdStart.enabled());
            EXPECT_FALSE(frmARNew2->tmrExample.enabled());
            // The refused text stays in the box as typed, so it is not replaced by a default.
            EXPECT_EQ(frmARNew2->txtReadmeDelay.text(), typed);
            ui::endProgram();
        });
        s->answer(BoxAnswer::OK, L"whole seconds, from 1 to 99");
        s->run(Main);
        EXPECT_EQ(s->failure(), "");
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet IDK");
    }
}

}  // namespace
