// Files and processes for the host build: Windows paths on the virtual machine's
// drives, mapped onto host folders. Programs are not really started; they are
// recorded, as the tests want to see them.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/headless/machine.h"
#include "platform/hostpath.h"
#include "platform/system.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace headless {
Machine& machine() {
    static Machine m;
    return m;
}
}  // namespace headless

namespace sys {

namespace {

using headless::machine;

fs::path host(const std::wstring& path) {
    return fs::path(hostpath::toHost(std::wstring_view(path)));
}

wchar_t driveOf(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return static_cast<wchar_t>(towlower(path[0]));
    return 0;
}

bool unready(const std::wstring& path) {
    wchar_t d = driveOf(path);
    auto& u = machine().unready;
    return d && std::find(u.begin(), u.end(), d) != u.end();
}

Status deviceUnavailable(const std::wstring& path) {
    return Status::failure(errDeviceUnavailable,
                           L"Device unavailable: the drive of '" + path + L"' cannot be read");
}

// A failed host call in the words of the programs' error report.
Status fromErrno(int e, const std::wstring& what, const std::wstring& path) {
    switch (e) {
        case ENOENT:
            return Status::failure(errPathNotFound, what + L": path not found: '" + path + L"'");
        case EACCES:
        case EPERM:
        case EROFS:
            return Status::failure(errPermissionDenied,
                                   what + L": permission denied: '" + path + L"'");
        case ENOSPC:
            return Status::failure(errDiskFull, what + L": the disk is full: '" + path + L"'");
        default:
            return Status::failure(errPathFileAccess,
                                   what + L": path/file access error: '" + path + L"'");
    }
}

void record(const std::string& line) {
    if (machine().transcript) machine().transcript->push_back(line);
}

}  // namespace

std::wstring exeFolder() {
    return machine().exeFolder;
}

std::wstring commandLineArgs() {
    return machine().commandLine;
}

Status copyFile(const std::wstring& from, const std::wstring& to) {
    if (unready(from)) return deviceUnavailable(from);
    if (unready(to)) return deviceUnavailable(to);
    if (!fileExists(from)) {
        return Status::failure(errFileNotFound, L"File not found: '" + from + L"'");
    }
    fs::path dst = host(to);
    if (!fs::is_directory(dst.parent_path())) {
        return Status::failure(errPathNotFound, L"Path not found: '" + to + L"'");
    }
    std::error_code ec;
    fs::copy_file(host(from), dst, fs::copy_options::overwrite_existing, ec);
    if (ec) return fromErrno(ec.value(), L"Cannot copy to", to);
    return Status::success();
}

Status replaceFile(const std::wstring& from, const std::wstring& to) {
    std::error_code ec;
    fs::rename(host(from), host(to), ec);
    if (ec) return fromErrno(ec.value(), L"Cannot replace", to);
    return Status::success();
}

Status moveFile(const std::wstring& from, const std::wstring& to) {
    std::error_code ec;
    if (fs::exists(host(to), ec)) {
        return Status::failure(errFileExists, L"File already exists: '" + to + L"'");
    }
    fs::rename(host(from), host(to), ec);
    if (ec) return fromErrno(ec.value(), L"Cannot move to", to);
    return Status::success();
}

Status readFile(const std::wstring& path, std::string& bytes) {
    if (unready(path)) return deviceUnavailable(path);
    std::ifstream in(host(path), std::ios::binary);
    if (!in) return Status::failure(errFileNotFound, L"File not found: '" + path + L"'");
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return Status::success();
}

Status fileLength(const std::wstring& path, int64_t& length) {
    if (unready(path)) return deviceUnavailable(path);
    std::error_code ec;
    fs::path p = host(path);
    if (!fs::is_regular_file(p, ec)) {
        return Status::failure(errFileNotFound, L"File not found: '" + path + L"'");
    }
    length = static_cast<int64_t>(fs::file_size(p, ec));
    if (ec) return fromErrno(ec.value(), L"Cannot read the length of", path);
    return Status::success();
}

bool fileExists(const std::wstring& path) {
    std::error_code ec;
    return !unready(path) && fs::is_regular_file(host(path), ec);
}

bool folderExists(const std::wstring& path) {
    std::error_code ec;
    return !unready(path) && fs::is_directory(host(path), ec);
}

Status makeDir(const std::wstring& path) {
    if (unready(path)) return deviceUnavailable(path);
    fs::path p = host(path);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return Status::success();
    if (fs::exists(p, ec)) {
        return Status::failure(errPathFileAccess,
                               L"Cannot create the folder '" + path + L"': a file has that name");
    }
    if (!fs::is_directory(p.parent_path(), ec)) {
        return Status::failure(errPathNotFound, L"Cannot create the folder '" + path +
                                                    L"': its parent folder does not exist");
    }
    fs::create_directory(p, ec);
    if (ec) return fromErrno(ec.value(), L"Cannot create the folder", path);
    return Status::success();
}

Status deleteFile(const std::wstring& path) {
    if (!fileExists(path))
        return Status::failure(errFileNotFound, L"File not found: '" + path + L"'");
    std::error_code ec;
    fs::remove(host(path), ec);
    if (ec) return fromErrno(ec.value(), L"Cannot delete", path);
    return Status::success();
}

Status removeDir(const std::wstring& path) {
    std::error_code ec;
    fs::remove(host(path), ec);
    if (ec) return fromErrno(ec.value(), L"Cannot remove the folder", path);
    return Status::success();
}

Status startProgram(const std::wstring& path) {
    record("start " + text::toUtf8(path));
    machine().started.push_back(path);
    if (machine().failStarts) {
        std::wstring why = machine().startFailure;
        return Status::failure(errCannotStart,
                               why.empty() ? L"'" + path + L"' could not be started" : why);
    }
    if (!fileExists(path)) {
        return Status::failure(errCannotStart,
                               L"'" + path + L"' could not be started: the file does not exist");
    }
    return Status::success();
}

Status openInBrowser(const std::wstring& url) {
    record("browse " + text::toUtf8(url));
    machine().browsed.push_back(url);
    if (machine().failStarts) {
        return Status::failure(errCannotStart, L"'" + url + L"' could not be opened");
    }
    return Status::success();
}

std::wstring currentDrive() {
    return text::lower(machine().currentFolder.substr(0, 2));
}

std::wstring currentFolder() {
    return machine().currentFolder;
}

std::vector<Drive> drives() {
    std::vector<Drive> out;
    std::vector<wchar_t> letters;
    for (auto& [letter, label] : machine().labels) letters.push_back(letter);
    for (wchar_t u : machine().unready) letters.push_back(u);
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    for (wchar_t l : letters) {
        std::wstring letter{l, L':'};
        auto it = machine().labels.find(l);
        std::wstring label = it != machine().labels.end() && !it->second.empty()
                                 ? letter + L" [" + it->second + L"]"
                                 : letter;
        out.push_back({letter, label});
    }
    return out;
}

std::wstring driveFolder(const std::wstring& drive) {
    wchar_t d = driveOf(drive);
    if (d == driveOf(machine().currentFolder)) return machine().currentFolder;
    auto it = machine().driveFolders.find(d);
    if (it != machine().driveFolders.end()) return it->second;
    return std::wstring{static_cast<wchar_t>(towupper(d)), L':', L'\\'};
}

namespace {

bool lessNoCase(const std::wstring& a, const std::wstring& b) {
    return text::lower(a) < text::lower(b);
}

Status list(const std::wstring& folder, bool folders, const std::wstring& patterns,
            std::vector<std::wstring>& names) {
    names.clear();
    if (unready(folder)) return deviceUnavailable(folder);
    std::error_code ec;
    fs::directory_iterator it(host(folder), ec);
    if (ec) return Status::failure(errPathNotFound, L"Path not found: '" + folder + L"'");
    for (const fs::directory_entry& e : it) {
        std::wstring name = text::fromUtf8(e.path().filename().string());
        if (folders ? e.is_directory(ec) : e.is_regular_file(ec)) {
            if (folders || matchesPattern(name, patterns)) names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), lessNoCase);
    return Status::success();
}

bool wildcard(const wchar_t* p, const wchar_t* s) {
    if (*p == 0) return *s == 0;
    if (*p == L'*') return wildcard(p + 1, s) || (*s && wildcard(p, s + 1));
    if (*s == 0) return false;
    return (*p == L'?' || *p == *s) && wildcard(p + 1, s + 1);
}

}  // namespace

Status listFolders(const std::wstring& folder, std::vector<std::wstring>& names) {
    return list(folder, true, L"", names);
}

Status listFiles(const std::wstring& folder, const std::wstring& patterns,
                 std::vector<std::wstring>& names) {
    return list(folder, false, patterns, names);
}

bool matchesPattern(const std::wstring& name, const std::wstring& patterns) {
    std::wstring n = text::lower(name);
    std::wstring all = text::lower(patterns);
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t end = all.find(L';', pos);
        std::wstring one = text::trim(all.substr(pos, end == std::wstring::npos ? end : end - pos));
        if (!one.empty() && (one == L"*.*" ? true : wildcard(one.c_str(), n.c_str()))) return true;
        if (end == std::wstring::npos) break;
        pos = end + 1;
    }
    return false;
}

}  // namespace sys
