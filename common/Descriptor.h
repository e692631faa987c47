// Sections, keys and fixed values of the package descriptor install.ini and of
// the builder's scratch file temp.ini.
#pragma once

#include <string>

#include "platform/text.h"

namespace desc {

inline constexpr const wchar_t* InstallIni = L"install.ini";  // file name
inline constexpr const wchar_t* TempIni = L"temp.ini";        // file name

// Sections.
inline constexpr const wchar_t* Main = L"install.ini";  // named after the file
inline constexpr const wchar_t* Files = L"Files";
inline constexpr const wchar_t* ProgressBarSection = L"ProgressBar";
// (Section Integrity, which the builder adds when it packs, is the one-file
// format's: common/OneFileFormat.h.)

// Keys of section install.ini.
inline constexpr const wchar_t* Name = L"Name";
inline constexpr const wchar_t* Author = L"Author";
inline constexpr const wchar_t* AuthEmail = L"AuthEmail";
inline constexpr const wchar_t* WWW = L"WWW";
inline constexpr const wchar_t* Copyright = L"Copyright";
inline constexpr const wchar_t* Readme = L"Readme";
inline constexpr const wchar_t* MmType = L"mmType";
inline constexpr const wchar_t* Timer = L"Timer";
inline constexpr const wchar_t* TotalFiles = L"TotalFiles";
// The package's version, free text that the player is shown and the record
// keeps; the builder takes at most VersionLength characters, and the installer
// reads no more.
inline constexpr const wchar_t* Version = L"Version";
inline constexpr size_t VersionLength = 32;
// Key of section ProgressBar.
inline constexpr const wchar_t* Smooth = L"Smooth";
// The key of the n-th file of section Files: "File1", "File2", ...
inline std::wstring FileKey(int n) {
    return text::join({"File", text::dec(n)});
}

// A package with exactly this name (case-sensitive) runs in demo mode.
inline constexpr const wchar_t* DemoName = L"Quillet Demo";

}  // namespace desc
