// Browsing in the builder's two file-picking windows: drive and folder changes,
// and a drive that cannot be read.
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
    Lists (*open)();  // takes the wizard to the window and opens it
};

const BrowseCase browseCases[] = {
    {"frmARReadmeLocation",
     [] {
         passFolderPage(L"Cabs");
         frmARNew1->cmdBrowse.click();
         FrmARReadmeLocation& w = *frmARReadmeLocation;
         return Lists{&w.Drive1, &w.Dir1, &w.File1};
     }},
    {"frmARAddARFiles",
     [] {
         passFolderPage(L"Cabs");
         passDetailsPage();
         passOptionsPage();
         frmARNew3->cmdAddAR.click();
         FrmARAddARFiles& w = *frmARAddARFiles;
         return Lists{&w.Drive1, &w.Dir1, &w.File1};
     }},
};

class Browsing : public BuilderTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(Browsing, TheListsFollowTheDriveAndTheFolder) {
    writeFile(L"C:\\Kit\\Cabs\\x.txt", "");
    writeFile(L"C:\\Kit\\Cabs\\x.ar", "");
    s.mapDrive(L'D', root / "drive-d", L"DATA");
    writeFile(L"D:\\Mods\\readme.txt", "");
    writeFile(L"D:\\Mods\\mod.ar", "");
    std::wstring startFolder, driveFolder, fileFolder, openedFile;
    s.onForm(page0, [&](ui::Form&) {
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
    s.addUnreadyDrive(L'E');
    Lists l{};
    std::wstring dirBefore;
    std::vector<std::wstring> filesBefore;
    s.onForm(page0, [&](ui::Form&) {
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
    s.answer(BoxAnswer::OK, L"The drive E: cannot be read.");
    thenQuit();
    runBuilder();
    EXPECT_EQ(s.boxes().at(0).box.title, L"Quillet IDK");
    EXPECT_EQ(s.boxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Windows, Browsing, ::testing::ValuesIn(browseCases),
                         [](const auto& info) { return std::string(info.param.window); });

}  // namespace
