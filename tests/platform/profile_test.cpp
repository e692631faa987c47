// The host build's private-profile functions on the cases the INI routines rely
// on. (tests/wine/profile.test.sh compares them with Windows' own at length.)
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/hostpath.h"
#include "platform/profile.h"

namespace {

// Three runs of different letters show where a long value was cut: its first 254 characters are
// 100 a, 100 b and 54 c.
const std::string kLong300 = std::string(100, 'a') + std::string(100, 'b') + std::string(100, 'c');

// A fresh host folder that stands for drive C: of the Windows paths.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/profile_test.XXXXXX";
        // mkdtemp writes the folder's real name over the X's, so the template has to be a writable
        // array and not a string literal.
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
        // The profile functions get paths on C: while put and contents open files under root_
        // directly; this mapping makes both reach the same file.
        hostpath::mapDrive(L'C', root_);
    }
    void TearDown() override {
        // The mapping is kept outside the fixture, so it has to be cleared here or it would
        // outlast the folder it points to.
        hostpath::clearDrives();
        std::filesystem::remove_all(root_);
    }

    // Replaces the whole file. Binary mode keeps line ends as given, a std::string can carry zero
    // bytes, and the temporary stream closes at the end of the statement, so a profile call that
    // follows finds the bytes written.
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
    }
    // Keeps a file that can't be opened (nullopt) apart from an empty one (an empty string), which
    // the write tests need to tell "no file" from "nothing in it".
    std::optional<std::string> contents(const std::string& name) {
        std::ifstream in(root_ + "/" + name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string root_;
};

struct ReadCase {
    const char* what;
    const char* file;  // null: no file
    const char* section;
    const char* key;
    const char* def;
    // The buffer size handed to the function, with room for the closing zero: size 4 leaves "fal"
    // of "fallback".
    DWORD size;
    std::string expected;
};

TEST_F(ProfileTest, ReadsValuesTheWayWindowsDoes) {
    const std::string demo =
        "[General]\r\nName=Quillet Demo\r\n  Padded  =  two words  \r\nQuoted=\"in quotes\"\r\n"
        "Single='x'\r\nOpen=\"abc\r\nLong=" +
        kLong300 + "\r\n; Hidden=1\r\n[Files]\r\nTotalFiles=3\r\n";
    // Names match in any case and without the blanks around them. Size 255 leaves 254 characters
    // of the long value. The quoted value is the odd one: "in quotes" has 9 characters and would
    // fit 10 bytes with its zero, yet 8 are expected.
    const ReadCase cases[] = {
        {"plain value", demo.c_str(), "General", "Name", "", 255, "Quillet Demo"},
        {"section in capitals", demo.c_str(), "GENERAL", "Name", "", 255, "Quillet Demo"},
        {"section in mixed case", demo.c_str(), "gEnErAl", "name", "", 255, "Quillet Demo"},
        {"blanks around names and value", demo.c_str(), " General ", "Padded", "", 255,
         "two words"},
        {"double quotes stripped", demo.c_str(), "General", "Quoted", "", 255, "in quotes"},
        {"single quotes stripped", demo.c_str(), "General", "Single", "", 255, "x"},
        {"unmatched quote kept", demo.c_str(), "General", "Open", "", 255, "\"abc"},
        {"300 characters cut to 254", demo.c_str(), "General", "Long", "", 255,
         kLong300.substr(0, 254)},
        {"buffer one short of a quoted value", demo.c_str(), "General", "Quoted", "", 10,
         "in quote"},
        {"missing key", demo.c_str(), "General", "Nothing", "fallback", 255, "fallback"},
        {"missing section", demo.c_str(), "Nowhere", "Name", "fallback", 255, "fallback"},
        {"missing file", nullptr, "General", "Name", "fallback", 255, "fallback"},
        {"default loses trailing spaces only", nullptr, "General", "Name", "  x  ", 255, "  x"},
        {"default cut like a value", nullptr, "General", "Name", "fallback", 4, "fal"},
        {"LF line ends", "[A]\nk=lf\n", "a", "K", "", 255, "lf"},
        {"key line of a comment", demo.c_str(), "General", "; Hidden", "", 255, "1"},
        {"first of two sections", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "A", "k", "", 255, "1"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a case with a null file would read the one that the case before it left
        // behind.
        std::filesystem::remove(root_ + "/read.ini");
        if (c.file) put("read.ini", c.file);
        // The filler makes the check of buf[n] below meaningful, as a zero there must come from
        // the function. The extra byte keeps that check inside the buffer even if n equals the
        // size.
        std::vector<char> buf(c.size + 1, '#');
        DWORD n =
            GetPrivateProfileStringA(c.section, c.key, c.def, buf.data(), c.size, "C:\\read.ini");
        EXPECT_EQ(std::string(buf.data(), n), c.expected);
        EXPECT_EQ(buf[n], '\0');
    }
}

TEST_F(ProfileTest, ListsNamesWithADoubleZero) {
    // Section One holds a comment and a line without an equals sign; neither may show up among its
    // keys, so only a and b are listed.
    put("list.ini", "[One]\r\na=1\r\n; c=3\r\nnoeq\r\nb=2\r\n[Two]\r\n");
    char buf[64];
    // With a null section the key plays no part: the section names are listed.
    DWORD n = GetPrivateProfileStringA(nullptr, "a", "", buf, sizeof buf, "C:\\list.ini");
    // The count leaves out the last zero: 8 for "One", "Two" and a zero after each. Reading n + 1
    // bytes takes in the second closing zero, and the explicit 9 keeps the literal from ending at
    // its first zero.
    EXPECT_EQ(std::string(buf, n + 1), std::string("One\0Two\0\0", 9));
    n = GetPrivateProfileStringA("one", nullptr, "", buf, sizeof buf, "C:\\list.ini");
    EXPECT_EQ(std::string(buf, n + 1), std::string("a\0b\0\0", 5));
    // A list that does not fit is cut and reported as size - 2.
    n = GetPrivateProfileStringA(nullptr, "a", "", buf, 7, "C:\\list.ini");
    EXPECT_EQ(n, 5u);
    // Of 7 bytes, two are kept for the closing zeros, so 5 remain: "One", its zero and the "T" of
    // "Two".
    EXPECT_EQ(std::string(buf, 6), std::string("One\0T\0", 6));
    // A section without keys lists as its default.
    n = GetPrivateProfileStringA("Two", nullptr, "none", buf, sizeof buf, "C:\\list.ini");
    EXPECT_EQ(std::string(buf, n), "none");
}

struct IntCase {
    const char* value;  // null: no such key
    INT def;
    INT expected;
};

TEST_F(ProfileTest, ReadsNumbersTheWayWindowsDoes) {
    // Text that isn't a number gives 0, while an empty value or a missing key gives the default.
    // Only a small x marks hexadecimal, and a leading 0 doesn't mean octal. Large numbers wrap at
    // 32 bits: 4294967296 becomes 0, and -2147483649 becomes 2147483647.
    const IntCase cases[] = {
        {"12", 0, 12},
        {"12abc", 0, 12},
        {"abc", 5, 0},
        {"", 5, 5},
        {nullptr, -3, -3},
        {"  -7", 0, -7},
        {"+7", 0, 7},
        {"- 7", 0, 0},
        {"\"42\"", 0, 42},
        {"0x1F", 0, 31},
        {"0X1F", 0, 0},
        {"0777", 0, 777},
        {"2147483648", 0, INT(0x80000000u)},
        {"4294967296", 0, 0},
        {"-2147483649", 0, 2147483647},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(no key)");
        put("n.ini", c.value ? std::string("[N]\r\nv=") + c.value + "\r\n" : "[N]\r\n");
        // The function returns an unsigned number, so the cast is needed to compare negative
        // results such as -3. Section and key are asked for in the other case than the file has
        // them.
        EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("n", "V", c.def, "C:\\n.ini")),
                  c.expected);
    }
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("N", "v", 9, "C:\\absent.ini")), 9);
}

