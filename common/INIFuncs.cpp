#include "common/INIFuncs.h"

#include <string>

#include "platform/profile.h"
#include "platform/text.h"

std::wstring ReadIniString(const std::wstring& path, const std::wstring& section,
                           const std::wstring& key, const std::wstring& def) {
    // A buffer of 256 blanks, of which the profile function may use 255: a value
    // comes back with at most 254 characters.
    std::string buffer(256, ' ');
    std::string a = text::toAnsi(section), k = text::toAnsi(key), d = text::toAnsi(def),
                p = text::toAnsi(path);
    DWORD n =
        GetPrivateProfileStringA(a.c_str(), k.c_str(), d.c_str(), buffer.data(), 255, p.c_str());
    return text::fromAnsi(std::string_view(buffer).substr(0, n));
}

int32_t ReadIniInt(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                   int16_t def) {
    std::string a = text::toAnsi(section), k = text::toAnsi(key), p = text::toAnsi(path);
    return static_cast<int32_t>(GetPrivateProfileIntA(a.c_str(), k.c_str(), def, p.c_str()));
}

void WriteIniString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value) {
    // A value never spans lines: each CR and each LF becomes one blank.
    std::wstring cleaned = value;
    for (wchar_t& c : cleaned) {
        if (c == L'\r' || c == L'\n') c = L' ';
    }
    std::string a = text::toAnsi(section), k = text::toAnsi(key), v = text::toAnsi(cleaned),
                p = text::toAnsi(path);
    WritePrivateProfileStringA(a.c_str(), k.c_str(), v.c_str(), p.c_str());
}

void DeleteIniKey(const std::wstring& path, const std::wstring& section, const std::wstring& key) {
    std::string a = text::toAnsi(section), k = text::toAnsi(key), p = text::toAnsi(path);
    WritePrivateProfileStringA(a.c_str(), k.c_str(), nullptr, p.c_str());
}
