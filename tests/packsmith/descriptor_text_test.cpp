// Texts that install.ini cannot hold: it is 8-bit text in the ANSI code page,
// so a character outside it would come back as another one (or the descriptor
// would not be written at all). Each page refuses such a text where it is typed
// or picked, names the character, and stays. The builder's scratch file temp.ini
// is UTF-16 text and holds any path.
#include "archive_reader.h"
#include "builder_fixture.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARAddARFiles.h"
#include "packsmith/frmARNew0.h"
#include "packsmith/frmARNew1.h"
#include "packsmith/frmARNew2.h"
#include "packsmith/frmARNew3.h"
#include "packsmith/frmARReadmeLocation.h"
#include "platform/text.h"

namespace {

using ui::BoxAnswer;

// The first letter looks like a Latin T but is U+0422, the character the refusals below must name.
const std::wstring Taxi = L"\u0422\u0430\u043a\u0441\u0456";        // Cyrillic
const std::wstring Readme = L"\u0440\u0438\u0434\u043c\u0438.rtf";  // Cyrillic
// Where the package called Cabs is made when only its name is typed on the first page.
const std::wstring Pkg = L"C:\\Kit\\Cabs";

// The one box the refusal shows.
void expectRefusal(headless::Session& session, const std::wstring& what, const std::wstring& value,
                   const std::wstring& character, const std::wstring& code, bool picked = false) {
    // Guards the index below, and makes a second box an error: one refused text must give one
    // message. Callers that loop therefore start a new process for each case.
    ASSERT_EQ(session.boxes().size(), 1u);
    const ui::MessageBox& box = session.boxes()[0].box;
    EXPECT_EQ(box.title, L"Quillet IDK");
    EXPECT_EQ(box.icon, ui::BoxIcon::Warning);
    // The whole text is compared, so any change of wording in the message has to be made here too.
    // The advice at its end depends on picked: a typed text can be typed again, while a file's
    // name has to be changed on the disk first.
    EXPECT_EQ(box.text, what + L" '" + value + L"' contains the character '" + character + L"' (" +
                            code +
                            L"), which the package's settings cannot hold: install.ini is "
                            L"written in the code page of this computer, and it has no such "
                            L"character.\r\n" +
                            (picked ? L"Rename the file or folder whose name holds it, using only "
                                      L"characters of this computer's code page (or move the file "
                                      L"into another folder), and pick the file again."
                                    : L"Please use other characters."));
}

TEST_F(BuilderTest, APackageNameOutsideTheCodePageIsRefusedBeforeTheFolderIsMade) {
    struct Case {
        std::wstring name;
        // The first character that does not fit, and the way the message writes its code. In the
        // second name the five characters before the snowman pass, so the search cannot stop at
        // the start of the text.
        std::wstring character, code;
    } cases[] = {
        {Taxi, L"\u0422", L"U+0422"},
        {L"Cabs \u2603", L"\u2603", L"U+2603"},
        {L"\uff50\uff4b\uff47", L"\uff50", L"U+FF50"},  // not taken as its look-alike pkg
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.name));
        newProcess();
        bool stayed = false;
        s->onForm(page0, [&](ui::Form&) {
            typeInto(frmARNew0->txtPackage, c.name);
            frmARNew0->cmdNext.click();
            // Read before the builder ends: the first page must still be loaded and the second
            // must not have been.
            stayed = page0() && !page1();
            ui::endProgram();
        });
        s->answer(BoxAnswer::OK);
        s->run(Main);
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(stayed);
        expectRefusal(*s, L"The package name", c.name, c.character, c.code);
        // The check has to come before the folder is created, or a refused name would leave an
        // empty folder behind.
        EXPECT_FALSE(folderExists(L"C:\\Kit\\" + c.name));
    }
}

