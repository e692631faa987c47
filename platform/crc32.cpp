#include "platform/crc32.h"

namespace crc32 {
namespace {

// Eight tables, for eight bytes a step: table k gives what a byte does to the
// CRC when k more bytes follow it in the step. Made on first use, on the heap:
// the exe need not carry their 8 KB.
struct Tables {
    std::uint32_t t[8][256];
};

const Tables* make() {
    auto* tables = new Tables;
    auto& t = tables->t;
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        t[0][i] = c;
    }
    for (int k = 1; k < 8; ++k) {
        for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
    return tables;
}

std::uint32_t word(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::uint32_t update(std::uint32_t crc, const void* data, std::size_t size) {
    static const Tables* const tables = make();  // once, whichever thread comes first
    const auto& t = tables->t;
    const auto* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (; size >= 8; p += 8, size -= 8) {
        std::uint32_t a = crc ^ word(p), b = word(p + 4);
        crc = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^
              t[3][b & 0xFF] ^ t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
    }
    for (; size > 0; ++p, --size) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace crc32
