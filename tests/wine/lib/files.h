// Files as the end-to-end cases make and compare them, through the wide Win32
// calls, so that names are exactly as the programs under test see them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// Writes `bytes` as the whole file; false when it cannot.
bool writeFile(const std::wstring& path, const std::string& bytes);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::wstring& path);
// A file or folder of that name exists.
bool exists(const std::wstring& path);

// Makes a file of `length` zero bytes at once, without writing them (the volume
// may keep it sparse); false when it cannot.
bool writeZeros(const std::wstring& path, int64_t length);
// The file holds exactly `length` bytes, all zero (read a block at a time).
bool holdsZeros(const std::wstring& path, int64_t length);

// Every file and folder below a folder, sorted by relative name: a folder as
// "name\" with the bytes "<folder>", a file with its bytes ("?" when unreadable).
using Tree = std::vector<std::pair<std::wstring, std::string>>;
Tree tree(const std::wstring& folder);
// Every file and folder below a folder with its attributes, sorted as in Tree.
using AttributeTree = std::vector<std::pair<std::wstring, uint32_t>>;
AttributeTree attributeTree(const std::wstring& folder);
// The same of a game folder without the installer's record folder in it.
Tree gameTree(const std::wstring& folder);
AttributeTree gameAttributeTree(const std::wstring& folder);

// The folder in which a record folder's SETUP.EXE makes the folder of the copy
// it hands its take-back to, by the rule the programs follow: the temporary
// folder, or Windows' own in an elevated run (as the tests run under Wine).
std::wstring copiesFolder();

}  // namespace e2e
