// The shared services of both programs: the INI routines, the error report, the
// page table of the wizard frame and the progress-bar style rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "common/ErrorReport.h"
#include "common/INIFuncs.h"
#include "common/ProgressStyle.h"
#include "common/WizardPage.h"
#include "platform/headless/harness.h"
#include "platform/program.h"
#include "platform/text.h"
#include "quillet/BuildSettings.h"

namespace {

namespace fs = std::filesystem;

// Drive C: on a fresh temporary folder of this test process (runs of the suite
// side by side never share one), with C:\Pkg in it.
class OnDriveC : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / "quillet-common-tests" /
               (std::string(info->name()) + "." + std::to_string(getpid()));
        fs::remove_all(root);
        s.mapDrive(L'C', root);
        fs::create_directories(s.host(L"C:\\Pkg"));
    }
    void TearDown() override { fs::remove_all(root); }
    void writeFile(const std::wstring& path, const std::string& bytes) {
        std::ofstream(s.host(path), std::ios::binary) << bytes;
    }
    headless::Session s;
    fs::path root;
    const std::wstring ini = L"C:\\Pkg\\install.ini";
};

using IniFuncs = OnDriveC;

TEST_F(IniFuncs, ReadsTextAndNumbersAsThePackagesDescribeThem) {
    std::string longValue(300, 'x');
    longValue[253] = 'E';  // the last character that is kept
    writeFile(ini, "[install.ini]\r\nName=Downtown Cabs\r\nLong=" + longValue +
                       "\r\nQuoted=\"a b\"\r\nPadded=   spaced out   \r\nTotalFiles= 2\r\n"
                       "Mixed=12abc\r\nWord=abc\r\nEmpty=\r\n[ProgressBar]\r\nSmooth=True\r\n");
    struct TextCase {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* def;
        std::wstring expected;
    } texts[] = {
        {L"install.ini", L"Name", L"", L"Downtown Cabs"},
        {L"INSTALL.INI", L"name", L"", L"Downtown Cabs"},
        {L"Install.Ini", L"NAME", L"", L"Downtown Cabs"},
        {L"install.ini", L"Long", L"", std::wstring(253, L'x') + L"E"},
        {L"install.ini", L"Quoted", L"", L"a b"},
        {L"install.ini", L"Padded", L"", L"spaced out"},
        {L"install.ini", L"Missing", L"fallback", L"fallback"},
        {L"install.ini", L"Empty", L"fallback", L""},
        {L"progressbar", L"smooth", L"False", L"True"},
        {L"Other", L"Name", L"", L""},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(text::toUtf8(std::wstring(c.section) + L"/" + c.key));
        EXPECT_EQ(ReadIniString(ini, c.section, c.key, c.def), c.expected);
        EXPECT_EQ(IniSection(ini, c.section).ReadString(c.key, c.def), c.expected);
    }
    struct NumberCase {
        const wchar_t* key;
        int16_t def;
        int32_t expected;
    } numbers[] = {
        {L"TotalFiles", 0, 2}, {L"Mixed", 0, 12},  {L"Word", 0, 0},
        {L"Empty", 0, 0},      {L"Missing", 0, 0}, {L"Missing", 7, 7},
    };
    for (const NumberCase& c : numbers) {
        EXPECT_EQ(ReadIniInt(ini, L"install.ini", c.key, c.def), c.expected) << text::toUtf8(c.key);
    }
}

