/*
 * Builds a colour for each picture row and uploads the colours as the deformation texture that the
 * "videofilter" program reads. noiseFrame gathers the time-only values once per frame.
 * noiseRowColour combines warped sines of the row position v, the beat envelope and three noise
 * values. deformTexels samples that colour at each row centre and packs it into RGBA8 bytes.
 * deformPass uploads one texel per aspect-fitted row to the 1D texture on unit 1 and points the
 * "deform" sampler at that unit.
 */
#include "demo/NoiseScene.hpp"

#include "demo/DemoCommon.hpp"
#include "music/DemoClock.hpp"
#include "util/Conversions.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

#include <array>
#include <cmath>

namespace demo::noisescene {

namespace {
constexpr float pi = 3.14159265f;

float warped(float x, int power) {
    // q is the place of x within its 2π period, in [0, 1); reshaping q before the sine bends the
    // wave while keeping the 2π period.
    float q = misc::frac((x / 2.0f) / pi);
    return std::sin((common::wholePower(q, power) * 2.0f) * pi);
}

// Colours stay in 0..1 in practice; clamped so the byte never wraps.
std::uint8_t toByte(float x) { return conversions::nearestEvenToByte(x * 255.0f); }
}  // namespace

float warpedSine2(float x) { return warped(x, 2); }
float warpedSine3(float x) { return warped(x, 3); }
float warpedSine4(float x) { return warped(x, 4); }

float noiseEnvelope(float t) {
    float B = democlock::mainPartBeat(t);
    // floorMod keeps the slot in 0..7 for negative beats too. Slots 0-1 swell and fade within each
    // beat, slots 2-3 rise across the two beats, slot 4 decays, and slots 5-7 are silent.
    std::int32_t m = common::floorMod(noise::floorToInt(B), 8);
    switch (m) {
        case 0:
        case 1: {
            // Example: frac 0.25 gives sqrt 0.5 and sin(π/2) = 1, so the peak is 0.85; frac 0
            // gives 0.
            float s = std::sin(std::sqrt(misc::frac(B)) * pi);
            return 0.85f * (s * s);
        }
        case 2:
        case 3: {
            float r = misc::frac(democlock::mainPartBeat(t) * 0.5f);
            // This is the eighth root of frac(B/2); at B = 3 the frac is 0.5 and the value is
            // about 0.917.
            return std::sqrt(std::sqrt(std::sqrt(r)));
        }
        case 4:
            return std::sqrt(std::sqrt(std::sqrt(misc::frac(B * 0.5f)))) * (1.0f - misc::frac(B));
        default:
            return 0.0f;
    }
}

NoiseFrame noiseFrame(float t) {
    // The amplitude is at most 0.57 * 0.85, about 0.48.
    return {0.031f * t,      0.05f * t,       0.017f * t, 0.00221237f * t, 0.00312413f * t,
            0.01012315f * t, 13.72f * t,      0.57f * noiseEnvelope(t)};
}

Vec4 noiseRowBase(const NoiseFrame& f, float v) {
    const float A = f.amplitude;
    const float v2 = common::wholePower(v, 2), v3 = common::wholePower(v, 3), v4 = common::wholePower(v, 4);
    float q1 = warpedSine4(v * 91.0f - f.u1);
    float s3 = std::sin(f.u6 + v * 0.1f);
    // The factor 1 - (0.3 s3 + 0.3) lies in [0.4, 1], and q1 in [-1, 1] keeps Rb within [0, 2R].
    float R = (1.0f - (s3 * 0.3f + 0.3f)) * ((A * (v3 + 0.29f)) * 0.3f);
    float Rb = R + q1 * R;
    float q2 = warpedSine2(f.u5 - v * 0.07f);
    float q3 = warpedSine3(((std::sin(v * 13.0f) / 17.0f + v) * 176.0f + 2.0f) + f.u2);
    float G = ((A * (v4 + 0.33f)) * 0.48f) * (1.0f - (q2 * 0.3f + 0.3f));
    float Gb = G + q3 * G;
    float q4 = warpedSine3(f.u4 + v * 0.04f);
    float q5 = warpedSine2((v * v * 277.0f + 1.0f) - f.u3);
    float Bl = ((A * (v2 + 0.4f)) * 0.2f) * (1.0f - (q4 * 0.3f + 0.3f));
    float Bb = Bl + q5 * Bl;
    return {Rb, Gb, Bb, 0.0f};
}

Vec4 noiseRowColour(const NoiseFrame& f, float v) {
    const float A = f.amplitude;
    const float v2 = common::wholePower(v, 2), v3 = common::wholePower(v, 3), v4 = common::wholePower(v, 4);
    const std::array<float, 4> p = common::quantizeColor([&f](float x) { return noiseRowBase(f, x); }, v);
    std::vector<float> z = noise::noiseList(noise::floorToInt(v * 841.7f + f.u7), 3);
    float s1 = warpedSine2(f.u5 - v * 0.07f);
    float s2 = warpedSine3(f.u4 + v * 0.04f);
    float s3 = std::sin(f.u6 + v * 0.1f);
    // Each channel adds noise scaled by its own base magnitude and by the share 0.3 s + 0.3 that
    // the base left out, using the same sine as the matching term in noiseRowBase.
    float red = p[0] + (s3 * 0.3f + 0.3f) * ((((0.29f + v3) * A) * 0.3f) * z[0]);
    float green = p[1] + (((A * (v4 + 0.33f)) * 0.48f) * z[1]) * (s1 * 0.3f + 0.3f);
    float blue = p[2] + (((A * (v2 + 0.4f)) * 0.2f) * z[2]) * (s2 * 0.3f + 0.3f);
    return {red, green, blue, p[3]};
}

std::vector<std::uint8_t> deformTexels(std::int32_t rows, const std::function<Vec4(float)>& rowColour) {
    // Sized by the row count: any picture height fits.
    std::vector<std::uint8_t> texels(rows > 0 ? static_cast<std::size_t>(rows) * 4 : 0, 0);
    for (std::int32_t i = 0; i < rows; ++i) {
        // Samples at row centres: rows = 4 gives v = 0.125, 0.375, 0.625, 0.875.
        float v = (static_cast<float>(i) + 0.5f) / static_cast<float>(rows);
        Vec4 c = rowColour(v);
        std::size_t o = static_cast<std::size_t>(i) * 4;
        texels[o] = toByte(c[0]);
        texels[o + 1] = toByte(c[1]);
        texels[o + 2] = toByte(c[2]);
        texels[o + 3] = 0;
    }
    return texels;
}

}  // namespace demo::noisescene

