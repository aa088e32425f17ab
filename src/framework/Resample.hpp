// Bilinear scaling of 8-bit interleaved images, every channel on its own.
#pragma once

#include <cstdint>

namespace native {

// Scales a tightly packed source image (rows of width * channels bytes, row 0
// first) to the destination size. Destination pixel (x, y) samples the source
// at ((srcWidth - 1) * x / dstWidth, (srcHeight - 1) * y / dstHeight), so the
// last destination pixel does not land on the last source pixel. Components
// round half away from zero. Neighbours past the last source column or row are
// taken from that column or row (they carry no weight), so a source of width
// or height 1 is read only inside its buffer. Nothing is written when any
// size or the channel count is 0 or below; the destination must hold
// dstWidth * dstHeight * channels bytes.
void resampleBilinear(const std::uint8_t* src, std::int32_t srcWidth, std::int32_t srcHeight, std::uint8_t* dst,
                      std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t channels);

}  // namespace native
