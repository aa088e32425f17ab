#include "demo/FrameDriver.hpp"

namespace demo::framedriver {

float demoBeat(float ms) {
    float d = ms - demoStartOffsetMs;
    return (demoTempoBpm * d) / 60000.0f;
}

FrameDecision decideFrame(float ms, float trackLengthMs) {
    float beat = demoBeat(ms);
    float d = ms - demoStartOffsetMs;
    bool atEnd = trackLengthMs > 0.0f && ms >= trackLengthMs;
    return {beat >= 0.0f && beat < renderWindowEndBeat, d > quitThresholdMs || atEnd};
}

bool showsTitle(float ms) { return ms - demoStartOffsetMs < titleLengthMs; }

}  // namespace demo::framedriver
