// The noise scene: one colour per picture row from time-driven curves, a beat
// envelope and the noise table, written into the deformation texture that
// the "videofilter" program reads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "util/Vectors.hpp"

namespace demo::noisescene {

using vectors::Vec4;

float warpedSine2(float x);
float warpedSine3(float x);
float warpedSine4(float x);
float noiseEnvelope(float t);

// The per-frame values of the row colour.
struct NoiseFrame {
    float u1, u2, u3, u4, u5, u6, u7;
    float amplitude;
};
NoiseFrame noiseFrame(float tMain);

Vec4 noiseRowBase(const NoiseFrame& f, float v);
Vec4 noiseRowColour(const NoiseFrame& f, float v);

// The RGBA8 texels for rows rows (4 bytes each, the fourth always 0).
std::vector<std::uint8_t> deformTexels(std::int32_t rows, const std::function<Vec4(float)>& rowColour);

void renderNoiseScene(float tMain);
void deformPass(const std::function<Vec4(float)>& rowColour);

}  // namespace demo::noisescene
