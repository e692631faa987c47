#include "common/OneFileFormat.h"

#include <cstring>

#include "platform/text.h"

// The builder's side of the format (packsmith/OneFile.cpp); the installer's is
// OneFileRead.cpp, so that neither exe holds the other's.
namespace onefile {
namespace {

// A record, its numbers little-endian, followed by `tail` (its name or comment).
std::string Write(uint32_t signature, std::string_view widths, const void* record,
                  std::string_view tail) {
    uint32_t values[1 + CentralWidths.size()] = {signature};
    std::memcpy(values + 1, record, 4 * widths.size());
    std::string out;
    for (size_t f = 0; f <= widths.size(); ++f) {
        for (int i = 0; i < (f ? widths[f - 1] : 4); ++i) {
            out += static_cast<char>(values[f] >> (8 * i));
        }
    }
    out += tail;
    return out;
}

FileFields StoredFile(const Entry& e) {
    bool ascii = true;
    for (char c : e.name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    FileFields f;
    f.version = VersionNeeded;
    f.flags = ascii ? 0 : Utf8Name;
    f.method = Stored;
    f.time = DosTime;
    f.date = DosDate;
    f.crc = e.crc;
    f.packedSize = f.size = e.size;
    f.nameBytes = static_cast<uint32_t>(e.name.size());
    return f;  // no extra field
}

}  // namespace

std::string localHeader(const Entry& e) {
    const FileFields f = StoredFile(e);
    return Write(LocalSignature, LocalWidths, &f, e.name);
}

std::string centralHeader(const Entry& e) {
    CentralHeader h;
    h.madeBy = VersionMadeBy;
    h.file = StoredFile(e);
    h.localHeader = e.offset;  // no comment, the first disk, no attributes
    return Write(CentralSignature, CentralWidths, &h, e.name);
}

size_t endRecordLength(uint64_t end) {
    return EndRecordBytes + (8 - (end + EndRecordBytes) % 8) % 8;
}

std::string endRecord(uint16_t count, uint32_t size, uint32_t offset, uint64_t end) {
    EndRecord r;  // this disk and the directory's: the first
    r.countHere = r.count = count;
    r.directoryBytes = size;
    r.directoryAt = offset;
    r.commentBytes = static_cast<uint32_t>(endRecordLength(end) - EndRecordBytes);
    return Write(EndSignature, EndWidths, &r, std::string_view("\0\0\0\0\0\0\0", r.commentBytes));
}

std::string le32(uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (8 * i));
    return out;
}

std::wstring IntegrityValue(const RecordedFile& file) {
    std::wstring value = text::dec(static_cast<long long>(file.size));
    value += L' ';
    value += sha256::hex(file.sha);
    return value;
}

}  // namespace onefile
