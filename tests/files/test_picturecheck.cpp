// The header checks in front of the picture decoder: crafted JPEGs that
// would make it write out of bounds, read uninitialised tables or allocate
// gigabytes are refused as decode failures; real pictures still decode.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "PackFixture.hpp"
#include "Process.hpp"
#include "files/Packed.hpp"
#include "files/PictureCheck.hpp"
#include "files/StbImage.hpp"

namespace fs = std::filesystem;
using namespace files;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Jpeg = packtest::TestJpeg;

// Decodes through the pack's image path. Channels 0 asks for the file's own channel count, which
// the passing cases compare against the verdict's channels.
packed::PackedImage decode(const Bytes& bytes, int channels = 0) {
    return packed::decodeImage({bytes.data(), bytes.size()}, channels);
}

// Sink for the stb writer: every chunk it emits is appended to the byte vector given as context,
// collecting the whole file in memory.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    auto* p = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// Only size, sampling bytes and progressive mode are set; every other field keeps the builder's
// default.
Jpeg jpegOf(int width, int height, std::vector<std::uint8_t> sampling, bool progressive) {
    Jpeg j;
    j.width = width;
    j.height = height;
    j.sampling = std::move(sampling);
    j.progressive = progressive;
    return j;
}

// Sampling bytes per component, with the horizontal factor in the high nibble and the vertical in
// the low, as a JPEG frame header stores them. The sets are three components at 1x1, luma at 2x2
// over two 1x1 chroma components, and one grey component.
const std::vector<std::uint8_t> full = {0x11, 0x11, 0x11};
const std::vector<std::uint8_t> quarterChroma = {0x22, 0x11, 0x11};
const std::vector<std::uint8_t> grey = {0x11};

// Least significant bit first, as deflate packs its fields.
struct BitWriter {
    Bytes out;
    // Counts the bits already filled in out.back(); starting at 8 makes the first put push a fresh
    // byte.
    int used = 8;
    void put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (used == 8) {
                out.push_back(0);
                used = 0;
            }
            // Places bit i of value at the next free bit of the last byte. For the block header,
            // put(1, 1) sets bit 0, then put(1, 2) sets bit 1 and leaves bit 2 clear, so the
            // byte's low three bits read 0b011.
            out.back() = static_cast<std::uint8_t>(out.back() | (((value >> i) & 1u) << used++));
        }
    }
    // Huffman codes go most significant bit first.
    void code(std::uint32_t value, int count) {
        // Sending the bits high to low through put makes the most significant code bit come first
        // in the stream.
        for (int i = count - 1; i >= 0; --i) put((value >> i) & 1u, 1);
    }
};

// Length is the body size as four big-endian bytes, followed by the four-letter type, the body,
// and four zero bytes in the CRC's place.
void pngChunk(Bytes& out, const char* type, const Bytes& body) {
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(body.size() >> shift));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), 4, 0);  // the decoder does not check CRCs
}

// A 1 x 1 RGB PNG whose data inflates to about inflated bytes of zeros: one
// fixed-Huffman block of a literal and copies of 258 bytes, 13 bits each.
Bytes inflatingPng(std::size_t inflated) {
    BitWriter bits;
    bits.put(1, 1);                   // final block
    bits.put(1, 2);                   // fixed Huffman codes
    bits.code(0x30, 8);               // literal 0
    // Each pass copies 258 bytes from one byte back, so the output is 1 + 258 k bytes, the first
    // such size not below inflated. inflatingPng(4) makes one copy and 259 bytes; 768 MiB takes
    // about 3.1 million copies, some 5 MB of codes.
    for (std::size_t n = 1; n < inflated; n += 258) {
        // In the fixed code, length 258 is symbol 285 with no extra bits, and distance 1 is code 0
        // with none either, so each copy costs 13 bits.
        bits.code(0xC5, 8);           // length 258
        bits.code(0, 5);              // distance 1
    }
    bits.code(0, 7);                  // end of block
    // zlib stream header: deflate with a 32 KiB window and valid check bits.
    Bytes idat{0x78, 0x01};
    idat.insert(idat.end(), bits.out.begin(), bits.out.end());
    idat.insert(idat.end(), 4, 0);    // nor the Adler sum
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // IHDR body: width 1 and height 1 as big-endian words, bit depth 8, colour type 2 (RGB), then
    // zero compression, filter and interlace bytes. The picture therefore needs 4 inflated bytes:
    // one filter byte and one pixel.
    pngChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    pngChunk(png, "IDAT", idat);
    pngChunk(png, "IEND", {});
    return png;
}

}  // namespace

