// The header checks in front of the picture decoder: crafted JPEGs that
// would make it write out of bounds, read uninitialised tables or allocate
// gigabytes are refused as decode failures; real pictures still decode.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "PackFixture.hpp"
#include "Process.hpp"
#include "files/Packed.hpp"
#include "files/PictureCheck.hpp"

namespace fs = std::filesystem;
using namespace files;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Jpeg = packtest::TestJpeg;

packed::PackedImage decode(const Bytes& bytes, int channels = 0) {
    return packed::decodeImage({bytes.data(), bytes.size()}, channels);
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    auto* p = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

TEST(PictureCheck, TheBuilderMakesAPictureTheDecoderReads) {
    Bytes plain = Jpeg{}.build();
    picturecheck::PictureVerdict v = picturecheck::checkJpeg({plain.data(), plain.size()}, 0);
    EXPECT_TRUE(v.decodable) << v.reason;
    EXPECT_EQ(v.width, 16);
    EXPECT_EQ(v.height, 16);
    EXPECT_EQ(v.channels, 1);
    packed::PackedImage image = decode(plain);
    ASSERT_TRUE(image.decoded);
    EXPECT_EQ(image.decoded->width, 16);
    EXPECT_EQ(image.decoded->channels, 1);
}

TEST(PictureCheck, CraftedJpegsAreDecodeFailures) {
    Jpeg tooManyCodes;  // 8 x 255 codes: the decoder's 257-entry tables overflow
    tooManyCodes.acCounts = {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255};
    Jpeg justOverTheLimit;
    justOverTheLimit.acCounts = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 255};
    Jpeg undefinedAc;
    undefinedAc.defineAc = false;
    Jpeg otherAcSlot;
    otherAcSlot.scanAcTable = 3;
    Jpeg undefinedQuant;
    undefinedQuant.defineQuant = false;
    Jpeg huge;  // 11328 x 63743 from a few hundred bytes
    huge.width = 11328;
    huge.height = 63743;
    Jpeg wide;
    wide.width = 16385;
    wide.height = 8;
    Jpeg noEnd;
    noEnd.endMarker = false;
    Jpeg junkThenTooManyCodes;  // the decoder scans over junk before the frame for a marker
    junkThenTooManyCodes.between = {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xC4, 0x00, 0x13, 0x00,
                                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255};

    struct Case {
        const char* what;
        Bytes bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"2040 codes in one table", tooManyCodes.build(), "a Huffman table of 2040 codes (at most 256)"},
        {"257 codes in one table", justOverTheLimit.build(), "a Huffman table of 257 codes (at most 256)"},
        {"510 codes after junk", junkThenTooManyCodes.build(), "a Huffman table of 510 codes (at most 256)"},
        {"no AC table", undefinedAc.build(), "a scan uses a Huffman table that was never defined"},
        {"AC table 3 never defined", otherAcSlot.build(), "a scan uses a Huffman table that was never defined"},
        {"no quantization table", undefinedQuant.build(),
         "a scan uses a quantization table that was never defined"},
        {"11328 x 63743", huge.build(), "11328 x 63743 pixels: more than 16384 on a side"},
        {"16385 wide", wide.build(), "16385 x 8 pixels: more than 16384 on a side"},
        {"no end-of-image marker", noEnd.build(), "no end-of-image marker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picturecheck::PictureVerdict v = picturecheck::checkJpeg({c.bytes.data(), c.bytes.size()}, 0);
        EXPECT_FALSE(v.decodable);
        EXPECT_EQ(v.reason, c.reason);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(decode(c.bytes).decoded);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    }
    EXPECT_LT(huge.build().size(), 300u) << "a few hundred bytes";
}

TEST(PictureCheck, TheBoundCountsTheDecodedChannels) {
    // 8192 x 8192: 64 MiB with one channel, 256 MiB with four.
    EXPECT_TRUE(picturecheck::checkSize(8192, 8192, 4).decodable);
    EXPECT_FALSE(picturecheck::checkSize(8192, 8193, 4).decodable);
    EXPECT_TRUE(picturecheck::checkSize(16384, 16384, 1).decodable);
    EXPECT_FALSE(picturecheck::checkSize(16384, 16384, 2).decodable);
    Jpeg square;
    square.width = 8192;
    square.height = 8193;
    Bytes bytes = square.build();
    EXPECT_TRUE(picturecheck::checkJpeg({bytes.data(), bytes.size()}, 0).decodable);
    picturecheck::PictureVerdict asked = picturecheck::checkJpeg({bytes.data(), bytes.size()}, 4);
    EXPECT_FALSE(asked.decodable);
    EXPECT_EQ(asked.reason, "8192 x 8193 x 4 bytes decoded: more than 256 MiB");
}

TEST(PictureCheck, OtherFormatsAreBoundedToo) {
    for (int width : {16384, 16385}) {
        Bytes row(static_cast<std::size_t>(width) * 3, 77);
        Bytes png;
        stbi_write_png_to_func(appendBytes, &png, width, 1, 3, row.data(), width * 3);
        ASSERT_FALSE(png.empty());
        EXPECT_FALSE(picturecheck::looksLikeJpeg({png.data(), png.size()}));
        EXPECT_EQ(static_cast<bool>(decode(png).decoded), width == 16384) << width;
    }
}

// Pictures from real encoders: the build's generated ones (stb_image_write)
// and ImageMagick's progressive, grey and subsampled JPEGs (libjpeg-turbo),
// each checked and decoded whole.
TEST(PictureCheck, RealPicturesPass) {
    testsupport::TempDir dir;
    std::vector<fs::path> pictures;
    const fs::path generated = fs::path(TOVEN_BIN_DIR) / ".." / "generated" / "Data";
    for (const char* name : {"toven_final.jpg", "moire_tempfix.jpg", "background1_2048_1280_flipped.jpg"})
        pictures.push_back(generated / name);
    struct Made {
        const char* name;
        std::vector<std::string> options;
    };
    const Made made[] = {
        {"progressive.jpg", {"-interlace", "Plane"}},
        {"grey.jpg", {"-colorspace", "Gray"}},
        {"subsampled.jpg", {"-sampling-factor", "2x2"}},
    };
    for (const Made& m : made) {
        std::vector<std::string> args{generated.string() + "/toven_final.jpg", "-resize", "300x187"};
        args.insert(args.end(), m.options.begin(), m.options.end());
        args.push_back((dir.path / m.name).string());
        std::vector<std::string> argv{"/usr/bin/convert"};
        argv.insert(argv.end(), args.begin(), args.end());
        testsupport::RunResult r = testsupport::run(argv, {}, dir.path);
        ASSERT_EQ(r.status, 0) << r.err;
        pictures.push_back(dir.path / m.name);
    }
    for (const fs::path& p : pictures) {
        SCOPED_TRACE(p.string());
        Bytes bytes = testsupport::readFile(p);
        picturecheck::PictureVerdict v = picturecheck::checkJpeg({bytes.data(), bytes.size()}, 0);
        EXPECT_TRUE(v.decodable) << v.reason;
        packed::PackedImage image = decode(bytes);
        ASSERT_TRUE(image.decoded);
        EXPECT_EQ(image.decoded->width, v.width);
        EXPECT_EQ(image.decoded->height, v.height);
        EXPECT_EQ(image.decoded->channels, v.channels);
    }
}
