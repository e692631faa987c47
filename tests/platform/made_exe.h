// The headers of a made-up exe, with the fields that platform/exelayout.h reads:
// for the tests of the layout and of the copy of the running program.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace madeexe {

inline void put(std::string& bytes, size_t at, uint64_t value, int size) {
    if (bytes.size() < at + size_t(size)) bytes.resize(at + size_t(size));
    for (int i = 0; i < size; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}

// The headers of an exe (PE32, or PE32+ with `wide`) with the given sections
// (file offset and size of each one's data) and certificate table.
inline std::string exeHeaders(std::vector<std::pair<uint32_t, uint32_t>> sections,
                              bool wide = false, uint32_t certOffset = 0, uint32_t certSize = 0,
                              uint32_t directories = 16) {
    std::string b(1024, '\0');
    put(b, 0, 0x5a4d, 2);
    const size_t pe = 0x80, optional = pe + 24;
    put(b, 0x3c, pe, 4);
    put(b, pe, 0x4550, 4);
    put(b, pe + 4 + 2, sections.size(), 2);
    const size_t countAt = wide ? 108 : 92, optionalSize = countAt + 4 + 8 * directories;
    put(b, pe + 4 + 16, optionalSize, 2);
    put(b, optional, wide ? 0x20b : 0x10b, 2);
    put(b, optional + 60, 0x400, 4);  // SizeOfHeaders
    put(b, optional + countAt, directories, 4);
    if (directories > 4) {
        put(b, optional + countAt + 4 + 32, certOffset, 4);
        put(b, optional + countAt + 4 + 36, certSize, 4);
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        size_t header = optional + optionalSize + 40 * i;
        put(b, header + 16, sections[i].second, 4);
        put(b, header + 20, sections[i].first, 4);
    }
    return b;
}

// Where those headers hold their certificate table's entry: the fifth data
// directory, after the optional header's fixed fields.
inline constexpr uint64_t Entry32 = 0x80 + 24 + 92 + 4 + 8 * 4;
inline constexpr uint64_t Entry64 = 0x80 + 24 + 108 + 4 + 8 * 4;

}  // namespace madeexe
