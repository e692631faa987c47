// Taking packages back: the game folder after any sequence of installations,
// reinstalls and take-backs is what installing the remaining packages in their
// order onto the original folder gives; and a kill at any change of any step is
// undone or finished by the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/machine.h"
#include "platform/text.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/InstallTransaction.h"
#include "setup/engine/TakeBack.h"
#include "tests/setup/transaction_run.h"
#include "tests/support/machine_test.h"

namespace {

namespace fs = std::filesystem;

const std::wstring Dest = L"C:\\Games\\MM2";

// Three packages that share files with each other and with the game. Version
// 2 of each drops a file the earlier versions have and adds one; one file of
// each is the same in every version.
struct Package {
    std::wstring name;
    std::vector<std::wstring> files;  // in every version
    std::wstring onlyOld, onlyNew, steady;
};
const Package Packages[] = {
    {L"Alpha",
     {L"cabs.ar", L"shared.ar", L"alpha.ar"},
     L"alpha_old.ar",
     L"sub\\city.ar",
     L"alpha.ar"},
    {L"Bravo",
     {L"shared.ar", L"cabs.ar", L"bravo.ar"},
     L"cabs_sound.ar",
     L"bravo_new.ar",
     L"bravo.ar"},
    {L"Charlie", {L"charlie.ar", L"sub\\city.ar"}, L"shared.ar", L"cabs.ar", L"charlie.ar"},
};

std::vector<std::wstring> FilesOf(const Package& p, int version) {
    std::vector<std::wstring> files = p.files;
    files.push_back(version < 2 ? p.onlyOld : p.onlyNew);
    return files;
}

std::string ContentOf(const Package& p, const std::wstring& file, int version) {
    if (file == p.steady) return text::toUtf8(p.name + L" " + file);
    return text::toUtf8(p.name + L" " + file) + " v" + std::to_string(version);
}

// The game folder as the model has it: for each file, its layers, the oldest
// first: what the original folder held (or nothing), then what each package
// that wrote it put there, in the order of the record, and the player's own
// files that an update kept. The folder shows each file's newest layer, which
// the player may have changed by hand. Taking a package back removes its
// layers, except the newest of a file the player has changed since, and one
// under a later package's that the player had changed (or whose later layer
// kept the player's file) before that package came: those stay with the
// package (so it stays recorded), and nothing of the player's is lost. Any
// other layer under a later package's goes, that package taking over what was
// under it. An update keeps the package's
// place; InstallTransaction.h says what it does to each file: under a later
// package's layer its new file takes the place of its old layer, or of what
// that package kept, when that was not its old file as it put it.
struct Model {
    static constexpr int Original = -1, Player = -2;
    struct Layer {
        int package;  // Original, Player, or the package's index
        std::optional<std::string> put, now;
    };
    std::map<std::wstring, std::vector<Layer>> files{
        {L"MIDTOWN2.exe", {{Original, "game", "game"}}},
        {L"cabs.ar", {{Original, "the game's cabs.ar", "the game's cabs.ar"}}},
        {L"shared.ar", {{Original, "the game's shared.ar", "the game's shared.ar"}}},
        {L"sub\\city.ar", {{Original, "the game's city.ar", "the game's city.ar"}}},
    };
    std::vector<size_t> order;  // the recorded packages, in the record's order
    // Updates' files under a later package's: all, and those that took the
    // place of what that package kept, which was not the update's old file as
    // it put it (the player had changed or removed it before).
    int under = 0, underThePlayer = 0;
    // Take-backs of a package whose layer stayed under a later package's, over
    // the player's file.
    int keptUnder = 0;

