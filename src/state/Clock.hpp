// The beat clock and the playback of the recorded parameter events.
//
// The music position is the only clock: beat = ((ms - 2000) * 138) / 60000.
// Each due event writes one float into one of the eight slots of its
// parameter in paramValuesCell; events are taken in sequence order and the
// walk stops at the first event that is not due.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "music/DemoClock.hpp"
#include "state/GlobalState.hpp"
#include "state/MusicLink.hpp"

namespace globalstate {

using democlock::demoStartOffsetMs;
using democlock::demoTempoBpm;

// The beat at a music position (the position of beat 0 is 2000 ms).
float beatAtPositionMs(float ms);

// Milliseconds to beats and beats to milliseconds since beat 0, without the
// start offset. Intermediates are carried in double precision, so that
// beatsToMs(32) is 13913.044.
float msToBeats(float ms);
float beatsToMs(float beats);

// Reads the music position once and advances the clock to its beat. The
// demo's renderer calls it once per frame.
void updateClock();

// Fires the pending events that are due at the beat and keeps the rest.
void advanceToBeat(float beat);

// Fires events from the front of the sequence while their beat is at most
// the given beat (an event with a NaN beat is never due) and returns the
// events that are still pending. An event whose slot is outside 0..7 raises
// "Error in array index"; the events fired before it keep their effects.
std::span<const ParamEvent> fireDueEvents(float beat, std::span<const ParamEvent> events);

// The pending events, in order.
std::span<const ParamEvent> pendingEvents();

const ParamSet& getParamSet();
void clearParamValues();

// Rewinds parameter playback to the start of a play range: empties the
// parameter values, zeroes playSlotArray, re-arms the whole parameter set,
// stores the range and fires everything due at `from`.
void setPlayRange(float from, float to);
void setPlayRangePair(PlayRange range);

// The music position, in whole milliseconds (halves to even), at which the
// clock shows the beat; none for a NaN beat. Out-of-range targets are
// clamped to the 32-bit range.
std::optional<std::int32_t> seekTargetMs(float beat);

// Moves the music to the beat. Pending events and parameter values stay as
// they are. A NaN beat seeks nowhere.
void seekToBeat(float beat);

// Records the editor's eight slot values as events at the start of the play
// range under the editor's parameter name, replacing the ones recorded there
// before, and keeps the parameter set in ascending beat order.
void recordEditValues();

enum class Ordering { Less, Equal, Greater };

// Less when a's beat is below b's, Equal when they are equal, Greater in
// every other case (also when either beat is NaN).
Ordering compareEventBeats(const ParamEvent& a, const ParamEvent& b);

// A stable merge sort by compareEventBeats. It is well defined for every
// input: compareEventBeats is not a strict weak order once a beat is NaN, so
// std::sort/std::stable_sort cannot be used. The runs and merges are fixed:
// the input is cut into maximal ascending runs (no Greater between
// neighbours) and strictly descending runs (Greater between neighbours,
// reversed), and neighbouring runs are merged pairwise, left to right, until
// one is left; a merge takes from the right run only when the left element
// compares Greater.
ParamSet sortEventsByBeat(ParamSet events);

// Runs the action with the music paused, if musicPauseFlagCell (read once,
// before the pause) says so, and resumes playback afterwards. A failure of
// the action passes through and the music stays paused.
template <class Action>
auto withMusicPaused(Action&& action) -> std::invoke_result_t<Action&> {
    if (!musicPauseFlagCell().read()) return action();
    musicLink().pause();
    if constexpr (std::is_void_v<std::invoke_result_t<Action&>>) {
        action();
        musicLink().play();
    } else {
        auto result = action();
        musicLink().play();
        return result;
    }
}

}  // namespace globalstate
