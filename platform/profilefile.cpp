/*
 * Turns the bytes of a profile file into text and then into sections of entries, turns text back
 * into bytes, and applies the rules for reading one value. A load passes through readBytes, decode
 * and parse in that order; profile::Section takes the same path but keeps just one section, as a
 * map, and later answers each get through readValue. The parsed names and values are copies, so
 * they outlive the decoded text, while readValue and the trimming functions return views that last
 * no longer than the text they were given.
 */
#include "platform/profilefile.h"

#include <cstdint>

#include "platform/profile.h"
#include "platform/text.h"

namespace profilefile {

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f';
}

std::wstring_view trimLeft(std::wstring_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::wstring_view trim(std::wstring_view s) {
    s = trimLeft(s);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

namespace {

wchar_t asciiSmall(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// The file's UTF-16 units as the program's wide text: the units themselves
// where a wide character is one (Windows), and on a host whose wide characters
// are whole code points a character beyond the first 65,536 for each pair of
// surrogates, as the program holds such a character there.
std::wstring decodeUtf16(std::string_view bytes, bool bigEndian) {
    std::wstring out;
    // The bound i + 1 drops an odd last byte, which can't form a unit.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
        auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
        const std::uint32_t unit = lo | (hi << 8);
        if constexpr (sizeof(wchar_t) > 2) {
            const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
            if (low && !out.empty()) {
                const auto high = static_cast<std::uint32_t>(out.back());
                if (high >= 0xD800 && high <= 0xDBFF) {
                    // The high half is already in out, so it is replaced rather than followed:
                    // 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
                    // surrogate without its partner stays as a unit of its own.
                    out.back() =
                        static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                    continue;
                }
            }
        }
        out += static_cast<wchar_t>(unit);
    }
    return out;
}

void appendUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
    const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>((unit >> 8) & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
}

// The reverse of decodeUtf16.
std::string encodeUtf16(std::wstring_view text, bool bigEndian) {
    std::string out;
    for (wchar_t c : text) {
        const auto point = static_cast<std::uint32_t>(c);
        if (point > 0xFFFF) {
            // Splits a character into its pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits
            // give 0xD800 + 0x3D and whose lower ten bits give 0xDC00 + 0x200. A 16-bit wchar_t
            // never gets here, as its surrogates are already separate units.
            appendUnit(out, 0xD800 + ((point - 0x10000) >> 10), bigEndian);
            appendUnit(out, 0xDC00 + ((point - 0x10000) & 0x3FF), bigEndian);
        } else {
            appendUnit(out, point, bigEndian);
        }
    }
    return out;
}

}  // namespace

bool sameName(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return asciiSmall(x) == asciiSmall(y); });
}

std::wstring decode(std::string_view bytes, Encoding& encoding) {
    if (bytes.substr(0, Utf8Mark.size()) == Utf8Mark) {
        encoding = Encoding::Utf8;
        // The mark is cut off before decoding; left in, it would stand before the first line's "["
        // and that line would not be taken as a section header.
        return text::fromUtf8(bytes.substr(Utf8Mark.size()));
    }
    if (bytes.substr(0, Utf16leMark.size()) == Utf16leMark) {
        encoding = Encoding::Utf16le;
        return decodeUtf16(bytes.substr(Utf16leMark.size()), false);
    }
    if (bytes.substr(0, Utf16beMark.size()) == Utf16beMark) {
        encoding = Encoding::Utf16be;
        return decodeUtf16(bytes.substr(Utf16beMark.size()), true);
    }
    encoding = Encoding::Ansi;
    return text::fromAnsi(bytes);
}

std::string encode(std::wstring_view text, Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return std::string(Utf8Mark) + text::toUtf8(text);
        case Encoding::Utf16le:
            return std::string(Utf16leMark) + encodeUtf16(text, false);
        case Encoding::Utf16be:
            return std::string(Utf16beMark) + encodeUtf16(text, true);
        case Encoding::Ansi:
            break;
    }
    return text::toAnsi(text);
}

Profile parse(std::wstring_view content) {
    Profile profile;
    // The unheaded section comes first even if it stays empty, so sections.back() below is valid
    // for lines that precede any header.
    profile.sections.push_back({L"", false, {}});
    while (!content.empty()) {
        std::size_t end = content.find_first_of(L"\r\n");
        std::wstring_view line = trim(content.substr(0, end));
        // Just one line-end character is removed, so CR LF leaves an empty line between the two,
        // which the blank-line test skips. Without a line end, the rest of the text is the last
        // line.
        content.remove_prefix(end == std::wstring_view::npos ? content.size() : end + 1);
        if (line.empty()) continue;
        // The last "]" closes the name: "[a]b] x" opens section "a]b" and the text after it is
        // ignored. A line with "[" but no "]" falls through and becomes an entry.
        std::size_t close = line.rfind(L']');
        if (line.front() == L'[' && close != std::wstring_view::npos) {
            profile.sections.push_back({std::wstring(trim(line.substr(1, close - 1))), true, {}});
            continue;
        }
        std::size_t eq = line.find(L'=');
        // The first "=" divides the line, so "a=b=c" is name "a" with value "b=c". Without one, eq
        // is npos and substr takes the whole line as the name; "a=" differs from that by having a
        // value, an empty one.
        Entry entry{std::wstring(trim(line.substr(0, eq))), std::nullopt};
        if (eq != std::wstring_view::npos) entry.value = std::wstring(trim(line.substr(eq + 1)));
        profile.sections.back().entries.push_back(std::move(entry));
    }
    return profile;
}

