// The creation of the setup and the done page: the installer copied into the
// package, the one-file package beside it, the test run, and Finish.
#include "archive_reader.h"
#include "builder_fixture.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARDone.h"
#include "packsmith/frmARNew0.h"
#include "packsmith/frmARNew1.h"
#include "packsmith/frmARNew2.h"
#include "packsmith/frmARNew3.h"
#include "platform/text.h"

namespace {

using ui::BoxAnswer;

// Create Setup, which is cmdNext on the AR file page, puts setup.exe from the Redist folder into
// the package folder and writes the package as one file beside it. The done page opens only when
// both have worked; otherwise a box gives the reason, the file page stays, and the next press
// tries again. On the done page cmdTest starts the installer in the package folder without leaving
// the page, and cmdNext ends the builder. Sessions are queued before runBuilder plays them, so
// live forms are checked inside the handlers and the finished files mostly after the run.
const std::wstring Pkg = L"C:\\Kit\\Cabs";

TEST_F(BuilderTest, CreateSetupReplacesAnInstallerAlreadyInThePackage) {
    // The text differs from the real installer, so the comparison after the run fails if an
    // existing setup.exe is kept instead of replaced.
    writeFile(Pkg + L"\\setup.exe", "an older installer");
    s->onForm(page0, [](ui::Form&) {
        toFilesPage();
        addFiles({L"taxi.ar"});
        frmARNew3->cmdNext.click();
        EXPECT_EQ(page3(), nullptr);
        // A failed ASSERT leaves just this handler, before the page is dereferenced; the rest of
        // the test still runs.
        ASSERT_NE(donePage(), nullptr);
        FrmARDone& d = *frmARDone;
        EXPECT_EQ(d.lblDebug.caption(),
                  L"Creation of your setup package is now completed.  You should test it to ensure "
                  L"that it's built correctly.  If there's a problem, modify install.ini (which is "
                  L"the complete driving force for the Quillet), and add / remove .AR files as "
                  L"needed from the folder.");
        // The package is already made at this point, so Finish is the only way on.
        EXPECT_FALSE(d.cmdCancel.enabled());
        EXPECT_FALSE(d.cmdBack.enabled());
        EXPECT_TRUE(d.cmdNext.enabled());
        EXPECT_EQ(d.cmdNext.caption(), L"&Finish");
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(readFile(Pkg + L"\\setup.exe"), installerProgram());
}

// Create Setup also writes the whole package as one file beside the folder, from
// the folder as it then is, and the done page names it on a line of its own.
TEST_F(BuilderTest, CreateSetupWritesTheOneFilePackageBesideTheFolderAndTheDonePageNamesIt) {
    s->onForm(page0, [](ui::Form&) {
        toFilesPage();
        addFiles({L"taxi.ar", L"cabs.ar"});
        frmARNew3->cmdNext.click();
        ASSERT_NE(donePage(), nullptr);
        FrmARDone& d = *frmARDone;
        EXPECT_EQ(d.lblPackage.caption(), L"The package in one file, beside its folder: Cabs.exe");
        EXPECT_TRUE(d.lblPackage.visible());
        ui::Rect text = d.lblDebug.rect(), line = d.lblPackage.rect();
        EXPECT_EQ(line.left, text.left);
        EXPECT_GE(line.top, text.top + text.height);
        EXPECT_LE(line.top + line.height, d.cmdTest.rect().top);
        EXPECT_FALSE(d.lblPackage.wordWrap);
        // Under the button: made again after any change, and its full path.
        EXPECT_EQ(d.lblMakeAgain.caption(),
                  L"It holds the folder as it is now: after any change in the folder, make it "
                  L"again (Create Setup, or packsmith.exe pack). Its full path:\r\n"
                  L"C:\\Kit\\Cabs.exe");
        ui::Rect again = d.lblMakeAgain.rect();
        EXPECT_EQ(again.left, text.left);
        EXPECT_GE(again.top, d.cmdTest.rect().top + d.cmdTest.rect().height);
        EXPECT_LE(again.top + again.height, d.fraBottomBorder.rect().top);
        EXPECT_TRUE(d.lblMakeAgain.wordWrap);
    });
    thenQuit();
    runBuilder();
    EXPECT_TRUE(s->boxes().empty());
    std::string exe = readFile(L"C:\\Kit\\Cabs.exe");
    EXPECT_EQ(exe.substr(0, 1024), installerProgram());
    std::vector<ZipFile> files = readZip(exe);
    std::vector<std::string> names;
    for (const ZipFile& f : files) names.push_back(f.name);
    ASSERT_EQ(names, (std::vector<std::string>{"install.ini", "readme.rtf", "taxi.ar", "cabs.ar"}));
    EXPECT_EQ(files[0].data.substr(0, readFile(Pkg + L"\\install.ini").size()),
              readFile(Pkg + L"\\install.ini"));
    for (size_t i = 1; i < files.size(); ++i) {
        EXPECT_EQ(files[i].data, readFile(Pkg + L"\\" + text::fromUtf8(files[i].name)));
    }
    EXPECT_FALSE(fileExists(L"C:\\Kit\\Cabs.exe.partial"));
}

// A package that cannot be put into one file is named in the builder's words,
// and the AR file page stays until it can.
TEST_F(BuilderTest, CreateSetupThatCannotPackSaysWhyAndStays) {
    s->onForm(page0, [this](ui::Form&) {
        toFilesPage();
        addFiles({L"taxi.ar"});
        // install.ini still lists taxi.ar as File1, so packing finds an entry without its file.
        std::filesystem::remove(s->host(Pkg + L"\\taxi.ar"));  // the author tidied up
        frmARNew3->cmdNext.click();
        EXPECT_TRUE(frmARNew3->visible());
        EXPECT_EQ(donePage(), nullptr);
        EXPECT_FALSE(fileExists(L"C:\\Kit\\Cabs.exe"));
        writeFile(Pkg + L"\\taxi.ar", "ccc");
        frmARNew3->cmdNext.click();
        EXPECT_NE(donePage(), nullptr);
    });
    // One answer is enough, since the second press comes after the file is back and has to succeed
    // without a box.
    s->answer(BoxAnswer::OK,
              L"The one-file package 'C:\\Kit\\Cabs.exe' could not be made.\r\nThe package entry "
              L"File1 names the file 'taxi.ar', which is not in the package folder "
              L"'C:\\Kit\\Cabs'.");
    thenQuit();
    runBuilder();
    EXPECT_EQ(s->boxes().at(0).box.title, L"Quillet IDK");
    EXPECT_EQ(s->boxes().at(0).box.icon, ui::BoxIcon::Warning);
    EXPECT_TRUE(fileExists(L"C:\\Kit\\Cabs.exe"));
}

TEST_F(BuilderTest, TestPackageStartsThePackagesInstallerEachTimeItIsPressed) {
    s->onForm(page0, [](ui::Form&) {
        toFilesPage();
        addFiles({L"taxi.ar"});
        frmARNew3->cmdNext.click();
        frmARDone->cmdTest.click();
        frmARDone->cmdTest.click();
        EXPECT_TRUE(frmARDone->visible());
        // Finish ends the builder by itself, so this session queues no thenQuit.
        frmARDone->cmdNext.click();
    });
    runBuilder();
    EXPECT_EQ(s->started(),
              (std::vector<std::wstring>{Pkg + L"\\setup.exe", Pkg + L"\\setup.exe"}));
    EXPECT_TRUE(s->boxes().empty());
    for (const wchar_t* kept : {L"install.ini", L"readme.rtf", L"taxi.ar", L"setup.exe"}) {
        EXPECT_TRUE(fileExists(Pkg + L"\\" + kept));
    }
    // The scratch file is gone after Finish, while the files of the package stay.
    EXPECT_FALSE(fileExists(Pkg + L"\\temp.ini"));
}

TEST_F(BuilderTest, TestPackageThatCannotStartTheInstallerSaysSo) {
    // Only the start of programs fails; the setup is still created, so the done page opens and the
    // box comes from the Test button.
    s->failStarts();
    s->onForm(page0, [](ui::Form&) {
        toFilesPage();
        frmARNew3->cmdNext.click();
        frmARDone->cmdTest.click();
        EXPECT_TRUE(frmARDone->visible());
    });
    s->answer(BoxAnswer::OK,
              L"The IDK could not start the package's installer 'C:\\Kit\\Cabs\\setup.exe': the "
              L"system did not start it.\r\nThe package is made: you can start its setup.exe "
              L"yourself.");
    thenQuit();
    runBuilder();
    EXPECT_EQ(s->boxes().at(0).box.title, L"Quillet IDK");
    EXPECT_EQ(s->boxes().at(0).box.icon, ui::BoxIcon::Warning);
}

// Without the installer beside the builder there is no setup to hand out, so
// the AR file page stays until the author has put it there.
TEST_F(BuilderTest, CreateSetupWithoutTheInstallerNamesItAndStays) {
    // host turns a path of the simulated machine into the real one that std::filesystem needs.
    std::filesystem::remove(s->host(L"C:\\Kit\\Redist\\setup.exe"));
    s->onForm(page0, [this](ui::Form&) {
        toFilesPage();
        frmARNew3->cmdNext.click();
        EXPECT_NE(page3(), nullptr);
        EXPECT_TRUE(frmARNew3->visible());
        EXPECT_EQ(donePage(), nullptr);
        // The second press must look for the installer again, not remember that it was missing.
        writeFile(L"C:\\Kit\\Redist\\setup.exe", installerProgram());
        frmARNew3->cmdNext.click();
        EXPECT_NE(donePage(), nullptr);
    });
    s->answer(BoxAnswer::OK, L"The installer program 'C:\\Kit\\Redist\\setup.exe' is missing");
    thenQuit();
    runBuilder();
    EXPECT_EQ(s->boxes().at(0).box.title, L"Quillet IDK");
    EXPECT_EQ(readFile(Pkg + L"\\setup.exe"), installerProgram());
}

TEST_F(BuilderTest, CreateSetupThatCannotCopyTheInstallerSaysSoAndStays) {
    s->onForm(page0, [this](ui::Form&) {
        toFilesPage();
        // The installer in Redist is still there, so the box has to report a failed copy and not a
        // missing program.
        std::filesystem::remove_all(s->host(Pkg));  // the package folder has gone
        frmARNew3->cmdNext.click();
        EXPECT_TRUE(frmARNew3->visible());
        EXPECT_EQ(donePage(), nullptr);
    });
    s->answer(BoxAnswer::OK,
              L"The installer program 'C:\\Kit\\Redist\\setup.exe' could not be copied into the "
              L"package folder.\r\n");
    thenQuit();
    runBuilder();
}

TEST_F(BuilderTest, FinishWithoutAScratchFileSimplyEnds) {
    s->onForm(page0, [this](ui::Form&) {
        passFolderPage(L"Cabs");
        frmARNew1->cmdNext.click();  // no readme picked
        frmARNew2->optMMV0.click();
        frmARNew2->cmdNext.click();
        frmARNew3->cmdNext.click();  // no .ar file added
        // No readme was picked, so no scratch file was ever made, and Finish has to cope with its
        // absence.
        EXPECT_FALSE(fileExists(Pkg + L"\\temp.ini"));
        frmARDone->cmdNext.click();
        // Finish ends the program from inside the click, so this line is reached only if the click
        // returns.
        ADD_FAILURE() << "Finish did not end the builder";
    });
    runBuilder();
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(s->transcript().back(), "end");
    EXPECT_TRUE(fileExists(Pkg + L"\\setup.exe"));
}

}  // namespace
