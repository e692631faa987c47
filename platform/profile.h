// The private-profile functions. The INI routines call the wide ones (the W
// family), which take the path as wide text, so that a file in a folder named
// outside the ANSI code page is found; the file itself stays 8-bit text in the
// ANSI code page (only a file that starts with a UTF-16 or UTF-8 byte-order mark
// is read and written in that form).
// On Windows they are the system's own; on other hosts the platform layer
// supplies functions with the same names, signatures and behaviour, the 8-bit
// family (A) included (platform/host/profile.cpp), which take Windows paths and
// map them through platform/hostpath.h.
//
// profile::Section, on both builds, reads one section of a file in one pass for
// a caller that reads many of its keys.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdint>

using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using BOOL = int;
using LPCSTR = const char*;
using LPSTR = char*;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;

// Copies the value of `key` in section `app` of `file` (or `def` when the key is
// missing) into `ret`, cut to fit `size` with its terminating zero; returns the
// number of characters copied without the terminator. See the host source for the
// cases with a null section or key.
DWORD GetPrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPWSTR ret, DWORD size,
                               LPCWSTR file);
DWORD GetPrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR ret, DWORD size,
                               LPCSTR file);

// The decimal number at the start of the value (or hexadecimal after "0x"), 0
// when there is none, `def` when the key is missing or its value empty.
UINT GetPrivateProfileIntW(LPCWSTR app, LPCWSTR key, INT def, LPCWSTR file);
UINT GetPrivateProfileIntA(LPCSTR app, LPCSTR key, INT def, LPCSTR file);

// Stores a value (a null `str` deletes the key, a null `key` the section); the
// file is created when its folder exists. Returns nonzero on success.
BOOL WritePrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR str, LPCWSTR file);
BOOL WritePrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR str, LPCSTR file);
#endif

namespace profile {

// One section of a profile file, read once: get(key, def, size) gives what
// GetPrivateProfileStringW(section, key, def, buffer, size, file) gives for the
// file as it was read (the first of two lines with the same name, quotes,
// blanks, the cut to the buffer, the default), without reading the file again,
// so reading its N keys costs one pass over the file, not N. On Windows too the
// file is read with these rules (platform/profilefile.h), not through the
// system's functions; the profile comparison under Wine holds the two to the
// same results.
class Section {
public:
    Section(const std::wstring& file, const std::wstring& section);
    // The same section of a file's bytes held in memory.
    static Section ofBytes(std::string_view bytes, const std::wstring& section);

    // A size of 0 gives an empty text: the function then copies nothing.
    std::wstring get(std::wstring_view key, std::wstring_view def, std::size_t size) const;
    // True when the file has no such section, or only a header with no line below it.
    bool empty() const { return values_.empty(); }

private:
    Section() = default;
    void take(std::string_view bytes, const std::wstring& section);

    // The first value of each name in the section, under its name with ASCII
    // capitals made small; none for a line without "=", which hides the lines
    // of the same name after it.
    std::map<std::wstring, std::optional<std::wstring>> values_;
};

}  // namespace profile
