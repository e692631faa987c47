// The take-back through the transaction every change goes through: a kill
// after any change and a failure at any change, of the take-back of one package
// or of all of them, and a second failure while one is rolled back or
// recovered, each end with the game folder exactly as the record says (bytes
// and attributes, record folder included); and the calls of either transaction
// out of their order, or on a disk that is not as the phase says, are refused.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/headless/machine.h"
#include "platform/text.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/InstallTransaction.h"
#include "setup/engine/TakeBack.h"
#include "tests/setup/setup_fixture.h"
#include "tests/setup/transaction_run.h"

namespace {

namespace fs = std::filesystem;

const std::wstring Dest = L"C:\\Games\\MM2";

// The game's own files, two of them read-only.
const struct {
    const wchar_t* name;
    const char* bytes;
    bool readOnly;
} Originals[] = {
    {L"MIDTOWN2.exe", "the game", false},
    {L"cabs.ar", "the game's cabs.ar", false},
    {L"locked.ar", "the game's read-only locked.ar", true},
    {L"sub\\city.ar", "the game's read-only city.ar", true},
};

// Two packages over the same read-only original (locked.ar), the newer one
// also over a read-only file of the older (sealed.ar) and over another
// read-only original (sub\city.ar).
struct Pack {
    const wchar_t* name;
    std::vector<std::pair<std::wstring, bool>> files;  // and whether the package's is read-only
};
const Pack Alpha{
    L"Alpha",
    {{L"cabs.ar", false}, {L"locked.ar", false}, {L"alpha.ar", false}, {L"sealed.ar", true}}};
const Pack Bravo{
    L"Bravo",
    {{L"locked.ar", false}, {L"sealed.ar", false}, {L"sub\\city.ar", false}, {L"bravo.ar", false}}};

// What the progress page is asked to take back: packages by name, in their
// order, or everything the record names, the newest first.
struct Case {
    const char* what;
    std::vector<std::wstring> names;  // empty: every recorded package
};
const Case Cases[] = {
    {"the newer package", {L"Bravo"}},
    {"the older package, under the newer", {L"Alpha"}},
    {"the older package, then the newer", {L"Alpha", L"Bravo"}},
    {"every package", {}},
};

class TakeBackRun : public MachineTest {
protected:
    void TearDown() override {
        headless::machine().faults.watch = nullptr;
        MachineTest::TearDown();
    }

    // A new machine with the game, Alpha installed over it and Bravo over both.
    void arrange() {
        freshMachine();
        headless::machine().noHardLinks = fat;
        for (const auto& o : Originals) {
            writeFile(Dest + L"\\" + o.name, o.bytes);
            if (o.readOnly) MakeReadOnly(host(Dest + L"\\" + o.name));
        }
        for (const Pack* p : {&Alpha, &Bravo}) {
            std::vector<InstallTransaction::Entry> entries;
            for (const auto& [file, readOnly] : p->files) {
                const std::wstring source =
                    L"C:\\Packages\\" + std::wstring(p->name) + L"\\" + file;
                writeFile(source, text::toUtf8(std::wstring(p->name) + L"'s " + file));
                if (readOnly) MakeReadOnly(host(source));
                entries.push_back({source, file});
            }
            InstallTransaction t(Dest, p->name);
            ASSERT_TRUE(RunInstallation(t, entries).ok());
        }
        headless::machine().faults = {};
    }

    InstallRecord recordNow() {
        InstallRecord record;
        std::wstring why;
        EXPECT_NE(ReadRecord(Dest, record, why), RecordState::Damaged) << text::toUtf8(why);
        return record;
    }

