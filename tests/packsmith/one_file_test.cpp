// The one-file package: the installer's image followed by a ZIP archive of the
// package, read here field by field by a reader of the test's own and checked by
// ZIP tools of their own (Python's zipfile, unzip); install.ini with its section
// Integrity in the form of the folder's file; the packages refused as the
// installer would refuse them; a failing disk, a kill and a file that changes
// while it is packed.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "builder_fixture.h"
#include "packsmith/OneFile.h"
#include "platform/profilefile.h"
#include "platform/sha256.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

const std::wstring Pkg = L"C:\\Kit\\Cabs";
const std::wstring Exe = L"C:\\Kit\\Cabs.exe";
const std::wstring Installer = L"C:\\Kit\\Redist\\setup.exe";

std::string hexOf(const std::string& bytes) {
    return text::toUtf8(sha256::hex(sha256::of(bytes)));
}

std::string line(const std::string& key, const std::string& bytes) {
    return key + "=" + std::to_string(bytes.size()) + " " + hexOf(bytes) + "\r\n";
}

class OneFile : public BuilderTest {
protected:
    // A package folder as an author leaves it, with what the package does not name.
    void writePackage(const std::string& ini) {
        writeFile(Pkg + L"\\install.ini", ini);
        writeFile(Pkg + L"\\readme.rtf", "{\\rtf1 Read me}");
        writeFile(Pkg + L"\\cabs.ar", std::string(5000, 'a') + "end of cabs");
        writeFile(Pkg + L"\\More\\skin.ar", "skin");
        writeFile(Pkg + L"\\empty.ar", "");
        writeFile(Pkg + L"\\setup.exe", "the folder's installer");
        writeFile(Pkg + L"\\temp.ini", "[Files]\r\nFile1=C:\\Source\\cabs.ar\r\n");
        writeFile(Pkg + L"\\notes.txt", "not in the package");
    }
    sys::Status pack(const std::wstring& output = Exe) {
        return WriteOneFilePackage(Pkg, Installer, output);
    }
    // The archive of the one-file package, after the installer's image.
    std::vector<ZipFile> archive(const std::wstring& exe = Exe) {
        std::string bytes = readFile(exe);
        EXPECT_EQ(bytes.substr(0, 1024), installerProgram());
        EXPECT_EQ(bytes.size() % 8, 0u);
        std::vector<ZipFile> files = readZip(bytes);
        if (!files.empty()) {
            EXPECT_EQ(files[0].offset, 1024u) << "the archive follows the image";
        }
        return files;
    }
    std::vector<std::string> names(const std::vector<ZipFile>& files) {
        std::vector<std::string> out;
        for (const ZipFile& f : files) out.push_back(f.name);
        return out;
    }
};

const std::string Ini =
    "[install.ini]\r\nName=Downtown Cabs\r\nReadme=readme.rtf\r\nmmType=2\r\nTimer=3\r\n"
    "TotalFiles=4\r\n[ProgressBar]\r\nSmooth=True\r\n[Files]\r\nFile1=cabs.ar\r\n"
    "File2=More\\skin.ar\r\nFile3=empty.ar\r\nFile4=CABS.AR\r\nFile5=notes.txt\r\n";

