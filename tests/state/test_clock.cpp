/*
 * Checks the beat clock without the music player: the conversions between beats and milliseconds,
 * how pending parameter events fire as the beat moves on, play ranges that rewind and re-arm,
 * seeks, the recording of edit values, the sort of events by beat and the pause wrapper. Most
 * tests use StateTest, whose link reports positionMs as the music position and records pause, play
 * and seek calls in musicCalls, so a test sets the position and then calls updateClock. Firing
 * takes events from the front of the pending list while they are due and writes each value into an
 * eight-slot block kept per name.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Caught.hpp"
#include "StateFixture.hpp"
#include "state/Clock.hpp"
#include "util/Failure.hpp"

namespace {

using namespace globalstate;
using statetest::musicCalls;
using statetest::positionMs;
using statetest::StateTest;

// Any comparison with NaN is false, which the tests use for beats that are never due.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Lets a case name an exact float by its bits, so results are checked to the last bit rather than
// within a tolerance.
float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// The argument order differs from the field order: the recorded flag is second in ParamEvent but
// last here, and defaults to false.
ParamEvent ev(float beat, const std::string& name, std::int32_t slot, float value, bool recorded = false) {
    return ParamEvent{beat, recorded, name, slot, value};
}

// Expected values: single-precision results of the double-precision
// formulas, worked out independently.
TEST(BeatConversions, ExactSinglePrecisionResults) {
    struct Case {
        const char* what;
        float got;
        std::uint32_t bits;
    };
    for (Case c : {Case{"msToBeats(2000)", msToBeats(2000.0f), 0x40933333u},
                   Case{"beatsToMs(1)", beatsToMs(1.0f), 0x43d9642du},
                   Case{"beatsToMs(32)", beatsToMs(32.0f), 0x4659642du},
                   Case{"beatsToMs(460)", beatsToMs(460.0f), 0x48435000u},
                   Case{"beat at 0 ms", beatAtPositionMs(0.0f), 0xc0933333u},
                   Case{"beat at 2000 ms", beatAtPositionMs(2000.0f), 0x00000000u},
                   Case{"beat at 3000 ms", beatAtPositionMs(3000.0f), 0x40133333u},
                   Case{"beat at 160000 ms", beatAtPositionMs(160000.0f), 0x43b5b333u}}) {
        // Comparing bit patterns makes even a one-unit difference in the last place fail, which a
        // float comparison with tolerance would let through.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(c.got), c.bits) << c.what << " = " << c.got;
    }
    EXPECT_FLOAT_EQ(beatsToMs(32.0f), 13913.044f);
}

TEST_F(StateTest, EmptyPendingSequenceChangesNothing) {
    // With nothing armed, even a position far into the music leaves both the values and the
    // pending list empty.
    positionMs = 100000.0f;
    updateClock();
    EXPECT_TRUE(readParamValues().empty());
    EXPECT_TRUE(pendingEvents().empty());
}

TEST_F(StateTest, EventsFireInOrderUntilTheFirstThatIsNotDue) {
    // The pending list keeps the order the events were given in, 1, 3, 2. Firing stops at the
    // first event that is not yet due, so at beat 2.5 the event at 2 waits behind the event at 3,
    // and at beat 3 both fire, since an event exactly at the current beat counts as due.
    arm({ev(1.0f, "a", 0, 10.0f), ev(3.0f, "a", 1, 30.0f), ev(2.0f, "a", 2, 20.0f)});
    struct Step {
        float beat;
        std::vector<float> values;
        std::vector<float> pending;
    };
    Step steps[] = {
        {0.5f, {}, {1.0f, 3.0f, 2.0f}},
        {2.5f, {10, 0, 0, 0, 0, 0, 0, 0}, {3.0f, 2.0f}},  // 2 waits behind 3
        {3.0f, {10, 30, 20, 0, 0, 0, 0, 0}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.beat);
        advanceToBeat(s.beat);
        EXPECT_EQ(slots("a"), s.values);
        EXPECT_EQ(pendingBeats(), s.pending);
    }
}

TEST_F(StateTest, UpdateClockReadsTheBeatOfTheMusicPosition) {
    // updateClock turns positionMs into a beat and fires up to it, so 1999 ms falls just short of
    // beat 0.
    arm({ev(0.0f, "x", 0, 1.0f), ev(2.3f, "x", 1, 2.0f), ev(2.31f, "x", 2, 3.0f)});
    positionMs = 1999.0f;
    updateClock();
    EXPECT_TRUE(slots("x").empty());
    positionMs = 2000.0f;  // exactly beat 0: the event at 0 fires
    updateClock();
    EXPECT_EQ(slots("x"), (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0}));
    positionMs = 3000.0f;  // beat 2.3 (as a float, the same float as 2.3f)
    updateClock();
    EXPECT_EQ(slots("x"), (std::vector<float>{1, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pendingBeats(), (std::vector<float>{2.31f}));
    // Events that have fired have left the pending list, so moving the position back cannot bring
    // them back.
    positionMs = 0.0f;  // a clock that moves back fires nothing again
    updateClock();
    EXPECT_EQ(pendingBeats(), (std::vector<float>{2.31f}));
}

TEST_F(StateTest, NaNBeatNeverFiresAndHoldsBackTheRest) {
    // The NaN event is never due and stands at the front, so the event at beat 0 behind it cannot
    // fire even at an infinite beat.
    arm({ev(nan, "n", 0, 1.0f), ev(0.0f, "n", 1, 2.0f)});
    advanceToBeat(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(readParamValues().empty());
    EXPECT_EQ(pendingEvents().size(), 2u);
}

// A name's first event creates a block of eight zeros with count 8. Copies of a ParamBlock share
// one SlotArray through the shared_ptr, so a copy taken earlier sees later writes.
TEST_F(StateTest, FirstEventMakesABlockOfZerosAndLaterWritesAreShared) {
    arm({ev(1.0f, "size", 3, 1.5f), ev(2.0f, "size", 3, 2.5f), ev(2.0f, "size", 0, -1.0f)});
    advanceToBeat(1.0f);
    EXPECT_EQ(slots("size"), (std::vector<float>{0, 0, 0, 1.5f, 0, 0, 0, 0}));
    ParamBlock held = readParamValues().at("size");
    advanceToBeat(2.0f);
    EXPECT_EQ(held.values->read(3), 2.5f);  // the holder sees the later write
    EXPECT_EQ(held.values->read(0), -1.0f);
    EXPECT_EQ(held.count, 8);
}

TEST_F(StateTest, SlotOutsideTheArrayFailsAndKeepsEarlierEffects) {
    for (std::int32_t bad : {8, -1}) {
        SCOPED_TRACE(bad);
        paramValuesCell().replace({});
        // Events are applied in order until the bad slot: the write of 4 to old slot 1 stays, and
        // no block is created for "new" when its only event fails.
        std::vector<ParamEvent> events{ev(0.0f, "old", 1, 4.0f), ev(0.0f, "old", bad, 5.0f),
                                       ev(0.0f, "new", bad, 6.0f)};
        std::vector<ParamEvent> oneNew{ev(0.0f, "new", bad, 6.0f)};
        EXPECT_EQ(testsupport::messageOf<failure::ErrorReport>([&] { fireDueEvents(1.0f, events); }),
                  "Error in array index");
        EXPECT_EQ(slots("old"), (std::vector<float>{0, 4, 0, 0, 0, 0, 0, 0}));
        EXPECT_THROW(fireDueEvents(1.0f, oneNew), failure::ErrorReport);
        EXPECT_EQ(readParamValues().count("new"), 0u);
    }
}

TEST_F(StateTest, SetPlayRangeRewindsAndFiresWhatIsDueAtItsStart) {
    paramSetCell().replace({ev(0.0f, "p", 0, 1.0f), ev(4.0f, "p", 0, 2.0f), ev(5.0f, "p", 1, 3.0f),
                            ev(9.0f, "q", 0, 1.0f)});
    // Loading a set does not arm it, so advancing leaves the values empty.
    advanceToBeat(100.0f);  // loading a set does not arm it
    EXPECT_TRUE(readParamValues().empty());

    paramValuesCell().replace({{"stale", ParamBlock{8, std::make_shared<SlotArray>()}}});
    for (int i = 0; i < 8; ++i) playSlotArray().write(i, 7.0f);
    // setPlayRange stores the range, drops every value block (the stale one goes), zeroes the play
    // slots, arms the whole set and fires what is due at the start. At beat 4 the events at 0 and
    // 4 both write p slot 0, leaving 2, and 5 and 9 stay pending.
    setPlayRange(4.0f, 8.0f);
    EXPECT_EQ(playRangeCell().read(), (PlayRange{4.0f, 8.0f}));
    EXPECT_EQ(readParamValues().size(), 1u);
    EXPECT_EQ(slots("p"), (std::vector<float>{2, 0, 0, 0, 0, 0, 0, 0}));  // 0 then 4 fired
    EXPECT_EQ(pendingBeats(), (std::vector<float>{5.0f, 9.0f}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(playSlotArray().read(i), 0.0f);

    advanceToBeat(9.0f);
    // Even after every event has fired, a rewind to 0 arms all four again, and only the event at 0
    // is due.
    setPlayRangePair({0.0f, 2.0f});  // re-arms the whole set
    EXPECT_EQ(slots("p"), (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pendingBeats(), (std::vector<float>{4.0f, 5.0f, 9.0f}));
}

TEST_F(StateTest, SeekToBeatRoundsTheTargetHalfToEven) {
    struct Case {
        float beat;
        const char* call;
    };
    // The two odd beats are floats whose targets come out at exactly 2434.5
    // and 2001.5 ms.
    for (Case c : {Case{0.0f, "seek 2000"}, Case{1.0f, "seek 2435"},
                   Case{fromBits(0x3f7fd562u), "seek 2434"}, Case{fromBits(0x3b62170au), "seek 2002"},
                   Case{-4.6f, "seek 0"}, Case{1e30f, "seek 2147483647"},
                   Case{-1e30f, "seek -2147483648"}}) {
        musicCalls.clear();
        seekToBeat(c.beat);
        EXPECT_EQ(musicCalls, (std::vector<std::string>{c.call})) << c.beat;
    }
    // Confirms that the first odd beat lands exactly on a half millisecond.
    EXPECT_EQ(beatsToMs(fromBits(0x3f7fd562u)) + 2000.0f, 2434.5f);

    musicCalls.clear();
    seekToBeat(nan);
    EXPECT_TRUE(musicCalls.empty());
}

TEST_F(StateTest, SeekChangesNeitherPendingEventsNorValues) {
    // Arming at beat 1 fires the event at 1; the seek only moves the music, so that value stays
    // and 5 stays pending.
    arm({ev(1.0f, "s", 0, 1.0f), ev(5.0f, "s", 0, 2.0f)}, 1.0f);
    seekToBeat(0.0f);
    EXPECT_EQ(pendingBeats(), (std::vector<float>{5.0f}));
    EXPECT_EQ(slots("s")[0], 1.0f);
}

TEST_F(StateTest, RecordEditValuesReplacesTheRecordedEventsAtTheRangeStart) {
    // Recording writes the eight edit slots as recorded events at the range start, 16, under the
    // edit name, dummy here. A second recording replaces only recorded events with that beat and
    // name; the unrecorded dummy event at 16 and the recorded "other" event stay, and the new
    // events go after the other beat-16 events and before beat 30.
    playRangeCell().replace({16.0f, 20.0f});
    for (int i = 0; i < 8; ++i) editSlotArray().write(i, 0.125f * static_cast<float>(i));
    paramSetCell().replace({ev(2.0f, "dummy", 0, 9.0f), ev(16.0f, "dummy", 5, 9.0f),
                            ev(16.0f, "other", 0, 9.0f, true), ev(30.0f, "dummy", 0, 9.0f, true)});
    recordEditValues();
    for (int i = 0; i < 8; ++i) editSlotArray().write(i, 1.0f + static_cast<float>(i));
    recordEditValues();  // the same beat and name: the first eight are replaced

    std::vector<ParamEvent> expected{ev(2.0f, "dummy", 0, 9.0f), ev(16.0f, "dummy", 5, 9.0f),
                                     ev(16.0f, "other", 0, 9.0f, true)};
    for (int i = 0; i < 8; ++i) expected.push_back(ev(16.0f, "dummy", i, 1.0f + static_cast<float>(i), true));
    expected.push_back(ev(30.0f, "dummy", 0, 9.0f, true));
    EXPECT_EQ(getParamSet(), expected);
    EXPECT_TRUE(pendingEvents().empty());  // recording does not arm playback
}

TEST(SortEventsByBeat, MatchesAStableSortWhenNoBeatIsNaN) {
    // Beats from 0 to 3 in half steps give many ties, so stability is really tested; the fixed
    // seed makes every round repeatable, and lengths down to 0 cover the empty set.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        std::uniform_int_distribution<int> length(0, 40), beat(0, 6);
        ParamSet events;
        int n = length(rng);
        for (int i = 0; i < n; ++i) events.push_back(ev(static_cast<float>(beat(rng)) * 0.5f, "e", i, 0.0f));
        ParamSet expected = events;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const ParamEvent& a, const ParamEvent& b) { return a.beat < b.beat; });
        ASSERT_EQ(sortEventsByBeat(events), expected) << "round " << round;
    }
}

TEST(SortEventsByBeat, NaNBeatsGiveAFixedOrder) {
    // Orders worked out by hand from the runs and merges: a NaN compares
    // Greater both ways, so it starts or extends a descending run.
    struct Case {
        std::vector<float> beats;
        std::vector<std::int32_t> order;  // slots of the input, in output order
    };
    Case cases[] = {
        {{2, nan, 1, 3}, {2, 3, 1, 0}},        // runs [1 NaN 2] [3]
        {{nan, 1}, {1, 0}},                    // one descending run, reversed
        {{1, nan}, {1, 0}},
        {{1, 2, nan, 0, 5}, {3, 4, 2, 0, 1}},  // runs [1 2] [0 NaN] [5]
        {{nan, nan, nan}, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        ParamSet events;
        // The slot of each event is its input position, so the output order shows where each NaN
        // has ended up.
        for (std::size_t i = 0; i < c.beats.size(); ++i)
            events.push_back(ev(c.beats[i], "e", static_cast<std::int32_t>(i), 0.0f));
        std::vector<std::int32_t> order;
        for (const ParamEvent& e : sortEventsByBeat(events)) order.push_back(e.slot);
        EXPECT_EQ(order, c.order);
    }
}

// Because NaN is Greater on both sides, the comparison is not a consistent order, which is why the
// NaN cases above depend on the sort's runs and merges.
TEST(CompareEventBeats, NaNIsGreaterEitherWay) {
    EXPECT_EQ(compareEventBeats(ev(1, "", 0, 0), ev(2, "", 0, 0)), Ordering::Less);
    EXPECT_EQ(compareEventBeats(ev(2, "", 0, 0), ev(2, "", 0, 0)), Ordering::Equal);
    EXPECT_EQ(compareEventBeats(ev(3, "", 0, 0), ev(2, "", 0, 0)), Ordering::Greater);
    EXPECT_EQ(compareEventBeats(ev(nan, "", 0, 0), ev(2, "", 0, 0)), Ordering::Greater);
    EXPECT_EQ(compareEventBeats(ev(2, "", 0, 0), ev(nan, "", 0, 0)), Ordering::Greater);
}

TEST_F(StateTest, WithMusicPausedPausesRunsAndResumesInOrder) {
    // With the pause flag set, the action runs between pause and play, and its result is passed
    // back.
    int result = withMusicPaused([] {
        musicCalls.push_back("action");
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(musicCalls, (std::vector<std::string>{"pause", "action", "play"}));

    musicCalls.clear();
    withMusicPaused([] {  // the flag is read once, before the pause
        musicCalls.push_back("action");
        musicPauseFlagCell().replace(false);
    });
    EXPECT_EQ(musicCalls, (std::vector<std::string>{"pause", "action", "play"}));

    musicCalls.clear();
    // The previous action left the flag false, so no pause or play happens around this one.
    EXPECT_EQ(withMusicPaused([] {
                  musicCalls.push_back("action");
                  return std::string("done");
              }),
              "done");
    EXPECT_EQ(musicCalls, (std::vector<std::string>{"action"}));
}

TEST_F(StateTest, WithMusicPausedLetsAFailurePassAndStaysPaused) {
    // A failure thrown by the action passes through before play is called, so only the pause is
    // recorded.
    EXPECT_THROW(withMusicPaused([]() -> int { failure::errorReport("boom"); }), failure::ErrorReport);
    EXPECT_EQ(musicCalls, (std::vector<std::string>{"pause"}));
}

}  // namespace
