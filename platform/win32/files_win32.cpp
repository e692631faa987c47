// Files and folders on Windows: the wide-character Win32 calls behind
// platform/system.h, with Windows' error codes turned into the programs' error
// numbers and a description that names the file.
#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <cwchar>

#include "platform/names.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/win32/files.h"
#include "platform/win32/systemdll.h"

namespace sys {

using files::copyBlocks;
using files::Handle;
using files::writeAll;

namespace {

std::wstring systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message =
        n ? std::wstring(buffer, n) : text::join({"Windows error ", text::dec(code)});
    if (buffer) LocalFree(buffer);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    return message;
}

// Windows' reason for a failure, as the error number of the programs' error
// report and the words that go with it.
struct Reason {
    int32_t number;
    std::wstring words;
};

Reason reasonOf(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
            return {errFileNotFound, L"File not found"};
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return {errFileExists, L"File already exists"};
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_DIRECTORY:
        case ERROR_FILENAME_EXCED_RANGE:
            return {errPathNotFound, L"Path not found"};
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_ELEVATION_REQUIRED:
            return {errPermissionDenied, L"Permission denied"};
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return {errDiskFull, L"Disk full"};
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_UNRECOGNIZED_VOLUME:
        case ERROR_NO_MEDIA_IN_DRIVE:
        case ERROR_GEN_FAILURE:
        case ERROR_CRC:
            return {errDeviceUnavailable, L"Device unavailable"};
        case ERROR_HANDLE_EOF:
            return {errPastEnd, L"Input past end of file"};
        default:
            return {errPathFileAccess, L"Path/File access error"};
    }
}

// A failed Status for the last Win32 error: "Permission denied: 'C:\x' (Access is denied)".
// The system's own words follow, unless they only say the same again.
Status lastError(const std::wstring& what) {
    DWORD code = GetLastError();
    Reason r = reasonOf(code);
    std::wstring message = systemMessage(code);
    bool same = CompareStringOrdinal(message.c_str(), -1, r.words.c_str(), -1, TRUE) == CSTR_EQUAL;
    return Status::failure(
        r.number,
        text::join({r.words, ": ", what, (same ? L"" : text::join({" (", message, ")"}))}),
        message);
}

std::wstring quoted(const std::wstring& path) {
    return text::join({"'", path, "'"});
}

bool startsWith(const std::wstring& path, const wchar_t* prefix) {
    return path.rfind(prefix, 0) == 0;
}

// A path as the wide file calls take it at any length. A plain path may have at
// most MAX_PATH - 1 characters (a folder to be made, 12 fewer), unless the system
// lifts the limit for the process; a longer one goes to the system whole, after
// "\\?\" or "\\?\UNC\". The system does not tidy such a path, so
// GetFullPathNameW first does what it does to a plain one: "/" becomes "\", "."
// and ".." steps go, and so do closing dots and blanks.
std::wstring winPath(const std::wstring& path) {
    if (path.size() < MAX_PATH - 12 || startsWith(path, L"\\\\?\\") ||
        startsWith(path, L"\\\\.\\")) {
        return path;
    }
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(n, L'\0');
    n = n ? GetFullPathNameW(path.c_str(), n, full.data(), nullptr) : 0;
    if (n == 0 || n >= full.size()) return path;
    full.resize(n);
    if (startsWith(full, L"\\\\?\\") || startsWith(full, L"\\\\.\\")) return full;
    if (startsWith(full, L"\\\\")) return text::join({L"\\\\?\\UNC\\", full.substr(2)});
    return text::join({"\\\\?\\", full});
}

DWORD attributesOf(const std::wstring& path) {
    return GetFileAttributesW(winPath(path).c_str());
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() == L'\\') return folder + name;
    return text::join({folder, "\\", name});
}