    // Takes the case's packages back as the progress page does: each planned
    // on the record as it is then (one no longer recorded is taken back
    // already) after what an earlier one left is cleared, `done(i)` told as
    // the i-th is final. Ends at the first failure that is not the clean-up's.
    TakeBackResult takeBack(const Case& c, const std::function<void(size_t)>& done = {}) {
        std::vector<std::wstring> names = c.names;
        if (names.empty()) {
            std::vector<TakeBackPlan> plans;
            EXPECT_TRUE(PlanTakeBackAll(Dest, recordNow(), plans, workers).ok());
            for (const TakeBackPlan& p : plans) names.push_back(p.packageName);
        }
        TakeBackResult last;
        for (size_t i = 0; i < names.size(); ++i) {
            // The page's recovery, which ends the run where it cannot clear.
            const Recovery r = RecoverFolder(Dest);
            if (r.outcome != Recovery::Nothing && r.outcome != Recovery::Cleared) {
                TakeBackResult stopped;
                stopped.status = sys::Status::failure(sys::errPathFileAccess, r.why);
                stopped.notRestored = r.failed;
                if (r.failed.empty()) stopped.notRestored.push_back({WorkFolderOf(Dest), r.why});
                return stopped;
            }
            const InstallRecord record = recordNow();
            if (record.find(names[i]) < 0) continue;
            TakeBackPlan plan;
            EXPECT_TRUE(
                PlanTakeBack(Dest, record, static_cast<size_t>(record.find(names[i])), plan).ok());
            last = TakeBack(Dest, plan, {}, workers);
            if (!last.status.ok() && !last.committed) return last;
            if (done) done(i);
        }
        return last;
    }

    // The folder (its record folder too) before the take-back and after each
    // of its packages, the record's number before it, and the change after
    // which each package was done.
    void measure(const Case& c) {
        arrange();
        states = {StateOf(host(Dest))};
        firstNumber = recordNow().number;
        ends.clear();
        const long start = headless::machine().faults.changes;
        ASSERT_TRUE(takeBack(c, [&](size_t) {
                        states.push_back(StateOf(host(Dest)));
                        ends.push_back(headless::machine().faults.changes - start);
                    }).status.ok());
        ASSERT_FALSE(folderExists(WorkFolderOf(Dest)));
    }
    // The package (from 1) whose take-back makes change k.
    size_t stepOf(long k) const {
        size_t i = 0;
        while (i + 1 < ends.size() && ends[i] < k) ++i;
        return i + 1;
    }
    // How many of the packages' take-backs are final: the record's number has
    // risen by one for each (and the last one takes the record folder away).
    size_t committedNow() {
        InstallRecord record;
        std::wstring why;
        if (ReadRecord(Dest, record, why) == RecordState::Absent) return states.size() - 1;
        return static_cast<size_t>(record.number - firstNumber);
    }
    // After a run stopped in the take-back of package i, recovered: the folder
    // as the take-backs made final left it, that one's or the one before.
    void expectRightFolder(size_t i) {
        const size_t n = committedNow();
        EXPECT_TRUE(n + 1 == i || n == i) << n << " take-backs final, stopped in " << i;
        EXPECT_EQ(StateOf(host(Dest)), states[std::min(n, states.size() - 1)]);
    }

    // From now on, after every change: each of the game's own files is, byte
    // for byte, at its name or kept in the record or the work folder. The first
    // that is neither is noted in `lost`.
    void watchOriginals() {
        lost.clear();
        const fs::path game = host(Dest);
        headless::machine().faults.watch = [this, game] {
            if (!lost.empty()) return;
            std::multiset<std::string> held;
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(game, ec); !ec && it != fs::end(it);
                 it.increment(ec)) {
                if (it->is_regular_file(ec)) held.insert(readHostFile(it->path()));
            }
            for (const auto& o : Originals) {
                if (!held.count(o.bytes)) lost = text::toUtf8(o.name);
            }
        };
    }

    // Runs `test` on each case, measured, on a volume with hard links and, if
    // `fatToo`, on one without.
    void onEveryCase(bool fatToo, const std::function<void(const Case&)>& test) {
        for (bool withoutHardLinks : {false, true}) {
            if (withoutHardLinks && !fatToo) break;
            fat = withoutHardLinks;
            for (const Case& c : Cases) {
                SCOPED_TRACE(std::string(c.what) + " on " +
                             (fat ? "a volume without hard links" : "a volume with hard links"));
                measure(c);
                test(c);
            }
        }
    }

