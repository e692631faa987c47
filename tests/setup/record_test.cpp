// The installation record: what it accepts from the disk, and what a take-back
// does with files the player has changed since they were installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/machine.h"
#include "platform/text.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/InstallTransaction.h"
#include "setup/engine/ProgramEntries.h"
#include "setup/engine/TakeBack.h"
#include "tests/setup/transaction_run.h"
#include "tests/support/machine_test.h"

namespace {

// The tests share this game folder. RecordRun installs packages into it, reads the record left
// there, plans a take-back from that record and compares the folder with what is expected. The
// text tests at the top need no machine at all: they hand bytes straight to ParseRecord.
const std::wstring Dest = L"C:\\Games\\MM2";

// The digest passes through a wide string because sha256::hex gives one, while a record is made of
// bytes.
std::string Sha(const std::string& bytes) {
    return text::toUtf8(sha256::hex(sha256::of(bytes)));
}

std::string Record(const std::string& lines) {
    return "Quillet installation record 1\nRecord\t3\t2\n" + lines + "End\n";
}

TEST(InstallRecordText, ReadsBackWhatItWrites) {
    InstallRecord record{7, 9, {}};
    record.packages.push_back({L"Такси \u00e9t\u00e9",
                               L"J. Doe",
                               2,
                               L"2026-12-21 10:00",
                               {},
                               L"2.0 beta",
                               L"www.example.org/taxi"});
    record.packages[0].targets.push_back(
        {L"sub\\cabs.ar", {3, sha256::of("abc")}, false, 0, 0, {}});
    record.packages[0].targets.push_back(
        {L"œuvre.ar", {1, sha256::of("x")}, true, 9, 0x21, {2, sha256::of("yz")}});
    record.packages.push_back({L"Second", L"", 0, L"", {}, {}, {}});
    record.packages.push_back({L"Third", L"", 0, L"", {}, {}, L"www.example.org"});
    InstallRecord read;
    std::wstring why;
    ASSERT_TRUE(ParseRecord(FormatRecord(record), read, why)) << text::toUtf8(why);
    EXPECT_EQ(read, record);
}

// A record written before packages had versions reads as packages without one;
// the version is the package line's sixth field, the address its seventh, and an
// eighth is refused.
TEST(InstallRecordText, APackageLineWithoutAVersionReadsAsNone) {
    const std::string put = "Put\t3\t" + Sha("abc") + "\tcabs.ar\n";
    const struct {
        std::string line;
        bool read;
        std::wstring version, address;
    } cases[] = {
        {"Package\tA\tJ. Doe\t2\t2026-12-21 10:00\n", true, L"", L""},
        {"Package\tA\tJ. Doe\t2\t2026-12-21 10:00\t1.0\n", true, L"1.0", L""},
        {"Package\tA\tJ. Doe\t2\t2026-12-21 10:00\t\n", true, L"", L""},
        {"Package\tA\tJ. Doe\t2\t2026-12-21 10:00\t\twww.example.org\n", true, L"",
         L"www.example.org"},
        {"Package\tA\tJ. Doe\t2\t2026-12-21 10:00\t1.0\tx\ty\n", false, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        InstallRecord read;
        std::wstring why;
        ASSERT_EQ(ParseRecord(Record(c.line + put), read, why), c.read) << text::toUtf8(why);
        if (!c.read) continue;
        EXPECT_EQ(read.packages.at(0).version, c.version);
        EXPECT_EQ(read.packages.at(0).address, c.address);
    }
    InstallRecord none{1, 0, {}};
    none.packages.push_back({L"A", L"", 2, L"", {}, {}, {}});
    EXPECT_EQ(FormatRecord(none),
              "Quillet installation record 1\nRecord\t1\t0\nPackage\tA\t\t2\t\nEnd\n")
        << "a package without a version is written as before";
}

TEST(InstallRecordText, RefusesARecordThatIsNotWholeOrLeavesTheGameFolder) {
    const std::string put = "Put\t3\t" + Sha("abc") + "\t";
    const std::string replace = "Replace\t3\t" + Sha("abc") + "\t1\t20\t2\t" + Sha("xy") + "\t";
    const std::string package = "Package\tA\tJ. Doe\t2\t2026-12-21 10:00\n";
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"", "cut short, or it is not one that the installer wrote"},
        {Record(package).substr(0, 40), "cut short, or it is not one that the installer wrote"},
        {"Quillet installation record 2\nRecord\t1\t0\nEnd\n",
         "cut short, or it is not one that the installer wrote"},
        {"Quillet installation record 1\nRecord\t1\nEnd\n", "line 2"},
        {Record(put + "cabs.ar\n"), "line 3"},  // a file before any package
        {Record(package + put + "..\\win.ini\n"), "'..\\win.ini'"},
        {Record(package + put + "C:\\boot.ini\n"), "drive"},
        {Record(package + put + "\\\\server\\share\\x.ar\n"), "absolute"},
        {Record(package + put + "nul.ar\n"), "device"},
        {Record(package + put + "~QUILLET.TMP\\JOURNAL\n"), "work folder"},
        {Record(package + put + "~quillet.rec\\RECORD\n"), "record folder"},
        {Record(package + put + "~QUILLET.LCK\n"), "lock file"},
        {Record(package + replace + "a.ar\n" + replace + "b.ar\n"), "another line names"},
        {Record(package + "Replace\t3\t" + Sha("abc") + "\t5\t20\t2\t" + Sha("xy") + "\tb.ar\n"),
         "line 4"},  // a kept number above the last one given
        {Record(package + "Replace\t3\t" + Sha("abc") + "\t0\t20\t2\t" + Sha("xy") + "\tb.ar\n"),
         "line 4"},
        {Record(package + "Put\t3\tabc\tcabs.ar\n"), "line 4"},
        {Record(package + "Put\t-3\t" + Sha("abc") + "\tcabs.ar\n"), "line 4"},
        {Record(package + put + "cabs.ar\n" + put + "CABS.AR\n"), "names already"},
        {Record(package + package), "line 4"},
        {Record("Package\tA\tJ. Doe\t3\tnow\n"), "line 3"},
        {Record(package + "Unknown\tcabs.ar\n"), "line 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        InstallRecord record;
        std::wstring why;
        EXPECT_FALSE(ParseRecord(c.bytes, record, why));
        EXPECT_NE(text::toUtf8(why).find(c.reason), std::string::npos) << text::toUtf8(why);
    }
}

// Starts from a folder with two files of the game, so that a package can either replace a file
// (cabs.ar, shared.ar) or add one (alpha.ar). The bytes of a file name their owner, which lets a
// test tell from the content alone whose file lies in place or is kept.
class RecordRun : public MachineTest {
protected:
    void furnishMachine() override {
        writeFile(Dest + L"\\cabs.ar", "the game's cabs.ar");
        writeFile(Dest + L"\\shared.ar", "the game's shared.ar");
    }
    void install(const std::wstring& name, const std::vector<std::wstring>& files) {
        std::vector<InstallTransaction::Entry> entries;
        for (const std::wstring& f : files) {
            const std::wstring source = L"C:\\Packages\\" + name + L"\\" + f;
            writeFile(source, text::toUtf8(name + L"'s " + f));
            entries.push_back({source, f});
        }
        InstallTransaction t(Dest, name);
        ASSERT_TRUE(RunInstallation(t, entries).ok());
    }
    InstallRecord record() {
        InstallRecord r;
        std::wstring why;
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_EQ(ReadRecord(Dest, r, why), RecordState::Read) << text::toUtf8(why);
        return r;
    }
    // Reads the record afresh, so a plan must be made again after a take-back has changed it. The
    // name has to be that of a recorded package, since the result of find goes on as the index.
    TakeBackPlan plan(const std::wstring& name) {
        InstallRecord r = record();
        TakeBackPlan p;
        EXPECT_TRUE(PlanTakeBack(Dest, r, static_cast<size_t>(r.find(name)), p).ok());
        return p;
    }
    // Reduces the items to pairs that can be compared and printed. The order of the plan is kept,
    // so the comparisons below check it too.
    static std::vector<std::pair<TakeBackItem::Kind, std::wstring>> itemsOf(const TakeBackPlan& p) {
        std::vector<std::pair<TakeBackItem::Kind, std::wstring>> out;
        for (const TakeBackItem& i : p.items) out.push_back({i.kind, i.name});
        return out;
    }
};

TEST_F(RecordRun, AFileThePlayerChangedStaysAndKeepsItsOriginalInTheRecord) {
    install(L"Alpha", {L"cabs.ar", L"alpha.ar"});
    // Written after the installation, so the file no longer has the size and digest that the
    // record holds for it.
    writeFile(Dest + L"\\cabs.ar", "the player's own cabs.ar");
    TakeBackPlan p = plan(L"Alpha");
    using K = TakeBackItem;
    // alpha.ar is to be removed and not put back, because the game had no such file before the
    // installation.
    EXPECT_EQ(itemsOf(p), (std::vector<std::pair<K::Kind, std::wstring>>{
                              {K::Changed, L"cabs.ar"}, {K::Remove, L"alpha.ar"}}));
    // Leaving a changed file alone is a planned outcome and not a failure, so the status is still
    // ok.
    ASSERT_TRUE(TakeBack(Dest, p, {}).status.ok());
    EXPECT_EQ(gameFiles(host(Dest)), (Snapshot{{"cabs.ar", "the player's own cabs.ar"},
                                               {"shared.ar", "the game's shared.ar"}}));
    // Alpha stays, with the one file it could not take back, and the original.
    InstallRecord r = record();
    ASSERT_EQ(r.packages.size(), 1u);
    // alpha.ar has left the record together with its file; what stays is the one target that still
    // has an original to give back.
    ASSERT_EQ(r.packages[0].targets.size(), 1u);
    const RecordedTarget& cabs = r.packages[0].targets[0];
    EXPECT_EQ(cabs.name, L"cabs.ar");
    EXPECT_EQ(readFile(RecordKeptFileOf(Dest, cabs.keep)), "the game's cabs.ar");
    // Once the player has put the package's file back, it goes.
    writeFile(Dest + L"\\cabs.ar", "Alpha's cabs.ar");
    // The old plan still says Changed for this file, so the new state needs a plan of its own.
    p = plan(L"Alpha");
    EXPECT_EQ(itemsOf(p),
              (std::vector<std::pair<K::Kind, std::wstring>>{{K::PutBack, L"cabs.ar"}}));
    ASSERT_TRUE(TakeBack(Dest, p, {}).status.ok());
    // This compares the whole folder and not just the game's files, so it also shows that the
    // record folder went away with the last package.
    EXPECT_EQ(snapshot(host(Dest)),
              (Snapshot{{"cabs.ar", "the game's cabs.ar"}, {"shared.ar", "the game's shared.ar"}}));
}

TEST_F(RecordRun, ALaterPackageTakesOverTheOriginalAndAChangedFileKeepsIt) {
    install(L"Alpha", {L"shared.ar"});
    // Bravo replaces a file that is Alpha's by now, so at first the old file kept for Bravo is
    // Alpha's shared.ar, and the game's own is kept for Alpha.
    install(L"Bravo", {L"shared.ar"});
    writeFile(Dest + L"\\shared.ar", "the player's own shared.ar");
    TakeBackPlan p = plan(L"Alpha");
    ASSERT_EQ(p.items.size(), 1u);
    // A later package owns the file in place, so taking Alpha back does not touch it. What moves
    // is the original: the game's file kept for Alpha passes to Bravo. This wins over the player's
    // change, which is why the kind is not Changed.
    EXPECT_EQ(p.items[0].kind, TakeBackItem::PassedOn);
    EXPECT_EQ(p.items[0].laterPackage, L"Bravo");
    ASSERT_TRUE(TakeBack(Dest, p, {}).status.ok());
    EXPECT_EQ(readFile(Dest + L"\\shared.ar"), "the player's own shared.ar");
    // Bravo's record now keeps the game's own file, and taking Bravo back
    // leaves the player's file and keeps it.
    p = plan(L"Bravo");
    ASSERT_EQ(p.items.size(), 1u);
    EXPECT_EQ(p.items[0].kind, TakeBackItem::Changed);
    ASSERT_TRUE(TakeBack(Dest, p, {}).status.ok());
    InstallRecord r = record();
    // Bravo stays recorded for the same reason as Alpha in the test before: the player's file was
    // left, and the original is still held for it.
    ASSERT_EQ(r.packages.size(), 1u);
    EXPECT_EQ(r.packages[0].name, L"Bravo");
    EXPECT_EQ(readFile(RecordKeptFileOf(Dest, r.packages[0].targets[0].keep)),
              "the game's shared.ar");
}

// A plan names the files of other packages it changes by their places in the
// record it was made on: a record of the same number that another program wrote
// without them (a later package's file gone, or named otherwise) stops the
// take-back before its first change, and the record stays as it is.
TEST_F(RecordRun, ARecordOfThePlansNumberWithoutWhatItChangesStopsTheTakeBack) {
    install(L"Alpha", {L"shared.ar"});
    install(L"Bravo", {L"shared.ar", L"cabs.ar"});
    const TakeBackPlan p = plan(L"Alpha");
    ASSERT_EQ(p.after.others.size(), 1u);
    const InstallRecord was = record();
    auto without = [](InstallRecord r) {
        r.packages[1].targets.erase(r.packages[1].targets.begin());
        return r;
    };
    auto renamed = [](InstallRecord r) {
        r.packages[1].targets[0].name = L"other.ar";
        return r;
    };
    for (const InstallRecord& other : {without(was), renamed(was)}) {
        writeFile(RecordPathOf(Dest), FormatRecord(other));
        const Snapshot before = snapshot(root);
        const TakeBackResult r = TakeBack(Dest, p, {});
        EXPECT_FALSE(r.status.ok());
        EXPECT_NE(r.status.description().find(L"has changed since the take-back was planned"),
                  std::wstring::npos)
            << text::toUtf8(r.status.description());
        EXPECT_EQ(snapshot(root), before);
    }
}

TEST_F(RecordRun, ADamagedRecordStopsAnInstallationBeforeAnyChange) {
    install(L"Alpha", {L"cabs.ar"});
    writeFile(Dest + L"\\~QUILLET.REC\\RECORD", Record("Package\tA\t\t2\t\nPut\t1\t-\tcabs.ar\n"));
    const Snapshot before = snapshot(root);
    InstallTransaction t(Dest, L"Bravo");
    writeFile(L"C:\\Packages\\bravo.ar", "bravo");
    const Snapshot withSource = snapshot(root);
    sys::Status st = t.prepare({{L"C:\\Packages\\bravo.ar", L"bravo.ar"}});
    EXPECT_FALSE(st.ok());
    EXPECT_NE(
        st.description().find(L"The installer's record of the add-ons installed into "
                              L"'C:\\Games\\MM2' (the file 'C:\\Games\\MM2\\~QUILLET.REC\\RECORD') "
                              L"cannot be used: its line 4 cannot be read. The installer does not "
                              L"install over it, so that the game's files it keeps can still be "
                              L"put back. To install anyway, move the folder "
                              L"'C:\\Games\\MM2\\~QUILLET.REC' out of the game folder"),
        std::wstring::npos)
        << text::toUtf8(st.description());
    EXPECT_EQ(snapshot(root), withSource);
    EXPECT_NE(before, withSource);
}

TEST_F(RecordRun, EachRecordedPackageHasAnEntryInTheListOfInstalledPrograms) {
    auto entries = [] {
        std::vector<sys::ProgramEntry> out;
        EXPECT_TRUE(sys::programEntries(L"Quillet.", out).ok());
        return out;
    };
    install(L"Alpha", {L"cabs.ar"});
    install(L"Say \"Bravo\"", {L"shared.ar"});
    std::vector<sys::ProgramEntry> listed = entries();
    ASSERT_EQ(listed.size(), 2u);
    for (const sys::ProgramEntry& e : listed) {
        EXPECT_EQ(e.location, Dest);
        EXPECT_EQ(e.icon, Dest + L"\\~QUILLET.REC\\SETUP.EXE");
        EXPECT_EQ(e.installDate, L"");  // the test's packages have no time
    }
    const sys::ProgramEntry* bravo =
        listed[0].key == ProgramKeyOf(Dest, L"Say \"Bravo\"") ? &listed[0] : &listed[1];
    EXPECT_EQ(bravo->displayName, L"Say \"Bravo\"");
    const sys::ProgramEntry* alpha = bravo == &listed[0] ? &listed[1] : &listed[0];
    EXPECT_EQ(alpha->uninstallCommand,
              L"\"C:\\Games\\MM2\\~QUILLET.REC\\SETUP.EXE\" remove \"Alpha\"");
    // A name with a quote in it is named by its key (unattended_test.cpp).
    EXPECT_EQ(bravo->uninstallCommand, L"\"C:\\Games\\MM2\\~QUILLET.REC\\SETUP.EXE\" remove \"" +
                                           ProgramKeyOf(Dest, L"Say \"Bravo\"") + L"\"");
    // A key of its own for each folder and package.
    EXPECT_NE(ProgramKeyOf(Dest, L"Alpha"), ProgramKeyOf(L"C:\\Games\\MM1", L"Alpha"));
    EXPECT_EQ(ProgramKeyOf(Dest, L"Alpha").size(), 8u + 16u);

    ASSERT_TRUE(TakeBack(Dest, plan(L"Alpha"), {}).status.ok());
    listed = entries();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].key, ProgramKeyOf(Dest, L"Say \"Bravo\""));
    ASSERT_TRUE(TakeBack(Dest, plan(L"Say \"Bravo\""), {}).status.ok());
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(folderExists(Dest + L"\\~QUILLET.REC"));
}

