// The files layer's writer of a file made of parts (the builder's one-file
// package, the installer's hash logs), and the console line, in a source of
// their own, which a program links only when it uses one of them.
#include <windows.h>

#include "platform/system.h"
#include "platform/text.h"
#include "platform/win32/files.h"

namespace sys {

using namespace files;

struct FileWriter::Open {
    std::wstring path;
    Handle file;
};

FileWriter::FileWriter() = default;
FileWriter::~FileWriter() = default;

Status FileWriter::create(const std::wstring& path) {
    open_.reset();
    HANDLE h = CreateFileW(winPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError(quoted(path));
    open_.reset(new Open{path, Handle(h)});
    return Status::success();
}

Status FileWriter::append(const std::wstring& path) {
    open_.reset();
    HANDLE h = CreateFileW(winPath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError(quoted(path));
    open_.reset(new Open{path, Handle(h)});
    return Status::success();
}

Status FileWriter::write(std::string_view bytes) {
    if (!writeAll(open_->file.get(), bytes.data(), bytes.size())) {
        return lastError(quoted(open_->path));
    }
    return Status::success();
}

Status FileWriter::writeFile(const std::wstring& from, const BytesWritten& written) {
    Handle source(CreateFileW(winPath(from).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source.ok()) return lastError(quoted(from));
    bool readFailed = false;
    if (!copyBlocks(source.get(), open_->file.get(), -1, written, readFailed)) {
        return lastError(quoted(readFailed ? from : open_->path));
    }
    return Status::success();
}

Status FileWriter::writeAt(uint64_t offset, std::string_view bytes) {
    LARGE_INTEGER at, zero{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    HANDLE h = open_->file.get();
    if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !writeAll(h, bytes.data(), bytes.size()) ||
        !SetFilePointerEx(h, zero, nullptr, FILE_END)) {
        return lastError(quoted(open_->path));
    }
    return Status::success();
}

Status FileWriter::finish() {
    std::unique_ptr<Open> open = std::move(open_);
    if (!FlushFileBuffers(open->file.get()) || !open->file.close()) {
        return lastError(quoted(open->path));
    }
    return Status::success();
}

namespace {

// Writes `text` to `h`: as it stands to a console, as UTF-8 to a pipe or a file.
bool writeText(HANDLE h, const std::wstring& text) {
    if (!h || h == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0, done = 0;
    if (GetConsoleMode(h, &mode)) {
        return WriteConsoleW(h, text.c_str(), static_cast<DWORD>(text.size()), &done, nullptr);
    }
    std::string bytes = text::toUtf8(text);
    return writeAll(h, bytes.data(), bytes.size());
}

}  // namespace

// A windows program has no console of its own. Its standard handles are those
// it was given (a script's pipe or file); started from a console without them,
// it writes to that console after attaching to it.
void consoleLine(const std::wstring& line, bool error) {
    const std::wstring text = text::join({line, "\r\n"});
    if (writeText(GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), text)) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    Handle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr));
    if (console.ok()) writeText(console.get(), text);
}

}  // namespace sys
