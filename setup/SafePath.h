// The rule that keeps an installation inside its two folders: an entry of
// section Files is read from below the package folder and written below the
// destination folder, so it must be a plain relative path that goes only down.
#pragma once

#include <string>

// Why `entry` may not be used below a folder, as a phrase that completes
// "The entry ... was refused: ..."; empty when it may. Refused are: an empty
// entry; absolute paths, UNC paths and anything with a drive or a colon; empty
// parts ("a\\b", a closing "\"); "." and ".." parts and parts that end in a dot
// or a blank (Windows drops those, so "..." and "cabs.ar." mean something other
// than they say); device names such as CON, NUL, PRN, AUX, COM1 and LPT1, with
// or without an extension; characters that no file name may hold; the
// installer's work folder or its lock file as the first part. Both "\" and "/" separate parts,
// as they do on Windows.
std::wstring RefusalOf(const std::wstring& entry);
