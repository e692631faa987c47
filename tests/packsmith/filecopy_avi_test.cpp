// The creating page's clip as the build draws it: a silent AVI with one stream of
// RLE8 frames that decode to whole pictures, with an index, in the form the
// standard Windows animation control plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

uint32_t u32(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Decodes one RLE8 frame; false when it overruns or does not end in end-of-bitmap.
bool decodeRle8(const std::string& data, uint32_t width, uint32_t height,
                std::vector<uint8_t>& pixels) {
    pixels.assign(static_cast<size_t>(width) * height, 0xFF);
    uint32_t x = 0, y = 0;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        auto count = static_cast<uint8_t>(data[i]);
        auto value = static_cast<uint8_t>(data[i + 1]);
        if (count > 0) {
            if (y >= height || x + count > width) return false;
            for (int n = 0; n < count; ++n) pixels[y * width + x++] = value;
        } else if (value == 0) {  // end of line
            if (x != width) return false;
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return x == width && y == height - 1;
        } else {
            return false;  // the clip uses encoded runs only
        }
    }
    return false;
}

TEST(FilecopyClip, IsASilentRle8AviWhoseFramesShowTheSheetMoving) {
    std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("filecopy-" + std::to_string(getpid()) + ".avi");
    std::string command = "python3 '" QUILLET_SOURCE_DIR "/packsmith/kit/make_filecopy_avi.py' '" +
                          out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(out);

    ASSERT_GT(b.size(), 2000u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(b, 4) + 8, b.size());
    EXPECT_EQ(b.substr(8, 4), "AVI ");
    size_t avih = b.find("avih");
    ASSERT_NE(avih, std::string::npos);
    uint32_t frames = u32(b, avih + 8 + 16), streams = u32(b, avih + 8 + 24);
    uint32_t width = u32(b, avih + 8 + 32), height = u32(b, avih + 8 + 36);
    EXPECT_EQ(streams, 1u);                          // video only, no sound
    EXPECT_EQ(u32(b, avih + 8 + 12) & 0x10, 0x10u);  // has an index
    size_t strh = b.find("strh");
    ASSERT_NE(strh, std::string::npos);
    EXPECT_EQ(b.substr(strh + 8, 4), "vids");
    size_t strf = b.find("strf");
    ASSERT_NE(strf, std::string::npos);
    EXPECT_EQ(u32(b, strf + 8 + 12) >> 16, 8u);  // bits per pixel
    EXPECT_EQ(u32(b, strf + 8 + 16), 1u);        // BI_RLE8

    size_t movi = b.find("movi");
    size_t idx1 = b.find("idx1");
    ASSERT_NE(movi, std::string::npos);
    ASSERT_NE(idx1, std::string::npos);
    ASSERT_EQ(u32(b, idx1 + 4), frames * 16);
    std::vector<std::vector<uint8_t>> pictures;
    for (uint32_t f = 0; f < frames; ++f) {
        size_t entry = idx1 + 8 + f * 16;
        EXPECT_EQ(b.substr(entry, 4), "00dc");
        size_t chunk = movi + u32(b, entry + 8);
        ASSERT_EQ(b.substr(chunk, 4), "00dc");
        uint32_t size = u32(b, chunk + 4);
        ASSERT_EQ(size, u32(b, entry + 12));
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(decodeRle8(b.substr(chunk + 8, size), width, height, pixels)) << f;
        pictures.push_back(pixels);
    }
    ASSERT_GE(pictures.size(), 10u);
    // The background is the top-left pixel (rows are stored bottom-up).
    EXPECT_EQ(pictures[0][(height - 1) * width], 0);
    EXPECT_NE(pictures.front(), pictures[pictures.size() / 2]);
    EXPECT_NE(pictures.front(), pictures.back());
}

}  // namespace
