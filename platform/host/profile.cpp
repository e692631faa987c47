// The private-profile functions of the host build, with Windows' behaviour in
// every case the programs can meet. Each call reads the whole file into a small
// model (sections of entries), answers from it or changes it, and writes the
// whole file back from the model when something changed, as Windows does: blank
// lines are dropped, names and values lose their surrounding blanks, lines end
// in CR LF. The model keeps everything else of the file, comments included.
#include "platform/profile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hostpath.h"

namespace {

// A line of a section: "name=value", or a line without "=" (a comment, say),
// which has a name but no value and is kept as it is.
struct Entry {
    std::string name;
    std::optional<std::string> value;
};

struct Section {
    std::string name;
    bool headed;  // false for the lines before the first section line
    std::vector<Entry> entries;
};

struct Profile {
    std::vector<Section> sections;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    s = trimLeft(s);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Names match without regard to the case of ASCII letters; other 8-bit
// letters must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> readFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string bytes;
    char buf[8192];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return bytes;
}

// Lines end at CR, LF or CR LF; blank lines carry nothing.
Profile parse(std::string_view bytes) {
    Profile profile;
    profile.sections.push_back({"", false, {}});
    while (!bytes.empty()) {
        std::size_t end = bytes.find_first_of("\r\n");
        std::string_view line = trim(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.empty()) continue;
        std::size_t close = line.rfind(']');
        if (line.front() == '[' && close != std::string_view::npos) {
            profile.sections.push_back({std::string(trim(line.substr(1, close - 1))), true, {}});
            continue;
        }
        std::size_t eq = line.find('=');
        Entry entry{std::string(trim(line.substr(0, eq))), std::nullopt};
        if (eq != std::string_view::npos) entry.value = std::string(trim(line.substr(eq + 1)));
        profile.sections.back().entries.push_back(std::move(entry));
    }
    return profile;
}

std::optional<Profile> load(LPCSTR file) {
    std::optional<std::string> bytes = readFile(hostpath::toHost(std::string_view(file)));
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

bool save(const Profile& profile, LPCSTR file) {
    std::string bytes;
    for (const Section& section : profile.sections) {
        if (section.headed) bytes += "[" + section.name + "]\r\n";
        for (const Entry& entry : section.entries) {
            bytes += entry.name;
            if (entry.value) bytes += "=" + *entry.value;
            bytes += "\r\n";
        }
    }
    std::FILE* f = std::fopen(hostpath::toHost(std::string_view(file)).c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// The first section or entry of that name: the caller's name counts without
// its surrounding blanks.
template <typename Items>
auto findNamed(Items& items, std::string_view name) {
    name = trim(name);
    return std::find_if(items.begin(), items.end(),
                        [&](const auto& item) { return sameName(item.name, name); });
}

// Copies a value into the caller's buffer, cut to fit with its zero. A value
// in one pair of matching quotes loses them; Windows drops the closing quote
// after the cut, so a buffer one short of the quoted text costs a character.
DWORD copyValue(std::string_view value, LPSTR ret, DWORD size) {
    if (size == 0) return 0;
    bool quoted = false;
    if (value.size() > 1 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value.remove_prefix(1);
        quoted = true;
    }
    std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(ret, value.data(), n);
    if (quoted && size >= value.size() && n > 0) --n;
    ret[n] = '\0';
    return static_cast<DWORD>(n);
}

// The default loses trailing spaces (not tabs) before it is copied like a value.
DWORD copyDefault(LPCSTR def, LPSTR ret, DWORD size) {
    std::string_view text = def ? def : "";
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return copyValue(text, ret, size);
}

// Names, each with its zero, and a second zero after the last. When they do not
// all fit, the last one that starts is cut, ends in one zero, and the result is
// size - 2, as Windows reports a cut list.
DWORD copyNames(const std::vector<std::string_view>& names, LPSTR ret, DWORD size) {
    if (size == 0) return 0;
    if (size <= 2 || names.empty()) {
        ret[0] = '\0';
        return 0;
    }
    LPSTR p = ret;
    std::size_t room = size - 1;
    for (std::string_view name : names) {
        if (name.size() + 1 >= room) {
            std::memcpy(p, name.data(), room - 1);
            p[room - 1] = '\0';
            return size - 2;
        }
        std::memcpy(p, name.data(), name.size());
        p[name.size()] = '\0';
        p += name.size() + 1;
        room -= name.size() + 1;
    }
    *p = '\0';
    return static_cast<DWORD>(p - ret);
}

// The sections' names, leaving out the lines before the first section and
// sections without a name.
DWORD sectionNames(const std::optional<Profile>& profile, LPSTR ret, DWORD size) {
    std::vector<std::string_view> names;
    if (profile) {
        for (const Section& section : profile->sections) {
            if (!section.name.empty()) names.push_back(section.name);
        }
    }
    return copyNames(names, ret, size);
}

// The names of the section's entries that have a value and are not comments;
// the default when not even part of one name fits.
DWORD keyNames(const Section& section, LPCSTR def, LPSTR ret, DWORD size) {
    std::vector<std::string_view> names;
    for (const Entry& entry : section.entries) {
        if (entry.value && (entry.name.empty() || entry.name.front() != ';')) {
            names.push_back(entry.name);
        }
    }
    DWORD n = copyNames(names, ret, size);
    return n == 0 ? copyDefault(def, ret, size) : n;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR ret, DWORD size,
                               LPCSTR file) {
    if (!ret || !file) return 0;
    std::optional<Profile> profile = load(file);
    if (!app) return sectionNames(profile, ret, size);
    if (!profile) return copyDefault(def, ret, size);
    auto section = findNamed(profile->sections, app);
    if (section == profile->sections.end()) return copyDefault(def, ret, size);
    if (!key) return keyNames(*section, def, ret, size);
    auto entry = findNamed(section->entries, key);
    if (entry == section->entries.end() || !entry->value) return copyDefault(def, ret, size);
    return copyValue(*entry->value, ret, size);
}

UINT GetPrivateProfileIntA(LPCSTR app, LPCSTR key, INT def, LPCSTR file) {
    // Windows reads the value into a buffer of this size, so digits beyond its
    // 29th character are not seen.
    char buf[30];
    if (GetPrivateProfileStringA(app, key, "", buf, sizeof buf, file) == 0) {
        return static_cast<UINT>(def);
    }
    const char* p = buf;
    while (isBlank(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Arithmetic wraps at 32 bits, as Windows' does.
    std::uint32_t n = 0;
    if (p[0] == '0' && p[1] == 'x') {
        for (p += 2;; ++p) {
            std::uint32_t digit;
            if (*p >= '0' && *p <= '9') {
                digit = *p - '0';
            } else if (*p >= 'a' && *p <= 'f') {
                digit = *p - 'a' + 10;
            } else if (*p >= 'A' && *p <= 'F') {
                digit = *p - 'A' + 10;
            } else {
                break;
            }
            n = n * 16 + digit;
        }
    } else {
        for (; *p >= '0' && *p <= '9'; ++p) n = n * 10 + static_cast<std::uint32_t>(*p - '0');
    }
    return negative ? 0u - n : n;
}

BOOL WritePrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR str, LPCSTR file) {
    if (!app || !file) return 0;
    std::optional<Profile> loaded = load(file);
    Profile profile = loaded ? std::move(*loaded) : parse("");
    auto section = findNamed(profile.sections, app);

    if (!key || !str) {
        // Deleting what is not there changes nothing, and creates no file.
        if (section == profile.sections.end()) return 1;
        if (!key) {
            profile.sections.erase(section);
        } else {
            auto entry = findNamed(section->entries, key);
            if (entry == section->entries.end()) return 1;
            section->entries.erase(entry);
        }
        return save(profile, file) ? 1 : 0;
    }

    // New names and values keep their trailing blanks until the file is read again.
    const std::string value(trimLeft(str));
    if (section == profile.sections.end()) {
        profile.sections.push_back({std::string(trimLeft(app)), true, {}});
        section = profile.sections.end() - 1;
    }
    auto entry = findNamed(section->entries, key);
    if (entry == section->entries.end()) {
        section->entries.push_back({std::string(trimLeft(key)), value});
    } else if (loaded && entry->value == value) {
        return 1;  // the file already says so: Windows leaves it untouched
    } else {
        entry->value = value;
    }
    return save(profile, file) ? 1 : 0;
}
