/*
 * Commits the parameter editor. editParams gathers the edit list, edited name, play range and edit
 * slots from their cells, prints the edits, and stores the set that editedParamSet builds from the
 * current parameter set.
 */
#include "state/ParamEdits.hpp"

#include "state/Clock.hpp"
#include "state/RecordText.hpp"
#include "util/Failure.hpp"

namespace globalstate {

ParamSet editedParamSet(const ParamSet& old, const std::vector<EditPoint>& edits, const std::string& name,
                        PlayRange range, const std::array<float, paramChannelCount>& slots) {
    const auto [from, to] = range;
    ParamSet next;
    // Reserves for the worst case: every old event kept, plus each point edit and the eight slot
    // events.
    next.reserve(old.size() + edits.size() + slots.size());
    for (const ParamEvent& e : old) {
        // A NaN beat is never inside the range.
        bool inRange = from <= e.beat && e.beat < to;
        if (!(inRange && e.name == name)) next.push_back(e);
    }
    for (const EditPoint& p : edits) next.push_back(ParamEvent{p.beat, false, name, p.slot, p.value});
    for (std::int32_t i = 0; i < paramChannelCount; ++i)
        next.push_back(ParamEvent{from, true, name, i, slots[static_cast<std::size_t>(i)]});
    // Old events, then edits, then slots are appended in that order before the stable sort, and
    // that order decides which comes first at equal beats.
    return sortEventsByBeat(std::move(next));
}

void editParams() {
    const std::vector<EditPoint> edits = editListCell().read();
    const std::string name = editNameCell().read();
    const PlayRange range = playRangeCell().read();
    const std::array<float, paramChannelCount> slots = editSlotArray().snapshot();

    failure::printLine(textform::shown(edits));
    paramSetCell().replace(editedParamSet(paramSetCell().read(), edits, name, range, slots));
}

}  // namespace globalstate
