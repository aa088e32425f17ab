// The parameter editor's commit: its printed edit list and the new parameter set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "StateFixture.hpp"
#include "state/GlobalState.hpp"
#include "state/ParamEdits.hpp"

namespace {

using namespace globalstate;

// Arguments go in ParamEvent order: beat, recorded flag, name, slot, value.
ParamEvent ev(float beat, bool recorded, const std::string& name, std::int32_t slot, float value) {
    return ParamEvent{beat, recorded, name, slot, value};
}

// Produces recorded events for slots 0 to 7 at one beat, reading exactly the first eight entries
// of values.
ParamSet slotEvents(float beat, const std::string& name, const std::vector<float>& values) {
    ParamSet out;
    for (std::int32_t i = 0; i < 8; ++i) out.push_back(ev(beat, true, name, i, values[static_cast<std::size_t>(i)]));
    return out;
}

class ParamEdits : public statetest::StateTest {
protected:
    // Empty edit list, name "dummy" and all eight slots at zero, so each test starts from a known
    // editor state.
    void SetUp() override {
        StateTest::SetUp();
        editListCell().replace({});
        editNameCell().replace("dummy");
        for (int i = 0; i < 8; ++i) editSlotArray().write(i, 0.0f);
    }
    // editParams prints its edit list on stdout; capturing it lets tests compare the printed form.
    static std::string edit() {
        testing::internal::CaptureStdout();
        editParams();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(ParamEdits, InitialCellsGiveEightZeroSlotEventsAndASecondCallChangesNothing) {
    // Even with no point edits the commit adds one recorded event for each of the eight slots. A
    // second commit leaves the set equal, so the earlier slot events are replaced, not duplicated.
    EXPECT_EQ(edit(), "[]\n");
    const ParamSet expected = slotEvents(0.0f, "dummy", {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(paramSetCell().read(), expected);
    EXPECT_EQ(edit(), "[]\n");
    EXPECT_EQ(paramSetCell().read(), expected);
}

TEST_F(ParamEdits, ReplacesTheEditedNameInsideTheHalfOpenRange) {
    playRangeCell().replace({4.0f, 8.0f});
    editNameCell().replace("size");
    // Entries are (slot, beat, value) and print with at least one decimal. They become unrecorded
    // events: slot 0 at beat 6, slot 3 at beat 4 and slot 2 at beat 300.
    editListCell().replace({{0, 6.0f, 0.5f}, {3, 4.0f, -1.25f}, {2, 300.0f, 1.0f}});
    for (int i = 0; i < 8; ++i) editSlotArray().write(i, 0.5f * static_cast<float>(i));
    // The range is [4, 8): only events named "size" with 4 <= beat < 8 go, whatever their recorded
    // flag.
    paramSetCell().replace({ev(1.0f, false, "size", 0, 1.0f),   // before the range: kept
                            ev(4.0f, false, "size", 1, 2.0f),   // at from: removed, recorded or not
                            ev(4.0f, true, "size", 2, 3.0f),    //
                            ev(4.0f, false, "hue", 0, 4.0f),    // another name: kept
                            ev(7.5f, true, "size", 3, 5.0f),    // inside: removed
                            ev(8.0f, false, "size", 4, 6.0f)}); // at to: kept

    EXPECT_EQ(edit(), "[(0,6.0,0.5),(3,4.0,-1.25),(2,300.0,1.0)]\n");
    const ParamSet set = paramSetCell().read();
    // At beat 4 the old event comes first, then the point edit, then the
    // slot events in slot order.
    ParamSet expected{ev(1.0f, false, "size", 0, 1.0f), ev(4.0f, false, "hue", 0, 4.0f),
                      ev(4.0f, false, "size", 3, -1.25f)};
    // The slot events sit at the range start, beat 4, and carry the slot values 0.5 * i.
    for (const ParamEvent& e : slotEvents(4.0f, "size", {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f})) expected.push_back(e);
    expected.push_back(ev(6.0f, false, "size", 0, 0.5f));
    expected.push_back(ev(8.0f, false, "size", 4, 6.0f));
    expected.push_back(ev(300.0f, false, "size", 2, 1.0f));
    EXPECT_EQ(set, expected);

    // Again: the edits inside the range replace themselves; the one at 300
    // lies outside and is added once more.
    edit();
    // Beats 4 and 6 fall inside [4, 8), so their events are removed and re-added. The event at 300
    // is not, so the set grows by exactly one.
    EXPECT_EQ(paramSetCell().read().size(), set.size() + 1);
    EXPECT_EQ(paramSetCell().read().back(), ev(300.0f, false, "size", 2, 1.0f));
}

TEST_F(ParamEdits, AnEventWithoutABeatIsNeverInsideTheRange) {
    // Even an infinite range leaves a NaN beat outside, because every comparison with NaN is
    // false. The beat-3 event goes, leaving it plus eight slot events: 9.
    playRangeCell().replace({-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()});
    paramSetCell().replace({ev(std::numeric_limits<float>::quiet_NaN(), true, "dummy", 0, 1.0f),
                            ev(3.0f, true, "dummy", 0, 2.0f)});
    edit();
    const ParamSet& set = paramSetCell().read();
    ASSERT_EQ(set.size(), 9u);
    EXPECT_EQ(std::count_if(set.begin(), set.end(), [](const ParamEvent& e) { return std::isnan(e.beat); }), 1);
}

TEST_F(ParamEdits, ReversedRangeRemovesNothing) {
    // With from 8 above to 4 no beat satisfies from <= beat < to, so both old events stay. The
    // slot events still land at beat 8, after the old beat-8 event.
    playRangeCell().replace({8.0f, 4.0f});
    paramSetCell().replace({ev(5.0f, true, "dummy", 0, 1.0f), ev(8.0f, true, "dummy", 0, 2.0f)});
    editSlotArray().write(7, 9.0f);
    EXPECT_EQ(edit(), "[]\n");
    ParamSet expected{ev(5.0f, true, "dummy", 0, 1.0f), ev(8.0f, true, "dummy", 0, 2.0f)};
    for (const ParamEvent& e : slotEvents(8.0f, "dummy", {0, 0, 0, 0, 0, 0, 0, 9.0f})) expected.push_back(e);
    EXPECT_EQ(paramSetCell().read(), expected);
}

}  // namespace
