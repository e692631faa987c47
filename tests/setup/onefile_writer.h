// One-file packages for the tests, written as the builder writes them: the
// image of an exe (headers and one section, as the exe's own headers give its
// end), then a ZIP archive of stored files with offsets from the start of the
// file, its end record padded with zeros to a length that is a multiple of 8.
// Every field can be set to something else first, and the result says where
// each record lies, so that a test can spoil the package where it wants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/crc32.h"

namespace onefile {

inline void put(std::string& bytes, size_t at, uint64_t value, int size) {
    if (bytes.size() < at + size_t(size)) bytes.resize(at + size_t(size));
    for (int i = 0; i < size; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}

// Where the image ends: the headers end at 0x200 and the section's data at 0x400.
inline constexpr size_t ImageEnd = 0x400;
// The security directory's entry in the headers (offset, then size).
inline constexpr size_t CertificateEntry = 0x80 + 24 + 96 + 8 * 4;

// The image of a 32-bit exe whose headers the installer reads to find its end:
// the MZ and PE signatures, one section, sixteen data directories.
inline std::string exeImage() {
    std::string b(ImageEnd, '\0');
    put(b, 0, 0x5a4d, 2);
    const size_t pe = 0x80, optional = pe + 24;
    put(b, 0x3c, pe, 4);
    put(b, pe, 0x4550, 4);
    put(b, pe + 4 + 2, 1, 2);             // one section
    put(b, pe + 4 + 16, 96 + 8 * 16, 2);  // the optional header's size
    put(b, optional, 0x10b, 2);
    put(b, optional + 60, 0x200, 4);  // SizeOfHeaders
    put(b, optional + 92, 16, 4);     // data directories
    const size_t section = optional + 96 + 8 * 16;
    put(b, section + 16, 0x200, 4);  // its data's size
    put(b, section + 20, 0x200, 4);  // and offset
    for (size_t i = 0x200; i < ImageEnd; ++i) b[i] = char(0x90);
    return b;
}

struct Entry {
    std::string name;  // as the archive gives it, "/" between parts
    std::string bytes;
    uint16_t method = 0;
    uint16_t flags = 0;
    uint16_t version = 10;
    int64_t crcDelta = 0;  // added to the true CRC-32 in both headers
};

// Where the writer put each record.
struct Written {
    std::string bytes;
    std::vector<size_t> local;    // each entry's local header
    std::vector<size_t> data;     // and its bytes
    std::vector<size_t> central;  // each entry's record in the list
    size_t list = 0;              // the list of files
    size_t end = 0;               // the end record
};

inline Written write(const std::vector<Entry>& entries, const std::string& image = exeImage()) {
    Written w;
    w.bytes = image;
    std::string& b = w.bytes;
    auto header = [&](size_t at, const Entry& e, uint32_t crc, bool central) {
        size_t field = central ? at + 6 : at + 4;
        put(b, field, e.version, 2);
        put(b, field + 2, e.flags, 2);
        put(b, field + 4, e.method, 2);
        put(b, field + 6, 0x6000, 2);  // 12:00
        put(b, field + 8, 0x5a21, 2);  // 2025-01-01
        put(b, field + 10, crc, 4);
        put(b, field + 14, e.bytes.size(), 4);
        put(b, field + 18, e.bytes.size(), 4);
        put(b, field + 22, e.name.size(), 2);
        put(b, field + 24, 0, 2);
    };
    for (const Entry& e : entries) {
        uint32_t crc = uint32_t(crc32::update(0, e.bytes.data(), e.bytes.size()) + e.crcDelta);
        size_t at = b.size();
        w.local.push_back(at);
        put(b, at, 0x04034b50, 4);
        header(at, e, crc, false);
        b += e.name;
        w.data.push_back(b.size());
        b += e.bytes;
    }
    w.list = b.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        uint32_t crc = uint32_t(crc32::update(0, e.bytes.data(), e.bytes.size()) + e.crcDelta);
        size_t at = b.size();
        w.central.push_back(at);
        put(b, at, 0x02014b50, 4);
        put(b, at + 4, 20, 2);  // made by
        header(at, e, crc, true);
        put(b, at + 32, 0, 2);  // comment
        put(b, at + 34, 0, 2);  // disk
        put(b, at + 36, 0, 2);  // internal attributes
        put(b, at + 38, 0, 4);  // external attributes
        put(b, at + 42, w.local[i], 4);
        b += e.name;
    }
    w.end = b.size();
    size_t pad = (8 - (w.end + 22) % 8) % 8;
    put(b, w.end, 0x06054b50, 4);
    put(b, w.end + 4, 0, 4);
    put(b, w.end + 8, entries.size(), 2);
    put(b, w.end + 10, entries.size(), 2);
    put(b, w.end + 12, w.end - w.list, 4);
    put(b, w.end + 16, w.list, 4);
    put(b, w.end + 20, pad, 2);
    b.append(pad, '\0');
    return w;
}

// The package signed afterwards: a certificate table after the archive, which
// the headers name.
inline std::string signedCopy(std::string exe) {
    const size_t at = exe.size();
    std::string table(0x300, '\0');
    put(table, 0, table.size(), 4);
    put(table, 4, 0x0200, 2);
    put(table, 6, 0x0002, 2);
    for (size_t i = 8; i < table.size(); ++i) table[i] = char(i * 31);
    exe += table;
    put(exe, CertificateEntry, at, 4);
    put(exe, CertificateEntry + 4, table.size(), 4);
    return exe;
}

}  // namespace onefile
