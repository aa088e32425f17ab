// The demo's clock: the music position in milliseconds is the only time
// source; beat 0 lies 2000 ms into the track and the tempo is 138 beats per
// minute. The formulas that turn a position into beats differ on purpose
// (single or double precision, order of the operations) and stay with their
// callers; they all use these constants.
#pragma once

namespace democlock {

// Music position of beat 0, in milliseconds.
inline constexpr float demoStartOffsetMs = 2000.0f;
inline constexpr float demoTempoBpm = 138.0f;
inline constexpr float msPerMinute = 60000.0f;

// One beat, 60 / 138 s, in seconds as the main part writes it.
inline constexpr float beatLengthSeconds = 0.43478259f;

// The main-part beat of main-part time t (milliseconds since the main part
// began): (t * 0.001) / 0.43478259, in single precision.
constexpr float mainPartBeat(float tMs) { return (tMs * 0.001f) / beatLengthSeconds; }

}  // namespace democlock
