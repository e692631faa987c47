// The builder as a whole: one pass through every page to a finished package, the
// cancel confirmation on each page, and the layout of every page.
#include <algorithm>
#include <cwchar>

#include "builder_fixture.h"
#include "common/WizardPage.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARAddARFiles.h"
#include "packsmith/frmARCreate.h"
#include "packsmith/frmARDone.h"
#include "packsmith/frmARNew0.h"
#include "packsmith/frmARNew1.h"
#include "packsmith/frmARNew2.h"
#include "packsmith/frmARNew3.h"
#include "packsmith/frmARReadmeLocation.h"

namespace {

using headless::control;
using ui::BoxAnswer;

// Drives the builder's pages from scripted callbacks, then checks the files, message boxes and
// window transcript left behind. A callback set on the first page walks forward with helpers such
// as passFolderPage and passDetailsPage, which have to be called in page order because each starts
// where the one before it ended. Answers to message boxes and the clicks for later pages are
// queued before runBuilder, since the whole run takes place inside that call. The last test does
// not run the builder at all; it measures the page objects directly.
TEST_F(BuilderTest, OnePassBuildsTheWholePackageAndFinishRemovesOnlyTheScratchFile) {
    const std::wstring pkg = L"C:\\Kit\\Downtown Cabs";
    std::wstring summary;
    s->onForm(page0, [&](ui::Form&) {
        passFolderPage(L"Downtown Cabs");
        passDetailsPage();
        passOptionsPage();
        addFiles({L"cabs.ar", L"cabs_sound.ar"});
        // Copied while the page is still open: frmARNew3 is unloaded during the run, and the text
        // is compared only after the run has ended.
        summary = frmARNew3->txtFiles.text();
        ASSERT_TRUE(frmARNew3->cmdNext.click());
    });
    // This click and the condition below are queued now but take effect later, once the last page
    // is open. Test starts the installer, and the recorded start is what sets off the click on
    // Finish.
    s->click(donePage, "cmdTest");
    s->when(
        "installer started", [&] { return s->started().size() == 1; },
        [&] {
            // Before Finish the scratch file is still there.
            EXPECT_TRUE(fileExists(pkg + L"\\temp.ini"));
            // Finish is clicked only after the scratch file was seen, so its absence after the run
            // can be put down to this click and not to an earlier step.
            frmARDone->cmdNext.click();
        });
    runBuilder();

    // Compares every line of the file, so an extra key, a repeated section or a changed order
    // fails here even if each single value still reads correctly.
    EXPECT_EQ(lines(pkg + L"\\install.ini"), (std::vector<std::string>{
                                                 "[install.ini]",
                                                 "Name=Downtown Cabs",
                                                 "Copyright=Free for personal use",
                                                 "Author=J. Doe",
                                                 "WWW=www.example.org/cabs",
                                                 "AuthEmail=jdoe@example.org",
                                                 "Readme=readme.rtf",
                                                 "mmType=2",
                                                 "Timer=30",
                                                 // written as " 2"; the profile
                                                 // functions store it without the
                                                 // leading blank, as Windows does
                                                 "TotalFiles=2",
                                                 "[ProgressBar]",
                                                 "Smooth=True",
                                                 "[Files]",
                                                 "File1=cabs.ar",
                                                 "File2=cabs_sound.ar",
                                             }));
    // The same values again, this time looked up by section and key instead of by their place in
    // the file.
    struct Key {
        const wchar_t *section, *key, *value;
    } keys[] = {
        {L"install.ini", L"Name", L"Downtown Cabs"},
        {L"install.ini", L"Copyright", L"Free for personal use"},
        {L"install.ini", L"Author", L"J. Doe"},
        {L"install.ini", L"WWW", L"www.example.org/cabs"},
        {L"install.ini", L"AuthEmail", L"jdoe@example.org"},
        {L"install.ini", L"Readme", L"readme.rtf"},
        {L"install.ini", L"mmType", L"2"},
        {L"install.ini", L"Timer", L"30"},
        {L"install.ini", L"TotalFiles", L"2"},  // the blank is dropped on reading
        {L"ProgressBar", L"Smooth", L"True"},
        {L"Files", L"File1", L"cabs.ar"},
        {L"Files", L"File2", L"cabs_sound.ar"},
    };
    for (const Key& k : keys) {
        // The key is wide text, so it is narrowed character by character for the failure message;
        // that is enough because these keys are plain ASCII.
        EXPECT_EQ(ini(pkg + L"\\install.ini", k.section, k.key), k.value)
            << std::string(k.key, k.key + wcslen(k.key));
    }
    EXPECT_EQ(summary,
              L"Package Name: Downtown Cabs\r\n"
              L"Author's Name: J. Doe\r\n"
              L"Author's Email Address: jdoe@example.org\r\n"
              L"Author's Copyright: Free for personal use\r\n"
              L"Total Number of Files: 2\r\n"
              L"Readme Delay Timer: 30\r\n"
              L"Midtown Madness Version Needed: 2\r\n"
              L"Author's Web Site: www.example.org/cabs\r\n"
              L"Readme File: readme.rtf\r\n"
              L"Progress Bar Display: Smooth=True\r\n"
              L"File1: cabs.ar\r\n"
              L"File2: cabs_sound.ar");
    // The copied files differ in content and length, 10 times 'a' against 25 times 'b', so a
    // swapped or shortened copy shows.
    EXPECT_EQ(readFile(pkg + L"\\readme.rtf"), "{\\rtf1 Read me}");
    EXPECT_EQ(readFile(pkg + L"\\cabs.ar"), std::string(10, 'a'));
    EXPECT_EQ(readFile(pkg + L"\\cabs_sound.ar"), std::string(25, 'b'));
    EXPECT_EQ(readFile(pkg + L"\\setup.exe"), installerProgram());
    // Exactly one program was started, and it is the copy of setup.exe inside the finished
    // package.
    EXPECT_EQ(s->started(), (std::vector<std::wstring>{pkg + L"\\setup.exe"}));
    EXPECT_FALSE(fileExists(pkg + L"\\temp.ini"));
    EXPECT_TRUE(s->boxes().empty());
    // Forward only: each page opens the next before it hides or closes itself.
    std::vector<std::string> windows;
    // Keeps only the lines that show, hide or unload a window, and the final end. Load lines and
    // everything else in the transcript are dropped, so the comparison below concerns window order
    // alone.
    for (const std::string& line : s->transcript()) {
        if (line.rfind("show ", 0) == 0 || line.rfind("hide ", 0) == 0 ||
            line.rfind("unload ", 0) == 0 || line == "end") {
            windows.push_back(line);
        }
    }
    // frmARNew1 and frmARNew2 are hidden, not unloaded, when the next page appears. frmARNew3
    // stays shown behind the file and progress windows and is unloaded only after frmARDone is up,
    // so there is a window on screen throughout.
    EXPECT_EQ(windows, (std::vector<std::string>{
                           "show frmARNew0", "show frmARNew1", "unload frmARNew0",
                           "show frmARReadmeLocation", "unload frmARReadmeLocation",
                           "show frmARNew2", "hide frmARNew1", "show frmARNew3", "hide frmARNew2",
                           "show frmARAddARFiles", "show frmARCreate", "unload frmARCreate",
                           "unload frmARAddARFiles", "show frmARDone", "unload frmARNew3", "end"}));
}

// The scratch file is UTF-16 text (little-endian, after its byte-order mark),
// so that it holds a path in any folder.
TEST_F(BuilderTest, TheScratchFileHoldsTheReadmeAndTheFullSourcePaths) {
    s->onForm(page0, [](ui::Form&) {
        passFolderPage(L"Cabs");
        passDetailsPage();
        passOptionsPage();
        addFiles({L"cabs.ar", L"taxi.ar"});
    });
    thenQuit();
    runBuilder();
    std::string expected = "\xff\xfe";
    // Unlike install.ini, which lists bare file names, the scratch file keeps the full source path
    // of each .ar file.
    for (char c : std::string("[install.ini]\r\nReadme=readme.rtf\r\n[Files]\r\n"
                              "File1=C:\\Source\\cabs.ar\r\nFile2=C:\\Source\\taxi.ar\r\n")) {
        // Each character becomes two bytes, low byte first: '[' is written as 5B 00. Adding a zero
        // byte is right only because all of the expected text is ASCII.
        expected += {c, '\0'};
    }
    EXPECT_EQ(readFile(L"C:\\Kit\\Cabs\\temp.ini"), expected);
}

// The four pages that ask before cancelling, and how the author gets there.
struct CancelCase {
    const char* page;
    // Looks the page up at the moment of the call, so the test can ask again after a click whether
    // the same window is still the current one.
    ui::Form* (*form)();
    // Starts from the open first page and walks to the page under test, which is why the entry for
    // frmARNew0 does nothing. The lambdas capture nothing, as they must to convert to plain
    // function pointers.
    void (*reach)();
};
const CancelCase cancelCases[] = {
    {"frmARNew0", page0, [] {}},
    {"frmARNew1", page1, [] { passFolderPage(L"Cabs"); }},
    {"frmARNew2", page2,
     [] {
         passFolderPage(L"Cabs");
         passDetailsPage();
     }},
    {"frmARNew3", page3,
     [] {
         passFolderPage(L"Cabs");
         passDetailsPage();
         passOptionsPage();
     }},
};

class CancelOnPage : public BuilderTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelOnPage, NoKeepsThePageAndYesEndsTheBuilderWithTheNotice) {
    const CancelCase& c = GetParam();
    // The first page asks about the name already in the default folder: none.
    std::wstring name = std::string(c.page) == "frmARNew0" ? L"" : L"Cabs";
    s->onForm(page0, [&](ui::Form&) {
        c.reach();
        // Fetched only after reach has run, because the page under test is not open before that.
        ui::Form& f = *c.form();
        ASSERT_TRUE(control<ui::Button>(f, "cmdCancel").click());  // No
        EXPECT_TRUE(f.visible());
        // The same object must still be the page, not a new one opened in its place with empty
        // boxes.
        EXPECT_EQ(c.form(), &f);
        ASSERT_TRUE(control<ui::Button>(f, "cmdCancel").click());  // Yes
        // Reached only if the click returns. After Yes the program ends inside the click, so
        // nothing after it in this callback should run.
        ADD_FAILURE() << "the builder went on after Yes";
    });
    // The answers are used in the order given: No for the first click, Yes for the second, then OK
    // for the notice that follows Yes. That makes the three boxes counted below.
    s->answer(BoxAnswer::No, L"Are you sure you want to cancel the creation of '" + name + L"?'")
        .answer(BoxAnswer::Yes)
        .answer(BoxAnswer::OK, L"Creation of '" + name +
                                   L"' was terminated early.  Your system isn't changed, and "
                                   L"you may run the IDK at another time if you want.");
    runBuilder();
    EXPECT_EQ(s->exitCode(), ExitCancelled);
    // Fatal, because boxes 0 and 2 are read next; box 1 is the same question asked a second time.
    ASSERT_EQ(s->boxes().size(), 3u);
    const ui::MessageBox& q = s->boxes()[0].box;
    EXPECT_EQ(q.text, L"Are you sure you want to cancel the creation of '" + name + L"?'");
    EXPECT_EQ(q.title, L"Quillet 2.0");
    EXPECT_EQ(q.icon, ui::BoxIcon::Question);
    EXPECT_EQ(q.buttons, ui::BoxButtons::YesNo);
    // The second button of a Yes/No box is No, so pressing Enter by reflex keeps the page.
    EXPECT_EQ(q.defaultButton, 2);
    const ui::MessageBox& notice = s->boxes()[2].box;
    EXPECT_EQ(notice.text, L"Creation of '" + name +
                               L"' was terminated early.  Your system isn't changed, and you "
                               L"may run the IDK at another time if you want.");
    EXPECT_EQ(notice.title, L"Quillet 2.0");
    EXPECT_EQ(notice.icon, ui::BoxIcon::Information);
}

