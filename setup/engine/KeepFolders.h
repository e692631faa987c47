// Where the engine keeps old files, below a root that is the work folder (while a
// transaction runs) or the record folder (once it is final): kept file n lies in
// the folder "K<n / 128>" as "<n>", so that no folder grows large. Both names are
// 8.3 in capitals, so the volume gives them no second, short name.
#pragma once

#include <string>

inline constexpr int KeepsPerFolder = 128;

// Below `root`: the folder of keep n, and the kept file in it.
std::wstring KeepFolderIn(const std::wstring& root, int keep);
std::wstring KeptFileIn(const std::wstring& root, int keep);
