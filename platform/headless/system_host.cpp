// Files and processes for the host build: Windows paths on the virtual machine's
// drives, mapped onto host folders. Programs are not really started; they are
// recorded, as the tests want to see them.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <system_error>

#include "platform/headless/machine.h"
#include "platform/hostpath.h"
#include "platform/names.h"
#include "platform/programs.h"
#include "platform/system.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace headless {
Machine& machine() {
    // Made on first use and kept for the whole process. A session resets it by assigning to it, so
    // references to it stay valid.
    static Machine m;
    return m;
}

namespace {

// How a lock file is known among the held ones.
std::string lockKey(const std::wstring& lockFile) {
    // Normalised by its text, so that two spellings of one path, with "." or ".." in them, give
    // the same key. Links are not resolved.
    return fs::path(hostpath::toHost(std::wstring_view(lockFile))).lexically_normal().string();
}

}  // namespace

void holdLockElsewhere(const std::wstring& lockFile) {
    std::string key = lockKey(lockFile);
    // Append mode makes a missing file and leaves the content of an existing one alone. The stream
    // closes at once: the lock itself is the key in lockFiles, not an open handle.
    std::ofstream(key, std::ios::app);
    machine().lockFiles.insert(key);
}

void releaseLockElsewhere(const std::wstring& lockFile) {
    std::string key = lockKey(lockFile);
    machine().lockFiles.erase(key);
    std::error_code ec;
    // The error is dropped, as a file that is already gone is what was wanted.
    fs::remove(key, ec);
}

}  // namespace headless

