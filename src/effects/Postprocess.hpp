// The post-processing chain: renders a frame's list of scene renders and
// full-screen passes through the one framebuffer object and the two
// ping-pong textures, the last step into the window; and the passes.
#pragma once

#include <epoxy/gl.h>

#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include "util/Vectors.hpp"

namespace postprocess {

using Action = std::function<void()>;

// A pass: run right before the chain draws the full-screen pass quad.
struct PostProcess {
    Action setup;
};
// A scene rendered with depth testing into the chain's current target.
struct NormalRender {
    Action render;
};
using PostprocessStep = std::variant<PostProcess, NormalRender>;

// The width-to-height ratio of the picture, applied to the vertical step of
// every pass vector.
extern const float dvAspect;

// Renders a list; an empty list does nothing.
void renderWithPostprocess(const std::vector<PostprocessStep>& steps);

// The walk over a non-empty list with the texture pair (first, second):
// second holds the latest picture, first is the spare a pass writes into.
void doAllPostprocessingFrom(GLuint first, GLuint second, const std::vector<PostprocessStep>& steps,
                             std::size_t from = 0);
// The same walk with the pair (first, second) as one value.
void doAllPostprocessing(std::pair<GLuint, GLuint> targets, const std::vector<PostprocessStep>& steps);

// Draws one step into the current target; viewport sets the viewport.
void runPostprocessStep(const PostprocessStep& step, const Action& viewport);

// The pass quad's four vertices (inside a GL_QUADS primitive).
void drawPassQuadVertices();
// The same wrapped in its own GL_QUADS primitive.
void drawPassQuad();

// Passes. Each vector form is its two-float form with (dx, dy) = dv.
void copyPass();
void alphaMultiplyPass();
void rainbowPowerPass(float x, float y, float power);
void rainbowPowerPass(vectors::Vec2 center, float power);
void navisPass(float ignored, float factor, float d);
void navisPass(float factor, float d);
void blur16bPass(float fade, float dx, float dy);
void blur16bPass(float fade, vectors::Vec2 dv);
void blur16bPass(float dx, float dy);
void blur16bPass(vectors::Vec2 dv);
void blur8Pass(float dx, float dy);
void blur8Pass(vectors::Vec2 dv);
void rgbPass(float dx, float dy);
void rgbPass(vectors::Vec2 dv);
void blur16bMixPass(float dry, float wet, float dx, float dy);
void blur16bMixPass(float dry, float wet, vectors::Vec2 dv);

// The texture-coordinate inset that fits the picture into a window of the
// given aspect ratio (width / height).
struct Inset {
    float s, t;
};
Inset aspectInset(float windowAspect);
// The pass quad with the inset of the current window; prints the inset pair.
void drawAspectQuad();

}  // namespace postprocess
