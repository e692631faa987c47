// The table of names (tests/platform/names_cases.h) against Windows itself: what
// FindFirstFileW lists for each pattern, in its order, and what the Win32
// backend's folder and file listings give, which must be the same; every
// capital of names::upper against CharUpperW; and the first character that
// text::firstNotInAnsi finds outside the code page.
//
//   names_check.exe <work folder>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/check.h"
#include "lib/files.h"
#include "platform/names.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tests/platform/names_cases.h"

namespace {

struct Found {
    std::vector<std::wstring> files, folders;
};

// What Windows lists for one pattern, in its own order, without "." and "..".
Found windowsLists(const std::wstring& folder, const std::wstring& pattern) {
    Found out;
    WIN32_FIND_DATAW d;
    HANDLE f = FindFirstFileW((folder + L"\\" + pattern).c_str(), &d);
    if (f == INVALID_HANDLE_VALUE) return out;
    do {
        std::wstring name = d.cFileName;
        if (name == L"." || name == L"..") continue;
        (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? out.folders : out.files).push_back(name);
    } while (FindNextFileW(f, &d));
    FindClose(f);
    return out;
}

// Windows has no pattern lists: each pattern of "*.rtf; *.txt" on its own, and
// the files that any of them finds, in the order of the whole listing.
std::vector<std::wstring> windowsFiles(const std::wstring& folder, const std::wstring& patterns) {
    std::vector<std::wstring> any;
    for (size_t start = 0; start <= patterns.size();) {
        size_t end = std::min(patterns.find(L';', start), patterns.size());
        std::wstring one = patterns.substr(start, end - start);
        one.erase(0, one.find_first_not_of(L' '));
        one.erase(one.find_last_not_of(L' ') + 1);
        for (const std::wstring& name : windowsLists(folder, one).files) any.push_back(name);
        start = end + 1;
    }
    std::vector<std::wstring> out;
    for (const std::wstring& name : windowsLists(folder, L"*").files) {
        if (std::find(any.begin(), any.end(), name) != any.end()) out.push_back(name);
    }
    return out;
}

std::string hex(unsigned unit) {
    char out[8];
    std::snprintf(out, sizeof out, "U+%04X", unit);
    return out;
}

std::wstring joinedList(const std::vector<std::wstring>& names) {
    std::wstring out;
    for (const std::wstring& n : names) out += (out.empty() ? L"" : L" ") + n;
    return out;
}

std::wstring fixture() {
    std::wstring folder = check::args()[0] + L"\\names";
    REQUIRE(CreateDirectoryW(folder.c_str(), nullptr));
    for (const std::wstring& name : namecases::files)
        REQUIRE(e2e::writeFile(folder + L"\\" + name, "x"));
    for (const std::wstring& name : namecases::folders) {
        REQUIRE(CreateDirectoryW((folder + L"\\" + name).c_str(), nullptr));
    }
    return folder;
}

}  // namespace

CASE(listings) {
    std::wstring folder = fixture();
    std::vector<std::wstring> ours;
    CHECK_EQ(joinedList(windowsLists(folder, L"*").folders), joinedList(namecases::foldersListed));
    REQUIRE(sys::listFolders(folder, ours).ok());
    CHECK_EQ(joinedList(ours), joinedList(namecases::foldersListed));
    for (const namecases::Listing& l : namecases::listings) {
        // Each line names its patterns, so that a failure says which.
        std::wstring want = l.patterns + L": " + joinedList(l.listed);
        CHECK_EQ(l.patterns + L": " + joinedList(windowsFiles(folder, l.patterns)), want);
        REQUIRE(sys::listFiles(folder, l.patterns, ours).ok());
        CHECK_EQ(l.patterns + L": " + joinedList(ours), want);
    }
}

CASE(capitals) {
    int differ = 0;
    for (unsigned c = 1; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;  // surrogates are no letters
        auto unit = static_cast<wchar_t>(c);
        auto windows = static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(
            CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
        if (names::upper(unit) != windows && ++differ <= 10) {
            check::fail(__FILE__, __LINE__,
                        hex(c) + ": names::upper gives " + hex(names::upper(unit)) + ", Windows " +
                            hex(windows));
        }
    }
    CHECK_EQ(differ, 0);
}

// A character beyond the basic plane is its pair of units; a unit of a pair
// standing alone is a character of its own.
CASE(first_not_in_ansi) {
    const struct {
        const wchar_t* text;
        const wchar_t* first;
    } cases[] = {
        {L"Downtown Cabs", L""},
        {L"caf\u00E9", L""},
        {L"a\u0416b", L"\u0416"},
        {L"a\U0001F697b", L"\U0001F697"},
        {L"a\xD83D"
         L"b",
         L"\xD83D"},
        {L"ab\xD83D", L"\xD83D"},
        {L"a\xDE97"
         L"b",
         L"\xDE97"},
    };
    for (const auto& c : cases) CHECK_EQ(text::firstNotInAnsi(c.text), std::wstring(c.first));
}

int wmain(int argc, wchar_t** argv) {
    return check::main(argc, argv, 1, L"<work folder>");
}
