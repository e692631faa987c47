// Names as Windows compares them: the capitals, the order of a folder's listing
// and the wildcard patterns of a file list, through the host backend's listings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/headless/harness.h"
#include "platform/names.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tests/platform/names_cases.h"
#include "tests/support/machine_test.h"

namespace {

namespace fs = std::filesystem;

TEST(Names, CapitalsAreWindowsCasePairs) {
    struct Case {
        wchar_t small, capital;
    } cases[] = {
        {L'a', L'A'},           {L'z', L'Z'},           {L'[', L'['},
        {L'_', L'_'},           {L'\u00e9', L'\u00c9'},  // é
        {L'\u00ff', L'\u0178'},                          // ÿ
        {L'\u00b5', L'\u00b5'},                          // µ: no capital of its own
        {L'\u0131', L'\u0131'},                          // ı: I is the capital of i
        {L'\u017f', L'\u017f'},                          // ſ
        {L'\u0101', L'\u0100'},                          // ā
        {L'\u01c6', L'\u01c4'},                          // ǆ
        {L'\u01c5', L'\u01c5'},                          // ǅ, a title-case letter
        {L'\u03c2', L'\u03c2'},                          // ς: Σ's small letter is σ
        {L'\u03c3', L'\u03a3'},                          // σ
        {L'\u0451', L'\u0401'},                          // ё
        {L'\u1f80', L'\u1f88'},                          // ᾀ
        {L'\u24d0', L'\u24b6'},                          // ⓐ
        {L'\uff41', L'\uff21'},                          // ａ
        {L'\u00c9', L'\u00c9'},                          // capitals stay
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(names::upper(c.small)), static_cast<int>(c.capital))
            << std::hex << static_cast<int>(c.small);
    }
    EXPECT_TRUE(names::same(L"\u00e9t\u00e9.AR", L"\u00c9T\u00c9.ar"));
    EXPECT_FALSE(names::same(L"\u0131x.ar", L"IX.AR"));
}

TEST(Names, NamesThatDifferOnlyInCaseKeepOneOrder) {
    std::vector<std::wstring> list = {L"b.ar", L"a.AR", L"B.ar", L"a.ar"};
    names::sort(list);
    EXPECT_EQ(list, (std::vector<std::wstring>{L"a.AR", L"a.ar", L"B.ar", L"b.ar"}));
}

// The one rule of both programs for names that Windows opens as devices: the
// installer refuses such an entry, the builder such a package folder.
TEST(Names, DeviceNamesAreKnownWhateverTheirCaseAndExtension) {
    struct Case {
        const wchar_t* name;
        bool device;
    } cases[] = {
        {L"CON", true},        {L"con", true},         {L"Nul", true},
        {L"PRN.txt", true},    {L"aux.tar.gz", true},  {L"CON .ar", true},
        {L"CONIN$", true},     {L"conout$.log", true}, {L"COM0", true},
        {L"com9.ar", true},    {L"LPT0", true},        {L"lpt5", true},
        {L"COM\u00B9", true},  {L"LPT\u00B2.x", true}, {L"com\u00B3", true},
        {L"CONX", false},      {L"COM", false},        {L"COM10", false},
        {L"LPT\u00B4", false}, {L"COMA", false},       {L"xCON", false},
        {L".con", false},      {L"CON_", false},       {L"", false},
        {L"cabs", false},      {L" CON", false},       {L"NUL1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names::isDevice(c.name), c.device) << text::toUtf8(c.name);
    }
}

class Listings : public MachineTest {
protected:
    void furnishMachine() override {
        fs::create_directories(root / "fx");
        for (const std::wstring& name : namecases::files) {
            std::ofstream(root / "fx" / text::toUtf8(name), std::ios::binary) << "x";
        }
        for (const std::wstring& name : namecases::folders) {
            fs::create_directories(root / "fx" / text::toUtf8(name));
        }
    }
};

TEST_F(Listings, FoldersAndFilesComeInWindowsOrderAndMatchAsWindowsMatches) {
    std::vector<std::wstring> got;
    ASSERT_TRUE(sys::listFolders(L"C:\\fx", got).ok());
    EXPECT_EQ(got, namecases::foldersListed);
    for (const namecases::Listing& l : namecases::listings) {
        SCOPED_TRACE(text::toUtf8(l.patterns));
        ASSERT_TRUE(sys::listFiles(L"C:\\fx", l.patterns, got).ok());
        EXPECT_EQ(got, l.listed);
    }
}

}  // namespace
