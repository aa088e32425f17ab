/*
 * Runs the main part by beat. mainClock turns the music position into main-part time e, beat b,
 * whole beat n and an 8-bar cycle. renderListFor, ringsShown, misztikumShown and fadeFor use beat
 * ranges to choose what each frame shows. renderMainPart runs the listed steps through the
 * postprocess chain and sets the letterbox viewport. It then draws the overlays and, last of all,
 * the fade, so the fade covers everything.
 */
#include "demo/Timeline.hpp"

#include "demo/DemoCommon.hpp"
#include "music/DemoClock.hpp"
#include "util/Noise.hpp"

#include "util/Misc.hpp"

#include <cmath>

namespace demo::timeline {

MainClock mainClock(float ms) {
    MainClock c{};
    c.e = (ms - democlock::demoStartOffsetMs) - democlock::titleLengthMs;
    c.b = democlock::mainPartBeat(c.e);
    c.n = noise::floorToInt(c.b);
    // floorMod keeps bar in 0..7 for negative beats as well.
    c.bar = common::floorMod(noise::floorToInt(c.b / 4.0f), 8);
    return c;
}

std::vector<Step> renderListFor(const MainClock& c) {
    std::vector<Step> list;
    // From beat 324 on the list is empty, and renderMainPart only clears the screen.
    if (c.n >= 324) return list;
    list = {Step::VideoFilter, Step::AlphaMultiply};
    // Rainbow runs in bars 4-7 of every 8 before beat 288. Example: n = 200 is in bar 2, so the
    // list is VideoFilter, AlphaMultiply, Growing, Noise, in that order.
    if (!(c.bar < 4 || c.n >= 288)) list.push_back(Step::Rainbow);
    if (c.n >= 160 && c.n < 288) list.push_back(Step::Growing);
    if (c.n >= 96 && c.n < 288) list.push_back(Step::Noise);
    return list;
}

RainbowParams rainbowParams(float b) {
    float t = misc::frac(b / 16.0f);
    float u = 2.0f * t - 1.0f;
    // u runs from -1 to 1 over each 16-beat phrase. The bump is about 1 mid-phrase and falls
    // toward 0 at the ends, so power dips to 0.98 mid-phrase while cx slides from 0.33 to 0.20.
    float bump = std::exp(5.0f - 5.0f / (1.00001f - u * u));
    return {0.33f - 0.13f * t, 0.23f, 1.0f - 0.02f * bump};
}

bool ringsShown(const MainClock& c) { return c.n >= 224 && c.n < 288; }

bool misztikumShown(const MainClock& c) {
    // True only in the first four beats of each 16-beat phrase.
    return c.n >= 160 && c.n < 288 && misc::frac(c.b / 16.0f) < 0.25f;
}

Fade fadeFor(const MainClock& c) {
    const float b = c.b;
    const std::int32_t n = c.n;
    auto whiteFlash = [b](float k) {
        return Fade{FadeKind::White, k * common::wholePower(1.0f - misc::frac(b), 3)};
    };
    if (n >= 12 && n < 32) {
        float t = 1.0f - (b - 12.0f) / 20.0f;
        // The flicker swings between 0 and 0.8 at 16 radians per beat, while t runs from 1 at beat
        // 12 to 0 at beat 32.
        float flicker = (0.5f * std::sin(16.0f * (b - 12.0f)) + 0.5f) * 0.8f;
        return {FadeKind::Black, flicker * std::sin(3.14159265f * common::wholePower(t, 6))};
    }
    if (n >= 128 && n < 160) return whiteFlash(0.9f);
    if (n >= 160 && n < 192) return whiteFlash(0.75f);
    if (n >= 192 && n < 224) return whiteFlash(0.85f);
    if (n >= 224 && n < 256) return whiteFlash(0.92f);
    if (n >= 256 && n < 288) return {FadeKind::White, common::wholePower(1.0f - misc::frac(b), 3)};
    // frac(b/4) rises from 0 to 1 across beats 320-323, so the screen reaches black just as beat
    // 324 clears it.
    if (n >= 320 && n < 324) return {FadeKind::Black, misc::frac(b / 4.0f)};
    return {FadeKind::None, 0.0f};
}

}  // namespace demo::timeline

// ---- GL ----------------------------------------------------------------------------

#include <epoxy/gl.h>

#include "demo/GrowingScene.hpp"
#include "demo/Misztikum.hpp"
#include "demo/NoiseScene.hpp"
#include "demo/RingOverlay.hpp"
#include "demo/VideoFilter.hpp"
#include "effects/Postprocess.hpp"
#include "framework/Base.hpp"
#include "framework/Shaders.hpp"
#include "framework/Viewport.hpp"
#include "state/MusicLink.hpp"

namespace demo::timeline {

namespace {

void drawFade(float r, float g, float b, float alpha) {
    common::setupProjection();
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(r, g, b, alpha);
    glBegin(GL_QUADS);
    common::fullScreenQuad();
    glEnd();
    glDisable(GL_BLEND);
}

postprocess::PostprocessStep stepFor(Step s, const MainClock& c) {
    const float e = c.e, b = c.b;
    switch (s) {
        case Step::VideoFilter:
            // The closures copy e and b, so they do not refer to this frame's clock after stepFor
            // returns.
            return postprocess::NormalRender{[e] { videofilter::renderVideoFilter(e); }};
        case Step::AlphaMultiply:
            return postprocess::PostProcess{postprocess::alphaMultiplyPass};
        case Step::Rainbow:
            return postprocess::PostProcess{[b] {
                RainbowParams r = rainbowParams(b);
                postprocess::rainbowPowerPass(r.cx, r.cy, r.power);
            }};
        case Step::Growing:
            return postprocess::NormalRender{[e] { growingscene::renderGrowingScene(e); }};
        case Step::Noise:
        // Any other value falls through to the noise pass.
        default:
            return postprocess::PostProcess{[e] { noisescene::renderNoiseScene(e); }};
    }
}

}  // namespace

void drawBlackFade(float alpha) { drawFade(0.0f, 0.0f, 0.0f, alpha); }
void drawWhiteFlash(float alpha) { drawFade(1.0f, 1.0f, 1.0f, alpha); }

void renderMainPart() {
    framework::opengl::shaders::noShader();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    const MainClock c = mainClock(globalstate::musicLink().positionMs());
    if (c.n >= 324) {
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        std::vector<postprocess::PostprocessStep> steps;
        for (Step s : renderListFor(c)) steps.push_back(stepFor(s, c));
        postprocess::renderWithPostprocess(steps);
    }
    auto size = framework::opengl::base::getWindowSize();
    // Set after the postprocess chain, so the overlays and fades draw into the letterboxed area.
    framework::opengl::viewport::letterboxViewport(size.width, size.height);
    if (ringsShown(c)) ringoverlay::renderLightmapScene(c.e);
    if (misztikumShown(c)) misztikum::renderMisztikum(c.e, misc::frac(c.b / 4.0f));
    framework::opengl::shaders::noShader();
    Fade f = fadeFor(c);
    if (f.kind == FadeKind::Black) drawBlackFade(f.alpha);
    if (f.kind == FadeKind::White) drawWhiteFlash(f.alpha);
}

}  // namespace demo::timeline
