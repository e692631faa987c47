// CRC-32 as ZIP archives give it: the standard check value, and random data of
// every length around the eight-byte steps against Python's zlib, in pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/crc32.h"

namespace {

uint32_t crcOf(const std::string& bytes) {
    return crc32::update(0, bytes.data(), bytes.size());
}

TEST(Crc32, GivesTheCheckValues) {
    EXPECT_EQ(crcOf(""), 0u);
    EXPECT_EQ(crcOf("123456789"), 0xCBF43926u);
    EXPECT_EQ(crcOf("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    EXPECT_EQ(crcOf(std::string(1, '\0')), 0xD202EF8Du);
}

// The CRC of each of the first `lengths` bytes of `bytes`, by the zlib of the
// machine's Python.
std::vector<uint32_t> referenceCrcs(const std::string& bytes, const std::vector<size_t>& lengths) {
    const std::string path =
        testing::TempDir() + "quillet-crc." + std::to_string(getpid()) + ".bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::string command =
        "python3 -c 'import sys,zlib; b=open(sys.argv[1],\"rb\").read(); "
        "[print(zlib.crc32(b[:int(n)])) for n in sys.argv[2:]]' " +
        path;
    for (size_t length : lengths) command += " " + std::to_string(length);
    std::FILE* p = popen(command.c_str(), "r");
    std::vector<uint32_t> crcs;
    for (unsigned long value; std::fscanf(p, "%lu", &value) == 1;) crcs.push_back(uint32_t(value));
    pclose(p);
    std::remove(path.c_str());
    return crcs;
}

TEST(Crc32, MatchesZlibOnRandomDataTakenInPiecesOfAnySize) {
    std::mt19937 rng(14);
    std::string all;
    for (int i = 0; i < 3000; ++i) all += static_cast<char>(rng());
    const std::vector<size_t> lengths{1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 1000, 3000};
    const std::vector<uint32_t> reference = referenceCrcs(all, lengths);
    ASSERT_EQ(reference.size(), lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) {
        SCOPED_TRACE(lengths[i]);
        std::string bytes = all.substr(0, lengths[i]);
        uint32_t crc = 0;
        for (size_t at = 0; at < bytes.size();) {
            size_t piece = std::min<size_t>(rng() % 13, bytes.size() - at);
            crc = crc32::update(crc, bytes.data() + at, piece);
            at += piece;
        }
        EXPECT_EQ(crc, crcOf(bytes));
        EXPECT_EQ(crc, reference[i]);
    }
}

}  // namespace