    static int layerOf(const std::vector<Layer>& layers, size_t p) {
        for (size_t i = 0; i < layers.size(); ++i) {
            if (layers[i].package == int(p)) return int(i);
        }
        return -1;
    }
    // No package's layer above layer i.
    static bool newest(const std::vector<Layer>& layers, size_t i) {
        for (size_t j = i + 1; j < layers.size(); ++j) {
            if (layers[j].package >= 0) return false;
        }
        return true;
    }
    static void erase(std::vector<Layer>& layers, size_t from, size_t to) {
        layers.erase(layers.begin() + std::ptrdiff_t(from), layers.begin() + std::ptrdiff_t(to));
    }
    // Layer i of p is under a later package's layer right above it, which
    // kept it as p put it.
    static bool keptAsPut(const std::vector<Layer>& layers, size_t i) {
        return layers[i + 1].package >= 0 && layers[i].now == layers[i].put;
    }
    // The player's file at the top, from layer i up, becomes the player's own
    // layer: what the package kept under layer i goes, unless it is a package's.
    static void keepThePlayers(std::vector<Layer>& layers, size_t i) {
        const std::optional<std::string> shown = layers.back().now;
        erase(layers, i, layers.size());
        if (i > 0 && layers[i - 1].package < 0) erase(layers, i - 1, i);
        layers.push_back({Player, shown, shown});
    }
    size_t placeOf(size_t p) const {
        return size_t(std::find(order.begin(), order.end(), p) - order.begin());
    }
    // The first layer of a package after p, or none.
    std::optional<size_t> laterLayer(const std::vector<Layer>& layers, size_t p) const {
        for (size_t i = 0; i < layers.size(); ++i) {
            if (layers[i].package >= 0 && placeOf(size_t(layers[i].package)) > placeOf(p)) return i;
        }
        return std::nullopt;
    }
    // An update of p, whose layer i a later package's layer j covers: what
    // that package kept (layer j - 1, as it was shown then) becomes the
    // player's own layer, in place of the layers from i up to j and of what p
    // kept under layer i, unless that is a package's; then p's new file over it,
    // where it has one.
    void underThePlayers(std::vector<Layer>& layers, size_t i, size_t j,
                         const std::optional<std::string>& content, int p) {
        const std::optional<std::string> kept = layers[j - 1].now;
        erase(layers, i, j);
        if (i > 0 && layers[i - 1].package < 0) {
            erase(layers, i - 1, i);
            --i;
        }
        layers.insert(layers.begin() + std::ptrdiff_t(i), {Player, kept, kept});
        if (!content) return;
        layers.insert(layers.begin() + std::ptrdiff_t(i + 1), {p, content, content});
        ++under;
        ++underThePlayer;
    }

    void install(size_t p, int version) {
        const std::vector<std::wstring> ships = FilesOf(Packages[p], version);
        auto shipped = [&](const std::wstring& f) {
            return std::find(ships.begin(), ships.end(), f) != ships.end();
        };
        const bool update = installed(p);
        std::vector<std::wstring> done;  // shipped names dealt with
        for (auto& [name, layers] : files) {
            const int found = layerOf(layers, p);
            const std::optional<std::string> content =
                shipped(name) ? std::optional(ContentOf(Packages[p], name, version)) : std::nullopt;
            if (found < 0) {
                // New in this version, under a later package's file.
                const std::optional<size_t> later = update ? laterLayer(layers, p) : std::nullopt;
                if (content && later) {
                    ++under;
                    layers.insert(layers.begin() + std::ptrdiff_t(*later),
                                  {int(p), content, content});
                    done.push_back(name);
                }
                continue;
            }
            const size_t i = size_t(found);
            done.push_back(name);
            if (!newest(layers, i)) {
                const size_t later = laterLayer(layers, p).value();
                if (later == i + 1 && keptAsPut(layers, i)) {
                    // That package kept p's file as p put it, and takes over
                    // what was under it where this version drops the name.
                    if (content) {
                        layers[i] = {int(p), content, content};
                        ++under;
                    } else {
                        erase(layers, i, i + 1);
                    }
                } else {
                    underThePlayers(layers, i, later, content, int(p));
                }
                continue;
            }
            const std::optional<std::string> shown = layers.back().now;
            if (shown == layers[i].put || (content && shown == content)) {
                erase(layers, i, layers.size());  // left alone, replaced or taken back
            } else {
                keepThePlayers(layers, i);
            }
            if (content) layers.push_back({int(p), content, content});
        }
        for (const std::wstring& f : ships) {
            if (std::find(done.begin(), done.end(), f) != done.end()) continue;
            std::vector<Layer>& layers = files[f];
            if (layers.empty()) layers.push_back({Original, std::nullopt, std::nullopt});
            const std::string content = ContentOf(Packages[p], f, version);
            layers.push_back({int(p), content, content});
        }
        if (!update) order.push_back(p);
        bool any = false;
        for (const auto& [name, layers] : files) any = any || layerOf(layers, p) >= 0;
        if (!any) std::erase(order, p);
    }
    void takeBack(size_t p) {
        bool kept = false;
        for (auto& [name, layers] : files) {
            const int found = layerOf(layers, p);
            if (found < 0) continue;
            const size_t i = size_t(found);
            if (!newest(layers, i) && keptAsPut(layers, i)) {
                erase(layers, i, i + 1);  // the later package takes over what was under it
            } else if (!newest(layers, i)) {
                kept = true;  // the player's file under a later package's, and p's old file
                ++keptUnder;
            } else if (layers.back().now != layers[i].put) {
                kept = true;  // changed by hand: it stays, and so does the package
            } else {
                erase(layers, i, layers.size());
            }
        }
        if (!kept) std::erase(order, p);
    }
    // The player writes `content` into the file `name` (a new one, if none is
    // there).
    void change(const std::wstring& name, const std::string& content) {
        std::vector<Layer>& layers = files[name];
        if (layers.empty()) layers.push_back({Original, std::nullopt, std::nullopt});
        layers.back().now = content;
    }
    Snapshot folder() const {
        Snapshot out{{"sub", "<folder>"}};
        for (const auto& [f, layers] : files) {
            if (layers.empty() || !layers.back().now) continue;
            std::string name = text::toUtf8(f);
            std::replace(name.begin(), name.end(), '\\', '/');
            out[name] = *layers.back().now;
        }
        return out;
    }
    std::vector<std::wstring> names() const {
        std::vector<std::wstring> out;
        for (size_t p : order) out.push_back(Packages[p].name);
        return out;
    }
    bool installed(size_t p) const {
        return std::find(order.begin(), order.end(), p) != order.end();
    }
};

class TakeBackModel : public MachineTest, public testing::WithParamInterface<int> {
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
        for (const std::wstring& f : FilesOf(package, version)) {
            const std::wstring source = L"C:\\Packages\\" + package.name + L"\\" + f;
            writeFile(source, ContentOf(package, f, version));
            entries.push_back({source, f});
        }
        InstallTransaction t(Dest, RecordedPackage{package.name, L"J. Doe", 2, L"now", {}, {}, {}},
                             2);
        return RunInstallation(t, entries);
    }

