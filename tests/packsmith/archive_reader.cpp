/*
 * Reads a ZIP archive strictly from its bytes and gets a second opinion from outside tools run
 * through the shell. readZip finds the end record, follows it to the central directory and
 * compares each entry with its local header. Mismatches are reported as test failures, and reading
 * goes on except when no end record is found.
 */
#include "archive_reader.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Little-endian number of up to 4 bytes, taken from the highest byte down: 50 4b 05 06 gives
// 0x06054b50. An offset past the end makes at() throw.
uint32_t le(const std::string& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | uint8_t(b.at(at + size_t(i)));
    return v;
}

}  // namespace

std::vector<ZipFile> readZip(const std::string& b) {
    std::vector<ZipFile> files;
    size_t end = std::string::npos;
    // The end record is 22 bytes plus its comment, tried here at 0 to 7 bytes. A match also needs
    // the record's own comment length to agree: in 125 bytes with a 3-byte comment it starts at
    // 100.
    for (size_t comment = 0; comment < 8 && b.size() >= 22 + comment; ++comment) {
        size_t at = b.size() - 22 - comment;
        if (le(b, at, 4) == 0x06054b50 && le(b, at + 20, 2) == comment) end = at;
    }
    EXPECT_NE(end, std::string::npos) << "no end record in the last 29 bytes";
    if (end == std::string::npos) return files;
    EXPECT_EQ(b.substr(end + 22), std::string(b.size() - end - 22, '\0'));
    uint32_t count = le(b, end + 10, 2), size = le(b, end + 12, 4), at = le(b, end + 16, 4);
    EXPECT_EQ(le(b, end + 8, 2), count);
    EXPECT_EQ(at + size, end) << "the central directory runs up to the end record";
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(le(b, at, 4), 0x02014b50u);
        ZipFile f;
        f.versionNeeded = le(b, at + 6, 2);
        f.flags = le(b, at + 8, 2);
        f.method = le(b, at + 10, 2);
        f.crc = le(b, at + 16, 4);
        uint32_t packed = le(b, at + 20, 4), length = le(b, at + 24, 4);
        uint32_t nameLength = le(b, at + 28, 2), extra = le(b, at + 30, 2),
                 comment = le(b, at + 32, 2);
        f.offset = le(b, at + 42, 4);
        f.name = b.substr(at + 46, nameLength);
        // Equal sizes let the data be copied out below without unpacking.
        EXPECT_EQ(packed, length);
        // With neither extra field nor comment, the next entry starts right after the name, as the
        // step at the loop's end assumes.
        EXPECT_EQ(extra + comment, 0u);
        // The local header says the same.
        uint32_t local = f.offset;
        EXPECT_EQ(le(b, local, 4), 0x04034b50u);
        // These 22 bytes run from the version needed to the unpacked size, which both headers hold
        // in the same order.
        EXPECT_EQ(b.substr(local + 4, 22), b.substr(at + 6, 22)) << f.name;
        EXPECT_EQ(le(b, local + 28, 2), 0u);
        EXPECT_EQ(b.substr(local + 30, nameLength), f.name);
        f.data = b.substr(local + 30 + nameLength, length);
        files.push_back(f);
        at += 46 + nameLength;
    }
    return files;
}

std::string output(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return "cannot run: " + command;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    int status = pclose(p);
    if (status != 0) out += "\n[exit status " + std::to_string(status) + "]";
    return out;
}

// testzip gives the first file with a wrong CRC, or None. The script uses double quotes inside
// because the shell command wraps it in single ones.
std::string pythonNames(const std::filesystem::path& file) {
    return output(
        "python3 -c 'import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "bad = z.testzip()\n"
        "print(\"bad: \" + bad if bad else \"crc ok\")\n"
        "print(\"|\".join(z.namelist()))' '" +
        file.string() + "'");
}