// Nothing of the page is written until every box can be.
TEST_F(BuilderTest, AnAuthorDetailOutsideTheCodePageIsRefusedAndNothingIsWritten) {
    struct Case {
        const wchar_t* what;
        // A pointer to member, so that each case can name its box before the form exists; it is
        // applied to the loaded page with p.*c.box.
        ui::TextBox FrmARNew1::*box;
    } cases[] = {
        {L"The copyright", &FrmARNew1::txtCopyright},
        {L"The author's name", &FrmARNew1::txtAName},
        {L"The web site", &FrmARNew1::txtAWWW},
        {L"The email address", &FrmARNew1::txtAEmail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.what));
        newProcess();
        // A new process keeps the disk, so the folder from the case before is removed to keep its
        // INI files out of this one.
        std::filesystem::remove_all(s->host(Pkg));
        bool stayed = false;
        s->onForm(page0, [&](ui::Form&) {
            passFolderPage(L"Cabs");
            FrmARNew1& p = *frmARNew1;
            // All four boxes get a text that fits and then one is replaced, so the refusal can
            // only come from the box under test.
            for (ui::TextBox* b : {&p.txtCopyright, &p.txtAName, &p.txtAWWW, &p.txtAEmail}) {
                typeInto(*b, L"plain");
            }
            typeInto(p.*c.box, L"J. " + Taxi);
            p.cmdNext.click();
            // A loaded page may be hidden behind the next one, so visible() is checked as well.
            stayed = page1() && p.visible() && !page2();
            ui::endProgram();
        });
        s->answer(BoxAnswer::OK);
        s->run(Main);
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(stayed);
        expectRefusal(*s, c.what, L"J. " + Taxi, L"\u0422", L"U+0422");
        // The three boxes with plain text must be missing too. Saving each box as it is checked
        // would fail here: with the email address refused, the other three would already be in the
        // file.
        for (const wchar_t* key : {L"Copyright", L"Author", L"WWW", L"AuthEmail", L"Readme"}) {
            EXPECT_EQ(ini(Pkg + L"\\install.ini", L"install.ini", key), L"<none>");
        }
    }
}

TEST_F(BuilderTest, AReadmeNamedOutsideTheCodePageIsNotTaken) {
    writeFile(L"C:\\Source\\" + Readme, "{\\rtf1 Read me}");
    bool kept = false;
    s->onForm(page0, [&](ui::Form&) {
        passFolderPage(L"Cabs");
        frmARNew1->cmdBrowse.click();
        FrmARReadmeLocation& w = *frmARReadmeLocation;
        openFolder(w.Dir1, L"C:\\Source");
        selectFile(w.File1, Readme);
        w.cmdNext.click();
        // A refused readme leaves the locating window open for another choice and does not reach
        // the box on the details page.
        kept = readmeWindow() != nullptr && frmARNew1->txtReadme.text().empty();
        w.pressEscape();
    });
    s->answer(BoxAnswer::OK);
    thenQuit();
    runBuilder();
    EXPECT_TRUE(kept);
    // The last argument asks for the advice to rename the file, as this text was picked and not
    // typed.
    expectRefusal(*s, L"The readme file name", Readme, L"\u0440", L"U+0440", true);
    // Neither the copy nor the entry in temp.ini may exist, although temp.ini could hold the name:
    // the refusal comes before both.
    EXPECT_FALSE(fileExists(Pkg + L"\\" + Readme));
    EXPECT_EQ(ini(Pkg + L"\\temp.ini", L"install.ini", L"Readme"), L"<none>");
}

TEST_F(BuilderTest, AReadmeDelayOutsideTheCodePageIsRefused) {
    bool stayed = false;
    s->onForm(page0, [&](ui::Form&) {
        passFolderPage(L"Cabs");
        passDetailsPage();
        FrmARNew2& p = *frmARNew2;
        p.optMMV1.click();
        // These are the digits 2 and 0 of another script, so the text is refused for its
        // characters even though it reads as a number.
        typeInto(p.txtReadmeDelay, L"\u0662\u0660");  // Arabic-Indic digits
        p.cmdNext.click();
        stayed = page2() && p.visible() && !page3();
    });
    s->answer(BoxAnswer::OK);
    thenQuit();
    runBuilder();
    EXPECT_TRUE(stayed);
    expectRefusal(*s, L"The readme delay", L"\u0662\u0660", L"\u0662", L"U+0662");
    // The missing Timer shows that the delay was not saved in some altered form before the page
    // refused it.
    EXPECT_EQ(ini(Pkg + L"\\install.ini", L"install.ini", L"Timer"), L"<none>");
}