// A package's Files read once, as each of its keys reads alone: the first of two
// lines of a name wins (a line without "=" too), File010 is not File10, and a
// second Files section is never read. What the file says afterwards is not seen.
TEST_F(IniFuncs, ASectionReadOnceGivesEachKeyAsReadIniStringDoes) {
    writeFile(ini,
              "[install.ini]\r\nTotalFiles=6\r\n[Files]\r\nFile1=first.ar\r\nfile1=second.ar\r\n"
              "File010=zero ten.ar\r\nFile10=ten.ar\r\n  File2  =  \"quoted.ar\"  \r\n"
              "File3\r\nFile3=hidden.ar\r\n; File4=comment.ar\r\nFile5=\r\n\r\n[files]\r\n"
              "File4=second section.ar\r\nFile6=six.ar\r\n");
    const struct {
        const wchar_t* key;
        std::wstring expected;
    } cases[] = {
        {L"File1", L"first.ar"},      {L"FILE1", L"first.ar"},     {L"File10", L"ten.ar"},
        {L"File010", L"zero ten.ar"}, {L"File2", L"quoted.ar"},    {L"File3", L"none"},
        {L"File4", L"none"},          {L"; File4", L"comment.ar"}, {L"File5", L""},
        {L"File6", L"none"},          {L" File1 ", L"first.ar"},   {L"File01", L"none"},
    };
    const IniSection files(ini, L"Files");
    writeFile(ini, "[Files]\r\nFile1=changed.ar\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.key));
        EXPECT_EQ(files.ReadString(c.key, L"none"), c.expected);
    }
    EXPECT_EQ(ReadIniString(ini, L"Files", L"File1", L""), L"changed.ar");
    EXPECT_EQ(IniSection(ini, L"Files").ReadString(L"File1", L""), L"changed.ar");
    EXPECT_EQ(IniSection(L"C:\\Pkg\\absent.ini", L"Files").ReadString(L"File1", L"d"), L"d");
}

// A package packed into setup.exe is read from memory: every read of the path
// held gives what the same bytes in a file give, and a file of that path is not
// read. Text forms, quotes, cuts, numbers, missing keys and sections.
TEST_F(IniFuncs, BytesHeldInMemoryReadAsTheSameBytesInAFile) {
    const std::wstring held = L"C:\\Pkg\\setup.exe\\install.ini";
    const std::string contents[] = {
        "[install.ini]\r\nName=Downtown Cabs\r\nname=second\r\nQuoted='a b'\r\nLong=" +
            std::string(300, 'y') +
            "\r\nTotalFiles= 2\r\nHex=0x1F\r\nNeg=-40000\r\n"
            "Cut=" +
            std::string(28, '1') + "99\r\nPlus=+7x\r\nEmpty=\r\n[Files]\r\nFile1=a.ar\r\n",
        "\xef\xbb\xbf[install.ini]\r\nName=\xd0\x9f\xd0\xb0\xd0\xba\r\nTotalFiles=3\n",
        std::string("\xff\xfe[\0i\0]\0\r\0\n\0N\0=\0\x1f\x04\r\0\n\0", 22),
        "Name=before any section\r\n[install.ini\r\nName=x\r\n",
        "",
    };
    const wchar_t* keys[] = {L"Name", L"Quoted", L"Long",  L"TotalFiles", L"Hex",   L"Neg",
                             L"Cut",  L"Plus",   L"Empty", L"Missing",    L"File1", L"N"};
    const wchar_t* sections[] = {L"install.ini", L"Files", L"i", L"Other"};
    for (const std::string& content : contents) {
        SCOPED_TRACE(content.substr(0, 30));
        writeFile(ini, content);
        ReadIniFromBytes(held, content);
        for (const wchar_t* section : sections) {
            for (const wchar_t* key : keys) {
                SCOPED_TRACE(text::toUtf8(std::wstring(section) + L"/" + key));
                EXPECT_EQ(ReadIniString(held, section, key, L"d"),
                          ReadIniString(ini, section, key, L"d"));
                EXPECT_EQ(IniSection(held, section).ReadString(key, L"d"),
                          IniSection(ini, section).ReadString(key, L"d"));
                EXPECT_EQ(ReadIniInt(held, section, key, 9), ReadIniInt(ini, section, key, 9));
            }
        }
    }
    // Held, the bytes are read even where a file of that path says something else.
    writeFile(ini, "[install.ini]\r\nName=on the disk\r\n");
    ReadIniFromBytes(ini, "[install.ini]\r\nName=held\r\n");
    EXPECT_EQ(ReadIniString(ini, L"install.ini", L"Name", L""), L"held");
    ReadIniFromBytes({}, {});
    EXPECT_EQ(ReadIniString(ini, L"install.ini", L"Name", L""), L"on the disk");
}

TEST_F(IniFuncs, AMissingFileGivesEveryDefaultUnchanged) {
    const std::wstring none = L"C:\\Pkg\\absent.ini";
    EXPECT_EQ(ReadIniString(none, L"install.ini", L"Name", L""), L"");
    EXPECT_EQ(ReadIniString(none, L"ProgressBar", L"Smooth", L"False"), L"False");
    EXPECT_EQ(ReadIniInt(none, L"install.ini", L"TotalFiles", 0), 0);
    EXPECT_EQ(ReadIniInt(none, L"install.ini", L"TotalFiles", -5), -5);
    EXPECT_FALSE(fs::exists(s.host(none)));  // reading creates nothing
}

