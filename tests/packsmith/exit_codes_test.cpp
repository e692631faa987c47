// The builder's exit codes as numbers: a script that runs packsmith.exe (its
// wizard or `pack`) tells from them how it ended, so each ending has the number
// of the README's table, written here as a number.
#include <functional>

#include "builder_fixture.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARDone.h"
#include "packsmith/frmARNew0.h"
#include "packsmith/frmARNew1.h"
#include "packsmith/frmARNew2.h"
#include "packsmith/frmARNew3.h"

namespace {

using ui::BoxAnswer;

// Plays six endings, three through the wizard and three through the `pack` command line, and
// compares the exit code of each with a plain number, so a renumbered constant fails here. The
// play function of a case only prepares the session, and runBuilder then carries it out. The
// result is 0 when the work was finished, 3 when the author cancelled and confirmed it, and 2 for
// an error, including a package or command line that `pack` refuses.
TEST_F(BuilderTest, EachEndingOfTheBuilderHasItsNumber) {
    auto writePackageFolder = [this] {
        writeFile(L"C:\\Kit\\Cabs\\install.ini",
                  "[install.ini]\r\nName=Cabs\r\nReadme=readme.txt\r\nTotalFiles=1\r\n[Files]\r\n"
                  "File1=cabs.ar\r\n");
        writeFile(L"C:\\Kit\\Cabs\\readme.txt", "Read me");
        writeFile(L"C:\\Kit\\Cabs\\cabs.ar", "cabs");
    };
    const struct {
        const char* ending;
        std::function<void()> play;
        int code;
    } cases[] = {
        {"Finish",
         [this] {
             s->onForm(page0, [](ui::Form&) {
                 passFolderPage(L"Cabs");
                 frmARNew1->cmdNext.click();
                 frmARNew2->optMMV0.click();
                 frmARNew2->cmdNext.click();
                 frmARNew3->cmdNext.click();
                 frmARDone->cmdNext.click();
             });
         },
         0},
        {"cancelled and confirmed",
         [this] {
             s->click(page0, "cmdCancel");
             s->answer(BoxAnswer::Yes, L"Are you sure you want to cancel the creation");
             s->answer(BoxAnswer::OK, L"was terminated early");
         },
         3},
        {"the error report: a window that cannot be opened",
         [this] {
             s->failWindow("frmARNew1");
             s->onForm(page0, [](ui::Form&) {
                 typeInto(frmARNew0->txtPackage, L"Cabs");
                 frmARNew0->cmdNext.click();
             });
             s->answer(BoxAnswer::OK, L"could not be opened");
         },
         2},
        {"pack: the one-file package written",
         [this, writePackageFolder] {
             writePackageFolder();
             s->setCommandLine(L"pack Cabs");
         },
         0},
        {"pack: a package the installer would refuse",
         [this, writePackageFolder] {
             writePackageFolder();
             // Replaces the good descriptor with one whose File1 leads out of the package folder
             // through "..\", while cabs.ar itself stays in place.
             writeFile(L"C:\\Kit\\Cabs\\install.ini",
                       "[install.ini]\r\nTotalFiles=1\r\n[Files]\r\nFile1=..\\cabs.ar\r\n");
             s->setCommandLine(L"pack Cabs");
         },
         2},
        {"pack: no folder named", [this] { s->setCommandLine(L"pack"); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        // Comes before play, which writes its files and queues its script on the new machine;
        // nothing of the previous ending is carried over.
        freshMachine();
        c.play();
        runBuilder();
        EXPECT_EQ(s->exitCode(), c.code);
    }
}

}  // namespace