// The descriptor records the name, which the code page must hold: a file named
// outside it is not picked.
TEST_F(BuilderTest, AnArFileNamedOutsideTheCodePageIsNotPicked) {
    const std::wstring named = L"C:\\Source\\" + Taxi + L".ar";
    writeFile(named, "x");
    std::wstring amount;
    s->onForm(page0, [&](ui::Form&) {
        toFilesPage();
        frmARNew3->cmdAddAR.click();
        FrmARAddARFiles& w = *frmARAddARFiles;
        openFolder(w.Dir1, L"C:\\Source");
        pickFile(w.File1, Taxi + L".ar");
        // The count and the list must both be unchanged, as a refused pick may not use up a
        // number: the next good one has to become File1.
        amount = w.lblAmount.caption();
        EXPECT_TRUE(w.lstFile.items().empty());
    });
    s->answer(BoxAnswer::OK);
    thenQuit();
    runBuilder();
    EXPECT_EQ(amount, L"Amount of files in package: 0");
    expectRefusal(*s, L"The name of the .AR file", Taxi + L".ar", L"\u0422", L"U+0422", true);
    // Both files are checked because a pick writes to both. An entry in temp.ini alone would put
    // the paths out of step with the names.
    EXPECT_EQ(ini(Pkg + L"\\install.ini", L"Files", L"File1"), L"<none>");
    EXPECT_EQ(ini(Pkg + L"\\temp.ini", L"Files", L"File1"), L"<none>");
}

// The scratch file holds the whole path in UTF-16, so a file in a folder named
// outside the code page (or of letters beyond the first 65,536) is picked,
// copied and packed like any other.
TEST_F(BuilderTest, AnArFileInAFolderNamedOutsideTheCodePageReachesThePackage) {
    // The second folder ends in U+1F695, which UTF-16 stores as two units, so a path cut or
    // converted unit by unit would show up here.
    const std::wstring folders[] = {L"C:\\Source\\\u041f\u0430\u043a\u0435\u0442",
                                    L"C:\\Source\\" + Taxi + L" \U0001F695"};
    for (const std::wstring& folder : folders) {
        SCOPED_TRACE(text::toUtf8(folder));
        newProcess();
        writeFile(folder + L"\\cabs.ar", "cabs from far away");
        std::vector<std::wstring> listed;
        s->onForm(page0, [&](ui::Form&) {
            toFilesPage();
            pickFiles({L"cabs.ar"}, folder);
            listed = frmARAddARFiles->lstFile.items();
            // The asserts stop the step at the first page that does not come, before later lines
            // use a window that is not there.
            ASSERT_TRUE(frmARAddARFiles->cmdNext.click());
            ASSERT_TRUE(frmARNew3->cmdNext.click());
            ASSERT_NE(donePage(), nullptr);
        });
        thenQuit();
        runBuilder();
        EXPECT_TRUE(s->boxes().empty());
        EXPECT_EQ(listed, (std::vector<std::wstring>{folder + L"\\cabs.ar"}));
        // The bytes FF FE are the byte order mark of little-endian UTF-16.
        EXPECT_EQ(readFile(Pkg + L"\\temp.ini").substr(0, 2), "\xff\xfe");
        EXPECT_EQ(ini(Pkg + L"\\temp.ini", L"Files", L"File1"), folder + L"\\cabs.ar");
        EXPECT_EQ(ini(Pkg + L"\\temp.ini", L"install.ini", L"Readme"), L"readme.rtf");
        EXPECT_EQ(ini(Pkg + L"\\install.ini", L"Files", L"File1"), L"cabs.ar");
        EXPECT_EQ(ini(Pkg + L"\\install.ini", L"install.ini", L"TotalFiles"), L"1");
        // In UTF-16 each plain Latin letter carries a zero byte, so a file without any is still
        // 8-bit text. The descriptor must not follow temp.ini into UTF-16.
        EXPECT_EQ(readFile(Pkg + L"\\install.ini").find('\0'), std::string::npos);
        EXPECT_EQ(readFile(Pkg + L"\\cabs.ar"), "cabs from far away");
        // Reads the archive out of the finished program file. The .ar file is its third entry,
        // after two others, so the count is asserted before the index is used.
        std::vector<ZipFile> files = readZip(readFile(L"C:\\Kit\\Cabs.exe"));
        ASSERT_EQ(files.size(), 3u);
        EXPECT_EQ(files[2].name, "cabs.ar");
        EXPECT_EQ(files[2].data, "cabs from far away");
    }
}

