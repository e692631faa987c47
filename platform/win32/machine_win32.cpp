// The machine as a program sees it on Windows: its drives, the Windows folder,
// the current folder, the program's own path and command line, the local time.
#include <windows.h>

#include <cwctype>

#include "platform/system.h"
#include "platform/text.h"

namespace sys {

namespace {

// "C:\Games\" -> "C:\Games", a root keeps its backslash.
std::wstring withoutClosingSlash(std::wstring p) {
    while (p.size() > 3 && p.back() == L'\\') p.pop_back();
    return p;
}

// Keeps Windows from asking the user to insert a disk while a drive is looked at.
class UnattendedDrives {
public:
    UnattendedDrives() : old_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~UnattendedDrives() { SetErrorMode(old_); }
    UnattendedDrives(const UnattendedDrives&) = delete;
    UnattendedDrives& operator=(const UnattendedDrives&) = delete;

private:
    UINT old_;
};

}  // namespace

std::wstring exePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // When the buffer is too small the call fills it and returns its full size, so n equal to
        // the size means a cut path and the buffer doubles: 260, then 520. A failure returns 0 and
        // gives an empty string.
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring localTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    auto two = [](int n) {
        return std::wstring{static_cast<wchar_t>(L'0' + n / 10 % 10),
                            static_cast<wchar_t>(L'0' + n % 10)};
    };
    return text::join({text::dec(t.wYear), "-", two(t.wMonth), "-", two(t.wDay), " ", two(t.wHour),
                       ":", two(t.wMinute)});
}

std::wstring exeFolder() {
    std::wstring path = exePath();
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(0, slash);
}

std::wstring commandLineArgs() {
    // The rest is returned as typed, quotes included: "C:\My Games\a.exe" /x "b c" gives /x "b c".
    const wchar_t* p = GetCommandLineW();
    // The program's name: quoted, or up to the first blank.
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        // With no closing quote the scan stopped at the terminator, which must not be stepped
        // over.
        if (*p == L'"') ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

std::wstring currentFolder() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring path(n, L'\0');
    // The first call counts the terminating null and this one does not: for C:\Games 9, then 8, so
    // the resize drops the null.
    n = GetCurrentDirectoryW(n, path.data());
    path.resize(n);
    return withoutClosingSlash(path);
}

std::wstring windowsFolder() {
    UINT n = GetWindowsDirectoryW(nullptr, 0);
    std::wstring folder(n, L'\0');
    n = n ? GetWindowsDirectoryW(folder.data(), n) : 0;
    // A count that is not below the buffer size means the path did not fit; that and a failed call
    // both give an empty string.
    folder.resize(n < folder.size() ? n : 0);
    return withoutClosingSlash(folder);
}

std::wstring currentDrive() {
    std::wstring folder = currentFolder();
    if (folder.size() >= 2 && folder[1] == L':') {
        return {static_cast<wchar_t>(towlower(folder[0])), L':'};
    }
    // A network folder such as \\server\share has no drive letter and ends here.
    return L"c:";
}

std::vector<Drive> drives() {
    std::vector<Drive> list;
    DWORD n = GetLogicalDriveStringsW(0, nullptr);
    std::wstring roots(n, L'\0');
    n = GetLogicalDriveStringsW(n, roots.data());
    roots.resize(n);
    UnattendedDrives quiet;
    for (size_t at = 0; at < roots.size();) {
        std::wstring root = roots.c_str() + at;
        at += root.size() + 1;
        if (root.size() < 2 || root[1] != L':') continue;
        Drive d;
        d.letter = {static_cast<wchar_t>(towlower(root[0])), L':'};
        d.label = d.letter;
        UINT type = GetDriveTypeW(root.c_str());
        // Floppy drives are not asked for their label: that would spin them up.
        bool floppy = type == DRIVE_REMOVABLE && (d.letter == L"a:" || d.letter == L"b:");
        wchar_t volume[MAX_PATH + 1] = L"";
        if (!floppy &&
            GetVolumeInformationW(root.c_str(), volume, MAX_PATH + 1, nullptr, nullptr, nullptr,
                                  nullptr, 0) &&
            volume[0]) {
            d.label += text::join({" [", std::wstring(volume), "]"});
        }
        list.push_back(std::move(d));
    }
    return list;
}

std::wstring driveFolder(const std::wstring& drive) {
    std::wstring letter = drive.substr(0, 2);
    DWORD n = GetFullPathNameW(letter.c_str(), 0, nullptr, nullptr);
    std::wstring folder(n, L'\0');
    n = n ? GetFullPathNameW(letter.c_str(), n, folder.data(), nullptr) : 0;
    folder = (n > 0 && n < folder.size()) ? folder.substr(0, n) : text::join({letter, "\\"});
    if (!folder.empty()) folder[0] = static_cast<wchar_t>(towupper(folder[0]));
    return withoutClosingSlash(folder);
}

}  // namespace sys