TEST_F(IniFuncs, ADefaultLongerThanTheBufferIsCutLikeAValue) {
    std::wstring def(300, L'd');
    EXPECT_EQ(ReadIniString(ini, L"install.ini", L"Name", def), std::wstring(254, L'd'));
}

TEST_F(IniFuncs, WritesReplaceLineBreaksByBlanksAndAreSeenByTheNextRead) {
    WriteIniString(ini, L"install.ini", L"Copyright", L"Line one\r\nLine two");
    WriteIniString(ini, L"install.ini", L"Author", L"CR\ralone, LF\nalone");
    WriteIniString(ini, L"Files", L"File1", L"cabs.ar");
    EXPECT_EQ(ReadIniString(ini, L"install.ini", L"Copyright", L""), L"Line one  Line two");
    EXPECT_EQ(ReadIniString(ini, L"install.ini", L"Author", L""), L"CR alone, LF alone");
    EXPECT_EQ(ReadIniString(ini, L"FILES", L"file1", L""), L"cabs.ar");

    WriteIniString(ini, L"INSTALL.INI", L"author", L"J. Doe");  // the same key, replaced
    EXPECT_EQ(ReadIniString(ini, L"install.ini", L"Author", L""), L"J. Doe");
    std::ifstream in(s.host(ini), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("alone"), std::string::npos);
    EXPECT_EQ(bytes.find("[INSTALL.INI]"), std::string::npos);  // no second section
}

TEST_F(IniFuncs, TextCrossesAsTheAnsiCodePage) {
    WriteIniString(ini, L"install.ini", L"Author", L"Jos\u00e9 M\u00fcller");
    EXPECT_EQ(ReadIniString(ini, L"install.ini", L"Author", L""), L"Jos\u00e9 M\u00fcller");
    std::ifstream in(s.host(ini), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("Jos\xe9 M\xfcller"), std::string::npos);
}

// The path crosses as wide text: a folder named outside the ANSI code page is
// that folder, and never a look-alike of it in the code page.
TEST_F(IniFuncs, AFolderNamedOutsideTheCodePageIsThatFolder) {
    fs::create_directories(s.host(L"C:\\pkg"));
    writeFile(L"C:\\pkg\\install.ini", "[install.ini]\r\nName=Other\r\n");
    for (const wchar_t* folder :
         {L"C:\\\u041f\u0430\u043a\u0435\u0442", L"C:\\\uff50\uff4b\uff47"}) {
        SCOPED_TRACE(text::toUtf8(folder));
        const std::wstring path = std::wstring(folder) + L"\\install.ini";
        fs::create_directories(s.host(folder));
        writeFile(path, "[install.ini]\r\nName=Caf\xe9 \x80\r\n");
        EXPECT_EQ(ReadIniString(path, L"install.ini", L"Name", L""), L"Caf\u00e9 \u20ac");
        WriteIniString(path, L"install.ini", L"Author", L"J. Doe");
        EXPECT_EQ(ReadIniString(path, L"install.ini", L"Author", L""), L"J. Doe");
    }
    EXPECT_EQ(ReadIniString(L"C:\\pkg\\install.ini", L"install.ini", L"Author", L"none"), L"none");
}

