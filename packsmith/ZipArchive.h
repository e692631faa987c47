// The records of a ZIP archive of stored (uncompressed) files, as the one-file
// package appends it to the installer: a local header before each file's
// bytes, then the central directory (a header for each file) and the end record.
// Every offset is counted from the start of the whole file, exe included, as a
// self-extracting archive has them, so ZIP tools list it without a warning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zip {

// The CRC-32 of ZIP (ISO 3309): add the bytes in pieces of any size, in order.
class Crc32 {
public:
    void add(const void* data, std::size_t size);
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xffffffffu;
};

// One file of the archive.
struct Entry {
    std::string name;          // UTF-8, "/" between folders
    std::uint32_t crc = 0;     // of its bytes
    std::uint32_t size = 0;    // its length in bytes
    std::uint32_t offset = 0;  // where its local header starts in the whole file
};

inline constexpr std::size_t LocalHeaderBytes = 30;    // without the name
inline constexpr std::size_t CentralHeaderBytes = 46;  // without the name
inline constexpr std::size_t EndRecordBytes = 22;      // without the comment
// Where the CRC-32 lies in a local header, for writing it once it is known.
inline constexpr std::size_t LocalCrcAt = 14;

// The records, with the entry's name after each header.
std::string localHeader(const Entry& e);
std::string centralHeader(const Entry& e);

// The end record of an archive of `count` files whose central directory of
// `size` bytes starts at `offset`, and which ends at `end` without the record.
// Its comment is as many zero bytes (0 to 7) as make the whole file's length a
// multiple of 8, so that a code signature appended later needs no padding.
std::string endRecord(std::uint16_t count, std::uint32_t size, std::uint32_t offset,
                      std::uint64_t end);

// The length of the end record of an archive that ends at `end` without it.
std::size_t endRecordLength(std::uint64_t end);

// The 4 bytes of a number as the records hold it (little-endian).
std::string le32(std::uint32_t value);

}  // namespace zip
