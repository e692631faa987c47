// The author details page and the readme locating window.
#include "builder_fixture.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARNew1.h"
#include "packsmith/frmARReadmeLocation.h"
#include "platform/text.h"

namespace {

using ui::BoxAnswer;

// Each test queues a session first and plays it afterwards: the handler given to onForm, the
// answers to message boxes and thenQuit take effect when runBuilder runs the builder through them.
// Checks on live forms therefore stand inside the handler, while checks on files and on the
// recorded boxes follow the run. passFolderPage leads to the details page with C:\Kit\Cabs as the
// package folder. From there a chosen readme is copied into that folder, its name goes into the
// details box and temp.ini, and Next on the details page brings it into install.ini.
TEST_F(BuilderTest, DetailsArePrefilledOnlyFromAFolderThatHoldsANamedPackage) {
    writeFile(L"C:\\Kit\\Cabs\\install.ini", "[install.ini]\r\nName=Old\r\nAuthor=J. Doe\r\n");
    std::vector<std::wstring> boxes;
    s->onForm(page0, [&](ui::Form&) {
        passFolderPage(L"Cabs");
        FrmARNew1& p = *frmARNew1;
        for (ui::TextBox* b :
             {&p.txtReadme, &p.txtAName, &p.txtAEmail, &p.txtAWWW, &p.txtCopyright}) {
            boxes.push_back(b->text());
        }
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"", L"J. Doe", L"", L"", L""}));
}

TEST_F(BuilderTest, NextWithEveryBoxEmptyWritesTheFiveKeysEmpty) {
    s->onForm(page0, [](ui::Form&) {
        passFolderPage(L"Cabs");
        frmARNew1->cmdNext.click();
    });
    thenQuit();
    runBuilder();
    for (const wchar_t* key : {L"Copyright", L"Author", L"WWW", L"AuthEmail", L"Readme"}) {
        EXPECT_EQ(ini(L"C:\\Kit\\Cabs\\install.ini", L"install.ini", key), L"");
    }
}

TEST_F(BuilderTest, ClickingTheReadmeBoxPointsToBrowseAndOpensNothing) {
    s->onForm(page0, [](ui::Form&) {
        passFolderPage(L"Cabs");
        frmARNew1->txtReadme.userClick();
        typeInto(frmARNew1->txtReadme, L"typed.txt");  // locked against typing
        EXPECT_EQ(readmeWindow(), nullptr);
        EXPECT_EQ(frmARNew1->txtReadme.text(), L"");
    });
    // Queued after the handler but before the run, so the answer is waiting when the click raises
    // the box.
    s->answer(BoxAnswer::OK, L"Use the Browse button to locate the readme file.");
    thenQuit();
    runBuilder();
    EXPECT_EQ(s->boxes().at(0).box.title, L"Quillet IDK");
    EXPECT_EQ(s->boxes().at(0).box.icon, ui::BoxIcon::Information);
}