// Each crafted case below changes one field of this default, so the default passing shows that
// each refusal comes from that field.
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
    // Counts summing to 2 + 255 = 257, one more than the limit.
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
    // Four junk bytes, then a 0xFF fill byte before a DHT marker 0xC4. The segment length 0x0013 =
    // 19 covers the 2 length bytes, one class and slot byte, and 16 counts, whose last two give
    // 510 codes.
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
        // Each crafted file must be refused by the check with its exact reason, and rejected by
        // decode within half a second rather than decoded or allocated first.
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
    // The bound is width x height x channels at most 256 MiB. 8192 x 8192 x 4 is exactly 268435456
    // bytes and passes, while one more row fails; 16384 squared passes with one channel and fails
    // with two.
    EXPECT_FALSE(picturecheck::checkSize(8192, 8193, 4).decodable);
    EXPECT_TRUE(picturecheck::checkSize(16384, 16384, 1).decodable);
    EXPECT_FALSE(picturecheck::checkSize(16384, 16384, 2).decodable);
    Jpeg square;
    square.width = 8192;
    square.height = 8193;
    Bytes bytes = square.build();
    // With channels 0 the file's single grey component counts, about 64 MiB. Asking for four
    // channels makes it 268468224 bytes, over the bound.
    EXPECT_TRUE(picturecheck::checkJpeg({bytes.data(), bytes.size()}, 0).decodable);
    picturecheck::PictureVerdict asked = picturecheck::checkJpeg({bytes.data(), bytes.size()}, 4);
    EXPECT_FALSE(asked.decodable);
    EXPECT_EQ(asked.reason, "8192 x 8193 x 4 bytes decoded: more than 256 MiB");
}

TEST(PictureCheck, OtherFormatsAreBoundedToo) {
    // One-row PNGs at the side limit and one pixel past it. checkJpeg does not apply to them, yet
    // decode passes only the 16384-wide one, so the decode path bounds PNG sides too.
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
        // Each made picture is the first generated one, resized to 300 x 187 with the extra
        // options and written into the temporary directory; convert must exit 0.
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
        // The verdict's size and channels, read from headers alone, must match what the decoder
        // produces.
        EXPECT_EQ(image.decoded->width, v.width);
        EXPECT_EQ(image.decoded->height, v.height);
        EXPECT_EQ(image.decoded->channels, v.channels);
    }
}

