#include "common/INIFuncs.h"

#include <string>

#include "platform/profile.h"

// The wide profile functions take the path as it stands, so a package folder
// named outside the ANSI code page is found; the file itself stays 8-bit text in
// the ANSI code page, which the functions convert from and to on every call.

std::wstring ReadIniString(const std::wstring& path, const std::wstring& section,
                           const std::wstring& key, const std::wstring& def) {
    // A buffer of 256 blanks, of which the profile function may use 255: a value
    // comes back with at most 254 characters.
    std::wstring buffer(256, L' ');
    DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), def.c_str(), buffer.data(),
                                       255, path.c_str());
    return buffer.substr(0, n);
}

int32_t ReadIniInt(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                   int16_t def) {
    return static_cast<int32_t>(
        GetPrivateProfileIntW(section.c_str(), key.c_str(), def, path.c_str()));
}

void WriteIniString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value) {
    // A value never spans lines: each CR and each LF becomes one blank.
    std::wstring cleaned = value;
    for (wchar_t& c : cleaned) {
        if (c == L'\r' || c == L'\n') c = L' ';
    }
    WritePrivateProfileStringW(section.c_str(), key.c_str(), cleaned.c_str(), path.c_str());
}

void DeleteIniKey(const std::wstring& path, const std::wstring& section, const std::wstring& key) {
    WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, path.c_str());
}
