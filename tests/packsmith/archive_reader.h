// The one-file package's archive as the builder's tests read it: field by field
// by a reader of their own, and by ZIP tools of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One file of an archive, as its central and its local header give it.
struct ZipFile {
    std::string name;
    uint32_t flags = 0, method = 0, versionNeeded = 0, crc = 0, offset = 0;
    std::string data;
};

// A ZIP archive read from the end record back, every offset from the start of
// the file; what does not hold together fails the test.
std::vector<ZipFile> readZip(const std::string& bytes);

// Runs a shell command, gives what it printed (and its exit status if not 0).
std::string output(const std::string& command);

// The names in the archive as Python's zipfile reads them (UTF-8 where the flag
// says so), "|" between them, after a line that says whether every file's
// CRC-32 is right.
std::string pythonNames(const std::filesystem::path& file);
