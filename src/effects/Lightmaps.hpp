// Light maps: one full-screen composition rendered into one of two
// 1024 x 1024 colour textures through the program's one framebuffer object.
// The call clears the chosen texture, lets the caller draw the content, adds
// a layer of the noise texture and subtracts a layer of a named texture, both
// drifting with the music clock, and then gives the window framebuffer back.
//
// The offsets and the two layers' quads are computed apart from the GL
// emitter, renderIntoLightmap, at the bottom.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "util/Vectors.hpp"

namespace lightmaps {

// The size of both light-map textures and the viewport used while drawing
// into one.
struct LightmapSize {
    std::int32_t width;
    std::int32_t height;
};
inline constexpr LightmapSize lightmapSize{1024, 1024};

// The projection while drawing into a light map, glOrtho(-1, 1, -1, 1, -1, 1):
// rows (1, 0, 0, 0), (0, 1, 0, 0), (0, 0, -1, 0), (0, 0, 0, 1), the same in
// row and column order.
const vectors::Mat4& lightmapProjection();

// Milliseconds since the demo's start offset: ms - 2000.
float sinceStartMs(float ms);

// The noise-table positions of the noise layer's offsets at t (milliseconds
// since the start offset): nearest(t + 333) and nearest(t x 3.7 + 517), each
// AND 0xFFFF, where nearest rounds halves to even and first clamps its
// argument into the 32-bit range (NaN gives 0).
struct NoiseIndices {
    std::uint32_t u;
    std::uint32_t v;
};
NoiseIndices noiseOffsetIndices(float t);

// The noise layer's texture offset (u, v): the noise-table entries at
// noiseOffsetIndices(t).
vectors::Vec2 noiseLayerOffset(float t);

// The subtracted layer's texture offset (a, b) = (frac(t x 0.0001),
// frac(0.3 - t x 0.00017)): it drifts by +0.1 texture widths per second along
// s and -0.17 along t, and sits at (0, 0.3) at t = 0.
vectors::Vec2 subtractLayerOffset(float t);

// One vertex of a layer's quad; the texture coordinate is issued before the
// position.
struct QuadVertex {
    vectors::Vec2 texCoord;
    vectors::Vec2 position;
};
using LayerQuad = std::array<QuadVertex, 4>;

// The full-target quads of the two layers, vertex by vertex in drawing order:
// corners (-1, -1), (-1, 1), (1, 1), (1, -1) with texture coordinates
// (s, t + n), (s, t), (s + n, t), (s + n, t + n) for the offset (s, t) and
// n = 4 (noise: one noise texel per target pixel) or n = 1 (subtraction).
// The texture's t runs from the bottom edge's larger value to the top edge's
// smaller one.
LayerQuad noiseQuad(vectors::Vec2 offset);
LayerQuad subtractionQuad(vectors::Vec2 offset);

using DrawContent = std::function<void()>;

// Renders into the texture of lightmapTexCell (secondTarget false) or
// lightmapTexCell2 (true) through renderFramebuffer. The two textures are
// created on the first call (RGBA8 of lightmapSize, linear filtering, no
// mipmaps) and stored in their cells; each keeps its contents until a call
// draws into it again.
//
// A subtractTexture name is looked up first: an unknown name raises the
// texture registry's error before any GL state has changed.
//
// drawContent runs with the target attached (colour only, no depth buffer)
// and cleared with the current clear colour, the viewport at lightmapSize,
// lightmapProjection and an identity model-view, depth test and face culling
// off, no program and the colour white. Then the music position is read
// once; a noiseGain > 0 adds noiseTexture times the gain (additive blending);
// a subtractTexture subtracts texel x (1 - texel) per channel.
//
// GL state afterwards: framebuffer 0 bound, the caller's viewport back,
// depth test on with GL_LESS, face culling and 2D texturing off, program 0,
// the projection and model-view as set above, matrix mode GL_MODELVIEW, the
// target still attached as colour attachment 0 with no depth attachment, and
// the 2D binding of the active unit the last layer's texture. Blending is off
// after a layer ran and untouched otherwise; the current colour and the blend
// function are the last ones set; the blend equation is GL_FUNC_ADD after the
// subtracted layer and untouched otherwise.
void renderIntoLightmap(float noiseGain, bool secondTarget, const std::optional<std::string>& subtractTexture,
                        const DrawContent& drawContent);

}  // namespace lightmaps