    std::vector<Snapshot> states;
    std::vector<long> ends;
    int firstNumber = 0;
    bool fat = false;  // the volume has no hard links
    std::string lost;
    int workers = 1;  // the take-back's
};

class TakeBackTransactions : public TakeBackRun, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        TakeBackRun::SetUp();
        workers = GetParam();
    }
};
INSTANTIATE_TEST_SUITE_P(, TakeBackTransactions, testing::ValuesIn(TakeBackWorkers), WorkersName);

TEST_P(TakeBackTransactions, EveryOriginalComesBackWithItsAttributesInEitherOrder) {
    arrange();
    Snapshot installed = StateOf(host(Dest));
    // Installed: the originals kept, not read-only, and Bravo's files in place.
    EXPECT_EQ(installed["locked.ar"], "Bravo's locked.ar");
    EXPECT_EQ(installed["sub/city.ar"], "Bravo's sub\\city.ar");
    onEveryCase(false, [&](const Case& c) {
        Snapshot want;
        if (c.names == std::vector<std::wstring>{L"Bravo"}) {
            // Alpha's files back, its read-only sealed.ar read-only again.
            want = gameFiles(host(Dest));
            EXPECT_EQ(want["sealed.ar"], "Alpha's sealed.ar");
            EXPECT_TRUE(IsReadOnly(host(Dest + L"\\sealed.ar")));
            EXPECT_EQ(readFile(Dest + L"\\locked.ar"), "Alpha's locked.ar");
        }
        if (c.names == std::vector<std::wstring>{L"Alpha"}) {
            // Bravo's files stay; taking Bravo back later gives the originals.
            EXPECT_EQ(readFile(Dest + L"\\locked.ar"), "Bravo's locked.ar");
            EXPECT_FALSE(fileExists(Dest + L"\\alpha.ar"));
            ASSERT_TRUE(takeBack({"then the newer", {L"Bravo"}}).status.ok());
        }
        // In the end every original is back, bytes and attributes.
        if (c.names.size() != 1 || c.names[0] == L"Alpha") {
            Snapshot originals;
            for (const auto& o : Originals) {
                std::string name = text::toUtf8(o.name);
                std::replace(name.begin(), name.end(), '\\', '/');
                originals[name] = std::string(o.bytes) + (o.readOnly ? " (read-only)" : "");
            }
            originals["sub"] = "<folder>";
            EXPECT_EQ(StateOf(host(Dest)), originals);
        }
    });
}

