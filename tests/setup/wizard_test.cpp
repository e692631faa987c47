// The installer's wizard as a user walks it: the readme gate, the welcome and
// details windows, the web-site, destination and review pages, the copying and
// the finish page, with Back, Cancel and the close boxes, each run as the whole
// program from its start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ErrorReport.h"
#include "platform/headless/machine.h"
#include "platform/headless/richtext.h"
#include "wizard_fixture.h"

namespace {

using ui::BoxAnswer;

// The caption of lblLegal once the count has run out. It is compared in full, while the lines
// before it come from countdownLine.
const std::wstring Final =
    L"After you've read the author's readme, you may click Next to continue.";

// Takes the number as text because the gate writes it in two ways: a Timer of 5 reads "5" at load
// and "04" after the first tick. The unit is a parameter for the last second alone, where "01"
// goes with "second.". Two blanks follow the unit.
std::wstring countdownLine(const std::wstring& number, const wchar_t* unit = L"seconds.") {
    return L"You may continue in " + number + L" " + unit + L"  Please read the author's readme!";
}

// The steps are queued first and nothing happens until runInstaller plays them, so the locals
// captured by reference must live until that call returns. Checks on a page are made while it is
// up; what can only be judged over the whole run is compared afterwards.
TEST_F(WizardRun, TheWholeRoadInstallsEveryFileAndStartsTheGame) {
    writePackage();
    makeFolder(L"C:\\Games\\MM2");
    writeFile(L"C:\\Games\\MM2\\MIDTOWN2.exe", "game");
    // The older cabs.ar makes the copying meet an existing file. That no box appears and that the
    // packaged bytes end up in the folder together show it is replaced silently, while
    // MIDTOWN2.exe must keep its content.
    writeFile(L"C:\\Games\\MM2\\cabs.ar", "an older cabs.ar, replaced without a question");

    // Starts at a value the clock does not give, as does nextAt below.
    int64_t readmeUpAt = -1;
    std::wstring readmeCaption, readmeText, loadLine;
    s->onForm(readmePage, [&](ui::Form& f) {
        auto& r = static_cast<FrmReadme&>(f);
        readmeUpAt = s->now();
        readmeCaption = r.caption();
        readmeText = headless::plainText(r.txtReadMe);
        loadLine = r.lblLegal.caption();
        // One button serves both purposes: cmdNext reads Cancel while the count runs and turns
        // into Next at its end, which is why later steps wait for the caption and not for the
        // button.
        EXPECT_EQ(r.cmdNext.caption(), L"&Cancel");
        EXPECT_TRUE(r.cmdNext.visible());
        EXPECT_TRUE(r.pgbStatus.smooth());
        // The bar starts at the number of seconds to wait and falls to 0, so it agrees with the
        // "2" in the load line.
        EXPECT_EQ(r.pgbStatus.value(), 2);
    });
    int64_t nextAt = -1;
    // The condition is asked again and again until it holds. ifLoaded comes first so that the
    // caption is not read before the gate exists.
    s->when(
        "countdown over",
        [] { return frmReadme.ifLoaded() && frmReadme->cmdNext.caption() == L"&Next -->"; },
        [&] {
            nextAt = s->now();
            EXPECT_EQ(frmReadme->lblLegal.caption(), Final);
            EXPECT_EQ(frmReadme->pgbStatus.value(), 0);
            // Enter presses the gate's one button, which by now means Next; the same key a moment
            // earlier would have asked about cancelling.
            frmReadme->pressEnter();
        });
    s->onForm(welcomePage, [](ui::Form& f) {
        auto& w = static_cast<FrmAR1&>(f);
        EXPECT_EQ(w.lblBanner.caption(), L"Welcome to the Quillet Wizard");
        EXPECT_EQ(w.lblWelcome.caption(),
                  L"This wizard will guide you through the process of installing 'Downtown "
                  L"Cabs.'  In order for the installation to continue, you should close down "
                  L"Midtown Madness if it's running.  This will ensure that the AR file is "
                  L"correctly read.");
        // The welcome page links to the installer's own site. The package's site is behind the
        // link of the next page, and that is the one the browser check after the run expects.
        EXPECT_EQ(w.HLink1.address(), ProductWebSite);
        EXPECT_FALSE(frmReadme->visible());
        w.pressEnter();
    });
    s->onForm(webSitePage, [](ui::Form& f) {
        auto& w = static_cast<FrmAR2&>(f);
        EXPECT_EQ(w.lblunAR.caption(),
                  L"Would you like to visit the author's web site?  Send J. Doe comments from "
                  L"the site.\r\nTheir email address is j.doe@example.org");
        EXPECT_TRUE(w.HLink1.click());
        w.pressEnter();
    });
    s->onForm(destinationPage, [](ui::Form& f) {
        auto& d = static_cast<FrmAR3&>(f);
        EXPECT_EQ(d.lblAid.caption(),
                  L"You must install this file to your Midtown Madness 2 folder.  By default, "
                  L"Midtown Madness 2 is installed at 'C:\\Program Files\\Microsoft "
                  L"Games\\Midtown Madness 2'.");
        EXPECT_EQ(d.lblPath.caption(), L"Folder: C:\\");
        // Opening the folder updates both the label and State.DestinationFolder at once, before
        // Next is pressed. The review page and the copying then use that folder.
        openFolder(d.Dir1, L"C:\\Games\\MM2");
        EXPECT_EQ(d.lblPath.caption(), L"Folder: C:\\Games\\MM2");
        EXPECT_EQ(State.DestinationFolder, L"C:\\Games\\MM2");
        d.pressEnter();
    });
    s->onForm(reviewPage, [](ui::Form& f) {
        auto& r = static_cast<FrmAR4&>(f);
        EXPECT_EQ(r.cmdNext.caption(), L"&Install");
        EXPECT_EQ(r.txtSettings.text(),
                  L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. Doe\r\nDestination "
                  L"Folder: C:\\Games\\MM2\r\nTotal Files to install: 2");
        r.txtSettings.userType(L"typed text changes nothing");
        r.pressEnter();
    });
    s->onForm(finishPage, [](ui::Form& f) {
        auto& p = static_cast<FrmAR6&>(f);
        EXPECT_EQ(p.lblSetup.caption(),
                  L"The installation is now completed.  If you'd like, you may launch Midtown "
                  L"Madness 2 by checking the box below before clicking Finish.");
        EXPECT_EQ(p.chkMM.caption(), L"Start Midtown Madness 2");
        // The box starts unchecked, so the game is started only because of the click below.
        // Without it s->started() would have nothing to show for this run.
        EXPECT_FALSE(p.chkMM.value());
        // The progress page must be gone by the time the finish page is up.
        EXPECT_FALSE(frmAR5a.loaded());
        EXPECT_TRUE(p.chkMM.click());
        p.pressEnter();
    });
    runInstaller();

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(readmeCaption, L"Quillet 2.0");
    EXPECT_EQ(readmeText, L"Drive safely.\r\n");
    EXPECT_EQ(loadLine, countdownLine(L"2"));
    // The package waits 2 seconds: two ticks of 1000 ms between the gate's appearance and Next.
    // Reading and clicking cost no time on the scripted clock, so the difference is exact.
    EXPECT_EQ(nextAt - readmeUpAt, 2000);
    EXPECT_EQ(s->browsed(), std::vector<std::wstring>{L"http://www.example.org"});
    EXPECT_EQ(s->started(), std::vector<std::wstring>{L"C:\\Games\\MM2\\MIDTOWN2.exe"});
    EXPECT_EQ(State.DestinationFolder, L"C:\\Games\\MM2");
    // Two files were installed and the index stands one past that count when the run is over.
    EXPECT_EQ(State.CurrentFileIndex, 3);

    Snapshot installed = gameFiles(host(L"C:\\Games\\MM2"));
    // Compared as a whole, so a further file that gameFiles reports, such as one left over from
    // the copying, fails here just as a missing or altered one does.
    EXPECT_EQ(installed, (Snapshot{{"MIDTOWN2.exe", "game"},
                                   {"cabs.ar", readFile(L"C:\\Package\\cabs.ar")},
                                   {"cabs_sound.ar", readFile(L"C:\\Package\\cabs_sound.ar")}}));
    // The gate is only hidden, the welcome page unloaded, each page after the one before.
    for (const char* line : {"show frmAR1", "hide frmReadme", "unload frmAR1", "unload frmAR2",
                             "unload frmAR3", "unload frmAR4", "show frmAR6", "unload frmAR5a"}) {
        // Exactly one of each: a page that was shown or unloaded twice on a straight road would
        // count 2.
        EXPECT_EQ(count(line), 1) << line;
    }
    // The gate stays loaded to the end because Back may need it again; finishing the program logs
    // no unload for it.
    EXPECT_EQ(count("unload frmReadme"), 0);
}

// Back rebuilds every page that was unloaded and brings back the readme gate as
// it was left: its countdown does not run again.
TEST_F(WizardRun, BackThroughEveryPageRebuildsThePagesAndKeepsTheReadmeGateDone) {
    writePackage();
    makeFolder(L"C:\\Games\\MM2");
    // A current folder other than the chosen one tells two cases apart: a rebuilt destination page
    // starts at C:\Games, whereas a page that remembered the choice would start at C:\Games\MM2.
    s->setCurrentFolder(L"C:\\Games");
    roadToReview(L"C:\\Games\\MM2");
    s->click(reviewPage, "cmdBack");
    s->onForm(destinationPage, [](ui::Form& f) {
        auto& d = static_cast<FrmAR3&>(f);
        EXPECT_EQ(d.Dir1.path(), L"C:\\Games");  // built anew at the current folder
        // Building the page leaves the earlier choice in State alone. It changes when the user
        // opens a folder or, as further down, goes on with Next.
        EXPECT_EQ(State.DestinationFolder, L"C:\\Games\\MM2");
        d.cmdBack.click();
    });
    s->click(webSitePage, "cmdBack");
    int64_t backAtGate = -1;
    s->onForm(welcomePage, [](ui::Form& f) { static_cast<FrmAR1&>(f).cmdBack.click(); });
    s->onForm(readmePage, [&](ui::Form& f) {
        auto& r = static_cast<FrmReadme&>(f);
        backAtGate = s->now();
        EXPECT_EQ(r.cmdNext.caption(), L"&Next -->");
        EXPECT_EQ(r.lblLegal.caption(), Final);
    });
    s->after(5000, [] { frmReadme->cmdNext.click(); });  // a while on the gate: no count runs
    s->click(welcomePage, "cmdNext");
    s->click(webSitePage, "cmdNext");
    s->click(destinationPage, "cmdNext");  // at once: the current folder
    s->onForm(reviewPage, [](ui::Form& f) {
        // Next was pressed without opening a folder, so the folder the page was built with has
        // replaced C:\Games\MM2 in the summary.
        EXPECT_EQ(static_cast<FrmAR4&>(f).txtSettings.text(),
                  L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. Doe\r\nDestination "
                  L"Folder: C:\\Games\r\nTotal Files to install: 2");
        // Ends the run on the review page, before Install, so nothing is copied.
        ui::endProgram();
    });
    runInstaller();

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_EQ(State.DestinationFolder, L"C:\\Games");
    // Loaded once but shown twice: the gate was hidden and brought back, which is how it keeps its
    // caption and its finished count.
    EXPECT_EQ(count("load frmReadme"), 1);
    EXPECT_EQ(count("show frmReadme"), 2);
    // Forward, back, forward again: each unloaded page is built every time.
    for (const char* page : {"frmAR1", "frmAR2", "frmAR3"}) {
        // Three builds: on the way forward, on the way back and on the way forward again. The
        // review page below has two, since the way back starts from it.
        EXPECT_EQ(count(std::string("load ") + page), 3) << page;
    }
    EXPECT_EQ(count("load frmAR4"), 2);
    // No countdown ran after the gate came back.
    EXPECT_EQ(s->ticksOf("tmrLegal"), (std::vector<int64_t>{7000, 8000}));
    // The gate came up at 6000 ms and ticked at 7000 and 8000. The walk to the review page and
    // back takes no time on the scripted clock, so the return also falls at 8000, and the 5
    // seconds spent there add no tick.
    EXPECT_EQ(backAtGate, 8000);
}

// Every active Cancel asks first: No leaves the page as it was (a countdown goes
// on from where it stood), Yes ends the installer without copying anything.
TEST_F(WizardRun, CancelAsksOnEveryPageNoStaysAndYesEndsWithoutCopying) {
    // `page` is the name used in the event log. `form` is a function and not a pointer because the
    // page does not exist yet when the script is written; it is looked up again whenever a step
    // needs it.
    struct Case {
        const char* page;
        ui::Form* (*form)();
        bool escape;  // Esc instead of a click on Cancel
    } cases[] = {
        {"frmAR1", welcomePage, false},
        {"frmAR2", webSitePage, true},
        {"frmAR3", destinationPage, false},
        {"frmAR4", reviewPage, true},
    };
    // The question mark stands inside the quotes. The script's answers accept a part of the box's
    // text, as "was terminated early" below shows, but this question is given in full.
    const std::wstring question =
        L"Are you sure you want to cancel the installation of "
        L"'Downtown Cabs?'";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The forms and State are global, so each case needs a fresh machine, and needs it before
        // its package is written and its steps are queued.
        freshMachine();
        writePackage();
        makeFolder(L"C:\\Games\\MM2");
        nextAfterCountdown();
        // Clicks Next up to the page under test. For frmAR1 the loop stops at once; reviewPage is
        // not in the list, so for frmAR4 all three pages are passed.
        for (ui::Form* (*before)() : {welcomePage, webSitePage, destinationPage}) {
            if (before == c.form) break;
            s->click(before, "cmdNext");
        }
        // Queued twice and run later, so it holds its own copy of the case. The same action must
        // work a second time after No, which shows that the page is still usable.
        auto cancel = [c](ui::Form& f) {
            if (c.escape) {
                f.pressEscape();
            } else {
                // cmdCancel is reached through WizardPage, the class the pages have in common, so
                // one cast serves every row.
                EXPECT_TRUE(static_cast<WizardPage&>(f).cmdCancel.click());
            }
        };
        s->onForm(c.form, cancel);
        s->answer(BoxAnswer::No, question);
        s->onForm(c.form, cancel);
        s->answer(BoxAnswer::Yes, question);
        // Yes is followed by a notice that has to be closed with OK before the program ends.
        s->answer(BoxAnswer::OK, L"was terminated early");
        runInstaller();

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitCancelled);
        // The question twice and the notice once. This must stop the case when it fails, since
        // boxes 0 and 2 are read below.
        ASSERT_EQ(s->boxes().size(), 3u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet 2.0");
        EXPECT_EQ(s->boxes()[0].box.defaultButton, 2);
        EXPECT_EQ(s->boxes()[2].box.text,
                  L"Installation of 'Downtown Cabs' was terminated early.  Your system isn't "
                  L"changed, and you may run setup at another time if you want.");
        // Still 1 after the No: the page was kept and not built again.
        EXPECT_EQ(count(std::string("load ") + c.page), 1);
        EXPECT_TRUE(snapshot(host(L"C:\\Games\\MM2")).empty());
    }
}

