// A package that records its files (section Integrity of install.ini): its
// readme is shown and its files installed only when their bytes are those it
// records, a damaged or cut download ends in the error report with exit code 5
// and the game folder as it was, and a record that cannot be read refuses the
// package.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/richtext.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/InstallTransaction.h"
#include "wizard_fixture.h"

namespace {

using ui::BoxAnswer;

// What a batch file sees of a damaged package, and the number of its report.
constexpr int DamagedPackageCode = 5;
const std::wstring DamagedTitle = L"Quillet Error 321";

// The Downtown Cabs package with a readme of more than the readme box shows, so
// that its hash covers bytes the box never shows, recorded as the builder packs it.
class Integrity : public WizardRun {
protected:
    void furnishMachine() override {
        WizardRun::furnishMachine();
        makeFolder(Dest);
        writeFile(Dest + L"\\cabs.ar", "the player's old cabs.ar");
        writeFile(Dest + L"\\MIDTOWN2.exe", "game");
    }
    void pack(const Package& p = {}) {
        writePackage(p);
        std::string readme;
        for (int line = 0; readme.size() < ReadmeBytes; ++line) {
            readme += "Line " + std::to_string(line) + ": drive safely.\r\n";
        }
        readme.resize(ReadmeBytes);
        writeFile(L"C:\\Package\\readme.txt", readme);
        recordIntegrity(L"readme.txt", {L"cabs.ar", L"cabs_sound.ar"});
    }
    // Changes a package file after it was recorded.
    void change(const std::wstring& name, const std::function<void(std::string&)>& how) {
        std::string bytes = readFile(L"C:\\Package\\" + name);
        how(bytes);
        writeFile(L"C:\\Package\\" + name, bytes);
    }
    void flip(const std::wstring& name, double where) {
        change(name, [where](std::string& b) {
            b[static_cast<size_t>(where * static_cast<double>(b.size() - 1))] ^= 0x20;
        });
    }
    void editIni(const std::string& from, const std::string& to) {
        std::string ini = readFile(L"C:\\Package\\install.ini");
        size_t at = ini.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        writeIni(ini.replace(at, from.size(), to));
    }

    // The whole road, which ends at the finish page without a box.
    void installToTheEnd() {
        roadToFinish(Dest);
        s->click(finishPage, "cmdNext");
        runInstaller();
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(s->exitCode(), ExitFinished);
        EXPECT_TRUE(s->boxes().empty());
    }

