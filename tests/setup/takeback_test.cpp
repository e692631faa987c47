// Taking packages back: the game folder after any sequence of installations,
// reinstalls and take-backs is what installing the remaining packages in their
// order onto the original folder gives; and a kill at any change of any step is
// undone or finished by the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/machine.h"
#include "platform/text.h"
#include "setup/InstallJournal.h"
#include "setup/InstallRecord.h"
#include "setup/InstallTransaction.h"
#include "setup/TakeBack.h"
#include "tests/setup/transaction_run.h"
#include "tests/support/machine_test.h"

namespace {

namespace fs = std::filesystem;

const std::wstring Dest = L"C:\\Games\\MM2";

// Three packages that share files with each other and with the game.
struct Package {
    std::wstring name;
    std::vector<std::wstring> files;
};
const Package Packages[] = {
    {L"Alpha", {L"cabs.ar", L"shared.ar", L"alpha.ar"}},
    {L"Bravo", {L"shared.ar", L"cabs.ar", L"bravo.ar"}},
    {L"Charlie", {L"shared.ar", L"charlie.ar", L"sub\\city.ar"}},
};

std::string ContentOf(const Package& p, const std::wstring& file, int version) {
    return text::toUtf8(p.name + L" " + file) + " v" + std::to_string(version);
}

// The game folder as the model has it: the original, and the packages
// installed in order, each with the version it was installed with.
struct Model {
    std::vector<std::pair<size_t, int>> installed;

    void install(size_t p, int version) {
        takeBack(p);
        installed.push_back({p, version});
    }
    void takeBack(size_t p) {
        std::erase_if(installed, [p](const auto& i) { return i.first == p; });
    }
    Snapshot folder() const {
        Snapshot out{{"MIDTOWN2.exe", "game"},
                     {"cabs.ar", "the game's cabs.ar"},
                     {"shared.ar", "the game's shared.ar"},
                     {"sub", "<folder>"},
                     {"sub/city.ar", "the game's city.ar"}};
        for (const auto& [p, version] : installed) {
            for (const std::wstring& f : Packages[p].files) {
                std::string name = text::toUtf8(f);
                std::replace(name.begin(), name.end(), '\\', '/');
                out[name] = ContentOf(Packages[p], f, version);
            }
        }
        return out;
    }
    std::vector<std::wstring> names() const {
        std::vector<std::wstring> out;
        for (const auto& i : installed) out.push_back(Packages[i.first].name);
        return out;
    }
};

class TakeBackModel : public MachineTest {
protected:
    void furnishMachine() override {
        writeFile(Dest + L"\\MIDTOWN2.exe", "game");
        writeFile(Dest + L"\\cabs.ar", "the game's cabs.ar");
        writeFile(Dest + L"\\shared.ar", "the game's shared.ar");
        writeFile(Dest + L"\\sub\\city.ar", "the game's city.ar");
    }

    sys::Status install(size_t p, int version) {
        const Package& package = Packages[p];
        std::vector<InstallTransaction::Entry> entries;
        for (const std::wstring& f : package.files) {
            const std::wstring source = L"C:\\Packages\\" + package.name + L"\\" + f;
            writeFile(source, ContentOf(package, f, version));
            entries.push_back({source, f});
        }
        InstallTransaction t(Dest, RecordedPackage{package.name, L"J. Doe", 2, L"now", {}}, 2);
        return RunInstallation(t, entries);
    }

    sys::Status takeBack(const std::wstring& name) {
        InstallRecord record = recordNow();
        TakeBackPlan plan;
        sys::Status st = PlanTakeBack(Dest, record, static_cast<size_t>(record.find(name)), plan);
        if (!st.ok()) return st;
        TakeBackResult r = TakeBack(Dest, plan, {});
        EXPECT_TRUE(r.notRestored.empty());
        EXPECT_EQ(text::toUtf8(r.status.description), "");
        return r.status;
    }

    InstallRecord recordNow() {
        InstallRecord record;
        std::wstring why;
        EXPECT_NE(ReadRecord(Dest, record, why), RecordState::Damaged) << text::toUtf8(why);
        return record;
    }
    std::vector<std::wstring> recordedNames() {
        std::vector<std::wstring> out;
        for (const RecordedPackage& p : recordNow().packages) out.push_back(p.name);
        return out;
    }