// A failure at any change of an installation into a recorded folder leaves the
// whole game folder, record folder included, exactly as it was: here the first
// package only added files, so the second is the first to keep an old file.
TEST_F(RecordRun, AFailureAnywhereLeavesTheRecordFolderAsItWas) {
    install(L"Alpha", {L"alpha.ar"});
    const Snapshot before = snapshot(host(Dest));
    // The number of changes is not known beforehand, so k has no upper bound. The loop ends at the
    // first k whose run gets past the commit, either because the fault hit the clean-up or because
    // it was never reached.
    for (long k = 1;; ++k) {
        SCOPED_TRACE("change " + std::to_string(k) + " fails");
        writeFile(L"C:\\Packages\\Bravo\\alpha.ar", "Bravo's alpha.ar");
        InstallTransaction t(Dest, L"Bravo");
        // Set after the source file is written and the transaction made, so that k counts from the
        // start of the installation.
        failChange(k);
        sys::Status st = RunInstallation(t, {{L"C:\\Packages\\Bravo\\alpha.ar", L"alpha.ar"}});
        // The fault was met if the count of changes has reached it: failAt 5 with 4 changes done
        // means it was not. This has to be read before failAt is cleared on the next line.
        const bool failed = headless::machine().faults.failAt <= headless::machine().faults.changes;
        // Without this a fault that was not reached would still be waiting when a later write is
        // made.
        headless::machine().faults.failAt = 0;
        // From the commit on, a failure is the clean-up's: the package is installed.
        if (t.phase() == InstallTransaction::Phase::CleanedUp) {
            EXPECT_TRUE(st.ok() || failed);
            break;
        }
        // One machine serves all rounds, so this is also the condition for the next round to start
        // from the same folder.
        EXPECT_EQ(snapshot(host(Dest)), before);
    }
}

