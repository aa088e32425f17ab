/*
 * Converts music positions to beats in double precision and plays back the parameter set as a
 * cursor over a shared event list. setPlayRange empties the values, snapshots the parameter set
 * into pendingEventsCell with cursor 0, and fires everything due at the range start. updateClock
 * and advanceToBeat then move the cursor forward while fireDueEvents writes each due event into
 * paramValuesCell. recordEditValues rewrites the parameter set and keeps it sorted with
 * sortEventsByBeat, and a later setPlayRange picks up the new events.
 */
#include "state/Clock.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/Conversions.hpp"

namespace globalstate {

namespace {
// The constants as the double-precision formulas use them (all exact).
constexpr double offsetMs = demoStartOffsetMs;
constexpr double tempo = demoTempoBpm;
constexpr double msPerMinute = democlock::msPerMinute;
}  // namespace

float beatAtPositionMs(float ms) {
    // Example: 15913.044 ms gives (13913.044 * 138) / 60000 = 32 beats, and 2000 ms gives beat 0.
    return static_cast<float>(((static_cast<double>(ms) - offsetMs) * tempo) / msPerMinute);
}

float msToBeats(float ms) { return static_cast<float>((static_cast<double>(ms) * tempo) / msPerMinute); }

float beatsToMs(float beats) {
    return static_cast<float>(((static_cast<double>(beats) * 60.0) / tempo) * 1000.0);
}

void updateClock() { advanceToBeat(beatAtPositionMs(musicLink().positionMs())); }

std::span<const ParamEvent> pendingEvents() {
    const PendingEvents& pending = pendingEventsCell().read();
    if (!pending.events) return {};
    // next counts the events already fired; the span views the vector that the cell holds.
    return std::span<const ParamEvent>(*pending.events).subspan(pending.next);
}

void advanceToBeat(float beat) {
    PendingEvents pending = pendingEventsCell().read();
    if (!pending.events) return;
    std::span<const ParamEvent> all(*pending.events);
    std::span<const ParamEvent> rest = fireDueEvents(beat, all.subspan(pending.next));
    // With 10 events, next at 3 and four events fired, rest holds 3 events and next becomes 7.
    pending.next = all.size() - rest.size();
    pendingEventsCell().replace(std::move(pending));
}

std::span<const ParamEvent> fireDueEvents(float beat, std::span<const ParamEvent> events) {
    std::size_t fired = 0;
    for (const ParamEvent& e : events) {
        // Written this way round so that a NaN beat is never due.
        if (!(e.beat < beat || e.beat == beat)) break;
        // The map is read again for each event because an earlier event may have replaced it.
        const ParamValues& values = paramValuesCell().read();
        auto found = values.find(e.name);
        if (found == values.end()) {
            // A name seen for the first time gets eight slots; the seven not written stay 0.0.
            ParamBlock block{paramChannelCount, std::make_shared<SlotArray>()};
            block.values->write(e.slot, e.value);  // fails before the name is added
            // The map is copied, the block is added to the copy, and the copy replaces the old map
            // as a whole.
            paramValuesCell().update([&](const ParamValues& old) {
                ParamValues next = old;
                next.emplace(e.name, block);
                return next;
            });
        } else {
            // An existing block is checked against its own count.
            checkArrayIndex(e.slot, found->second.count);
            found->second.values->write(e.slot, e.value);
        }
        ++fired;
    }
    return events.subspan(fired);
}

const ParamSet& getParamSet() { return paramSetCell().read(); }

void clearParamValues() { paramValuesCell().replace(ParamValues{}); }

void setPlayRange(float from, float to) {
    // Values are emptied before re-arming, so advanceToBeat(from) rebuilds them only from events
    // at or before from.
    clearParamValues();
    zeroPlaySlots(0);
    // Pending playback gets its own copy of the parameter set; later edits to paramSetCell reach
    // it only at the next setPlayRange.
    pendingEventsCell().replace(PendingEvents{std::make_shared<const ParamSet>(getParamSet()), 0});
    playRangeCell().replace(PlayRange{from, to});
    advanceToBeat(from);
}

void setPlayRangePair(PlayRange range) { setPlayRange(range.first, range.second); }

std::optional<std::int32_t> seekTargetMs(float beat) {
    // Example: beat 32 gives 13913.044 + 2000 = 15913.044, which rounds to 15913.
    float target = beatsToMs(beat) + demoStartOffsetMs;
    if (std::isnan(target)) return std::nullopt;
    return conversions::nearestEvenToInt32(target);
}

void seekToBeat(float beat) {
    if (auto target = seekTargetMs(beat)) musicLink().seekMs(*target);
}

void recordEditValues() {
    const std::string name = editNameCell().read();
    const float from = playRangeCell().read().first;
    const std::array<float, paramChannelCount> slotValues = editSlotArray().snapshot();

    ParamSet next;
    for (const ParamEvent& e : getParamSet())
        if (!(e.beat == from && e.name == name && e.recorded)) next.push_back(e);
    for (std::int32_t i = 0; i < paramChannelCount; ++i)
        next.push_back(ParamEvent{from, true, name, i, slotValues[static_cast<std::size_t>(i)]});
    paramSetCell().replace(sortEventsByBeat(std::move(next)));
}

Ordering compareEventBeats(const ParamEvent& a, const ParamEvent& b) {
    if (a.beat < b.beat) return Ordering::Less;
    if (a.beat == b.beat) return Ordering::Equal;
    return Ordering::Greater;
}

namespace {
bool greater(const ParamEvent& a, const ParamEvent& b) {
    return compareEventBeats(a, b) == Ordering::Greater;
}

ParamSet mergeRuns(ParamSet& left, ParamSet& right) {
    ParamSet merged;
    merged.reserve(left.size() + right.size());
    std::size_t i = 0, j = 0;
    while (i < left.size() && j < right.size()) {
        // On a tie the left element is taken first, which keeps the sort stable.
        if (greater(left[i], right[j]))
            merged.push_back(std::move(right[j++]));
        else
            merged.push_back(std::move(left[i++]));
    }
    for (; i < left.size(); ++i) merged.push_back(std::move(left[i]));
    for (; j < right.size(); ++j) merged.push_back(std::move(right[j]));
    return merged;
}
}  // namespace

ParamSet sortEventsByBeat(ParamSet events) {
    if (events.size() < 2) return events;
    std::vector<ParamSet> runs;
    std::size_t i = 0;
    const std::size_t n = events.size();
    while (i < n) {
        std::size_t j = i + 1;
        // Example: beats 3, 2, 1, 4, 5 give the descending run 3, 2, 1, reversed to 1, 2, 3, and
        // the ascending run 4, 5; one merge gives 1, 2, 3, 4, 5.
        if (j < n && greater(events[i], events[j])) {
            while (j + 1 < n && greater(events[j], events[j + 1])) ++j;
            ParamSet run(std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(i)),
                         std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(j + 1)));
            std::reverse(run.begin(), run.end());
            runs.push_back(std::move(run));
        } else {
            while (j < n && !greater(events[j - 1], events[j])) ++j;
            // The loop stops one past the run's last element; stepping back makes j that last
            // index, so a single trailing element forms a run of one.
            --j;
            runs.emplace_back(std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(i)),
                              std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(j + 1)));
        }
        i = j + 1;
    }
    while (runs.size() > 1) {
        std::vector<ParamSet> next;
        next.reserve(runs.size() / 2 + 1);
        std::size_t k = 0;
        for (; k + 1 < runs.size(); k += 2) next.push_back(mergeRuns(runs[k], runs[k + 1]));
        // With an odd number of runs, the last one goes unmerged into the next round.
        if (k < runs.size()) next.push_back(std::move(runs[k]));
        runs = std::move(next);
    }
    return std::move(runs.front());
}

}  // namespace globalstate
