// The text of a private-profile file as Windows' private-profile functions read
// it: the form the file is in, its sections and their lines, how names match and
// what a read into a buffer of a given size keeps of a value. The host build's
// profile functions (platform/host/profile.cpp) and profile::Section
// (platform/profile.h) on both builds stand on it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace profilefile {

// A line of a section: "name=value", or a line without "=" (a comment, say),
// which has a name but no value and is kept as it is.
struct Entry {
    std::wstring name;
    std::optional<std::wstring> value;
};

struct Section {
    std::wstring name;
    bool headed;  // false for the lines before the first section line
    std::vector<Entry> entries;
};

enum class Encoding { Ansi, Utf8, Utf16le, Utf16be };

// The byte-order marks that tell a file's form.
inline constexpr std::string_view Utf8Mark = "\xef\xbb\xbf";
inline constexpr std::string_view Utf16leMark = "\xff\xfe";
inline constexpr std::string_view Utf16beMark = "\xfe\xff";

struct Profile {
    Encoding encoding = Encoding::Ansi;
    std::vector<Section> sections;
};

// Blanks as the functions trim them: space, tab, vertical tab and form feed.
bool isBlank(wchar_t c);
std::wstring_view trimLeft(std::wstring_view s);
std::wstring_view trim(std::wstring_view s);

// Names match without regard to the case of ASCII letters; every other letter
// must match exactly.
bool sameName(std::wstring_view a, std::wstring_view b);

// The file's text and the form it is in, told by its byte-order mark (none:
// 8-bit text in the ANSI code page).
std::wstring decode(std::string_view bytes, Encoding& encoding);
// The bytes of a file that holds `text` in the form `encoding`, its byte-order
// mark first.
std::string encode(std::wstring_view text, Encoding encoding);

// The sections and lines of a file's text. Lines end at CR, LF or CR LF; blank
// lines carry nothing; names and values lose their surrounding blanks.
Profile parse(std::wstring_view content);

// The whole file at `file` (a Windows path), none when it cannot be read. Each
// build reads it its own way.
std::optional<std::string> readBytes(const std::wstring& file);

// The file parsed, none when it cannot be read.
std::optional<Profile> load(const std::wstring& file);

// The first section or entry of that name: the caller's name counts without
// its surrounding blanks.
template <typename Items>
auto findNamed(Items& items, std::wstring_view name) {
    name = trim(name);
    return std::find_if(items.begin(), items.end(),
                        [&](const auto& item) { return sameName(item.name, name); });
}

// What a read into a buffer of `size` characters (at least 1) keeps of a stored
// value: one pair of matching quotes around it is dropped, and it is cut to fit
// with its zero. `copied` is what reaches the buffer, `length` the count the read
// returns: Windows drops the closing quote after the cut, so a buffer one short
// of the quoted text costs a character, and `copied` is then one longer.
struct ValueRead {
    std::wstring_view copied;
    std::size_t length;
};
ValueRead readValue(std::wstring_view value, std::size_t size);

// A default loses its trailing spaces (not tabs) before it is read like a value.
std::wstring_view defaultText(std::wstring_view def);

// A number is read as its value read into a buffer of this size, so digits
// beyond its 29th character are not seen; an empty read gives the default.
inline constexpr std::size_t IntValueSize = 30;
// The number at the start of what was read: blanks, a sign, then decimal digits
// or hexadecimal ones after "0x"; 0 when there are none. The arithmetic wraps at
// 32 bits, as Windows' does.
std::uint32_t intValue(std::wstring_view read);

}  // namespace profilefile
