// The host's files layer: Windows paths on mapped drives, and the failures the
// programs report in their own words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/headless/harness.h"
#include "platform/system.h"

namespace {

namespace fs = std::filesystem;

// A failure is held behind one pointer: its copies keep the number and both
// texts, what it was moved from reads as success, and a number of 0 is success.
TEST(Status, CopiesKeepTheFailureAndWhatWasMovedFromIsSuccess) {
    sys::Status failed =
        sys::Status::failure(sys::errDiskFull, "'C:\\a.ar': the disk is full", L"the disk is full");
    sys::Status copy = failed;
    sys::Status assigned;
    assigned = copy;
    for (const sys::Status* st : {&failed, &copy, &assigned}) {
        EXPECT_FALSE(st->ok());
        EXPECT_EQ(st->number(), sys::errDiskFull);
        EXPECT_EQ(st->description(), L"'C:\\a.ar': the disk is full");
        EXPECT_EQ(st->cause(), L"the disk is full");
    }
    sys::Status moved = std::move(copy);
    EXPECT_EQ(moved.number(), sys::errDiskFull);
    EXPECT_TRUE(copy.ok());  // NOLINT: what a move leaves is read on purpose
    EXPECT_EQ(copy.number(), 0);
    EXPECT_EQ(copy.description(), L"");
    assigned = sys::Status::success();
    EXPECT_TRUE(assigned.ok());
    EXPECT_EQ(assigned.cause(), L"");
    EXPECT_EQ(failed.description(), L"'C:\\a.ar': the disk is full");  // copies are apart

    sys::Status none = sys::Status::failure(0, "no failure");
    EXPECT_TRUE(none.ok());
    EXPECT_EQ(none.description(), L"");
}

// Gives a test its own folder as drive C:, so C:\Game\old.ar and root / "Game/old.ar" are the same
// file. Tests act through sys and check the outcome with the standard library.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; clearing it first removes what an earlier run with the same id left.
        root = fs::temp_directory_path() / ("quillet-files-" + std::to_string(::getpid()));
        fs::remove_all(root);
        session.mapDrive(L'c', root);
        fs::create_directories(root / "Game");
        write("Game/old.ar", "old");
        write("new.tmp", "new");
    }
    void TearDown() override { fs::remove_all(root); }
    void write(const std::string& rel, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed before the next statement
        // opens it. The folder has to exist already.
        std::ofstream(root / rel, std::ios::binary) << bytes;
    }
    std::string read(const std::string& rel) {
        std::ifstream in(root / rel, std::ios::binary);
        // A file that cannot be opened reads as an empty string, so tests that care whether it is
        // there ask fs::exists.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    headless::Session session;
    fs::path root;
};

TEST_F(Files, MoveFileTakesOnlyAFreeNameAndReplaceFileTakesAnyName) {
    sys::Status refused = sys::moveFile(L"C:\\new.tmp", L"C:\\Game\\old.ar");
    EXPECT_EQ(refused.number(), sys::errFileExists);
    EXPECT_EQ(read("Game/old.ar"), "old");
    EXPECT_EQ(read("new.tmp"), "new");

    EXPECT_TRUE(sys::moveFile(L"C:\\new.tmp", L"C:\\Game\\fresh.ar").ok());
    EXPECT_EQ(read("Game/fresh.ar"), "new");
    EXPECT_FALSE(fs::exists(root / "new.tmp"));

    EXPECT_TRUE(sys::replaceFile(L"C:\\Game\\fresh.ar", L"C:\\Game\\old.ar").ok());
    EXPECT_EQ(read("Game/old.ar"), "new");
}

TEST_F(Files, FailuresCarryTheirNumberAndNameThePath) {
    struct Case {
        const char* what;
        sys::Status status;
        int32_t number;
        const wchar_t* named;
    } cases[] = {
        {"copy from a missing file", sys::copyDurably(L"C:\\none.ar", L"C:\\Game\\x.ar"),
         sys::errFileNotFound, L"C:\\none.ar"},
        {"copy into a missing folder", sys::copyDurably(L"C:\\new.tmp", L"C:\\Nowhere\\x.ar"),
         sys::errPathNotFound, L"C:\\Nowhere\\x.ar"},
        {"a folder under a missing parent", sys::makeDir(L"C:\\Nowhere\\Deeper"),
         sys::errPathNotFound, L"C:\\Nowhere\\Deeper"},
        {"a drive that is not there", sys::copyDurably(L"C:\\new.tmp", L"Q:\\x.ar"),
         sys::errPathNotFound, L"Q:\\x.ar"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status.number(), c.number) << c.what;
        EXPECT_NE(c.status.description().find(c.named), std::wstring::npos) << c.what;
    }
    EXPECT_TRUE(sys::makeDir(L"C:\\Game").ok()) << "an existing folder is no failure";
}

