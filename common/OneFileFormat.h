// The one-file package's format, which the builder writes (packsmith/OneFile.h)
// and the installer reads (setup/OwnPackage.h): setup.exe's image, then a ZIP
// archive of stored files (docs/architecture.md gives the layout), whose
// install.ini carries section Integrity. That section is read from a package
// folder's install.ini as well (setup/Integrity.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/RecordedFile.h"

namespace onefile {

// The records of the archive, by the ZIP format's own numbers: a local header
// before each file's bytes, then the central directory (a header for each
// file) and the end record. Every offset a record holds counts from the start
// of the whole file, exe included, as a self-extracting archive has them.
inline constexpr uint32_t LocalSignature = 0x04034b50;    // "PK\3\4"
inline constexpr uint32_t CentralSignature = 0x02014b50;  // "PK\1\2"
inline constexpr uint32_t EndSignature = 0x06054b50;      // "PK\5\6"
inline constexpr uint32_t LocalHeaderBytes = 30;          // without the name
inline constexpr uint32_t CentralHeaderBytes = 46;        // without the name
inline constexpr uint32_t EndRecordBytes = 22;            // without the comment

// The fields that a local header and a central header share, after the
// signature of the one and the version made by of the other.
struct FileFields {
    uint32_t version = 0;  // needed to read it
    uint32_t flags = 0, method = 0, time = 0, date = 0;
    uint32_t crc = 0, packedSize = 0, size = 0;
    uint32_t nameBytes = 0, extraBytes = 0;
};
// Where the CRC-32 lies in a local header, for writing it once it is known.
inline constexpr uint32_t LocalCrcAt = 14;

struct CentralHeader {
    uint32_t madeBy = 0;
    FileFields file;
    uint32_t commentBytes = 0, disk = 0, internalAttributes = 0, externalAttributes = 0;
    uint32_t localHeader = 0;  // where the file's local header starts
};

struct EndRecord {
    uint32_t disk = 0, directoryDisk = 0;  // this disk's number, and the directory's
    uint32_t countHere = 0, count = 0;     // files in the directory on this disk, and in all
    uint32_t directoryBytes = 0, directoryAt = 0;
    uint32_t commentBytes = 0;
};

// Each record's fields in their order after its signature, as the lengths of
// their numbers in bytes: the lists that the reader and the writer both walk,
// so that they cannot disagree on a layout. Each record's struct above holds
// the same fields in the same order, each a uint32_t.
inline constexpr std::string_view LocalWidths = "\2\2\2\2\2\4\4\4\2\2";
inline constexpr std::string_view CentralWidths =
    "\2"
    "\2\2\2\2\2\4\4\4\2\2"
    "\2\2\2\4\4";
inline constexpr std::string_view EndWidths = "\2\2\2\2\4\4\2";

constexpr uint32_t RecordBytes(std::string_view widths) {
    uint32_t bytes = 4;  // the signature
    for (char w : widths) bytes += static_cast<uint32_t>(w);
    return bytes;
}
static_assert(RecordBytes(LocalWidths) == LocalHeaderBytes);
static_assert(RecordBytes(CentralWidths) == CentralHeaderBytes);
static_assert(RecordBytes(EndWidths) == EndRecordBytes);
static_assert(sizeof(FileFields) == 4 * LocalWidths.size());
static_assert(sizeof(CentralHeader) == 4 * CentralWidths.size());
static_assert(sizeof(EndRecord) == 4 * EndWidths.size());
static_assert(LocalCrcAt == RecordBytes(LocalWidths.substr(0, 5)));

// A record read from `bytes` at `at`: none when the bytes end before it does
// or its signature is another record's. The name or comment that follows the
// record is the caller's to read.
std::optional<FileFields> readLocalHeader(std::string_view bytes, size_t at);
std::optional<CentralHeader> readCentralHeader(std::string_view bytes, size_t at);
std::optional<EndRecord> readEndRecord(std::string_view bytes, size_t at);

inline constexpr uint32_t Utf8Name = 0x0800;   // the one flag: the name is UTF-8
inline constexpr uint32_t Stored = 0;          // the one method: the bytes as they are
inline constexpr uint32_t VersionNeeded = 10;  // what the builder writes: stored files
inline constexpr uint32_t VersionMadeBy = 20;  // MS-DOS attributes (none), format 2.0
inline constexpr uint32_t NewestVersion = 20;  // the newest a reader of stored files knows
// Every file has the earliest time a ZIP holds, 1980-01-01 00:00, so that a
// package packed twice from the same files is the same bytes.
inline constexpr uint32_t DosTime = 0, DosDate = (1 << 5) | 1;

// The end record's comment is zeros that make the whole file's length a
// multiple of 8, so that a code signature appended later needs no padding:
// 0 to MostPadding bytes.
inline constexpr uint32_t MostPadding = 7;

// A file of the archive, as the builder writes its headers.
struct Entry {
    std::string name;     // UTF-8, "/" between folders
    uint32_t crc = 0;     // of its bytes (platform/crc32.h)
    uint32_t size = 0;    // its length in bytes
    uint32_t offset = 0;  // where its local header starts in the whole file
};

// The builder's headers of a file, each followed by the entry's name: stored,
// under the fixed time, the name flagged as UTF-8 when it is not plain ASCII.
std::string localHeader(const Entry& e);
std::string centralHeader(const Entry& e);

// The length of the end record, padding included, of an archive that ends at
// `end` without it.
size_t endRecordLength(uint64_t end);

// The end record, padding included, of an archive of `count` files whose
// central directory of `size` bytes starts at `offset`, and which ends at `end`
// without the record.
std::string endRecord(uint16_t count, uint32_t size, uint32_t offset, uint64_t end);

// The 4 bytes of a number as the records hold it.
std::string le32(uint32_t value);

// Section Integrity of install.ini: the size and SHA-256 of the package's readme
// and of each of its files, under the keys that name them in their own sections
// (desc::Readme, desc::FileKey), after the key Format:
//     [Integrity]
//     Format=1
//     Readme=<bytes> <64 hexadecimal digits>
//     File1=<bytes> <64 hexadecimal digits>
inline constexpr const wchar_t* IntegritySection = L"Integrity";
inline constexpr const wchar_t* FormatKey = L"Format";
inline constexpr const wchar_t* IntegrityFormat = L"1";  // the one form there is

// A value of the section: the size in 1 to MostSizeDigits decimal digits, one
// blank, the digest in lower-case hexadecimal (read in either case).
inline constexpr size_t MostSizeDigits = 18;
std::wstring IntegrityValue(const RecordedFile& file);
std::optional<RecordedFile> ParseIntegrityValue(std::wstring_view value);

}  // namespace onefile
