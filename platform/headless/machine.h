// The virtual machine of a headless run: what the host's files-and-processes
// layer answers for (executable folder, command line, drives, current folder) and
// where it reports programs started and addresses opened.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace headless {

struct Machine {
    std::wstring exeFolder = L"C:\\Package";
    std::wstring commandLine;
    std::wstring currentFolder = L"C:\\";
    std::map<wchar_t, std::wstring> labels;        // mapped drives ('c'), with their labels
    std::vector<wchar_t> unready;                  // drives listed but not readable
    std::map<wchar_t, std::wstring> driveFolders;  // current folder per drive
    bool failStarts = false;
    std::wstring startFailure;  // the description of a failed start, when given
    std::vector<std::wstring> started;
    std::vector<std::wstring> browsed;
    // The transcript of the running session, if any.
    std::vector<std::string>* transcript = nullptr;
};

Machine& machine();

}  // namespace headless
