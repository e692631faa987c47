// The builder's two file-picking windows: browsing drives and folders, a drive or
// folder that cannot be read, and opening a window that is already open or that
// cannot be opened at all.

#include "builder_fixture.h"
#include "packsmith/frmARAddARFiles.h"
#include "packsmith/frmARNew1.h"
#include "packsmith/frmARNew3.h"
#include "packsmith/frmARReadmeLocation.h"

namespace {

using ui::BoxAnswer;

struct Lists {
    ui::DriveList* drive;
    ui::DirList* dir;
    ui::FileList* file;
};

struct BrowseCase {
    const char* window;
    void (*toOpener)();       // takes the wizard to the page that opens the window
    ui::Button& (*opener)();  // the page's button that opens it
    Lists (*lists)();         // the lists of the open window
    Lists open() const {      // takes the wizard to the window and opens it
        toOpener();
        opener().click();
        return lists();
    }
};

const BrowseCase browseCases[] = {
    {"frmARReadmeLocation", [] { passFolderPage(L"Cabs"); },
     []() -> ui::Button& { return frmARNew1->cmdBrowse; },
     [] {
         FrmARReadmeLocation& w = *frmARReadmeLocation;
         return Lists{&w.Drive1, &w.Dir1, &w.File1};
     }},
    {"frmARAddARFiles",
     [] {
         passFolderPage(L"Cabs");
         passDetailsPage();
         passOptionsPage();
     },
     []() -> ui::Button& { return frmARNew3->cmdAddAR; },
     [] {
         FrmARAddARFiles& w = *frmARAddARFiles;
         return Lists{&w.Drive1, &w.Dir1, &w.File1};
     }},
};

class Browsing : public BuilderTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(Browsing, TheListsFollowTheDriveAndTheFolder) {
    writeFile(L"C:\\Kit\\Cabs\\x.txt", "");
    writeFile(L"C:\\Kit\\Cabs\\x.ar", "");
    s->mapDrive(L'D', root / "drive-d", L"DATA");
    writeFile(L"D:\\Mods\\readme.txt", "");
    writeFile(L"D:\\Mods\\mod.ar", "");
    std::wstring startFolder, driveFolder, fileFolder, openedFile;
    s->onForm(page0, [&](ui::Form&) {
        Lists l = GetParam().open();
        startFolder = l.dir->path();
        l.drive->userPick(L"d:");
        driveFolder = l.dir->path();
        fileFolder = l.file->path();
        openFolder(*l.dir, L"D:\\Mods");
        openedFile = l.file->path() + L"|" + l.file->items().at(0);
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(startFolder, L"C:\\Kit");  // the builder's current folder
    EXPECT_EQ(driveFolder, L"D:\\");
    EXPECT_EQ(fileFolder, L"D:\\");
    std::wstring offered =
        std::string(GetParam().window) == "frmARAddARFiles" ? L"mod.ar" : L"readme.txt";
    EXPECT_EQ(openedFile, L"D:\\Mods|" + offered);
}

// A drive with no medium is reported, nothing ends, and the lists stay where
// they were.
TEST_P(Browsing, ADriveThatCannotBeReadIsReportedAndTheListsStay) {
    s->addUnreadyDrive(L'E');
    Lists l{};
    std::wstring dirBefore;
    std::vector<std::wstring> filesBefore;
    s->onForm(page0, [&](ui::Form&) {
        l = GetParam().open();
        openFolder(*l.dir, L"C:\\Source");
        dirBefore = l.dir->path();
        filesBefore = l.file->items();
        l.drive->userPick(L"e:");
        EXPECT_EQ(l.drive->drive(), L"c:");
        EXPECT_EQ(l.dir->path(), dirBefore);
        EXPECT_EQ(l.file->path(), dirBefore);
        EXPECT_EQ(l.file->items(), filesBefore);
        EXPECT_TRUE(l.drive->form().visible());
    });
    s->answer(BoxAnswer::OK, L"The drive E: cannot be read.");
    thenQuit();
    runBuilder();
    EXPECT_EQ(s->boxes().at(0).box.title, L"Quillet IDK");
    EXPECT_EQ(s->boxes().size(), 1u);
}

// A folder that has gone since the list showed it: one builder box gives the
// folder and the reason, and the lists stay where they were.
TEST_P(Browsing, AFolderThatCannotBeOpenedIsReportedOnceInABuilderBox) {
    writeFile(L"C:\\Source\\Gone\\x.ar", "");
    std::wstring dirAfter, fileAfter;
    s->onForm(page0, [&](ui::Form&) {
        Lists l = GetParam().open();
        openFolder(*l.dir, L"C:\\Source");
        std::filesystem::remove_all(s->host(L"C:\\Source\\Gone"));
        EXPECT_FALSE(l.dir->userOpen(l.dir->indexOfPath(L"C:\\Source\\Gone")).ok());
        dirAfter = l.dir->path();
        fileAfter = l.file->path();
    });
    s->answer(BoxAnswer::OK);
    thenQuit();
    runBuilder();
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.title, L"Quillet IDK");
    EXPECT_EQ(s->boxes()[0].box.icon, ui::BoxIcon::Warning);
    EXPECT_EQ(s->boxes()[0].box.text,
              L"The folder 'C:\\Source\\Gone' cannot be opened.\r\nPath not found: "
              L"'C:\\Source\\Gone'.\r\nChoose another folder.");
    EXPECT_EQ(dirAfter, L"C:\\Source");
    EXPECT_EQ(fileAfter, L"C:\\Source");
}

// The window is still open behind its page: the page's button brings it to the
// front as it is, where the lists are, without loading it again.
TEST_P(Browsing, OpeningTheWindowAgainBringsItToTheFrontAsItIs) {
    std::wstring folder;
    size_t clicked = 0;
    s->onForm(page0, [&](ui::Form&) {
        Lists l = GetParam().open();
        openFolder(*l.dir, L"C:\\Source");
        clicked = s->transcript().size();
        EXPECT_TRUE(GetParam().opener().click());
        folder = GetParam().lists().dir->path();
    });
    thenQuit();
    runBuilder();
    std::string name = GetParam().window;
    const auto& t = s->transcript();
    ASSERT_GT(t.size(), clicked);
    EXPECT_EQ(t[clicked], "front " + name);
    EXPECT_EQ(count("load " + name), 1);
    EXPECT_EQ(folder, L"C:\\Source");
}

// A window the system cannot make ends the builder through the error report,
// not through a failure of the program.
TEST_P(Browsing, AWindowThatCannotBeOpenedEndsTheBuilderWithTheErrorReport) {
    s->failWindow(GetParam().window);
    s->onForm(page0, [&](ui::Form&) {
        GetParam().toOpener();
        GetParam().opener().click();
        ADD_FAILURE() << "the builder went on without its window";
    });
    s->answer(BoxAnswer::OK, L"could not be opened");
    runBuilder();
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 31100");
    EXPECT_TRUE(s->boxes()[0].box.systemModal);
    EXPECT_EQ(s->transcript().back(), "end");
}

INSTANTIATE_TEST_SUITE_P(Windows, Browsing, ::testing::ValuesIn(browseCases),
                         [](const auto& info) { return std::string(info.param.window); });

}  // namespace
