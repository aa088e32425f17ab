/*
 * Adds flashing rings. ringParams finds the position p in sixteenths of the 4-beat bar and the
 * latest hit at or before p; alpha fades from 0.65 after each hit. renderLightmapScene draws the
 * rings with additive blending.
 */
#include "demo/RingOverlay.hpp"

#include "music/DemoClock.hpp"
#include "util/Misc.hpp"

#include <cmath>

namespace demo::ringoverlay {

namespace {
constexpr float ringHits[] = {0.0f, 3.0f, 6.0f, 10.0f, 12.0f, 16.0f};
}

RingParams ringParams(float tMain) {
    RingParams r{};
    r.p = misc::frac(democlock::mainPartBeat(tMain) * 0.25f) * 16.0f;
    r.count = 0;
    r.hit = 0.0f;
    for (float h : ringHits) {
        // Hits are in ascending order, so the first hit past p ends the scan. Example: p = 7 gives
        // hit 6 and count 3, alpha 0.65/e ≈ 0.239, and offset 0.011 - 0.3 = -0.289.
        if (!(h <= r.p)) break;
        r.hit = h;
        ++r.count;
    }
    r.alpha = std::exp(-(r.p - r.hit)) * 0.65f;
    r.offset = ((r.p - r.hit) * 0.055f) * 0.2f + (-(static_cast<float>(r.count) * 0.1f));
    return r;
}

}  // namespace demo::ringoverlay

// ---- GL ----------------------------------------------------------------------------

#include <epoxy/gl.h>

#include "demo/DemoCommon.hpp"
#include "effects/Rings.hpp"
#include "framework/Shaders.hpp"

namespace demo::ringoverlay {

void renderLightmapScene(float tMain) {
    common::setupProjection();
    framework::opengl::shaders::noShader();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    RingParams r = ringParams(tMain);
    rings::drawAddedRings(true, r.offset, r.alpha);
    glDisable(GL_BLEND);
}

}  // namespace demo::ringoverlay