TEST_F(OneFile, HoldsThePackageInItsOrderAndAnyZipToolReadsIt) {
    writePackage(Ini);
    // What follows the installer's image (a signature, say) is not carried over.
    writeFile(Installer, installerProgram() + "a signature of the kit's installer");
    sys::Status st = pack();
    ASSERT_TRUE(st.ok()) << text::toUtf8(st.description());

    std::vector<ZipFile> files = archive();
    // File4 names cabs.ar again (names match as Windows matches them), and File5
    // lies past TotalFiles: neither adds a file.
    ASSERT_EQ(names(files), (std::vector<std::string>{"install.ini", "readme.rtf", "cabs.ar",
                                                      "More/skin.ar", "empty.ar"}));
    const std::string cabs = readFile(Pkg + L"\\cabs.ar");
    EXPECT_EQ(files[0].data, Ini + "[Integrity]\r\nFormat=1\r\n" +
                                 line("Readme", "{\\rtf1 Read me}") + line("File1", cabs) +
                                 line("File2", "skin") + line("File3", "") + line("File4", cabs));
    EXPECT_EQ(files[1].data, "{\\rtf1 Read me}");
    EXPECT_EQ(files[2].data, cabs);
    EXPECT_EQ(files[3].data, "skin");
    EXPECT_EQ(files[4].data, "");
    for (const ZipFile& f : files) {
        EXPECT_EQ(f.method, 0u) << f.name;
        EXPECT_EQ(f.flags, 0u) << f.name;
        EXPECT_EQ(f.versionNeeded, 10u) << f.name;
    }
    // The folder's own install.ini is left as the author wrote it.
    EXPECT_EQ(readFile(Pkg + L"\\install.ini"), Ini);
    EXPECT_FALSE(fileExists(Exe + L".partial"));

    fs::path exe = host(Exe);
    EXPECT_EQ(pythonNames(exe), "crc ok\ninstall.ini|readme.rtf|cabs.ar|More/skin.ar|empty.ar\n");
    std::string tested = output("unzip -t '" + exe.string() + "'");
    EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
    EXPECT_EQ(tested.find("warning"), std::string::npos) << tested;
}

// A signed kit's installer: its signature stays behind, and the package's
// headers no longer name it, or the installer would take its package to end
// where that signature began, and find none.
TEST_F(OneFile, ASignedInstallerGivesAPackageWhoseHeadersNameNoSignature) {
    writePackage(Ini);
    std::string installer = installerProgram();
    const size_t entry = 0x40 + 24 + 96 + 8 * 4;  // the fifth data directory
    for (int i = 0; i < 4; ++i) {
        installer[entry + size_t(i)] = char(1024 >> (8 * i));    // the table's offset
        installer[entry + 4 + size_t(i)] = char(16 >> (8 * i));  // and length
    }
    writeFile(Installer, installer + std::string(16, 'S'));
    sys::Status st = pack();
    ASSERT_TRUE(st.ok()) << text::toUtf8(st.description());
    EXPECT_EQ(readFile(Exe).substr(0, 1024), installerProgram()) << "its entry cleared";
    EXPECT_EQ(archive().size(), 5u);
}

