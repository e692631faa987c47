// The installed programs' services of the Win32 backend, against the system's
// own registry: entries of the user's list of installed programs written, read
// back, replaced whole and removed, with the values the list reads; and the copy
// that a program makes of itself, from a copy of this program with a package
// appended and from one signed as well.
//
//   programs_check.exe <work folder> <made folder>
//   programs_check.exe copy-own <to>   copies the running program to <to>
//   programs_check.exe started         exits with 42 at once
//
// The made folder holds packed.exe (this program with bytes appended after its
// image) and signed.exe (packed.exe signed), which the script makes. The entry
// "QuilletCheck.listed" is left for the script, which looks for it in Wine's
// uninstaller and then removes it.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "lib/check.h"
#include "lib/files.h"
#include "platform/system.h"

namespace {

const std::wstring Uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

sys::ProgramEntry entry(const std::wstring& key, const std::wstring& name) {
    const std::wstring game = check::args()[0] + L"\\Game";
    return {key,
            name,
            L"Marta Kovács",
            game,
            L"\"" + game + L"\\~QUILLET.REC\\SETUP.EXE\" remove \"" + name + L"\"",
            game + L"\\~QUILLET.REC\\SETUP.EXE",
            L"20240611",
            L"\"" + game + L"\\~QUILLET.REC\\SETUP.EXE\" /VERYSILENT /REMOVE=\"" + name +
                L"\" /DIR=\"" + game + L"\"",
            L"2.0 beta",
            L"www.example.org/cabs",
            1234};
}

std::vector<std::wstring> fieldsOf(const sys::ProgramEntry& e) {
    return {e.key,
            e.displayName,
            e.publisher,
            e.location,
            e.uninstallCommand,
            e.icon,
            e.installDate,
            e.quietUninstallCommand,
            e.displayVersion,
            e.aboutAddress,
            std::to_wstring(e.estimatedSizeKiB)};
}

std::vector<sys::ProgramEntry> entriesOf(const std::wstring& prefix) {
    std::vector<sys::ProgramEntry> list;
    sys::Status st = sys::programEntries(prefix, list);
    CHECK_EQ(st.description(), L"");
    return list;
}

std::wstring keysOf(const std::vector<sys::ProgramEntry>& list) {
    std::wstring keys;
    for (const sys::ProgramEntry& e : list) keys += (keys.empty() ? L"" : L" ") + e.key;
    return keys;
}

// A value of an entry as the registry holds it: its type and its bytes.
struct Value {
    DWORD type = REG_NONE;
    std::string bytes;
};

std::optional<Value> valueOf(const std::wstring& key, const wchar_t* name) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (Uninstall + key).c_str(), 0, KEY_QUERY_VALUE, &h)) {
        return std::nullopt;
    }
    Value v;
    DWORD size = 0;
    LONG r = RegQueryValueExW(h, name, nullptr, &v.type, nullptr, &size);
    if (!r) {
        v.bytes.assign(size, '\0');
        r = RegQueryValueExW(h, name, nullptr, &v.type, reinterpret_cast<BYTE*>(v.bytes.data()),
                             &size);
    }
    RegCloseKey(h);
    if (r) return std::nullopt;
    return v;
}

std::string textBytes(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.c_str()),
                       (text.size() + 1) * sizeof(wchar_t));
}

bool keyExists(const std::wstring& path) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h)) return false;
    RegCloseKey(h);
    return true;
}

void removeLeftovers(const std::wstring& prefix) {
    for (const sys::ProgramEntry& e : entriesOf(prefix)) {
        REQUIRE(sys::removeProgramEntry(e.key).ok());
    }
}