// The page name becomes the end of the test's name, so it has to be unique among the cases and
// made of characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Pages, CancelOnPage, ::testing::ValuesIn(cancelCases),
                         [](const auto& info) { return std::string(info.param.page); });

TEST_F(BuilderTest, NoOnCancelLeavesEveryBoxAsTyped) {
    s->onForm(page0, [](ui::Form&) {
        passFolderPage(L"Cabs");
        FrmARNew1& p = *frmARNew1;
        typeInto(p.txtAName, L"J. Doe");
        typeInto(p.txtAEmail, L"jdoe@example.org");
        // The click returns here because the queued answer is No, so the boxes can be read
        // straight afterwards on the same page.
        ASSERT_TRUE(p.cmdCancel.click());
        EXPECT_EQ(p.txtAName.text(), L"J. Doe");
        EXPECT_EQ(p.txtAEmail.text(), L"jdoe@example.org");
        EXPECT_TRUE(p.visible());
    });
    s->answer(BoxAnswer::No);
    thenQuit();
    runBuilder();
}

TEST_F(BuilderTest, CancelAfterClicksOnTheOptionsPageKeepsWhatWasWritten) {
    s->onForm(page0, [](ui::Form&) {
        passFolderPage(L"Cabs");
        passDetailsPage();
        // Both option clicks are written to install.ini at once, without Next: this one gives
        // mmType=1 and the following one Smooth=False. Timer, which a full pass through the page
        // does write, is still missing after Cancel.
        frmARNew2->optMMV0.click();
        frmARNew2->optPGBDisplay1.click();
        frmARNew2->cmdCancel.click();
    });
    s->answer(BoxAnswer::Yes).answer(BoxAnswer::OK);
    runBuilder();
    const std::wstring ini = L"C:\\Kit\\Cabs\\install.ini";
    // The local path named ini hides the fixture's method of that name, hence the explicit this.
    EXPECT_EQ(this->ini(ini, L"install.ini", L"Name"), L"Cabs");
    EXPECT_EQ(this->ini(ini, L"install.ini", L"Author"), L"J. Doe");
    EXPECT_EQ(this->ini(ini, L"install.ini", L"mmType"), L"1");
    EXPECT_EQ(this->ini(ini, L"ProgressBar", L"Smooth"), L"False");
    EXPECT_EQ(this->ini(ini, L"install.ini", L"Timer"), L"<none>");
}