// Enter on the gate while the countdown runs presses the hidden-at-design
// Cancel: No lets the count go on where it stood, the question's time not counted.
TEST_F(WizardRun, CancelOnTheReadmeGatePausesTheCountdown) {
    writePackage({.timer = "5"});
    // Does nothing but wait for the gate, so that the 2500 ms of the next step run from its
    // appearance and not from the start of the program.
    s->onForm(readmePage, [](ui::Form&) {});
    s->after(2500, [] { frmReadme->pressEnter(); });  // after two ticks
    // The last argument keeps the question open for 10 seconds of scripted time, longer than the
    // whole count of 5, so a timer that went on running behind it would be noticed.
    s->answer(BoxAnswer::No, L"'Downtown Cabs?'", 10'000);
    nextAfterCountdown();
    s->onForm(welcomePage, [](ui::Form&) { ui::endProgram(); });
    runInstaller();

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    // Ticks at 1 s and 2 s, none during the 10 s question, then three more.
    std::vector<int64_t> ticks = s->ticksOf("tmrLegal");
    // Two ticks before the question and three after it make the 5 of the Timer value: No neither
    // restarts the count nor skips any of it. The indexes below rely on this size.
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_EQ(ticks[1] - ticks[0], 1000);
    // The half second from the second tick to Enter, the 10 seconds of the question and then a
    // full second: 500 + 10000 + 1000. The interval begins anew after No; the half second already
    // gone is not credited.
    EXPECT_EQ(ticks[2] - ticks[1], 11'500);
    EXPECT_EQ(ticks[4] - ticks[2], 2000);
}

// The count of 30 seconds is far from over when Enter is pressed, so the button is still Cancel.
// Yes ends the program from the gate itself and the welcome page is never built.
TEST_F(WizardRun, CancelYesOnTheReadmeGateEndsTheInstaller) {
    writePackage({.timer = "30"});
    s->onForm(readmePage, [](ui::Form& f) { f.pressEnter(); });
    s->answer(BoxAnswer::Yes, L"'Downtown Cabs?'");
    s->answer(BoxAnswer::OK, L"was terminated early");
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->exitCode(), ExitCancelled);
    EXPECT_EQ(count("load frmAR1"), 0);
}

// Unlike Cancel, the close box asks nothing and shows no notice, yet the exit code is the same.
// The gate is really unloaded here, where a finished installation leaves it hidden.
TEST_F(WizardRun, TheReadmeGatesCloseBoxEndsTheInstallerWithoutAQuestion) {
    writePackage({.timer = "30"});
    // Counted from the start of the program: the gate appears at 6000 ms, and 3000 more fall well
    // inside its count of 30 seconds.
    s->after(6000 + 3000, [] { frmReadme->userClose(); });
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->exitCode(), ExitCancelled);
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_TRUE(ui::loadedForms().empty());
    EXPECT_EQ(count("unload frmReadme"), 1);
}

