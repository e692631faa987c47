// An update on the headless backend, one file of each kind it meets: what the
// planner behind the Changes window says of each, what the transaction then
// does to it (the kind of each line matches the file's fate on the disk), the
// game folder (bytes and attributes) and the record after the update, and after
// taking the package back: the folder as if neither version had been installed,
// the player's edits being the one thing that comes back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/machine.h"
#include "platform/names.h"
#include "platform/text.h"
#include "setup/engine/ChangePlan.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/InstallTransaction.h"
#include "setup/engine/TakeBack.h"
#include "tests/setup/setup_fixture.h"
#include "tests/setup/transaction_run.h"

namespace {

const std::wstring Dest = L"C:\\Games\\MM2";
using Bytes = std::optional<std::string>;
using K = ChangeLine;
using H = TakeBackItem;
const Bytes None = std::nullopt;

// One file of the scene: the game's own (on the disk under `disk`, its name
// there), version 1.0's and 2.0's files (under the names each package gives),
// City Bus's (installed after 1.0), the player's edit after it, and what the
// planner says, the folder holds and the record of 2.0 names. Where City Bus
// holds the file: the player's edit before City Bus came, what the folder
// holds once City Bus is taken back before 2.0, and once both are (in either
// order); elsewhere City Bus changes nothing, and so those are `updated` and
// `takenBack`.
struct Row {
    const char* what;
    const wchar_t* disk;
    Bytes original;
    bool readOnly;
    const wchar_t* name1;
    Bytes v1;
    const wchar_t* name2;
    Bytes v2;
    Bytes later, edit;
    bool lose;  // the original version 1.0 kept is changed in the record folder
    ChangeLine line;
    Bytes updated;  // with " (read-only)" where the file is
    bool recorded;  // by version 2.0
    Bytes takenBack;
    Bytes editBefore = None, laterBack = None, gone = None;
};

const Row Rows[] = {
    {"unchanged between the versions (2.0's file packed in another, unrecorded)",
     L"same.ar",
     "game same",
     false,
     L"same.ar",
     "same 1",
     L"same.ar",
     "same 1",
     None,
     None,
     false,
     {K::Unchanged, L"same.ar", L"", H::PutBack},
     "same 1",
     true,
     "game same"},
    {"changed by the new version",
     L"cabs.ar",
     None,
     false,
     L"cabs.ar",
     "cabs 1",
     L"cabs.ar",
     "cabs 2",
     None,
     None,
     false,
     {K::ReplacesPackage, L"cabs.ar", L"Downtown Cabs", H::PutBack},
     "cabs 2",
     true,
     None},
    {"dropped, over the game's own",
     L"sound.ar",
     "game sound",
     false,
     L"sound.ar",
     "sound 1",
     nullptr,
     None,
     None,
     None,
     false,
     {K::TakenBack, L"sound.ar", L"", H::PutBack},
     "game sound",
     false,
     "game sound"},
    {"dropped, added by 1.0",
     L"extra.ar",
     None,
     false,
     L"extra.ar",
     "extra 1",
     nullptr,
     None,
     None,
     None,
     false,
     {K::TakenBack, L"extra.ar", L"", H::Remove},
     None,
     false,
     None},
    {"added by 2.0",
     L"new.ar",
     None,
     false,
     nullptr,
     None,
     L"new.ar",
     "new 2",
     None,
     None,
     false,
     {K::Added, L"new.ar", L"", H::PutBack},
     "new 2",
     true,
     None},
    {"edited by the player, changed by 2.0",
     L"horn.ar",
     "game horn",
     false,
     L"horn.ar",
     "horn 1",
     L"horn.ar",
     "horn 2",
     None,
     "the player's horn",
     false,
     {K::ReplacesChanged, L"horn.ar", L"", H::PutBack},
     "horn 2",
     true,
     "the player's horn"},
    {"edited by the player, dropped",
     L"edited.ar",
     None,
     false,
     L"edited.ar",
     "edited 1",
     nullptr,
     None,
     None,
     "the player's edit",
     false,
     {K::TakenBack, L"edited.ar", L"", H::Changed},
     "the player's edit",
     false,
     "the player's edit"},
    {"replaced by a later package",
     L"shared.ar",
     "game shared",
     false,
     L"shared.ar",
     "shared 1",
     L"shared.ar",
     "shared 2",
     "bus shared",
     None,
     false,
     {K::Unchanged, L"shared.ar", L"City Bus", H::PutBack},
     "bus shared",
     true,
     "bus shared",
     None,
     "shared 2",
     "game shared"},
    {"the same in both versions, replaced by a later package",
     L"under.ar",
     "game under",
     false,
     L"under.ar",
     "under 1",
     L"under.ar",
     "under 1",
     "bus under",
     None,
     false,
     {K::Unchanged, L"under.ar", L"City Bus", H::PutBack},
     "bus under",
     true,
     "bus under",
     None,
     "under 1",
     "game under"},
    {"new in 2.0, over a read-only original a later package replaced",
     L"fresh.ar",
     "game fresh",
     true,
     nullptr,
     None,
     L"fresh.ar",
     "fresh 2",
     "bus fresh",
     None,
     false,
     {K::Unchanged, L"fresh.ar", L"City Bus", H::PutBack},
     "bus fresh",
     true,
     "bus fresh",
     None,
     "fresh 2",
     "game fresh (read-only)"},
    {"new in 2.0, where a later package added a file",
     L"added.ar",
     None,
     false,
     nullptr,
     None,
     L"added.ar",
     "added 2",
     "bus added",
     None,
     false,
     {K::Unchanged, L"added.ar", L"City Bus", H::PutBack},
     "bus added",
     true,
     "bus added",
     None,
     "added 2",
     None},
    {"only in 1.0, replaced by a later package",
     L"old.ar",
     "game old",
     false,
     L"old.ar",
     "old 1",
     nullptr,
     None,
     "bus old",
     None,
     false,
     {K::TakenBack, L"old.ar", L"City Bus", H::PassedOn},
     "bus old",
     false,
     "bus old",
     None,
     "game old",
     "game old"},
    {"edited by the player before a later package replaced it, changed by 2.0",
     L"mixed.ar",
     "game mixed",
     false,
     L"mixed.ar",
     "mixed 1",
     L"mixed.ar",
     "mixed 2",
     "bus mixed",
     None,
     false,
     {K::Unchanged, L"mixed.ar", L"City Bus", H::PutBack},
     "bus mixed",
     true,
     "bus mixed",
     "the player's mixed",
     "mixed 2",
     "the player's mixed"},
    {"edited by the player before a later package replaced it, dropped",
     L"mine.ar",
     None,
     false,
     L"mine.ar",
     "mine 1",
     nullptr,
     None,
     "bus mine",
     None,
     false,
     {K::TakenBack, L"mine.ar", L"City Bus", H::PassedOn},
     "bus mine",
     false,
     "bus mine",
     "the player's mine",
     "the player's mine",
     "the player's mine"},
    {"a name in other letter case, replaced by a later package",
     L"Upper.ar",
     "game upper",
     false,
     L"UPPER.AR",
     "upper 1",
     L"upper.Ar",
     "upper 2",
     "bus upper",
     None,
     false,
     {K::Unchanged, L"upper.Ar", L"City Bus", H::PutBack},
     "bus upper",
     true,
     "bus upper",
     None,
     "upper 2",
     "game upper"},
    {"a name in other letter case",
     L"Case.ar",
     "game case",
     false,
     L"CASE.AR",
     "case 1",
     L"case.AR",
     "case 2",
     None,
     None,
     false,
     {K::ReplacesPackage, L"case.AR", L"Downtown Cabs", H::PutBack},
     "case 2",
     true,
     "game case"},
    {"a read-only original, changed by 2.0",
     L"locked.ar",
     "game locked",
     true,
     L"locked.ar",
     "locked 1",
     L"locked.ar",
     "locked 2",
     None,
     None,
     false,
     {K::ReplacesPackage, L"locked.ar", L"Downtown Cabs", H::PutBack},
     "locked 2",
     true,
     "game locked (read-only)"},
    {"a read-only original, unchanged by 2.0",
     L"sealed.ar",
     "game sealed",
     true,
     L"sealed.ar",
     "sealed 1",
     L"sealed.ar",
     "sealed 1",
     None,
     None,
     false,
     {K::Unchanged, L"sealed.ar", L"", H::PutBack},
     "sealed 1",
     true,
     "game sealed (read-only)"},
    {"dropped, its kept original lost",
     L"lost.ar",
     "game lost",
     false,
     L"lost.ar",
     "lost 1",
     nullptr,
     None,
     None,
     None,
     true,
     {K::TakenBack, L"lost.ar", L"", H::Lost},
     "lost 1",
     false,
     "lost 1"},
};

// What a file's fate on the disk was: made, replaced by another file, left as
// the same file, or removed.
enum class Fate { Absent, Made, Replaced, Left, Removed };

std::optional<ino_t> InodeOf(const std::filesystem::path& p) {
    struct stat st {};
    if (stat(p.c_str(), &st) != 0) return std::nullopt;
    return st.st_ino;
}

Fate FateOf(std::optional<ino_t> before, std::optional<ino_t> after) {
    if (!before) return after ? Fate::Made : Fate::Absent;
    if (!after) return Fate::Removed;
    return *before == *after ? Fate::Left : Fate::Replaced;
}

// The fate a line of the plan promises.
Fate Promised(const ChangeLine& line) {
    switch (line.kind) {
        case K::Added:
            return Fate::Made;
        case K::ReplacesOriginal:
        case K::ReplacesPackage:
        case K::ReplacesChanged:
            return Fate::Replaced;
        case K::TakenBack:
            if (line.how == H::PutBack) return Fate::Replaced;
            if (line.how == H::Remove) return Fate::Removed;
            return Fate::Left;
        default:
            return Fate::Left;
    }
}

class Update : public MachineTest {
protected:
    void furnishMachine() override {
        for (const Row& r : Rows) {
            if (!r.original) continue;
            writeFile(Dest + L"\\" + r.disk, *r.original);
            if (r.readOnly) MakeReadOnly(host(Dest + L"\\" + r.disk));
        }
    }

