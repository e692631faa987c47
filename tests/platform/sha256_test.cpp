// SHA-256: the standard's own examples, and random data of every length around
// the block's edges against the system's sha256sum, fed in pieces of any size, on
// each path: the processor's SHA instructions (where it has them) and the portable
// code.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

#include "platform/sha256.h"
#include "platform/text.h"

namespace {

using sha256::detail::Path;

std::string hexOf(sha256::Hasher& hasher) {
    return text::toUtf8(sha256::hex(hasher.finish()));
}

const struct StandardCase {
    std::string message;
    const char* digest;
} StandardCases[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
     "mnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

// Whichever path this processor takes.
TEST(Sha256, GivesTheStandardsExampleDigests) {
    for (const StandardCase& c : StandardCases) {
        SCOPED_TRACE(c.message.substr(0, 20));
        EXPECT_EQ(text::toUtf8(sha256::hex(sha256::of(c.message))), c.digest);
    }
}

class Sha256OnPath : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (GetParam() == Path::Instructions && !sha256::detail::hasInstructions()) {
            GTEST_SKIP() << "this processor has no SHA instructions (or not the SSSE3 and "
                            "SSE4.1 they need): only the portable path is tested here";
        }
    }
};

TEST_P(Sha256OnPath, GivesTheStandardsExampleDigests) {
    for (const StandardCase& c : StandardCases) {
        SCOPED_TRACE(c.message.substr(0, 20));
        sha256::Hasher hasher(GetParam());
        hasher.add(c.message.data(), c.message.size());
        EXPECT_EQ(hexOf(hasher), c.digest);
    }
}

// The digest of `bytes` by the sha256sum of the machine the tests run on, through
// a file of this process's own (ctest runs the paths' cases side by side).
std::string referenceDigest(const std::string& bytes) {
    std::string path = testing::TempDir() + "sha256_reference." + std::to_string(getpid()) + ".bin";
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    std::string command = "sha256sum '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[65] = {};
    size_t got = pipe ? fread(line, 1, 64, pipe) : 0;
    if (pipe) pclose(pipe);
    std::remove(path.c_str());
    return std::string(line, got);
}

TEST_P(Sha256OnPath, AgreesWithTheSystemsOnRandomDataInAnyPieces) {
    std::mt19937 random(20261220);
    std::vector<size_t> lengths = {1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 1000};
    for (int i = 0; i < 8; ++i) lengths.push_back(random() % 300000);
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string bytes(length, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        std::string expected = referenceDigest(bytes);
        ASSERT_EQ(expected.size(), 64u);
        sha256::Hasher whole(GetParam());
        whole.add(bytes.data(), bytes.size());
        EXPECT_EQ(hexOf(whole), expected);
        // In pieces of random sizes, from none to more than a block, so that
        // whole blocks also start at any address.
        sha256::Hasher hasher(GetParam());
        for (size_t at = 0; at < length;) {
            size_t piece = std::min<size_t>(random() % 200, length - at);
            hasher.add(bytes.data() + at, piece);
            at += piece;
        }
        EXPECT_EQ(hexOf(hasher), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Sha256OnPath, testing::Values(Path::Portable, Path::Instructions),
                         [](const testing::TestParamInfo<Path>& info) {
                             return info.param == Path::Portable ? "Portable" : "Instructions";
                         });

TEST(Sha256, FinishStartsAgainWithNothing) {
    sha256::Hasher hasher;
    hasher.add("abc", 3);
    hasher.finish();
    EXPECT_EQ(text::toUtf8(sha256::hex(hasher.finish())),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, ReadsBackOnlyWholeHexadecimalDigests) {
    sha256::Digest digest = sha256::of("abc");
    std::wstring lower = sha256::hex(digest);
    EXPECT_EQ(sha256::fromHex(lower), digest);
    EXPECT_EQ(sha256::fromHex(text::upper(lower)), digest);
    for (std::wstring bad : {std::wstring(), lower.substr(1), lower + L"0", L"g" + lower.substr(1),
                             L" " + lower.substr(1), lower.substr(0, 63) + L"\u0661"}) {
        SCOPED_TRACE(text::toUtf8(bad));
        EXPECT_FALSE(sha256::fromHex(bad));
    }
}

}  // namespace
