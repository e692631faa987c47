/*
 * Computes SHA-256 digests of data given in pieces of any size, and converts digests to and from
 * hexadecimal text. Between calls to add, a Hasher holds the chaining state, the total length and
 * fewer than 64 bytes waiting in block_; whole blocks go to compress, which picks the rounds by a
 * choice fixed at construction. finish sends the padding through add and then resets, so the same
 * object can start another message.
 */
#include "platform/sha256.h"

#include <cstring>

#include "platform/sha256rounds.h"

namespace sha256 {
namespace {

void compress(bool instructions, std::uint32_t state[8], const std::uint8_t* blocks,
              std::size_t count) {
#ifdef SHA256_X86
    if (instructions) return rounds::instructions(state, blocks, count);
#endif
    rounds::portable(state, blocks, count);
}

int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

bool detail::hasInstructions() {
#ifdef SHA256_X86
    // The processor is asked once, at the first call, and later calls reuse the answer.
    static const bool has = rounds::processorHasInstructions();
    return has;
#else
    return false;
#endif
}

Hasher::Hasher() : Hasher(detail::Path::Instructions) {}

// Asking for the instructions is only a preference: without processor support the portable rounds
// are used.
Hasher::Hasher(detail::Path path)
    : instructions_(path == detail::Path::Instructions && detail::hasInstructions()) {
    reset();
}

void Hasher::reset() {
    static constexpr std::uint32_t Initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(state_, Initial, sizeof state_);
    length_ = 0;
    filled_ = 0;
}

void Hasher::add(const void* data, std::size_t size) {
    auto bytes = static_cast<const std::uint8_t*>(data);
    length_ += size;
    if (filled_ > 0) {
        // Waiting bytes must be completed before new blocks are taken directly from the input.
        // With 60 waiting and 100 added, 4 fill the block, 64 are compressed in place and 32 are
        // kept.
        std::size_t take = size < 64 - filled_ ? size : 64 - filled_;
        std::memcpy(block_ + filled_, bytes, take);
        filled_ += take;
        bytes += take;
        size -= take;
        if (filled_ < 64) return;
        compress(instructions_, state_, block_, 1);
        filled_ = 0;
    }
    compress(instructions_, state_, bytes, size / 64);
    bytes += size / 64 * 64;
    size %= 64;
    std::memcpy(block_, bytes, size);
    filled_ = size;
}

Digest Hasher::finish() {
    // Taken before the padding is added, because add also counts the padding into length_.
    std::uint64_t bits = length_ * 8;
    // The longest tail arises with 56 bytes waiting: 64 of padding plus 8 of length make 72. With
    // 55 waiting, one padding byte is enough.
    std::uint8_t tail[72] = {0x80};
    // The padding ends the message 8 bytes short of a whole block; the length in
    // bits fills those 8.
    std::size_t pad = (filled_ < 56 ? 56 : 120) - filled_;
    for (int i = 0; i < 8; ++i) tail[pad + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    add(tail, pad + 8);
    Digest digest;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j) {
            digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
        }
    }
    reset();
    return digest;
}

Digest of(std::string_view bytes) {
    Hasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return hasher.finish();
}

std::wstring hex(const Digest& digest) {
    static constexpr wchar_t Digits[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(64);
    for (std::uint8_t byte : digest) {
        text += Digits[byte >> 4];
        text += Digits[byte & 15];
    }
    return text;
}

std::optional<Digest> fromHex(std::wstring_view text) {
    // With the length fixed at 64, the indexes below stay in range; capital and small digits are
    // both accepted.
    if (text.size() != 64) return std::nullopt;
    Digest digest;
    for (std::size_t i = 0; i < 32; ++i) {
        int high = hexValue(text[2 * i]), low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        digest[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return digest;
}

}  // namespace sha256
