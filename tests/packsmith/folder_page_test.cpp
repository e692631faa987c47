// The package folder page: the folder rule, the prefill from an existing package,
// a folder typed by hand, and a folder that cannot be created.
#include "builder_fixture.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARNew0.h"
#include "platform/text.h"

namespace {

using ui::BoxAnswer;

TEST_F(BuilderTest, TheFolderBoxFollowsTheNameKeystrokeByKeystroke) {
    std::vector<std::pair<std::wstring, std::wstring>> seen;
    s->onForm(page0, [&](ui::Form&) {
        FrmARNew0& p = *frmARNew0;
        seen.push_back({p.txtProject.text(), Builder.PackageFolder});
        for (const wchar_t* typed : {L"C", L"Ca", L"Cab", L""}) {
            typeInto(p.txtPackage, typed);
            seen.push_back({p.txtProject.text(), Builder.PackageFolder});
        }
    });
    thenQuit();
    runBuilder();
    const std::vector<std::wstring> want = {L"C:\\Kit\\New Project Folder", L"C:\\Kit\\C",
                                            L"C:\\Kit\\Ca", L"C:\\Kit\\Cab", L"C:\\Kit\\"};
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].first, want[i]);
        EXPECT_EQ(seen[i].second, want[i]);
    }
}

TEST_F(BuilderTest, ThePageOpensWithThePackageNamedInTheDefaultFolder) {
    struct Case {
        const char* ini;  // the default folder's install.ini, nullptr: none
        const wchar_t* name;
        const wchar_t* folder;
    } cases[] = {
        {nullptr, L"", L"C:\\Kit\\New Project Folder"},
        {"[install.ini]\r\nName=Cabs\r\n", L"Cabs", L"C:\\Kit\\Cabs"},
        {"[install.ini]\r\nName=\r\nAuthor=J. Doe\r\n", L"", L"C:\\Kit\\New Project Folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no install.ini");
        std::filesystem::remove_all(s->host(L"C:\\Kit\\New Project Folder"));
        if (c.ini) writeFile(L"C:\\Kit\\New Project Folder\\install.ini", c.ini);
        newProcess();
        std::wstring name, folder, state;
        s->onForm(page0, [&](ui::Form&) {
            name = frmARNew0->txtPackage.text();
            folder = frmARNew0->txtProject.text();
            state = Builder.PackageFolder;
            ui::endProgram();
        });
        s->run(Main);
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(state, c.folder);
    }
}

TEST_F(BuilderTest, NextCreatesTheFolderAndReplacesOnlyTheNameOfAnExistingDescriptor) {
    writeFile(L"C:\\Kit\\Cabs\\install.ini", "[install.ini]\r\nName=Old\r\nAuthor=J. Doe\r\n");
    writeFile(L"C:\\Kit\\Cabs\\old.ar", "kept");
    s->onForm(page0, [](ui::Form&) { passFolderPage(L"Cabs"); });
    thenQuit();
    runBuilder();
    EXPECT_EQ(ini(L"C:\\Kit\\Cabs\\install.ini", L"install.ini", L"Name"), L"Cabs");
    EXPECT_EQ(ini(L"C:\\Kit\\Cabs\\install.ini", L"install.ini", L"Author"), L"J. Doe");
    EXPECT_EQ(readFile(L"C:\\Kit\\Cabs\\old.ar"), "kept");
    EXPECT_EQ(s->transcript().back(), "end");
}

TEST_F(BuilderTest, ANameWithABackslashMakesASubfolderOfAnExistingFolder) {
    makeFolder(L"C:\\Kit\\a");
    s->onForm(page0, [](ui::Form&) { passFolderPage(L"a\\b"); });
    thenQuit();
    runBuilder();
    EXPECT_TRUE(folderExists(L"C:\\Kit\\a\\b"));
    EXPECT_EQ(ini(L"C:\\Kit\\a\\b\\install.ini", L"install.ini", L"Name"), L"a\\b");
}

