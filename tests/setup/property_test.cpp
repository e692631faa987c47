// The whole road of an installation on generated install.ini files, as a hostile
// or careless package author could write them: random bytes, long lines, odd
// numbers, entries that try to leave their folders, odd encodings. Every run must
// end in a box that says something or in a finished installation, touch nothing
// outside the game folder, and neither crash nor hang. A failing seed is printed:
// QUILLET_SEED=N replays that one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/SafePath.h"
#include "platform/program.h"
#include "setup/pages/InstallFiles.h"
#include "wizard_fixture.h"

namespace {

// Draws one random package from a seed: make() builds the lines of an install.ini, mixes in junk
// lines and joins them into text, while files collects what should lie beside it. Every choice
// comes from the one generator, so a seed gives the same package again with the same standard
// library, and adding or moving a draw changes what comes after it.
class Descriptor {
public:
    explicit Descriptor(unsigned seed) : rng_(seed) {}

    // An install.ini and the files the package holds beside it.
    std::string text;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes

    // Appends to text and files without clearing them, so it is called once on a new Descriptor.
    void make() {
        std::vector<std::string> lines;
        if (chance(97)) {
            lines.push_back(chance(90) ? "[install.ini]" : pick({"[INSTALL.INI]", "[install.ini"}));
        }
        if (chance(80)) lines.push_back("Name=" + oneOf({word(), junk(300), "Quillet Demo"}));
        if (chance(70)) lines.push_back("Author=" + word());
        if (chance(50)) lines.push_back("WWW=" + oneOf({"www.example.org", junk(40), ""}));
        if (chance(95)) {
            std::string readme = chance(80) ? oneOf({"readme.txt", "readme.rtf"})
                                            : oneOf({junk(20), "..\\x.txt", ""});
            // An empty name still gives a "Readme=" line but no file; one time in ten a named
            // readme has no file either.
            lines.push_back("Readme=" + readme);
            if (chance(90) && !readme.empty()) files.push_back({readme, readmeBytes()});
        }
        if (chance(80)) lines.push_back("mmType=" + (chance(70) ? oneOf({"1", "2"}) : number()));
        if (chance(90)) {
            lines.push_back("Timer=" + (chance(75) ? std::to_string(between(-2, 5)) : number()));
        }
        int total = static_cast<int>(between(-3, 12));
        // The count written is usually the one the loop below works from, but it may be negative,
        // odd or left out, so it need not match the entries.
        if (chance(95)) {
            lines.push_back("TotalFiles=" + (chance(85) ? std::to_string(total) : number()));
        }
        if (chance(60))
            lines.push_back("[ProgressBar]\r\nSmooth=" + oneOf({"True", "False", word()}));
        if (chance(97)) lines.push_back(chance(90) ? "[Files]" : pick({"[files]", "[Files"}));
        // The bound is drawn again at each test. With total 2, File1 and File2 are always written,
        // File3 follows three times in four, and File6 is never reached.
        for (int i = 1; i <= std::max(total, 0) + static_cast<int>(between(0, 3)); ++i) {
            std::string name =
                chance(85) ? "cabs" + std::to_string(between(0, 9)) + ".ar" : entry();
            // The rare random number can repeat an entry, leave a gap or lie past the total.
            lines.push_back("File" + std::to_string(chance(97) ? i : between(0, 40)) + "=" + name);
            if (chance(97)) files.push_back({name, junk(between(0, 3000))});
        }
        // Seven of the ten values are zero or less, so most packages get no junk lines. The
        // position may be 0, which puts junk ahead of the header.
        for (long long i = between(-6, 3); i > 0; --i) {
            lines.insert(lines.begin() + between(0, static_cast<long long>(lines.size())),
                         junk(between(0, 600)));
        }
        for (const std::string& line : lines) text += line + (chance(90) ? "\r\n" : "\n");
    }

private:
    std::mt19937 rng_;