struct WriteStep {
    const char* section;
    const char* key;
    const char* value;
};

struct WriteCase {
    const char* what;
    const char* start;  // null: no file
    // Applied in order to the same file; only the state after the last step is compared.
    std::vector<WriteStep> steps;
    const char* expected;  // null: no file
};

TEST_F(ProfileTest, WritesTheWayWindowsDoes) {
    // The bare LF ends and the blank line show whether the file was rewritten: a real change turns
    // the ends into CRLF and drops the blank line, while writing " 1" over x=1 must leave these
    // bytes exactly as they are.
    const char* small = "[A]\nx=1\n\n[B]\nz=3\n";
    const WriteCase cases[] = {
        {"creates the file", nullptr, {{"S", "k", "v"}}, "[S]\r\nk=v\r\n"},
        {"replaces in place, rewriting the file tidily",
         small,
         {{"a", "X", "10"}},
         "[A]\r\nx=10\r\n[B]\r\nz=3\r\n"},
        {"appends a key at the end of its section",
         small,
         {{"A", "w", "new"}},
         "[A]\r\nx=1\r\nw=new\r\n[B]\r\nz=3\r\n"},
        {"appends a section at the end",
         small,
         {{"C", "c", "v"}},
         "[A]\r\nx=1\r\n[B]\r\nz=3\r\n[C]\r\nc=v\r\n"},
        {"drops leading blanks of what it writes",
         "[A]\r\n",
         {{"A", " k ", "  v "}},
         "[A]\r\nk =v \r\n"},
        {"a null value deletes the key", small, {{"A", "x", nullptr}}, "[A]\r\n[B]\r\nz=3\r\n"},
        {"a null key deletes the section", small, {{"a", nullptr, nullptr}}, "[B]\r\nz=3\r\n"},
        {"an unchanged value leaves the file alone", small, {{"A", "x", " 1"}}, small},
        {"deleting nothing creates no file", nullptr, {{"A", "x", nullptr}}, nullptr},
        {"keeps comments",
         "; c\r\n[A]\r\n; d\r\n",
         {{"A", "k", "v"}},
         "; c\r\n[A]\r\n; d\r\nk=v\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(root_ + "/w.ini");
        if (c.start) put("w.ini", c.start);
        for (const WriteStep& s : c.steps) {
            // Success is expected of every step, also of one that deletes a key from a file that
            // doesn't exist.
            EXPECT_NE(WritePrivateProfileStringA(s.section, s.key, s.value, "C:\\w.ini"), 0);
        }
        std::optional<std::string> after = contents("w.ini");
        // Has to be an ASSERT, since the comparison below dereferences the optional.
        ASSERT_EQ(after.has_value(), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(*after, c.expected);
        }
    }
}

TEST_F(ProfileTest, ReadAfterWriteSeesTheValue) {
    ASSERT_NE(WritePrivateProfileStringA("Files", "File1", "a.ar", "C:\\f.ini"), 0);
    // Must replace File1 despite the capitals. If it added a second entry, the read below would
    // find the first one, "a.ar".
    ASSERT_NE(WritePrivateProfileStringA("Files", "FILE1", "b.ar", "C:\\f.ini"), 0);
    char buf[16];
    DWORD n = GetPrivateProfileStringA("files", "file1", "", buf, sizeof buf, "C:\\f.ini");
    EXPECT_EQ(std::string(buf, n), "b.ar");
}

// The wide functions take the path whole, and keep a file in the form it is in:
// 8-bit text in the ANSI code page (also for a new file), or UTF-16.
TEST_F(ProfileTest, WideFunctionsKeepTheFileInItsForm) {
    // The value written ends in U+0422, which the ANSI code page lacks: an 8-bit file gets a
    // question mark, a UTF-16 file the bytes 22 04. The 32 bytes are the 12 of the start and 10
    // more characters of two bytes each.
    struct Case {
        const char* what;
        const char* start;  // null: no file
        std::string expected;
    } cases[] = {
        {"a new file is 8-bit", nullptr, "[A]\r\nk=caf\xe9 ?\r\n"},
        {"an 8-bit file stays 8-bit", "[A]\r\nk=1\r\n", "[A]\r\nk=caf\xe9 ?\r\n"},
        {"a UTF-16 file stays UTF-16", "\xff\xfe[\0A\0]\0\r\0\n\0",
         std::string("\xff\xfe[\0A\0]\0\r\0\n\0k\0=\0c\0a\0f\0\xe9\0 \0\x22\x04\r\0\n\0", 32)},
    };
    // The same folder name as in the wide path below, here as UTF-8 bytes for the host. It has to
    // exist first, because a write doesn't create folders.
    std::filesystem::create_directories(root_ + "/\xd0\x9f\xd0\xb0\xd0\xba\xd0\xb5\xd1\x82");
    const std::wstring file = L"C:\\\u041f\u0430\u043a\u0435\u0442\\w.ini";
    const std::string raw = "\xd0\x9f\xd0\xb0\xd0\xba\xd0\xb5\xd1\x82/w.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(root_ + "/" + raw);
        if (c.start)
            put(raw, std::string(c.start, c.start[0] == '\xff' ? 12 : std::strlen(c.start)));
        EXPECT_NE(WritePrivateProfileStringW(L"A", L"k", L"caf\u00e9 \u0422", file.c_str()), 0);
        EXPECT_EQ(contents(raw), c.expected);
        wchar_t buf[16];
        // The size counts wide characters here, not bytes.
        DWORD n = GetPrivateProfileStringW(L"a", L"K", L"", buf, 16, file.c_str());
        EXPECT_EQ(std::wstring(buf, n),
                  c.expected[0] == '\xff' ? L"caf\u00e9 \u0422" : L"caf\u00e9 ?");
    }
}

// Three ways to fail: a folder that doesn't exist, a drive that SetUp didn't map, and a null
// section. None may leave anything behind, neither the missing folder nor w.ini.
TEST_F(ProfileTest, WriteFailsWithoutItsFolderOrDrive) {
    EXPECT_EQ(WritePrivateProfileStringA("A", "k", "v", "C:\\missing\\w.ini"), 0);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/missing"));
    EXPECT_EQ(WritePrivateProfileStringA("A", "k", "v", "Q:\\w.ini"), 0);
    EXPECT_EQ(WritePrivateProfileStringA(nullptr, "k", "v", "C:\\w.ini"), 0);
    EXPECT_FALSE(contents("w.ini").has_value());
}

}  // namespace