namespace sys {

namespace {

using headless::machine;

fs::path host(const std::wstring& path) {
    return fs::path(hostpath::toHost(std::wstring_view(path)));
}

wchar_t driveOf(const std::wstring& path) {
    // Lowered to match the letters in the machine's `unready` and `labels`.
    if (path.size() >= 2 && path[1] == L':') return static_cast<wchar_t>(towlower(path[0]));
    // 0 stands for a path without a drive letter, which unready then never matches.
    return 0;
}

bool unready(const std::wstring& path) {
    wchar_t d = driveOf(path);
    auto& u = machine().unready;
    return d && std::find(u.begin(), u.end(), d) != u.end();
}

Status deviceUnavailable(const std::wstring& path) {
    return Status::failure(errDeviceUnavailable, text::join({L"Device unavailable: the drive of '",
                                                             path, L"' cannot be read"}));
}

// A failed host call in the words of the programs' error report.
Status fromErrno(int e, const std::wstring& what, const std::wstring& path) {
    switch (e) {
        case ENOENT:
            return Status::failure(errPathNotFound,
                                   text::join({what, L": path not found: '", path, L"'"}),
                                   L"Path not found");
        case EACCES:
        case EPERM:
        case EROFS:
            return Status::failure(errPermissionDenied,
                                   text::join({what, L": permission denied: '", path, L"'"}),
                                   L"Permission denied");
        case ENOSPC:
            return Status::failure(errDiskFull,
                                   text::join({what, L": the disk is full: '", path, L"'"}),
                                   L"The disk is full");
        default:
            return Status::failure(errPathFileAccess,
                                   text::join({what, L": path/file access error: '", path, L"'"}),
                                   L"Path/File access error");
    }
}

void record(const std::string& line) {
    // Without a live session there is no transcript and the line is dropped.
    if (machine().transcript) machine().transcript->push_back(line);
}

// One change to the disk, counted by the tests' seam (machine.h): it fails with
// `failure` at its number (the first fault's or the second's), the program is
// killed right after it at its own, and the test's watch looks at the disk after it.
// Changes are made one at a time, whichever thread makes them.
std::mutex changeLock;

// A removal or a move may be `ignorable`: the seam's `ignoreAt` skips it.
template <class Body>
Status change(const Status& failure, Body body, bool ignorable = false) {
    // Carried out of the locked block, so that it can run once the lock is let go.
    std::function<void()> act;
    Status st;
    {
        // Held over the count, the body and the watch, so the numbers match the order of the
        // changes on the disk. The mutex is not recursive: neither a body nor a watch may call a
        // function that makes a change.
        std::lock_guard<std::mutex> hold(changeLock);
        headless::Faults& f = machine().faults;
        // Tested before counting, so after a kill no thread adds to the count or touches the disk.
        if (f.killed) throw headless::Killed{};
        // The first change is number 1, which is why 0 in a fault means that it never strikes.
        long number = ++f.changes;
        if (number == f.failAt || number == f.failAgainAt) {
            // The body is not run: whatever the disk held before this change stays as it was.
            st = failure;
        } else if (number == f.ignoreAt && ignorable) {
            // st keeps its initial value, which the caller sees as success although nothing was
            // done.
            f.ignored = true;
        } else {
            st = body();
            // The body has run by now, so the change that kills the program is on the disk when
            // Killed unwinds.
            if (number == f.stopAfter) {
                f.killed = true;
                throw headless::Killed{};
            }
            // Moved out of the faults, so it runs once.
            if (number == f.actAt) act = std::move(f.act);
        }
        // Runs after a failed or ignored change too, still under the lock, so the disk cannot
        // change while it looks.
        if (f.watch) f.watch();
    }
    // Outside the lock: what acts may change the disk through this layer too.
    if (act) act();
    return st;
}

Status diskFull(const std::wstring& path) {
    return Status::failure(errDiskFull, text::join({L"Disk full: '", path, L"'"}),
                           L"The disk is full");
}

Status accessDenied(const std::wstring& path) {
    return Status::failure(errPermissionDenied, text::join({L"Permission denied: '", path, L"'"}),
                           L"Permission denied");
}

// Read-only as Windows has it: kept in the owner's write permission, and
// enforced here, since the tests may run as root, whom Linux lets write anyway.
bool readOnly(const fs::path& p) {
    std::error_code ec;
    fs::file_status st = fs::status(p, ec);
    // A file whose status cannot be read, such as a missing one, counts as not read-only.
    return !ec && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

void setReadOnly(const fs::path& p, bool on, std::error_code& ec) {
    // Only the owner's write bit is added or taken away; the other permissions stay as they are.
    fs::permissions(p, fs::perms::owner_write,
                    on ? fs::perm_options::remove : fs::perm_options::add, ec);
}

uint32_t attributesOf(const fs::path& p) {
    std::error_code ec;
    const uint32_t link = fs::is_symlink(p, ec) ? attrLink : 0u;
    // is_directory looks through a link, so a link to a folder is reported as both folder and
    // link, whatever windowsLinks says.
    if (fs::is_directory(p, ec)) return attrFolder | link;
    // Tested before the read-only bit, which would be that of the link's target and not of the
    // link.
    if (link && machine().windowsLinks) return attrArchive | link;
    return attrArchive | (readOnly(p) ? attrReadOnly : 0u);
}

// What a delete or a move of `p` acts on: under Wine what a link leads to, on
// Windows the link itself.
fs::path followed(const fs::path& p) {
    std::error_code ec;
    if (machine().windowsLinks || !fs::is_symlink(p, ec)) return p;
    fs::path real = fs::canonical(p, ec);
    // The target of a broken link cannot be resolved, so the link itself is acted on.
    return ec ? p : real;
}

// Writes `bytes` to `to` as two changes, the first half and the rest, so that
// a full disk or a kill between them leaves the first half behind.
Status writeInHalves(const std::wstring& to, const std::string& bytes) {
    fs::path dst = host(to);
    // Rounded down: 5 bytes go as 2 and 3. With 0 or 1 byte the first change just makes an empty
    // file, and there are still two changes to count.
    size_t half = bytes.size() / 2;
    Status st = change(diskFull(to), [&] {
        std::ofstream out(dst, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(half));
        return out ? Status::success() : fromErrno(errno, L"Cannot write", to);
    });
    // A first half that failed ends the write, so the second change is then not counted.
    if (!st.ok()) return st;
    return change(diskFull(to), [&] {
        // Opened anew to append, so the rest goes behind the first half that is already in the
        // file.
        std::ofstream out(dst, std::ios::binary | std::ios::app);
        out.write(bytes.data() + half, static_cast<std::streamsize>(bytes.size() - half));
        // Pushes the bytes out of the stream's buffer, so a write error shows in the state tested
        // next.
        out.flush();
        return out ? Status::success() : fromErrno(errno, L"Cannot write", to);
    });
}

bool listed(const std::vector<std::wstring>& paths, const std::wstring& path) {
    for (const std::wstring& h : paths) {
        if (names::same(h, path)) return true;
    }
    return false;
}

// Whether another program holds `path` open without sharing (machine.h), and
// without sharing it even with readers.
bool held(const std::wstring& path) {
    return listed(machine().held, path) || listed(machine().heldFromReaders, path);
}
bool heldFromReaders(const std::wstring& path) {
    return listed(machine().heldFromReaders, path);
}

Status sharingViolation(const std::wstring& path) {
    return Status::failure(errPermissionDenied,
                           text::join({L"Permission denied: '", path, L"' (Sharing violation)"}),
                           L"Sharing violation");
}

// Whether `path` may be opened to be read.
Status readable(const std::wstring& path) {
    if (unready(path)) return deviceUnavailable(path);
    if (heldFromReaders(path)) return sharingViolation(path);
    return Status::success();
}

// Whether `to` may be written: its folder exists and it is no read-only file.
Status writable(const std::wstring& to) {
    if (unready(to)) return deviceUnavailable(to);
    fs::path dst = host(to);
    if (!fs::is_directory(dst.parent_path())) {
        return Status::failure(errPathNotFound, text::join({L"Path not found: '", to, L"'"}));
    }
    std::error_code ec;
    if (fs::is_directory(dst, ec)) {
        return Status::failure(errPathFileAccess,
                               text::join({L"Path/File access error: '", to, L"'"}));
    }
    if (fs::exists(dst, ec) && readOnly(dst)) return accessDenied(to);
    return Status::success();
}

}  // namespace

std::wstring exePath() {
    return text::join({machine().exeFolder, L"\\", machine().exeName});
}

std::wstring localTime() {
    return machine().localTime;
}

std::wstring exeFolder() {
    return machine().exeFolder;
}

std::wstring commandLineArgs() {
    return machine().commandLine;
}

Status runFromCopy(std::optional<int>& handedBack) {
    headless::Machine& m = machine();
    handedBack.reset();
    if (!m.copyExitCode) {
        return Status::failure(errCannotStart,
                               text::join({L"Could not start a copy of '", exePath(), L"'"}));
    }
    ++m.copiesRun;
    if (!m.copyEndsWithoutCode) handedBack = *m.copyExitCode;
    return Status::success();
}

std::wstring copiesFolder() {
    return machine().copiesFolder;
}

std::wstring starterPath() {
    return machine().starter;
}

void removeAfterStarter(const std::wstring& path) {
    // Dropped unless the program runs as a copy, since endAsCopy would otherwise have no starter
    // to wait for.
    if (!machine().starter.empty()) machine().afterStarter.push_back(path);
}

// Called by the session when the program has ended, not by a kill or a failed run. The exit code
// plays no part here.
void endAsCopy(int) {
    headless::Machine& m = machine();
    if (m.starter.empty()) return;
    // The starter has ended: the system no longer holds its file.
    std::erase_if(m.held, [&](const std::wstring& h) { return names::same(h, m.starter); });
    for (const std::wstring& path : m.afterStarter) {
        // The folder goes only after its file did, and only if it is empty by then; the result is
        // not looked at, so a folder with other files in it simply stays. These removals are
        // counted as changes like the program's own.
        if (deleteFile(path).ok()) removeDir(path.substr(0, path.find_last_of(L'\\')));
    }
    m.afterStarter.clear();
}

// A copy as two changes (writeInHalves), after the checks Windows makes first.
Status copyDurably(const std::wstring& from, const std::wstring& to, const Span& span,
                   const BytesWritten& written) {
    if (unready(from)) return deviceUnavailable(from);
    if (!fileExists(from)) {
        return Status::failure(errFileNotFound, text::join({L"File not found: '", from, L"'"}));
    }
    Status st = writable(to);
    if (!st.ok()) return st;
    std::string bytes;
    st = readFile(from, bytes);
    if (!st.ok()) return st;
    if (span.offset > 0 || span.length >= 0) {
        uint64_t size = bytes.size(), offset = static_cast<uint64_t>(span.offset);
        if (offset > size ||
            (span.length >= 0 && static_cast<uint64_t>(span.length) > size - offset)) {
            return Status::failure(errPastEnd,
                                   text::join({L"Input past end of file: '", from, L"'"}));
        }
        bytes = bytes.substr(
            offset, span.length >= 0 ? static_cast<size_t>(span.length) : std::string::npos);
    }
    st = writeInHalves(to, bytes);
    if (st.ok() && written) written(bytes.data(), bytes.size());
    if (!st.ok()) {
        // What was written of the copy goes with it.
        change(st, [&] {
            std::error_code ec;
            fs::remove(host(to), ec);
            return Status::success();
        });
    }
    return st;
}

Status writeFileDurably(const std::wstring& path, const std::string& bytes) {
    Status st = writable(path);
    if (!st.ok()) return st;
    // Unlike copyDurably this leaves a first half in place when the second fails, so the caller
    // has to deal with the remains.
    return writeInHalves(path, bytes);
}

// Each write of the file is one change; the file is opened anew for each, so
// that a kill leaves on the disk exactly what the changes before it wrote.
struct FileWriter::Open {
    std::wstring path;
    // The mode decides what happens to the old content: trunc empties the file, app writes behind
    // its end, and in with out overwrites from the offset on.
    Status add(std::string_view bytes, std::ios::openmode mode, uint64_t offset = 0) {
        return change(diskFull(path), [&] {
            std::fstream out(host(path), std::ios::binary | mode);
            // Only writeAt opens with `in`; the other modes take no heed of the offset.
            if (mode & std::ios::in) out.seekp(static_cast<std::streamoff>(offset));
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // A write error may show only when the buffer is emptied, so this comes before the
            // stream is tested.
            out.flush();
            return out ? Status::success() : fromErrno(errno, L"Cannot write", path);
        });
    }
};

FileWriter::FileWriter() = default;
// Defined here and not in the header, because destroying open_ needs the full type of Open.
FileWriter::~FileWriter() = default;

Status FileWriter::create(const std::wstring& path) {
    // Lets go of any earlier file first, so a failed create leaves the writer without a file and
    // not with the old one.
    open_.reset();
    Status st = writable(path);
    if (!st.ok()) return st;
    auto open = std::make_unique<Open>(Open{path});
    // An empty write, made to create or empty the file at once. It is a change of its own, so a
    // fault can strike it before any bytes are written.
    st = open->add({}, std::ios::out | std::ios::trunc);
    // Kept only after success; write, writeAt and writeFile use open_ without testing it, so they
    // may be called only after a create or append that succeeded.
    if (st.ok()) open_ = std::move(open);
    return st;
}

Status FileWriter::append(const std::wstring& path) {
    open_.reset();
    Status st = writable(path);
    if (!st.ok()) return st;
    auto open = std::make_unique<Open>(Open{path});
    // Makes a missing file and keeps the content of an existing one; this too is a counted change
    // although it writes no bytes.
    st = open->add({}, std::ios::out | std::ios::app);
    if (st.ok()) open_ = std::move(open);
    return st;
}

Status FileWriter::write(std::string_view bytes) {
    // Every call goes to the end of the file, also after a writeAt further up.
    return open_->add(bytes, std::ios::out | std::ios::app);
}

Status FileWriter::writeFile(const std::wstring& from, const BytesWritten& written) {
    if (unready(from)) return deviceUnavailable(from);
    if (!fileExists(from)) {
        return Status::failure(errFileNotFound, text::join({L"File not found: '", from, L"'"}));
    }
    std::string bytes;
    Status st = readFile(from, bytes);
    if (st.ok()) st = write(bytes);
    if (st.ok() && written) written(bytes.data(), bytes.size());
    return st;
}

Status FileWriter::writeAt(uint64_t offset, std::string_view bytes) {
    // Opening with `in` as well keeps the old content, which `out` alone would empty.
    return open_->add(bytes, std::ios::in | std::ios::out, offset);
}

Status FileWriter::finish() {
    // Each write was flushed and its file closed when it was made, so nothing is left here that
    // could fail.
    open_.reset();
    return Status::success();
}

void consoleLine(const std::wstring& line, bool error) {
    machine().console.push_back({error, line});
}

Status replaceFile(const std::wstring& from, const std::wstring& to) {
    // Tested outside change(), so a sharing violation does not count as a change. When both files
    // are held, the source is the one named.
    if (held(from) || held(to)) return sharingViolation(held(from) ? from : to);
    return change(
        accessDenied(to),
        [&] {
            // rename needs write permission on the folder and not on the file, so the host would
            // replace a read-only target without a word.
            if (readOnly(host(to))) return accessDenied(to);
            std::error_code ec;
            // Only the source is followed: a link at `to` is replaced itself, while the file it
            // leads to stays.
            fs::rename(followed(host(from)), host(to), ec);
            if (ec) return fromErrno(ec.value(), L"Cannot replace", to);
            return Status::success();
        },
        true);
}

Status moveFile(const std::wstring& from, const std::wstring& to) {
    if (held(from)) return sharingViolation(from);
    return change(
        accessDenied(to),
        [&] {
            std::error_code ec;
            if (fs::exists(host(to), ec)) {
                return Status::failure(errFileExists,
                                       text::join({L"File already exists: '", to, L"'"}));
            }
            fs::rename(followed(host(from)), host(to), ec);
            if (ec) return fromErrno(ec.value(), L"Cannot move to", to);
            return Status::success();
        },
        true);
}

Status linkFile(const std::wstring& existing, const std::wstring& link) {
    if (!fileExists(existing)) {
        return Status::failure(errFileNotFound, text::join({L"File not found: '", existing, L"'"}));
    }
    if (machine().noHardLinks) {
        return Status::failure(errUnsupported, text::join({L"The volume of '", existing,
                                                           L"' cannot give it a second name"}));
    }
    return change(accessDenied(link), [&] {
        std::error_code ec;
        if (fs::exists(host(link), ec) || fs::is_symlink(host(link), ec)) {
            return Status::failure(errFileExists,
                                   text::join({L"File already exists: '", link, L"'"}));
        }
        fs::create_hard_link(followed(host(existing)), host(link), ec);
        if (ec) return fromErrno(ec.value(), L"Cannot link", link);
        return Status::success();
    });
}

Status realPath(const std::wstring& path, std::wstring& real, bool asRemoval) {
    if (unready(path)) return deviceUnavailable(path);
    if (asRemoval && held(path)) return sharingViolation(path);
    std::error_code ec;
    fs::path p = fs::canonical(host(path), ec);
    if (ec) return Status::failure(errPathNotFound, text::join({L"Path not found: '", path, L"'"}));
    real = hostpath::toWindows(p.string());
    return Status::success();
}

Status readFile(const std::wstring& path, std::string& bytes) {
    if (Status st = readable(path); !st.ok()) return st;
    std::ifstream in(host(path), std::ios::binary);
    if (!in)
        return Status::failure(errFileNotFound, text::join({L"File not found: '", path, L"'"}));
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return Status::success();
}

Status readFileStart(const std::wstring& path, size_t maxBytes, std::string& bytes,
                     int64_t& length) {
    if (Status st = readable(path); !st.ok()) return st;
    std::error_code ec;
    fs::path p = host(path);
    std::ifstream in(p, std::ios::binary);
    uintmax_t size = fs::file_size(p, ec);
    if (!in || ec)
        return Status::failure(errFileNotFound, text::join({L"File not found: '", path, L"'"}));
    bytes.assign(static_cast<size_t>(std::min<uintmax_t>(size, maxBytes)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    length = static_cast<int64_t>(size);
    return Status::success();
}

Status fileLength(const std::wstring& path, int64_t& length) {
    if (unready(path)) return deviceUnavailable(path);
    std::error_code ec;
    fs::path p = host(path);
    if (!fs::is_regular_file(p, ec)) {
        return Status::failure(errFileNotFound, text::join({L"File not found: '", path, L"'"}));
    }
    length = static_cast<int64_t>(fs::file_size(p, ec));
    if (ec) return fromErrno(ec.value(), L"Cannot read the length of", path);
    return Status::success();
}

struct OpenFile::Held {
    std::wstring path;
    // Mutable because read is const for the caller, yet moves the stream's position and changes
    // its state.
    mutable std::ifstream in;
    // The size when the file was opened; read checks its bounds against this and not against the
    // present size.
    int64_t length = 0;
};

OpenFile::OpenFile() = default;
OpenFile::~OpenFile() = default;

Status OpenFile::open(const std::wstring& path) {
    Status st = readable(path);
    if (!st.ok()) return st;
    auto held = std::make_unique<Held>();
    held->path = path;
    st = fileLength(path, held->length);
    if (!st.ok()) return st;
    held->in.open(host(path), std::ios::binary);
    if (!held->in)
        return Status::failure(errFileNotFound, text::join({L"File not found: '", path, L"'"}));
    held_ = std::move(held);
    return Status::success();
}

int64_t OpenFile::length() const {
    // 0 before a file is open; read has no such test and needs an open that succeeded.
    return held_ ? held_->length : 0;
}

Status OpenFile::read(int64_t offset, size_t size, std::string& bytes) const {
    bytes.clear();
    if (offset < 0 || offset > held_->length ||
        size > static_cast<uint64_t>(held_->length - offset)) {
        return Status::failure(errPastEnd,
                               text::join({L"Input past end of file: '", held_->path, L"'"}));
    }
    bytes.resize(size);
    held_->in.clear();
    held_->in.seekg(offset);
    held_->in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<size_t>(held_->in.gcount()) != size) {
        bytes.clear();  // the file was cut since it was opened
        return Status::failure(errPastEnd,
                               text::join({L"Input past end of file: '", held_->path, L"'"}));
    }
    return Status::success();
}

Status fileInfo(const std::wstring& path, FileInfo& info) {
    Status st = fileLength(path, info.length);
    // The length is asked for first and fails for folders and missing files, so the attributes are
    // set only for a regular file.
    if (st.ok()) info.attributes = attributesOf(host(path));
    return st;
}

Status setAttributes(const std::wstring& path, uint32_t attributes) {
    return change(accessDenied(path), [&] {
        std::error_code ec;
        fs::path p = host(path);
        if (!fs::exists(p, ec)) {
            return Status::failure(errFileNotFound, text::join({L"File not found: '", path, L"'"}));
        }
        setReadOnly(p, (attributes & attrReadOnly) != 0, ec);
        if (ec) return fromErrno(ec.value(), L"Cannot change the attributes of", path);
        return Status::success();
    });
}

Status listEntries(const std::wstring& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    if (unready(folder)) return deviceUnavailable(folder);
    std::error_code ec;
    fs::directory_iterator it(host(folder), ec);
    if (ec)
        return Status::failure(errPathNotFound, text::join({L"Path not found: '", folder, L"'"}));
    for (const fs::directory_entry& e : it) {
        entries.push_back(
            {text::fromUtf8(e.path().filename().string()), L"", attributesOf(e.path())});
    }
    return Status::success();
}

bool fileExists(const std::wstring& path) {
    std::error_code ec;
    // Looks through links, so a link to a file counts and a broken one does not. An unready drive
    // has no files, whatever lies in its host folder.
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
    // Windows' ERROR_ALREADY_EXISTS, as for a folder made where a file is.
    if (fs::exists(p, ec)) {
        return Status::failure(errFileExists, text::join({L"Cannot create the folder '", path,
                                                          L"': a file has that name"}));
    }
    if (!fs::is_directory(p.parent_path(), ec)) {
        return Status::failure(errPathNotFound,
                               text::join({L"Cannot create the folder '", path,
                                           L"': its parent folder does not exist"}));
    }
    return change(diskFull(path), [&] {
        fs::create_directory(p, ec);
        if (ec) return fromErrno(ec.value(), L"Cannot create the folder", path);
        return Status::success();
    });
}

Status deleteFile(const std::wstring& path) {
    if (!fileExists(path))
        return Status::failure(errFileNotFound, text::join({L"File not found: '", path, L"'"}));
    if (held(path)) return sharingViolation(path);
    return change(
        accessDenied(path),
        [&] {
            if (readOnly(host(path))) return accessDenied(path);
            std::error_code ec;
            fs::remove(followed(host(path)), ec);
            if (ec) return fromErrno(ec.value(), L"Cannot delete", path);
            return Status::success();
        },
        true);
}

Status removeDir(const std::wstring& path) {
    return change(
        accessDenied(path),
        [&] {
            std::error_code ec;
            fs::path p = host(path);
            if (!fs::is_directory(p, ec)) {
                return Status::failure(errPathNotFound,
                                       text::join({L"Path not found: '", path, L"'"}));
            }
            fs::remove(followed(p), ec);
            if (ec) return fromErrno(ec.value(), L"Cannot remove the folder", path);
            return Status::success();
        },
        true);
}

// The lock files held open are the machine's (lockFiles); a lock file that this
// lock made goes when it lets go, as the system removes it when the process ends
// (also when it is killed, which unwinds to the lock). Only making the file is a
// change of the program's.
struct FolderLock::Held {
    std::wstring lockFile;
    std::string key;
    // Whether this lock created the file. One that was there before stays when the lock is let go.
    bool made;
};

FolderLock::FolderLock() = default;

FolderLock::~FolderLock() {
    if (!held_) return;
    // Only the object that holds the lock has held_ set, so a lock that was refused cannot free
    // another's key here.
    machine().lockFiles.erase(held_->key);
    if (held_->made) {
        std::error_code ec;
        // Removed directly and not through change(), which would throw once the program is killed,
        // and this destructor also runs while Killed unwinds.
        fs::remove(held_->key, ec);
    }
    record("unlock " + text::toUtf8(held_->lockFile));
}

Status FolderLock::take(const std::wstring& lockFile) {
    if (held_) return Status::success();
    if (unready(lockFile)) return deviceUnavailable(lockFile);
    std::string key = headless::lockKey(lockFile);
    if (machine().lockFiles.count(key)) {
        return Status::failure(
            errFileAlreadyOpen,
            text::join({L"File already open: '", lockFile, L"' is held by another program"}),
            L"File already open");
    }
    fs::path p = key;
    std::error_code ec;
    if (fs::is_directory(p, ec)) return accessDenied(lockFile);
    auto hold = [&](bool made) {
        held_ = std::make_unique<Held>(Held{lockFile, key, made});
        machine().lockFiles.insert(key);
    };
    if (fs::exists(p, ec)) {
        hold(false);
    } else {
        if (!fs::is_directory(p.parent_path(), ec)) {
            return Status::failure(errPathNotFound,
                                   text::join({L"Path not found: '", lockFile, L"'"}),
                                   L"Path not found");
        }
        Status st = change(accessDenied(lockFile), [&] {
            std::ofstream out(p, std::ios::binary);
            if (!out) return fromErrno(errno, L"Cannot create", lockFile);
            hold(true);
            return Status::success();
        });
        if (!st.ok()) return st;
    }
    record("lock " + text::toUtf8(lockFile));
    return Status::success();
}

Status startProgram(const std::wstring& path) {
    record("start " + text::toUtf8(path));
    machine().started.push_back(path);
    if (machine().failStarts) {
        std::wstring why = machine().startFailure;
        if (why.empty()) why = L"the system did not start it";
        return Status::failure(errCannotStart,
                               text::join({L"'", path, L"' could not be started: ", why}), why);
    }
    if (!fileExists(path)) {
        return Status::failure(
            errCannotStart,
            text::join({L"'", path, L"' could not be started: the file is not there"}),
            L"the file is not there");
    }
    return Status::success();
}

Status openInBrowser(const std::wstring& url) {
    record("browse " + text::toUtf8(url));
    machine().browsed.push_back(url);
    if (machine().failStarts) {
        return Status::failure(errCannotStart, text::join({L"'", url, L"' could not be opened"}));
    }
    return Status::success();
}

namespace {

Status entryRefused(const wchar_t* doing, const std::wstring& key) {
    return Status::failure(
        errPermissionDenied,
        text::join({L"Permission denied: ", doing, L" the installed-programs entry '", key, L"'"}),
        L"Permission denied");
}

}  // namespace

// The list is the machine's (machine.h); each write and each removal of an entry
// that is there is one change.
Status writeProgramEntry(const ProgramEntry& entry) {
    // Checked first, so a bad key gets its own error even when the list is locked.
    Status st = programs::checkKey(entry.key);
    if (!st.ok()) return st;
    const Status refused = entryRefused(L"writing", entry.key);
    // A locked list is refused before the change, so it does not use up a number; the same status
    // serves a fault that strikes the change.
    if (machine().programsLocked) return refused;
    return change(refused, [&] {
        // Inserts the entry only if no key with the same capitals is there; otherwise `at` points
        // to the old entry, which is left as it was.
        auto [at, made] = machine().programs.try_emplace(names::upper(entry.key), entry);
        if (!made) {
            // The key keeps the spelling it was made with.
            std::wstring key = std::move(at->second.key);
            // The old key was moved out above because this assignment overwrites it.
            at->second = entry;
            at->second.key = std::move(key);
        }
        return Status::success();
    });
}

Status removeProgramEntry(const std::wstring& key) {
    Status st = programs::checkKey(key);
    if (!st.ok()) return st;
    auto& list = machine().programs;
    // An entry that is not there counts as removed: success without a change, even on a locked
    // list.
    if (list.find(names::upper(key)) == list.end()) return Status::success();
    const Status refused = entryRefused(L"removing", key);
    if (machine().programsLocked) return refused;
    return change(refused, [&] {
        list.erase(names::upper(key));
        return Status::success();
    });
}

Status programEntries(const std::wstring& prefix, std::vector<ProgramEntry>& out) {
    out.clear();
    const std::wstring start = names::upper(prefix);
    // In the order of the keys in capitals, which is names::less's.
    for (const auto& [key, entry] : machine().programs) {
        // Both sides are in capitals, so letter case plays no part. An empty prefix matches every
        // entry, and a key shorter than the prefix none.
        if (key.compare(0, start.size(), start) == 0) out.push_back(entry);
    }
    return Status::success();
}

std::vector<std::wstring> machineTexts(const std::wstring& key, const std::wstring& value) {
    auto found = machine().settings.find({names::upper(key), names::upper(value)});
    return found == machine().settings.end() ? std::vector<std::wstring>{} : found->second;
}

std::wstring currentDrive() {
    // The drive letter and its colon in lower case: "C:\Games" gives "c:".
    return text::lower(machine().currentFolder.substr(0, 2));
}

std::wstring currentFolder() {
    return machine().currentFolder;
}

std::wstring windowsFolder() {
    return machine().windowsFolder;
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
                                 ? text::join({letter, L" [", it->second, L"]"})
                                 : letter;
        out.push_back({letter, label});
    }
    return out;
}

std::wstring driveFolder(const std::wstring& drive) {
    wchar_t d = driveOf(drive);
    // The current folder answers for its own drive, even if driveFolders has an entry for that
    // letter.
    if (d == driveOf(machine().currentFolder)) return machine().currentFolder;
    auto it = machine().driveFolders.find(d);
    if (it != machine().driveFolders.end()) return it->second;
    // A drive without a folder of its own stands at its root, with the letter in capitals.
    return std::wstring{static_cast<wchar_t>(towupper(d)), L':', L'\\'};
}

namespace {

Status list(const std::wstring& folder, bool folders, const std::wstring& patterns,
            std::vector<std::wstring>& names) {
    names.clear();
    if (unready(folder)) return deviceUnavailable(folder);
    std::error_code ec;
    fs::directory_iterator it(host(folder), ec);
    if (ec)
        return Status::failure(errPathNotFound, text::join({L"Path not found: '", folder, L"'"}));
    for (const fs::directory_entry& e : it) {
        std::wstring name = text::fromUtf8(e.path().filename().string());
        if (folders ? e.is_directory(ec) : e.is_regular_file(ec)) {
            if (folders || names::matches(name, patterns)) names.push_back(name);
        }
    }
    names::sort(names);
    return Status::success();
}

}  // namespace

Status listFolders(const std::wstring& folder, std::vector<std::wstring>& names) {
    return list(folder, true, L"", names);
}

Status listFiles(const std::wstring& folder, const std::wstring& patterns,
                 std::vector<std::wstring>& names) {
    return list(folder, false, patterns, names);
}

}  // namespace sys
