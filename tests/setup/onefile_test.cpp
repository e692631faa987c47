// Setup with its package packed into its own exe (a one-file package): the
// package is found from the exe's headers and read where it lies, an install.ini
// beside the exe is not read, and nothing is unpacked anywhere. An archive that
// is cut short, damaged or holds what it should not is refused with exit code 5
// and nothing touched; a property test feeds setup random and mutated archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "onefile_writer.h"
#include "platform/program.h"
#include "platform/sha256.h"
#include "wizard_fixture.h"

namespace {

using ui::BoxAnswer;

const std::wstring Exe = L"C:\\Downloads\\Downtown Cabs.exe";
const std::wstring Dest = L"C:\\Games\\MM2";

class OneFile : public WizardRun {
protected:
    void startProcess() override {
        WizardRun::startProcess();
        s->setExeFolder(L"C:\\Downloads");
        s->setExeName(L"Downtown Cabs.exe");
    }
    // Beside the exe, a package folder's files, which a one-file package never reads.
    void furnishMachine() override {
        makeFolder(L"C:\\Downloads");
        makeFolder(Dest);
        writeFile(L"C:\\Downloads\\install.ini",
                  "[install.ini]\r\nName=Beside\r\nCopyright=Beside's\r\nAuthor=Someone "
                  "Else\r\nReadme=readme.txt\r\nTimer=1\r\nTotalFiles=1\r\n[Files]\r\n"
                  "File1=cabs.ar\r\n");
        writeFile(L"C:\\Downloads\\readme.txt", "The readme beside the exe.");
        writeFile(L"C:\\Downloads\\cabs.ar", "the cabs beside the exe");
    }

    // The entries of the package `p`, as the builder packs them.
    static std::vector<onefile::Entry> entriesOf(const Package& p = {}) {
        return {{"install.ini", iniOf(p)},
                {"readme.txt", ReadmeText},
                {"cabs.ar", arFile("cabs", 3000)},
                {"cabs_sound.ar", arFile("cabs_sound", 5000)}};
    }
    void writeExe(const std::string& bytes) { writeFile(Exe, bytes); }

