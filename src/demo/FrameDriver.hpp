// The per-frame action: decides from the music position whether a frame is
// drawn, whether it shows the title or the main part, and when the demo ends.
#pragma once

#include "music/DemoClock.hpp"

namespace demo::framedriver {

using democlock::demoStartOffsetMs;
constexpr float renderWindowEndBeat = 460.0f;
constexpr float quitThresholdMs = 158000.0f;

struct FrameDecision {
    bool render;  // 0 <= demoBeat(ms) < 460
    bool quit;    // ms - 2000 > 158000, or the music has reached its end
};

// trackLengthMs <= 0 means unknown. The end of the track also ends the demo,
// so a track shorter than the timeline cannot leave it running forever.
FrameDecision decideFrame(float ms, float trackLengthMs);

// True when the frame at this position shows the title part.
bool showsTitle(float ms);

// The per-frame action handed to the framework.
void demoFrame();
// Draws the title or the main part.
void renderFrame();

// The track length the quit test compares against (set by the start-up).
void setTrackLengthMs(float ms);

}  // namespace demo::framedriver
