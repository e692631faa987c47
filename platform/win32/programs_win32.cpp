// The current user's list of installed programs on Windows: one key for each
// entry below HKEY_CURRENT_USER's Uninstall key, through the wide registry calls
// of advapi32. The system's Settings > Apps list reads these, as does Wine's
// uninstaller. And the machine's settings that other programs wrote, read in
// both views of the registry.
#include <windows.h>

#include "platform/names.h"
#include "platform/programs.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/win32/files.h"

namespace sys {

namespace {

constexpr const wchar_t* UninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The texts of an entry, under the names the list reads them by.
struct Text {
    const wchar_t* name;
    std::wstring ProgramEntry::*field;
};
constexpr Text Texts[] = {
    {L"DisplayName", &ProgramEntry::displayName},
    {L"Publisher", &ProgramEntry::publisher},
    {L"InstallLocation", &ProgramEntry::location},
    {L"UninstallString", &ProgramEntry::uninstallCommand},
    {L"DisplayIcon", &ProgramEntry::icon},
    {L"InstallDate", &ProgramEntry::installDate},
    {L"QuietUninstallString", &ProgramEntry::quietUninstallCommand},
    {L"DisplayVersion", &ProgramEntry::displayVersion},
    {L"URLInfoAbout", &ProgramEntry::aboutAddress},
};
// The size the list shows, a number of KiB.
constexpr const wchar_t* SizeValue = L"EstimatedSize";
// The list offers neither to change an entry nor to repair it.
constexpr const wchar_t* Flags[] = {L"NoModify", L"NoRepair"};

// An open key that closes itself.
class Key {
public:
    Key() = default;
    ~Key() {
        if (h_) RegCloseKey(h_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* out() { return &h_; }
    HKEY get() const { return h_; }

private:
    HKEY h_ = nullptr;
};

std::wstring entryPath(const std::wstring& key) {
    return text::join({std::wstring(UninstallKey), "\\", key});
}

// A failed Status for a registry call's result: "Permission denied: writing
// the installed-programs entry 'Quillet.x' (Access is denied)".
Status failed(LONG code, const wchar_t* doing, const std::wstring& key) {
    SetLastError(static_cast<DWORD>(code));
    return files::lastError(
        text::join({std::wstring(doing), " the installed-programs entry ", files::quoted(key)}));
}

// A text value of an entry; empty when it has none (or one of another kind).
std::wstring readText(HKEY entry, const wchar_t* name) {
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    std::wstring text;
    for (;;) {
        DWORD bytes = 0;
        if (RegGetValueW(entry, nullptr, name, flags, nullptr, nullptr, &bytes)) return L"";
        text.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        LONG r = RegGetValueW(entry, nullptr, name, flags, nullptr, text.data(), &bytes);
        if (r == ERROR_MORE_DATA) continue;  // it grew meanwhile
        if (r) return L"";
        text.resize(wcsnlen(text.c_str(), text.size()));
        return text;
    }
}

}  // namespace

// What the key held before goes first, so that the entry is only what is
// written now.
Status writeProgramEntry(const ProgramEntry& entry) {
    Status st = programs::checkKey(entry.key);
    if (!st.ok()) return st;
    Key key;
    LONG r = RegCreateKeyExW(HKEY_CURRENT_USER, entryPath(entry.key).c_str(), 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE | DELETE, nullptr,
                             key.out(), nullptr);
    if (!r) r = RegDeleteTreeW(key.get(), nullptr);
    for (const Text& t : Texts) {
        const std::wstring& text = entry.*t.field;
        if (!r) {
            r = RegSetValueExW(key.get(), t.name, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        }
    }
    if (!r && entry.estimatedSizeKiB) {
        const DWORD kib = entry.estimatedSizeKiB;
        r = RegSetValueExW(key.get(), SizeValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kib),
                           sizeof kib);
    }
    const DWORD on = 1;
    for (const wchar_t* flag : Flags) {
        if (!r) {
            r = RegSetValueExW(key.get(), flag, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on),
                               sizeof on);
        }
    }
    return r ? failed(r, L"writing", entry.key) : Status::success();
}

Status removeProgramEntry(const std::wstring& key) {
    Status st = programs::checkKey(key);
    if (!st.ok()) return st;
    LONG r = RegDeleteTreeW(HKEY_CURRENT_USER, entryPath(key).c_str());
    if (r && r != ERROR_FILE_NOT_FOUND) return failed(r, L"removing", key);
    return Status::success();
}

// The keys are listed first and then read in order, each as it is then.
Status programEntries(const std::wstring& prefix, std::vector<ProgramEntry>& out) {
    out.clear();
    Key list;
    LONG r = RegOpenKeyExW(HKEY_CURRENT_USER, UninstallKey, 0, KEY_READ, list.out());
    if (r == ERROR_FILE_NOT_FOUND) return Status::success();  // no program has an entry yet
    const std::wstring start = names::upper(prefix);
    std::vector<std::wstring> keys;
    for (DWORD index = 0; !r; ++index) {
        wchar_t name[programs::MostKeyCharacters + 1];
        DWORD length = programs::MostKeyCharacters + 1;
        r = RegEnumKeyExW(list.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (!r && length >= start.size() &&
            names::upper(std::wstring_view(name, start.size())) == start) {
            keys.emplace_back(name, length);
        }
    }
    if (r != ERROR_NO_MORE_ITEMS) {
        SetLastError(static_cast<DWORD>(r));
        return files::lastError(L"reading the list of installed programs");
    }
    names::sort(keys);
    for (std::wstring& key : keys) {
        Key entry;
        if (RegOpenKeyExW(list.get(), key.c_str(), 0, KEY_QUERY_VALUE, entry.out())) {
            continue;  // removed since it was listed
        }
        ProgramEntry& e = out.emplace_back();
        e.key = std::move(key);
        for (const Text& t : Texts) e.*t.field = readText(entry.get(), t.name);
        DWORD kib = 0, bytes = sizeof kib;
        if (!RegGetValueW(entry.get(), nullptr, SizeValue, RRF_RT_REG_DWORD, nullptr, &kib,
                          &bytes)) {
            e.estimatedSizeKiB = kib;
        }
    }
    return Status::success();
}

// KEY_WOW64_32KEY and KEY_WOW64_64KEY pick the view; 32-bit Windows has only
// the one, which both open.
std::vector<std::wstring> machineTexts(const std::wstring& key, const std::wstring& value) {
    std::vector<std::wstring> texts;
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        Key k;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | view, k.out())) {
            continue;
        }
        std::wstring text = readText(k.get(), value.c_str());
        if (!text.empty() && (texts.empty() || texts[0] != text)) texts.push_back(std::move(text));
    }
    return texts;
}

}  // namespace sys
