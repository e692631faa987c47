// The drive table of the host build: each mapped drive letter stands for one host
// folder; Windows paths on it become host paths below that folder.
#include "platform/hostpath.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "platform/text.h"

namespace hostpath {
namespace {

std::map<wchar_t, std::string>& drives() {
    static std::map<wchar_t, std::string> table;
    return table;
}

wchar_t driveKey(wchar_t letter) {
    return letter >= L'a' && letter <= L'z' ? static_cast<wchar_t>(letter - L'a' + L'A') : letter;
}

bool isLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

}  // namespace

void mapDrive(wchar_t letter, std::string root) {
    // A root given with a trailing separator would double it on every join.
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    drives()[driveKey(letter)] = std::move(root);
}

void clearDrives() {
    drives().clear();
}

std::string driveRoot(wchar_t letter) {
    auto found = drives().find(driveKey(letter));
    return found == drives().end() ? std::string() : found->second;
}

std::string toHost(std::wstring_view windowsPath) {
    std::string prefix;
    if (windowsPath.size() >= 2 && isLetter(windowsPath[0]) && windowsPath[1] == L':') {
        prefix = driveRoot(windowsPath[0]);
        if (prefix.empty()) {
            // A folder no host has, so that every access fails as on a missing drive.
            prefix = "/nonexistent-quillet-drive-";
            prefix += static_cast<char>(driveKey(windowsPath[0]) - L'A' + 'a');
        }
        windowsPath.remove_prefix(2);
        // "X:name" is relative to the drive's current folder, which is its root here.
        if (!windowsPath.empty() && windowsPath[0] != L'\\' && windowsPath[0] != L'/') {
            prefix += '/';
        }
    }
    std::string rest = text::toUtf8(windowsPath);
    for (char& c : rest) {
        if (c == '\\') c = '/';
    }
    return prefix + rest;
}

std::wstring toWindows(const std::string& hostPath) {
    std::string rest = hostPath;
    wchar_t letter = 0;
    size_t best = 0;
    for (const auto& [drive, mapped] : drives()) {
        // The folder as the host resolves it, as a real path is.
        std::error_code ec;
        std::string root = std::filesystem::weakly_canonical(mapped, ec).string();
        if (ec) root = mapped;
        if (root.size() > best && hostPath.rfind(root, 0) == 0 &&
            (hostPath.size() == root.size() || hostPath[root.size()] == '/')) {
            letter = drive;
            best = root.size();
        }
    }
    if (letter) rest = hostPath.substr(best);
    std::wstring path = text::fromUtf8(rest);
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    if (!letter) return path;
    return std::wstring{letter, L':'} + (path.empty() ? L"\\" : path);
}

}  // namespace hostpath