// Bravo's kept copy of Alpha's locked.ar lost (deleted by hand): Bravo's file
// stays where Alpha's was, and Alpha takes it as its own, so that taking Alpha
// back, later or with everything, still puts the game's read-only original back.
TEST_P(TakeBackTransactions, AFileLostUnderTheNewerPackageLeavesTheOriginalToTheOlder) {
    const Case cases[] = {{"every package", {}},
                          {"the newer, then the older", {L"Bravo", L"Alpha"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arrange();
        const InstallRecord record = recordNow();
        const RecordedPackage& bravo = record.packages[static_cast<size_t>(record.find(L"Bravo"))];
        for (const RecordedTarget& t : bravo.targets) {
            if (t.name == L"locked.ar") fs::remove(host(RecordKeptFileOf(Dest, t.keep)));
        }
        ASSERT_TRUE(takeBack({"the newer", {L"Bravo"}}).status.ok());
        EXPECT_EQ(readFile(Dest + L"\\locked.ar"), "Bravo's locked.ar");
        ASSERT_TRUE(takeBack(c).status.ok());
        EXPECT_EQ(readFile(Dest + L"\\locked.ar"), "the game's read-only locked.ar");
        EXPECT_TRUE(IsReadOnly(host(Dest + L"\\locked.ar")));
        EXPECT_FALSE(folderExists(RecordFolderOf(Dest)));
        EXPECT_FALSE(folderExists(WorkFolderOf(Dest)));
    }
}

TEST_P(TakeBackTransactions, AKillAfterAnyChangeIsRecoveredToTheRightFolderAndTheNextRunFinishes) {
    onEveryCase(true, [&](const Case& c) {
        for (long k = 1;; ++k) {
            SCOPED_TRACE("killed after change " + std::to_string(k));
            arrange();
            killAfterChange(k);
            bool killed = false;
            try {
                takeBack(c);
            } catch (const headless::Killed&) {
                killed = true;
            }
            if (!killed) break;
            newProcess();
            const Recovery r = RecoverFolder(Dest);
            EXPECT_TRUE(r.outcome == Recovery::Undone || r.outcome == Recovery::Cleared ||
                        r.outcome == Recovery::Nothing)
                << r.outcome << " " << text::toUtf8(r.why);
            expectRightFolder(stepOf(k));
            newProcess();
            ASSERT_TRUE(takeBack(c).status.ok());
            EXPECT_EQ(StateOf(host(Dest)), states.back());
        }
    });
}

TEST_P(TakeBackTransactions, AFailureAtAnyChangeIsRolledBackToTheRightFolderAndTheNextRunFinishes) {
    onEveryCase(true, [&](const Case& c) {
        for (long k = 1;; ++k) {
            SCOPED_TRACE("change " + std::to_string(k) + " fails");
            arrange();
            failChange(k);
            const long at = headless::machine().faults.failAt;
            const TakeBackResult r = takeBack(c);
            if (headless::machine().faults.changes < at) {
                EXPECT_TRUE(r.status.ok());
                break;
            }
            if (r.status.ok()) {
                // A clean-up that failed, cleared before the next package.
                EXPECT_EQ(StateOf(host(Dest)), states.back());
                continue;
            }
            EXPECT_TRUE(r.notRestored.empty()) << text::toUtf8(r.notRestored[0].why);
            // Rolled back whole; or final, and what failed is the clean-up,
            // which recovery finishes.
            EXPECT_EQ(folderExists(WorkFolderOf(Dest)), r.committed);
            newProcess();
            EXPECT_EQ(RecoverFolder(Dest).outcome,
                      r.committed ? Recovery::Cleared : Recovery::Nothing);
            expectRightFolder(stepOf(k));
            newProcess();
            ASSERT_TRUE(takeBack(c).status.ok());
            EXPECT_EQ(StateOf(host(Dest)), states.back());
        }
    });
}

// A change fails during the take-back, and another while it is rolled back,
// wherever either lands: no original is lost at any moment, the journal stays
// for what is named as not put back, and the next run's recovery leaves the
// right folder.
TEST_P(TakeBackTransactions, AFailureDuringTheRollbackLosesNothingAndTheNextRunFinishes) {
    int notPutBack = 0;
    onEveryCase(true, [&](const Case& c) {
        for (long k = 1; k <= ends.back(); ++k) {
            for (long j = 1;; ++j) {
                SCOPED_TRACE("change " + std::to_string(k) + " fails, and then change " +
                             std::to_string(k + j));
                arrange();
                headless::Faults& f = headless::machine().faults;
                f.failAt = f.changes + k;
                f.failAgainAt = f.changes + k + j;
                watchOriginals();
                const TakeBackResult r = takeBack(c);
                const bool second = f.changes >= f.failAgainAt;
                f = {};
                EXPECT_EQ(lost, "");
                if (!r.notRestored.empty()) {
                    ++notPutBack;
                    EXPECT_TRUE(fileExists(JournalPathOf(Dest)) ||
                                (r.notRestored.size() == 1 &&
                                 r.notRestored[0].target == WorkFolderOf(Dest)));
                }
                newProcess();
                const Recovery again = RecoverFolder(Dest);
                EXPECT_TRUE(again.outcome == Recovery::Undone ||
                            again.outcome == Recovery::Cleared ||
                            again.outcome == Recovery::Nothing)
                    << again.outcome << " " << text::toUtf8(again.why);
                if (r.status.ok() || r.committed) {
                    // The package it stopped in is final, and so maybe are
                    // later ones, whose clean-up the second fault hit.
                    EXPECT_GE(committedNow(), stepOf(k));
                    EXPECT_EQ(StateOf(host(Dest)), states[committedNow()]);
                } else {
                    expectRightFolder(stepOf(k));
                }
                if (!second) break;
            }
        }
    });
    EXPECT_GT(notPutBack, 0) << "no second fault left a file that could not be put back";
}

// A take-back killed after any change, then a change that fails while the next
// run recovers it: the recovery says what it could not do, the journal stays
// while a file is not back, no original is lost, and the run after it leaves
// the right folder.
TEST_P(TakeBackTransactions, AFailureDuringTheRecoveryIsReportedAndTheRunAfterFinishes) {
    int notUndone = 0;
    onEveryCase(false, [&](const Case& c) {
        for (long k = 1; k <= ends.back(); ++k) {
            for (long j = 1;; ++j) {
                SCOPED_TRACE("killed after change " + std::to_string(k) + ", recovery's change " +
                             std::to_string(j) + " fails");
                arrange();
                killAfterChange(k);
                try {
                    takeBack(c);
                } catch (const headless::Killed&) {
                }
                newProcess();
                watchOriginals();
                failChange(j);
                const long at = headless::machine().faults.failAt;
                const Recovery r = RecoverFolder(Dest);
                const bool failed = headless::machine().faults.changes >= at;
                headless::machine().faults = {};
                EXPECT_EQ(lost, "");
                if (r.outcome == Recovery::NotUndone) {
                    ++notUndone;
                    EXPECT_FALSE(r.failed.empty());
                    EXPECT_TRUE(fileExists(JournalPathOf(Dest)));
                } else if (r.outcome == Recovery::NotCleared) {
                    EXPECT_NE(r.why, L"");
                } else {
                    EXPECT_FALSE(failed) << r.outcome;
                }
                newProcess();
                const Recovery after = RecoverFolder(Dest);
                EXPECT_TRUE(after.outcome == Recovery::Undone ||
                            after.outcome == Recovery::Cleared ||
                            after.outcome == Recovery::Nothing)
                    << after.outcome << " " << text::toUtf8(after.why);
                expectRightFolder(stepOf(k));
                if (!failed) break;
            }
        }
    });
    EXPECT_GT(notUndone, 0) << "no failure left a recovery that could not undo";
}

// ---------------------------------------------------------------------------
// The phases, whichever the transaction.

// One transaction of either kind, on the arranged folder: an installation of
// one more file, or the take-back of Bravo.
struct Either {
    std::unique_ptr<Transaction> t;
    std::function<sys::Status()> prepare, work;
};

class Phases : public TakeBackRun {
protected:
    Either make(bool takeBack) {
        Either e;
        if (takeBack) {
            const InstallRecord record = recordNow();
            TakeBackPlan plan;
            EXPECT_TRUE(
                PlanTakeBack(Dest, record, static_cast<size_t>(record.find(L"Bravo")), plan).ok());
            auto* t = new TakeBackTransaction(Dest, plan);
            e.t.reset(t);
            e.prepare = [t] { return t->prepare(); };
            e.work = [t] { return t->run({}); };
        } else {
            writeFile(L"C:\\Packages\\Charlie\\cabs.ar", "Charlie's cabs.ar");
            auto* t = new InstallTransaction(Dest, L"Charlie");
            e.t.reset(t);
            e.prepare = [t] {
                return t->prepare({{L"C:\\Packages\\Charlie\\cabs.ar", L"cabs.ar"}});
            };
            e.work = [t] {
                sys::Status st = t->start();
                std::vector<InstallTransaction::News> news;
                while (st.ok() && t->next(news)) {
                }
                return st.ok() ? t->finish() : st;
            };
        }
        return e;
    }
};

// Each call out of its order throws, and the folder is as the last allowed
// call left it.
TEST_F(Phases, ACallOutOfItsOrderIsAFaultOfTheProgramAndChangesNothing) {
    using Call = std::function<void(Either&)>;
    const Call prepare = [](Either& e) { e.prepare(); };
    const Call work = [](Either& e) { e.work(); };
    const Call commit = [](Either& e) { e.t->commit(); };
    const Call cleanUp = [](Either& e) { e.t->cleanUp(); };
    const Call rollBack = [](Either& e) { e.t->rollBack(); };
    const struct {
        const char* what;
        std::vector<Call> before;
        Call call;
    } cases[] = {
        {"working before the prepare", {}, work},
        {"a commit before the work", {prepare}, commit},
        {"a commit before the prepare", {}, commit},
        {"a clean-up before the commit", {prepare, work}, cleanUp},
        {"a rollback before the prepare", {}, rollBack},
        {"a rollback after the commit", {prepare, work, commit}, rollBack},
        {"a rollback after the clean-up", {prepare, work, commit, cleanUp}, rollBack},
        {"a second prepare", {prepare}, prepare},
        {"working twice", {prepare, work}, work},
        {"a second commit", {prepare, work, commit}, commit},
        {"working after a rollback", {prepare, rollBack}, work},
        {"a second rollback", {prepare, rollBack}, rollBack},
    };
    for (bool takeBack : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(takeBack ? "take-back: " : "installation: ") + c.what);
            arrange();
            Either e = make(takeBack);
            for (const Call& call : c.before) call(e);
            const Transaction::Phase phase = e.t->phase();
            const Snapshot was = StateOf(host(L"C:\\"));
            EXPECT_THROW(c.call(e), ui::Error);
            EXPECT_EQ(e.t->phase(), phase);
            EXPECT_EQ(StateOf(host(L"C:\\")), was);
        }
    }
}

