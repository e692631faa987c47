#include "setup/engine/GameFinder.h"

#include <algorithm>

#include "platform/names.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/engine/ProgramEntries.h"

namespace {

// Where the games' own installers leave their folder in the machine's
// settings, by mmType. The one place to correct when an installer is found to
// write elsewhere.
struct GameSetting {
    int game;
    const wchar_t* key;
    const wchar_t* value;
};
constexpr GameSetting GameSettings[] = {
    {1, L"SOFTWARE\\Microsoft\\Microsoft Games\\Midtown Madness\\1.0", L"InstallationDirectory"},
    {1, L"SOFTWARE\\Microsoft\\DirectPlay\\Applications\\Midtown Madness", L"Path"},
    {1, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MIDTOWN.EXE", L"Path"},
    {2, L"SOFTWARE\\Microsoft\\Microsoft Games\\Midtown Madness 2\\1.0", L"InstallationDirectory"},
    {2, L"SOFTWARE\\Microsoft\\DirectPlay\\Applications\\Midtown Madness 2", L"Path"},
    {2, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MIDTOWN2.EXE", L"Path"},
};

// The Program Files folders as Windows records them: in the 32-bit view
// ProgramFilesDir is the 32-bit programs' folder, in the 64-bit view the
// 64-bit programs'.
constexpr const wchar_t* WindowsKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const wchar_t* ProgramFilesValues[] = {L"ProgramFilesDir", L"ProgramFilesDir (x86)"};

// A folder as a setting gives it, without blanks or quotes around it and
// without a closing "\" (but at a drive's root); empty when it is no full path.
std::wstring FullFolder(const std::wstring& text) {
    std::wstring f = text::trim(text);
    if (f.size() >= 2 && f.front() == L'"' && f.back() == L'"') f = f.substr(1, f.size() - 2);
    while (f.size() > 3 && f.back() == L'\\') f.pop_back();
    const bool drive = f.size() >= 3 && f[1] == L':' && f[2] == L'\\' &&
                       ((f[0] >= L'A' && f[0] <= L'Z') || (f[0] >= L'a' && f[0] <= L'z'));
    const bool share = f.size() > 2 && f[0] == L'\\' && f[1] == L'\\';
    return drive || share ? f : L"";
}

class SystemLookup : public GameLookup {
public:
    std::vector<std::wstring> machineTexts(const std::wstring& key,
                                           const std::wstring& value) const override {
        return sys::machineTexts(key, value);
    }
    bool fileExists(const std::wstring& path) const override { return sys::fileExists(path); }
    std::vector<std::wstring> recordedFolders() const override { return RecordedGameFolders(); }
};

}  // namespace

const GameLookup& SystemGameLookup() {
    static const SystemLookup lookup;
    return lookup;
}

std::wstring GameExeOf(int gameType) {
    if (gameType == 1) return L"MIDTOWN.exe";
    if (gameType == 2) return L"MIDTOWN2.exe";
    return L"";
}

std::vector<std::wstring> FindGameFolders(int gameType, const GameLookup& lookup) {
    const std::wstring exe = GameExeOf(gameType);
    if (exe.empty()) return {};
    std::vector<std::wstring> candidates;
    for (const GameSetting& s : GameSettings) {
        if (s.game != gameType) continue;
        for (const std::wstring& t : lookup.machineTexts(s.key, s.value)) candidates.push_back(t);
    }
    const wchar_t* usual = gameType == 1 ? L"\\Microsoft Games\\Midtown Madness"
                                         : L"\\Microsoft Games\\Midtown Madness 2";
    for (const wchar_t* value : ProgramFilesValues) {
        for (const std::wstring& t : lookup.machineTexts(WindowsKey, value)) {
            std::wstring programFiles = FullFolder(t);
            if (programFiles.empty()) continue;
            candidates.push_back(programFiles + (programFiles.back() == L'\\' ? usual + 1 : usual));
        }
    }
    for (const std::wstring& f : lookup.recordedFolders()) candidates.push_back(f);

    std::vector<std::wstring> found;
    for (const std::wstring& c : candidates) {
        const std::wstring folder = FullFolder(c);
        if (folder.empty() || std::any_of(found.begin(), found.end(), [&](const std::wstring& f) {
                return names::same(f, folder);
            })) {
            continue;
        }
        const bool root = folder.back() == L'\\';
        if (lookup.fileExists(folder + (root ? L"" : L"\\") + exe)) found.push_back(folder);
    }
    return found;
}
