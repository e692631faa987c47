// Text helpers shared by both programs: the programs hold text as wide
// characters, INI files and the Windows "A" functions speak the ANSI code page.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace text {

// Wide text to the system's ANSI code page and back. Where the platform has no
// ANSI code page of its own (the host build), Windows-1252 is used.
std::string toAnsi(std::wstring_view wide);
std::wstring fromAnsi(std::string_view ansi);

// The first character of `wide` that the ANSI code page cannot hold, so that
// the text would not come back as it was from an 8-bit file (a character that
// would only become a look-alike counts too); "" when it holds them all.
std::wstring firstNotInAnsi(std::wstring_view wide);

// UTF-8, for logs, transcripts and test output.
std::string toUtf8(std::wstring_view wide);
std::wstring fromUtf8(std::string_view utf8);

std::wstring upper(std::wstring_view s);  // ASCII and Latin-1 letters
std::wstring lower(std::wstring_view s);
std::wstring trim(std::wstring_view s);  // blanks (spaces and tabs) at both ends

// Decimal, without separators or padding: the form every number takes in texts.
std::wstring dec(long long n);
// Upper-case hexadecimal digits, at least `digits` of them ("1F", "00E9").
std::wstring hex(unsigned long long n, int digits = 1);

// Parses a whole decimal number the way the programs' number conversions do:
// optional blanks, optional sign, digits, optional trailing blanks, nothing else.
bool parseWhole(std::wstring_view s, long long& out);

// A part of a wide text that join puts together: a wide text, or an 8-bit
// literal in ASCII, which the exe stores in half the bytes of a wide one and
// join widens as it copies it. Any other 8-bit text does not compile.
class Part {
public:
    Part(std::wstring_view wide) : data_(wide.data()), size_(wide.size()) {}
    Part(const std::wstring& wide) : Part(std::wstring_view(wide)) {}
    Part(const wchar_t* wide) : Part(std::wstring_view(wide)) {}
    template <size_t N>
    consteval Part(const char (&ascii)[N]) : data_(ascii), size_((N - 1) | Narrow) {
        for (char c : ascii) {
            if (static_cast<unsigned char>(c) > 0x7F) throw "an 8-bit part must be ASCII";
        }
    }
    size_t size() const { return size_ & ~Narrow; }
    void appendTo(std::wstring& out) const;

private:
    static constexpr size_t Narrow = ~(~size_t(0) >> 1);  // the top bit of size_
    const void* data_;
    size_t size_;
};

// The parts one after another, in one allocation: for a message of many parts,
// where `a + b + c` makes and frees a text for each `+`.
std::wstring join(std::initializer_list<Part> parts);
std::string join(std::initializer_list<std::string_view> parts);
// One part as a wide text of its own: for an ASCII literal, the text widened.
std::wstring wide(Part part);

inline constexpr const wchar_t* CRLF = L"\r\n";

}  // namespace text