// The countdown line at load and after every tick, and when Next comes.
TEST_F(WizardRun, TheReadmeCountdownFollowsItsTable) {
    // A missing or empty Timer gives the 30 seconds of the default, whereas 0, a negative number
    // and a text that is no number give no wait at all. Rows with a wait but without `lines` are
    // checked by position further down.
    struct Case {
        std::optional<std::string> timer;  // the Timer value, std::nullopt for no key
        int seconds;                       // until Next
        std::vector<std::wstring> lines;   // at load, then after each tick (spot checks: see below)
    } cases[] = {
        {"5",
         5,
         {countdownLine(L"5"), countdownLine(L"04"), countdownLine(L"03"), countdownLine(L"02"),
          countdownLine(L"01", L"second."), Final}},
        {"1", 1, {countdownLine(L"1"), Final}},
        {std::nullopt, 30, {}},
        {"", 30, {}},
        {"30", 30, {}},
        {"99", 99, {}},
        // Nothing to wait for: Next and the last line right after load.
        {"0", 0, {Final}},
        {"-3", 0, {Final}},
        {"abc", 0, {Final}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer.value_or("(no key)"));
        freshMachine();
        writePackage({.timer = c.timer});
        std::vector<std::wstring> lines;
        std::vector<int> barValues;
        int64_t upAt = -1, nextAt = -1;
        // Waits until the gate is visible and not merely loaded, since the wait is measured from
        // when the user can see it.
        s->when(
            "readme up", [] { return frmReadme.ifLoaded() && frmReadme->visible(); },
            [&] { upAt = s->now(); });
        // Records every line the gate shows until Next comes.
        s->when(
            "Next",
            [&] {
                // Needs no ifLoaded check: the step before has already waited for the gate, and
                // steps run in order.
                FrmReadme& r = *frmReadme;
                // The condition is asked far more often than the caption changes, so a line is
                // noted only when it differs from the last one. Noting comes before the return,
                // which makes Final the last entry; with a Timer of 0 it is also the first.
                if (lines.empty() || lines.back() != r.lblLegal.caption()) {
                    lines.push_back(r.lblLegal.caption());
                    barValues.push_back(r.pgbStatus.value());
                }
                return r.cmdNext.caption() == L"&Next -->";
            },
            [&] {
                nextAt = s->now();
                ui::endProgram();
            });
        runInstaller();

        EXPECT_EQ(s->failure(), "");
        // Exact, with no allowance: a Timer of 5 gives 5000 ms and 5 ticks, a Timer of 0 gives
        // Next at the very moment the gate is seen.
        EXPECT_EQ(nextAt - upAt, c.seconds * 1000);
        EXPECT_EQ(s->ticksOf("tmrLegal").size(), static_cast<size_t>(c.seconds));
        EXPECT_EQ(lines.back(), Final);
        EXPECT_EQ(barValues.back(), 0);
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        } else {
            // Long counts: one line a second, plural down to 10, then 09 ... 02, then 01.
            ASSERT_EQ(lines.size(), static_cast<size_t>(c.seconds) + 1);
            // Entry i is the line after i ticks, with seconds - i left. For 30 there are 31
            // entries: [0] says 30, [20] says 10, [21] says 09, [29] says 01 and [30] is Final.
            EXPECT_EQ(lines[0], countdownLine(text::dec(c.seconds)));
            EXPECT_EQ(barValues[0], c.seconds);
            EXPECT_EQ(lines[c.seconds - 10], countdownLine(L"10"));
            EXPECT_EQ(lines[c.seconds - 9], countdownLine(L"09"));
            // The bar takes the plain number 9 where the text is padded to "09".
            EXPECT_EQ(barValues[c.seconds - 9], 9);
            EXPECT_EQ(lines[c.seconds - 2], countdownLine(L"02"));
            EXPECT_EQ(lines[c.seconds - 1], countdownLine(L"01", L"second."));
        }
    }
}

