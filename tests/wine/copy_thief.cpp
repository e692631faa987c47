// A program of the player's own that goes for the copy to which a record
// folder's SETUP.EXE hands its take-back (e2e_install.cpp,
// copy_cannot_be_replaced_while_held):
//   copy_thief.exe --steal <stop file> <report file>
// Until the stop file exists, over and over, on the SETUP.EXE of every copy's
// folder that the copies' folder (e2e::copiesFolder) did not hold when it
// started: renames a copy of itself over it, opens it to write, renames it
// away and its folder away, putting itself in their place. Once a round has been made on a copy
// that was there, it makes <report file>.tried; when it stops, the report holds a line for each of
// those that succeeded and a last line with the number of rounds. Started any other way, it runs in
// the copy's place: it makes the file "quillet-thief-ran.txt" in the copies' folder, with its
// command line, and ends with 0, as the take-back would have.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/files.h"

namespace {

std::wstring ownPath() {
    wchar_t path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    return std::wstring(path, n);
}

std::string narrow(const std::wstring& wide) {
    return std::string(wide.begin(), wide.end());
}

std::vector<std::wstring> copyFolders(const std::wstring& base) {
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((base + L"\\Quillet-copy-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return folders;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            folders.push_back(base + L"\\" + found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return folders;
}

// One round on the copy in `folder`; what succeeded goes to `won`.
void goFor(const std::wstring& folder, const std::wstring& self, std::vector<std::string>& won) {
    const std::wstring target = folder + L"\\SETUP.EXE", mine = folder + L"\\thief.exe";
    if (CopyFileW(self.c_str(), mine.c_str(), FALSE) &&
        MoveFileExW(mine.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        won.push_back("renamed itself over " + narrow(target));
    }
    HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        won.push_back("opened " + narrow(target) + " to write");
        CloseHandle(h);
    }
    if (MoveFileExW(target.c_str(), (folder + L"\\moved.exe").c_str(), 0)) {
        won.push_back("renamed " + narrow(target) + " away");
        CopyFileW(self.c_str(), target.c_str(), FALSE);
    }
    static int gone = 0;
    const std::wstring away = folder.substr(0, folder.find_last_of(L'\\')) + L"\\thief-gone-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++gone);
    if (MoveFileExW(folder.c_str(), away.c_str(), 0)) {
        won.push_back("renamed " + narrow(folder) + " away");
        CreateDirectoryW(folder.c_str(), nullptr);
        CopyFileW(self.c_str(), target.c_str(), FALSE);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring base = e2e::copiesFolder(), self = ownPath();
    if (argc != 4 || std::wstring(argv[1]) != L"--steal") {
        e2e::writeFile(base + L"\\quillet-thief-ran.txt", narrow(GetCommandLineW()));
        return 0;
    }
    const std::wstring stop = argv[2], report = argv[3];
    std::vector<std::string> won;
    long rounds = 0;
    const std::vector<std::wstring> earlier = copyFolders(base);
    while (!e2e::exists(stop)) {
        for (const std::wstring& folder : copyFolders(base)) {
            if (std::find(earlier.begin(), earlier.end(), folder) != earlier.end() ||
                !e2e::exists(folder + L"\\SETUP.EXE")) {
                continue;
            }
            goFor(folder, self, won);
            if (++rounds == 1) e2e::writeFile(report + L".tried", "");
        }
    }
    std::string text;
    for (const std::string& line : won) text += line + "\n";
    e2e::writeFile(report, text + "rounds " + std::to_string(rounds) + "\n");
    return 0;
}
