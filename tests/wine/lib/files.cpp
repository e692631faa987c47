#include "lib/files.h"

#include <windows.h>

#include <algorithm>

namespace e2e {
namespace {

void listTree(const std::wstring& folder, const std::wstring& prefix, Tree& out) {
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = d.cFileName;
        if (name == L"." || name == L"..") continue;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back({prefix + name + L"\\", "<folder>"});
            listTree(folder + L"\\" + name, prefix + name + L"\\", out);
        } else {
            out.push_back({prefix + name, readFile(folder + L"\\" + name).value_or("?")});
        }
    } while (FindNextFileW(h, &d));
    FindClose(h);
}

}  // namespace

bool writeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    CloseHandle(f);
    return ok;
}

std::optional<std::string> readFile(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(f);
    return bytes;
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Tree tree(const std::wstring& folder) {
    Tree out;
    listTree(folder, L"", out);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace e2e