// A folder typed by hand is where the package is built; a later change of the
// name derives the folder from the name again.
TEST_F(BuilderTest, AFolderTypedByHandBecomesThePackageFolder) {
    std::wstring afterEdit, afterRename;
    s->onForm(page0, [&](ui::Form&) {
        FrmARNew0& p = *frmARNew0;
        typeInto(p.txtPackage, L"Cabs");
        typeInto(p.txtProject, L"C:\\Source\\Cab Package");
        afterEdit = Builder.PackageFolder;
        typeInto(p.txtPackage, L"Taxis");
        afterRename = Builder.PackageFolder;
        typeInto(p.txtProject, L"C:\\Source\\Cab Package");
        p.cmdNext.click();
        passDetailsPage();
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(afterEdit, L"C:\\Source\\Cab Package");
    EXPECT_EQ(afterRename, L"C:\\Kit\\Taxis");
    EXPECT_EQ(Builder.PackageFolder, L"C:\\Source\\Cab Package");
    EXPECT_EQ(ini(L"C:\\Source\\Cab Package\\install.ini", L"install.ini", L"Name"), L"Taxis");
    EXPECT_EQ(ini(L"C:\\Source\\Cab Package\\install.ini", L"install.ini", L"Author"), L"J. Doe");
    EXPECT_TRUE(fileExists(L"C:\\Source\\Cab Package\\readme.rtf"));
    EXPECT_FALSE(folderExists(L"C:\\Kit\\Taxis"));
}

// Every later page writes into the package folder, so Next explains why the
// folder cannot be made and stays on the page instead of going on without it.
TEST_F(BuilderTest, NextExplainsAFolderThatCannotBeCreatedAndStays) {
    writeFile(L"C:\\Kit\\Taken", "a file, not a folder");
    struct Case {
        const wchar_t* name;
        const wchar_t* why;  // part of the explanation
    } cases[] = {
        {L"missing\\Cabs", L"parent folder 'C:\\Kit\\missing' does not exist"},
        {L"Cabs?", L"cannot contain any of the characters / : * ? \" < > |"},
        {L"Cabs/Taxis", L"cannot contain"},
        {L"a:b", L"cannot contain"},
        {L"<Cabs>", L"cannot contain"},
        {L"\"Cabs\"", L"cannot contain"},
        {L"x|y", L"cannot contain"},
        {L"Tab\tName", L"cannot contain"},
        {L"CON", L"'CON' is reserved by Windows for a device"},
        {L"nul.txt", L"'nul.txt' is reserved"},
        {L"com1", L"reserved"},
        {L"LPT9", L"reserved"},
        {L"COM0", L"reserved"},
        {L"lpt\u00B2", L"reserved"},
        {L"CONOUT$", L"reserved"},
        {L"conin$.txt", L"reserved"},
        {L"Cabs.", L"cannot end with a dot or a blank"},
        {L"Cabs ", L"cannot end with a dot or a blank"},
        {L"Taken", L"a file has that name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.name));
        newProcess();
        bool stayed = false;
        s->onForm(page0, [&](ui::Form&) {
            typeInto(frmARNew0->txtPackage, L"x");  // so that deleting it is a change
            typeInto(frmARNew0->txtPackage, c.name);
            frmARNew0->cmdNext.click();
            stayed = page0() && frmARNew0->visible() && !page1();
            ui::endProgram();
        });
        s->answer(BoxAnswer::OK, c.why);
        s->run(Main);
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(stayed);
        ASSERT_EQ(s->boxes().size(), 1u);
        const ui::MessageBox& box = s->boxes()[0].box;
        EXPECT_EQ(box.title, L"Quillet IDK");
        EXPECT_EQ(box.icon, ui::BoxIcon::Warning);
        EXPECT_EQ(box.text.rfind(L"The package folder 'C:\\Kit\\" + std::wstring(c.name) +
                                     L"' could not be created.\r\n",
                                 0),
                  0u)
            << text::toUtf8(box.text);
    }
    EXPECT_FALSE(folderExists(L"C:\\Kit\\missing"));
    EXPECT_FALSE(folderExists(L"C:\\Kit\\CON"));
}

// A package without a name would install as '' and be built in whatever folder
// the box names, so Next asks for the name first, on a fresh start as well as
// after the name was deleted; nothing is created or written.
TEST_F(BuilderTest, NextWithoutANameAsksForItAndStays) {
    for (bool typedThenDeleted : {false, true}) {
        SCOPED_TRACE(typedThenDeleted ? "name deleted" : "fresh start");
        newProcess();
        bool stayed = false;
        s->onForm(page0, [&](ui::Form&) {
            if (typedThenDeleted) {
                typeInto(frmARNew0->txtPackage, L"Cabs");
                typeInto(frmARNew0->txtPackage, L"");
            }
            frmARNew0->cmdNext.click();
            stayed = page0() && frmARNew0->visible() && !page1();
            ui::endProgram();
        });
        s->answer(BoxAnswer::OK, L"The package needs a name: type it into the Package Name box.");
        s->run(Main);
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(stayed);
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet IDK");
        EXPECT_EQ(s->boxes()[0].box.icon, ui::BoxIcon::Warning);
    }
    EXPECT_FALSE(folderExists(L"C:\\Kit\\New Project Folder"));
    EXPECT_FALSE(folderExists(L"C:\\Kit\\Cabs"));
}

// A folder typed by hand is that folder, also with a closing "\" and when the
// ANSI code page cannot hold its name; one without a drive, or a drive's root, is
// refused with the reason.
TEST_F(BuilderTest, ATypedFolderIsTheFolderItNamesOrIsRefusedWithTheReason) {
    struct Case {
        const wchar_t* typed;
        const wchar_t* folder;  // where the package is built; null: refused
        const wchar_t* why;
    } cases[] = {
        {L"C:\\Source\\Cab Package\\", L"C:\\Source\\Cab Package", nullptr},
        {L"C:\\Source\\Cab Package\\\\", L"C:\\Source\\Cab Package", nullptr},
        {L"C:\\\u041f\u0430\u043a\u0435\u0442", L"C:\\\u041f\u0430\u043a\u0435\u0442", nullptr},
        {L"C:\\\uff50\uff4b\uff47\\", L"C:\\\uff50\uff4b\uff47", nullptr},
        {L"Cabs", nullptr, L"must be a full path"},
        {L"C:\\", nullptr, L"A drive's root cannot be the package folder"},
        {L"C:\\\\", nullptr, L"A drive's root cannot be the package folder"},
    };
    makeFolder(L"C:\\pkg");
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.typed));
        newProcess();
        bool wentOn = false;
        s->onForm(page0, [&](ui::Form&) {
            typeInto(frmARNew0->txtPackage, L"Cabs");
            typeInto(frmARNew0->txtProject, c.typed);
            frmARNew0->cmdNext.click();
            wentOn = page1() != nullptr;
            ui::endProgram();
        });
        if (c.why) s->answer(BoxAnswer::OK, c.why);
        s->run(Main);
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(s->boxes().size(), c.why ? 1u : 0u);
        EXPECT_EQ(wentOn, c.folder != nullptr);
        if (!c.folder) continue;
        EXPECT_EQ(Builder.PackageFolder, c.folder);
        EXPECT_EQ(ini(std::wstring(c.folder) + L"\\install.ini", L"install.ini", L"Name"), L"Cabs");
    }
    EXPECT_FALSE(fileExists(L"C:\\pkg\\install.ini"));
    EXPECT_FALSE(fileExists(L"C:\\install.ini"));
}

}  // namespace

namespace {

// Next opens the details page; a window the system cannot make ends the builder
// through the error report, as every window of the builder does.
TEST_F(BuilderTest, NextToAWindowThatCannotBeOpenedEndsInTheErrorReport) {
    s->failWindow("frmARNew1");
    s->onForm(page0, [](ui::Form&) {
        typeInto(frmARNew0->txtPackage, L"Cabs");
        frmARNew0->cmdNext.click();
        ADD_FAILURE() << "the builder went on without its window";
    });
    s->answer(ui::BoxAnswer::OK, L"could not be opened");
    runBuilder();
    ASSERT_EQ(s->boxes().size(), 1u);
    EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 31100");
    EXPECT_EQ(s->transcript().back(), "end");
}

}  // namespace
