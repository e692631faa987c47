// The creation of the setup and the done page: the installer copied into the
// package, the test run, and Finish.
#include "builder_fixture.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARDone.h"
#include "packsmith/frmARNew0.h"
#include "packsmith/frmARNew1.h"
#include "packsmith/frmARNew2.h"
#include "packsmith/frmARNew3.h"

namespace {

using ui::BoxAnswer;

const std::wstring Pkg = L"C:\\Kit\\Cabs";

TEST_F(BuilderTest, CreateSetupReplacesAnInstallerAlreadyInThePackage) {
    writeFile(Pkg + L"\\setup.exe", "an older installer");
    s->onForm(page0, [](ui::Form&) {
        toFilesPage();
        addFiles({L"taxi.ar"});
        frmARNew3->cmdNext.click();
        EXPECT_EQ(page3(), nullptr);
        ASSERT_NE(donePage(), nullptr);
        FrmARDone& d = *frmARDone;
        EXPECT_EQ(d.lblDebug.caption(),
                  L"Creation of your setup package is now completed.  You should test it to ensure "
                  L"that it's built correctly.  If there's a problem, modify install.ini (which is "
                  L"the complete driving force for the Quillet), and add / remove .AR files as "
                  L"needed from the folder.");
        EXPECT_FALSE(d.cmdCancel.enabled());
        EXPECT_FALSE(d.cmdBack.enabled());
        EXPECT_TRUE(d.cmdNext.enabled());
        EXPECT_EQ(d.cmdNext.caption(), L"&Finish");
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(readFile(Pkg + L"\\setup.exe"), "installer program");
}

TEST_F(BuilderTest, TestPackageStartsThePackagesInstallerEachTimeItIsPressed) {
    s->onForm(page0, [](ui::Form&) {
        toFilesPage();
        addFiles({L"taxi.ar"});
        frmARNew3->cmdNext.click();
        frmARDone->cmdTest.click();
        frmARDone->cmdTest.click();
        EXPECT_TRUE(frmARDone->visible());
        frmARDone->cmdNext.click();
    });
    runBuilder();
    EXPECT_EQ(s->started(),
              (std::vector<std::wstring>{Pkg + L"\\setup.exe", Pkg + L"\\setup.exe"}));
    EXPECT_TRUE(s->boxes().empty());
    for (const wchar_t* kept : {L"install.ini", L"readme.rtf", L"taxi.ar", L"setup.exe"}) {
        EXPECT_TRUE(fileExists(Pkg + L"\\" + kept));
    }
    EXPECT_FALSE(fileExists(Pkg + L"\\temp.ini"));
}

TEST_F(BuilderTest, TestPackageThatCannotStartTheInstallerSaysSo) {
    s->failStarts();
    s->onForm(page0, [](ui::Form&) {
        toFilesPage();
        frmARNew3->cmdNext.click();
        frmARDone->cmdTest.click();
        EXPECT_TRUE(frmARDone->visible());
    });
    s->answer(BoxAnswer::OK,
              L"The package's installer 'C:\\Kit\\Cabs\\setup.exe' could not be started.\r\n");
    thenQuit();
    runBuilder();
    EXPECT_EQ(s->boxes().at(0).box.title, L"Quillet IDK");
    EXPECT_EQ(s->boxes().at(0).box.icon, ui::BoxIcon::Warning);
}

// Without the installer beside the builder there is no setup to hand out, so
// the AR file page stays until the author has put it there.
TEST_F(BuilderTest, CreateSetupWithoutTheInstallerNamesItAndStays) {
    std::filesystem::remove(s->host(L"C:\\Kit\\Redist\\setup.exe"));
    s->onForm(page0, [this](ui::Form&) {
        toFilesPage();
        frmARNew3->cmdNext.click();
        EXPECT_NE(page3(), nullptr);
        EXPECT_TRUE(frmARNew3->visible());
        EXPECT_EQ(donePage(), nullptr);
        writeFile(L"C:\\Kit\\Redist\\setup.exe", "installer program");
        frmARNew3->cmdNext.click();
        EXPECT_NE(donePage(), nullptr);
    });
    s->answer(BoxAnswer::OK, L"The installer program 'C:\\Kit\\Redist\\setup.exe' is missing");
    thenQuit();
    runBuilder();
    EXPECT_EQ(s->boxes().at(0).box.title, L"Quillet IDK");
    EXPECT_EQ(readFile(Pkg + L"\\setup.exe"), "installer program");
}

TEST_F(BuilderTest, CreateSetupThatCannotCopyTheInstallerSaysSoAndStays) {
    s->onForm(page0, [this](ui::Form&) {
        toFilesPage();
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
        EXPECT_FALSE(fileExists(Pkg + L"\\temp.ini"));
        frmARDone->cmdNext.click();
        ADD_FAILURE() << "Finish did not end the builder";
    });
    runBuilder();
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(s->transcript().back(), "end");
    EXPECT_TRUE(fileExists(Pkg + L"\\setup.exe"));
}

}  // namespace
