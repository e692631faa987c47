#include "packsmith/ZipArchive.h"

#include <array>

namespace zip {
namespace {

std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Adds a number as the records hold it, little-endian in `bytes` bytes.
void put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

constexpr std::uint16_t VersionNeeded = 10;  // stored files, no folders
constexpr std::uint16_t VersionMadeBy = 20;  // MS-DOS attributes (none), format 2.0
constexpr std::uint16_t Utf8Name = 1 << 11;
// Every entry has the earliest time a ZIP holds, 1980-01-01 00:00, so that a
// package packed twice from the same files is the same bytes.
constexpr std::uint16_t DosTime = 0, DosDate = (1 << 5) | 1;

// The fields that the local and the central header share, from the version
// needed to the extra field's length.
void putCommon(std::string& out, const Entry& e) {
    bool ascii = true;
    for (char c : e.name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    put(out, VersionNeeded, 2);
    put(out, ascii ? 0 : Utf8Name, 2);
    put(out, 0, 2);  // stored
    put(out, DosTime, 2);
    put(out, DosDate, 2);
    put(out, e.crc, 4);
    put(out, e.size, 4);  // packed
    put(out, e.size, 4);
    put(out, static_cast<std::uint32_t>(e.name.size()), 2);
    put(out, 0, 2);  // no extra field
}

}  // namespace

void Crc32::add(const void* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = crcTable();
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t c = state_;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    state_ = c;
}

std::string le32(std::uint32_t value) {
    std::string out;
    put(out, value, 4);
    return out;
}

std::string localHeader(const Entry& e) {
    std::string out;
    put(out, 0x04034b50, 4);
    putCommon(out, e);
    return out + e.name;
}

std::string centralHeader(const Entry& e) {
    std::string out;
    put(out, 0x02014b50, 4);
    put(out, VersionMadeBy, 2);
    putCommon(out, e);
    put(out, 0, 2);  // no comment
    put(out, 0, 2);  // the first disk
    put(out, 0, 2);  // no internal attributes
    put(out, 0, 4);  // nor external ones
    put(out, e.offset, 4);
    return out + e.name;
}

std::size_t endRecordLength(std::uint64_t end) {
    return EndRecordBytes + (8 - (end + EndRecordBytes) % 8) % 8;
}

std::string endRecord(std::uint16_t count, std::uint32_t size, std::uint32_t offset,
                      std::uint64_t end) {
    std::size_t comment = endRecordLength(end) - EndRecordBytes;
    std::string out;
    put(out, 0x06054b50, 4);
    put(out, 0, 4);  // this disk and the directory's: the first
    put(out, count, 2);
    put(out, count, 2);
    put(out, size, 4);
    put(out, offset, 4);
    put(out, static_cast<std::uint32_t>(comment), 2);
    return out + std::string(comment, '\0');
}

}  // namespace zip