// The bytes of a literal that holds zeros, without its closing one.
template <std::size_t N>
std::string bytesOf(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// A file made Unicode holds any text: read, a new key written, a value outside
// the code page (and one beyond the first 65,536 characters) read back as it was
// written, in a file left in each form it may be found in. An 8-bit file keeps
// what it held; a file in UTF-16 or UTF-8 is left in its form.
TEST_F(IniFuncs, AFileMadeUnicodeHoldsAnyText) {
    const std::wstring path = L"C:\\Pkg\\temp.ini";
    const std::wstring far = L"C:\\\u041f\u0430\u043a\u0435\u0442\\\U0001F695 \uff50.ar";
    struct Case {
        const char* what;
        std::optional<std::string> start;  // none: no file
        std::string mark;                  // what the file starts with afterwards
        std::wstring kept;                 // File1 as it reads afterwards ("" none)
    } cases[] = {
        {"no file", std::nullopt, "\xff\xfe", L""},
        {"8-bit", "[Files]\r\nFile1=C:\\Caf\xe9 \x80.ar\r\n", "\xff\xfe",
         L"C:\\Caf\u00e9 \u20ac.ar"},
        {"UTF-16, little-endian",
         bytesOf("\xff\xfe[\0F\0i\0l\0e\0s\0]\0\r\0\n\0F\0i\0l\0e\0001\0=\0\x22\x04"), "\xff\xfe",
         L"\u0422"},
        {"UTF-16, big-endian",
         bytesOf("\xfe\xff\0[\0F\0i\0l\0e\0s\0]\0\r\0\n\0F\0i\0l\0e\0001\0=\x04\x22"), "\xfe\xff",
         L"\u0422"},
        {"UTF-8", "\xef\xbb\xbf[Files]\r\nFile1=\xd0\xa2\r\n", "\xef\xbb\xbf", L"\u0422"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(s.host(path));
        if (c.start) writeFile(path, *c.start);
        MakeIniUnicode(path);
        MakeIniUnicode(path);  // a second time changes nothing
        EXPECT_EQ(ReadIniString(path, L"Files", L"File1", L""), c.kept);
        WriteIniString(path, L"Files", L"File2", far);
        WriteIniString(path, L"install.ini", L"Readme", L"\u0440\u0438\u0434\u043c\u0438.rtf");
        EXPECT_EQ(ReadIniString(path, L"files", L"FILE2", L""), far);
        EXPECT_EQ(ReadIniString(path, L"install.ini", L"Readme", L""),
                  L"\u0440\u0438\u0434\u043c\u0438.rtf");
        EXPECT_EQ(ReadIniString(path, L"Files", L"File1", L""), c.kept);
        EXPECT_EQ(IniSection(path, L"Files").ReadString(L"File2", L""), far);
        std::ifstream in(s.host(path), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.substr(0, c.mark.size()), c.mark);
        if (c.mark == "\xff\xfe") {
            // The character beyond the first 65,536 as Windows writes it: two units.
            EXPECT_NE(bytes.find(std::string("\x3d\xd8\x95\xde \0", 6)), std::string::npos);
        }
    }
}

// A file whose folder does not exist is not made, and neither is its folder.
TEST_F(IniFuncs, AFileInAMissingFolderIsNotMadeUnicode) {
    MakeIniUnicode(L"C:\\Missing\\temp.ini");
    EXPECT_FALSE(fs::exists(s.host(L"C:\\Missing")));
}

// The last line sends the player to the page the build was configured with
// (QUILLET_ERROR_CODES_ADDRESS, quillet/BuildSettings.h), whatever it holds.
TEST(ErrorReport, ShowsTheSystemModalWarningWithFourLinesThenEnds) {
    headless::Session s;
    s.answer(ui::BoxAnswer::OK);
    s.run([] { ReportError(sys::Status::failure(53, L"File not found: 'C:\\Pkg\\readme.rtf'")); });

    EXPECT_EQ(s.failure(), "");
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.exitCode(), ExitErrorReport);
    ASSERT_EQ(s.boxes().size(), 1u);
    const ui::MessageBox& box = s.boxes()[0].box;
    EXPECT_EQ(box.title, L"Quillet Error 53");
    EXPECT_EQ(box.text,
              L"The following error has occured:\r\n"
              L"File not found: 'C:\\Pkg\\readme.rtf'\r\n"
              L"Error ID: 53\r\n"
              L"Please visit '" QUILLET_ERROR_CODES_ADDRESS L"' for more information.");
    EXPECT_EQ(ErrorCodesAddress, QUILLET_ERROR_CODES_ADDRESS);
    EXPECT_TRUE(box.systemModal);
    EXPECT_EQ(box.icon, ui::BoxIcon::Warning);
    EXPECT_EQ(box.buttons, ui::BoxButtons::OK);
    EXPECT_EQ(s.transcript().back(), "end");
}

// A batch file tells a damaged package (error 321) from every other report by
// the exit code: 5, where every other report ends with 2.
TEST(ErrorReport, ADamagedPackageEndsWithCode5) {
    for (int32_t number : {321, 53, 62, 75, 31001}) {
        SCOPED_TRACE(number);
        headless::Session s;
        s.answer(ui::BoxAnswer::OK);
        s.run([number] { ReportError(number, L"The package file 'cabs.ar' is damaged"); });
        EXPECT_EQ(s.failure(), "");
        EXPECT_EQ(s.exitCode(), number == 321 ? 5 : 2);
        ASSERT_EQ(s.boxes().size(), 1u);
        EXPECT_EQ(s.boxes()[0].box.title, L"Quillet Error " + text::dec(number));
    }
}

// Every page of both programs, with the state of its buttons when it is created.
// nullptr captions are the frame's standard ones.
TEST(PageTable, EveryPageHasItsBannerCaptionAndButtonStates) {
    using ui::MouseShape;
    struct Btn {
        const wchar_t* caption;
        bool enabled, visible;
    };
    struct Row {
        const char* page;
        const wchar_t* banner;
        Btn cancel, back, next;
        bool nextDefault, closeBox, icon;
        MouseShape mouse;
        const wchar_t* caption;
    };
    const Btn std_{L"&Cancel", true, true};
    const Btn back_{L"<< &Back", true, true};
    const Btn next_{L"&Next >>", true, true};
    const Btn cancelOff{L"&Cancel", false, true};
    const Btn backOff{L"<< &Back", false, true};
    const Btn nextOff{L"&Next >>", false, true};
    const Btn cancelGone{L"&Cancel", false, false};
    const Btn backGone{L"<< &Back", false, false};
    const Btn ok{L"&OK", true, true};
    const Btn about{L"&About", true, true};
    const wchar_t* Q = L"Quillet 2.0";
    const wchar_t* H = L"Quillet 2.0 Help";
    const MouseShape D = MouseShape::Default;
    const Row rows[] = {
        {"frmAR0", L"Loading Engine...", std_, backOff, nextOff, false, false, false,
         MouseShape::ArrowHourglass, Q},
        {"frmAR1", L"Welcome to the Quillet Wizard", std_, back_, next_, true, false, true, D, Q},
        {"frmARDetails", L"AR File Details", cancelGone, backGone, ok, true, true, true, D, Q},
        {"frmAR2", L"Visit Author's web site?", std_, back_, next_, true, false, true, D, Q},
        {"frmAR3", L"Where do you want to install?", std_, back_, next_, true, false, true, D, Q},
        {"frmAR4",
         L"Ready to Install",
         std_,
         back_,
         {L"&Install", true, true},
         true,
         false,
         true,
         D,
         Q},
        {"frmAR5a", L"Performing Requested Operations", cancelOff, backOff, nextOff, false, false,
         true, MouseShape::Hourglass, Q},
        {"frmAR6",
         L"Install Completed",
         cancelOff,
         backOff,
         {L"&Finish", true, true},
         true,
         true,
         true,
         D,
         Q},
        {"frmARSwitches", L"Supported Command Line Switches", cancelGone, about, ok, true, false,
         false, D, H},
        {"frmARBAT", L"Passing Switches (for a compiled package)", cancelGone, about, ok, true,
         false, false, D, H},
        {"frmARNew0", L"Create Package Folder", std_, backOff, next_, false, false, false, D, Q},
        {"frmARNew1", L"AR Package Details", std_, backOff, next_, false, false, false, D, Q},
        {"frmARReadmeLocation",
         L"Locate Readme File",
         std_,
         backOff,
         {L"&Open", true, true},
         false,
         false,
         false,
         D,
         Q},
        {"frmARNew2", L"Configure Quillet User Interface", std_, backOff, next_, false, false,
         false, D, Q},
        {"frmARNew3",
         L"Add .AR File(s)",
         std_,
         backOff,
         {L"&Create Setup", true, true},
         false,
         false,
         false,
         D,
         Q},
        {"frmARAddARFiles",
         L"Add .AR File(s)",
         std_,
         {L"&Help", true, true},
         {L"&Add", true, true},
         false,
         false,
         false,
         D,
         Q},
        {"frmARCreate", L"Creating Package", cancelOff, backOff, nextOff, false, false, false, D,
         Q},
        {"frmARDone",
         L"Creation Complete",
         cancelOff,
         backOff,
         {L"&Finish", true, true},
         false,
         false,
         false,
         D,
         Q},
    };
    headless::Session s;  // a backend for the forms to report to
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        WizardPage p(r.page);
        EXPECT_EQ(p.name(), r.page);
        EXPECT_EQ(p.caption(), r.caption);
        EXPECT_EQ(p.lblBanner.caption(), r.banner);
        auto check = [](const ui::Button& b, const Btn& want) {
            EXPECT_EQ(b.caption(), want.caption) << b.name();
            EXPECT_EQ(b.enabled(), want.enabled) << b.name();
            EXPECT_EQ(b.visible(), want.visible) << b.name();
        };
        check(p.cmdCancel, r.cancel);
        check(p.cmdBack, r.back);
        check(p.cmdNext, r.next);
        EXPECT_EQ(p.cancelButton, &p.cmdCancel);  // even where it is hidden
        EXPECT_EQ(p.defaultButton, r.nextDefault ? &p.cmdNext : nullptr);
        EXPECT_EQ(p.closeBox, r.closeBox);
        EXPECT_EQ(p.programIcon, r.icon);
        EXPECT_EQ(p.mousePointer(), r.mouse);
        EXPECT_EQ(p.clientWidth(), 6840);
        EXPECT_EQ(p.clientHeight(), 4845);
    }
    EXPECT_THROW(pageSpec("frmReadme"), ui::Error);  // the one frameless window
}

