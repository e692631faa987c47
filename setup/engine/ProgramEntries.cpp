#include "setup/engine/ProgramEntries.h"

#include <algorithm>
#include <cstdint>
#include <set>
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

std::wstring GameNameOf(int game) {
    if (game == 1) return L"Midtown Madness: Chicago Edition";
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
    const std::string id = text::toUtf8(names::upper(RealFolder(folder)) + L"\n" + packageName);
    return KeyPrefix + sha256::hex(sha256::of(id)).substr(0, 16);
}

std::wstring TakeBackCommandOf(const std::wstring& folder, const std::wstring& packageName) {
    return L"\"" + TakeBackProgramOf(folder) + L"\" remove " + QuoteArgument(packageName);
}

std::wstring QuietTakeBackCommandOf(const std::wstring& folder, const std::wstring& packageName) {
    if (packageName == L"*") return L"";  // /REMOVE=* takes every add-on back
    return L"\"" + TakeBackProgramOf(folder) + L"\" /VERYSILENT /REMOVE=" +
           QuoteArgument(packageName) + L" /DIR=" + QuoteArgument(folder);
}

sys::Status SyncProgramEntries(const std::wstring& folder, const InstallRecord& record) {
    std::set<std::wstring> keys;
    for (const RecordedPackage& p : record.packages) {
        const std::wstring game = GameNameOf(p.game);
        std::wstring date;
        for (wchar_t c : p.time.substr(0, 10)) {
            if (c != L'-') date += c;
        }
        sys::ProgramEntry entry{ProgramKeyOf(folder, p.name),
                                game.empty() ? p.name : p.name + L" (" + game + L")",
                                p.author,
                                folder,
                                TakeBackCommandOf(folder, p.name),
                                TakeBackProgramOf(folder),
                                date,
                                QuietTakeBackCommandOf(folder, p.name),
                                p.version,
                                p.address,
                                SizeInKiB(p)};
        keys.insert(names::upper(entry.key));
        sys::Status st = sys::writeProgramEntry(entry);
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
