#include "lib/files.h"

#include <windows.h>

#include <algorithm>

namespace e2e {
namespace {

// Calls `visit(path, relative name, find data)` for every file and folder below
// `folder`, a folder's name ending in a backslash, each folder before what it holds.
template <class Visit>
void walk(const std::wstring& folder, const std::wstring& prefix, const Visit& visit) {
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = d.cFileName;
        // A listing names the folder itself and its parent too; descending into them would not
        // end.
        if (name == L"." || name == L"..") continue;
        std::wstring path = folder + L"\\" + name;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            visit(path, prefix + name + L"\\", d);
            // The prefix grows by one name per level, so b.txt in folder a is visited as
            // "a\b.txt".
            walk(path, prefix + name + L"\\", visit);
        } else {
            visit(path, prefix + name, d);
        }
    } while (FindNextFileW(h, &d));
    FindClose(h);
}

}  // namespace

bool writeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as failure. So does a size beyond 32 bits: the cast cuts it, and the
    // count written cannot match.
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

bool writeZeros(const std::wstring& path, int64_t length) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = length;
    // SetEndOfFile cuts or extends the file at its current pointer, so the pointer has to move
    // first.
    bool ok = SetFilePointerEx(f, end, nullptr, FILE_BEGIN) && SetEndOfFile(f);
    CloseHandle(f);
    return ok;
}

bool holdsZeros(const std::wstring& path, int64_t length) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    std::string block(1 << 20, '\0');
    int64_t seen = 0;
    bool zeros = true;
    DWORD got = 0;
    while (zeros && ReadFile(f, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) &&
           got > 0) {
        // Only the first `got` bytes come from this read. A file of 1,500,000 bytes arrives as
        // 1,048,576 and then 451,424, with older bytes behind those.
        zeros = std::all_of(block.begin(), block.begin() + got, [](char c) { return c == 0; });
        seen += got;
    }
    CloseHandle(f);
    // The count rejects a file that is all zeros but too short or too long.
    return zeros && seen == length;
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Tree tree(const std::wstring& folder) {
    Tree out;
    walk(folder, L"",
         [&out](const std::wstring& path, const std::wstring& name, const WIN32_FIND_DATAW& d) {
             bool isFolder = d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
             out.push_back({name, isFolder ? "<folder>" : readFile(path).value_or("?")});
         });
    // The order of a directory listing depends on the file system; sorted lists compare equal
    // whatever it was.
    std::sort(out.begin(), out.end());
    return out;
}

AttributeTree attributeTree(const std::wstring& folder) {
    AttributeTree out;
    walk(folder, L"",
         [&out](const std::wstring&, const std::wstring& name, const WIN32_FIND_DATAW& d) {
             out.push_back({name, d.dwFileAttributes});
         });
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

template <class List>
List withoutRecord(List list) {
    // Matches only at the start of the relative name: the record folder at the top goes with all
    // it holds, while "sub\~QUILLET.REC\" stays.
    std::erase_if(list, [](const auto& e) { return e.first.rfind(L"~QUILLET.REC", 0) == 0; });
    return list;
}

}  // namespace

Tree gameTree(const std::wstring& folder) {
    return withoutRecord(tree(folder));
}

AttributeTree gameAttributeTree(const std::wstring& folder) {
    return withoutRecord(attributeTree(folder));
}

std::wstring copiesFolder() {
    HANDLE token = nullptr;
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    const bool elevated =
        OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
        GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size) &&
        type == TokenElevationTypeFull;
    if (token) CloseHandle(token);
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = elevated ? GetSystemWindowsDirectoryW(buffer, MAX_PATH - 5)
                       : GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring folder(buffer, n);
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return elevated ? folder + L"\\Temp" : folder;
}

}  // namespace e2e