    static constexpr size_t ReadmeBytes = 1'200'000;
    const std::wstring Dest = L"C:\\Games\\MM2";
};

TEST_F(Integrity, APackageWhoseFilesAreWhatItRecordsInstalls) {
    pack();
    std::wstring shown;
    bool cut = false;
    s->when(
        "readme shown", [] { return frmReadme.ifLoaded() && frmReadme->visible(); },
        [&] {
            shown = headless::plainText(frmReadme->txtReadMe);
            cut = frmReadme->txtReadMe.cut();
        });
    installToTheEnd();
    EXPECT_EQ(shown.rfind(L"Line 0: drive safely.", 0), 0u);
    EXPECT_TRUE(cut);
    EXPECT_EQ(gameFiles(host(Dest)),
              (Snapshot{{"cabs.ar", readFile(L"C:\\Package\\cabs.ar")},
                        {"cabs_sound.ar", readFile(L"C:\\Package\\cabs_sound.ar")},
                        {"MIDTOWN2.exe", "game"}}));
}

// Every way a download can be damaged or cut, and every way the record can fail
// to be read: the report names the file and what is wrong, the installer ends
// with code 5, and the game folder holds exactly what it held (no work folder).
// A damaged file is found before the welcome page, while the loading screen and
// the readme gate are up; one that changes after that check, in its copy.
TEST_F(Integrity, ADamagedPackageEndsInTheReportWithCode5AndTheFolderUnchanged) {
    const std::wstring Download = L"; download the package again.";
    const std::wstring RolledBack =
        L"\r\nThe installation has stopped. The game folder is as it was before: the files it "
        L"replaced are back and the files it added are removed.";
    const std::wstring BeforeFirstChange =
        L"\r\nNothing has been installed. The game folder is as it was before.";
    auto cannotCheck = [](const std::wstring& what) {
        return L"The checks of the package's files in its install.ini cannot be read: the line " +
               what +
               L". The installer cannot check the package's files.\r\nNothing has been "
               L"installed. Download the package again; if the new download says the same, the "
               L"package itself is at fault: tell its author.";
    };
    const std::wstring Content = L" is damaged: its content is not what the package says";
    // The hashes the package records of its two files.
    const std::wstring Cabs = sha256::hex(sha256::of(arFile("cabs", 3000)));
    const std::wstring Sound = sha256::hex(sha256::of(arFile("cabs_sound", 5000)));
    // Where the damage is found: at the readme gate or before the loading
    // screen (the readme never shown), by the check before the welcome page, or,
    // for a file changed on the review page, in its copy.
    enum Found { AtGate, BeforeWelcome, InCopy };
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::wstring text;  // the report's description
        Found found = AtGate;
    };
    const Case cases[] = {
        {"a file's first byte", [this] { flip(L"cabs.ar", 0); },
         L"The package file 'cabs.ar'" + Content + Download, BeforeWelcome},
        {"a file's middle byte", [this] { flip(L"cabs.ar", 0.5); },
         L"The package file 'cabs.ar'" + Content + Download, BeforeWelcome},
        {"a file's last byte", [this] { flip(L"cabs_sound.ar", 1); },
         L"The package file 'cabs_sound.ar'" + Content + Download, BeforeWelcome},
        {"a file one byte short",
         [this] { change(L"cabs.ar", [](std::string& b) { b.pop_back(); }); },
         L"The package file 'cabs.ar' is damaged: it holds 2,999 bytes where the package says "
         L"3,000" +
             Download,
         BeforeWelcome},
        {"a file one byte long",
         [this] { change(L"cabs_sound.ar", [](std::string& b) { b += 'x'; }); },
         L"The package file 'cabs_sound.ar' is damaged: it holds 5,001 bytes where the package "
         L"says 5,000" +
             Download,
         BeforeWelcome},
        {"a file cut to one byte",
         [this] { change(L"cabs.ar", [](std::string& b) { b.resize(1); }); },
         L"The package file 'cabs.ar' is damaged: it holds 1 byte where the package says 3,000" +
             Download,
         BeforeWelcome},
        {"a file's byte flipped after the check", [this] { flip(L"cabs_sound.ar", 0.5); },
         L"The package file 'cabs_sound.ar'" + Content + Download + RolledBack, InCopy},
        {"a file cut after the check",
         [this] { change(L"cabs.ar", [](std::string& b) { b.pop_back(); }); },
         L"The package file 'cabs.ar' is damaged: it holds 2,999 bytes where the package says "
         L"3,000" +
             Download + BeforeFirstChange,
         InCopy},
        {"the readme's first byte", [this] { flip(L"readme.txt", 0); },
         L"The package readme 'readme.txt'" + Content + Download},
        {"the readme's middle byte", [this] { flip(L"readme.txt", 0.5); },
         L"The package readme 'readme.txt'" + Content + Download},
        {"the readme's last byte (beyond what the box shows)", [this] { flip(L"readme.txt", 1); },
         L"The package readme 'readme.txt'" + Content + Download},
        {"the readme one byte short",
         [this] { change(L"readme.txt", [](std::string& b) { b.pop_back(); }); },
         L"The package readme 'readme.txt' is damaged: it holds 1,199,999 bytes where the "
         L"package says 1,200,000" +
             Download},
        {"the readme one byte long",
         [this] { change(L"readme.txt", [](std::string& b) { b += 'x'; }); },
         L"The package readme 'readme.txt' is damaged: it holds 1,200,001 bytes where the "
         L"package says 1,200,000" +
             Download},
        {"no Format line", [this] { editIni("Format=1\r\n", ""); },
         cannotCheck(L"Format= is empty or missing")},
        {"no Readme line", [this] { editIni("Readme=" + recordOf(L"readme.txt"), "Readme2=1"); },
         cannotCheck(L"Readme= is empty or missing")},
        {"no line of a file",
         [this] { editIni("File2=" + recordOf(L"cabs_sound.ar"), "; File2=1"); },
         cannotCheck(L"File2= is empty or missing")},
        {"an empty line", [this] { editIni("File1=" + recordOf(L"cabs.ar"), "File1="); },
         cannotCheck(L"File1= is empty or missing")},
        {"an entry without its line",
         [this] {
             writeFile(L"C:\\Package\\extra.ar", "added by hand after packing");
             editIni("TotalFiles= 2", "TotalFiles= 3");
             editIni("[Files]\r\n", "[Files]\r\nFile3=extra.ar\r\n");
         },
         cannotCheck(L"File3= is empty or missing")},
        {"a length with a separator", [this] { editIni("File1=3000 ", "File1=3,000 "); },
         cannotCheck(L"File1= holds '3,000 " + Cabs +
                     L"', which is not the size and the check of a file")},
        {"a negative length", [this] { editIni("File1=3000 ", "File1=-3000 "); },
         cannotCheck(L"File1= holds '-3000 " + Cabs +
                     L"', which is not the size and the check of a file")},
        {"no hash", [this] { editIni("File1=" + recordOf(L"cabs.ar"), "File1=3000"); },
         cannotCheck(L"File1= holds '3000', which is "
                     L"not the size and the check of a file")},
        {"a hash one digit short",
         [this, &Cabs] {
             editIni("File1=" + recordOf(L"cabs.ar"), "File1=3000 " + text::toUtf8(Cabs.substr(1)));
         },
         cannotCheck(L"File1= holds '3000 " + Cabs.substr(1) +
                     L"', which is not the size and the check of a file")},
        {"a hash that is not hexadecimal",
         [this] {
             editIni("Readme=" + recordOf(L"readme.txt"), "Readme=1200000 " + std::string(64, 'g'));
         },
         cannotCheck(L"Readme= holds '1200000 " + std::wstring(64, L'g') +
                     L"', which is not the size and the check of a file")},
        {"two blanks", [this] { editIni("File2=5000 ", "File2=5000  "); },
         cannotCheck(L"File2= holds '5000  " + Sound +
                     L"', which is not the size and the check of a file")},
        {"an unknown Format", [this] { editIni("Format=1", "Format=2"); },
         cannotCheck(L"Format= holds '2', a kind of "
                     L"check that this installer does not know")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        pack();
        const Snapshot before = snapshot(host(Dest));
        if (c.found == InCopy) {
            roadToReview(Dest);
            s->onForm(reviewPage, [&c](ui::Form&) { c.damage(); });
            s->click(reviewPage, "cmdNext");
        } else {
            c.damage();
        }
        s->answer(BoxAnswer::OK, L"occured:\r\n" + c.text + L"\r\nError ID: 321\r\n");
        runInstaller();

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->ended());
        EXPECT_EQ(s->exitCode(), DamagedPackageCode);
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, DamagedTitle);
        EXPECT_EQ(snapshot(host(Dest)), before);
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_EQ(count("show frmAR6"), 0);
        // A package refused at the gate never shows its readme; one found
        // damaged by the check never opens the welcome page.
        if (c.found == BeforeWelcome) {
            EXPECT_EQ(count("load frmAR1"), 0);
        } else {
            EXPECT_EQ(count("show frmReadme") == 0, c.found == AtGate);
        }
    }
}