// What ends the installer while the gate loads, before it is ever seen. The
// report's second line says what is wrong, once.
TEST_F(WizardRun, AReadmeOrDelayTheGateCannotUseEndsInTheErrorReport) {
    struct Case {
        Package package;
        const char* title;
        std::wstring description;
        bool withoutIni = false;
        bool readmeHeld = false;  // by a program that shares nothing
    } cases[] = {
        {{.timer = "40000"},
         "Quillet Error 6",
         L"The key Timer of install.ini holds 40000, which is beyond what this installer "
         L"supports (the largest number it takes is 32767, the smallest -32768).\r\nNothing has "
         L"been installed. The package itself is at fault: tell its author."},
        {{.readme = "missing.txt"},
         "Quillet Error 53",
         L"The package readme 'C:\\Package\\missing.txt' is missing: the package is not "
         L"complete.\r\nNothing has been installed. Get the whole package again, from where you "
         L"downloaded it."},
        {{.readme = ""},
         "Quillet Error 53",
         L"The key Readme of install.ini is empty or missing, so the package names no readme to "
         L"show.\r\nNothing has been installed. The package itself is at fault: tell its author."},
        {{.readme = std::nullopt},
         "Quillet Error 53",
         L"The key Readme of install.ini is empty or missing, so the package names no readme to "
         L"show.\r\nNothing has been installed. The package itself is at fault: tell its author."},
        {{},
         "Quillet Error 53",
         L"There is no install.ini in the folder 'C:\\Package', so there is no package to "
         L"install: the installer installs the package of the folder it lies in. Start the "
         L"setup.exe that came with the package, in its own folder.",
         true},
        {{},
         "Quillet Error 70",
         L"The installer could not read the package readme: Permission denied: "
         L"'C:\\Package\\readme.txt' (Sharing violation).\r\nNothing has been installed. Make "
         L"sure that the package's files can be read (close the programs that use them, or copy "
         L"the whole package to a folder on this computer's own disk), and start the installer "
         L"again.",
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        freshMachine();
        writePackage(c.package);
        if (c.withoutIni) std::filesystem::remove(host(L"C:\\Package\\install.ini"));
        if (c.readmeHeld) {
            headless::machine().heldFromReaders = {L"C:\\Package\\readme.txt"};
        }
        s->answer(BoxAnswer::OK, L"occured:\r\n" + c.description + L"\r\nError ID: ");
        runInstaller();

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), ExitErrorReport);
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(text::toUtf8(s->boxes()[0].box.title), c.title);
        EXPECT_TRUE(s->boxes()[0].box.systemModal);
        EXPECT_EQ(count("show frmReadme"), 0);
    }
}

