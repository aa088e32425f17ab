/*
 * Scales an 8-bit interleaved image bilinearly. For each destination row, sampleAt turns the row
 * index into a source position, split into two neighbouring rows and a fraction. Each destination
 * column is split the same way. Each channel then blends the four neighbours, first across and
 * then down. Output bytes are written in order: row by row, pixel by pixel, channel after channel.
 */
#include "framework/Resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "util/Conversions.hpp"

namespace native {

namespace {

// Position of destination index i in the source: (srcSize - 1) * i * (1 / dstSize),
// in double precision, then rounded to single precision.
float sourcePosition(std::int32_t srcSize, std::int32_t i, std::int32_t dstSize) {
    // Because i < dstSize, p stays below srcSize - 1. Example: srcSize 5, dstSize 8, i 7 gives 4 *
    // 7 / 8 = 3.5, which yields lo 3, hi 4 and frac 0.5.
    double p = static_cast<double>(srcSize - 1) * static_cast<double>(i) * (1.0 / static_cast<double>(dstSize));
    return static_cast<float>(p);
}

struct Sample {
    std::int32_t lo;  // first neighbour
    std::int32_t hi;  // second neighbour, clamped to the last index
    float frac;
};

Sample sampleAt(std::int32_t srcSize, std::int32_t i, std::int32_t dstSize) {
    float p = sourcePosition(srcSize, i, dstSize);
    float f = std::floor(p);
    auto lo = conversions::truncateToInt32(f);  // 0 <= p < srcSize, so f fits
    // Keeps lo a valid index even if rounding to single precision pushes the position up to the
    // last index.
    lo = std::min(lo, srcSize - 1);
    // For a source of size 1 the position is 0, so lo and hi are both 0 and frac is 0.
    return {lo, std::min(lo + 1, srcSize - 1), p - f};
}

}  // namespace

void resampleBilinear(const std::uint8_t* src, std::int32_t srcWidth, std::int32_t srcHeight, std::uint8_t* dst,
                      std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t channels) {
    // A zero or negative size or channel count returns before src or dst is touched.
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0 || channels <= 0) return;
    const auto ch = static_cast<std::size_t>(channels);
    const std::size_t srcRow = static_cast<std::size_t>(srcWidth) * ch;
    std::uint8_t* out = dst;
    for (std::int32_t y = 0; y < dstHeight; ++y) {
        const Sample sy = sampleAt(srcHeight, y, dstHeight);
        // The two source rows depend only on y, so they are found once per destination row.
        const std::uint8_t* rowTop = src + static_cast<std::size_t>(sy.lo) * srcRow;
        const std::uint8_t* rowBottom = src + static_cast<std::size_t>(sy.hi) * srcRow;
        const float fy = sy.frac;
        for (std::int32_t x = 0; x < dstWidth; ++x) {
            const Sample sx = sampleAt(srcWidth, x, dstWidth);
            const float fx = sx.frac;
            const std::size_t left = static_cast<std::size_t>(sx.lo) * ch;
            const std::size_t right = static_cast<std::size_t>(sx.hi) * ch;
            for (std::size_t c = 0; c < ch; ++c) {
                float top = static_cast<float>(rowTop[left + c]) * (1.0f - fx) + static_cast<float>(rowTop[right + c]) * fx;
                float bottom =
                    static_cast<float>(rowBottom[left + c]) * (1.0f - fx) + static_cast<float>(rowBottom[right + c]) * fx;
                float v = top * (1.0f - fy) + bottom * fy;
                // std::round sends halves away from zero, so 127.5 becomes 128.
                v = std::clamp(std::round(v), 0.0f, 255.0f);  // convex combination: the clamp only guards rounding
                *out++ = static_cast<std::uint8_t>(v);
            }
        }
    }
}

}  // namespace native