// The section goes into install.ini in the file's own form, as the profile
// functions read it, in place of any section Integrity the folder's file has;
// every other line stays as its bytes are.
TEST_F(OneFile, TheSectionIsWrittenInTheFormOfTheFoldersInstallIni) {
    auto utf16 = [](const std::wstring& s, bool big) {
        std::string out = big ? "\xfe\xff" : "\xff\xfe";
        for (wchar_t c : s) {
            char lo = char(c & 0xff), hi = char(c >> 8);
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    const std::wstring text =
        L"[install.ini]\r\nName=Caf\u00e9 \u0422\u0430\u043a\u0441\u0456\r\n"
        L"Readme=readme.rtf\r\nTotalFiles=1\r\n[Files]\r\nFile1=cabs.ar\r\n";
    struct Case {
        const char* what;
        std::string ini;
        profilefile::Encoding form;
    } cases[] = {
        {"ANSI",
         text::toAnsi(L"[install.ini]\r\nName=Caf\u00e9\r\nReadme=readme.rtf\r\n"
                      L"TotalFiles=1\r\n[Files]\r\nFile1=cabs.ar\r\n"),
         profilefile::Encoding::Ansi},
        {"ANSI, no line end at the end",
         "[install.ini]\r\nReadme=readme.rtf\r\nTotalFiles=1\r\n[Files]\r\nFile1=cabs.ar",
         profilefile::Encoding::Ansi},
        {"ANSI, lines ending in LF",
         "[install.ini]\nReadme=readme.rtf\nTotalFiles=1\n[Files]\n"
         "File1=cabs.ar\n",
         profilefile::Encoding::Ansi},
        {"UTF-8", "\xef\xbb\xbf" + text::toUtf8(text), profilefile::Encoding::Utf8},
        {"UTF-16", utf16(text, false), profilefile::Encoding::Utf16le},
        {"UTF-16, odd last byte", utf16(text, false) + "x", profilefile::Encoding::Utf16le},
        {"UTF-16 big-endian", utf16(text, true), profilefile::Encoding::Utf16be},
        {"a section Integrity of its own, twice",
         "[install.ini]\r\nReadme=readme.rtf\r\nTotalFiles=1\r\n [ integrity ] \r\nFormat=1\r\n"
         "File1=1 00\r\n[Files]\r\nFile1=cabs.ar\r\n[Integrity]\r\nFormat=2\r\n[Other]\r\nKey=1",
         profilefile::Encoding::Ansi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        writePackage(c.ini);
        ASSERT_TRUE(pack().ok());
        std::vector<ZipFile> files = archive();
        ASSERT_EQ(names(files), (std::vector<std::string>{"install.ini", "readme.rtf", "cabs.ar"}));
        profilefile::Encoding form;
        profilefile::Profile packed = profilefile::parse(profilefile::decode(files[0].data, form));
        profilefile::Profile folder = profilefile::parse(profilefile::decode(c.ini, form));
        EXPECT_EQ(int(form), int(c.form));
        profilefile::decode(files[0].data, form);
        EXPECT_EQ(int(form), int(c.form));
        // The folder's sections read as they did, and the section Integrity once.
        std::vector<std::wstring> kept, want;
        for (const auto& section : packed.sections) {
            for (const auto& e : section.entries) {
                kept.push_back(section.name + L"." + e.name + L"=" + e.value.value_or(L"-"));
            }
        }
        for (const auto& section : folder.sections) {
            if (profilefile::sameName(section.name, L"Integrity")) continue;
            for (const auto& e : section.entries) {
                want.push_back(section.name + L"." + e.name + L"=" + e.value.value_or(L"-"));
            }
        }
        const std::string cabs = readFile(Pkg + L"\\cabs.ar");
        for (const std::string& l : {std::string("Format=1\r\n"),
                                     line("Readme", "{\\rtf1 Read me}"), line("File1", cabs)}) {
            std::string entry = l.substr(0, l.size() - 2);
            want.push_back(L"Integrity." + text::fromUtf8(entry.substr(0, entry.find('='))) + L"=" +
                           text::fromUtf8(entry.substr(entry.find('=') + 1)));
        }
        EXPECT_EQ(kept, want);
    }
}

// A folder's install.ini untouched by the packer keeps its bytes ahead of the
// section: the packed file is the folder's file and the section after it.
TEST_F(OneFile, AHandEditedFolderPacksAgainAsItNowIs) {
    writePackage(Ini);
    ASSERT_TRUE(pack().ok());
    const std::string edited =
        "[install.ini]\r\nName=Downtown Cabs 2\r\nReadme=readme.rtf\r\nTotalFiles=2\r\n[Files]\r\n"
        "File1=More\\skin.ar\r\nFile2=taxi.ar\r\n";
    writeFile(Pkg + L"\\install.ini", edited);
    writeFile(Pkg + L"\\More\\skin.ar", "a new skin");
    writeFile(Pkg + L"\\taxi.ar", "taxi");
    ASSERT_TRUE(pack().ok());
    std::vector<ZipFile> files = archive();
    ASSERT_EQ(names(files),
              (std::vector<std::string>{"install.ini", "readme.rtf", "More/skin.ar", "taxi.ar"}));
    EXPECT_EQ(files[0].data, edited + "[Integrity]\r\nFormat=1\r\n" +
                                 line("Readme", "{\\rtf1 Read me}") + line("File1", "a new skin") +
                                 line("File2", "taxi"));
    EXPECT_EQ(files[2].data, "a new skin");
}

// Names outside ASCII go in as UTF-8, with the flag that says so; a package
// without a readme has neither the file nor its line.
TEST_F(OneFile, NamesOutsideAsciiAreUtf8AndAPackageWithoutReadmeHasNoReadmeLine) {
    const std::string taxi = text::toUtf8(L"\u0422\u0430\u043a\u0441\u0456.ar");
    const std::string ini = "\xef\xbb\xbf[install.ini]\r\nTotalFiles=1\r\n[Files]\r\nFile1=" +
                            text::toUtf8(L"Caf\u00e9\\") + taxi + "\r\n";
    writePackage(ini);
    writeFile(Pkg + L"\\Caf\u00e9\\\u0422\u0430\u043a\u0441\u0456.ar", "taxi");
    ASSERT_TRUE(pack().ok());
    std::vector<ZipFile> files = archive();
    ASSERT_EQ(names(files),
              (std::vector<std::string>{"install.ini", text::toUtf8(L"Caf\u00e9/") + taxi}));
    EXPECT_EQ(files[0].flags, 0u);
    EXPECT_EQ(files[1].flags, 1u << 11);
    EXPECT_EQ(files[0].data, ini + "[Integrity]\r\nFormat=1\r\n" + line("File1", "taxi"));
    EXPECT_EQ(pythonNames(host(Exe)),
              "crc ok\ninstall.ini|" + text::toUtf8(L"Caf\u00e9/") + taxi + "\n");
}

// The files are read on workers ahead of the writer, in blocks: files of many
// blocks (more than a worker keeps waiting), of lengths at a block's edges and
// many small ones all come out whole, each in its place, with its own digest.
TEST_F(OneFile, FilesOfManyBlocksAndManySmallFilesArePackedWholeInTheirOrder) {
    const size_t MiB = 1 << 20;
    const std::vector<size_t> lengths = {9 * MiB + 3, 0,       1,   MiB - 1,
                                         MiB,         MiB + 1, 777, 12 * MiB + 5};
    std::vector<std::string> contents;
    std::string ini = "[install.ini]\r\nName=Blocks\r\nTotalFiles=48\r\n[Files]\r\n";
    for (size_t i = 0; i < 48; ++i) {
        std::string bytes(i < lengths.size() ? lengths[i] : 100 + i, '\0');
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = char((k * 131 + i * 7919) >> 5);
        const std::wstring name = L"f" + text::dec(static_cast<long long>(i)) + L".ar";
        writeFile(Pkg + L"\\" + name, bytes);
        ini += "File" + std::to_string(i + 1) + "=" + text::toUtf8(name) + "\r\n";
        contents.push_back(std::move(bytes));
    }
    writeFile(Pkg + L"\\install.ini", ini);
    sys::Status st = pack();
    ASSERT_TRUE(st.ok()) << text::toUtf8(st.description());

    std::vector<ZipFile> files = archive();
    ASSERT_EQ(files.size(), 49u);
    std::string section = "[Integrity]\r\nFormat=1\r\n";
    for (size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(files[i + 1].name);
        EXPECT_EQ(files[i + 1].name, "f" + std::to_string(i) + ".ar");
        EXPECT_TRUE(files[i + 1].data == contents[i]);
        section += line("File" + std::to_string(i + 1), contents[i]);
    }
    EXPECT_EQ(files[0].data, ini + section);
    EXPECT_EQ(pythonNames(host(Exe)).substr(0, 7), "crc ok\n");
}

// What the installer would refuse, the packer refuses, saying why; nothing is
// written and the folder stays as it was.
TEST_F(OneFile, APackageTheInstallerWouldRefuseIsRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::string ini;
        std::wstring says;
        std::function<void()> arrange = nullptr;
    } cases[] = {
        {"an entry that leaves the folder",
         "[install.ini]\r\nTotalFiles=1\r\n[Files]\r\nFile1=..\\x.ar",
         L"The package entry File1 ('..\\x.ar') was refused: it steps out of its folder with "
         L"\"..\"."},
        {"an absolute entry", "[install.ini]\r\nTotalFiles=1\r\n[Files]\r\nFile1=C:\\x.ar",
         L"The package entry File1 ('C:\\x.ar') was refused: it names a drive or a stream "
         L"(\":\")."},
        {"an entry that is missing", "[install.ini]\r\nTotalFiles=2\r\n[Files]\r\nFile1=cabs.ar",
         L"The package entry File2 ('') was refused: it names no file."},
        {"a file that is not there", "[install.ini]\r\nTotalFiles=1\r\n[Files]\r\nFile1=gone.ar",
         L"The package entry File1 names the file 'gone.ar', which is not in the package folder "
         L"'C:\\Kit\\Cabs'."},
        {"a folder for a file", "[install.ini]\r\nTotalFiles=1\r\n[Files]\r\nFile1=More",
         L"The package entry File1 names the file 'More', which is not in the package folder"},
        {"install.ini as an entry", "[install.ini]\r\nTotalFiles=1\r\n[Files]\r\nFile1=INSTALL.INI",
         L"The package entry File1 ('INSTALL.INI') was refused: the one-file package holds its "
         L"own install.ini"},
        {"a readme that leaves the folder", "[install.ini]\r\nReadme=\\readme.rtf",
         L"The package readme ('\\readme.rtf') was refused: it is an absolute path."},
        {"a readme that is not there", "[install.ini]\r\nReadme=read me.rtf",
         L"The key Readme names the file 'read me.rtf', which is not in the package folder"},
        {"too many files", "[install.ini]\r\nTotalFiles=32767",
         L"The key TotalFiles of install.ini holds 32767, which is beyond what the installer "
         L"supports (the largest number it takes is 32766, the smallest -32768)."},
        {"a delay beyond range", "[install.ini]\r\nTimer=40000",
         L"The key Timer of install.ini holds 40000"},
        {"a game beyond range", "[install.ini]\r\nmmType=-32769",
         L"The key mmType of install.ini holds -32769"},
        {"no install.ini", "",
         L"There is no install.ini in the package folder 'C:\\Kit\\Cabs', so there is no "
         L"package to pack.",
         [this] { fs::remove(host(Pkg + L"\\install.ini")); }},
        {"no package folder", "", L"The package folder 'C:\\Kit\\Cabs' does not exist.",
         [this] { fs::remove_all(host(Pkg)); }},
        {"no installer", "[install.ini]\r\n",
         L"The installer program 'C:\\Kit\\Redist\\setup.exe' is missing, so the package cannot "
         L"be put into one file.",
         [this] { fs::remove(host(Installer)); }},
        {"an installer that is no program", "[install.ini]\r\n",
         L"The installer program 'C:\\Kit\\Redist\\setup.exe' is not a whole Windows program, so "
         L"it cannot carry the package.",
         [this] { writeFile(Installer, "MZ but nothing more"); }},
        {"an installer cut short", "[install.ini]\r\n", L"is not a whole Windows program",
         [this] { writeFile(Installer, installerProgram().substr(0, 1000)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        writePackage(c.ini);
        writeFile(Exe, "an earlier one-file package");
        if (c.arrange) c.arrange();
        Snapshot before = snapshot(host(L"C:\\Kit"));
        sys::Status st = pack();
        EXPECT_FALSE(st.ok());
        EXPECT_NE(st.description().find(c.says), std::wstring::npos)
            << text::toUtf8(st.description());
        EXPECT_EQ(snapshot(host(L"C:\\Kit")), before);
    }
}

// A package of 4 GB or more would need ZIP's 64-bit extension, which not every
// tool reads: refused before anything is read or written (the files are sparse).
TEST_F(OneFile, APackageThatWouldReachFourGigabytesIsRefused) {
    writePackage("[install.ini]\r\nTotalFiles=2\r\n[Files]\r\nFile1=big1.ar\r\nFile2=big2.ar\r\n");
    for (const wchar_t* big : {L"\\big1.ar", L"\\big2.ar"}) {
        writeFile(Pkg + big, "");
        fs::resize_file(host(Pkg + big), 0x7fffff00u);
    }
    sys::Status st = pack();
    ASSERT_FALSE(st.ok());
    EXPECT_NE(st.description().find(L"more than the 4 GB (4294967295 bytes) that a ZIP archive "
                                    L"holds"),
              std::wstring::npos)
        << text::toUtf8(st.description());
    EXPECT_FALSE(fileExists(Exe));
    EXPECT_FALSE(fileExists(Exe + L".partial"));
}

// A full disk at any write leaves the earlier package as it was and no work
// file; a kill leaves the work file, which the next packing removes.
TEST_F(OneFile, AFailedOrKilledPackingLeavesTheEarlierPackageWhole) {
    writePackage(Ini);
    ASSERT_TRUE(pack().ok());
    const std::string earlier = readFile(Exe);
    // Every change the packing makes: making the work file, its writes, the move.
    long changes = headless::machine().faults.changes;
    ASSERT_TRUE(pack().ok());
    changes = headless::machine().faults.changes - changes;
    ASSERT_GT(changes, 10);
    writeFile(Pkg + L"\\More\\skin.ar", "a new skin");
    for (long k = 1; k <= changes; ++k) {
        SCOPED_TRACE("change " + std::to_string(k));
        failChange(k);
        EXPECT_FALSE(pack().ok());
        EXPECT_EQ(readFile(Exe), earlier);
        EXPECT_FALSE(fileExists(Exe + L".partial"));
    }
    killAfterChange(changes / 2);
    EXPECT_THROW(pack(), headless::Killed);
    EXPECT_TRUE(fileExists(Exe + L".partial"));
    newProcess();
    ASSERT_TRUE(pack().ok());
    EXPECT_FALSE(fileExists(Exe + L".partial"));
    EXPECT_EQ(archive()[3].data, "a new skin");
}

// Each file is read once, its CRC-32 and digest taken of the bytes written: a
// file changed after it was measured cannot give a package whose section
// disagrees with its bytes. One whose length changed is refused.
TEST_F(OneFile, AFileThatChangesWhileItIsPackedNeverDisagreesWithTheSection) {
    struct Case {
        const char* what;
        std::string now;
        bool packed;
    } cases[] = {
        {"same length", std::string(5011, 'z'), true},
        {"longer", std::string(6000, 'z'), false},
        {"shorter", "z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshMachine();
        writePackage(Ini);
        // Once the work file is made, after the files were measured and before
        // they are read.
        afterChange(1, [&] { writeFile(Pkg + L"\\cabs.ar", c.now); });
        sys::Status st = pack();
        EXPECT_EQ(st.ok(), c.packed) << text::toUtf8(st.description());
        if (!c.packed) {
            EXPECT_NE(
                st.description().find(L"The file 'C:\\Kit\\Cabs\\cabs.ar' changed while it was "
                                      L"packed (it had 5011 bytes, then " +
                                      text::dec(static_cast<long long>(c.now.size())) +
                                      L"). Pack the package again."),
                std::wstring::npos)
                << text::toUtf8(st.description());
            EXPECT_FALSE(fileExists(Exe));
            EXPECT_FALSE(fileExists(Exe + L".partial"));
            continue;
        }
        std::vector<ZipFile> files = archive();
        ASSERT_EQ(files.size(), 5u);
        EXPECT_EQ(files[2].data, c.now);
        EXPECT_NE(files[0].data.find(line("File1", c.now)), std::string::npos);
        EXPECT_EQ(pythonNames(host(Exe)).substr(0, 7), "crc ok\n");
    }
}

}  // namespace
