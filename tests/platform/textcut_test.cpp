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
    EXPECT_EQ(sys::readFileStart(L"C:\\none.txt", 10, bytes, length).number, sys::errFileNotFound);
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

}  // namespace
