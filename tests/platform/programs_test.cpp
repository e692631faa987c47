// The installed programs' services on the headless machine: the entries of the
// user's list of installed programs, and the copy of the running program that an
// installation keeps to take itself back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/machine.h"
#include "platform/system.h"
#include "tests/platform/made_exe.h"
#include "tests/support/machine_test.h"

namespace {

using headless::machine;

sys::ProgramEntry entry(std::wstring key, std::wstring name) {
    return {std::move(key),
            std::move(name),
            L"Marta Kovacs",
            L"C:\\Games\\Midtown Madness 2",
            L"\"C:\\Games\\Midtown Madness 2\\~QUILLET.REC\\SETUP.EXE\" remove \"Downtown Cabs\"",
            L"C:\\Games\\Midtown Madness 2\\~QUILLET.REC\\SETUP.EXE",
            L"20240611",
            L"\"C:\\Games\\Midtown Madness 2\\~QUILLET.REC\\SETUP.EXE\" /VERYSILENT "
            L"/REMOVE=\"Downtown Cabs\" /DIR=\"C:\\Games\\Midtown Madness 2\"",
            L"2.0",
            L"www.example.org/cabs",
            1234};
}

std::vector<std::wstring> fieldsOf(const sys::ProgramEntry& e) {
    return {e.key,
            e.displayName,
            e.publisher,
            e.location,
            e.uninstallCommand,
            e.icon,
            e.installDate,
            e.quietUninstallCommand,
            e.displayVersion,
            e.aboutAddress,
            std::to_wstring(e.estimatedSizeKiB)};
}

std::vector<std::wstring> keysOf(const std::vector<sys::ProgramEntry>& list) {
    std::vector<std::wstring> keys;
    for (const sys::ProgramEntry& e : list) keys.push_back(e.key);
    return keys;
}

// A failed listing is reported with EXPECT rather than ASSERT, because ASSERT can only be used in
// a function that returns void. The keys are returned in the order the call gave them, so callers
// check order as well as content.
std::vector<std::wstring> listed(const std::wstring& prefix) {
    std::vector<sys::ProgramEntry> list;
    EXPECT_TRUE(sys::programEntries(prefix, list).ok());
    return keysOf(list);
}

using ProgramEntries = MachineTest;

TEST_F(ProgramEntries, AreWrittenReplacedWholeListedByTheirKeysStartAndRemoved) {
    // b2 is written before a1, so finding a1 first below shows that the list is sorted by key and
    // not by time of writing.
    sys::ProgramEntry cabs = entry(L"Quillet.b2", L"Downtown Cabs (Midtown Madness 2)");
    sys::ProgramEntry bus = entry(L"Quillet.a1", L"City Bus (Midtown Madness)");
    bus.location = L"D:\\MM1";
    ASSERT_TRUE(sys::writeProgramEntry(cabs).ok());
    ASSERT_TRUE(sys::writeProgramEntry(bus).ok());
    ASSERT_TRUE(sys::writeProgramEntry(entry(L"OtherTool", L"Another program")).ok());

    std::vector<sys::ProgramEntry> list;
    ASSERT_TRUE(sys::programEntries(L"Quillet.", list).ok());
    ASSERT_EQ(list.size(), 2u) << "in the order of their keys, the other program's left out";
    EXPECT_EQ(fieldsOf(list[0]), fieldsOf(bus));
    EXPECT_EQ(fieldsOf(list[1]), fieldsOf(cabs));
    EXPECT_EQ(listed(L"quillet."), (std::vector<std::wstring>{L"Quillet.a1", L"Quillet.b2"}))
        << "a key's start is compared letter case aside";
    // An empty start matches every entry, which is how the later tests look at the whole list.
    EXPECT_EQ(listed(L""), (std::vector<std::wstring>{L"OtherTool", L"Quillet.a1", L"Quillet.b2"}));

    // The same key in other letters is the same entry, replaced whole; the key
    // keeps the spelling it was made with.
    sys::ProgramEntry again = entry(L"QUILLET.B2", L"Downtown Cabs 2.0 (Midtown Madness 2)");
    // The emptied publisher tells replacing from merging: if only filled fields were taken over,
    // the old publisher would still be there.
    again.publisher = L"";
    again.installDate = L"20250102";
    ASSERT_TRUE(sys::writeProgramEntry(again).ok());
    // `list` still holds the two entries of the earlier call, so a size of 1 also shows that the
    // call discards what the vector had.
    ASSERT_TRUE(sys::programEntries(L"Quillet.b", list).ok());
    ASSERT_EQ(list.size(), 1u);
    // The expected entry takes back the first spelling, since the write as QUILLET.B2 changes the
    // other fields but not the stored key.
    again.key = L"Quillet.b2";
    EXPECT_EQ(fieldsOf(list[0]), fieldsOf(again));

    ASSERT_TRUE(sys::removeProgramEntry(L"quillet.B2").ok());
    EXPECT_EQ(listed(L"Quillet."), std::vector<std::wstring>{L"Quillet.a1"});
    EXPECT_TRUE(sys::removeProgramEntry(L"Quillet.b2").ok()) << "none there is success too";
    EXPECT_EQ(listed(L""), (std::vector<std::wstring>{L"OtherTool", L"Quillet.a1"}));
}

// A key that would name another key (the list's own, or one below the entry)
// or that the system would cut is refused, and nothing changes.
TEST_F(ProgramEntries, AKeyThatWouldNameAnotherKeyIsRefused) {
    ASSERT_TRUE(sys::writeProgramEntry(entry(L"Quillet.a1", L"City Bus")).ok());
    struct Case {
        std::wstring key, why;
    } cases[] = {
        {L"", L"it has no name"},
        {L"Quillet.a1\\Sub", L"its name holds a backslash"},
        {L"\\", L"its name holds a backslash"},
        {std::wstring(L"Quillet.a1\0x", 12), L"its name holds a null character"},
        {std::wstring(256, L'Q'), L"its name is longer than 255 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key.begin(), c.key.end()));
        for (const sys::Status& st :
             {sys::writeProgramEntry(entry(c.key, L"x")), sys::removeProgramEntry(c.key)}) {
            EXPECT_EQ(st.number(), sys::errRefusedPath);
            EXPECT_EQ(st.description(),
                      L"The installed-programs entry '" + c.key + L"' was refused: " + c.why);
        }
    }
    EXPECT_EQ(listed(L""), std::vector<std::wstring>{L"Quillet.a1"});
    EXPECT_EQ(machine().faults.changes, 1) << "a refused key changes nothing";

    const std::wstring longest(255, L'Q');
    EXPECT_TRUE(sys::writeProgramEntry(entry(longest, L"x")).ok());
    EXPECT_TRUE(sys::removeProgramEntry(longest).ok());
}

TEST_F(ProgramEntries, ARefusedChangeLeavesTheListAsItWas) {
    ASSERT_TRUE(sys::writeProgramEntry(entry(L"Quillet.a1", L"City Bus")).ok());

    machine().programsLocked = true;
    sys::Status st = sys::writeProgramEntry(entry(L"Quillet.b2", L"Downtown Cabs"));
    EXPECT_EQ(st.number(), sys::errPermissionDenied);
    EXPECT_EQ(st.description(),
              L"Permission denied: writing the installed-programs entry 'Quillet.b2'");
    st = sys::removeProgramEntry(L"Quillet.a1");
    EXPECT_EQ(st.number(), sys::errPermissionDenied);
    EXPECT_EQ(st.description(),
              L"Permission denied: removing the installed-programs entry 'Quillet.a1'");
    EXPECT_TRUE(sys::removeProgramEntry(L"Quillet.none").ok()) << "nothing to remove";
    machine().programsLocked = false;

    failChange(1);
    EXPECT_EQ(sys::writeProgramEntry(entry(L"Quillet.a1", L"Renamed")).number(),
              sys::errPermissionDenied);
    failChange(1);
    EXPECT_EQ(sys::removeProgramEntry(L"Quillet.a1").number(), sys::errPermissionDenied);

    std::vector<sys::ProgramEntry> list;
    ASSERT_TRUE(sys::programEntries(L"", list).ok());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].displayName, L"City Bus");