// The decoder's memory for a JPEG, at the edges of the bound: planes padded
// to whole MCUs (5000 x 5361 in 4:2:0 starts a new row of 16-line MCUs),
// coefficient stores of progressive files, and the requested output.
TEST(PictureCheck, TheDecoderMemoryOfAJpegIsBounded) {
    struct Case {
        const char* what;
        Jpeg jpeg;
        int channels;
        std::uint64_t decoderBytes;  // when it passes
        std::string reason;          // when it is refused
    };
    const std::string over = " bytes of decoder memory, more than 192 MiB";
    // 192 MiB is 201326592 bytes, and each inside/outside pair differs by one row and lands on
    // either side of it, e.g. 201302071 and 201326647 for baseline 4:4:4. The last case decodes to
    // 16384 x 5461 x 3 = 268419072 bytes, inside the 256 MiB output bound. Its progressive
    // coefficient stores still bring decoder memory to 1074167908 bytes.
    const Case cases[] = {
        {"baseline 4:4:4 inside", jpegOf(8192, 4094, full, false), 0, 201302071, ""},
        {"baseline 4:4:4 outside", jpegOf(8192, 4095, full, false), 0, 0,
         "8192 x 4095 x 3 baseline JPEG: 201326647" + over},
        {"progressive 4:4:4 inside", jpegOf(4096, 4094, full, true), 0, 201314404, ""},
        {"progressive 4:4:4 outside", jpegOf(4096, 4095, full, true), 0, 0,
         "4096 x 4095 x 3 progressive JPEG: 201326692" + over},
        {"progressive 4:2:0 inside", jpegOf(5000, 5360, quarterChroma, true), 0, 201208060, ""},
        {"progressive 4:2:0 outside", jpegOf(5000, 5361, quarterChroma, true), 0, 0,
         "5000 x 5361 x 3 progressive JPEG: 201583636" + over},
        {"grey inside", jpegOf(16384, 6142, grey, false), 0, 201310227, ""},
        {"grey outside", jpegOf(16384, 6143, grey, false), 0, 0, "16384 x 6143 x 1 baseline JPEG: 201326611" + over},
        {"grey as four channels inside", jpegOf(8192, 4913, grey, false), 4, 201302035, ""},
        {"grey as four channels outside", jpegOf(8192, 4914, grey, false), 4, 0,
         "8192 x 4914 x 1 baseline JPEG: 201334803" + over},
        {"16384 x 5461 progressive, inside 256 MiB decoded", jpegOf(16384, 5461, full, true), 0, 0,
         "16384 x 5461 x 3 progressive JPEG: 1074167908" + over},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = c.jpeg.build();
        // Every case is under 200 bytes of file, however large its decoded size.
        EXPECT_LT(bytes.size(), 200u);
        picturecheck::PictureVerdict v = picturecheck::checkJpeg({bytes.data(), bytes.size()}, c.channels);
        EXPECT_EQ(v.reason, c.reason);
        EXPECT_EQ(v.decodable, c.reason.empty());
        const auto start = std::chrono::steady_clock::now();
        packed::PackedImage image = decode(bytes, c.channels);
        if (!c.reason.empty()) {
            EXPECT_FALSE(image.decoded);
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
            continue;
        }
        // The byte count is compared only for passing files; for refused ones the reason is what
        // is checked.
        EXPECT_EQ(v.decoderBytes, c.decoderBytes);
        // The decoder's own limit lets through what the check passes.
        ASSERT_TRUE(image.decoded);
        EXPECT_EQ(image.decoded->width, c.jpeg.width);
        EXPECT_EQ(image.decoded->height, c.jpeg.height);
    }
}