CASE(entries_are_written_read_replaced_and_removed) {
    const std::wstring prefix = L"QuilletCheck.entries.";
    removeLeftovers(prefix);
    sys::ProgramEntry cabs = entry(prefix + L"b2", L"Downtown Cabs (Midtown Madness 2)");
    sys::ProgramEntry bus = entry(prefix + L"a1", L"Городской автобус (Midtown Madness)");
    REQUIRE(sys::writeProgramEntry(cabs).ok());
    REQUIRE(sys::writeProgramEntry(bus).ok());

    std::vector<sys::ProgramEntry> list = entriesOf(L"quilletcheck.ENTRIES.");
    REQUIRE(list.size() == 2);
    CHECK(fieldsOf(list[0]) == fieldsOf(bus));
    CHECK(fieldsOf(list[1]) == fieldsOf(cabs));
    // The values the list reads, of the kinds it reads them as.
    std::optional<Value> v = valueOf(cabs.key, L"DisplayName");
    REQUIRE(v);
    CHECK_EQ(v->type, DWORD(REG_SZ));
    CHECK(v->bytes == textBytes(cabs.displayName));
    for (const wchar_t* name :
         {L"UninstallString", L"DisplayIcon", L"InstallLocation", L"Publisher", L"InstallDate",
          L"QuietUninstallString", L"DisplayVersion", L"URLInfoAbout"}) {
        v = valueOf(cabs.key, name);
        CHECK(v && v->type == REG_SZ);
    }
    v = valueOf(cabs.key, L"EstimatedSize");
    REQUIRE(v);
    CHECK_EQ(v->type, DWORD(REG_DWORD));
    CHECK(v->bytes == std::string("\xd2\x04\0\0", 4));  // 1234 KiB
    const std::string one("\1\0\0\0", 4);
    for (const wchar_t* name : {L"NoModify", L"NoRepair"}) {
        v = valueOf(cabs.key, name);
        REQUIRE(v);
        CHECK_EQ(v->type, DWORD(REG_DWORD));
        CHECK(v->bytes == one);
    }

    // What else the key held goes when it is written again: a value and a key
    // below it that another program put there.
    HKEY h = nullptr;
    REQUIRE(!RegCreateKeyExW(HKEY_CURRENT_USER, (Uninstall + cabs.key + L"\\Extra").c_str(), 0,
                             nullptr, 0, KEY_WRITE, nullptr, &h, nullptr));
    RegCloseKey(h);
    REQUIRE(!RegOpenKeyExW(HKEY_CURRENT_USER, (Uninstall + cabs.key).c_str(), 0, KEY_WRITE, &h));
    const DWORD size = 1234;
    REQUIRE(!RegSetValueExW(h, L"Comments", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size),
                            sizeof size));
    RegCloseKey(h);
    sys::ProgramEntry again = entry(cabs.key, L"Downtown Cabs 2.0 (Midtown Madness 2)");
    again.publisher = L"";
    again.estimatedSizeKiB = 0;  // none given: the earlier value goes
    REQUIRE(sys::writeProgramEntry(again).ok());
    list = entriesOf(prefix);
    REQUIRE(list.size() == 2);
    CHECK(fieldsOf(list[1]) == fieldsOf(again));
    CHECK(!valueOf(cabs.key, L"EstimatedSize"));
    CHECK(!valueOf(cabs.key, L"Comments"));
    CHECK(!keyExists(Uninstall + cabs.key + L"\\Extra"));

    REQUIRE(sys::removeProgramEntry(bus.key).ok());
    CHECK_EQ(keysOf(entriesOf(prefix)), cabs.key);
    CHECK(!keyExists(Uninstall + bus.key));
    sys::Status st = sys::removeProgramEntry(bus.key);
    CHECK_EQ(st.description(), L"");
    REQUIRE(sys::removeProgramEntry(cabs.key).ok());
    CHECK_EQ(keysOf(entriesOf(prefix)), L"");
}