std::optional<Profile> load(const std::wstring& file) {
    std::optional<std::string> bytes = readBytes(file);
    if (!bytes) return std::nullopt;
    Encoding encoding;
    std::wstring content = decode(*bytes, encoding);
    Profile profile = parse(content);
    profile.encoding = encoding;
    return profile;
}

ValueRead readValue(std::wstring_view value, std::size_t size) {
    bool quoted = false;
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (value.size() > 1 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
        value.remove_prefix(1);
        quoted = true;
    }
    // A size of 0 would wrap here and lift the limit, so callers must pass at least 1.
    std::size_t n = std::min(value.size(), size - 1);
    ValueRead read{value.substr(0, n), n};
    // Here value still ends with its closing quote. For "abc" in quotes, value holds 4 characters:
    // size 10 copies 4 and returns 3, size 4 copies abc but returns 2, and size 3 copies ab and
    // returns 2. The test of n stops the length from wrapping below zero when size is 1.
    if (quoted && size >= value.size() && n > 0) --read.length;
    return read;
}

std::wstring_view defaultText(std::wstring_view def) {
    while (!def.empty() && def.back() == L' ') def.remove_suffix(1);
    return def;
}

std::uint32_t intValue(std::wstring_view read) {
    // Reading past the end yields a zero, which is neither blank, sign nor digit, so the loops
    // below stop there without bounds checks of their own.
    auto at = [&](std::size_t i) { return i < read.size() ? read[i] : L'\0'; };
    std::size_t i = 0;
    while (isBlank(at(i))) ++i;
    const bool negative = at(i) == L'-';
    if (at(i) == L'-' || at(i) == L'+') ++i;
    std::uint32_t n = 0;
    // Only a small "x" starts a hexadecimal number; "0X1F" goes to the decimal branch and gives 0.
    if (at(i) == L'0' && at(i + 1) == L'x') {
        for (i += 2;; ++i) {
            wchar_t c = at(i);
            std::uint32_t digit;
            if (c >= L'0' && c <= L'9') {
                digit = static_cast<std::uint32_t>(c - L'0');
            } else if (c >= L'a' && c <= L'f') {
                digit = static_cast<std::uint32_t>(c - L'a' + 10);
            } else if (c >= L'A' && c <= L'F') {
                digit = static_cast<std::uint32_t>(c - L'A' + 10);
            } else {
                break;
            }
            n = n * 16 + digit;
        }
    } else {
        for (; at(i) >= L'0' && at(i) <= L'9'; ++i) {
            n = n * 10 + static_cast<std::uint32_t>(at(i) - L'0');
        }
    }
    // Negation is done unsigned, so "-1" gives 4294967295 without signed overflow.
    return negative ? 0u - n : n;
}

}  // namespace profilefile

namespace profile {

namespace {

// Trims and folds exactly as findNamed and sameName do, so a map lookup finds the same entry that
// a search through the list would.
std::wstring smallName(std::wstring_view name) {
    std::wstring out(profilefile::trim(name));
    for (wchar_t& c : out) c = profilefile::asciiSmall(c);
    return out;
}

}  // namespace

Section::Section(const std::wstring& file, const std::wstring& section) {
    std::optional<std::string> bytes = profilefile::readBytes(file);
    // For an unreadable file the map stays empty, and get then answers with the default for every
    // key.
    if (bytes) take(*bytes, section);
}

Section Section::ofBytes(std::string_view bytes, const std::wstring& section) {
    Section read;
    read.take(bytes, section);
    return read;
}

void Section::take(std::string_view bytes, const std::wstring& section) {
    profilefile::Encoding encoding;
    profilefile::Profile profile = profilefile::parse(profilefile::decode(bytes, encoding));
    // Of several sections with the same name, just the first is used; entries of the later ones
    // are not merged in.
    auto found = profilefile::findNamed(profile.sections, section);
    if (found == profile.sections.end()) return;
    for (profilefile::Entry& entry : found->entries) {
        // try_emplace leaves an existing name alone, which makes the first line of a name win,
        // even if that line has no value.
        values_.try_emplace(smallName(entry.name), std::move(entry.value));
    }
}

std::wstring Section::get(std::wstring_view key, std::wstring_view def, std::size_t size) const {
    if (size == 0) return {};
    // A name stored without a value is treated like a missing one. The default goes through
    // readValue too, so it loses its quotes and is cut to size as a stored value would be.
    auto found = values_.find(smallName(key));
    std::wstring_view value = found != values_.end() && found->second
                                  ? std::wstring_view(*found->second)
                                  : profilefile::defaultText(def);
    profilefile::ValueRead read = profilefile::readValue(value, size);
    return std::wstring(read.copied.substr(0, read.length));
}

}  // namespace profile