    sys::Status takeBack(const std::wstring& name) {
        InstallRecord record = recordNow();
        const int found = record.find(name);
        if (found < 0)
            return sys::Status::failure(sys::errFileNotFound, name + L" is not recorded");
        TakeBackPlan plan;
        sys::Status st =
            PlanTakeBack(Dest, record, static_cast<size_t>(found), plan, nullptr, GetParam());
        if (!st.ok()) return st;
        TakeBackResult r = TakeBack(Dest, plan, {}, GetParam());
        EXPECT_TRUE(r.notRestored.empty());
        EXPECT_EQ(text::toUtf8(r.status.description()), "");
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
        EXPECT_EQ(folderExists(Dest + L"\\~QUILLET.REC"), !model.order.empty());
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

INSTANTIATE_TEST_SUITE_P(, TakeBackModel, testing::ValuesIn(TakeBackWorkers), WorkersName);

// What a take-back meets where a later package has replaced one of its files:
// cabs.ar, the game's, then Alpha's, then Bravo's, by what the player did to
// Alpha's file before Bravo came; taken back in either order, and with Alpha
// installed again or updated in between. After each step, the file, and the
// bytes each recorded package keeps under its cabs.ar, read from the record
// folder: neither the player's file nor the game's is ever lost.
class TakeBackUnder : public TakeBackModel {
protected:
    std::string keptUnderCabs() {
        std::string out;
        for (const RecordedPackage& p : recordNow().packages) {
            out += (out.empty() ? "" : "; ") + text::toUtf8(p.name) + ":";
            for (const RecordedTarget& t : p.targets) {
                if (t.name != L"cabs.ar") continue;
                out += t.replaced ? " over '" + readFile(RecordKeptFileOf(Dest, t.keep)) + "'"
                                  : " over nothing";
            }
        }
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(, TakeBackUnder, testing::ValuesIn(TakeBackWorkers), WorkersName);

TEST_P(TakeBackUnder, NeitherThePlayersFileNorTheGamesIsLostInAnyOrder) {
    const std::string game = "the game's cabs.ar", mine = "the player's cabs.ar";
    const std::string alpha = "Alpha cabs.ar v1", alpha2 = "Alpha cabs.ar v2",
                      bravo = "Bravo cabs.ar v1";
    const std::string bothKept = "Alpha: over '" + game + "'; Bravo: over '" + mine + "'";
    const std::string alphaKeepsTheGames = "Alpha: over '" + game + "'";
    enum Edit { Untouched, Changed, Removed };
    struct Do {
        enum { Install, TakeBack } kind;
        size_t package;
        std::optional<std::string> cabs;  // the file after the step
        std::string kept;                 // keptUnderCabs() after it
        int version = 1;
    };
    struct Case {
        const char* name;
        Edit edit;
        std::vector<Do> steps;
    };
    const Case cases[] = {
        {"untouched, Alpha first",
         Untouched,
         {{Do::TakeBack, 0, bravo, "Bravo: over '" + game + "'"}, {Do::TakeBack, 1, game, ""}}},
        {"untouched, Bravo first",
         Untouched,
         {{Do::TakeBack, 1, alpha, alphaKeepsTheGames}, {Do::TakeBack, 0, game, ""}}},
        {"changed, Alpha first",
         Changed,
         {{Do::TakeBack, 0, bravo, bothKept}, {Do::TakeBack, 1, mine, alphaKeepsTheGames}}},
        {"changed, Bravo first",
         Changed,
         {{Do::TakeBack, 1, mine, alphaKeepsTheGames},
          {Do::TakeBack, 0, mine, alphaKeepsTheGames}}},
        {"removed, Alpha first",
         Removed,
         {{Do::TakeBack, 0, bravo, "Alpha: over '" + game + "'; Bravo: over nothing"},
          {Do::TakeBack, 1, std::nullopt, alphaKeepsTheGames}}},
        {"removed, Bravo first",
         Removed,
         {{Do::TakeBack, 1, std::nullopt, alphaKeepsTheGames},
          {Do::TakeBack, 0, std::nullopt, alphaKeepsTheGames}}},
        // Installed again, Alpha is an update of what stayed recorded: the
        // player's file becomes what it keeps, as under any file the player
        // had changed before the later package came.
        {"changed, Alpha taken back and installed again",
         Changed,
         {{Do::TakeBack, 0, bravo, bothKept},
          {Do::Install, 0, bravo, "Alpha: over '" + mine + "'; Bravo: over '" + alpha + "'"},
          {Do::TakeBack, 1, alpha, "Alpha: over '" + mine + "'"},
          {Do::TakeBack, 0, mine, ""}}},
        {"changed, Alpha updated under Bravo, then both taken back",
         Changed,
         {{Do::Install, 0, bravo, "Alpha: over '" + mine + "'; Bravo: over '" + alpha2 + "'", 2},
          {Do::TakeBack, 0, bravo, "Bravo: over '" + mine + "'"},
          {Do::TakeBack, 1, mine, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshMachine();
        ASSERT_TRUE(install(0, 1).ok());
        if (c.edit == Changed) writeFile(Dest + L"\\cabs.ar", mine);
        if (c.edit == Removed) fs::remove(host(Dest + L"\\cabs.ar"));
        ASSERT_TRUE(install(1, 1).ok());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Do& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            ASSERT_TRUE((step.kind == Do::Install ? install(step.package, step.version)
                                                  : takeBack(Packages[step.package].name))
                            .ok());
            const std::wstring cabs = Dest + L"\\cabs.ar";
            EXPECT_EQ(fileExists(cabs) ? std::optional(readFile(cabs)) : std::nullopt, step.cabs);
            EXPECT_EQ(keptUnderCabs(), step.kept);
            EXPECT_EQ(folderExists(Dest + L"\\~QUILLET.REC"), !step.kept.empty());
        }
    }
}

struct Step {
    enum { Install, TakeBack, Change } kind;
    size_t package;
    int version;
    const wchar_t* changed = nullptr;  // Change: the file the player writes
};

// Between the steps the player now and then changes a file by hand: one a
// package wrote, the game's own, or a file of the player's own.
TEST_P(TakeBackModel, AnySequenceLeavesWhatInstallingTheRestInOrderGives) {
    const std::wstring changed[] = {L"cabs.ar",      L"shared.ar",    L"alpha.ar",
                                    L"sub\\city.ar", L"MIDTOWN2.exe", L"notes.txt"};
    int changes = 0, kept = 0, under = 0, underThePlayer = 0, keptUnder = 0;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        freshMachine();
        std::mt19937 random(seed);
        Model model;
        for (int i = 0; i < 30; ++i) {
            const size_t p = random() % 3;
            if (random() % 5 == 0) {
                const std::wstring& name = changed[random() % std::size(changed)];
                const std::string content = "changed by hand " + std::to_string(++changes);
                SCOPED_TRACE("step " + std::to_string(i) + ": change " + text::toUtf8(name));
                writeFile(Dest + L"\\" + name, content);
                model.change(name, content);
            } else if (model.installed(p) && random() % 2) {
                SCOPED_TRACE("step " + std::to_string(i) + ": take back " +
                             text::toUtf8(Packages[p].name));
                ASSERT_TRUE(takeBack(Packages[p].name).ok());
                model.takeBack(p);
                kept += model.installed(p);
            } else {
                const int version = static_cast<int>(random() % 3);
                SCOPED_TRACE("step " + std::to_string(i) + ": install " +
                             text::toUtf8(Packages[p].name) + " v" + std::to_string(version));
                ASSERT_TRUE(install(p, version).ok());
                model.install(p, version);
            }
            expectFolder(model);
        }
        under += model.under;
        underThePlayer += model.underThePlayer;
        keptUnder += model.keptUnder;
        // Then everything back, the newest first, as "take everything back" does.
        std::vector<TakeBackPlan> plans;
        ASSERT_TRUE(PlanTakeBackAll(Dest, recordNow(), plans, GetParam()).ok());
        ASSERT_EQ(plans.size(), model.order.size());
        for (const TakeBackPlan& planned : plans) {
            InstallRecord record = recordNow();
            TakeBackPlan plan;
            ASSERT_TRUE(PlanTakeBack(Dest, record,
                                     static_cast<size_t>(record.find(planned.packageName)), plan,
                                     nullptr, GetParam())
                            .ok());
            EXPECT_EQ(plan.after, planned.after);
            ASSERT_TRUE(TakeBack(Dest, plan, {}, GetParam()).status.ok());
            model.takeBack(static_cast<size_t>(
                std::find_if(std::begin(Packages), std::end(Packages),
                             [&](const Package& p) { return p.name == planned.packageName; }) -
                std::begin(Packages)));
        }
        expectFolder(model);
    }
    EXPECT_GT(kept, 0);  // some take-back met a file changed by hand
    // Some took back a package under a later one that kept the player's file.
    EXPECT_GT(keptUnder, 0);
    // Some updates went under a later package's file, some in place of a file
    // the player had changed before that package came.
    EXPECT_GT(under, 0);
    EXPECT_GT(underThePlayer, 0);
}

TEST_P(TakeBackModel, AKillAfterAnyChangeOfAnyStepIsUndoneOrFinishedByTheNextRun) {
    // Updates among them: files left alone, replaced, dropped (one of them
    // changed by hand), added, and one the player changed kept under the new
    // version's file; and under later packages' files, a new version's file
    // (one of them new in that version) and one the player changed before
    // the later package came. Then a take-back under a later package that
    // kept a file the player had changed: both files stay kept.
    const Step steps[] = {{Step::Install, 0, 1},
                          {Step::Change, 0, 0, L"shared.ar"},
                          {Step::Install, 1, 1},
                          {Step::Install, 2, 1},
                          {Step::Change, 0, 0, L"bravo.ar"},
                          {Step::Change, 0, 0, L"alpha_old.ar"},
                          {Step::Install, 0, 2},
                          {Step::Install, 1, 2},
                          {Step::TakeBack, 1, 0},
                          {Step::Install, 1, 1},
                          {Step::Install, 2, 2},
                          {Step::Install, 1, 2},
                          {Step::TakeBack, 0, 0},
                          {Step::TakeBack, 2, 0},
                          {Step::TakeBack, 1, 0},
                          {Step::Install, 0, 1},
                          {Step::Change, 0, 0, L"cabs.ar"},
                          {Step::Install, 1, 1},
                          {Step::TakeBack, 0, 0},
                          {Step::TakeBack, 1, 0},
                          {Step::TakeBack, 0, 0}};
    Model model;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        Model next = model;
        if (step.kind == Step::Change) {
            const std::string content = "changed by hand in step " + std::to_string(i);
            writeFile(Dest + L"\\" + step.changed, content);
            model.change(step.changed, content);
            expectFolder(model);
            continue;
        }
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
        const Snapshot before = snapshot(host(Dest));
        const long start = headless::machine().faults.changes;
        ASSERT_TRUE(run().ok());
        const long changes = headless::machine().faults.changes - start;
        const Snapshot after = snapshot(host(Dest));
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
            // The record folder too, kept files and all, is as before the step
            // or as after it: never a mix.
            const Snapshot whole = snapshot(host(Dest));
            EXPECT_TRUE(whole == before || whole == after);
        }
        // An installation's change that fails instead: rolled back, the whole
        // folder is as before it; failed in the clean-up after the commit, it
        // is as after it once the next run has finished the job.
        for (long k = 1; step.kind == Step::Install && k <= changes; ++k) {
            SCOPED_TRACE("change " + std::to_string(k) + " fails");
            restore();
            newProcess();
            failChange(k);
            const bool installed = run().ok();
            if (snapshot(host(Dest)) == before) continue;
            newProcess();
            RecoverFolder(Dest);
            EXPECT_EQ(snapshot(host(Dest)), after) << "installed: " << installed;
        }
        restore();
        newProcess();
        ASSERT_TRUE(run().ok());
        model = next;
        expectFolder(model);
    }
    EXPECT_GT(model.keptUnder, 0);
}

}  // namespace