// Calls each(data) for every entry of a folder but "." and "..", with what
// `level` and `flags` ask FindFirstFileExW for.
template <class Each>
Status forEachEntry(const std::wstring& folder, FINDEX_INFO_LEVELS level, DWORD flags, Each each) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(winPath(joined(folder, L"*")).c_str(), level, &data,
                                   FindExSearchNameMatch, nullptr, flags);
    if (find == INVALID_HANDLE_VALUE) {
        // An empty drive root has not even "." and "..".
        if (GetLastError() == ERROR_FILE_NOT_FOUND && folderExists(folder))
            return Status::success();
        return lastError(quoted(folder));
    }
    do {
        if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0) each(data);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return Status::success();
}

// Lists a folder's entries that `keep` takes, folders or files, in Windows' order.
template <class Keep>
Status listFolder(const std::wstring& folder, std::vector<std::wstring>& names, Keep keep) {
    names.clear();
    Status st = forEachEntry(folder, FindExInfoBasic, 0, [&](const WIN32_FIND_DATAW& data) {
        if (keep(data)) names.push_back(data.cFileName);
    });
    names::sort(names);
    return st;
}

}  // namespace

namespace files {

// The helpers above as the other sources of the layer call them (files.h). This
// source calls its own: given external linkage, they made setup.exe half a
// kilobyte larger.
Status lastError(const std::wstring& what) {
    return sys::lastError(what);
}

std::wstring systemMessage(DWORD code) {
    return sys::systemMessage(code);
}

std::wstring quoted(const std::wstring& path) {
    return sys::quoted(path);
}

std::wstring winPath(const std::wstring& path) {
    return sys::winPath(path);
}

bool writeAll(HANDLE file, const char* data, size_t size) {
    while (size > 0) {
        DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr)) return false;
        data += written;
        size -= written;
    }
    return true;
}

namespace {

// The largest block read and written at once by a copy (the build sets it;
// docs/architecture.md gives the sizes measured).
#ifndef QUILLET_COPY_BLOCK_KIB
#define QUILLET_COPY_BLOCK_KIB 64
#endif
constexpr DWORD CopyBlockBytes = QUILLET_COPY_BLOCK_KIB * 1024;

}  // namespace

bool copyBlocks(HANDLE source, HANDLE target, int64_t length, const BytesWritten& written,
                bool& readFailed) {
    const bool toEnd = length < 0;
    uint64_t left = toEnd ? UINT64_MAX : static_cast<uint64_t>(length);
    std::string block(static_cast<size_t>(std::min<uint64_t>(left, CopyBlockBytes)), '\0');
    while (left > 0) {
        DWORD want = static_cast<DWORD>(std::min<uint64_t>(left, block.size()));
        DWORD got = 0;
        readFailed = true;
        if (!ReadFile(source, block.data(), want, &got, nullptr)) return false;
        if (got == 0) {
            if (toEnd) return true;
            // The file was cut while it was copied.
            SetLastError(ERROR_HANDLE_EOF);
            return false;
        }
        readFailed = false;
        if (!writeAll(target, block.data(), got)) return false;
        if (written) written(block.data(), got);
        left -= got;
    }
    return true;
}

}  // namespace files

