// The builder without its windows: packsmith.exe pack "<package folder>" ["<out.exe>"]
// writes the one-file package of a package folder and ends, telling the
// console it was started from how it went in one line.
#pragma once

#include <string>
#include <vector>

#include "common/Arguments.h"

// Whether the command line asks for the command: its first word is "pack", in
// any letter case.
bool IsPackCommand(const std::vector<std::wstring>& arguments);

// Runs the command and ends the builder: exit code 0 with a line on standard
// output naming the one-file package written; 2 with a line on standard error
// naming the problem (no folder named, a package that cannot be packed, a
// file that cannot be read or written).
[[noreturn]] void PackCommand(const std::vector<std::wstring>& arguments);
