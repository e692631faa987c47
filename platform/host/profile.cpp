// The private-profile functions of the host build, with Windows' behaviour in
// every case the programs can meet. Each call reads the whole file into a small
// model (platform/profilefile.h: sections of entries, held as wide text),
// answers from it or changes it,
// and writes the whole file back from the model when something changed, as
// Windows does: blank lines are dropped, names and values lose their surrounding
// blanks, lines end in CR LF. The model keeps everything else of the file,
// comments included.
//
// A file is 8-bit text in the ANSI code page unless it starts with a byte-order
// mark (UTF-16 little or big endian, or UTF-8), and it is written back in the
// form it was read in; a new file is 8-bit text. The wide functions are the
// real ones; the 8-bit functions convert their texts from and to the ANSI code
// page around them, as Windows' do.
#include "platform/profile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hostpath.h"
#include "platform/profilefile.h"
#include "platform/text.h"

namespace profilefile {

std::optional<std::string> readBytes(const std::wstring& file) {
    std::FILE* f = std::fopen(hostpath::toHost(file).c_str(), "rb");
    if (!f) return std::nullopt;
    std::string bytes;
    char buf[8192];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return bytes;
}

}  // namespace profilefile

namespace {

using profilefile::Entry;
using profilefile::findNamed;
using profilefile::load;
using profilefile::parse;
using profilefile::Profile;
using profilefile::Section;
using profilefile::trimLeft;

bool save(const Profile& profile, const std::wstring& file) {
    std::wstring content;
    for (const Section& section : profile.sections) {
        if (section.headed) content += text::join({L"[", section.name, L"]\r\n"});
        for (const Entry& entry : section.entries) {
            content += entry.name;
            if (entry.value) content += text::join({L"=", *entry.value});
            content += L"\r\n";
        }
    }
    const std::string bytes = profilefile::encode(content, profile.encoding);
    std::FILE* f = std::fopen(hostpath::toHost(file).c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// The caller's buffer: wide, or 8-bit in the ANSI code page, one byte for each
// character (the host's code page is a single-byte one).
template <typename C>
void store(C* out, std::wstring_view s) {
    for (wchar_t c : s) {
        if constexpr (sizeof(C) == 1) {
            *out++ = text::toAnsi(std::wstring_view(&c, 1))[0];
        } else {
            *out++ = c;
        }
    }
}

// The wide functions fill the caller's buffer; the 8-bit ones convert what the
// wide ones found, so they leave out the zeros that only end the wide copy.
template <typename C>
constexpr bool isWide = sizeof(C) > 1;

// Copies a value into the caller's buffer, cut to fit with its zero
// (profilefile::readValue). The wide functions leave a zero after every unit
// copied, the 8-bit ones only after those they count.
template <typename C>
DWORD copyValue(std::wstring_view value, C* ret, DWORD size) {
    if (size == 0) return 0;
    profilefile::ValueRead read = profilefile::readValue(value, size);
    store(ret, read.copied);
    if (isWide<C>) ret[read.copied.size()] = 0;
    ret[read.length] = 0;
    return static_cast<DWORD>(read.length);
}

template <typename C>
DWORD copyDefault(std::wstring_view def, C* ret, DWORD size) {
    return copyValue(profilefile::defaultText(def), ret, size);
}

// Names, each with its zero, and a second zero after the last. When they do not
// all fit, the last one that starts is cut, ends in one zero, and the result is
// size - 2, as Windows reports a cut list. The wide functions then fill the
// buffer with a second zero: always in a list of sections, and in a list of keys
// when part of the cut name is in it.
enum class List { Sections, Keys };

template <typename C>
DWORD copyNames(const std::vector<std::wstring_view>& names, List list, C* ret, DWORD size) {
    if (size == 0) return 0;
    if (size <= 2 || names.empty()) {
        ret[0] = 0;
        if (isWide<C> && size == 2 && !names.empty()) ret[1] = 0;
        return 0;
    }
    C* p = ret;
    std::size_t room = size - 1;
    for (std::wstring_view name : names) {
        if (name.size() + 1 >= room) {
            store(p, name.substr(0, room - 1));
            p[room - 1] = 0;
            if (isWide<C> && (list == List::Sections || room > 1)) ret[size - 1] = 0;
            return size - 2;
        }
        store(p, name);
        p[name.size()] = 0;
        p += name.size() + 1;
        room -= name.size() + 1;
    }
    *p = 0;
    return static_cast<DWORD>(p - ret);
}

// The sections' names, leaving out the lines before the first section and
// sections without a name.
template <typename C>
DWORD sectionNames(const std::optional<Profile>& profile, C* ret, DWORD size) {
    std::vector<std::wstring_view> names;
    if (profile) {
        for (const Section& section : profile->sections) {
            if (!section.name.empty()) names.push_back(section.name);
        }
    }
    return copyNames(names, List::Sections, ret, size);
}

// The names of the section's entries that have a value and are not comments;
// the default when not even part of one name fits.
template <typename C>
DWORD keyNames(const Section& section, std::wstring_view def, C* ret, DWORD size) {
    std::vector<std::wstring_view> names;
    for (const Entry& entry : section.entries) {
        if (entry.value && (entry.name.empty() || entry.name.front() != L';')) {
            names.push_back(entry.name);
        }
    }
    DWORD n = copyNames(names, List::Keys, ret, size);
    return n == 0 ? copyDefault(def, ret, size) : n;
}

// A text argument that may be missing (a null pointer).
using Arg = std::optional<std::wstring>;

Arg wide(LPCWSTR s) {
    return s ? Arg(s) : std::nullopt;
}

Arg wide(LPCSTR s) {
    return s ? Arg(text::fromAnsi(s)) : std::nullopt;
}

// The default of a read whose file or section is missing. Asked for the keys of
// a missing section with no default, the wide functions give an empty list.
template <typename C>
DWORD missingDefault(const Arg& key, const Arg& def, C* ret, DWORD size) {
    DWORD n = copyDefault(def ? std::wstring_view(*def) : std::wstring_view(), ret, size);
    if (isWide<C> && !key && !def && size >= 2) ret[1] = 0;
    return n;
}

template <typename C>
DWORD readString(const Arg& app, const Arg& key, const Arg& def, C* ret, DWORD size,
                 const Arg& file) {
    if (!ret || !file) return 0;
    std::optional<Profile> profile = load(*file);
    const std::wstring_view defText = def ? std::wstring_view(*def) : std::wstring_view();
    if (!app) return sectionNames(profile, ret, size);
    if (!profile) return missingDefault(key, def, ret, size);
    auto section = findNamed(profile->sections, *app);
    if (section == profile->sections.end()) return missingDefault(key, def, ret, size);
    if (!key) return keyNames(*section, defText, ret, size);
    auto entry = findNamed(section->entries, *key);
    if (entry == section->entries.end() || !entry->value) return copyDefault(defText, ret, size);
    return copyValue(*entry->value, ret, size);
}

UINT readInt(const Arg& app, const Arg& key, INT def, const Arg& file) {
    wchar_t buf[profilefile::IntValueSize];
    DWORD n = readString(app, key, std::wstring(), buf, profilefile::IntValueSize, file);
    if (n == 0) return static_cast<UINT>(def);
    return profilefile::intValue(std::wstring_view(buf, n));
}

BOOL writeString(const Arg& app, const Arg& key, const Arg& str, const Arg& file) {
    if (!app || !file) return 0;
    std::optional<Profile> loaded = load(*file);
    Profile profile = loaded ? std::move(*loaded) : parse(L"");
    auto section = findNamed(profile.sections, *app);

    if (!key || !str) {
        // Deleting what is not there changes nothing, and creates no file.
        if (section == profile.sections.end()) return 1;
        if (!key) {
            profile.sections.erase(section);
        } else {
            auto entry = findNamed(section->entries, *key);
            if (entry == section->entries.end()) return 1;
            section->entries.erase(entry);
        }
        return save(profile, *file) ? 1 : 0;
    }

    // New names and values keep their trailing blanks until the file is read again.
    const std::wstring value(trimLeft(*str));
    if (section == profile.sections.end()) {
        profile.sections.push_back({std::wstring(trimLeft(*app)), true, {}});
        section = profile.sections.end() - 1;
    }
    auto entry = findNamed(section->entries, *key);
    if (entry == section->entries.end()) {
        section->entries.push_back({std::wstring(trimLeft(*key)), value});
    } else if (loaded && entry->value == value) {
        return 1;  // the file already says so: Windows leaves it untouched
    } else {
        entry->value = value;
    }
    return save(profile, *file) ? 1 : 0;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPWSTR ret, DWORD size,
                               LPCWSTR file) {
    return readString(wide(app), wide(key), wide(def), ret, size, wide(file));
}

DWORD GetPrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR ret, DWORD size,
                               LPCSTR file) {
    return readString(wide(app), wide(key), wide(def), ret, size, wide(file));
}

UINT GetPrivateProfileIntW(LPCWSTR app, LPCWSTR key, INT def, LPCWSTR file) {
    return readInt(wide(app), wide(key), def, wide(file));
}

UINT GetPrivateProfileIntA(LPCSTR app, LPCSTR key, INT def, LPCSTR file) {
    return readInt(wide(app), wide(key), def, wide(file));
}

BOOL WritePrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR str, LPCWSTR file) {
    return writeString(wide(app), wide(key), wide(str), wide(file));
}

BOOL WritePrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR str, LPCSTR file) {
    return writeString(wide(app), wide(key), wide(str), wide(file));
}