// The check reads while the loading screen and the readme gate hold the player:
// their ticks and lines are those of a package without the section. Where the
// check still reads at the countdown's end, the gate says so before it offers
// Next.
TEST_F(Integrity, TheCheckKeepsThePaceOfTheLoadingScreenAndTheReadmeGate) {
    const std::wstring Checking = L"Checking the package's files, please stand by...";
    struct Seen {
        std::vector<int64_t> loader, gate;
        std::vector<std::wstring> lines;
    };
    auto run = [this, &Checking](bool recorded) {
        freshMachine();
        writePackage({.timer = "3"});
        if (recorded) recordIntegrity(L"readme.txt", {L"cabs.ar", L"cabs_sound.ar"});
        nextAfterCountdown();
        s->onForm(welcomePage, [](ui::Form&) { ui::endProgram(); });
        runInstaller();
        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->boxes().empty());
        Seen seen{s->ticksOf("tmrLoad"), s->ticksOf("tmrLegal"),
                  s->captionsOf("frmReadme.lblLegal")};
        auto checking = std::find(seen.lines.begin(), seen.lines.end(), Checking);
        if (checking != seen.lines.end()) {
            EXPECT_EQ(checking + 2, seen.lines.end()) << "the status comes last but one";
            seen.lines.erase(checking);
        }
        return seen;
    };
    const Seen plain = run(false);
    const Seen checked = run(true);
    EXPECT_EQ(checked.loader, (std::vector<int64_t>{1000, 2000, 3000, 4000, 5000, 6000}));
    EXPECT_EQ(checked.loader, plain.loader);
    EXPECT_EQ(checked.gate, plain.gate);
    EXPECT_EQ(checked.gate.size(), 3u);
    EXPECT_EQ(checked.lines, plain.lines);
    EXPECT_EQ(checked.lines.back(),
              L"After you've read the author's readme, you may click Next to continue.");
}

