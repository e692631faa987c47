// Where an exe's image ends and its signature starts, read from its headers: a
// made-up exe with the fields the reader uses, and headers that are broken.
#include <gtest/gtest.h>

#include <string>

#include "platform/exelayout.h"
#include "tests/platform/made_exe.h"

namespace {

using madeexe::Entry32;
using madeexe::Entry64;
using madeexe::exeHeaders;
using madeexe::put;

// The image end is the highest sum of file offset and size over the sections that have data. With
// {0x400, 0x1000} and {0x1400, 0x200} it is 0x1400 + 0x200 = 0x1600 in either order, while
// {0x9000, 0} has no data and leaves the end at 0x1400.
TEST(ExeLayout, TheImageEndsWithItsLastSectionsDataAndTheSignatureIsWhereTheHeadersSay) {
    struct Case {
        const char* what;
        std::string headers;
        // certEntry is where the headers keep the certificate entry. It is still given when that
        // entry has no length, and is 0 when the table stops at four entries, before the
        // certificate's.
        uint64_t imageEnd, certOffset, certSize, certEntry;
    } cases[] = {
        {"two sections", exeHeaders({{0x400, 0x1000}, {0x1400, 0x200}}), 0x1600, 0, 0, Entry32},
        {"sections out of order", exeHeaders({{0x1400, 0x200}, {0x400, 0x1000}}), 0x1600, 0, 0,
         Entry32},
        {"a section without data (bss)", exeHeaders({{0x400, 0x1000}, {0x9000, 0}}), 0x1400, 0, 0,
         Entry32},
        {"no sections: the headers", exeHeaders({}), 0x400, 0, 0, Entry32},
        {"64-bit", exeHeaders({{0x400, 0x800}}, true), 0xc00, 0, 0, Entry64},
        {"signed", exeHeaders({{0x400, 0x800}}, false, 0x5000, 0x9a8), 0xc00, 0x5000, 0x9a8,
         Entry32},
        {"signed, 64-bit", exeHeaders({{0x400, 0x800}}, true, 0x5000, 0x9a8), 0xc00, 0x5000, 0x9a8,
         Entry64},
        {"a table entry of no length", exeHeaders({{0x400, 0x800}}, false, 0x5000, 0), 0xc00, 0, 0,
         Entry32},
        {"no certificate entry", exeHeaders({{0x400, 0x800}}, false, 0, 0, 4), 0xc00, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto layout = exelayout::layoutOf(c.headers);
        // The layout is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->imageEnd, c.imageEnd);
        EXPECT_EQ(layout->certificateOffset, c.certOffset);
        EXPECT_EQ(layout->certificateSize, c.certSize);
        EXPECT_EQ(layout->certificateEntry, c.certEntry);
    }
}

TEST(ExeLayout, HeadersThatAreNotAnExesOrDoNotFitGiveNone) {
    std::string good = exeHeaders({{0x400, 0x1000}});
    // Works on a copy of the good headers, so a case breaks one field and nothing carries over to
    // the next.
    auto with = [&](size_t at, uint64_t value, int size) {
        std::string b = good;
        put(b, at, value, size);
        return b;
    };
    // The PE header is at 0x80. An optional header of 92 + 4 + 8 * 2 = 112 bytes has room for two
    // table entries, but the certificate's is the fifth. The last case stops 20 bytes into the
    // first section's 40-byte header.
    struct Case {
        const char* what;
        std::string headers;
    } cases[] = {
        {"empty", ""},
        {"text", "This is not an exe at all, it only has some words."},
        {"no MZ", with(0, 0x4d5a, 2)},
        {"no PE signature", with(0x80, 0x4551, 4)},
        {"the PE header past the bytes", with(0x3c, 0xfffffff0, 4)},
        {"an unknown optional header", with(0x80 + 24, 0x107, 2)},
        {"more sections than the bytes hold", with(0x80 + 6, 0xffff, 2)},
        {"a certificate entry past the optional header", with(0x80 + 20, 92 + 4 + 8 * 2, 2)},
        {"cut inside the section table", good.substr(0, 0x80 + 24 + 92 + 4 + 128 + 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(exelayout::layoutOf(c.headers));
    }
}

}  // namespace
