/*
 * Furnishes the disk and the empty builder state that the scenario tests start from, and walks the
 * wizard for them. The window accessors return what ifLoaded() gives, so a step can wait for a
 * page or check that it has closed. The page helpers act on the same global forms that
 * startProcess resets, and they check the next page before returning. toFilesPage chains three of
 * them in wizard order, and addFiles builds on pickFiles.
 */
#include "builder_fixture.h"

#include "common/INIFuncs.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARAddARFiles.h"
#include "packsmith/frmARCreate.h"
#include "packsmith/frmARDone.h"
#include "packsmith/frmARNew0.h"
#include "packsmith/frmARNew1.h"
#include "packsmith/frmARNew2.h"
#include "packsmith/frmARNew3.h"
#include "packsmith/frmARReadmeLocation.h"

ui::Form* page0() {
    return frmARNew0.ifLoaded();
}
ui::Form* page1() {
    return frmARNew1.ifLoaded();
}
ui::Form* readmeWindow() {
    return frmARReadmeLocation.ifLoaded();
}
ui::Form* page2() {
    return frmARNew2.ifLoaded();
}
ui::Form* page3() {
    return frmARNew3.ifLoaded();
}
ui::Form* collectionWindow() {
    return frmARAddARFiles.ifLoaded();
}
ui::Form* createPage() {
    return frmARCreate.ifLoaded();
}
ui::Form* donePage() {
    return frmARDone.ifLoaded();
}

std::string installerProgram() {
    std::string b(1024, '\0');
    // Stores the low byte first, as PE headers do: put(0, 0x5a4d, 2) writes 0x4d, 'M', and then
    // 0x5a, 'Z'.
    auto put = [&b](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) b[at + size_t(i)] = char(value >> (8 * i));
    };
    // The optional header follows the 4-byte signature and the 20-byte file header, so it starts
    // at 88. Its 96 bytes of fixed fields and 16 directories of 8 bytes make 224, which puts the
    // section header at 312, below the data at 512.
    const size_t pe = 0x40, optional = pe + 24, optionalSize = 96 + 16 * 8;
    put(0, 0x5a4d, 2);  // "MZ"
    put(0x3c, pe, 4);
    put(pe, 0x4550, 4);     // "PE\0\0"
    put(pe + 4, 0x14c, 2);  // i386
    put(pe + 6, 1, 2);      // one section
    put(pe + 20, optionalSize, 2);
    put(optional, 0x10b, 2);       // PE32
    put(optional + 60, 0x200, 4);  // the headers' size
    put(optional + 92, 16, 4);     // data directories
    const size_t section = optional + optionalSize;
    b.replace(section, 5, ".text");
    // 512 bytes from offset 512 end exactly at the string's 1,024 bytes, so these two numbers and
    // the string's length must change together.
    put(section + 16, 0x200, 4);  // its data's size
    put(section + 20, 0x200, 4);  // and where it starts
    // The text is exactly 17 characters long, so the replacement keeps the image's length.
    b.replace(0x200, 17, "installer program");
    return b;
}

void BuilderTest::startProcess() {
    s->mapDrive(L'C', root, L"SYSTEM");
    s->setExeFolder(Kit);
    s->setCurrentFolder(Kit);
    // These are globals and outlive a session, so a second process within one test would otherwise
    // start with the pages and the file count of the first.
    Builder = BuilderState{};
    FrmARAddARFiles::PackageFileCount = 0;
    frmARNew0.reset();
    frmARNew1.reset();
    frmARReadmeLocation.reset();
    frmARNew2.reset();
    frmARNew3.reset();
    frmARAddARFiles.reset();
    frmARCreate.reset();
    frmARDone.reset();
}

void BuilderTest::furnishMachine() {
    writeFile(L"C:\\Kit\\Redist\\setup.exe", installerProgram());
    writeFile(L"C:\\Kit\\filecopy.avi", "RIFF clip");
    writeFile(L"C:\\Source\\readme.rtf", "{\\rtf1 Read me}");
    writeFile(L"C:\\Source\\readme.txt", "Read me");
    writeFile(L"C:\\Source\\notes.doc", "not offered");
    writeFile(L"C:\\Source\\cabs.ar", std::string(10, 'a'));
    writeFile(L"C:\\Source\\cabs_sound.ar", std::string(25, 'b'));
    writeFile(L"C:\\Source\\taxi.ar", std::string(3, 'c'));
    writeFile(L"C:\\Source\\More\\cabs.ar", std::string(7, 'd'));
}

void BuilderTest::runBuilder() {
    s->run(Main);
    EXPECT_EQ(s->failure(), "") << s->transcriptText();
    EXPECT_TRUE(s->ended());
    // A step whose condition never came true leaves its checks unrun, which a normal end alone
    // would not reveal.
    EXPECT_TRUE(s->scriptDone()) << "stopped at: " << s->pendingStep();
}

void BuilderTest::thenQuit() {
    // Add lets events run while it copies; the author leaves only after it.
    s->when(
        "quit", [] { return createPage() == nullptr; }, [] { ui::endProgram(); });
}

std::wstring BuilderTest::ini(const std::wstring& path, const std::wstring& section,
                              const std::wstring& key) {
    // The default tells a missing key from one that is present but empty.
    return ReadIniString(path, section, key, L"<none>");
}

void passFolderPage(const std::wstring& name) {
    typeInto(frmARNew0->txtPackage, name);
    // A failed ASSERT returns from this helper only; the calling step carries on.
    ASSERT_TRUE(frmARNew0->cmdNext.click());
    ASSERT_NE(page1(), nullptr);
}

void passDetailsPage() {
    FrmARNew1& p = *frmARNew1;
    typeInto(p.txtCopyright, L"Free for personal use");
    typeInto(p.txtAName, L"J. Doe");
    typeInto(p.txtAWWW, L"www.example.org/cabs");
    typeInto(p.txtAEmail, L"jdoe@example.org");
    ASSERT_TRUE(p.cmdBrowse.click());
    FrmARReadmeLocation& w = *frmARReadmeLocation;
    openFolder(w.Dir1, L"C:\\Source");
    selectFile(w.File1, L"readme.rtf");
    ASSERT_TRUE(w.cmdNext.click());
    ASSERT_EQ(readmeWindow(), nullptr);
    ASSERT_TRUE(p.cmdNext.click());
    ASSERT_NE(page2(), nullptr);
}

void passOptionsPage() {
    FrmARNew2& p = *frmARNew2;
    // The delay box is left alone and keeps its 30.
    ASSERT_TRUE(p.optPGBDisplay0.click());
    ASSERT_TRUE(p.optMMV1.click());
    ASSERT_TRUE(p.cmdNext.click());
    ASSERT_NE(page3(), nullptr);
}

void toFilesPage() {
    passFolderPage(L"Cabs");
    passDetailsPage();
    passOptionsPage();
}

void pickFiles(const std::vector<std::wstring>& names, const std::wstring& folder) {
    // The window stays open afterwards, so a test can read its list or remove a source file before
    // Add.
    ASSERT_TRUE(frmARNew3->cmdAddAR.click());
    FrmARAddARFiles& w = *frmARAddARFiles;
    openFolder(w.Dir1, folder);
    for (const std::wstring& n : names) pickFile(w.File1, n);
}

void addFiles(const std::vector<std::wstring>& names, const std::wstring& folder) {
    pickFiles(names, folder);
    ASSERT_TRUE(frmARAddARFiles->cmdNext.click());
    ASSERT_EQ(collectionWindow(), nullptr);
}