// The readme lies in the package folder: a Readme that names anything outside it
// (or a device) is refused as an entry of section Files is, before anything is
// read; one in a subfolder of the package is shown.
TEST_F(WizardRun, AReadmeOutsideThePackageFolderIsRefusedBeforeItIsRead) {
    // Covers climbing out with "..", also by way of a subfolder, drives with and without a
    // backslash, rooted and network paths, device names with and without an extension, and a
    // trailing dot. The last two rows are accepted: a subfolder may be written with either slash.
    struct Case {
        const char* readme;
        std::wstring why;  // empty: the readme is shown
    } cases[] = {
        {"..\\outside.rtf", L"it steps out of its folder with \"..\""},
        {"sub\\..\\..\\outside.rtf", L"it steps out of its folder with \"..\""},
        {"C:\\outside.rtf", L"it names a drive or a stream (\":\")"},
        {"C:outside.rtf", L"it names a drive or a stream (\":\")"},
        {"\\outside.rtf", L"it is an absolute path"},
        {"\\\\server\\share\\outside.rtf", L"it is an absolute path"},
        {"NUL", L"'NUL' is the name of a device"},
        {"CON.txt", L"'CON.txt' is the name of a device"},
        {"docs\\readme.rtf.", L"its part 'readme.rtf.' ends in a dot or a blank"},
        {"docs\\readme.rtf", L""},
        {"docs/readme.rtf", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readme);
        freshMachine();
        writePackage({.readme = c.readme});
        // The file outside exists and is readable, so a refusal cannot be mistaken for a missing
        // file. Likewise docs\readme.rtf exists, which the name with the trailing dot would reach
        // on Windows, where such dots are dropped.
        writeFile(L"C:\\outside.rtf", "{\\rtf1 Outside the package.}");
        writeFile(L"C:\\Package\\docs\\readme.rtf", "{\\rtf1 Read me in docs.}");
        std::wstring shown;
        if (c.why.empty()) {
            s->onForm(readmePage, [&](ui::Form& f) {
                shown = headless::plainText(static_cast<FrmReadme&>(f).txtReadMe);
                ui::endProgram();
            });
        } else {
            // The report repeats the entry just as install.ini gives it, not a resolved path,
            // followed by the reason from the table.
            s->answer(BoxAnswer::OK, L"occured:\r\nThe package readme ('" +
                                         text::fromUtf8(c.readme) + L"') was refused: " + c.why +
                                         L".\r\nNothing has been installed. " + PackageAtFault +
                                         L"\r\nError ID: ");
        }
        runInstaller();

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        if (c.why.empty()) {
            EXPECT_TRUE(s->boxes().empty());
            EXPECT_NE(shown.find(L"Read me in docs."), std::wstring::npos);
        } else {
            EXPECT_EQ(s->exitCode(), ExitErrorReport);
            ASSERT_EQ(s->boxes().size(), 1u);
            // A number of its own, unlike the 53 of a readme that is missing: the name was
            // refused, and whether the file exists played no part.
            EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 31001");
            EXPECT_EQ(count("show frmReadme"), 0);
        }
    }
}

