// The host build's view of Windows paths: the headless backend and the host's
// private-profile functions map "X:\folder\file" onto a folder of the host that
// stands for drive X, and "\" onto "/". On Windows nothing here is used.
#pragma once

#include <string>
#include <string_view>

namespace hostpath {

// Lets drive `letter` (any case) stand for the host folder `root`.
void mapDrive(wchar_t letter, std::string root);
void clearDrives();
// The host folder that stands for a drive, "" when the drive is not mapped.
std::string driveRoot(wchar_t letter);

// "C:\Games\MM2" -> root-of-C + "/Games/MM2". A path on an unmapped drive maps to
// a place that does not exist, so every access to it fails as on a missing
// drive. A path without a drive only has its separators turned.
std::string toHost(std::wstring_view windowsPath);

// The other way: a host path below a mapped drive's folder as a Windows path
// ("/tmp/c/Games" -> "C:\Games"); a host path below no drive as it stands.
std::wstring toWindows(const std::string& hostPath);

}  // namespace hostpath
