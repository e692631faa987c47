#include "setup/engine/ProgramEntries.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <string_view>
#include <vector>

#include "common/Arguments.h"
#include "platform/names.h"
#include "platform/sha256.h"
#include "platform/text.h"

namespace {

constexpr wchar_t KeyPrefix[] = L"Quillet.";

std::wstring RealFolder(const std::wstring& folder) {
    std::wstring real;
    return sys::realPath(folder, real).ok() ? real : folder;
}

// The key of a package of the folder whose real path is `real`.
std::wstring KeyOf(const std::wstring& real, const std::wstring& packageName) {
    const std::string id = text::toUtf8(text::join({names::upper(real), "\n", packageName}));
    return KeyPrefix + sha256::hex(sha256::of(id)).substr(0, 16);
}

// Whether cmd can read the character as something other than itself: a quote,
// which opens or closes a quoted part; & | < > ( ), which end a command,
// redirect it or open and close a block; ^, which escapes the next character;
// % and !, which a batch file expands inside quotes too (! under delayed
// expansion); a control character. Nor is a character beyond printable ASCII
// plain: a batch file is read in the console's code page, and a "best fit"
// conversion to it writes a full-width quote as a quote.
bool ReadAsOther(wchar_t c) {
    return c < 0x20 || c > 0x7E ||
           std::wstring_view(L"\"&|<>()^%!").find(c) != std::wstring_view::npos;
}

// A path that a batch file expands even inside quotes, so that it may read
// another folder's path in its place.
bool Expands(const std::wstring& path) {
    return path.find_first_of(L"%!") != std::wstring::npos;
}

// "Quillet." and 16 hexadecimal digits, in any letter case: a key's form.
bool HasKeyForm(const std::wstring& s) {
    constexpr size_t Prefix = std::size(KeyPrefix) - 1;
    return s.size() == Prefix + 16 && names::same(s.substr(0, Prefix), KeyPrefix) &&
           std::all_of(s.begin() + Prefix, s.end(), [](wchar_t c) {
               return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') ||
                      (c >= L'A' && c <= L'F');
           });
}

// The package as its commands name it: by its name when the name is plain and
// the folder's path cannot be read as another; by its key otherwise. Not
// plain: a name that is empty, "*" (which /REMOVE reads as every package),
// has a key's form, or holds a character that cmd reads as other than itself.
std::wstring CommandNameOf(const std::wstring& folder, const std::wstring& real,
                           const std::wstring& packageName) {
    const bool plain = !packageName.empty() && packageName != L"*" && !HasKeyForm(packageName) &&
                       std::none_of(packageName.begin(), packageName.end(), ReadAsOther) &&
                       !Expands(folder);
    return plain ? packageName : KeyOf(real, packageName);
}

// The command the entry runs, of the folder whose real path is `real`.
std::wstring TakeBackCommandIn(const std::wstring& folder, const std::wstring& real,
                               const std::wstring& packageName) {
    return text::join({"\"", TakeBackProgramOf(folder), "\" remove ",
                       QuoteArgument(CommandNameOf(folder, real, packageName))});
}

// The command without a window, of the folder whose real path is `real`.
std::wstring UnattendedCommandIn(const std::wstring& folder, const std::wstring& real,
                                 const std::wstring& packageName) {
    // The folder's path is in it twice: a batch file could read the text
    // between the two as a variable, quotes and all.
    if (Expands(folder)) return L"";
    return text::join({"\"", TakeBackProgramOf(folder), "\" /VERYSILENT /REMOVE=",
                       QuoteArgument(CommandNameOf(folder, real, packageName)),
                       " /DIR=", QuoteArgument(folder)});
}

std::wstring GameNameOf(int game) {
    if (game == 1) return text::wide("Midtown Madness: Chicago Edition");
    if (game == 2) return L"Midtown Madness 2";
    return L"";
}

// The bytes the package put into the folder, in KiB rounded up, as the list
// shows a size; at most what its DWORD holds.
uint32_t SizeInKiB(const RecordedPackage& p) {
    int64_t bytes = 0;
    for (const RecordedTarget& t : p.targets) bytes += t.put.size;
    return static_cast<uint32_t>(std::min<int64_t>((bytes + 1023) / 1024, UINT32_MAX));
}

}  // namespace

std::wstring ProgramKeyOf(const std::wstring& folder, const std::wstring& packageName) {
    return KeyOf(RealFolder(folder), packageName);
}

std::wstring TakeBackCommandOf(const std::wstring& folder, const std::wstring& packageName) {
    return TakeBackCommandIn(folder, RealFolder(folder), packageName);
}

std::wstring UnattendedTakeBackCommandOf(const std::wstring& folder,
                                         const std::wstring& packageName) {
    return UnattendedCommandIn(folder, RealFolder(folder), packageName);
}

int FindNamedPackage(const std::wstring& folder, const InstallRecord& record,
                     const std::wstring& nameOrKey) {
    if (HasKeyForm(nameOrKey)) {
        const std::wstring real = RealFolder(folder);
        for (size_t i = 0; i < record.packages.size(); ++i) {
            if (names::same(KeyOf(real, record.packages[i].name), nameOrKey)) {
                return static_cast<int>(i);
            }
        }
    }
    return record.find(nameOrKey);
}

sys::Status SyncProgramEntries(const std::wstring& folder, const InstallRecord& record,
                               const std::vector<std::wstring>* only) {
    const std::wstring real = RealFolder(folder);
    std::set<std::wstring> keys;
    auto write = [&](const RecordedPackage& p) {
        const std::wstring game = GameNameOf(p.game);
        std::wstring date;
        for (wchar_t c : p.time.substr(0, 10)) {
            if (c != L'-') date += c;
        }
        sys::ProgramEntry entry{KeyOf(real, p.name),
                                game.empty() ? p.name : text::join({p.name, " (", game, ")"}),
                                p.author,
                                folder,
                                TakeBackCommandIn(folder, real, p.name),
                                TakeBackProgramOf(folder),
                                date,
                                UnattendedCommandIn(folder, real, p.name),
                                p.version,
                                p.address,
                                SizeInKiB(p)};
        keys.insert(names::upper(entry.key));
        return sys::writeProgramEntry(entry);
    };
    if (only) {
        sys::Status st;
        for (const std::wstring& name : *only) {
            const int found = record.find(name);
            if (st.ok()) {
                st = found >= 0 ? write(record.packages[static_cast<size_t>(found)])
                                : sys::removeProgramEntry(KeyOf(real, name));
            }
        }
        return st;
    }
    for (const RecordedPackage& p : record.packages) {
        sys::Status st = write(p);
        if (!st.ok()) return st;
    }
    std::vector<sys::ProgramEntry> listed;
    sys::Status st = sys::programEntries(KeyPrefix, listed);
    for (const sys::ProgramEntry& e : listed) {
        if (!st.ok()) break;
        if (names::same(e.location, folder) && !keys.count(names::upper(e.key))) {
            st = sys::removeProgramEntry(e.key);
        }
    }
    return st;
}

std::vector<std::wstring> RecordedGameFolders() {
    std::vector<sys::ProgramEntry> listed;
    std::vector<std::wstring> folders;
    if (!sys::programEntries(KeyPrefix, listed).ok()) return folders;
    for (const sys::ProgramEntry& e : listed) {
        if (e.location.empty() ||
            std::any_of(folders.begin(), folders.end(),
                        [&](const std::wstring& f) { return names::same(f, e.location); })) {
            continue;
        }
        folders.push_back(e.location);
    }
    return folders;
}
