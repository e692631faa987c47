// Where the game a package is made for is installed on this machine: the
// folders the destination page offers the player when asked. Each one holds
// the game's program; none is ever taken without the player's choice.
#pragma once

#include <string>
#include <vector>

// What the finder asks of the machine; the system's answers (SystemGameLookup),
// or a test's.
class GameLookup {
public:
    virtual ~GameLookup() = default;
    // A text value of the machine's settings, once for each view of the
    // registry that holds it (sys::machineTexts).
    virtual std::vector<std::wstring> machineTexts(const std::wstring& key,
                                                   const std::wstring& value) const = 0;
    virtual bool fileExists(const std::wstring& path) const = 0;
    // The game folders that the installer's installed-programs entries record.
    virtual std::vector<std::wstring> recordedFolders() const = 0;
};

const GameLookup& SystemGameLookup();

// The game's program in its folder: "MIDTOWN.exe" for mmType 1 (Midtown
// Madness), "MIDTOWN2.exe" for 2 (Midtown Madness 2); empty for any other.
std::wstring GameExeOf(int gameType);

// The folders that hold the program of the game `gameType`, each once (letter
// case and a closing "\" aside), in this order: those the game's own registry
// settings name, the game's usual folder below each of the machine's Program
// Files folders, and the recorded game folders. Only full paths count
// ("C:\..." or "\\server\..."). None for a game type without a program.
std::vector<std::wstring> FindGameFolders(int gameType, const GameLookup& lookup);