// The count is what the decoder really holds at its peak, less its fixed
// state.
TEST(PictureCheck, TheDecoderMemoryIsWhatTheDecoderHolds) {
    struct Case {
        const char* what;
        Bytes bytes;
        int channels;
    };
    const Case cases[] = {
        {"baseline 4:4:4", jpegOf(1000, 700, full, false).build(), 0},
        {"progressive 4:2:0", jpegOf(1001, 701, quarterChroma, true).build(), 0},
        {"baseline 4:2:2 as four channels", jpegOf(999, 333, {0x21, 0x11, 0x11}, false).build(), 4},
        {"progressive grey as three channels", jpegOf(1001, 701, grey, true).build(), 3},
        {"a generated picture", testsupport::readFile(fs::path(TOVEN_BIN_DIR) / ".." / "generated" / "Data" /
                                                      "toven_final.jpg"),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picturecheck::PictureVerdict v = picturecheck::checkJpeg({c.bytes.data(), c.bytes.size()}, c.channels);
        ASSERT_TRUE(v.decodable) << v.reason;
        // SIZE_MAX lifts the loader's limit, so peakBytes is the decoder's whole peak for this
        // file.
        stbimage::Decoded d = stbimage::loadFromMemory({c.bytes.data(), c.bytes.size()}, c.channels, SIZE_MAX);
        ASSERT_NE(d.pixels, nullptr);
        // The loader hands back stb's own pixel buffer, released here with stbi_image_free.
        stbi_image_free(d.pixels);
        // The verdict's count is a lower bound on the peak and falls short of it by at most
        // decoderStateBytes.
        EXPECT_GE(d.peakBytes, v.decoderBytes);
        EXPECT_LE(d.peakBytes, v.decoderBytes + picturecheck::decoderStateBytes);
    }
}

// What the headers do not tell: a 1 x 1 PNG whose data inflates to 768 MiB
// is stopped at the decoder's limit.
TEST(PictureCheck, TheDecoderStopsAtItsMemoryLimit) {
    // The headers say 1 x 1 x 3, which checkSize passes, while the stream inflates to 768 MiB from
    // under 6 MiB of file.
    const Bytes png = inflatingPng(std::size_t{768} << 20);
    EXPECT_LT(png.size(), std::size_t{6} << 20);
    EXPECT_TRUE(picturecheck::checkSize(1, 1, 3).decodable);
    const std::size_t limit = std::size_t{64} << 20;
    // With a 64 MiB limit the loader returns no pixels. Its peak stays within the limit yet passes
    // a quarter of it, so it stopped on reaching the limit rather than at the headers.
    stbimage::Decoded d = stbimage::loadFromMemory({png.data(), png.size()}, 0, limit);
    EXPECT_EQ(d.pixels, nullptr);
    EXPECT_LE(d.peakBytes, limit);
    EXPECT_GT(d.peakBytes, limit / 4);
    EXPECT_FALSE(decode(png).decoded);
    // Within a limit it does not reach, the same decoder reads the picture.
    const Bytes small = inflatingPng(4);
    // inflatingPng(4) gives one filter byte plus one RGB pixel; the block still inflates to 259
    // bytes, and the loader stays well under the limit.
    stbimage::Decoded whole = stbimage::loadFromMemory({small.data(), small.size()}, 0, limit);
    ASSERT_NE(whole.pixels, nullptr);
    EXPECT_EQ(whole.width, 1);
    EXPECT_EQ(whole.fileChannels, 3);
    stbi_image_free(whole.pixels);
}

// The pack checker, started as the demo starts, on a pack of such pictures:
// each one is undecodable, and the process stays far from a gigabyte.
TEST(PictureCheck, CraftedPicturesOfThePackKeepTheProcessSmall) {
    testsupport::TempDir bin;
    // The checker is installed into a temporary directory, with the pack written as stuff.dat
    // beside it. The pack holds the two largest crafted files from the tests above.
    const fs::path checker = testsupport::installExecutable("packcheck", bin.path);
    testsupport::writeFile(bin.path / "stuff.dat",
                           packtest::buildPack({{"Data/progressive.jpg", jpegOf(16384, 5461, full, true).build()},
                                                {"Data/inflating.png", inflatingPng(std::size_t{768} << 20)}}));
    for (const char* name : {"Data/progressive.jpg", "Data/inflating.png"}) {
        SCOPED_TRACE(name);
        testsupport::RunResult r = testsupport::run({checker.string(), std::string("--image=") + name});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("the image could not be decoded"), std::string::npos) << r.err;
    }
    rusage usage{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    // For RUSAGE_CHILDREN, ru_maxrss is the largest peak resident size among terminated,
    // waited-for children of this process, in kilobytes on Linux. 700 MB expressed that way is
    // 683593.
    EXPECT_LT(usage.ru_maxrss, 700L * 1000 * 1000 / 1024) << "kilobytes";
}
