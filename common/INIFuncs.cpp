#include "common/INIFuncs.h"

#include <optional>
#include <string>

#include "platform/profile.h"
#include "platform/profilefile.h"
#include "platform/system.h"

// The wide profile functions take the path as it stands, so a package folder
// named outside the ANSI code page is found; the file itself stays 8-bit text in
// the ANSI code page, which the functions convert from and to on every call,
// unless it starts with a byte-order mark (MakeIniUnicode).

namespace {

struct FromBytes {
    std::wstring path;
    std::string bytes;
};
FromBytes fromBytes;

}  // namespace

void ReadIniFromBytes(std::wstring path, std::string bytes) {
    fromBytes = {std::move(path), std::move(bytes)};
}

const std::string* IniBytesOf(const std::wstring& path) {
    return !fromBytes.path.empty() && path == fromBytes.path ? &fromBytes.bytes : nullptr;
}

namespace {

// A read of the file held in memory, into a buffer of `size` characters.
std::wstring ReadFromBytes(const std::string& bytes, const std::wstring& section,
                           const std::wstring& key, const std::wstring& def, size_t size) {
    return profile::Section::ofBytes(bytes, section).get(key, def, size);
}

}  // namespace

std::wstring ReadIniString(const std::wstring& path, std::wstring_view sectionName,
                           std::wstring_view keyName, std::wstring_view defaultValue) {
    const std::wstring section(sectionName), key(keyName), def(defaultValue);
    if (const std::string* bytes = IniBytesOf(path)) {
        return ReadFromBytes(*bytes, section, key, def, 255);
    }
    // A buffer of 256 blanks, of which the profile function may use 255: a value
    // comes back with at most 254 characters.
    std::wstring buffer(256, L' ');
    DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), def.c_str(), buffer.data(),
                                       255, path.c_str());
    return buffer.substr(0, n);
}

int32_t ReadIniInt(const std::wstring& path, std::wstring_view sectionName,
                   std::wstring_view keyName, int16_t def) {
    const std::wstring section(sectionName), key(keyName);
    if (const std::string* bytes = IniBytesOf(path)) {
        std::wstring read = ReadFromBytes(*bytes, section, key, L"", profilefile::IntValueSize);
        return read.empty() ? def : static_cast<int32_t>(profilefile::intValue(read));
    }
    return static_cast<int32_t>(
        GetPrivateProfileIntW(section.c_str(), key.c_str(), def, path.c_str()));
}

void WriteIniString(const std::wstring& path, std::wstring_view section, std::wstring_view key,
                    std::wstring_view value) {
    // A value never spans lines: each CR and each LF becomes one blank.
    std::wstring cleaned(value);
    for (wchar_t& c : cleaned) {
        if (c == L'\r' || c == L'\n') c = L' ';
    }
    WritePrivateProfileStringW(std::wstring(section).c_str(), std::wstring(key).c_str(),
                               cleaned.c_str(), path.c_str());
}

void DeleteIniKey(const std::wstring& path, std::wstring_view section, std::wstring_view key) {
    WritePrivateProfileStringW(std::wstring(section).c_str(), std::wstring(key).c_str(), nullptr,
                               path.c_str());
}

void MakeIniUnicode(const std::wstring& path) {
    std::optional<std::string> bytes = profilefile::readBytes(path);
    if (!bytes && sys::fileExists(path)) return;
    profilefile::Encoding form = profilefile::Encoding::Ansi;
    std::wstring content = bytes ? profilefile::decode(*bytes, form) : std::wstring();
    if (form != profilefile::Encoding::Ansi) return;
    sys::writeFileDurably(path, profilefile::encode(content, profilefile::Encoding::Utf16le));
}
