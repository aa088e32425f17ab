/*
 * Exercises the pack readers on a pack built for each test: text and buffer reads, byte views,
 * in-memory image decoding, positioned streams, and the one-line fatal failures. The fixture
 * writes the pack, points the base path at its directory and loads its entry table, which every
 * reader then consults. Requested names are keyed with backslashes turned into slashes and matched
 * case-sensitively, and the first entry of a name wins. Judging by the failure messages each
 * draws, an entry's third field marks its format: 0 plain, 1 encrypted, 2 compressed, 3 both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "PackFixture.hpp"
#include "files/ExePath.hpp"
#include "files/Packed.hpp"
#include "util/Failure.hpp"

using namespace files::packed;
using packtest::bytesOf;
using packtest::Entry;

namespace {

// Sink for the stb writers: each chunk is appended to the vector given as context.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* p = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// A 3x2 RGB picture with distinct pixels, and its PNG and JPEG files.
const std::uint8_t kPixels[3 * 2 * 3] = {255, 0, 0,  0, 255, 0,   0,  0,  255,
                                         10,  20, 30, 200, 100, 50, 128, 128, 128};

std::vector<std::uint8_t> png() {
    std::vector<std::uint8_t> out;
    stbi_write_png_to_func(appendBytes, &out, 3, 2, 3, kPixels, 3 * 3);
    return out;
}

std::vector<std::uint8_t> jpeg() {
    // A uniform 64 x 40 grey of 90, at quality 90. JPEG is lossy, so the read allows 3 either
    // side.
    std::vector<std::uint8_t> big(64 * 40 * 3, 90);
    std::vector<std::uint8_t> out;
    stbi_write_jpg_to_func(appendBytes, &out, 64, 40, 3, big.data(), 90);
    return out;
}

// Writes a pack into a temporary directory, makes it the base path and loads
// its table, as the start-up does.
class Readers : public testing::Test {
protected:
    testsupport::TempDir dir;
    std::string packPath;
    std::vector<std::uint8_t> packBytes;

    void SetUp() override {
        // NUL, CR LF and bytes above 127, so that text reads can be shown to convert nothing.
        std::vector<std::uint8_t> odd = {'a', 0, 'b', 13, 10, 233, 255};
        // Rec/params.txt appears twice and only the first is served. Back\slash is stored with a
        // backslash, and since requests are keyed with slashes, no request can reach it.
        std::vector<Entry> entries = {
            {"Rec/params.txt", bytesOf("[(0.0,False,\"size\",0,1.5)]"), 1},
            {"Data/moire_tempfix.jpg", jpeg(), 1},
            {"Data/pic.png", png(), 0},
            {"Shaders/odd.fsh", odd, 1},
            {"Rec/params.txt", bytesOf("shadowed"), 1},
            {"Back\\slash", bytesOf("never found"), 1},
            {"Rec/squeezed", bytesOf("xyz"), 3},
            {"Rec/packed", bytesOf("xyz"), 2},
            {"Rec/plain", bytesOf("plain data"), 0},
            {"Rec/empty", {}, 0},
        };
        packPath = (dir.path / "stuff.dat").string();
        packBytes = packtest::buildPack(entries);
        testsupport::writeFile(packPath, packBytes);
        files::exepath::setBasePath(dir.str() + "/");
        loadPackTable(packPath);
    }

    File entry(const std::string& name) { return lookupPackedEntry(name); }
};

}  // namespace

TEST_F(Readers, TextIsTheBytesUnchanged) {
    EXPECT_EQ(readPackedString("Shaders/odd.fsh"), std::string("a\0b\r\n\xe9\xff", 7));
    EXPECT_EQ(readPackedString("Rec/params.txt"), "[(0.0,False,\"size\",0,1.5)]")
        << "the first entry of a name is served";
    EXPECT_EQ(readPackedString("Rec/plain"), "plain data") << "plain entries as stored";
    EXPECT_EQ(readPackedString("Rec/empty"), "");
}

TEST_F(Readers, BackslashesBecomeSlashes) {
    EXPECT_EQ(packKey("Data\\moire_tempfix.jpg"), "Data/moire_tempfix.jpg");
    EXPECT_EQ(readPackedString("Rec\\params.txt"), readPackedString("Rec/params.txt"));
    EXPECT_EQ(entry("Data\\moire_tempfix.jpg").f_offset, entry("Data/moire_tempfix.jpg").f_offset);
}

TEST_F(Readers, BytesKeepTheirBuffer) {
    PackedFile file = readPackedFile("Shaders/odd.fsh");
    ASSERT_EQ(file.length, 7);
    PackedFile again = readPackedFile("Shaders/odd.fsh");
    // Each readPackedFile call allocates its own buffer; the two contents match byte for byte.
    EXPECT_NE(file.buffer.get(), again.buffer.get()) << "two reads, two buffers";
    EXPECT_EQ(std::memcmp(file.buffer.get(), again.buffer.get(), 7), 0);

    PackedBytes bytes = readPackedBytes("Shaders/odd.fsh");
    ASSERT_EQ(bytes.bytes().size(), 7u);
    // Index 5 is the fifth byte after 'a', 0xe9, read as unsigned 233.
    EXPECT_EQ(bytes.bytes()[5], 233);
    EXPECT_EQ(readPackedBytes("Rec/empty").bytes().size(), 0u);
}

TEST_F(Readers, ImagesDecodeFromMemory) {
    DecodedImage img = fromRight(loadPackedImage("Data\\pic.png"));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.channels, 3);
    // Rows are packed without padding, so a 3-pixel RGB row of 9 bytes compares directly with
    // kPixels.
    EXPECT_EQ(img.rowAlignment, 1);
    EXPECT_EQ(std::memcmp(img.pixels.get(), kPixels, sizeof kPixels), 0) << "rows top-down";

    DecodedImage rgba = fromRight(loadPackedImageWith("Data/pic.png", 4));
    EXPECT_EQ(rgba.channels, 4);
    // The second pixel of kPixels is pure green; asked for four channels, the decoder adds alpha
    // 255.
    const std::uint8_t secondPixel[4] = {0, 255, 0, 255};
    EXPECT_EQ(std::memcmp(rgba.pixels.get() + 4, secondPixel, 4), 0);

    DecodedImage grey = fromRight(loadPackedImageWith("Data/pic.png", 1));
    EXPECT_EQ(grey.channels, 1);

    DecodedImage photo = fromRight(loadPackedImage("Data/moire_tempfix.jpg"));
    EXPECT_EQ(photo.width, 64);
    EXPECT_EQ(photo.height, 40);
    EXPECT_EQ(photo.channels, 3);
    EXPECT_NEAR(photo.pixels.get()[0], 90, 3);
}

TEST_F(Readers, UndecodableImageFailsOnlyWhenUsed) {
    // A file that fails to decode still yields a PackedImage with no decoded value. Only fromRight
    // on it fails, and guardCallback turns that failure into the message and exit status 1.
    PackedImage notAPicture = loadPackedImage("Rec/params.txt");  // returns normally
    // The top of the program reports it: program name and message on stderr.
    EXPECT_EXIT(failure::guardCallback([&] { fromRight(notAPicture); }),
                testing::ExitedWithCode(1), "fromRight: the image could not be decoded");
    // stb accepts 0 to 4 channels, so 7 decodes nothing, and nothing fails until the image is
    // used.
    EXPECT_FALSE(loadPackedImageWith("Data/pic.png", 7).decoded) << "channel count out of range";
}

TEST_F(Readers, PositionedAccessServesPlainEntriesOnly) {
    PackStream s = seekPackedEntry("Rec\\plain");
    // The stream is left at the entry's data offset, ready for fread. For the last entry, of
    // length 0, that offset is the end of the pack.
    EXPECT_EQ(std::ftell(s.get()), entry("Rec/plain").f_offset);
    char text[11] = {};
    ASSERT_EQ(std::fread(text, 1, 10, s.get()), 10u);
    EXPECT_STREQ(text, "plain data");

    PackStream last = seekPackedEntry("Rec/empty");
    EXPECT_EQ(std::ftell(last.get()),
              static_cast<long>(std::filesystem::file_size(packPath))) << "last entry, length 0";
}

TEST_F(Readers, FailuresPrintOneLineAndExitWithStatusOne) {
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* message;
    };
    const std::string pack = packPath;
    // Five bytes into the ten data bytes of Rec/plain, so the shortened pack cuts that entry.
    const auto plainMiddle = static_cast<std::uintmax_t>(entry("Rec/plain").f_offset + 5);
    const Case cases[] = {
        {"missing name, converted", [] { readPackedString("Data\\nothere.jpg"); },
         "^fatal error: file not found: Data/nothere.jpg\n$"},
        {"lookup is case-sensitive", [] { readPackedString("data/moire_tempfix.jpg"); },
         "^fatal error: file not found: data/moire_tempfix.jpg\n$"},
        {"a stored backslash is never found", [] { readPackedString("Back\\slash"); },
         "^fatal error: file not found: Back/slash\n$"},
        {"compressed and scrambled", [] { readPackedString("Rec/squeezed"); },
         "^compression not supported yet\n$"},
        {"compressed", [] { readPackedFile("Rec/packed"); }, "^compression not supported yet\n$"},
        {"pack gone: the name as requested",
         [pack] {
             // With the pack removed after start-up, the read fails naming the request as given,
             // backslash included.
             std::filesystem::remove(pack);
             readPackedString("Shaders\\odd.fsh");
         },
         "^fatal error: file not found: Shaders\\\\odd.fsh\n$"},
        {"pack shorter than at start-up",
         [pack, plainMiddle] {
             std::filesystem::resize_file(pack, plainMiddle);
             readPackedString("Rec/plain");
         },
         "^fatal error: file not found: Rec/plain\n$"},
        {"seek: scrambled", [] { seekPackedEntry("Rec/params.txt"); },
         "^seeking at encrypted data\n$"},
        {"seek: both flags", [] { seekPackedEntry("Rec/squeezed"); },
         "^seeking at encrypted data\n$"},
        {"seek: compressed", [] { seekPackedEntry("Rec/packed"); }, "^seeking at compressed data\n$"},
        {"seek: pack gone, even for a scrambled entry",
         [pack] {
             // The pack is opened before the format is checked, so a missing pack is reported
             // instead of the encrypted refusal. A missing name, in the next case, is reported
             // before the pack is opened.
             std::filesystem::remove(pack);
             seekPackedEntry("Rec/params.txt");
         },
         "^fatal error: file not found: stuff.dat\n$"},
        {"seek: missing name before the pack is touched",
         [pack] {
             std::filesystem::remove(pack);
             seekPackedEntry("Rec/none");
         },
         "^fatal error: file not found: Rec/none\n$"},
        {"start-up: no pack",
         [pack] { loadPackTable(pack + ".missing"); },
         "^fatal error: file not found: .*/stuff.dat.missing\n$"},
        {"start-up: a directory of that name",
         [pack] {
             std::filesystem::create_directory(pack + ".d");
             loadPackTable(pack + ".d");
         },
         "^fatal error: file not found: .*/stuff.dat.d\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(packPath, packBytes);  // a case may have removed it
        // The action runs in a child process. Its messages go to stdout, which is redirected so
        // the stderr match sees them, and _Exit(0) makes an action that returns fail the status
        // check.
        EXPECT_EXIT(
            {
                packtest::stdoutToStderr();
                c.action();
                std::_Exit(0);
            },
            testing::ExitedWithCode(1), c.message);
    }
}
