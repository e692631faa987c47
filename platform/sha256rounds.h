// SHA-256's compression function over whole 64-byte blocks, on each of its paths:
// what a Hasher (sha256.h) runs for every block. A unit of its own, so that the
// Windows build can optimise it for speed and the rest for size.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#define SHA256_X86 1
#endif

namespace sha256::rounds {

// Runs the compression function over `count` whole blocks, in portable C++.
void portable(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);

#ifdef SHA256_X86
// Whether the processor has the SHA extensions and the SSSE3 and SSE4.1 they
// need (asked of CPUID at each call).
bool processorHasInstructions();

// The same on those instructions; only where processorHasInstructions().
void instructions(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);
#endif

}  // namespace sha256::rounds