Status copyDurably(const std::wstring& from, const std::wstring& to, const Span& span,
                   const BytesWritten& written) {
    Handle source(CreateFileW(winPath(from).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.ok()) return lastError(quoted(from));
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(source.get(), &info)) return lastError(quoted(from));
    DWORD keep = info.dwFileAttributes &
                 (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    uint64_t offset = static_cast<uint64_t>(span.offset);
    if (offset > size || (span.length >= 0 && static_cast<uint64_t>(span.length) > size - offset)) {
        SetLastError(ERROR_HANDLE_EOF);
        return lastError(quoted(from));
    }
    uint64_t left = span.length >= 0 ? static_cast<uint64_t>(span.length) : size - offset;
    LARGE_INTEGER start;
    start.QuadPart = static_cast<LONGLONG>(offset);
    if (offset > 0 && !SetFilePointerEx(source.get(), start, nullptr, FILE_BEGIN)) {
        return lastError(quoted(from));
    }
    // A hidden or system file in the way is replaced only when the copy asks for
    // the same attributes; a work file in the way never has them.
    Handle target(CreateFileW(winPath(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              (keep ? keep : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr));
    if (!target.ok()) return lastError(text::join({"copying ", quoted(from), " to ", quoted(to)}));
    auto fail = [&](const std::wstring& what) {
        Status failed = lastError(what);
        target.close();
        DeleteFileW(winPath(to).c_str());
        return failed;
    };
    bool readFailed = false;
    if (!copyBlocks(source.get(), target.get(), static_cast<int64_t>(left), written, readFailed)) {
        return fail(quoted(readFailed ? from : to));
    }
    if (!SetFileTime(target.get(), nullptr, nullptr, &info.ftLastWriteTime) ||
        !FlushFileBuffers(target.get())) {
        return fail(quoted(to));
    }
    if (!target.close()) return fail(quoted(to));
    return Status::success();
}

Status writeFileDurably(const std::wstring& path, const std::string& bytes) {
    Handle file(CreateFileW(winPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) return lastError(quoted(path));
    if (!writeAll(file.get(), bytes.data(), bytes.size()) || !FlushFileBuffers(file.get()) ||
        !file.close()) {
        return lastError(quoted(path));
    }
    return Status::success();
}

Status replaceFile(const std::wstring& from, const std::wstring& to) {
    if (MoveFileExW(winPath(from).c_str(), winPath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Status::success();
    }
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return lastError(quoted(from));
    return lastError(text::join({"moving ", quoted(from), " to ", quoted(to)}));
}

Status moveFile(const std::wstring& from, const std::wstring& to) {
    if (MoveFileExW(winPath(from).c_str(), winPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return Status::success();
    }
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return lastError(quoted(from));
    return lastError(text::join({"moving ", quoted(from), " to ", quoted(to)}));
}

Status linkFile(const std::wstring& existing, const std::wstring& link) {
    if (CreateHardLinkW(winPath(link).c_str(), winPath(existing).c_str(), nullptr)) {
        return Status::success();
    }
    DWORD code = GetLastError();
    if (code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
        code == ERROR_NOT_SAME_DEVICE || code == ERROR_TOO_MANY_LINKS) {
        return Status::failure(errUnsupported, text::join({"The volume of ", quoted(existing),
                                                           " cannot give it a second name (",
                                                           systemMessage(code), ")"}));
    }
    if (code == ERROR_FILE_NOT_FOUND) return lastError(quoted(existing));
    return lastError(text::join({"linking ", quoted(link), " to ", quoted(existing)}));
}

namespace {

// The name of an open file as the system's object manager has it: under Wine
// "\\??\\Z:\\x" (on Windows a device path, "\\Device\\HarddiskVolume1\\x", which is
// of no use here). Wine's GetFinalPathNameByHandleW reads that name into a
// buffer of MAX_PATH characters and fails with "more data" beyond it; this
// reads it whole. False when it gives no drive's path.
bool dosObjectName(HANDLE file, std::wstring& name) {
    using Query = LONG(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    static const Query query =
        win32::systemFunction<Query>(win32::loadSystemDll(L"ntdll.dll"), "NtQueryObject");
    if (!query) return false;
    std::vector<char> buffer(sizeof(UNICODE_STRING) + 0x10000 * sizeof(wchar_t));
    ULONG length = 0;
    if (query(file, ObjectNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
              &length) < 0) {
        return false;
    }
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    std::wstring full(text->Buffer, text->Length / sizeof(wchar_t));
    if (full.rfind(L"\\??\\UNC\\", 0) == 0) {
        name = text::join({L"\\\\?\\UNC\\", full.substr(8)});
    } else if (full.rfind(L"\\??\\", 0) == 0 && full.size() > 6 && full[5] == L':') {
        name = text::join({"\\\\?\\", full.substr(4)});
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool files::finalPath(HANDLE file, std::wstring& real) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n > 0 && n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        if (n == 0 && GetLastError() == ERROR_MORE_DATA && dosObjectName(file, buffer)) {
            break;  // Wine, beyond MAX_PATH
        }
        if (n == 0) return false;
        buffer.resize(n + 1);  // too small: Windows says how large it must be
    }
    // "\\?\C:\x" -> "C:\x", "\\?\UNC\server\share" -> "\\server\share".
    if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        real = text::join({"\\", buffer.substr(7)});
    } else if (buffer.rfind(L"\\\\?\\", 0) == 0) {
        real = buffer.substr(4);
    } else {
        real = buffer;
    }
    return true;
}

Status realPath(const std::wstring& path, std::wstring& real, bool asRemoval) {
    // Otherwise no access asked for but the attributes: a file the game holds
    // open, or one that may not be read, still tells where it is.
    Handle file(CreateFileW(winPath(path).c_str(), asRemoval ? DELETE : FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.ok() || !files::finalPath(file.get(), real)) return lastError(quoted(path));
    return Status::success();
}

namespace {

// Opens a file to read it and gives its length; on success the caller closes it.
Status openToRead(const std::wstring& path, HANDLE& file, int64_t& length) {
    file = CreateFileW(winPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastError(quoted(path));
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        Status failed = lastError(quoted(path));
        CloseHandle(file);
        return failed;
    }
    length = size.QuadPart;
    return Status::success();
}

// Reads up to `count` bytes from the start of an open file (fewer if it ends
// sooner).
Status readOpenFile(HANDLE file, const std::wstring& path, size_t count, std::string& bytes) {
    bytes.assign(count, '\0');
    size_t done = 0;
    Status result = Status::success();
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got,
                      nullptr)) {
            result = lastError(quoted(path));
            break;
        }
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return result;
}

}  // namespace

Status readFile(const std::wstring& path, std::string& bytes) {
    HANDLE file = nullptr;
    int64_t length = 0;
    Status result = openToRead(path, file, length);
    if (!result.ok()) return result;
    if (length > 0x7fffffff) {
        result =
            Status::failure(errOverflow, text::join({"Overflow: ", quoted(path), " is too large"}));
    } else {
        result = readOpenFile(file, path, static_cast<size_t>(length), bytes);
    }
    CloseHandle(file);
    return result;
}

struct OpenFile::Held {
    std::wstring path;
    HANDLE file = INVALID_HANDLE_VALUE;
    int64_t length = 0;
    ~Held() {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
};

OpenFile::OpenFile() = default;
OpenFile::~OpenFile() = default;

Status OpenFile::open(const std::wstring& path) {
    auto held = std::make_unique<Held>();
    held->path = path;
    Status st = openToRead(path, held->file, held->length);
    if (!st.ok()) {
        held->file = INVALID_HANDLE_VALUE;
        return st;
    }
    held_ = std::move(held);
    return st;
}

int64_t OpenFile::length() const {
    return held_ ? held_->length : 0;
}

Status OpenFile::read(int64_t offset, size_t size, std::string& bytes) const {
    bytes.clear();
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (offset < 0 || offset > held_->length ||
        size > static_cast<uint64_t>(held_->length - offset)) {
        SetLastError(ERROR_HANDLE_EOF);
        return lastError(quoted(held_->path));
    }
    if (!SetFilePointerEx(held_->file, at, nullptr, FILE_BEGIN)) {
        return lastError(quoted(held_->path));
    }
    Status st = readOpenFile(held_->file, held_->path, size, bytes);
    if (st.ok() && bytes.size() != size) {
        SetLastError(ERROR_HANDLE_EOF);  // the file was cut since it was opened
        return lastError(quoted(held_->path));
    }
    return st;
}

Status readFileStart(const std::wstring& path, size_t maxBytes, std::string& bytes,
                     int64_t& length) {
    HANDLE file = nullptr;
    Status result = openToRead(path, file, length);
    if (!result.ok()) return result;
    result =
        readOpenFile(file, path, static_cast<size_t>(std::min<int64_t>(length, maxBytes)), bytes);
    CloseHandle(file);
    return result;
}

Status fileInfo(const std::wstring& path, FileInfo& info) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(winPath(path).c_str(), GetFileExInfoStandard, &data)) {
        return lastError(quoted(path));
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return Status::failure(errFileNotFound,
                               text::join({"File not found: ", quoted(path), " is a folder"}));
    }
    info.length = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.attributes = data.dwFileAttributes;
    return Status::success();
}

Status fileLength(const std::wstring& path, int64_t& length) {
    FileInfo info;
    Status st = fileInfo(path, info);
    if (st.ok()) length = info.length;
    return st;
}

Status setAttributes(const std::wstring& path, uint32_t attributes) {
    DWORD wanted = attributes & SettableAttributes;
    if (SetFileAttributesW(winPath(path).c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL)) {
        return Status::success();
    }
    return lastError(text::join({"changing the attributes of ", quoted(path)}));
}

Status listEntries(const std::wstring& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    // The short names too, which the basic level leaves out.
    return forEachEntry(
        folder, FindExInfoStandard, FIND_FIRST_EX_LARGE_FETCH, [&](const WIN32_FIND_DATAW& data) {
            entries.push_back({data.cFileName, data.cAlternateFileName, data.dwFileAttributes});
        });
}

bool fileExists(const std::wstring& path) {
    DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::wstring& path) {
    DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

Status makeDir(const std::wstring& path) {
    if (CreateDirectoryW(winPath(path).c_str(), nullptr)) return Status::success();
    DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS && folderExists(path)) return Status::success();
    SetLastError(code);
    return lastError(text::join({"creating the folder ", quoted(path)}));
}

Status deleteFile(const std::wstring& path) {
    if (DeleteFileW(winPath(path).c_str())) return Status::success();
    return lastError(quoted(path));
}

Status removeDir(const std::wstring& path) {
    if (RemoveDirectoryW(winPath(path).c_str())) return Status::success();
    return lastError(text::join({"removing the folder ", quoted(path)}));
}

struct FolderLock::Held {
    HANDLE file;
};

FolderLock::FolderLock() = default;

FolderLock::~FolderLock() {
    if (held_) CloseHandle(held_->file);
}

namespace {

// A name whose file waits for its last handle to go before it is removed: every
// open of it is refused, its attributes too.
bool deletePending(const std::wstring& path) {
    return attributesOf(path) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

// A lock file made here goes with its handle (FILE_FLAG_DELETE_ON_CLOSE). One that
// is there is opened to be read, with no sharing: another process that holds it
// has it open with no sharing either, so only one of them gets it. Between the
// two opens the other's file may go: then the first is tried again.
Status FolderLock::take(const std::wstring& lockFile) {
    if (held_) return Status::success();
    for (int attempt = 0; attempt < 3; ++attempt) {
        HANDLE file = CreateFileW(winPath(lockFile).c_str(), DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
            file = CreateFileW(winPath(lockFile).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) continue;
        }
        if (file != INVALID_HANDLE_VALUE) {
            held_ = std::make_unique<Held>(Held{file});
            return Status::success();
        }
        DWORD code = GetLastError();
        if (code == ERROR_SHARING_VIOLATION ||
            (code == ERROR_ACCESS_DENIED && deletePending(lockFile))) {
            return Status::failure(errFileAlreadyOpen,
                                   text::join({"File already open: ", quoted(lockFile),
                                               " is held by another program"}),
                                   "File already open");
        }
        SetLastError(code);
        break;
    }
    return lastError(quoted(lockFile));
}

Status listFolders(const std::wstring& folder, std::vector<std::wstring>& names) {
    return listFolder(folder, names, [](const WIN32_FIND_DATAW& d) {
        return (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    });
}

Status listFiles(const std::wstring& folder, const std::wstring& patterns,
                 std::vector<std::wstring>& names) {
    return listFolder(folder, names, [&](const WIN32_FIND_DATAW& d) {
        return !(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
               names::matches(d.cFileName, patterns);
    });
}

}  // namespace sys
