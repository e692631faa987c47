// SHA-256 (FIPS 180-4): the digest by which a package names the bytes of each of
// its files. A Hasher takes the bytes in pieces of any size, in order. It runs on
// the processor's SHA instructions where it has them (x86's SHA extensions), on
// portable code otherwise; both give the same digests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sha256 {

using Digest = std::array<std::uint8_t, 32>;

namespace detail {

// The two ways of computing the digest, for the tests to run each of them.
enum class Path { Portable, Instructions };

// Whether this processor has the SHA instructions and the SSE levels they need.
bool hasInstructions();

}  // namespace detail

class Hasher {
public:
    // The SHA instructions where the processor has them, the portable code otherwise.
    Hasher();
    // The path given (the tests run each); Path::Instructions is the portable code
    // where the processor has no SHA instructions.
    explicit Hasher(detail::Path path);

    void add(const void* data, std::size_t size);

    // The digest of everything added since the hasher was made or last finished;
    // the hasher then starts again with nothing.
    Digest finish();

private:
    void reset();

    std::uint32_t state_[8];
    std::uint64_t length_;  // bytes added
    std::uint8_t block_[64];
    std::size_t filled_;  // bytes of block_ that wait for the rest of their block
    bool instructions_;   // whole blocks go through the SHA instructions
};

// The digest of `bytes`.
Digest of(std::string_view bytes);

// The digest as 64 lower-case hexadecimal digits.
std::wstring hex(const Digest& digest);

// The digest that 64 hexadecimal digits of either case give; none for any other
// text.
std::optional<Digest> fromHex(std::wstring_view text);

}  // namespace sha256