// The text found must be "Bold cabs." without the control words, which shows that the file was
// taken as RTF and not displayed as its source.
TEST_F(WizardRun, AnRtfReadmeIsShownFormatted) {
    writePackage({.readme = "readme.rtf"});
    writeFile(L"C:\\Package\\readme.rtf", "{\\rtf1\\ansi {\\b Bold} cabs.\\par}");
    s->onForm(readmePage, [](ui::Form& f) {
        auto& r = static_cast<FrmReadme&>(f);
        EXPECT_TRUE(r.txtReadMe.isRtf());
        EXPECT_NE(headless::plainText(r.txtReadMe).find(L"Bold cabs."), std::wstring::npos);
        ui::endProgram();
    });
    runInstaller();
    EXPECT_EQ(s->failure(), "");
}

// A readme longer than the gate shows: its start, then a line that names the
// file the rest is in.
TEST_F(WizardRun, ALongReadmeShowsItsStartAndSaysTheRestIsInTheFile) {
    writePackage();
    std::string readme;
    // Twice the limit, so the text has to be cut. The numbered lines make it possible to tell that
    // the part shown is the start.
    for (int i = 0; readme.size() < 2 * ui::RichTextBox::MaxBytes; ++i) {
        readme += "Line " + std::to_string(i) + " of a long readme.\r\n";
    }
    writeFile(L"C:\\Package\\readme.txt", readme);
    std::wstring shown;
    s->onForm(readmePage, [&](ui::Form& f) {
        shown = headless::plainText(static_cast<FrmReadme&>(f).txtReadMe);
        ui::endProgram();
    });
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->boxes().empty());
    ASSERT_GT(shown.size(), 1000u);
    // The first line has 24 characters and its line break 2; the 27th is the L of the second line,
    // so the text runs on unchanged.
    EXPECT_EQ(shown.substr(0, 27), L"Line 0 of a long readme.\r\nL");
    const std::wstring note =
        L"\r\n[This is only the first part of the readme: it is too long to be shown here in "
        L"full. To read all of it, open the file 'C:\\Package\\readme.txt'.]\r\n";
    // Guards the subtraction below: sizes are unsigned, and a text shorter than the note would
    // wrap round to a huge start position.
    ASSERT_GT(shown.size(), note.size());
    EXPECT_EQ(shown.substr(shown.size() - note.size()), note);
    // The 20 characters before the note are the end of a line with its line break. The text is
    // therefore cut between lines, even where the limit falls inside one.
    EXPECT_EQ(shown.substr(shown.size() - note.size() - 20, 20),
              L" of a long readme.\r\n");  // a whole line
}

