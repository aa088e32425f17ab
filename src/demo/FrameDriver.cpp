/*
 * Turns the music position into one frame's work. decideFrame says whether to draw (demo beat in
 * [0, 460)) and whether to quit. demoFrame reads the position and the stored track length and acts
 * on both. renderFrame advances the clock, then draws either the title or the projected main part.
 */
#include "demo/FrameDriver.hpp"

namespace demo::framedriver {

FrameDecision decideFrame(float ms, float trackLengthMs) {
    float beat = democlock::demoBeat(ms);
    float d = ms - demoStartOffsetMs;
    // A length of 0 or less never ends the demo, and the cell holds 0 until setTrackLengthMs runs,
    // so until then only the time threshold applies.
    bool atEnd = trackLengthMs > 0.0f && ms >= trackLengthMs;
    return {beat >= 0.0f && beat < renderWindowEndBeat, d > quitThresholdMs || atEnd};
}

bool showsTitle(float ms) { return ms - demoStartOffsetMs < democlock::titleLengthMs; }

}  // namespace demo::framedriver

// ---- GL ----------------------------------------------------------------------------

#include "demo/DemoCommon.hpp"
#include "demo/Timeline.hpp"
#include "demo/Title.hpp"
#include "framework/Base.hpp"
#include "state/Clock.hpp"
#include "state/MusicLink.hpp"
#include "util/Cell.hpp"

namespace demo::framedriver {

namespace {
// The music's length in milliseconds; 0 until the start-up stores it.
constinit util::cell::ValueCell<float> trackLengthCell{"trackLengthCell", 0.0f};
}  // namespace

void setTrackLengthMs(float ms) { trackLengthCell.replace(ms); }

void demoFrame() {
    float ms = globalstate::musicLink().positionMs();
    FrameDecision d = decideFrame(ms, trackLengthCell.read());
    if (d.render) renderFrame();
    if (d.quit) framework::opengl::base::quitDemo();
}

void renderFrame() {
    float ms = globalstate::musicLink().positionMs();
    globalstate::updateClock();
    if (showsTitle(ms)) {
        title::renderTitle();
        return;
    }
    common::setupProjection();
    timeline::renderMainPart();
}

}  // namespace demo::framedriver