    // Both ends are included, and lo must not exceed hi; pick and oneOf therefore need at least
    // one option.
    long long between(long long lo, long long hi) {
        return std::uniform_int_distribution<long long>(lo, hi)(rng_);
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    std::string pick(std::initializer_list<const char*> options) {
        return *(options.begin() + between(0, static_cast<long long>(options.size()) - 1));
    }
    // All options are built before one is chosen, so the random ones use up draws even when they
    // lose.
    std::string oneOf(std::vector<std::string> options) {
        return options[static_cast<size_t>(between(0, static_cast<long long>(options.size()) - 1))];
    }
    std::string word() {
        // The lone byte 0xE9 is not valid UTF-8, while the six-byte option is, so both kinds of
        // text reach the reader.
        return oneOf({"Downtown Cabs", "J. Doe", "caf\xe9", "\xd0\x9f\xd0\xb0\xd0\xba", "x",
                      std::string(between(1, 400), 'w')});
    }
    // Any bytes but the line ends and NUL, which would make another line.
    std::string junk(long long length) {
        std::string s;
        for (long long i = 0; i < length; ++i) {
            char c = static_cast<char>(between(1, 255));
            s += c == '\r' || c == '\n' ? ' ' : c;
        }
        return s;
    }
    // Values at and past the ends of 16 bits, one too large for 64 bits, and texts that are only
    // partly a number or none.
    std::string number() {
        return oneOf({std::to_string(between(-40000, 40000)), "0", "-1", "32767", "32766", "-32768",
                      "65536", "0x10", " 7", "abc", "", "99999999999999999999", "3.5", "1e3"});
    }
    std::string entry() {
        return oneOf({"cabs" + std::to_string(between(0, 9)) + ".ar", "sub\\skin.ar", "sub/x.ar",
                      "..\\evil.ar", "..\\..\\Windows\\win.ini", "C:\\evil.ar", "\\\\srv\\s\\x",
                      "CON", "nul.ar", "a*b.ar", "~QUILLET.TMP\\JOURNAL", "x.ar.", "", junk(20),
                      std::string(between(200, 300), 'n') + ".ar", "caf\xe9.ar",
                      "missing" + std::to_string(between(0, 9)) + ".ar"});
    }
    // Chosen without regard to the readme's extension, so a .txt may hold RTF and an .rtf plain
    // text or junk.
    std::string readmeBytes() {
        return oneOf({"Drive safely.", "{\\rtf1\\ansi Drive {\\b safely}.\\par}",
                      "{\\rtf1 \\'zz{{{", junk(between(0, 5000))});
    }
};

class Property : public WizardRun {};

TEST_F(Property, EveryGeneratedPackageEndsInABoxOrAFinishedInstallationInsideItsFolders) {
    unsigned first = 1, last = 150;
    // A single seed makes first equal last, which also skips the totals at the end.
    if (const char* one = std::getenv("QUILLET_SEED")) first = last = std::stoul(one);
    const std::wstring Dest = L"C:\\Games\\MM2";
    int finishedRuns = 0, copiedRuns = 0;
    for (unsigned seed = first; seed <= last; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed) +
                     " (replay: QUILLET_SEED=" + std::to_string(seed) + ")");
        freshMachine();
        makeFolder(Dest + L"\\sub");
        writeFile(L"C:\\Games\\keep.txt", "outside the game folder");
        // From the game folder, the entry "..\..\Windows\win.ini" leads to this very file, so a
        // run that followed it would change the snapshot.
        writeFile(L"C:\\Windows\\win.ini", "[windows]");
        Descriptor d(seed);
        d.make();
        writeFile(L"C:\\Package\\install.ini", d.text);
        for (auto& [name, bytes] : d.files) {
            std::wstring path = L"C:\\Package\\" + text::fromAnsi(name);
            // Names that RefusalOf objects to are not written, so the test itself never puts a
            // file outside the package folder; the install.ini still lists them.
            if (RefusalOf(text::fromAnsi(name)).empty()) writeFile(path, bytes);
        }
        // C:\Games around the game folder.
        auto aroundTheGame = [this] {
            Snapshot around = snapshot(host(L"C:\\Games"));
            std::erase_if(around, [](const auto& e) {
                // The slash keeps a neighbour such as "MM2x" in the comparison; only the game
                // folder and its contents are dropped.
                return e.first == "MM2" || e.first.starts_with("MM2/");
            });
            return around;
        };
        // Taken after the package is written and before the run, so any later difference is the
        // installer's doing.
        Snapshot outside = aroundTheGame();
        Snapshot windows = snapshot(host(L"C:\\Windows"));
        Snapshot package = snapshot(host(L"C:\\Package"));

        s->okEveryBox();
        roadToFinish(Dest);
        s->when(
            "finish page", [] { return frmAR6.ifLoaded() && frmAR6->visible(); },
            [] { frmAR6->cmdNext.click(); });
        s->run(Main, 50'000'000);  // a readme delay of up to 32767 s passes

        // A failed assertion ends the whole loop at this seed and prints its install.ini; the
        // expectations further down let the later seeds run.
        ASSERT_EQ(s->failure(), "") << d.text;
        ASSERT_TRUE(s->ended()) << d.text;
        bool finished = transcriptHas("show frmAR6");
        if (finished) {
            ++finishedRuns;
            // The sub folder made above is one entry, so more than one means that the run left
            // something in the game folder.
            copiedRuns += snapshot(host(Dest)).size() > 1;
            EXPECT_EQ(s->exitCode(), ExitFinished);
        } else {
            // Must hold before the last box is read below.
            ASSERT_FALSE(s->boxes().empty()) << d.text;
            for (const headless::BoxRecord& b : s->boxes()) {
                EXPECT_FALSE(b.box.title.empty());
                EXPECT_GT(b.box.text.size(), 20u) << text::toUtf8(b.box.text);
            }
            EXPECT_NE(s->exitCode(), ExitFinished) << text::toUtf8(s->boxes().back().box.text);
        }
        EXPECT_EQ(aroundTheGame(), outside);
        EXPECT_EQ(snapshot(host(L"C:\\Windows")), windows);
        EXPECT_EQ(snapshot(host(L"C:\\Package")), package);
        // No work file stays in the game folder after a run that got to its end.
        EXPECT_FALSE(std::filesystem::exists(host(Dest + L"\\~QUILLET.TMP")));
    }
    // The generator reaches both ends of the road, and installations that copy.
    if (first != last) {
        // Guards against a generator that proves nothing: with 150 seeds, more than 10 runs must
        // finish and at least two must not.
        EXPECT_GT(finishedRuns, 10);
        EXPECT_GT(copiedRuns, 5);
        EXPECT_LT(finishedRuns, static_cast<int>(last - first));
    }
}

}  // namespace
