/*
 * Walks the headers of a Windows exe held in memory: from the DOS header to the PE signature, then
 * the section count, the optional header with its data directories, and last the section table.
 * Numbers are fetched through a bounds-checked reader, so foreign or truncated input ends in an
 * empty result. The image end starts at the size of the headers and grows to the furthest section
 * data.
 */
#include "platform/exelayout.h"

namespace exelayout {
namespace {

// Little-endian numbers at an offset of the headers; false past their end.
struct Reader {
    std::string_view bytes;
    bool read(std::uint64_t at, int size, std::uint64_t& value) const {
        // The offset is compared with the size before the subtraction, so neither step can wrap,
        // as at + size could for a huge offset.
        if (at > bytes.size() || bytes.size() - at < static_cast<std::uint64_t>(size)) {
            return false;
        }
        value = 0;
        for (int i = size - 1; i >= 0; --i) {
            value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<unsigned>(i)]);
        }
        return true;
    }
};

constexpr std::uint64_t Pe32 = 0x10b, Pe32Plus = 0x20b;
constexpr std::uint64_t SecurityDirectory = 4;  // the certificate table's entry
constexpr std::uint64_t SectionHeaderBytes = 40;

}  // namespace

std::optional<Layout> layoutOf(std::string_view start) {
    Reader r{start};
    std::uint64_t value = 0, pe = 0;
    if (!r.read(0, 2, value) || value != 0x5a4d) return std::nullopt;  // "MZ"
    if (!r.read(0x3c, 4, pe) || !r.read(pe, 4, value) || value != 0x4550) return std::nullopt;
    std::uint64_t sections = 0, optionalSize = 0, magic = 0;
    std::uint64_t coff = pe + 4, optional = coff + 20;
    if (!r.read(coff + 2, 2, sections) || !r.read(coff + 16, 2, optionalSize) ||
        !r.read(optional, 2, magic) || (magic != Pe32 && magic != Pe32Plus)) {
        return std::nullopt;
    }
    std::uint64_t countAt = magic == Pe32 ? 92 : 108;
    std::uint64_t headersSize = 0, directories = 0;
    if (!r.read(optional + 60, 4, headersSize) || !r.read(optional + countAt, 4, directories)) {
        return std::nullopt;
    }
    Layout layout;
    layout.imageEnd = headersSize;
    if (directories > SecurityDirectory) {
        // Entries are 8 bytes each and follow the count: the fifth lies 92 + 4 + 32 = 128 bytes
        // into a PE32 optional header, 144 into a PE32+ one.
        std::uint64_t entry = optional + countAt + 4 + 8 * SecurityDirectory;
        if (entry + 8 > optional + optionalSize || !r.read(entry, 4, layout.certificateOffset) ||
            !r.read(entry + 4, 4, layout.certificateSize)) {
            return std::nullopt;
        }
        layout.certificateEntry = entry;
        if (layout.certificateSize == 0) layout.certificateOffset = 0;
    }
    std::uint64_t table = optional + optionalSize;
    for (std::uint64_t i = 0; i < sections; ++i) {
        std::uint64_t header = table + i * SectionHeaderBytes, size = 0, offset = 0;
        if (!r.read(header + 16, 4, size) || !r.read(header + 20, 4, offset)) return std::nullopt;
        // Takes the maximum, so the order of the sections does not matter; one without data in the
        // file is skipped.
        if (size > 0 && offset + size > layout.imageEnd) layout.imageEnd = offset + size;
    }
    return layout;
}

}  // namespace exelayout