// A finished transaction that is not committed is rolled back as a failed one
// is: nothing is final before the commit.
TEST_F(Phases, AFinishedTransactionRollsBackToTheFolderAsItWas) {
    for (bool takeBack : {false, true}) {
        SCOPED_TRACE(takeBack ? "take-back" : "installation");
        arrange();
        const Snapshot was = StateOf(host(Dest));
        Either e = make(takeBack);
        ASSERT_TRUE(e.prepare().ok());
        ASSERT_TRUE(e.work().ok());
        EXPECT_EQ(e.t->phase(), Transaction::Phase::Finished);
        EXPECT_NE(StateOf(host(Dest)), was);
        EXPECT_TRUE(e.t->rollBack().empty());
        EXPECT_EQ(StateOf(host(Dest)), was);
    }
}

// What the phase table says holds on the disk is checked as each call begins:
// another program that changes the installer's folders in between stops the
// transaction before it acts on them, and the folder comes back as it was.
TEST_F(Phases, ACallFindsTheDiskNotAsItsPhaseSaysAndStops) {
    // Another program's record: the one on the disk, renumbered.
    auto renumberRecord = [this] {
        InstallRecord record = recordNow();
        record.number += 5;
        writeFile(RecordPathOf(Dest), FormatRecord(record));
    };
    const std::wstring Record =
        L"another program has written the installer's record of the add-ons installed into "
        L"this folder (the file 'C:\\Games\\MM2\\~QUILLET.REC\\RECORD')";
    const std::wstring Running = L": another installation may be running there. ";
    const struct {
        const char* what;
        int before;  // calls made first: 0 none, 1 prepare, 2 and the work, 3 and the commit
        std::function<void()> change;
        std::wstring says;
        Transaction::Phase then;
    } cases[] = {
        {"a work folder before the prepare", 0, [this] { makeFolder(WorkFolderOf(Dest)); },
         L"the folder 'C:\\Games\\MM2\\~QUILLET.TMP', where an installer notes what it "
         L"changes in the game folder, has appeared since this run began: another program is "
         L"changing the game folder. Let it finish, then start the installer again, which "
         L"finishes or undoes what that program left",
         Transaction::Phase::Refused},
        {"the journal gone before the work", 1, [this] { fs::remove(host(JournalPathOf(Dest))); },
         L"another program has removed the file 'C:\\Games\\MM2\\~QUILLET.TMP\\JOURNAL', "
         L"where the installer notes what it changes. Without it a run cut short could not be "
         L"undone, so the installer goes no further. Close the program that clears folders (a "
         L"cleaning tool, for one), then start the installer again",
         Transaction::Phase::Failed},
        {"the journal gone before the clean-up", 3,
         [this] { fs::remove(host(JournalPathOf(Dest))); },
         L"another program has removed the file 'C:\\Games\\MM2\\~QUILLET.TMP\\JOURNAL', "
         L"where the installer notes what it changes. The change is complete and recorded, so "
         L"nothing is lost: the folder that is left holds nothing that is still needed",
         Transaction::Phase::CleanedUp},
        {"the record written by another before the commit", 2, renumberRecord,
         Record + L" since the installer read it" + Running +
             L"So as not to write over what that one recorded, the installer goes no further; "
             L"let that installation finish, then start the installer again",
         Transaction::Phase::Failed},
        {"the record written by another before the clean-up", 3, renumberRecord,
         Record + L" over the one the installer wrote" + Running +
             L"The installer's notes of this run stay in its work folder, so that its next run "
             L"in this folder undoes what this run changed, where the files are still as it "
             L"left them. Once that installation has finished, start the installer again, then "
             L"install or take back the add-on once more",
         Transaction::Phase::CleanedUp},
    };
    auto game = [](Snapshot s) {
        std::erase_if(s, [](const auto& e) { return e.first.starts_with("~QUILLET."); });
        return s;
    };
    for (bool takeBack : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(takeBack ? "take-back: " : "installation: ") + c.what);
            arrange();
            const Snapshot was = StateOf(host(Dest));
            Either e = make(takeBack);
            const std::function<sys::Status()> calls[] = {
                e.prepare, e.work, [&e] { return e.t->commit(); }, [&e] { return e.t->cleanUp(); }};
            for (int i = 0; i < c.before; ++i) ASSERT_TRUE(calls[i]().ok());
            c.change();
            const Snapshot changed = StateOf(host(Dest));
            const sys::Status st = calls[c.before]();
            EXPECT_FALSE(st.ok());
            EXPECT_EQ(st.cause(), c.says);
            EXPECT_EQ(st.description(), c.says);
            EXPECT_EQ(st.number(), sys::errPathFileAccess);
            EXPECT_EQ(e.t->phase(), c.then);
            if (c.then == Transaction::Phase::Failed) {
                // Rolled back: the game's files as they were, no work folder.
                EXPECT_TRUE(e.t->rollBack().empty());
                EXPECT_EQ(game(StateOf(host(Dest))), game(was));
                EXPECT_FALSE(folderExists(WorkFolderOf(Dest)));
            } else {
                // Refused, or final: nothing more changes.
                EXPECT_EQ(StateOf(host(Dest)), changed);
            }
        }
    }
}

// The take-back refused over a work folder that another program made: the
// folder is left to that program, never named as one this run could not put
// back, and the game folder is as it was.
TEST_F(Phases, ATakeBackRefusedOverAnotherProgramsWorkFolderLeavesItToThatProgram) {
    arrange();
    const InstallRecord record = recordNow();
    TakeBackPlan plan;
    ASSERT_TRUE(PlanTakeBack(Dest, record, static_cast<size_t>(record.find(L"Bravo")), plan).ok());
    makeFolder(WorkFolderOf(Dest));
    const Snapshot was = StateOf(host(Dest));
    const TakeBackResult r = TakeBack(Dest, plan, {});
    EXPECT_FALSE(r.status.ok());
    EXPECT_NE(r.status.cause().find(L"has appeared since this run began"), std::wstring::npos)
        << text::toUtf8(r.status.cause());
    EXPECT_TRUE(r.notRestored.empty());
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(StateOf(host(Dest)), was);
}

}  // namespace
