// The line-and-tab form of the files the installer keeps in a game folder (the
// journal, the record): a line per item, its fields separated by tabs.
#pragma once

#include <string>
#include <vector>

// The lines of `bytes`, without their ends.
std::vector<std::string> LinesOf(const std::string& bytes);
// The tab-separated fields of a line.
std::vector<std::string> FieldsOf(const std::string& line);
// A number of at most 12 digits in `base` (10 or 16, either case) up to `max`.
bool ParseNumber(const std::string& s, int base, long long max, long long& out);
// A text with its control characters (tabs and line ends among them) as blanks.
std::wstring OneLine(std::wstring text);