    // Everything on the drive but the game folder.
    Snapshot outsideTheGame() { return snapshot(root, root / "Games" / "MM2"); }
    // The readme gate's text when it comes up; the run then ends there.
    void readReadmeAndEnd() {
        s->onForm(readmePage, [this](ui::Form& f) {
            readme = static_cast<FrmReadme&>(f).txtReadMe.content();
            ui::endProgram();
        });
    }
    void finish() {
        s->when(
            "finish page", [] { return frmAR6.ifLoaded() && frmAR6->visible(); },
            [] { frmAR6->cmdNext.click(); });
    }
    // The install.ini of the package `p` with section Integrity as the builder
    // records it: the readme and each file as `entriesOf` packs them.
    static std::string recordedIni(const Package& p = {}) {
        auto line = [](const std::string& key, const std::string& bytes) {
            return key + "=" + std::to_string(bytes.size()) + " " +
                   text::toUtf8(sha256::hex(sha256::of(bytes))) + "\r\n";
        };
        return iniOf(p) + "[Integrity]\r\nFormat=1\r\n" + line("Readme", ReadmeText) +
               line("File1", arFile("cabs", 3000)) + line("File2", arFile("cabs_sound", 5000));
    }
    std::string readme;
};

TEST_F(OneFile, InstallsTheFilesReadmeAndSettingsPackedInsideAndNothingFromBesideIt) {
    writeExe(onefile::write(entriesOf()).bytes);
    const Snapshot before = outsideTheGame();
    Snapshot whileCopying;
    s->onForm(readmePage,
              [this](ui::Form& f) { readme = static_cast<FrmReadme&>(f).txtReadMe.content(); });
    roadToFinish(Dest);
    s->when(
        "copying",
        [] {
            FrmAR5a* p = frmAR5a.ifLoaded();
            return p && p->lblStatus.caption() == L"Status: Installing 'Downtown Cabs'";
        },
        [&] { whileCopying = outsideTheGame(); });
    finish();
    runInstaller();

    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_EQ(readme, ReadmeText);
    EXPECT_EQ(State.PackageName, L"Downtown Cabs");
    EXPECT_EQ(State.TotalFiles, 2);
    EXPECT_EQ(gameFiles(host(Dest)), (Snapshot{{"cabs.ar", arFile("cabs", 3000)},
                                               {"cabs_sound.ar", arFile("cabs_sound", 5000)}}));
    // Each file is named as the player finds it, inside the exe, and copied from
    // there; nothing appeared anywhere else, neither while the files were copied
    // nor after.
    std::vector<std::wstring> details = s->captionsOf("frmAR5a.lblDetails");
    for (const wchar_t* line :
         {L"Details:\r\ncabs.ar, from Downtown Cabs.exe\r\nSize (bytes): 3000",
          L"Details:\r\ncabs_sound.ar, from Downtown Cabs.exe\r\nSize (bytes): 5000"}) {
        EXPECT_NE(std::find(details.begin(), details.end(), line), details.end())
            << text::toUtf8(line);
    }
    EXPECT_EQ(whileCopying, before);
    EXPECT_EQ(outsideTheGame(), before);
}

// The paths of every switch read the package inside the exe: the question, the
// copyright boxes, the loading screen's status and the readme; the help screens
// come up as for a package folder.
TEST_F(OneFile, EverySwitchReadsThePackageInsideAndNotTheFilesBesideIt) {
    struct Case {
        const wchar_t* commandLine;
        std::vector<std::wstring> boxes;  // what each box says, answered in turn
        const char* next;                 // the window that follows, if any
    } cases[] = {
        {L"", {}, "frmReadme"},
        {L"prompt", {L"Would you like to install 'Downtown Cabs' created by J. Doe?"}, "frmReadme"},
        {L"copyrighta",
         {L"Copyright Message from the .AR file Author:\r\nFree for personal use\r\n\r\nThis will "
          L"start the installer."},
         "frmReadme"},
        {L"copyright",
         {L"Copyright Message from the .AR file Author:\r\nFree for personal use"},
         ""},
        {L"command", {}, "frmARSwitches"},
        {L"swahelp", {}, "frmARBAT"},
        {L"rubbish", {L"Unknown switch 'RUBBISH'."}, "frmARSwitches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.commandLine));
        freshMachine();
        readme.clear();
        writeExe(onefile::write(entriesOf()).bytes);
        for (const std::wstring& box : c.boxes) {
            s->answer(c.commandLine == std::wstring(L"prompt") ? BoxAnswer::Yes : BoxAnswer::OK,
                      box);
        }
        const std::string next = c.next;
        if (next == "frmReadme") readReadmeAndEnd();
        if (next == "frmARSwitches")
            s->onForm(switchesIfLoaded, [](ui::Form&) { ui::endProgram(); });
        if (next == "frmARBAT") s->onForm(batIfLoaded, [](ui::Form&) { ui::endProgram(); });
        s->setCommandLine(c.commandLine);
        runInstaller();

        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(s->exitCode(), ExitFinished);
        if (!next.empty()) {
            EXPECT_TRUE(transcriptHas("show " + next));
        }
        if (next == "frmReadme") {
            EXPECT_EQ(readme, ReadmeText);
            EXPECT_EQ(State.Author, L"J. Doe");
            // What the loading screen said last.
            EXPECT_NE(State.StatusText.find(L"'Downtown Cabs'"), std::wstring::npos)
                << text::toUtf8(State.StatusText);
        }
    }
}

// Only what lies between the image's end and a signature is a package: an exe
// with nothing there is a package folder's setup.exe, signed or not, and a
// signature after a package changes nothing.
TEST_F(OneFile, ThePackageLiesBetweenTheImageAndTheSignature) {
    struct Case {
        const char* what;
        std::string exe;
        const wchar_t* name;  // the package that is installed
        const char* readme;
    } cases[] = {
        {"the image alone", onefile::exeImage(), L"Beside", "The readme beside the exe."},
        {"the image signed", onefile::signedCopy(onefile::exeImage()), L"Beside",
         "The readme beside the exe."},
        {"a package signed", onefile::signedCopy(onefile::write(entriesOf()).bytes),
         L"Downtown Cabs", ReadmeText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        readme.clear();
        writeExe(c.exe);
        readReadmeAndEnd();
        runInstaller();
        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(State.PackageName, c.name);
        EXPECT_EQ(readme, c.readme);
    }
}

TEST_F(OneFile, AnArchiveCutShortDamagedOrHoldingWhatItShouldNotIsRefusedBeforeAnythingIsShown) {
    const onefile::Written good = onefile::write(entriesOf());
    auto spoilt = [&](size_t at, uint64_t value, int size) {
        std::string b = good.bytes;
        onefile::put(b, at, value, size);
        return b;
    };
    // Signed, with the signature's place past the end of the file.
    std::string signedPastTheEnd = spoilt(onefile::CertificateEntry, good.bytes.size() + 8, 4);
    onefile::put(signedPastTheEnd, onefile::CertificateEntry + 4, 0x300, 4);
    auto flipped = [&](size_t at) {
        std::string b = good.bytes;
        b[at] = char(b[at] ^ 0x20);
        return b;
    };
    auto with = [&](auto change) {
        std::vector<onefile::Entry> e = entriesOf();
        change(e);
        return onefile::write(e).bytes;
    };
    auto plus = [&](std::string name) {
        return with([&](auto& e) { e.push_back({name, "evil"}); });
    };
    auto without = [&](size_t i) { return with([&](auto& e) { e.erase(e.begin() + long(i)); }); };
    std::string compressed = with([](auto& e) { e[2].method = 8; });
    std::string encrypted = with([](auto& e) { e[2].flags = 1; });
    std::string notUtf8 = with([](auto& e) { e[3].name = "cabs_s\xe9und.ar"; });
    // What the player is told to do: a damaged download is got again; a package
    // made wrongly is its author's to make again, which a new download does not mend.
    const std::wstring Download = L".\r\nDownload the package again. Nothing has been installed.";
    const std::wstring MakeAgain =
        L".\r\nNothing has been installed. The package itself is at fault: its author must make "
        L"it again with packsmith.exe, which stores every file as it is.";
    const std::wstring PackOnce =
        L" (two of its files have this name, in these or other letters).\r\nNothing has been "
        L"installed. The package itself is at fault: the installer cannot tell which of the two "
        L"files to install. Its author must make it again with packsmith.exe, which packs each "
        L"file of the package's folder once.";
    struct Case {
        const char* what;
        std::string exe;
        std::wstring says;
        std::wstring then = L"";
    } cases[] = {
        {"cut at its end record", good.bytes.substr(0, good.end + 12),
         L"is incomplete: it ends before the list of the files packed into it (the download was "
         L"probably cut short)."},
        {"cut inside the list of files", good.bytes.substr(0, good.central[2] + 20),
         L"is incomplete"},
        {"cut inside a file", good.bytes.substr(0, good.data[2] + 1000), L"is incomplete"},
        {"cut a byte after the image", good.bytes.substr(0, onefile::ImageEnd + 1),
         L"is incomplete"},
        {"not an archive at all", onefile::exeImage() + "These are not the files you want.",
         L"is incomplete"},
        {"a signature that begins past the end", signedPastTheEnd, L"is incomplete"},
        {"an end record that puts the list elsewhere", spoilt(good.end + 16, good.list - 1, 4),
         L"the list of the files packed into it does not hold together"},
        {"a file that overlaps another", spoilt(good.central[3] + 42, good.data[2] + 8, 4),
         L"its packed file 'cabs_sound.ar' overlaps the one before it in the list"},
        {"a file that reaches past the end",
         spoilt(good.central[3] + 20, (5000ull + 400) * 0x100000001ull, 8),
         L"its packed file 'cabs_sound.ar' lies outside the files packed into it"},
        {"a name repeated in other letters", plus("CABS.AR"),
         L"its packed file 'CABS.AR' is packed twice", PackOnce},
        {"a name that steps out with ..", plus("../evil.ar"),
         L"its packed file '..\\evil.ar' was refused: it steps out of its folder with \"..\""},
        {"a name with a drive", plus("C:/evil.ar"),
         L"its packed file 'C:\\evil.ar' was refused: it names a drive"},
        {"a name from the root", plus("/evil.ar"),
         L"its packed file '\\evil.ar' was refused: it is an absolute path"},
        {"a name the package does not list", plus("extra.ar"),
         L"its packed file 'extra.ar' is not listed in its install.ini"},
        {"a listed file missing", without(3),
         L"is damaged: it does not hold a file that its install.ini lists: cabs_sound.ar"},
        {"the readme missing", without(1),
         L"is damaged: it does not hold a file that its install.ini lists: readme.txt"},
        {"no install.ini", without(0), L"is damaged: it holds no install.ini"},
        {"a compressed file", compressed,
         L"its packed file 'cabs.ar' is compressed or encrypted; the installer reads only files "
         L"stored "
         L"as they are",
         MakeAgain},
        {"an encrypted file", encrypted, L"its packed file 'cabs.ar' is compressed or encrypted",
         MakeAgain},
        {"a name that is not UTF-8", notUtf8,
         L"the name of one of the files packed into it is not text"},
        {"a local header that disagrees", spoilt(good.local[2] + 14, 0, 4),
         L"its packed file 'cabs.ar' does not agree with the list of the files packed into it"},
        {"a byte of install.ini changed", flipped(good.data[0] + 30),
         L"its packed file 'install.ini' is not as it was packed"},
        {"a byte of the readme changed", flipped(good.data[1] + 3),
         L"its packed file 'readme.txt' is not as it was packed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        writeExe(c.exe);
        const Snapshot before = snapshot(root);
        s->answer(BoxAnswer::OK, c.says);
        runInstaller();

        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(s->exitCode(), ExitDamagedPackage);
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 321");
        const std::wstring& says = s->boxes()[0].box.text;
        EXPECT_NE(says.find(L"The package 'C:\\Downloads\\Downtown Cabs.exe' "), std::wstring::npos)
            << text::toUtf8(says);
        const std::wstring& then = c.then.empty() ? Download : c.then;
        EXPECT_NE(says.find(then), std::wstring::npos) << text::toUtf8(says);
        if (then != Download) {
            EXPECT_EQ(says.find(L"Download the package"), std::wstring::npos);
        }
        EXPECT_FALSE(transcriptHas("load frmAR0"));
        EXPECT_EQ(snapshot(root), before);
    }
}

// A file damaged in the package is found while the loading screen and the
// readme gate are up, before the welcome page opens: by the SHA-256 of section
// Integrity where the package records its files, by the archive's CRC-32 where
// it does not. A file packed anew with other bytes (its CRC-32 then agreeing)
// is found by the record.
TEST_F(OneFile, ADamagedFileIsFoundBeforeTheWelcomePage) {
    const onefile::Written good = onefile::write(entriesOf());
    std::vector<onefile::Entry> recorded = entriesOf();
    recorded[0].bytes = recordedIni();
    const onefile::Written goodRecorded = onefile::write(recorded);
    auto flipped = [](const onefile::Written& w, size_t at) {
        std::string b = w.bytes;
        b[at] = char(b[at] ^ 0x20);
        return b;
    };
    std::vector<onefile::Entry> repacked = recorded;
    repacked[3].bytes[2500] ^= 0x20;
    struct Case {
        const char* what;
        std::string exe;
        const wchar_t* file;
    } cases[] = {
        {"the first byte of the first file", flipped(good, good.data[2]), L"cabs.ar"},
        {"a byte in the middle", flipped(good, good.data[2] + 1500), L"cabs.ar"},
        {"the last byte of the last file", flipped(good, good.data[3] + 4999), L"cabs_sound.ar"},
        {"a byte of a recorded file", flipped(goodRecorded, goodRecorded.data[2] + 10), L"cabs.ar"},
        {"a recorded file packed anew with other bytes", onefile::write(repacked).bytes,
         L"cabs_sound.ar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        writeExe(c.exe);
        writeFile(Dest + L"\\cabs.ar", "the player's old cabs");
        const Snapshot before = snapshot(root);
        s->answer(BoxAnswer::OK, L"occured:\r\nThe package file '" + std::wstring(c.file) +
                                     L"' is damaged: its content is not what the package says; "
                                     L"download the package again.\r\nError ID: 321");
        runInstaller();

        EXPECT_EQ(s->failure(), "");
        EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
        EXPECT_EQ(s->exitCode(), ExitDamagedPackage);
        ASSERT_EQ(s->boxes().size(), 1u);
        EXPECT_EQ(s->boxes()[0].box.title, L"Quillet Error 321");
        EXPECT_TRUE(transcriptHas("load frmAR0"));
        EXPECT_FALSE(transcriptHas("load frmAR1"));
        EXPECT_EQ(snapshot(root), before);
    }
}

// The copy checks what it writes all the same: a file changed inside the
// package after the check stops the installation, and the game folder is put
// back as it was.
TEST_F(OneFile, AFileDamagedInsideThePackageStopsTheInstallationWithTheGameFolderAsItWas) {
    const onefile::Written good = onefile::write(entriesOf());
    struct Case {
        const char* what;
        size_t at;
        const wchar_t* file;
    } cases[] = {
        {"the first byte of the first file", good.data[2], L"cabs.ar"},
        {"a byte in the middle", good.data[2] + 1500, L"cabs.ar"},
        {"the last byte of the last file", good.data[3] + 4999, L"cabs_sound.ar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        std::string exe = good.bytes;
        writeExe(exe);
        exe[c.at] = char(exe[c.at] + 1);
        writeFile(Dest + L"\\cabs.ar", "the player's old cabs");
        writeFile(Dest + L"\\save.dat", "the player's own file");
        Snapshot before;
        roadToReview(Dest);
        s->onForm(reviewPage, [&](ui::Form&) {
            writeExe(exe);
            before = snapshot(root);
        });
        s->click(reviewPage, "cmdNext");
        s->answer(BoxAnswer::OK, L"The package file '" + std::wstring(c.file) +
                                     L"' is damaged: its content is not what the package says; "
                                     L"download the package again.\r\nThe installation has "
                                     L"stopped. The game folder is as it was before");
        runInstaller();

        EXPECT_EQ(s->failure(), "");
        EXPECT_EQ(s->exitCode(), ExitDamagedPackage);
        ASSERT_FALSE(s->boxes().empty());
        EXPECT_EQ(s->boxes().back().box.title, L"Quillet Error 321");
        EXPECT_EQ(snapshot(root), before);
    }
}

// The help screens and the copyright box need no package: on one cut short or
// damaged they come up as on a whole one, the copyright box without the
// author's message (which cannot be trusted), and nothing beside the exe is read.
TEST_F(OneFile, TheHelpSwitchesWorkOnADamagedPackage) {
    const onefile::Written good = onefile::write(entriesOf());
    std::string flippedIni = good.bytes;
    flippedIni[good.data[0] + 30] ^= 0x20;
    std::string flippedFile = good.bytes;
    flippedFile[good.data[2] + 10] ^= 0x20;
    const std::wstring VersionOnly =
        L"Quillet 2.0 (Internal Version 2.0 Rev 8) Copyright (C) 2026 the Quillet developers.";
    struct Damaged {
        const char* what;
        std::string exe;
        bool iniWhole;  // its install.ini, and so the author's message, can be read
    } packages[] = {
        {"cut short", good.bytes.substr(0, good.end + 12), false},
        {"its install.ini damaged", flippedIni, false},
        {"a file damaged", flippedFile, true},
    };
    struct Case {
        const wchar_t* commandLine;
        const char* window;  // the help screen that comes up, if any
        std::wstring box;    // what a box says, if one comes up
    } cases[] = {
        {L"command", "frmARSwitches", L""},
        {L"swahelp", "frmARBAT", L""},
        {L"rubbish", "frmARSwitches", L"Unknown switch 'RUBBISH'."},
        {L"copyright", "", VersionOnly},
    };
    for (const Damaged& p : packages) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.what) + ", " + text::toUtf8(c.commandLine));
            freshMachine();
            writeExe(p.exe);
            s->setCommandLine(c.commandLine);
            if (!c.box.empty()) s->answer(BoxAnswer::OK, c.box);
            const std::string window = c.window;
            // About on the help screen: the copyright box, and the end.
            if (!window.empty()) {
                s->click(window == "frmARBAT" ? batIfLoaded : switchesIfLoaded, "cmdBack");
                s->answer(BoxAnswer::OK, VersionOnly);
            }
            runInstaller();

            EXPECT_EQ(s->failure(), "");
            EXPECT_TRUE(s->scriptDone()) << s->pendingStep();
            EXPECT_EQ(s->exitCode(), ExitFinished);
            if (!window.empty()) {
                EXPECT_TRUE(transcriptHas("show " + window));
            }
            const headless::BoxRecord& last = s->boxes().back();
            EXPECT_EQ(last.box.text.find(L"Copyright Message from the .AR file Author:\r\nFree "
                                         L"for personal use") != std::wstring::npos,
                      p.iniWhole)
                << text::toUtf8(last.box.text);
            for (const headless::BoxRecord& box : s->boxes()) {
                EXPECT_EQ(box.box.title.find(L"Error 321"), std::wstring::npos);
                EXPECT_EQ(box.box.text.find(L"Beside"), std::wstring::npos)
                    << text::toUtf8(box.box.text);
            }
        }
    }
}

// A flipped byte of a packed file is caught by one hash of the bytes copied: by
// the SHA-256 that section Integrity records where the package has it (then the
// only hash of them taken beside the record's), by the archive's CRC-32 where it
// has not. A fault that the archive's own CRC-32 agrees with (the archive made
// again of damaged files) is caught by the section alone.
TEST_F(OneFile, AFlippedByteIsCaughtByTheRecordedSha256OrElseByTheArchivesCrc) {
    const std::vector<onefile::Entry> good = entriesOf();
    auto record = recordOfBytes;
    const std::string section = "[Integrity]\r\nFormat=1\r\nReadme=" + record(good[1].bytes) +
                                "\r\nFile1=" + record(good[2].bytes) +
                                "\r\nFile2=" + record(good[3].bytes) + "\r\n";
    struct Case {
        const char* what;
        bool recorded;     // install.ini has section Integrity
        bool crcAgrees;    // the archive's CRC-32 is that of the flipped bytes
        size_t entry = 0;  // the flipped file's entry; 0: none
        size_t at = 0;
    } cases[] = {
        {"no section, nothing flipped", false, true},
        {"no section, first byte flipped", false, false, 2, 0},
        {"no section, last byte flipped", false, false, 3, 4999},
        {"section, nothing flipped", true, true},
        {"section, a middle byte flipped", true, false, 2, 1500},
        {"section, the archive made again of a flipped file", true, true, 2, 1500},
        {"section, the archive made again, last byte flipped", true, true, 3, 4999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        std::vector<onefile::Entry> entries = good;
        if (c.recorded) entries[0].bytes += section;
        std::vector<onefile::Entry> packed = entries;
        if (c.entry && c.crcAgrees) packed[c.entry].bytes[c.at] ^= 0x20;
        onefile::Written w = onefile::write(packed);
        if (c.entry && !c.crcAgrees) w.bytes[w.data[c.entry] + c.at] ^= 0x20;
        // The package with the file's bytes whole passes the check before the
        // wizard (the same archive, its CRC-32s and all); the flipped bytes take
        // their place before Install, so that the copy's own check must catch them.
        std::string whole = w.bytes;
        if (c.entry) whole[w.data[c.entry] + c.at] ^= 0x20;
        writeExe(whole);
        writeFile(Dest + L"\\cabs.ar", "the player's old cabs");
        Snapshot before;
        roadToReview(Dest);
        s->onForm(reviewPage, [&](ui::Form&) {
            writeExe(w.bytes);
            before = snapshot(root);
        });
        s->click(reviewPage, "cmdNext");
        if (c.entry) {
            s->answer(BoxAnswer::OK,
                      L"The package file '" + text::fromUtf8(good[c.entry].name) +
                          L"' is damaged: its content is not what the package says; download the "
                          L"package again.\r\nThe installation has stopped. The game folder is "
                          L"as it was before");
        } else {
            finish();
        }
        runInstaller();

        EXPECT_EQ(s->failure(), "");
        if (c.entry) {
            EXPECT_EQ(s->exitCode(), ExitDamagedPackage);
            EXPECT_EQ(snapshot(root), before);
        } else {
            EXPECT_EQ(s->exitCode(), ExitFinished);
            EXPECT_EQ(readFile(Dest + L"\\cabs.ar"), good[2].bytes);
            EXPECT_EQ(readFile(Dest + L"\\cabs_sound.ar"), good[3].bytes);
        }
    }
}

// Random packages, packed and then spoilt at random: bytes changed, inserted or
// dropped, the file cut. Every run ends in the report with code 5 and nothing
// changed, or in the installation of exactly the package's files: never a
// crash, a hang or a file that the package did not hold. A failing seed is
// printed: QUILLET_SEED=N replays that one.
class Mutated {
public:
    explicit Mutated(unsigned seed) : rng_(seed) {}

    std::string exe;
    Snapshot installed;  // what the game folder holds after the installation

    void make() {
        const char* pool[][2] = {{"a.ar", "a.ar"},
                                 {"B.AR", "B.AR"},
                                 {"sub/c.ar", "sub\\c.ar"},
                                 {"caf\xc3\xa9.ar", "caf\xe9.ar"},
                                 {"empty.ar", "empty.ar"}};
        std::string files;
        int count = 0;
        std::vector<onefile::Entry> entries(2);
        for (auto& [zipName, iniName] : pool) {
            if (!chance(60)) continue;
            std::string bytes = zipName == std::string("empty.ar") ? "" : junk(between(1, 4000));
            entries.push_back({zipName, bytes});
            if (std::string(zipName).find('\xc3') != std::string::npos) {
                entries.back().flags = 0x800;  // a name in UTF-8
            }
            files += "File" + std::to_string(++count) + "=" + iniName + "\r\n";
            installed[zipName] = bytes;
        }
        const bool rtf = chance(50);
        Package p{.readme = rtf ? "readme.rtf" : "readme.txt",
                  .timer = "1",
                  .totalFiles = std::to_string(count),
                  .files = files};
        entries[0] = {"install.ini", iniOf(p)};
        entries[1] = {*p.readme, rtf ? "{\\rtf1 Drive {\\b safely}.\\par}" : junk(between(0, 900))};
        onefile::Written w = onefile::write(entries);
        exe = w.bytes;
        // Most changes land on the records, where they matter most.
        std::vector<size_t> records{w.list, w.end};
        for (size_t i = 0; i < entries.size(); ++i) {
            records.insert(records.end(), {w.local[i], w.central[i], w.data[i]});
        }
        for (long long n = between(0, 3); n > 0; --n) {
            size_t at = chance(70) ? records[size_t(between(0, long(records.size()) - 1))] +
                                         size_t(between(0, 45))
                                   : size_t(between(onefile::ImageEnd, long(exe.size()) - 1));
            // A package cut right at the image's end would be no package at all.
            at = std::min(std::max(at, onefile::ImageEnd + 1), exe.size() - 1);
            switch (between(0, 4)) {
                case 0:
                    exe[at] = char(exe[at] ^ between(1, 255));
                    break;
                case 1:
                    exe[at] = char(chance(50) ? 0 : 0xff);
                    break;
                case 2:
                    exe.resize(at);
                    break;
                case 3:
                    exe.insert(at, 1, char(between(0, 255)));
                    break;
                case 4: {  // four bytes from elsewhere in the package
                    if (exe.size() < onefile::ImageEnd + 4) break;
                    size_t from = size_t(between(onefile::ImageEnd, long(exe.size()) - 4));
                    exe.replace(at, 4, exe.substr(from, 4));
                    break;
                }
            }
        }
    }

private:
    std::mt19937 rng_;
    long long between(long long lo, long long hi) {
        return std::uniform_int_distribution<long long>(lo, hi)(rng_);
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    std::string junk(long long length) {
        std::string s;
        for (long long i = 0; i < length; ++i) s += char(between(0, 255));
        return s;
    }
};

TEST_F(OneFile, RandomAndMutatedArchivesEndInARefusalOrTheRightInstallation) {
    unsigned first = 1, last = 1000;
    if (const char* one = std::getenv("QUILLET_SEED")) first = last = std::stoul(one);
    int installedRuns = 0, refusedRuns = 0;
    for (unsigned seed = first; seed <= last; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed) +
                     " (replay: QUILLET_SEED=" + std::to_string(seed) + ")");
        freshMachine();
        makeFolder(Dest + L"\\sub");
        Mutated m(seed);
        m.make();
        writeExe(m.exe);
        const Snapshot before = snapshot(root);
        s->okEveryBox();
        roadToFinish(Dest);
        finish();
        runInstaller();

        ASSERT_EQ(s->failure(), "");
        ASSERT_TRUE(s->ended());
        if (s->exitCode() == ExitFinished) {
            ++installedRuns;
            m.installed["sub"] = "<folder>";
            EXPECT_EQ(gameFiles(host(Dest)), m.installed);
            EXPECT_TRUE(s->boxes().empty());
        } else {
            ++refusedRuns;
            EXPECT_EQ(s->exitCode(), ExitDamagedPackage);
            ASSERT_FALSE(s->boxes().empty());
            // A damaged download is got again; a package packed wrongly is made again.
            const std::wstring& says = s->boxes().back().box.text;
            EXPECT_TRUE(says.find(L"ownload the package again") != std::wstring::npos ||
                        says.find(L"its author must make it again") != std::wstring::npos)
                << text::toUtf8(says);
            EXPECT_EQ(snapshot(root), before);
        }
    }
    // The mutations reach both ends.
    if (first != last) {
        EXPECT_GT(installedRuns, 150) << refusedRuns;
        EXPECT_GT(refusedRuns, 500) << installedRuns;
    }
}

// A one-file package takes the unattended switches: it installs what is packed
// inside without a window, and one cut short is refused as damaged, in the log.
TEST_F(OneFile, TakesTheUnattendedSwitches) {
    const std::string good = onefile::write(entriesOf()).bytes;
    writeExe(good);
    s->setCommandLine(L"/VERYSILENT /DIR=C:\\Games\\MM2");
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->exitCode(), ExitFinished);
    EXPECT_TRUE(s->boxes().empty());
    EXPECT_EQ(s->transcriptText().find("show "), std::string::npos) << s->transcriptText();
    EXPECT_EQ(gameFiles(host(Dest)), (Snapshot{{"cabs.ar", arFile("cabs", 3000)},
                                               {"cabs_sound.ar", arFile("cabs_sound", 5000)}}));

    TearDown();  // a new machine
    SetUp();
    writeExe(good.substr(0, good.size() - 30));
    s->setCommandLine(L"/VERYSILENT /DIR=C:\\Games\\MM2 /LOG=C:\\Downloads\\setup.log");
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->exitCode(), ExitDamagedPackage);
    EXPECT_TRUE(s->boxes().empty());
    const std::vector<std::string> log = lines(L"C:\\Downloads\\setup.log");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].substr(17, 19), "Quillet Error 321: ");
    EXPECT_EQ(log[2].substr(17), "Ended with exit code 5");
    EXPECT_EQ(gameFiles(host(Dest)), Snapshot{});
}

}  // namespace

