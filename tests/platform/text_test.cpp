// The conversions between the programs' wide text and the ANSI code page that
// INI files are written in (Windows-1252 in the host build).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/text.h"

namespace {

TEST(AnsiCodePage, TellsTheFirstCharacterItCannotHold) {
    struct Case {
        std::wstring text;
        std::wstring first;  // "" when every character is held
    } cases[] = {
        {L"", L""},
        {L"Downtown Cabs", L""},
        {L"Caf\u00e9 \u20ac \u0160\u017e \u00ff", L""},  // the code page's own 8-bit letters
        {L"\x81\x8d\x8f\x90\x9d", L""},                  // its five unassigned bytes
        {L"\u0422\u0430\u043a\u0441\u0456", L"\u0422"},  // Cyrillic
        {L"readme \u0440\u0438\u0434\u043c\u0438.rtf", L"\u0440"},
        {L"\uff50\uff4b\uff47", L"\uff50"},  // look-alikes of p, k, g count as not held
        {L"Cab\u2603s", L"\u2603"},
        {L"\u0100", L"\u0100"},  // A with macron: Windows would write a plain A
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::toUtf8(c.text));
        EXPECT_EQ(text::firstNotInAnsi(c.text), c.first);
    }
}

TEST(AnsiCodePage, EveryByteComesBackAsItWas) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(text::toAnsi(text::fromAnsi(all)), all);
    EXPECT_EQ(text::toAnsi(L"\u0422\uff50"), "??");
}

TEST(Numbers, HexadecimalHasCapitalsAndAtLeastTheDigitsAskedFor) {
    struct Case {
        unsigned long long n;
        int digits;
        const wchar_t* text;
    } cases[] = {
        {0, 1, L"0"},
        {0x1f, 1, L"1F"},
        {0xe9, 4, L"00E9"},
        {0x1f600, 4, L"1F600"},
        {0xffffffffULL, 1, L"FFFFFFFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(text::hex(c.n, c.digits), c.text) << c.n;
}

// A message's parts come out in order, whole, whatever form each takes: an ASCII
// literal widened, a wide text beyond Latin-1, a view that ends before its text
// does, and a part held nowhere else (it lives to the end of the call).
TEST(Join, PutsEveryKindOfPartInOrderAndWhole) {
    const std::wstring wide = L"Caf\u00e9 \u0422\u0430\u043a\u0441\u0456";
    const wchar_t* pointer = L"\\readme.rtf";
    const std::wstring_view cut = std::wstring_view(L"Downtown Cabs").substr(0, 8);
    EXPECT_EQ(text::join({"The file '", wide, pointer, "' (", cut, ") ", text::dec(12), "",
                          L"\uff50", text::CRLF, "\t\"\\~"}),
              L"The file 'Caf\u00e9 \u0422\u0430\u043a\u0441\u0456\\readme.rtf' (Downtown) 12"
              L"\uff50\r\n\t\"\\~");
    EXPECT_EQ(text::join({std::wstring_view()}), L"");
    EXPECT_EQ(text::join({"", std::wstring()}), L"");
    EXPECT_EQ(text::wide("Quillet 2.0 Command Line Options:\r\n"),
              L"Quillet 2.0 Command Line Options:\r\n");
    EXPECT_EQ(text::wide(wide), wide);
    // The 8-bit join, for the record's and the journal's lines.
    EXPECT_EQ(text::join({"Put\t", std::string("12\t-"), std::string_view("\tA.AR\n")}),
              "Put\t12\t-\tA.AR\n");
}

}  // namespace
