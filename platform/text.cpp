#include "platform/text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace text {

#ifdef _WIN32

std::string toAnsi(std::wstring_view wide) {
    // The system call treats a length of 0 as an error, so empty text is answered here.
    if (wide.empty()) return {};
    // The first call, with no buffer, only measures. As the length is passed explicitly, no
    // closing null is counted or written, and nulls inside the text are converted like other
    // characters.
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::wstring fromAnsi(std::string_view ansi) {
    if (ansi.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), out.data(), n);
    return out;
}

std::wstring firstNotInAnsi(std::wstring_view wide) {
    for (size_t i = 0; i < wide.size(); ++i) {
        // A character outside the basic plane is a pair of units, and no ANSI
        // code page holds it; a unit of a pair standing alone is one of its own.
        size_t units = (wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < wide.size() &&
                        wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
                           ? 2
                           : 1;
        std::wstring_view c = wide.substr(i, units);
        char bytes[8];
        BOOL usedDefault = FALSE;
        // Without WC_NO_BEST_FIT_CHARS the system may put a similar-looking character in place of
        // a missing one and not report it through usedDefault.
        int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, c.data(), static_cast<int>(units),
                                    bytes, sizeof bytes, nullptr, &usedDefault);
        if (n <= 0 || usedDefault || fromAnsi(std::string_view(bytes, n)) != c) {
            return std::wstring(c);
        }
        // The loop's own ++i steps over one unit; this adds the second unit of a pair.
        i += units - 1;
    }
    return {};
}

#else

namespace {
// Windows-1252's characters 0x80 to 0x9F; 0 where the code page has none, and
// the byte then stands for the control character of the same number, both ways,
// as on Windows.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

std::string toAnsi(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) {
        // Windows-1252 gives these characters their own numbers, so only 0x80 to 0x9F need the
        // table.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            // Entry i belongs to byte 0x80 + i: 0x20AC is found at i = 0 and becomes 0x80.
            // Character 0x81 meets the empty entry at i = 1 and stays 0x81, while 0x82 matches
            // nothing, its entry being taken by 0x201A, and becomes '?'.
            if (cp1252High[i] != 0 ? cp1252High[i] == c : c == 0x80 + i) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

std::wstring fromAnsi(std::string_view ansi) {
    std::wstring out;
    out.reserve(ansi.size());
    for (char ch : ansi) {
        auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0) {
            char16_t c = cp1252High[b - 0x80];
            out += c ? static_cast<wchar_t>(c) : static_cast<wchar_t>(b);
        } else {
            out += static_cast<wchar_t>(b);
        }
    }
    return out;
}

std::wstring firstNotInAnsi(std::wstring_view wide) {
    for (size_t i = 0; i < wide.size(); ++i) {
        // A character that toAnsi turned into '?' comes back different from what went in; a real
        // '?' comes back equal and passes.
        if (fromAnsi(toAnsi(wide.substr(i, 1))) != wide.substr(i, 1)) {
            return std::wstring(1, wide[i]);
        }
    }
    return {};
}

#endif

std::string toUtf8(std::wstring_view wide) {
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(wide[i]);
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
            uint32_t lo = static_cast<uint32_t>(wide[i + 1]);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // Each half of a pair carries 10 bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
                // 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        // The size of the number decides the length: up to 7 bits take one byte, 11 two, 16 three,
        // more four. 0xE9 becomes 0xC3 0xA9.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring fromUtf8(std::string_view utf8) {
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        uint32_t c;
        int extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else {
            c = b & 0x07;
            extra = 3;
        }
        ++i;
        // The second condition keeps the reading inside text that ends in the middle of a
        // character.
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        }
        // The reverse of the joining in toUtf8: 0x1F600 less 0x10000 is 0xF600, which splits into
        // 0xD83D and 0xDE00. Where wchar_t is wider, the character stays one unit.
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

namespace {
bool isLatinLower(wchar_t c) {
    // 0xF7 is the division sign, not a letter. 0xDF and 0xFF are left out because their capitals
    // do not lie 0x20 below them.
    return (c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}
bool isLatinUpper(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}
}  // namespace

std::wstring upper(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out) {
        if (isLatinLower(c)) c = static_cast<wchar_t>(c - 0x20);
    }
    return out;
}

std::wstring lower(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out) {
        if (isLatinUpper(c)) c = static_cast<wchar_t>(c + 0x20);
    }
    return out;
}

std::wstring trim(std::wstring_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == L' ' || s[b] == L'\t')) ++b;
    while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t')) --e;
    return std::wstring(s.substr(b, e - b));
}

void Part::appendTo(std::wstring& out) const {
    if (size_ & Narrow) {
        const char* ascii = static_cast<const char*>(data_);
        out.append(ascii, ascii + size());
    } else {
        out.append(static_cast<const wchar_t*>(data_), size_);
    }
}

namespace {

void append(std::wstring& out, const Part& part) {
    part.appendTo(out);
}

void append(std::string& out, std::string_view part) {
    out += part;
}

template <class String, class P>
String joined(std::initializer_list<P> parts) {
    size_t length = 0;
    for (const P& part : parts) length += part.size();
    String all;
    all.reserve(length);
    for (const P& part : parts) append(all, part);
    return all;
}

}  // namespace

std::wstring join(std::initializer_list<Part> parts) {
    return joined<std::wstring>(parts);
}

std::string join(std::initializer_list<std::string_view> parts) {
    return joined<std::string>(parts);
}

std::wstring wide(Part part) {
    return join({part});
}

std::wstring dec(long long n) {
    std::string s = std::to_string(n);
    return std::wstring(s.begin(), s.end());
}

std::wstring hex(unsigned long long n, int digits) {
    std::wstring s;
    // The body runs at least once, so 0 gives "0"; `digits` is a minimum that pads with zeros and
    // never cuts: 255 with 4 gives "00FF".
    do {
        s.insert(s.begin(), L"0123456789ABCDEF"[n % 16]);
        n /= 16;
    } while (n > 0 || static_cast<int>(s.size()) < digits);
    return s;
}

// Takes an optional sign and decimal digits, with blanks allowed around them but not within: " -42
// " gives -42. `out` is written only on success.
bool parseWhole(std::wstring_view s, long long& out) {
    std::wstring t = trim(s);
    if (t.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (t[0] == L'+' || t[0] == L'-') {
        negative = t[0] == L'-';
        i = 1;
    }
    // A sign alone is no number.
    if (i >= t.size()) return false;
    long long value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < L'0' || t[i] > L'9') return false;
        value = value * 10 + (t[i] - L'0');
        // Checked after each digit, so the value multiplied by 10 in the next step is at most
        // 9'000'000'000'000'000 and cannot overflow a long long, however long the text.
        if (value > 9'000'000'000'000'000LL) return false;
    }
    out = negative ? -value : value;
    return true;
}

}  // namespace text
