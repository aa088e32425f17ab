// The parameter editor's commit: the edited parameter's events inside the
// play range give way to the editor's point edits and its eight slot values.
#pragma once

#include <string>

#include "state/GlobalState.hpp"

namespace globalstate {

// Prints editListCell as one line ("[]", "[(0,16.0,0.5),(3,17.5,-1.25)]"),
// then replaces paramSetCell with, in ascending beat order (a stable sort, so
// at one beat: the old events, then the point edits, then the slot events):
//  * every old event except those of the edited name (editNameCell) with
//    from <= beat < to, whatever their recorded flag;
//  * one unrecorded event per point edit, at its own beat;
//  * eight recorded events at beat from, slot i holding editSlotArray[i].
// Nothing is checked: a point edit's slot fails only when it fires.
void editParams();

// The new parameter set editParams stores, from its inputs.
ParamSet editedParamSet(const ParamSet& old, const std::vector<EditPoint>& edits, const std::string& name,
                        PlayRange range, const std::array<float, paramChannelCount>& slots);

}  // namespace globalstate