    // The game folder, with the record folder when nothing is installed.
    void expectFolder(const Model& model) {
        EXPECT_EQ(gameFiles(host(Dest)), model.folder());
        EXPECT_EQ(recordedNames(), model.names());
        EXPECT_EQ(folderExists(Dest + L"\\~QUILLET.REC"), !model.installed.empty());
        EXPECT_FALSE(folderExists(Dest + L"\\~QUILLET.TMP"));
    }

    // The whole drive, kept aside and put back, to run one step many times.
    void save() {
        fs::remove_all(saved());
        fs::copy(root, saved(), fs::copy_options::recursive);
    }
    void restore() {
        fs::remove_all(root);
        fs::copy(saved(), root, fs::copy_options::recursive);
    }
    fs::path saved() const { return root.string() + ".saved"; }
    void TearDown() override {
        fs::remove_all(saved());
        MachineTest::TearDown();
    }
};

struct Step {
    enum { Install, TakeBack } kind;
    size_t package;
    int version;
};

TEST_F(TakeBackModel, AnySequenceLeavesWhatInstallingTheRestInOrderGives) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        freshMachine();
        std::mt19937 random(seed);
        Model model;
        for (int i = 0; i < 30; ++i) {
            const size_t p = random() % 3;
            const bool installed = std::any_of(model.installed.begin(), model.installed.end(),
                                               [p](const auto& e) { return e.first == p; });
            if (installed && random() % 2) {
                SCOPED_TRACE("step " + std::to_string(i) + ": take back " +
                             text::toUtf8(Packages[p].name));
                ASSERT_TRUE(takeBack(Packages[p].name).ok());
                model.takeBack(p);
            } else {
                const int version = static_cast<int>(random() % 3);
                SCOPED_TRACE("step " + std::to_string(i) + ": install " +
                             text::toUtf8(Packages[p].name) + " v" + std::to_string(version));
                ASSERT_TRUE(install(p, version).ok());
                model.install(p, version);
            }
            expectFolder(model);
        }
        // Then everything back, the newest first, as "take everything back" does.
        std::vector<TakeBackPlan> plans;
        ASSERT_TRUE(PlanTakeBackAll(Dest, recordNow(), plans).ok());
        ASSERT_EQ(plans.size(), model.installed.size());
        for (const TakeBackPlan& planned : plans) {
            InstallRecord record = recordNow();
            TakeBackPlan plan;
            ASSERT_TRUE(PlanTakeBack(Dest, record,
                                     static_cast<size_t>(record.find(planned.packageName)), plan)
                            .ok());
            EXPECT_EQ(plan.after.packages, planned.after.packages);
            ASSERT_TRUE(TakeBack(Dest, plan, {}).status.ok());
        }
        expectFolder(Model{});
    }
}

TEST_F(TakeBackModel, AKillAfterAnyChangeOfAnyStepIsUndoneOrFinishedByTheNextRun) {
    const Step steps[] = {{Step::Install, 0, 1},  {Step::Install, 1, 1},  {Step::Install, 2, 1},
                          {Step::Install, 0, 2},  {Step::TakeBack, 1, 0}, {Step::Install, 1, 2},
                          {Step::TakeBack, 0, 0}, {Step::TakeBack, 2, 0}, {Step::TakeBack, 1, 0}};
    Model model;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        Model next = model;
        auto run = [&] {
            return step.kind == Step::Install ? install(step.package, step.version)
                                              : takeBack(Packages[step.package].name);
        };
        if (step.kind == Step::Install) {
            next.install(step.package, step.version);
        } else {
            next.takeBack(step.package);
        }
        save();
        const long start = headless::machine().faults.changes;
        ASSERT_TRUE(run().ok());
        const long changes = headless::machine().faults.changes - start;
        for (long k = 1; k <= changes; ++k) {
            SCOPED_TRACE("killed after change " + std::to_string(k));
            restore();
            newProcess();
            killAfterChange(k);
            try {
                run();
            } catch (const headless::Killed&) {
            }
            newProcess();
            Recovery r = RecoverFolder(Dest);
            EXPECT_TRUE(r.outcome == Recovery::Undone || r.outcome == Recovery::Cleared ||
                        r.outcome == Recovery::Nothing)
                << r.outcome << " " << text::toUtf8(r.why);
            const Snapshot now = gameFiles(host(Dest));
            if (now == next.folder()) {
                expectFolder(next);
            } else {
                expectFolder(model);
            }
        }
        restore();
        newProcess();
        ASSERT_TRUE(run().ok());
        model = next;
        expectFolder(model);
    }
}

}  // namespace