TEST_F(Files, ACopyOfASpanTakesThosePartsAloneAndShowsEveryByteWritten) {
    write("packed.exe", "headerAAAABBBtrailer");
    struct Case {
        sys::Span span;
        int32_t number;
        const char* copied;
    } cases[] = {
        {{6, 4}, 0, "AAAA"},
        {{10, 3}, 0, "BBB"},
        {{13, -1}, 0, "trailer"},
        {{0, 0}, 0, ""},
        {{20, 0}, 0, ""},
        {{17, 4}, sys::errPastEnd, nullptr},
        {{21, -1}, sys::errPastEnd, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.span.offset) + "+" + std::to_string(c.span.length));
        std::string seen;
        sys::Status st =
            sys::copyDurably(L"C:\\packed.exe", L"C:\\Game\\part.ar", c.span,
                             [&](const char* data, size_t size) { seen.append(data, size); });
        EXPECT_EQ(st.number(), c.number);
        if (c.copied) {
            EXPECT_EQ(read("Game/part.ar"), c.copied);
            EXPECT_EQ(seen, c.copied);
        } else {
            EXPECT_NE(st.description().find(L"C:\\packed.exe"), std::wstring::npos);
            EXPECT_FALSE(fs::exists(root / "Game/part.ar"));
            EXPECT_EQ(seen, "");
        }
        fs::remove(root / "Game/part.ar");
    }
}

// The parts a one-file package is read in: any span inside the file, none that
// reaches past its end, and the file as long as it was when opened.
TEST_F(Files, AnOpenFileGivesAnyPartOfItAndNoneThatReachesPastItsEnd) {
    write("packed.exe", "headerAAAABBBtrailer");
    sys::OpenFile file;
    ASSERT_TRUE(file.open(L"C:\\packed.exe").ok());
    EXPECT_EQ(file.length(), 20);
    struct Case {
        int64_t offset;
        size_t size;
        int32_t number;
        const char* read;
    } cases[] = {
        {6, 4, 0, "AAAA"},
        {0, 6, 0, "header"},
        {13, 7, 0, "trailer"},
        {20, 0, 0, ""},
        {17, 4, sys::errPastEnd, ""},
        {21, 0, sys::errPastEnd, ""},
        {-1, 2, sys::errPastEnd, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.size));
        std::string bytes = "left over";
        sys::Status st = file.read(c.offset, c.size, bytes);
        EXPECT_EQ(st.number(), c.number);
        EXPECT_EQ(bytes, c.read);
        if (!st.ok()) {
            EXPECT_NE(st.description().find(L"C:\\packed.exe"), std::wstring::npos);
        }
    }
    EXPECT_EQ(sys::OpenFile().open(L"C:\\missing.exe").number(), sys::errFileNotFound);
}

TEST_F(Files, TheExePathIsTheExeInItsFolder) {
    // The name is setup.exe until setExeName changes it; the folder stays as it was set.
    session.setExeFolder(L"C:\\Downloads");
    EXPECT_EQ(sys::exePath(), L"C:\\Downloads\\setup.exe");
    session.setExeName(L"Downtown Cabs.exe");
    EXPECT_EQ(sys::exePath(), L"C:\\Downloads\\Downtown Cabs.exe");
    EXPECT_EQ(sys::exeFolder(), L"C:\\Downloads");
}

// A file made of parts: bytes, a whole file copied in (every byte shown), and
// bytes written again over what was written.
TEST_F(Files, AWriterMakesAFileOfPartsAndWritesOverWhatItWrote) {
    write("Game/part.ar", "PART");
    sys::FileWriter out;
    ASSERT_TRUE(out.create(L"C:\\Game\\whole.bin").ok());
    EXPECT_TRUE(out.write("head:").ok());
    std::string seen;
    EXPECT_TRUE(out.writeFile(L"C:\\Game\\part.ar",
                              [&](const char* data, size_t size) { seen.append(data, size); })
                    .ok());
    EXPECT_EQ(seen, "PART");
    EXPECT_TRUE(out.write(":tail").ok());
    EXPECT_TRUE(out.writeAt(0, "HEAD").ok());
    sys::Status missing = out.writeFile(L"C:\\Game\\none.ar", {});
    EXPECT_EQ(missing.number(), sys::errFileNotFound);
    EXPECT_NE(missing.description().find(L"C:\\Game\\none.ar"), std::wstring::npos);
    EXPECT_TRUE(out.finish().ok());
    EXPECT_EQ(read("Game/whole.bin"), "HEAD:PART:tail");

    sys::FileWriter nowhere;
    EXPECT_EQ(nowhere.create(L"C:\\Gone\\whole.bin").number(), sys::errPathNotFound);
}

}  // namespace
