// A path named on a command line, made full as Windows makes it.
#pragma once

#include <string>

// `path` as a full path from a drive's root or a share, as Windows reads it:
// from the current folder ("Cabs", "..\Cabs"), the current drive ("\Cabs") or
// a drive's current folder ("D:Cabs"); "/" as "\", and the "." and ".." steps,
// empty parts and a closing "\" gone.
std::wstring FullPath(const std::wstring& path);