// A key that would name the list itself, or a key below an entry, is refused
// before the registry is touched.
CASE(keys_that_would_name_another_key_are_refused) {
    const std::wstring prefix = L"QuilletCheck.refused.";
    removeLeftovers(prefix);
    REQUIRE(sys::writeProgramEntry(entry(prefix + L"kept", L"Kept")).ok());
    for (const std::wstring& key :
         {std::wstring(), prefix + L"kept\\Below", std::wstring(L"\\"), std::wstring(256, L'Q')}) {
        CHECK_EQ(sys::writeProgramEntry(entry(key, L"x")).number(), sys::errRefusedPath);
        CHECK_EQ(sys::removeProgramEntry(key).number(), sys::errRefusedPath);
    }
    CHECK(!keyExists(Uninstall + prefix + L"kept\\Below"));
    CHECK(!keyExists(Uninstall + std::wstring(256, L'Q')));
    CHECK_EQ(keysOf(entriesOf(prefix)), prefix + L"kept");
    const std::wstring longest(255, L'Q');
    sys::Status st = sys::writeProgramEntry(entry(longest, L"x"));
    CHECK_EQ(st.description(), L"");
    CHECK_EQ(keysOf(entriesOf(longest)), longest);
    CHECK(sys::removeProgramEntry(longest).ok());
    REQUIRE(sys::removeProgramEntry(prefix + L"kept").ok());
}

CASE(leaves_an_entry_for_the_list) {
    sys::Status st =
        sys::writeProgramEntry(entry(L"QuilletCheck.listed", L"Quillet Check (Midtown Madness 2)"));
    CHECK_EQ(st.description(), L"");
}

// Runs `exe` with `args` and waits for it; its exit code, -1 when it cannot start
// or hangs (the limit only bounds a hang: a loaded machine may be slow).
long run(const std::wstring& exe, const std::wstring& args) {
    std::wstring line = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        return -1;
    }
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, 600000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(pi.hProcess, &code);
    } else {
        TerminateProcess(pi.hProcess, code);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<long>(code);
}

uint32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + size_t(i)]);
    return v;
}

// The certificate table's entry of a 32-bit exe: the fifth data directory.
size_t certificateEntryOf(const std::string& exe) {
    return le32(exe, 0x3c) + 24 + 96 + 4 * 8;
}

// This program's own file has nothing after its image: the image of packed.exe
// and signed.exe is as long as it is.
CASE(the_copy_is_the_image_without_its_certificate) {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    std::optional<std::string> own = e2e::readFile(self);
    REQUIRE(own);
    const std::wstring made = check::args()[1], copies = check::args()[0] + L"\\copies";
    REQUIRE(CreateDirectoryW(copies.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    for (const wchar_t* name : {L"packed.exe", L"signed.exe"}) {
        check::note(std::string("from ") + check::show(name));
        const std::wstring from = made + L"\\" + name, to = copies + L"\\" + name;
        std::optional<std::string> original = e2e::readFile(from);
        REQUIRE(original && original->size() > own->size());
        REQUIRE(e2e::writeFile(to, "an older copy"));
        CHECK_EQ(run(from, L"copy-own \"" + to + L"\""), 0L);
        std::string expected = original->substr(0, own->size());
        const size_t entryAt = certificateEntryOf(expected);
        if (std::wstring(name) == L"signed.exe") CHECK(le32(expected, entryAt + 4) != 0);
        expected.replace(entryAt, 8, 8, '\0');
        std::optional<std::string> copy = e2e::readFile(to);
        REQUIRE(copy);
        CHECK_EQ(copy->size(), expected.size());
        CHECK(*copy == expected);
        CHECK(!e2e::exists(to + L".NEW"));
        CHECK_EQ(run(to, L"started"), 42L);
        // Run from the copy, the program finds nothing to do in copying itself.
        CHECK_EQ(run(to, L"copy-own \"" + to + L"\""), 0L);
        copy = e2e::readFile(to);
        CHECK(copy && *copy == expected);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"copy-own") {
        sys::Status st = sys::copyOwnProgram(argv[2]);
        if (!st.ok()) std::fwprintf(stderr, L"%ls\n", st.description().c_str());
        return st.ok() ? 0 : 2;
    }
    if (argc == 2 && std::wstring(argv[1]) == L"started") return 42;
    return check::main(argc, argv, 2, L"<work folder> <made folder>");
}