TEST_F(BuilderTest, OpenCopiesTheReadmeAndRecordsItInTheScratchFileOnly) {
    std::wstring info, pathLine;
    bool detailsUsable = false;
    s->onForm(page0, [&](ui::Form&) {
        passFolderPage(L"Cabs");
        frmARNew1->cmdBrowse.click();
        FrmARReadmeLocation& w = *frmARReadmeLocation;
        info = w.lblPath.caption();
        // The details page has to stay usable while the locating window is open, so this is read
        // before Open closes that window.
        detailsUsable = frmARNew1->txtAName.reachable();
        openFolder(w.Dir1, L"C:\\Source");
        EXPECT_EQ(w.File1.items(), (std::vector<std::wstring>{L"readme.rtf", L"readme.txt"}));
        selectFile(w.File1, L"readme.txt");
        pathLine = w.lblPath.caption();
        // Open closes the window, so w must not be used after this click; the second round goes
        // through frmARReadmeLocation again.
        w.cmdNext.click();
        EXPECT_EQ(readmeWindow(), nullptr);
        EXPECT_EQ(frmARNew1->txtReadme.text(), L"readme.txt");
        EXPECT_EQ(ini(L"C:\\Kit\\Cabs\\install.ini", L"install.ini", L"Readme"), L"<none>");
        // A second readme is copied too; only its name is recorded.
        frmARNew1->cmdBrowse.click();
        openFolder(frmARReadmeLocation->Dir1, L"C:\\Source");
        selectFile(frmARReadmeLocation->File1, L"readme.rtf");
        frmARReadmeLocation->cmdNext.click();
        frmARNew1->cmdNext.click();
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(info,
              L"Please locate your AR Package Readme file.  It must be in the .RTF or .TXT "
              L"formats.  Information will appear here.");
    EXPECT_TRUE(detailsUsable);
    EXPECT_EQ(pathLine, L"Absolute Path: C:\\Source\\readme.txt\r\nFile Name: readme.txt");
    EXPECT_EQ(readFile(L"C:\\Kit\\Cabs\\readme.txt"), "Read me");
    EXPECT_EQ(readFile(L"C:\\Kit\\Cabs\\readme.rtf"), "{\\rtf1 Read me}");
    // Two picks leave one value: readme.rtf has replaced readme.txt in temp.ini, and Next carried
    // that last name into install.ini. The copy of readme.txt stays in the folder, since a new
    // pick does not remove the earlier one.
    EXPECT_EQ(ini(L"C:\\Kit\\Cabs\\temp.ini", L"install.ini", L"Readme"), L"readme.rtf");
    EXPECT_EQ(ini(L"C:\\Kit\\Cabs\\install.ini", L"install.ini", L"Readme"), L"readme.rtf");
}

TEST_F(BuilderTest, CancelInTheLocatingWindowWritesAndCopiesNothing) {
    s->onForm(page0, [](ui::Form&) {
        passFolderPage(L"Cabs");
        frmARNew1->cmdBrowse.click();
        openFolder(frmARReadmeLocation->Dir1, L"C:\\Source");
        // A file is selected before the window is left, so the test also shows that a selection
        // alone copies and records nothing.
        selectFile(frmARReadmeLocation->File1, L"readme.txt");
        frmARReadmeLocation->pressEscape();
        EXPECT_EQ(readmeWindow(), nullptr);
        EXPECT_TRUE(page1());
    });
    thenQuit();
    runBuilder();
    EXPECT_FALSE(fileExists(L"C:\\Kit\\Cabs\\readme.txt"));
    EXPECT_FALSE(fileExists(L"C:\\Kit\\Cabs\\temp.ini"));
}

// Open keeps the window until the readme really lies in the package folder.
TEST_F(BuilderTest, OpenWithNoFileOrAFailedCopySaysSoAndKeepsTheWindow) {
    s->onForm(page0, [&](ui::Form&) {
        passFolderPage(L"Cabs");
        frmARNew1->cmdBrowse.click();
        FrmARReadmeLocation& w = *frmARReadmeLocation;
        openFolder(w.Dir1, L"C:\\Source");
        w.cmdNext.click();  // nothing selected
        EXPECT_NE(readmeWindow(), nullptr);
        selectFile(w.File1, L"readme.txt");
        // Removed after it was selected: the list still offers the file, so Open gets past the
        // check for a selection and fails in the copy itself.
        std::filesystem::remove(s->host(L"C:\\Source\\readme.txt"));  // gone meanwhile
        w.cmdNext.click();
        EXPECT_NE(readmeWindow(), nullptr);
        EXPECT_EQ(frmARNew1->txtReadme.text(), L"");
        w.pressEscape();
    });
    // The answers are used in the order of the two clicks, first the missing selection, then the
    // failed copy. The second text stops at the line break because an expected text may be just a
    // part of the box, which leaves the reason after it open.
    s->answer(BoxAnswer::OK, L"Please select the readme file in the file list first.")
        .answer(BoxAnswer::OK,
                L"The readme file 'C:\\Source\\readme.txt' could not be copied into the package "
                L"folder.\r\n");
    thenQuit();
    runBuilder();
    for (const headless::BoxRecord& b : s->boxes()) EXPECT_EQ(b.box.title, L"Quillet IDK");
    EXPECT_FALSE(fileExists(L"C:\\Kit\\Cabs\\temp.ini"));
}

// A folder can list files whose names Windows opens as devices, which the
// installer would not take as its readme. Open says so and records and copies
// nothing.
TEST_F(BuilderTest, AReadmeTheInstallerWouldRefuseIsNotTaken) {
    // Windows takes the part before the first dot as the device name, in either case and without
    // trailing blanks. So "CON .txt" comes down to CON and "com1.readme.txt" to com1, although
    // both end in an accepted extension.
    struct Case {
        const wchar_t* name;
        const wchar_t* why;
    } cases[] = {
        {L"nul.txt", L"'nul.txt' is the name of a device"},
        {L"CON.rtf", L"'CON.rtf' is the name of a device"},
        {L"CON .txt", L"'CON .txt' is the name of a device"},
        {L"com1.readme.txt", L"'com1.readme.txt' is the name of a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.name));
        // Must come before the file and the script of the case are set up. With a new machine, box
        // 0 and the folder listing below belong to this case alone.
        freshMachine();
        writeFile(L"C:\\Source\\" + std::wstring(c.name), "Read me");
        bool kept = false;
        s->onForm(page0, [&](ui::Form&) {
            passFolderPage(L"Cabs");
            frmARNew1->cmdBrowse.click();
            FrmARReadmeLocation& w = *frmARReadmeLocation;
            openFolder(w.Dir1, L"C:\\Source");
            selectFile(w.File1, c.name);
            w.cmdNext.click();
            // Read before Escape closes the window, since afterwards nothing would tell whether
            // Open had kept it.
            kept = readmeWindow() != nullptr && frmARNew1->txtReadme.text().empty();
            w.pressEscape();
        });
        s->answer(BoxAnswer::OK, L"The file '" + std::wstring(c.name) +
                                     L"' cannot be the package's readme: " + c.why +
                                     L".\r\nPlease rename the file or choose another one.");
        thenQuit();
        runBuilder();
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_TRUE(kept);
        EXPECT_EQ(s->boxes().at(0).box.icon, ui::BoxIcon::Warning);
        // install.ini comes from the folder page; a copied readme or a temp.ini would show up as a
        // second name.
        EXPECT_EQ(namesIn(L"C:\\Kit\\Cabs"), (std::vector<std::string>{"install.ini"}));
        EXPECT_EQ(ini(L"C:\\Kit\\Cabs\\temp.ini", L"install.ini", L"Readme"), L"<none>");
    }
}

TEST_F(BuilderTest, AReadmeAlreadyInThePackageFolderIsTakenAsItIs) {
    // Source and target of the copy are the same file here. Its own text, checked after the run,
    // shows that Open did not empty or replace it.
    writeFile(L"C:\\Kit\\Cabs\\readme.txt", "kept");
    s->onForm(page0, [](ui::Form&) {
        passFolderPage(L"Cabs");
        frmARNew1->cmdBrowse.click();
        openFolder(frmARReadmeLocation->Dir1, L"C:\\Kit\\Cabs");
        selectFile(frmARReadmeLocation->File1, L"readme.txt");
        frmARReadmeLocation->cmdNext.click();
        EXPECT_EQ(readmeWindow(), nullptr);
        EXPECT_EQ(frmARNew1->txtReadme.text(), L"readme.txt");
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(readFile(L"C:\\Kit\\Cabs\\readme.txt"), "kept");
}

}  // namespace
