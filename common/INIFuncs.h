// The only access either program has to its INI files (install.ini, temp.ini).
// Each call opens, reads or writes and closes the file; nothing is cached.
#pragma once

#include <cstdint>
#include <string>

// The value of `key` in `section` of the file at `path` (an absolute path), or
// `def` when the file, section or key is missing; at most 254 characters.
std::wstring ReadIniString(const std::wstring& path, const std::wstring& section,
                           const std::wstring& key, const std::wstring& def);

// The whole number at the start of the value, 0 when the value does not start
// with one, `def` when the key is missing.
int32_t ReadIniInt(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                   int16_t def);

// Stores a value; CR and LF in it become blanks. A refused write goes unnoticed.
void WriteIniString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value);

// Removes a key; a key, section or file that is not there is left so.
void DeleteIniKey(const std::wstring& path, const std::wstring& section, const std::wstring& key);
