// What the Windows files layer (files_win32.cpp) gives the other sources behind
// platform/system.h: writer_win32.cpp, which only the builder links, and the
// starting of programs, the hand-over to a copy and the list of installed
// programs, which report their failures in the same words.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/system.h"

#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L  // not in every SDK's winerror.h
#endif

namespace sys::files {

// A failed Status for the last Win32 error: "Permission denied: 'C:\x' (Access
// is denied)". The system's own words follow, unless they only say the same again.
Status lastError(const std::wstring& what);

// The system's words for an error code, without the closing full stop.
std::wstring systemMessage(DWORD code);

// "'C:\x'"
std::wstring quoted(const std::wstring& path);

// A path as the wide file calls take it at any length (a long one after "\\?\").
std::wstring winPath(const std::wstring& path);

// Where the open file or folder `file` really is, as sys::realPath gives it
// ("C:\x"); false with the last error set when the system does not say.
bool finalPath(HANDLE file, std::wstring& real);

// Whether this process runs with an elevated (full administrator) token
// (process_win32.cpp).
bool runsElevated();

// An open file handle that closes itself.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (ok()) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    // Closes it now; false (with the last error set) when closing fails.
    bool close() {
        if (!ok()) return true;
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return CloseHandle(h) != 0;
    }

private:
    HANDLE h_;
};

// Writes all of `size` bytes; false with the last error set when that fails.
bool writeAll(HANDLE file, const char* data, size_t size);

// Copies from where `source` stands to `target` in blocks: `length` bytes, or
// with a length of -1 all that follows; `written` sees each block once written.
// False with the last error set, and `readFailed` when the source failed (one
// that ends before `length` bytes fails with ERROR_HANDLE_EOF).
bool copyBlocks(HANDLE source, HANDLE target, int64_t length, const BytesWritten& written,
                bool& readFailed);

}  // namespace sys::files