TEST(PageTable, TheFrameElementsLieWhereTheLayoutPutsThem) {
    headless::Session s;
    WizardPage p("frmAR1");
    struct Where {
        const ui::Control& c;
        ui::Rect r;
    } where[] = {
        {p.Picture1, {0, 0, 6795, 855}},           {p.fraTopBorder, {60, 840, 6735, 75}},
        {p.fraBottomBorder, {60, 4320, 6615, 75}}, {p.cmdCancel, {120, 4440, 1215, 375}},
        {p.cmdBack, {4260, 4440, 1215, 375}},      {p.cmdNext, {5520, 4440, 1215, 375}},
    };
    for (const Where& w : where) {
        ui::Rect got = w.c.rect();
        EXPECT_EQ(got.left, w.r.left) << w.c.name();
        EXPECT_EQ(got.top, w.r.top) << w.c.name();
        EXPECT_EQ(got.width, w.r.width) << w.c.name();
        EXPECT_EQ(got.height, w.r.height) << w.c.name();
    }
    EXPECT_EQ(p.Picture1.backColor, ui::SysColor::WindowBackground);
    EXPECT_EQ(p.lblBanner.container(), &p.Picture1);
    EXPECT_EQ(p.lblBanner.rect().left, 360);
    EXPECT_EQ(p.lblBanner.rect().top, 300);
    EXPECT_EQ(p.lblBanner.rect().height, 330);
    EXPECT_EQ(p.lblBanner.font, ui::FontRole::Banner);
    EXPECT_FALSE(p.lblBanner.wordWrap);  // one line, never wrapped
    EXPECT_TRUE(p.lblBanner.autoSize);
    EXPECT_TRUE(p.lblBanner.transparent);
}

