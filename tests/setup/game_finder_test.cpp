// Where the destination page looks for the game: the game's own registry
// settings, its usual folder below each Program Files folder, and the game
// folders the installed-programs entries record, each offered only where the
// game's program is.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/names.h"
#include "platform/text.h"
#include "setup/engine/GameFinder.h"

namespace {

const std::wstring MM2Key = L"SOFTWARE\\Microsoft\\Microsoft Games\\Midtown Madness 2\\1.0";
const std::wstring MM1Key = L"SOFTWARE\\Microsoft\\Microsoft Games\\Midtown Madness\\1.0";
const std::wstring MM1Play = L"SOFTWARE\\Microsoft\\DirectPlay\\Applications\\Midtown Madness";
const std::wstring WindowsKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const std::wstring PF = L"C:\\Program Files";
const std::wstring PF86 = L"C:\\Program Files (x86)";
const std::wstring UsualMM2 = L"\\Microsoft Games\\Midtown Madness 2";

struct Setting {
    std::wstring key, value;
    std::vector<std::wstring> texts;  // one a view
};

class FakeLookup : public GameLookup {
public:
    std::vector<Setting> settings;
    std::vector<std::wstring> files;
    std::vector<std::wstring> recorded;
    mutable std::vector<std::wstring> asked;  // the files looked for

    std::vector<std::wstring> machineTexts(const std::wstring& key,
                                           const std::wstring& value) const override {
        for (const Setting& s : settings) {
            if (names::same(s.key, key) && names::same(s.value, value)) return s.texts;
        }
        return {};
    }
    bool fileExists(const std::wstring& path) const override {
        asked.push_back(path);
        for (const std::wstring& f : files) {
            if (names::same(f, path)) return true;
        }
        return false;
    }
    std::vector<std::wstring> recordedFolders() const override { return recorded; }
};

TEST(GameFinder, OffersEachFolderThatHoldsTheGamesProgramOnce) {
    const Setting programFiles{WindowsKey, L"ProgramFilesDir", {PF}};
    // A 32-bit view and a 64-bit one, as on 64-bit Windows.
    const Setting programFiles64{WindowsKey, L"ProgramFilesDir", {PF86, PF}};
    const Setting programFilesX86{WindowsKey, L"ProgramFilesDir (x86)", {PF86}};
    struct Case {
        const char* what;
        int game;
        std::vector<Setting> settings;
        std::vector<std::wstring> files;
        std::vector<std::wstring> recorded;
        std::vector<std::wstring> found;
    } cases[] = {
        {"the game's key, with the program",
         2,
         {{MM2Key, L"InstallationDirectory", {L"D:\\Games\\MM2"}}},
         {L"D:\\Games\\MM2\\MIDTOWN2.exe"},
         {},
         {L"D:\\Games\\MM2"}},
        {"the game's key, without the program",
         2,
         {{MM2Key, L"InstallationDirectory", {L"D:\\Games\\MM2"}}},
         {L"D:\\Games\\MM2\\readme.txt"},
         {},
         {}},
        {"the usual folder only",
         2,
         {programFiles},
         {PF + UsualMM2 + L"\\midtown2.EXE"},
         {},
         {PF + UsualMM2}},
        {"the usual folder of 32-bit programs on 64-bit Windows",
         2,
         {programFiles64, programFilesX86},
         {PF86 + UsualMM2 + L"\\MIDTOWN2.exe"},
         {},
         {PF86 + UsualMM2}},
        {"two found: the key's first, then the usual folder",
         2,
         {programFiles, {MM2Key, L"InstallationDirectory", {L"D:\\Games\\MM2"}}},
         {PF + UsualMM2 + L"\\MIDTOWN2.exe", L"D:\\Games\\MM2\\MIDTOWN2.exe"},
         {},
         {L"D:\\Games\\MM2", PF + UsualMM2}},
        {"one folder named three ways is offered once",
         2,
         {programFiles,
          {MM2Key,
           L"InstallationDirectory",
           {L" \"c:\\program files\\microsoft games\\midtown madness 2\\\" "}}},
         {PF + UsualMM2 + L"\\MIDTOWN2.exe"},
         {PF + UsualMM2},
         {L"c:\\program files\\microsoft games\\midtown madness 2"}},
        {"none: nothing recorded anywhere", 2, {}, {}, {}, {}},
        {"none: the usual folder without the program",
         2,
         {programFiles64, programFilesX86},
         {PF + UsualMM2 + L"\\readme.txt"},
         {},
         {}},
        {"an entry's folder with the program",
         2,
         {},
         {L"E:\\MM2\\MIDTOWN2.exe"},
         {L"E:\\MM2", L"E:\\Other"},
         {L"E:\\MM2"}},
        {"an entry's folder without the program", 2, {}, {L"E:\\MM2\\cabs.ar"}, {L"E:\\MM2"}, {}},
        {"the other game's program is not this game's",
         1,
         {{MM1Key, L"InstallationDirectory", {L"D:\\Games\\MM2"}}, programFiles},
         {L"D:\\Games\\MM2\\MIDTOWN2.exe", PF + UsualMM2 + L"\\MIDTOWN2.exe"},
         {L"D:\\Games\\MM2"},
         {}},
        {"nor is it the other way round",
         2,
         {{MM2Key, L"InstallationDirectory", {L"D:\\Games\\MM"}}},
         {L"D:\\Games\\MM\\MIDTOWN.exe"},
         {L"D:\\Games\\MM"},
         {}},
        {"Midtown Madness by its own settings and usual folder",
         1,
         {{MM1Play, L"Path", {L"D:\\MM"}}, programFiles},
         {L"D:\\MM\\MIDTOWN.exe", PF + L"\\Microsoft Games\\Midtown Madness\\MIDTOWN.exe"},
         {},
         {L"D:\\MM", PF + L"\\Microsoft Games\\Midtown Madness"}},
        {"a drive's root",
         2,
         {{MM2Key, L"InstallationDirectory", {L"G:\\"}}},
         {L"G:\\MIDTOWN2.exe"},
         {},
         {L"G:\\"}},
        {"a path that is not a full one is never looked at",
         2,
         {{MM2Key, L"InstallationDirectory", {L"Games\\MM2"}},
          {WindowsKey, L"ProgramFilesDir", {L"%ProgramFiles%"}}},
         {L"Games\\MM2\\MIDTOWN2.exe", L"%ProgramFiles%" + UsualMM2 + L"\\MIDTOWN2.exe"},
         {L"MM2"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLookup lookup;
        lookup.settings = c.settings;
        lookup.files = c.files;
        lookup.recorded = c.recorded;
        EXPECT_EQ(FindGameFolders(c.game, lookup), c.found);
        for (const std::wstring& f : lookup.asked) {
            EXPECT_TRUE(f.size() > 3 && (f.substr(1, 2) == L":\\" || f.substr(0, 2) == L"\\\\"))
                << text::toUtf8(f);
        }
    }
}

// A package for neither game (mmType 3, or none) has no program to look for.
TEST(GameFinder, APackageForNeitherGameLooksNowhere) {
    FakeLookup lookup;
    lookup.settings = {{WindowsKey, L"ProgramFilesDir", {PF}}};
    lookup.files = {PF + UsualMM2 + L"\\MIDTOWN2.exe"};
    lookup.recorded = {PF + UsualMM2};
    for (int game : {0, 3}) {
        EXPECT_TRUE(FindGameFolders(game, lookup).empty());
        EXPECT_TRUE(lookup.asked.empty());
        EXPECT_EQ(GameExeOf(game), L"");
    }
}

}  // namespace