namespace {

// /WHATIF reads a one-file package's files from their spans of the exe: over
// the same package installed, a file still as it put it is unchanged (an update
// leaves it alone), and the game's own file it replaces is named so.
TEST_F(OneFile, WhatIfHashesTheFilesInsideTheExe) {
    writeExe(onefile::write(entriesOf()).bytes);
    writeFile(Dest + L"\\cabs.ar", "the game's own cabs.ar");
    s->setCommandLine(L"/VERYSILENT /DIR=C:\\Games\\MM2");
    runInstaller();
    ASSERT_EQ(s->exitCode(), ExitFinished);
    newProcess();
    const Snapshot before = snapshot(host(Dest));
    s->setCommandLine(L"/VERYSILENT /WHATIF /DIR=C:\\Games\\MM2 /LOG=C:\\Downloads\\setup.log");
    runInstaller();
    EXPECT_EQ(s->failure(), "");
    EXPECT_EQ(s->exitCode(), ExitFinished);
    std::vector<std::string> log = lines(L"C:\\Downloads\\setup.log");
    for (std::string& line : log) line = line.substr(17);
    EXPECT_NE(std::find(log.begin(), log.end(), "cabs.ar: unchanged"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "cabs_sound.ar: unchanged"), log.end());
    EXPECT_EQ(snapshot(host(Dest)), before);
}

}  // namespace
