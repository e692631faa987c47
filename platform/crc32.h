// CRC-32 as ZIP archives give it for each file they hold (the reflected
// polynomial 0xEDB88320, starting from all ones and ending inverted).
#pragma once

#include <cstddef>
#include <cstdint>

namespace crc32 {

// The CRC-32 of the bytes taken so far (`crc`, 0 before the first) followed by
// `size` more: a file's CRC can be taken piece by piece as it is copied.
std::uint32_t update(std::uint32_t crc, const void* data, std::size_t size);

}  // namespace crc32
