// The only access either program has to its INI files (install.ini, temp.ini).
// Each call opens, reads or writes and closes the file; nothing is cached, except
// by an IniSection, which a caller holds while it reads many keys of one section,
// and the one file a program may read from memory (ReadIniFromBytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile.h"

// From now on, the reads of `path` (ReadIniString, ReadIniInt, IniSection) read
// `bytes` instead of a file, by the rules Windows reads a file with: for an
// install.ini that is packed into setup.exe and read where it lies. One file at a
// time; an empty path reads every file from the disk again.
void ReadIniFromBytes(std::wstring path, std::string bytes);
// The bytes that the reads of `path` take, if they come from memory.
const std::string* IniBytesOf(const std::wstring& path);

// The value of `key` in `section` of the file at `path` (an absolute path), or
// `def` when the file, section or key is missing; at most 254 characters.
// The section, key and default are views: most callers name them with constants,
// which would otherwise become a string at each call.
std::wstring ReadIniString(const std::wstring& path, std::wstring_view section,
                           std::wstring_view key, std::wstring_view def);

// One section of an INI file, read once when it is made: ReadString gives what
// ReadIniString gives for the same path, section, key and default, for the file
// as it was then. For reading many keys in a row (a package's File1 to FileN):
// ReadIniString scans the file again on every call.
// (Defined here, so that a program that reads no section does not carry the reader.)
class IniSection {
public:
    IniSection(const std::wstring& path, const std::wstring& section)
        : section_(IniBytesOf(path) ? profile::Section::ofBytes(*IniBytesOf(path), section)
                                    : profile::Section(path, section)) {}

    // With the size ReadIniString gives the profile function.
    std::wstring ReadString(const std::wstring& key, const std::wstring& def) const {
        return section_.get(key, def, 255);
    }
    // True when the file has no such section, or only its header.
    bool Empty() const { return section_.empty(); }

private:
    profile::Section section_;
};

// The whole number at the start of the value, 0 when the value does not start
// with one, `def` when the key is missing.
int32_t ReadIniInt(const std::wstring& path, std::wstring_view section, std::wstring_view key,
                   int16_t def);

// Stores a value; CR and LF in it become blanks. A refused write goes unnoticed.
void WriteIniString(const std::wstring& path, std::wstring_view section, std::wstring_view key,
                    std::wstring_view value);

// From now on `path` holds any text: a missing file is made holding only the
// UTF-16 byte-order mark, an 8-bit one is written again in UTF-16 with the same
// text, and the profile functions then read and write it in that form. A file in
// UTF-16 or UTF-8 already, or one that cannot be read, is left as it is; a
// refused write goes unnoticed, as WriteIniString's does.
void MakeIniUnicode(const std::wstring& path);

// Removes a key; a key, section or file that is not there is left so.
void DeleteIniKey(const std::wstring& path, std::wstring_view section, std::wstring_view key);
