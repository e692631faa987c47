// The rule that keeps an installation inside its two folders: an entry of
// section Files is read from below the package folder and written below the
// destination folder, so it must be a plain relative path that goes only down.
// The package's readme (key Readme) is read from below the package folder by the
// same rule, and the builder records no readme that the installer would refuse.
#pragma once

#include <string>

// The installer's work folder at the root of a game folder (setup/InstallJournal.h
// says what it holds). Its name fits the 8.3 form in capitals, so the volume gives
// it no second, short name.
inline constexpr wchar_t WorkFolderName[] = L"~QUILLET.TMP";
// The lock file (sys::FolderLock) at the root of the game folder that one
// installation holds at a time; 8.3 in capitals too. Recovery never touches it.
inline constexpr wchar_t LockFileName[] = L"~QUILLET.LCK";
// The record of the packages installed into a game folder, with the files they
// replaced (setup/InstallRecord.h), in a folder of its own at its root; 8.3 in
// capitals too.
inline constexpr wchar_t RecordFolderName[] = L"~QUILLET.REC";

// Why `entry` may not be used below a folder, as a phrase that completes
// "The entry ... was refused: ..."; empty when it may. Refused are: an empty
// entry; absolute paths, UNC paths and anything with a drive or a colon; empty
// parts ("a\\b", a closing "\"); "." and ".." parts and parts that end in a dot
// or a blank (Windows drops those, so "..." and "cabs.ar." mean something other
// than they say); device names such as CON, NUL, PRN, AUX, COM1 and LPT1, with
// or without an extension; characters that no file name may hold; the
// installer's work folder, its lock file or its record folder as the first part. Both "\" and "/"
// separate parts, as they do on Windows.
std::wstring RefusalOf(const std::wstring& entry);