// The demo package copies nothing, so its files are neither checked nor needed.
TEST_F(Integrity, TheDemoPackageIsNotChecked) {
    pack({.name = "Quillet Demo"});
    flip(L"cabs.ar", 0.5);
    std::filesystem::remove(host(L"C:\\Package\\cabs_sound.ar"));
    installToTheEnd();
    EXPECT_EQ(readFile(Dest + L"\\cabs.ar"), "the player's old cabs.ar");
}

// The sizes are looked at before the first change, the bytes as the worker writes
// them: a file that changes after the transaction looked at it (its length the
// same, or not) is caught in its copy, and everything is rolled back.
TEST_F(Integrity, AFileChangedAfterItsSizeWasCheckedIsCaughtInItsCopy) {
    struct Case {
        const char* what;
        std::string now;  // what C:\Src\b holds by the time it is copied
        std::wstring why;
    } cases[] = {
        {"same length", "NEW b", L"its content is not what the package says"},
        {"longer", "new b, longer", L"it holds 13 bytes where the package says 5"},
        {"shorter", "new", L"it holds 3 bytes where the package says 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        writeFile(L"C:\\Src\\a", "new a");
        writeFile(L"C:\\Src\\b", "new b");
        writeFile(L"C:\\Dest\\a", "old a");
        writeFile(L"C:\\Dest\\b", "old b");
        const Snapshot before = snapshot(host(L"C:\\Dest"));
        InstallTransaction t(L"C:\\Dest", L"Test", 2);
        const InstallTransaction::Entry a{
            L"C:\\Src\\a", L"a", {}, std::nullopt, RecordedFile{5, sha256::of("new a")}};
        const InstallTransaction::Entry b{
            L"C:\\Src\\b", L"b", {}, std::nullopt, RecordedFile{5, sha256::of("new b")}};
        ASSERT_TRUE(t.prepare({a, b}).ok());
        writeFile(L"C:\\Src\\b", c.now);
        t.start();
        std::vector<InstallTransaction::News> news;
        while (t.next(news)) {
        }
        sys::Status st = t.finish();
        EXPECT_EQ(st.number(), sys::errDamaged);
        EXPECT_EQ(st.description(),
                  L"The package file 'b' is damaged: " + c.why + L"; download the package again.");
        EXPECT_EQ(t.failedEntry(), 1);
        EXPECT_TRUE(t.rollBack().empty());
        EXPECT_EQ(snapshot(host(L"C:\\Dest")), before);
    }
}

// A package without the section installs as it always has; a section with only
// its header is no section.
TEST_F(Integrity, APackageWithoutTheSectionIsNotChecked) {
    for (const char* section : {"", "[Integrity]\r\n"}) {
        SCOPED_TRACE(section);
        freshMachine();
        writePackage({.files = "File1=cabs.ar\r\nFile2=cabs_sound.ar\r\n" + std::string(section)});
        roadToFinish(Dest);
        s->click(finishPage, "cmdNext");
        runInstaller();
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(s->exitCode(), ExitFinished);
        EXPECT_EQ(readFile(Dest + L"\\cabs.ar"), readFile(L"C:\\Package\\cabs.ar"));
    }
}

}  // namespace
