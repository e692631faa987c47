// What an installation or a take-back will change, said before it changes
// anything: the planner behind the review pages' Changes window and /WHATIF,
// against records made here; and the words the window and the log show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/names.h"
#include "platform/text.h"
#include "setup/engine/ChangePlan.h"

namespace {

const std::wstring Game = L"C:\\Games\\MM2";

RecordedFile Bytes(const std::string& bytes) {
    return {static_cast<int64_t>(bytes.size()), sha256::of(bytes)};
}

RecordedTarget Put(const std::wstring& name, const std::string& bytes) {
    return {name, Bytes(bytes), false, 0, 0, {}};
}

RecordedTarget Replace(const std::wstring& name, const std::string& bytes, int keep,
                       const std::string& old) {
    return {name, Bytes(bytes), true, keep, 0x20, Bytes(old)};
}

// Downtown Cabs 1.0, then City Bus, which replaced two of its files.
InstallRecord CabsThenBus() {
    InstallRecord r{2, 3, {}};
    r.packages.push_back(
        {L"Downtown Cabs",
         L"J. Doe",
         2,
         L"2026-12-20 09:00",
         {Replace(L"cabs.ar", "cabs 1", 1, "game cabs"), Put(L"cabs_sound.ar", "sound 1"),
          Put(L"horn.ar", "horn 1"), Put(L"under.ar", "under 1"), Put(L"dropped.ar", "dropped 1"),
          Replace(L"dropped_over.ar", "over 1", 2, "game over"),
          Put(L"dropped_edited.ar", "edited 1"), Put(L"dropped_under.ar", "dropped under 1")},
         L"1.0",
         {}});
    r.packages.push_back({L"City Bus",
                          L"M. Kovacs",
                          2,
                          L"2026-12-20 10:00",
                          {Replace(L"shared.ar", "bus shared", 3, "game shared"),
                           Put(L"UNDER.AR", "bus under"), Put(L"dropped_under.ar", "bus dropped")},
                          L"",
                          {}});
    return r;
}

// The game folder as those two and the player left it: horn.ar and
// dropped_edited.ar edited by hand, midtown.ar the game's own.
Expected FolderOfCabsThenBus() {
    Expected e;
    auto set = [&](const std::wstring& name, const std::string& bytes) {
        e[names::upper(name)] = Bytes(bytes);
    };
    set(L"cabs.ar", "cabs 1");
    set(L"cabs_sound.ar", "sound 1");
    set(L"horn.ar", "the player's horn");
    set(L"under.ar", "bus under");
    set(L"dropped.ar", "dropped 1");
    set(L"dropped_over.ar", "over 1");
    set(L"dropped_edited.ar", "the player's edit");
    set(L"dropped_under.ar", "bus dropped");
    set(L"shared.ar", "bus shared");
    set(L"midtown.ar", "game midtown");
    return e;
}

using K = ChangeLine;
using H = TakeBackItem;

TEST(ChangePlanner, SaysWhatEachFileOfAnInstallationMeets) {
    const struct Case {
        std::string what;
        RecordedPackage package;
        std::vector<PlannedFile> files;
        bool update;
        std::vector<ChangeLine> lines;
    } cases[] = {
        {"a new package",
         {L"Trams", L"", 2, L"", {}, L"0.9", {}},
         {{L"trams.ar", Bytes("trams")},
          {L"Shared.ar", Bytes("trams shared")},
          {L"midtown.ar", Bytes("trams midtown")},
          {L"cabs.ar", Bytes("cabs 1")},
          {L"horn.ar", Bytes("trams horn")},
          {L"TRAMS.AR", Bytes("trams again")}},  // listed twice: once, the last bytes
         false,
         {{K::Added, L"trams.ar", L"", H::PutBack},
          {K::ReplacesPackage, L"Shared.ar", L"City Bus", H::PutBack},
          {K::ReplacesOriginal, L"midtown.ar", L"", H::PutBack},
          {K::Unchanged, L"cabs.ar", L"", H::PutBack},  // the same bytes
          {K::ReplacesChanged, L"horn.ar", L"", H::PutBack}}},
        {"an update",
         {L"Downtown Cabs", L"", 2, L"", {}, L"2.0", {}},
         {{L"cabs.ar", Bytes("cabs 2")},
          {L"CABS_SOUND.AR", Bytes("sound 1")},
          {L"horn.ar", Bytes("horn 2")},
          {L"under.ar", Bytes("under 2")},
          {L"new.ar", Bytes("new 2")}},
         true,
         {{K::ReplacesPackage, L"cabs.ar", L"Downtown Cabs", H::PutBack},  // its version 1.0's
          {K::Unchanged, L"CABS_SOUND.AR", L"", H::PutBack},
          {K::ReplacesChanged, L"horn.ar", L"", H::PutBack},
          {K::Unchanged, L"under.ar", L"City Bus", H::PutBack},  // the later one stays on top
          {K::Added, L"new.ar", L"", H::PutBack},
          {K::TakenBack, L"dropped.ar", L"", H::Remove},
          {K::TakenBack, L"dropped_over.ar", L"", H::PutBack},
          {K::TakenBack, L"dropped_edited.ar", L"", H::Changed},
          {K::TakenBack, L"dropped_under.ar", L"City Bus", H::PassedOn}}},
        {"a package of the same name in other letters is another package",
         {L"DOWNTOWN CABS", L"", 2, L"", {}, L"", {}},
         {{L"cabs.ar", Bytes("cabs 2")}},
         false,
         {{K::ReplacesPackage, L"cabs.ar", L"Downtown Cabs", H::PutBack}}},
        {"a file that is not there",
         {L"Trams", L"", 2, L"", {}, L"", {}},
         {{L"gone.ar", Bytes("trams gone")}},
         false,
         {{K::Added, L"gone.ar", L"", H::PutBack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChangePlan plan =
            PlanChanges(Game, CabsThenBus(), c.package, c.files, FolderOfCabsThenBus());
        EXPECT_EQ(plan.update, c.update);
        EXPECT_EQ(plan.oldVersion, c.update ? L"1.0" : L"");
        EXPECT_EQ(plan.lines, c.lines);
    }
}

TEST(ChangePlanner, AFolderWithoutARecordHasOnlyAddedFilesAndTheGamesOwn) {
    Expected folder;
    folder[L"CABS.AR"] = Bytes("game cabs");
    folder[L"SOUND.AR"] = std::nullopt;  // looked at: no such file
    ChangePlan plan =
        PlanChanges(Game, InstallRecord{}, {L"Downtown Cabs", L"", 2, L"", {}, {}, {}},
                    {{L"cabs.ar", Bytes("cabs 1")}, {L"sound.ar", Bytes("s")}}, folder);
    EXPECT_EQ(plan.lines,
              (std::vector<ChangeLine>{{K::ReplacesOriginal, L"cabs.ar", L"", H::PutBack},
                                       {K::Added, L"sound.ar", L"", H::PutBack}}));
}

// The words of the window and the log: what is done where, a count of each
// kind, then a line a file.
TEST(ChangePlanner, TheTextNamesTheVersionsCountsEachKindAndGivesALineAFile) {
    ChangePlan update =
        PlanChanges(Game, CabsThenBus(), {L"Downtown Cabs", L"", 2, L"", {}, L"2.0", {}},
                    {{L"cabs.ar", Bytes("cabs 2")},
                     {L"under.ar", Bytes("under 2")},
                     {L"horn.ar", Bytes("horn 2")}},
                    FolderOfCabsThenBus());
    EXPECT_EQ(ChangeText(update),
              (std::vector<std::wstring>{
                  L"Update of 'Downtown Cabs' (1.0 -> 2.0) in 'C:\\Games\\MM2'",
                  L"8 files; added: 0, replaces the game's own file: 0, replaces the file of "
                  L"another add-on: 1, replaces a file you changed: 1, unchanged: 1, taken back: 5",
                  L"cabs.ar: replaces the file of 'Downtown Cabs'",
                  L"under.ar: unchanged (the file of 'City Bus', installed later, stays)",
                  L"horn.ar: replaces a file you changed (kept)",
                  L"cabs_sound.ar: taken back (removed)",
                  L"dropped.ar: taken back (removed)",
                  L"dropped_over.ar: taken back (the file it replaced comes back)",
                  L"dropped_edited.ar: taken back (you changed it: it stays)",
                  L"dropped_under.ar: taken back (the file of 'City Bus', installed later, "
                  L"stays)",
              }));

    Expected folder;
    folder[L"MIDTOWN.AR"] = Bytes("game midtown");
    ChangePlan fresh = PlanChanges(Game, InstallRecord{}, {L"Trams", L"", 2, L"", {}, L"0.9", {}},
                                   {{L"midtown.ar", Bytes("trams")}}, folder);
    EXPECT_EQ(ChangeText(fresh),
              (std::vector<std::wstring>{
                  L"Installation of 'Trams' 0.9 into 'C:\\Games\\MM2'",
                  L"1 file; added: 0, replaces the game's own file: 1, replaces the file of "
                  L"another add-on: 0, replaces a file you changed: 0, unchanged: 0, taken back: 0",
                  L"midtown.ar: replaces the game's own file (kept, comes back on take-back)",
              }));
}

// A take-back's plan, as PlanTakeBack makes it, in the same words.
TEST(ChangePlanner, ATakeBackSaysWhatItPutsBackRemovesAndLeaves) {
    TakeBackPlan p{L"Downtown Cabs",
                   {{H::PutBack, L"cabs.ar", L""},
                    {H::Remove, L"cabs_sound.ar", L""},
                    {H::PassedOn, L"under.ar", L"City Bus"},
                    {H::Changed, L"horn.ar", L""}},
                   {}};
    EXPECT_EQ(ChangeText(TakeBackChanges(Game, p, L"1.0")),
              (std::vector<std::wstring>{
                  L"Take-back of 'Downtown Cabs' 1.0 from 'C:\\Games\\MM2'",
                  L"4 files; put back: 1, removed: 1, left: 2",
                  L"cabs.ar: put back (the file it replaced)",
                  L"cabs_sound.ar: removed (the file it added)",
                  L"under.ar: left (a later add-on, 'City Bus', replaced it)",
                  L"horn.ar: left (changed since it was installed)",
              }));
}

}  // namespace