// The style rule by the exact text, from the designed look and from a bar that
// was styled before.
TEST(ProgressStyle, TheExactTextDecidesTheLook) {
    using ui::SysColor;
    struct Look {
        bool smooth;
        int border;
        SysColor back;
        bool operator==(const Look&) const = default;
    };
    const Look designed{false, 0, SysColor::ButtonFace};
    const Look styled{true, 0, SysColor::ButtonFace};  // smooth, as an author may design it
    const Look smoothLook{true, 1, SysColor::WindowBackground};
    struct Case {
        const wchar_t* setting;
        Look from, to;
    } cases[] = {
        {L"True", designed, smoothLook},
        {L"False", designed, designed},
        {L"False", styled, {false, 0, SysColor::ButtonFace}},
        {L"False", smoothLook, {false, 1, SysColor::WindowBackground}},  // only smooth goes
        {L"true", styled, styled},
        {L"TRUE", designed, designed},
        {L"yes", styled, styled},
        {L"", styled, styled},
        {L" True", designed, designed},
    };
    headless::Session s;
    ui::Form form("f", L"", 6840, 4845);
    for (const Case& c : cases) {
        ui::ProgressBar bar(form, "pgbStatus", {0, 0, 100, 10});
        bar.setSmooth(c.from.smooth);
        bar.setBorderStyle(c.from.border);
        bar.setBackColor(c.from.back);
        ApplyProgressStyle(bar, c.setting);
        EXPECT_EQ((Look{bar.smooth(), bar.borderStyle(), bar.backColor()}), c.to)
            << "\"" << text::toUtf8(c.setting) << "\"";
    }
}

}  // namespace