    // Installs a package with its entries.
    void install(const std::wstring& name, const std::wstring& version,
                 const std::vector<InstallTransaction::Entry>& entries) {
        InstallTransaction t(Dest, package(name, version), 2);
        ASSERT_EQ(text::toUtf8(RunInstallation(t, entries).description()), "");
    }
    static RecordedPackage package(const std::wstring& name, const std::wstring& version) {
        return RecordedPackage{name, L"J. Doe", 2, L"now", {}, version, {}};
    }
    InstallTransaction::Entry entry(const std::wstring& package, const std::wstring& name,
                                    const std::string& bytes) {
        const std::wstring source = L"C:\\Packages\\" + package + L"\\" + name;
        writeFile(source, bytes);
        return {source, name};
    }
    void takeBack(const std::wstring& name) {
        InstallRecord record = recordNow();
        TakeBackPlan plan;
        ASSERT_TRUE(PlanTakeBack(Dest, record, static_cast<size_t>(record.find(name)), plan).ok());
        TakeBackResult r = TakeBack(Dest, plan, {});
        EXPECT_EQ(text::toUtf8(r.status.description()), "");
        EXPECT_TRUE(r.notRestored.empty());
    }
    InstallRecord recordNow() {
        InstallRecord record;
        std::wstring why;
        EXPECT_NE(ReadRecord(Dest, record, why), RecordState::Damaged) << text::toUtf8(why);
        return record;
    }
    std::optional<ino_t> inode(const Row& r) { return InodeOf(host(Dest + L"\\" + r.disk)); }