// ---- GL ----------------------------------------------------------------------------

#include <epoxy/gl.h>

#include "framework/Base.hpp"
#include "framework/Shaders.hpp"
#include "framework/Texturing.hpp"
#include "framework/Viewport.hpp"
#include "state/GlobalState.hpp"

namespace demo::noisescene {

void deformPass(const std::function<Vec4(float)>& rowColour) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, globalstate::deformTexture().read());
    auto size = framework::opengl::base::getWindowSize();
    std::int32_t rows = framework::opengl::viewport::aspectFit(size.width, size.height).height;
    std::vector<std::uint8_t> texels = deformTexels(rows, rowColour);
    auto fmt = framework::opengl::texturing::formatForChannels(4);
    framework::opengl::texturing::texImage1DPacked(fmt.internal, rows, fmt.external, GL_UNSIGNED_BYTE,
                                                           texels.data());
    // Switches back to unit 0 so later picture binds do not replace the deform texture on unit 1,
    // the unit that the sampler value 1 below names.
    glActiveTexture(GL_TEXTURE0);
    framework::opengl::shaders::useShader("videofilter");
    framework::opengl::shaders::setUniformValue("videofilter", "deform", 1);
}

void renderNoiseScene(float tMain) {
    NoiseFrame f = noiseFrame(tMain);
    deformPass([f](float v) { return noiseRowColour(f, v); });
}

}  // namespace demo::noisescene