// The details window lists the package; OK and the close box both bring back
// the welcome page as it was left.
TEST_F(WizardRun, TheDetailsWindowListsThePackageAndReturnsToTheWelcomePage) {
    // The second row changes several things at once: the demo's name replaces the number of files
    // by a sentence, an empty www leaves the line blank and hides the link, and " PROMPT " is
    // reported trimmed and in lower case.
    struct Case {
        Package package;
        const wchar_t* commandLine;
        bool closeBox;
        std::wstring details;
        bool linkShown;
    } cases[] = {
        {{},
         L"",
         false,
         L"AR Package Name: Downtown Cabs\r\nAuthor's Name: J. Doe\r\nAuthor's Email Address: "
         L"j.doe@example.org\r\nMidtown Madness Edition Required: Midtown Madness 2\r\nWeb Site: "
         L"www.example.org\r\nNumber of AR files to be installed: 2",
         true},
        {{.name = "Quillet Demo", .www = ""},
         L" PROMPT ",
         true,
         L"AR Package Name: Quillet Demo\r\nAuthor's Name: J. Doe\r\nAuthor's Email Address: "
         L"j.doe@example.org\r\nMidtown Madness Edition Required: Midtown Madness 2\r\nWeb Site: "
         L"\r\nThis is the Quillet Demo, therefore no files will be installed.\r\n\r\nQuillet "
         L"Switch Detected: prompt",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.package.name);
        freshMachine();
        writePackage(c.package);
        s->setCommandLine(c.commandLine);
        // With the switch the installer asks before the gate appears, so this answer has to be
        // queued ahead of the countdown. An empty command line brings no question, and a queued
        // answer would then stay pending.
        if (*c.commandLine) s->answer(BoxAnswer::Yes, L"Would you like to install");
        nextAfterCountdown();
        s->click(welcomePage, "cmdDetails");
        bool closeBox = c.closeBox;
        s->onForm(detailsPage, [&c, closeBox](ui::Form& f) {
            auto& d = static_cast<FrmARDetails&>(f);
            // The welcome page is hidden behind the details window but still loaded, which is how
            // it can come back as it was.
            EXPECT_FALSE(frmAR1->visible());
            EXPECT_EQ(d.txtDetails.text(), c.details);
            EXPECT_TRUE(d.txtDetails.readOnly);
            EXPECT_EQ(d.HLink1.visible(), c.linkShown);
            d.pressEscape();  // nothing: its Cancel is hidden and disabled
            EXPECT_TRUE(d.loaded());
            if (closeBox) {
                d.userClose();
            } else {
                d.pressEnter();
            }
        });
        // Reached only if the details window has given way to the welcome page again, whichever
        // way it was closed.
        s->onForm(welcomePage, [](ui::Form&) { ui::endProgram(); });
        s->run(Main);

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_EQ(count("load frmAR1"), 1);  // hidden, not rebuilt
        EXPECT_EQ(count("unload frmARDetails"), 1);
    }
}

