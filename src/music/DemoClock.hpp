// The demo's clock: the music position in milliseconds is the only time
// source; beat 0 lies 2000 ms into the track and the tempo is 138 beats per
// minute. The single-precision demo beat and the main-part beat are here;
// the other formulas that turn a position into beats differ on purpose
// (double precision, order of the operations) and stay with their callers;
// they all use these constants.
#pragma once

namespace democlock {

// Music position of beat 0, in milliseconds.
inline constexpr float demoStartOffsetMs = 2000.0f;
inline constexpr float demoTempoBpm = 138.0f;
inline constexpr float msPerMinute = 60000.0f;

// The title part's length, 32 beats: 32 * 60000 / 138 ms, as a float. The
// main part begins this long after beat 0.
inline constexpr float titleLengthMs = 13913.0439f;

// The demo beat of a music position: ((ms - 2000) * 138) / 60000, in single
// precision, the product before the quotient.
constexpr float demoBeat(float ms) { return ((ms - demoStartOffsetMs) * demoTempoBpm) / msPerMinute; }

// One beat, 60 / 138 s, in seconds as the main part writes it.
inline constexpr float beatLengthSeconds = 0.43478259f;

// The main-part beat of main-part time t (milliseconds since the main part
// began): (t * 0.001) / 0.43478259, in single precision.
constexpr float mainPartBeat(float tMs) { return (tMs * 0.001f) / beatLengthSeconds; }

}  // namespace democlock