    // The game folder as the rows say, with the read-only marks.
    template <typename Of>
    static Snapshot folderOf(Of of) {
        Snapshot out;
        for (const Row& r : Rows) {
            if (const Bytes b = of(r)) out[text::toUtf8(r.disk)] = *b;
        }
        return out;
    }
    void scene(bool laterFirst);
    Snapshot withoutRecord() {
        Snapshot out;
        for (auto& [name, bytes] : StateOf(host(Dest))) {
            if (name.rfind("~QUILLET.REC", 0) != 0) out[name] = bytes;
        }
        return out;
    }
};

// The scene: version 1.0, City Bus over some of its files, the player's edits,
// version 2.0; then both packages taken back, Downtown Cabs first or City Bus
// first.
void Update::scene(bool laterFirst) {
    // Version 1.0, then City Bus over some of its files, then the player's edits.
    std::vector<InstallTransaction::Entry> v1, v2, bus;
    for (const Row& r : Rows) {
        if (r.v1) v1.push_back(entry(L"Cabs 1.0", r.name1, *r.v1));
        if (r.later) bus.push_back(entry(L"City Bus", r.disk, *r.later));
    }
    install(L"Downtown Cabs", L"1.0", v1);
    for (const Row& r : Rows) {
        if (r.editBefore) writeFile(Dest + L"\\" + r.disk, *r.editBefore);
    }
    install(L"City Bus", L"", bus);
    for (const Row& r : Rows) {
        if (r.edit) writeFile(Dest + L"\\" + r.disk, *r.edit);
        if (!r.lose) continue;
        const InstallRecord record = recordNow();
        for (const RecordedTarget& t : record.packages[0].targets) {
            if (names::upper(t.name) == names::upper(r.disk)) {
                writeFile(RecordKeptFileOf(Dest, t.keep), "the disk changed it");
            }
        }
    }
    // Version 2.0; its first file lies packed in a file of its own, with no
    // record of its bytes.
    writeFile(L"C:\\Packages\\Cabs 2.0\\packed.bin", std::string("head") + *Rows[0].v2 + "tail");
    v2.push_back({L"C:\\Packages\\Cabs 2.0\\packed.bin", Rows[0].name2,
                  sys::Span{4, static_cast<int64_t>(Rows[0].v2->size())}});
    for (const Row& r : Rows) {
        if (r.v2 && &r != &Rows[0]) v2.push_back(entry(L"Cabs 2.0", r.name2, *r.v2));
    }

    ChangePlan plan;
    ASSERT_TRUE(PlanChangesOf(Dest, package(L"Downtown Cabs", L"2.0"), v2, plan).ok());
    std::vector<std::optional<ino_t>> before;
    for (const Row& r : Rows) before.push_back(inode(r));
    install(L"Downtown Cabs", L"2.0", v2);

    const InstallRecord updated = recordNow();
    ASSERT_EQ(updated.packages.size(), 2u);
    const RecordedPackage& cabs = updated.packages[0];  // its place kept, under City Bus
    EXPECT_EQ(cabs.name, L"Downtown Cabs");
    EXPECT_EQ(cabs.version, L"2.0");
    for (size_t i = 0; i < std::size(Rows); ++i) {
        const Row& r = Rows[i];
        SCOPED_TRACE(r.what);
        auto line = std::find_if(plan.lines.begin(), plan.lines.end(), [&](const ChangeLine& l) {
            return names::upper(l.name) == names::upper(r.disk);
        });
        ASSERT_NE(line, plan.lines.end());
        EXPECT_EQ(*line, r.line);
        EXPECT_EQ(FateOf(before[i], inode(r)), Promised(*line));
        auto recorded = std::find_if(
            cabs.targets.begin(), cabs.targets.end(),
            [&](const RecordedTarget& t) { return names::upper(t.name) == names::upper(r.disk); });
        EXPECT_EQ(recorded != cabs.targets.end(), r.recorded);
        if (recorded != cabs.targets.end()) {
            EXPECT_EQ(recorded->put.sha, sha256::of(*r.v2));
        }
    }
    EXPECT_EQ(withoutRecord(), folderOf([](const Row& r) { return r.updated; }));

    if (laterFirst) {
        // City Bus taken back: 2.0's files where City Bus had put its own, and
        // Downtown Cabs's record as the update left it.
        takeBack(L"City Bus");
        EXPECT_EQ(withoutRecord(),
                  folderOf([](const Row& r) { return r.later ? r.laterBack : r.updated; }));
        EXPECT_EQ(recordNow().packages, std::vector<RecordedPackage>{cabs});
        takeBack(L"Downtown Cabs");
    } else {
        // Taken back: City Bus's file on top, the rest as the game had it, but for
        // the player's files, and the file whose original was lost.
        takeBack(L"Downtown Cabs");
        EXPECT_EQ(withoutRecord(), folderOf([](const Row& r) { return r.takenBack; }));
        ASSERT_EQ(recordNow().packages.size(), 1u);
        takeBack(L"City Bus");
    }
    EXPECT_EQ(StateOf(host(Dest)),
              folderOf([](const Row& r) { return r.later ? r.gone : r.takenBack; }));
}

TEST_F(Update, EachFileItMeetsEndsAsThePlanSaysAndTheTakeBackLeavesOnlyThePlayersEdits) {
    scene(false);
}

// Where City Bus goes first, its kept files are 2.0's: what installing 2.0 and
// then City Bus onto the game's folder would have put under it.
TEST_F(Update, UnderALaterPackageTheNewVersionsFilesComeBackWhenThatOneIsTakenBack) {
    scene(true);
}

// The game holds a file open, sharing it with no reader: where a later
// package holds its name, the update does not look at it and goes on (the
// planner too); where the update weighs the file, it stops before any change.
TEST_F(Update, AFileHeldOpenUnderALaterPackageDoesNotStopIt) {
    // The game's files of the table's scene, and these two.
    const auto withThese = [](const std::string& held, const std::string& weighed) {
        Snapshot out = folderOf([](const Row& r) { return r.original; });
        for (const Row& r : Rows) {
            if (r.original && r.readOnly) out[text::toUtf8(r.disk)] += " (read-only)";
        }
        out["held.ar"] = held;
        out["weighed.ar"] = weighed;
        return out;
    };
    install(
        L"Downtown Cabs", L"1.0",
        {entry(L"Cabs 1.0", L"held.ar", "held 1"), entry(L"Cabs 1.0", L"weighed.ar", "weighed 1")});
    install(L"City Bus", L"", {entry(L"City Bus", L"held.ar", "bus held")});
    const std::vector<InstallTransaction::Entry> v2 = {
        entry(L"Cabs 2.0", L"held.ar", "held 2"), entry(L"Cabs 2.0", L"weighed.ar", "weighed 2")};

    headless::machine().heldFromReaders = {Dest + L"\\weighed.ar"};
    const Snapshot before = StateOf(host(Dest));
    InstallTransaction stopped(Dest, package(L"Downtown Cabs", L"2.0"), 2);
    EXPECT_FALSE(RunInstallation(stopped, v2).ok());
    EXPECT_EQ(StateOf(host(Dest)), before);

    headless::machine().heldFromReaders = {Dest + L"\\held.ar"};
    ChangePlan plan;
    ASSERT_TRUE(PlanChangesOf(Dest, package(L"Downtown Cabs", L"2.0"), v2, plan).ok());
    EXPECT_EQ(plan.lines[0], (ChangeLine{K::Unchanged, L"held.ar", L"City Bus", H::PutBack}));
    install(L"Downtown Cabs", L"2.0", v2);
    EXPECT_EQ(withoutRecord(), withThese("bus held", "weighed 2"));

    headless::machine().heldFromReaders.clear();
    takeBack(L"City Bus");
    EXPECT_EQ(withoutRecord(), withThese("held 2", "weighed 2"));
}

}  // namespace