    // A program killed right after the write leaves the entry written.
    killAfterChange(1);
    EXPECT_THROW(sys::writeProgramEntry(entry(L"Quillet.b2", L"Downtown Cabs")), headless::Killed);
    newProcess();
    EXPECT_EQ(listed(L""), (std::vector<std::wstring>{L"Quillet.a1", L"Quillet.b2"}));
}

TEST_F(ProgramEntries, OutlastTheProgramOnItsMachineOnly) {
    ASSERT_TRUE(sys::writeProgramEntry(entry(L"Quillet.a1", L"City Bus")).ok());
    // A new process keeps the machine and so its list; freshMachine() below replaces the machine,
    // and the list is empty.
    newProcess();
    EXPECT_EQ(listed(L""), std::vector<std::wstring>{L"Quillet.a1"});
    freshMachine();
    EXPECT_EQ(listed(L""), std::vector<std::wstring>{});
}

// The running program is the machine's exe file: the copy's tests write one.
class OwnProgram : public MachineTest {
protected:
    // The base sets the process up first, then folder and name are set. Together they give
    // C:\Downloads\Downtown Cabs.exe, the path where the tests write the program's bytes.
    void startProcess() override {
        MachineTest::startProcess();
        s->setExeFolder(L"C:\\Downloads");
        s->setExeName(L"Downtown Cabs.exe");
    }
    // Makes the folder that Copy lies in, so that the tests can write an older copy there.
    void furnishMachine() override { makeFolder(L"C:\\Game\\~QUILLET.REC"); }