// A change fails during a take-back, and another while it is undone, wherever
// either lands: the game's own files are never lost at any moment (in place, or
// kept in the record or work folder), what could not be put back is named, and
// the next run's recovery leaves the folder as the installation left it.
TEST_F(RecordRun, AFailureDuringATakeBackAndItsUndoLosesNothingAndTheNextRunFinishes) {
    // Every pair of faults gets a new machine, because a take-back that failed or went through
    // leaves a folder the next pair could not start from.
    auto arrange = [this] {
        freshMachine();
        install(L"Alpha", {L"cabs.ar", L"shared.ar", L"alpha.ar"});
    };
    // Tells whether both files of the game still exist, in place or in one of the two folders of
    // the installer. Kept files are matched by their bytes, because they do not lie there under
    // their own names.
    auto originalsKept = [this] {
        std::set<std::string> kept;
        for (const char* folder : {"~QUILLET.REC", "~QUILLET.TMP"}) {
            // The folders come and go during a take-back. With an error code a missing folder just
            // ends the loop, where the throwing form would end the test.
            std::error_code ec;
            for (auto it = std::filesystem::recursive_directory_iterator(host(Dest) / folder, ec);
                 !ec && it != std::filesystem::end(it); it.increment(ec)) {
                if (it->is_regular_file(ec)) kept.insert(readHostFile(it->path()));
            }
        }
        for (const auto& [name, bytes] :
             {std::pair<std::wstring, std::string>{L"cabs.ar", "the game's cabs.ar"},
              {L"shared.ar", "the game's shared.ar"}}) {
            const bool inPlace =
                fileExists(Dest + L"\\" + name) && readFile(Dest + L"\\" + name) == bytes;
            if (!inPlace && !kept.count(bytes)) return false;
        }
        return true;
    };
    arrange();
    const Snapshot installed = snapshot(host(Dest));
    const long start = headless::machine().faults.changes;
    // A run without faults comes first to count the changes of a whole take-back, which gives the
    // range for k below.
    ASSERT_TRUE(TakeBack(Dest, plan(L"Alpha"), {}).status.ok());
    const long changes = headless::machine().faults.changes - start;
    int notPutBack = 0;
    for (long k = 1; k <= changes; ++k) {
        // j places the second fault that many changes after the first and grows until a run ends
        // without reaching it.
        for (long j = 1;; ++j) {
            SCOPED_TRACE("change " + std::to_string(k) + " fails, and then change " +
                         std::to_string(k + j));
            arrange();
            const TakeBackPlan p = plan(L"Alpha");
            headless::Faults& f = headless::machine().faults;
            // Counted from the changes already made by arrange. With 10 made, k = 3 and j = 2,
            // changes 13 and 15 fail.
            f.failAt = f.changes + k;
            f.failAgainAt = f.changes + k + j;
            bool lost = false;
            // Looks at the disk while the take-back is still under way and remembers a loss even
            // if a later step makes up for it. The hook refers to a local of this round, so it has
            // to be removed before the round ends.
            f.watch = [&] { lost = lost || !originalsKept(); };
            TakeBackResult r = TakeBack(Dest, p, {});
            // Read while failAgainAt still has its value, because the faults are cleared two lines
            // further on.
            const bool second = f.changes >= f.failAgainAt;
            f.watch = nullptr;
            f.failAt = f.failAgainAt = 0;
            EXPECT_FALSE(lost);
            EXPECT_FALSE(r.status.ok());
            // Once the take-back is committed, the folder is no longer meant to return to the
            // installed state, so the checks below do not apply and the next k follows.
            if (r.committed) break;  // final: what failed is its clean-up
            if (!r.notRestored.empty()) {
                // The journal stays for what is named, unless all that stays is
                // the work folder itself.
                ++notPutBack;
                EXPECT_TRUE(
                    fileExists(JournalPathOf(Dest)) ||
                    (r.notRestored.size() == 1 && r.notRestored[0].target == WorkFolderOf(Dest)));
            } else {
                // Nothing was named as left over, so the undo alone must have restored the folder,
                // before any recovery has run.
                EXPECT_EQ(snapshot(host(Dest)), installed);
            }
            // The recovery starts as the next run would, with the faults cleared above, and works
            // from what lies on the disk.
            newProcess();
            Recovery again = RecoverFolder(Dest);
            EXPECT_TRUE(again.outcome == Recovery::Undone || again.outcome == Recovery::Cleared ||
                        again.outcome == Recovery::Nothing)
                << again.outcome << " " << text::toUtf8(again.why);
            EXPECT_EQ(snapshot(host(Dest)), installed);
            // A second fault that was not reached at this j will not be reached at a larger one
            // either.
            if (!second) break;
        }
    }
    // Keeps the test from passing emptily: at least one pair of faults must have led into the
    // branch where a file could not be put back.
    EXPECT_GT(notPutBack, 0) << "no second fault left a file that could not be put back";
}

}  // namespace
