// A readme of any size: only its start is read, and what is shown of a longer
// file ends sensibly, with a note in place of the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/forms.h"
#include "platform/headless/harness.h"
#include "platform/headless/richtext.h"
#include "platform/system.h"
#include "platform/textcut.h"
#include "tests/support/machine_test.h"

namespace {

namespace fs = std::filesystem;

const std::wstring Note = L"[The rest is in 'C:\\readme.txt'.]";
const std::string NoteRtf = "\\par\\pard\\plain [The rest is in 'C:\\\\readme.txt'.]\\par";

TEST(TextCut, PlainTextEndsAfterItsLastWholeLine) {
    struct Case {
        const char* start;
        std::string shown;
    } cases[] = {
        {"line one\r\nline two\r\nline thr", "line one\r\nline two\r\n"},
        {"line one\nline two\n", "line one\nline two\n"},
        {"one long line without a break", "one long line without a break\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(text::cutPlainText(c.start, Note),
                  c.shown + "\r\n[The rest is in 'C:\\readme.txt'.]\r\n");
    }
}

// Wherever the RTF was cut, what is kept ends between two tokens of the body,
// the note follows as its own paragraph and every open group is closed.
TEST(TextCut, RtfEndsInItsBodyWithEveryGroupClosed) {
    struct Case {
        const char* where;
        const char* start;
        std::string kept;
        int open;  // groups to close
    } cases[] = {
        {"in text", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold} world",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold} worl", 1},
        {"in a control word", "{\\rtf1 Hello\\par Next\\pa", "{\\rtf1 Hello\\par Next", 1},
        {"in a hex escape", "{\\rtf1 caf\\'e", "{\\rtf1 caf", 1},
        {"in nested groups", "{\\rtf1 A {\\b B {\\i CD", "{\\rtf1 A {\\b B {\\i C", 3},
        {"in the font table", "{\\rtf1\\ansi{\\fonttbl{\\f0 Ari", "{\\rtf1\\ansi", 1},
        {"in a picture", "{\\rtf1 Text {\\pict\\pngblip 89504e470d0a}{\\*\\x 1}",
         "{\\rtf1 Text {\\pict\\pngblip 89504e470d0a}", 1},
        {"in a \\* destination", "{\\rtf1 Text {\\*\\generator Wri", "{\\rtf1 Text ", 1},
        {"in binary data", "{\\rtf1 Text \\bin6 {{{{", "{\\rtf1 Text ", 1},
        {"after a unicode character", "{\\rtf1 x\\u8364?", "{\\rtf1 x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(text::cutRtf(c.start, Note), c.kept + NoteRtf + std::string(c.open, '}'));
    }
}

TEST(TextCut, RtfWithoutABodyYetGivesTheNoteAlone) {
    EXPECT_EQ(text::cutRtf("{\\rt", Note),
              "{\\rtf1\\ansi [The rest is in 'C:\\\\readme.txt'.]\\par}");
}

TEST(TextCut, TheNoteIsEscapedForRtf) {
    EXPECT_EQ(text::cutRtf("{\\rtf1 x ", L"{a}\\ caf\u00e9"),
              "{\\rtf1 x\\par\\pard\\plain \\{a\\}\\\\ caf\\'e9\\par}");
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The nesting of a document as the deeper of two readers sees it: one that skips
// the data of \binN, and one that reads it as RTF (as Wine's rich edit does).
TEST(TextCut, RtfNestingCountsEveryGroupAndTable) {
    struct Case {
        const char* what;
        std::string rtf;
        size_t groups;
        long tables;
    } cases[] = {
        {"flat", "{\\rtf1 x}", 1, 0},
        {"two groups side by side", "{\\rtf1 {\\b a}{\\i b}}", 2, 0},
        {"1,000 deep", "{\\rtf1 " + repeat("{", 1000) + "deep" + repeat("}", 1000) + "}", 1001, 0},
        {"100,000 deep", "{\\rtf1 " + repeat("{", 100000) + "deep" + repeat("}", 100000) + "}",
         100001, 0},
        {"5,000 never closed", "{\\rtf1 " + repeat("{", 5000) + "open", 5001, 0},
        {"groups that never started", "{\\rtf1 a}" + repeat("}", 5000) + "{{b}}", 2, 0},
        {"escaped braces", "{\\rtf1 " + repeat("\\{", 5000) + repeat("\\}", 5000) + "}", 1, 0},
        {"a backslash, then a group", "{\\rtf1 \\\\{x}}", 2, 0},
        {"braces as hex escapes", "{\\rtf1 " + repeat("\\'7b", 100) + "}", 1, 0},
        {"a hex picture", "{\\rtf1 {\\pict\\pngblip 89504e470d0a1a0a}}", 2, 0},
        {"opening braces in \\bin data", "{\\rtf1 {\\pict\\bin40 " + repeat("{", 40) + "}}", 42, 0},
        {"closing braces in \\bin data", "{\\rtf1 {\\bin3 }}}{{x}}}", 4, 0},
        {"a table", "{\\rtf1 \\trowd\\cellx1000\\intbl a\\cell\\row}", 1, 1},
        {"a table in a table",
         "{\\rtf1 \\trowd\\cellx3000\\pard\\intbl\\itap2 b\\nestcell{\\*\\nesttableprops"
         "\\trowd\\cellx1500\\nestrow}{\\nonesttables\\par}\\cell\\row}",
         2, 2},
        {"\\nestcell without \\itap", "{\\rtf1 \\intbl a\\nestcell}", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text::RtfNesting n = text::rtfNesting(c.rtf);
        EXPECT_EQ(n.groups, c.groups);
        EXPECT_EQ(n.tables, c.tables);
    }
}

TEST(TextCut, RtfPlainTextIsTheTextWithoutTheMarkup) {
    struct Case {
        const char* what;
        std::string rtf;
        std::string text;
    } cases[] = {
        {"tables and styles skipped",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1;}{\\stylesheet{\\s0 Normal;}}"
         "{\\info{\\title T}}\\f0 Hello {\\b bold}\\par world}",
         "Hello bold\r\nworld"},
        {"destinations skipped",
         "{\\rtf1 a{\\*\\generator W;}{\\header h}{\\footer f}{\\pict\\pngblip 89}"
         "{\\*\\shpinst{\\sp{\\sn x}}}b}",
         "ab"},
        {"a field's result shown, its instruction not",
         "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt{\\ul here}}}.}",
         "see here."},
        {"breaks and tabs", "{\\rtf1 a\\line b\\tab c\\par\\trowd\\intbl d\\cell e\\cell\\row}",
         "a\r\nb\tc\r\nd\te\t\r\n"},
        {"escapes", "{\\rtf1 \\{x\\}\\\\ caf\\'e9\\~x\\_y}", "{x}\\ caf\xe9\xa0x-y"},
        {"unicode with its fallback dropped", "{\\rtf1 \\u8364?1{\\uc2\\u233\\'65\\'65 2}3}",
         "\x80"
         "1\xe9"
         " 23"},
        {"\\bin data skipped", "{\\rtf1 a\\bin4 {}}xb}", "ab"},
        {"ends with the document's group", "{\\rtf1 a}}}b{", "a"},
        {"never closed", "{\\rtf1 " + repeat("{", 5000) + "open", "open"},
        {"1,000 deep", "{\\rtf1 " + repeat("{", 1000) + "deep" + repeat("}", 1000) + "}", "deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text::rtfPlainText(c.rtf), c.text);
    }
}

class LongReadme : public MachineTest {
protected:
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
};

TEST_F(LongReadme, OnlyTheStartOfAFileIsReadWithTheLengthOfTheWhole) {
    write("big.txt", std::string(5000, 'x'));
    std::string bytes;
    int64_t length = 0;
    ASSERT_TRUE(sys::readFileStart(L"C:\\big.txt", 1000, bytes, length).ok());
    EXPECT_EQ(bytes, std::string(1000, 'x'));
    EXPECT_EQ(length, 5000);
    ASSERT_TRUE(sys::readFileStart(L"C:\\big.txt", 9000, bytes, length).ok());
    EXPECT_EQ(bytes.size(), 5000u);
    EXPECT_EQ(length, 5000);
    EXPECT_EQ(sys::readFileStart(L"C:\\none.txt", 10, bytes, length).number(),
              sys::errFileNotFound);
}

class Viewer : public ui::Form {
public:
    Viewer() : ui::Form("Viewer", L"Readme", 9555, 6585) {}
    ui::RichTextBox box{*this, "box", {0, 0, 9555, 5295}};
};

// A readme longer than the box takes is shown up to the bound, ending with the
// note; a shorter one is shown whole and without it.
TEST_F(LongReadme, TheBoxShowsTheStartOfALongFileAndTheNote) {
    const std::string line = "The quick brown fox jumps over the lazy dog.\r\n";
    std::string plain, rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
    while (plain.size() < 3 * ui::RichTextBox::MaxBytes) plain += line;
    while (rtf.size() < 3 * ui::RichTextBox::MaxBytes) rtf += "The {\\b quick} fox.\\par\r\n";
    rtf += "}";
    write("long.txt", plain);
    write("long.rtf", rtf);
    write("short.txt", line);
    struct Case {
        const wchar_t* path;
        bool cut;
        const char* ending;
    } cases[] = {
        {L"C:\\long.txt", true, "lazy dog.\r\n\r\n[The rest is in 'C:\\readme.txt'.]\r\n"},
        {L"C:\\long.rtf", true, "\\pard\\plain [The rest is in 'C:\\\\readme.txt'.]\\par}"},
        {L"C:\\short.txt", false, "lazy dog.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)));
        Viewer v;
        ASSERT_TRUE(v.box.loadFile(c.path, Note).ok());
        EXPECT_EQ(v.box.cut(), c.cut);
        EXPECT_LE(v.box.content().size(), ui::RichTextBox::MaxBytes + 200);
        EXPECT_NE(v.box.content().find(c.ending), std::string::npos);
        std::wstring shown = headless::plainText(v.box);
        EXPECT_EQ(shown.find(Note) != std::wstring::npos, c.cut);
    }
}

// With a check, the whole file is read and handed to it before anything is
// shown; what is then shown is what the box shows without one, and a failure of
// the check is the load's, with the box as it was.
TEST_F(LongReadme, ACheckSeesTheWholeFileBeforeTheBoxShowsAnyOfIt) {
    std::string plain;
    while (plain.size() < 3 * ui::RichTextBox::MaxBytes) plain += "The quick brown fox.\r\n";
    write("long.txt", plain);
    write("short.txt", "Short.\r\n");
    Viewer unchecked, v;
    ASSERT_TRUE(unchecked.box.loadFile(L"C:\\long.txt", Note).ok());
    std::string seen;
    auto check = [&seen](const std::string& whole) {
        seen = whole;
        return sys::Status::success();
    };
    ASSERT_TRUE(v.box.loadFile(L"C:\\long.txt", Note, check).ok());
    EXPECT_EQ(seen, plain);
    EXPECT_EQ(v.box.content(), unchecked.box.content());
    EXPECT_TRUE(v.box.cut());

    sys::Status refused = v.box.loadFile(L"C:\\short.txt", Note, [](const std::string&) {
        return sys::Status::failure(sys::errDamaged, L"damaged");
    });
    EXPECT_EQ(refused.number(), sys::errDamaged);
    EXPECT_EQ(refused.description(), L"damaged");
    EXPECT_EQ(v.box.content(), unchecked.box.content());
}

// An RTF readme nested deeper than the box shows formatted reaches it as its
// plain text (the rich edit control faults on it otherwise); one within the
// bounds is passed on as it stands. The bounds hold for what is kept of a file
// that is cut too: there the note closes the plain text.
TEST_F(LongReadme, AnRtfReadmeNestedTooDeepIsShownAsItsPlainText) {
    const size_t most = ui::RichTextBox::MaxGroupNesting;
    auto deep = [](size_t groups) {
        return "{\\rtf1 " + repeat("{", static_cast<int>(groups - 1)) + "deep" +
               repeat("}", static_cast<int>(groups - 1)) + "}";
    };
    const std::string nestedTable =
        "{\\rtf1 \\trowd\\cellx3000\\pard\\intbl\\itap2 b\\nestcell{\\*\\nesttableprops"
        "\\trowd\\cellx1500\\nestrow}{\\nonesttables\\par}\\cell\\row}";
    struct Case {
        const char* what;
        std::string rtf;
        bool formatted;
        std::string plain;  // what the box holds when it is not formatted
    } cases[] = {
        {"at the bound", deep(most), true, ""},
        {"one past the bound", deep(most + 1), false, "deep"},
        {"1,000 deep", deep(1001), false, "deep"},
        {"100,000 deep", deep(100001), false, "deep"},
        {"5,000 groups never closed", "{\\rtf1 " + repeat("{", 5000) + "open", false, "open"},
        {"groups one short of the bound, never closed",
         "{\\rtf1 " + repeat("{", static_cast<int>(most - 1)) + "open", true, ""},
        {"groups that never started", "{\\rtf1 a}" + repeat("}", 5000) + "b", true, ""},
        {"5,000 escaped braces", "{\\rtf1 " + repeat("\\{", 5000) + "}", true, ""},
        {"braces in \\bin data", "{\\rtf1 {\\pict\\bin40 " + repeat("{", 40) + "}x}", false, "x"},
        {"a table in a table", nestedTable, false, "b\t\r\n\t\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("readme.rtf", c.rtf);
        Viewer v;
        ASSERT_TRUE(v.box.loadFile(L"C:\\readme.rtf", Note).ok());
        EXPECT_FALSE(v.box.cut());
        EXPECT_EQ(v.box.isRtf(), c.formatted);
        EXPECT_EQ(v.box.content(), c.formatted ? c.rtf : c.plain);
    }

    // Longer than the box takes and too deep: the plain text of what is kept,
    // then the note.
    std::string longDeep = "{\\rtf1 " + repeat("{", 100000) + "deep ";
    while (longDeep.size() < 3 * ui::RichTextBox::MaxBytes) longDeep += "words ";
    write("readme.rtf", longDeep);
    Viewer v;
    ASSERT_TRUE(v.box.loadFile(L"C:\\readme.rtf", Note).ok());
    EXPECT_TRUE(v.box.cut());
    EXPECT_FALSE(v.box.isRtf());
    const std::string& shown = v.box.content();
    EXPECT_EQ(shown.substr(0, 16), "deep words words");
    const std::string end = "words\r\n[The rest is in 'C:\\readme.txt'.]\r\n";
    ASSERT_GT(shown.size(), end.size());
    EXPECT_EQ(shown.substr(shown.size() - end.size()), end);
}

}  // namespace