    // An image of a header and one section, 0x800 bytes in all, signed when
    // `certificate` is set.
    static std::string image(bool certificate) {
        // The last two arguments are zero for an unsigned image. That makes image(false) the
        // expected copy of a signed program too: the same bytes with the certificate no longer
        // named.
        std::string b = madeexe::exeHeaders({{0x400, 0x400}}, false, certificate ? 0xc00 : 0,
                                            certificate ? 16 : 0);
        // Pads the headers to 0x400, where the section's data starts; the loop then adds 0x400
        // letters, which gives the 0x800 bytes.
        b.resize(0x400, '\0');
        for (int i = 0; i < 0x400; ++i) b += char('a' + i % 26);
        return b;
    }
    static constexpr const wchar_t* Copy = L"C:\\Game\\~QUILLET.REC\\SETUP.EXE";
};

TEST_F(OwnProgram, TheCopyIsTheImageAloneAndNamesNoCertificate) {
    const std::string package = "PK\3\4 the one-file package's archive PK\5\6";
    const std::string signature = std::string(16, 'S');
    // All four cases expect the same copy, so whatever follows the image, be it package, signature
    // or both, must be dropped.
    struct Case {
        const char* what;
        std::string exe, copy;
    } cases[] = {
        {"a package folder's setup.exe", image(false), image(false)},
        {"a one-file package", image(false) + package, image(false)},
        {"a signed one-file package", image(true) + package + signature, image(false)},
        {"signed without a package", image(true) + signature, image(false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own machine, so a copy left by the case before cannot make this one
        // pass.
        freshMachine();
        writeFile(L"C:\\Downloads\\Downtown Cabs.exe", c.exe);
        writeFile(Copy, "an older copy");
        ASSERT_TRUE(sys::copyOwnProgram(Copy).ok());
        EXPECT_EQ(readFile(Copy), c.copy);
        EXPECT_EQ(namesIn(L"C:\\Game\\~QUILLET.REC"), std::vector<std::string>{"SETUP.EXE"});
        EXPECT_EQ(readFile(L"C:\\Downloads\\Downtown Cabs.exe"), c.exe);
        // Copied again, it is left as it is: no change reaches the disk.
        const long changes = headless::machine().faults.changes;
        ASSERT_TRUE(sys::copyOwnProgram(Copy).ok());
        EXPECT_EQ(headless::machine().faults.changes, changes);
    }
}

TEST_F(OwnProgram, ACopyThatFailsLeavesTheOldCopyAndNoWorkFile) {
    writeFile(L"C:\\Downloads\\Downtown Cabs.exe", image(true) + "PK package");
    writeFile(Copy, "an older copy");
    // Each round fails one step later, and the old copy must survive all three: it is only
    // replaced by the rename, the last step. The folder listing shows that a failed copy also
    // clears away its work file.
    for (long change = 1; change <= 3; ++change) {
        SCOPED_TRACE(change);
        failChange(change);  // the work file's halves, then its rename
        sys::Status st = sys::copyOwnProgram(Copy);
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(readFile(Copy), "an older copy");
        EXPECT_EQ(namesIn(L"C:\\Game\\~QUILLET.REC"), std::vector<std::string>{"SETUP.EXE"});
    }
    // Killed before the rename: the work file stays, and the next copy replaces it.
    killAfterChange(2);
    // Two changes write both halves of the work file, so the kill falls just before the rename.
    // Unlike a failure, a kill leaves the program no chance to clean up.
    EXPECT_THROW(sys::copyOwnProgram(Copy), headless::Killed);
    newProcess();
    EXPECT_EQ(readFile(Copy), "an older copy");
    EXPECT_EQ(namesIn(L"C:\\Game\\~QUILLET.REC"),
              (std::vector<std::string>{"SETUP.EXE", "SETUP.EXE.NEW"}));
    ASSERT_TRUE(sys::copyOwnProgram(Copy).ok());
    EXPECT_EQ(readFile(Copy), image(false));
    EXPECT_EQ(namesIn(L"C:\\Game\\~QUILLET.REC"), std::vector<std::string>{"SETUP.EXE"});
}

TEST_F(OwnProgram, AProgramThatIsNoWholeExeIsNotCopied) {
    const std::string whole = image(false);
    std::string shortHeaders = madeexe::exeHeaders({});
    madeexe::put(shortHeaders, 0x80 + 24 + 60, 0x40, 4);  // SizeOfHeaders: the image's end
    struct Case {
        const char* what;
        std::string exe;
    } cases[] = {
        {"not an exe", "MZ and then nothing of a Windows program"},
        {"cut inside its image", whole.substr(0, 0x600)},
        {"cut inside its headers", whole.substr(0, 0x100)},
        {"headers that end before their certificate entry", shortHeaders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(L"C:\\Downloads\\Downtown Cabs.exe", c.exe);
        sys::Status st = sys::copyOwnProgram(Copy);
        EXPECT_EQ(st.number(), sys::errPathFileAccess);
        EXPECT_EQ(st.description(),
                  L"The program 'C:\\Downloads\\Downtown Cabs.exe' is not a whole Windows "
                  L"program, so it cannot be copied to '" +
                      std::wstring(Copy) + L"'");
        EXPECT_TRUE(namesIn(L"C:\\Game\\~QUILLET.REC").empty());
    }
    std::filesystem::remove(host(L"C:\\Downloads\\Downtown Cabs.exe"));
    EXPECT_EQ(sys::copyOwnProgram(Copy).number(), sys::errFileNotFound);
}

// Taking a package back runs the kept copy, which may be asked to keep itself.
TEST_F(OwnProgram, TheKeptCopyRunningKeepsItselfAsItIs) {
    writeFile(Copy, image(false));
    // Makes the kept copy the running program, so source and target of the call below are one
    // file.
    s->setExeFolder(L"C:\\Game\\~QUILLET.REC");
    s->setExeName(L"SETUP.EXE");
    const long changes = machine().faults.changes;
    // The path is spelled with a small drive letter and a "." step, and must still count as the
    // running program's own file.
    EXPECT_TRUE(sys::copyOwnProgram(L"c:\\Game\\.\\~QUILLET.REC\\SETUP.EXE").ok());
    EXPECT_EQ(machine().faults.changes, changes) << "nothing is written";
    EXPECT_EQ(readFile(Copy), image(false));
    EXPECT_EQ(namesIn(L"C:\\Game\\~QUILLET.REC"), std::vector<std::string>{"SETUP.EXE"});
}

}  // namespace
