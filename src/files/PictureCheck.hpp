// What a picture of the pack must satisfy before stb_image may decode it.
//
// Two things are checked, from the file's headers alone:
//  * its size: at most maxPictureSide pixels on a side and maxDecodedBytes
//    of decoded pixels; for a JPEG also at most maxDecoderBytes of what the
//    decoder allocates for it, counted the way Debian 12's stb_image (2.27)
//    allocates: a plane a component over the picture padded to whole MCUs,
//    in a progressive file a coefficient store of two bytes a sample beside
//    it, a line buffer a component and the output, all held at once. So a
//    few hundred crafted bytes cannot make the decoder allocate gigabytes
//    and spend seconds filling them. What the headers do not tell (a PNG's
//    inflated data may outgrow its declared size) the decoder's allocator
//    stops at maxDecoderBytes and decoderStateBytes (see StbImage.hpp);
//  * for a JPEG, every Huffman table the decoder would read declares at most
//    256 codes: Debian 12's stb_image (2.27) builds its tables in arrays of
//    that size without checking, and writes past them otherwise.
//
// The JPEG walk follows the decoder's own reading of the markers: the
// segments before the frame header (scanning over junk between them as the
// decoder does), the frame header, then the scans and the segments between
// them up to the end-of-image marker. The entropy-coded data of a scan is
// skipped to its first marker that is not a restart marker, the first one
// the decoder can act on. A file the walk cannot follow to its end is one
// the decoder refuses too, and is refused here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace files::picturecheck {

inline constexpr int maxPictureSide = 16384;
inline constexpr std::uint64_t maxDecodedBytes = std::uint64_t{256} << 20;  // 256 MiB
inline constexpr std::uint64_t maxDecoderBytes = std::uint64_t{192} << 20;  // 192 MiB
// Beside the picture's buffers: the decoder's own state (its context, the
// Huffman and quantization tables), for the allocator's limit.
inline constexpr std::uint64_t decoderStateBytes = std::uint64_t{1} << 20;  // 1 MiB

struct PictureVerdict {
    bool decodable = false;  // false: refused, reason says why
    bool isJpeg = false;
    int width = 0;           // from the header, when it was read
    int height = 0;
    int channels = 0;        // of the decoded pixels
    std::uint64_t decoderBytes = 0;  // what the decoder allocates for a JPEG, when it was counted
    std::string reason;
};

// Whether stb_image would take these bytes for a JPEG: one or more 0xFF
// bytes, then the start-of-image code 0xD8.
bool looksLikeJpeg(std::span<const std::uint8_t> bytes);

// The JPEG walk and the size bounds. requestedChannels is what the caller asks
// the decoder for (0 = the file's own count).
PictureVerdict checkJpeg(std::span<const std::uint8_t> bytes, int requestedChannels);

// The size bound for a picture of the given size and decoded channel count.
PictureVerdict checkSize(int width, int height, int channels);

}  // namespace files::picturecheck
