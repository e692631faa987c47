// File and folder names as Windows compares them: its capital letters, the order
// of a folder's listing, the wildcard patterns of a file list and the names it
// keeps for devices. Both backends
// list folders through these, so that a list shows the same names in the same
// order on Windows and in the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace names {

// The capital Windows gives one UTF-16 unit in a name: the simple case pairs of
// Unicode, a small letter and the capital that maps back to it ("ÿ" -> "Ÿ";
// "ı", "ſ" and "µ" stay as they are). Any other unit is returned as it is.
wchar_t upper(wchar_t c);

// The name in those capitals, unit by unit: the key under which names that
// differ only in letter case meet.
std::wstring upper(std::wstring_view name);

// The same name, letter case aside.
bool same(std::wstring_view a, std::wstring_view b);

// Windows' order of a folder's names: unit by unit after upper-casing, by the
// units' values ("a.ar" "Z.ar" "[b].ar" "_x.ar"). Names that differ only in
// case follow their exact units.
bool less(std::wstring_view a, std::wstring_view b);
void sort(std::vector<std::wstring>& list);

// A name matches when it matches one of the ";"-separated patterns ("*.rtf;
// *.txt"), each without its surrounding blanks and, as Windows reads a file
// name, without its closing dots and blanks. "*" stands for any run of units,
// "?" for exactly one; letter case does not count.
bool matches(std::wstring_view name, std::wstring_view patterns);

// Whether a file or folder name (one part of a path) names a device rather than a
// file: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9 and LPT0-LPT9 (also with
// the superscript digits 1, 2 and 3), in any letter case, whatever follows the
// first dot and with blanks before it ("nul.txt", "CON .ar").
bool isDevice(std::wstring_view name);

}  // namespace names
