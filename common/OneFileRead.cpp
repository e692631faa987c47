#include "common/OneFileFormat.h"

#include <cstring>

// The installer's side of the format (setup/OwnPackage.cpp, setup/Integrity.cpp);
// the builder's is OneFileWrite.cpp, so that neither exe holds the other's.
namespace onefile {
namespace {

bool Read(std::string_view bytes, size_t at, uint32_t signature, std::string_view widths,
          void* record) {
    if (at > bytes.size() || bytes.size() - at < RecordBytes(widths)) return false;
    auto number = [&](int width) {
        uint32_t value = 0;
        for (int i = width - 1; i >= 0; --i) {
            value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
        }
        at += width;
        return value;
    };
    if (number(4) != signature) return false;
    uint32_t values[16];
    for (size_t f = 0; f < widths.size(); ++f) values[f] = number(widths[f]);
    std::memcpy(record, values, 4 * widths.size());
    return true;
}

template <class Record>
std::optional<Record> ReadRecord(std::string_view bytes, size_t at, uint32_t signature,
                                 std::string_view widths) {
    Record record;
    if (!Read(bytes, at, signature, widths, &record)) return std::nullopt;
    return record;
}

}  // namespace

std::optional<FileFields> readLocalHeader(std::string_view bytes, size_t at) {
    return ReadRecord<FileFields>(bytes, at, LocalSignature, LocalWidths);
}

std::optional<CentralHeader> readCentralHeader(std::string_view bytes, size_t at) {
    return ReadRecord<CentralHeader>(bytes, at, CentralSignature, CentralWidths);
}

std::optional<EndRecord> readEndRecord(std::string_view bytes, size_t at) {
    return ReadRecord<EndRecord>(bytes, at, EndSignature, EndWidths);
}

std::optional<RecordedFile> ParseIntegrityValue(std::wstring_view value) {
    const size_t blank = value.find(L' ');
    if (blank == 0 || blank > MostSizeDigits || blank == std::wstring_view::npos) {
        return std::nullopt;
    }
    RecordedFile file;
    for (size_t i = 0; i < blank; ++i) {
        if (value[i] < L'0' || value[i] > L'9') return std::nullopt;
        file.size = file.size * 10 + (value[i] - L'0');
    }
    std::optional<sha256::Digest> digest = sha256::fromHex(value.substr(blank + 1));
    if (!digest) return std::nullopt;
    file.sha = *digest;
    return file;
}

}  // namespace onefile
