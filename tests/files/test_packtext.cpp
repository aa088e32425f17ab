/*
 * Checks the text forms of pack table entries. Format and File print as records with True/False
 * and a quoted name, and each digest word prints as eight zero-padded hex digits joined by colons.
 * Lists print in brackets with bare commas between items. A precedence argument of 11 wraps the
 * text in parentheses, while 10 or none leaves it bare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/Packed.hpp"

namespace {

using namespace files;
using packed::File;
using packed::Format;

File paramsEntry() {
    File f;
    f.f_name = "Rec/params.txt";
    f.f_hash = md5::MD5{{0x98500190u, 0xb04fd23cu, 0x7d3f96d6u, 0x727fe128u}};
    f.f_format = Format{true, false};
    f.f_len = 2;
    f.f_offset = 88;
    return f;
}

TEST(PackText, Format) {
    EXPECT_EQ(packed::showFormat(Format{true, false}), "Format {isEncrypted = True, isCompressed = False}");
    EXPECT_EQ(packed::showFormat(Format{false, true}, 10), "Format {isEncrypted = False, isCompressed = True}");
    EXPECT_EQ(packed::showFormat(Format{}, 11), "(Format {isEncrypted = False, isCompressed = False})");
}

TEST(PackText, File) {
    const std::string plain =
        "File {f_name = \"Rec/params.txt\", f_hash = 98500190:b04fd23c:7d3f96d6:727fe128, "
        "f_format = Format {isEncrypted = True, isCompressed = False}, f_len = 2, f_offset = 88}";
    EXPECT_EQ(packed::showFile(paramsEntry()), plain);
    EXPECT_EQ(packed::showFile(paramsEntry(), 11), "(" + plain + ")");
    EXPECT_EQ(packed::showFileList({paramsEntry(), paramsEntry()}), "[" + plain + "," + plain + "]");
    EXPECT_EQ(packed::showFileList({}), "[]");
    EXPECT_EQ(packed::showFormatList({Format{}, Format{true, true}}),
              "[Format {isEncrypted = False, isCompressed = False},Format {isEncrypted = True, isCompressed = True}]");
}

TEST(PackText, NamesAndNumbers) {
    File f;
    f.f_len = -5;
    // Written as a sum because 2147483648 does not fit in an int; this is the lowest 32-bit
    // offset.
    f.f_offset = -2147483647 - 1;
    EXPECT_EQ(packed::showFile(f, 11),
              "(File {f_name = \"\", f_hash = 00000000:00000000:00000000:00000000, f_format = Format {isEncrypted = "
              "False, isCompressed = False}, f_len = -5, f_offset = -2147483648})");
    f.f_name = "a\"b\\c\xe9"
               "1\x0eH\x7f\n";
    const std::string text = packed::showFile(f);
    // Only the name, up to the first comma, is compared. The byte 0xe9 prints as the decimal
    // escape \233, and \& separates it from the digit 1, and \SO from H, so that neither reads as
    // one longer escape.
    EXPECT_EQ(text.substr(0, text.find(',')), R"(File {f_name = "a\"b\\c\233\&1\SO\&H\DEL\n")");
}

}  // namespace