TEST_F(BuilderTest, StartingOpensTheFolderPageAtOnce) {
    thenQuit();
    runBuilder();
    // The at calls throw on a transcript that is too short, which fails the test instead of
    // reading past the end.
    EXPECT_EQ(s->transcript().at(0), "load frmARNew0");
    EXPECT_EQ(s->transcript().at(1), "show frmARNew0");
}

// Every page's own controls lie inside the content band between the two rules,
// none covers another, and every page has its frame from the page table.
TEST_F(BuilderTest, EveryPageLaysItsControlsOutBetweenTheRules) {
    std::vector<ui::Form*> forms = {&*frmARNew0,   &*frmARNew1, &*frmARReadmeLocation,
                                    &*frmARNew2,   &*frmARNew3, &*frmARAddARFiles,
                                    &*frmARCreate, &*frmARDone};
    // The controls that the frame gives each page. They form the rules and the button row
    // themselves, so they are left out of the measurements below.
    const std::vector<std::string> frame = {"Picture1",        "lblBanner", "fraTopBorder",
                                            "fraBottomBorder", "cmdCancel", "cmdBack",
                                            "cmdNext"};
    for (ui::Form* f : forms) {
        SCOPED_TRACE(f->name());
        EXPECT_EQ(control<ui::Label>(*f, "lblBanner").caption(), pageSpec(f->name()).banner);
        std::vector<ui::Control*> own;
        for (ui::Control* c : f->controls()) {
            if (std::find(frame.begin(), frame.end(), c->name()) == frame.end()) own.push_back(c);
        }
        // With an empty list both loops below would pass without checking anything.
        ASSERT_FALSE(own.empty());
        for (ui::Control* c : own) {
            // Measured from the form's corner and not from the container's, so that controls
            // inside a frame can be compared with those outside it.
            ui::Rect r = c->rectOnForm();
            // The top rule starts at 840 and is 75 high, so the band begins at 915; it ends at
            // 4320, where the bottom rule starts. Sideways, a margin of 120 on each side of the
            // 6840 wide page leaves 120 to 6720.
            EXPECT_GE(r.top, 915) << c->name();
            EXPECT_LE(r.top + r.height, 4320) << c->name();
            EXPECT_GE(r.left, 120) << c->name();
            EXPECT_LE(r.left + r.width, 6720) << c->name();
        }
        for (ui::Control* a : own) {
            for (ui::Control* b : own) {
                // Comparing addresses takes each pair once and skips a control paired with itself.
                // A container and a control directly inside it are skipped too, since they overlap
                // by design.
                if (a >= b || a->container() == b || b->container() == a) continue;
                ui::Rect p = a->rectOnForm(), q = b->rectOnForm();
                // Two rectangles are apart if one ends before or exactly where the other begins,
                // in either direction. Touching edges are allowed: a control from 120 with width
                // 1000 ends at 1120, and a neighbour may start there. Visibility is not
                // considered, so hidden controls need room of their own as well.
                bool apart = p.left + p.width <= q.left || q.left + q.width <= p.left ||
                             p.top + p.height <= q.top || q.top + q.height <= p.top;
                EXPECT_TRUE(apart) << a->name() << " overlaps " << b->name();
            }
        }
    }
}

}  // namespace
