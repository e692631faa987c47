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

std::string le16(std::uint16_t value) {
    return {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
}

constexpr std::uint16_t VersionNeeded = 10;  // stored files, no folders
constexpr std::uint16_t VersionMadeBy = 20;  // MS-DOS attributes (none), format 2.0
constexpr std::uint16_t Utf8Name = 1 << 11;
// Every entry has the earliest time a ZIP holds, 1980-01-01 00:00, so that a
// package packed twice from the same files is the same bytes.
constexpr std::uint16_t DosTime = 0, DosDate = (1 << 5) | 1;

// The fields that the local and the central header share, from the version
// needed to the extra field's length.
std::string common(const Entry& e) {
    bool ascii = true;
    for (char c : e.name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    return le16(VersionNeeded) + le16(ascii ? 0 : Utf8Name) + le16(0) /* stored */ + le16(DosTime) +
           le16(DosDate) + le32(e.crc) + le32(e.size) + le32(e.size) +
           le16(static_cast<std::uint16_t>(e.name.size())) + le16(0);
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
    return le16(static_cast<std::uint16_t>(value & 0xffff)) +
           le16(static_cast<std::uint16_t>(value >> 16));
}

std::string localHeader(const Entry& e) {
    return le32(0x04034b50) + common(e) + e.name;
}

std::string centralHeader(const Entry& e) {
    return le32(0x02014b50) + le16(VersionMadeBy) + common(e) + le16(0) /* comment */ +
           le16(0) /* disk */ + le16(0) /* internal attributes */ +
           le32(0) /* external attributes */ + le32(e.offset) + e.name;
}

std::size_t endRecordLength(std::uint64_t end) {
    return EndRecordBytes + (8 - (end + EndRecordBytes) % 8) % 8;
}

std::string endRecord(std::uint16_t count, std::uint32_t size, std::uint32_t offset,
                      std::uint64_t end) {
    std::size_t comment = endRecordLength(end) - EndRecordBytes;
    return le32(0x06054b50) + le16(0) + le16(0) + le16(count) + le16(count) + le32(size) +
           le32(offset) + le16(static_cast<std::uint16_t>(comment)) + std::string(comment, '\0');
}

}  // namespace zip