// A scratch file an older builder left in 8-bit text still reads, and is
// written again in UTF-16 at the first write, keeping what it held.
TEST_F(BuilderTest, AnOlderBuildersScratchFileIsKeptAndMadeUtf16) {
    const std::wstring folder = L"C:\\Source\\" + Taxi;
    writeFile(folder + L"\\taxi.ar", "taxi");
    // The byte E9 is é in the code page. Read as UTF-8 it would be invalid here, so this entry
    // shows how the old file is decoded.
    writeFile(Pkg + L"\\temp.ini",
              "[install.ini]\r\nReadme=old.rtf\r\n[Files]\r\nFile1=C:\\Source\\cabs.ar\r\n"
              "File2=C:\\Caf\xe9\\taxi.ar\r\n");
    std::wstring before;
    s->onForm(page0, [&](ui::Form&) {
        passFolderPage(L"Cabs");
        // Read before the details and the pick are entered, to show that the old entry is
        // understood as it stands.
        before = ini(Pkg + L"\\temp.ini", L"Files", L"File2");
        passDetailsPage();
        passOptionsPage();
        pickFiles({L"taxi.ar"}, folder);
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(before, L"C:\\Caf\u00e9\\taxi.ar");
    EXPECT_EQ(readFile(Pkg + L"\\temp.ini").substr(0, 2), "\xff\xfe");
    // The three entries show the two outcomes: the single pick replaces File1 and the details page
    // replaces Readme, while File2, which nothing touched, survives the change of encoding with
    // its é intact.
    EXPECT_EQ(ini(Pkg + L"\\temp.ini", L"Files", L"File1"), folder + L"\\taxi.ar");
    EXPECT_EQ(ini(Pkg + L"\\temp.ini", L"Files", L"File2"), L"C:\\Caf\u00e9\\taxi.ar");
    EXPECT_EQ(ini(Pkg + L"\\temp.ini", L"install.ini", L"Readme"), L"readme.rtf");
}

// A package folder named outside the code page holds a whole package whose
// texts the code page holds.
TEST_F(BuilderTest, APackageFolderOutsideTheCodePageGetsTheWholePackage) {
    const std::wstring folder = L"C:\\" + Taxi;
    s->onForm(page0, [&](ui::Form&) {
        // The é lies outside ASCII but inside the code page, so the name is accepted. The test for
        // a text is whether the code page holds it, not whether it is plain ASCII.
        typeInto(frmARNew0->txtPackage, L"Caf\u00e9 Cabs");
        // The folder is typed on its own here, so it differs from the package name; passFolderPage
        // types only the name and cannot be used.
        typeInto(frmARNew0->txtProject, folder);
        frmARNew0->cmdNext.click();
        passDetailsPage();
        passOptionsPage();
        addFiles({L"cabs.ar"});
    });
    thenQuit();
    runBuilder();
    EXPECT_EQ(ini(folder + L"\\install.ini", L"install.ini", L"Name"), L"Caf\u00e9 Cabs");
    EXPECT_EQ(ini(folder + L"\\install.ini", L"install.ini", L"Readme"), L"readme.rtf");
    EXPECT_EQ(ini(folder + L"\\install.ini", L"Files", L"File1"), L"cabs.ar");
    // Only the source path goes into temp.ini, and the descriptor holds bare names, so the
    // folder's own Cyrillic name is in neither of the entries checked here.
    EXPECT_EQ(ini(folder + L"\\temp.ini", L"Files", L"File1"), L"C:\\Source\\cabs.ar");
    EXPECT_EQ(readFile(folder + L"\\cabs.ar"), std::string(10, 'a'));
    EXPECT_EQ(readFile(folder + L"\\readme.rtf"), "{\\rtf1 Read me}");
}

}  // namespace