// The demo package walks every page and copies nothing, pausing half a second
// per entry, even when its entries name nothing that exists.
TEST_F(WizardRun, TheDemoPackageRunsEveryPageAndCopiesNothing) {
    // The entries step out of the folder, name a missing file and name a device. The demo reads
    // none of them as files, so no box may appear, and they still count as three steps.
    writePackage({.name = "Quillet Demo",
                  .totalFiles = "3",
                  .files = "File1=..\\outside.ar\r\nFile2=missing.ar\r\nFile3=CON\r\n"});
    makeFolder(L"C:\\Games\\MM2");
    roadToReview(L"C:\\Games\\MM2");
    s->onForm(reviewPage, [](ui::Form& f) {
        auto& r = static_cast<FrmAR4&>(f);
        // The demo's review page shows this general sentence in place of the summary with the
        // folder and the number of files.
        EXPECT_EQ(r.txtSettings.text(), L"During an install, you'll get Setup information here.");
        r.cmdNext.click();
    });
    std::vector<std::pair<int64_t, int>> steps;  // when the bar moved, and to what
    s->when(
        "finish page",
        [&] {
            // Watches the progress page while waiting for the finish page. It may not be built yet
            // or may be gone already, so it is looked up each time.
            if (FrmAR5a* p = frmAR5a.ifLoaded()) {
                int v = p->pgbStatus.value();
                // Leaves out the 0 before the first entry and repeated looks at the same value, so
                // one pair remains for each move of the bar.
                if (v > 0 && (steps.empty() || steps.back().second != v)) {
                    steps.push_back({s->now(), v});
                    EXPECT_EQ(p->lblDetails.caption(),
                              L"This is the Quillet Demo.  No files are being copied.");
                    EXPECT_EQ(p->lblStatus.caption(), L"Status: Installing 'Quillet Demo'");
                }
            }
            return frmAR6.ifLoaded() && frmAR6->visible();
        },
        [] {
            EXPECT_EQ(frmAR6->lblSetup.caption(), L"Thanks for using the Quillet Demo");
            // There is no game to start after a demo: the box is neither shown nor checked, and
            // clicking Finish starts nothing.
            EXPECT_FALSE(frmAR6->chkMM.visible());
            EXPECT_FALSE(frmAR6->chkMM.value());
            frmAR6->cmdNext.click();
        });
    runInstaller();

    EXPECT_EQ(s->failure(), "");
    EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_TRUE(s->started().empty());
    std::vector<int64_t> ticks = s->ticksOf("tmrDemo");
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[1] - ticks[0], 500);
    EXPECT_EQ(ticks[2] - ticks[1], 500);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].second, 1);
    EXPECT_EQ(steps[2].second, 3);
    // From the first to the third move are two pauses of 500 ms, so the bar moves in step with
    // tmrDemo.
    EXPECT_EQ(steps[2].first - steps[0].first, 1000);
    // Still empty after the run: no entry was ever made into the path of a file to copy.
    EXPECT_EQ(State.CurrentSource, L"");
    EXPECT_TRUE(snapshot(host(L"C:\\Games\\MM2")).empty());
}

}  // namespace
