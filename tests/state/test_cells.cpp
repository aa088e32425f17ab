/*
 * Checks the bounds-checked eight-slot array, the set-once slots that hold GL names, the default
 * of every global cell, the zeroing of play slots and the packed pose-array store. Failures are
 * caught as message text in two kinds: an ErrorReport for bad input, such as an index outside 0..7
 * or an unknown pose name, and a FatalError for misuse of a set-once slot. Tests that need
 * untouched defaults run their checks through inFreshProcess, because other tests in the same
 * process write to the same cells.
 */
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "Caught.hpp"
#include "StateFixture.hpp"
#include "state/GlobalState.hpp"
#include "util/Failure.hpp"

namespace {

using namespace globalstate;
using statetest::inFreshProcess;

// Each helper turns a call into the message of the one failure type it catches; the zeroPlaySlots
// cases expect "no failure" from reportOf when the call throws nothing.
std::string reportOf(const std::function<void()>& f) { return testsupport::messageOf<failure::ErrorReport>(f); }
std::string fatalOf(const std::function<void()>& f) { return testsupport::messageOf<failure::FatalError>(f); }

TEST(SlotArray, ChecksEveryIndexAndKeepsWrites) {
    SlotArray array;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(array.read(i), 0.0f);
    array.write(0, 1.5f);
    array.write(7, -2.0f);
    EXPECT_EQ(array.read(0), 1.5f);
    EXPECT_EQ(array.read(7), -2.0f);
    // The indexes just outside 0..7 and both int32 extremes all fail for read and write alike, and
    // the checks after the loop show that the failed writes left slots 0 and 7 as they were.
    for (std::int32_t bad : {-1, 8, 9, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(reportOf([&] { array.read(bad); }), "Error in array index");
        EXPECT_EQ(reportOf([&] { array.write(bad, 9.0f); }), "Error in array index");
    }
    EXPECT_EQ(array.read(0), 1.5f);
    EXPECT_EQ(array.read(7), -2.0f);
}

// Reading before a store and storing a second time are both FatalErrors that carry the slot's
// name, and the rejected second store keeps the first value, 7.
TEST(SetOnceSlot, ReadBeforeFillAndSecondFillAreProgrammingErrors) {
    SetOnceSlot<GLName> slot("someTarget");
    EXPECT_FALSE(slot.isFilled());
    EXPECT_EQ(fatalOf([&] { slot.read(); }), "global slot someTarget read before it was filled");
    slot.store(7);
    EXPECT_EQ(slot.read(), 7u);
    EXPECT_EQ(fatalOf([&] { slot.store(8); }), "global slot someTarget filled twice");
    EXPECT_EQ(slot.read(), 7u);
}

// Inside guardCallback the same FatalError ends the process with exit code 1, and the slot's name
// must appear in what the process writes to stderr.
TEST(SetOnceSlot, UnfilledReadEndsACallbackWithTheSlotsName) {
    EXPECT_EXIT(failure::guardCallback([] { depthRenderbuffer().read(); }),
                testing::ExitedWithCode(1), "depthRenderbuffer read before it was filled");
}

TEST(GlobalCells, DefaultsBeforeAnyWrite) {
    inFreshProcess([] {
        EXPECT_EQ(playRangeCell().read(), (PlayRange{0.0f, 382.5f}));
        EXPECT_EQ(editNameCell().read(), "dummy");
        EXPECT_EQ(numberListCell().read(),
                  (std::vector<std::int32_t>{0, 1, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                             33, 34, 35, 36}));
        EXPECT_TRUE(paramValuesCell().read().empty());
        EXPECT_TRUE(paramSetCell().read().empty());
        EXPECT_TRUE(pendingEventsCell().read().events == nullptr);
        EXPECT_TRUE(editListCell().read().empty());
        EXPECT_TRUE(sceneStoreCell().read().empty());
        EXPECT_FALSE(spareFlagCell1().read());
        EXPECT_FALSE(spareFlagCell2().read());
        EXPECT_TRUE(spareFlagCell3().read());
        EXPECT_FALSE(spareFlagCell4().read());
        EXPECT_FALSE(authoringFlagCell().read());
        EXPECT_TRUE(musicPauseFlagCell().read());
        EXPECT_EQ(currentViewCell().read(), View::CamView);
        EXPECT_EQ(currentRenderingStyle().read(), mesh::RenderingStyle::WithShadows);
        // Fixes the default style's numeric value at 4 as well as its name.
        EXPECT_EQ(static_cast<int>(mesh::RenderingStyle::WithShadows), 4);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(playSlotArray().read(i), 0.0f);
            EXPECT_EQ(editSlotArray().read(i), 0.0f);
        }
        for (auto* slot : {&deformTexture(), &depthRenderbuffer(), &renderFramebuffer(),
                           &noiseTexture(), &postTargetA(), &postTargetB(), &lightmapTexCell(),
                           &lightmapFboCell(), &spareCell1(), &spareCell6()})
            EXPECT_FALSE(slot->isFilled()) << slot->name();
    });
}

// The rows give each default camera or light frame its rotation, distance and fov; the target and
// roll are zero for every row.
TEST(GlobalCells, DefaultSceneFields) {
    inFreshProcess([] {
        EXPECT_EQ(sceneHatterCell().read(), (std::array<bool, 3>{true, true, true}));
        struct Row {
            const Targeted& frame;
            float rx, ry, dist, fov;
        };
        Row rows[] = {{sceneCamCell().read(), 0.0f, 0.0f, 5.0f, 35.0f},
                      {sceneUiviewCell().read(), 0.0f, -0.65f, 3.0f, 50.0f},
                      {sceneLightCell().read(), 0.2f, -0.2f, 5.0f, 30.0f},
                      {sceneLight2Cell().read(), -0.2f, -0.2f, 5.0f, 30.0f},
                      {sceneOjjTrafoCell().read(), 0.0f, 0.0f, 0.0f, 1.0f},
                      {sceneHatTrafoCell().read(), 0.0f, 0.0f, 1.0f, 0.0f}};
        for (const Row& r : rows) {
            EXPECT_EQ(r.frame.targeted_rot, glm::vec2(r.rx, r.ry));
            EXPECT_EQ(r.frame.targeted_dist, r.dist);
            EXPECT_EQ(r.frame.targeted_tgt, glm::vec3(0.0f));
            EXPECT_EQ(r.frame.targeted_roll, 0.0f);
            EXPECT_EQ(r.frame.targeted_fov, r.fov);
        }
        EXPECT_EQ(sceneOjjektCell().read(), "ponek01");
    });
}

TEST(GlobalCells, RenderTargetsAreFilledOnceInStartUpOrder) {
    inFreshProcess([] {
        postTargetA().store(11);
        postTargetB().store(12);
        // The list is built by reading both post targets, so they must be stored before it, since
        // reading an unfilled slot is fatal.
        postTargetList().store({postTargetA().read(), postTargetB().read()});
        deformTexture().store(13);
        noiseTexture().store(14);
        renderFramebuffer().store(1);
        depthRenderbuffer().store(2);
        EXPECT_EQ(postTargetList().read(), (std::vector<GLName>{11, 12}));
        EXPECT_EQ(deformTexture().read(), 13u);
        EXPECT_EQ(noiseTexture().read(), 14u);
        EXPECT_EQ(renderFramebuffer().read(), 1u);
        EXPECT_EQ(depthRenderbuffer().read(), 2u);
        EXPECT_EQ(fatalOf([] { postTargetA().store(99); }),
                  "global slot postTargetA filled twice");
        EXPECT_EQ(postTargetA().read(), 11u);
    });
}

// The light map's two targets: lightmapTexCell and lightmapTexCell2, the
// second being the slot also known as lightmapFboCell.
TEST(GlobalCells, SecondLightmapTargetIsTheFboSlot) {
    inFreshProcess([] {
        EXPECT_EQ(&lightmapTexCell2(), &lightmapFboCell());
        EXPECT_NE(&lightmapTexCell2(), &lightmapTexCell());
        EXPECT_FALSE(lightmapTexCell2().isFilled());
        lightmapTexCell2().store(21);
        EXPECT_EQ(lightmapFboCell().read(), 21u);
        EXPECT_FALSE(lightmapTexCell().isFilled());
        // The failure names lightmapFboCell even though the first fill went through
        // lightmapTexCell2, so the shared slot carries the Fbo name.
        EXPECT_EQ(fatalOf([] { lightmapFboCell().store(22); }), "global slot lightmapFboCell filled twice");
    });
}

TEST(ZeroPlaySlots, ZeroesFromTheStartIndexOrFailsWithoutWriting) {
    struct Case {
        std::int32_t start;
        bool fails;
        int firstZero;
    };
    // A start inside 0..7 zeroes that slot through 7; for start 5, slots 0..4 keep 1..5 and slots
    // 5..7 become 0. Starts 8 and -1 fail with firstZero 8, meaning no slot is zeroed, so the
    // index is checked before any write.
    for (Case c : {Case{0, false, 0}, Case{5, false, 5}, Case{7, false, 7}, Case{8, true, 8},
                   Case{-1, true, 8}}) {
        SCOPED_TRACE(c.start);
        // The slots are refilled every round so that one case's zeroing cannot hide the next
        // case's result.
        for (int i = 0; i < 8; ++i) playSlotArray().write(i, static_cast<float>(i + 1));
        std::string report = reportOf([&] { zeroPlaySlots(c.start); });
        EXPECT_EQ(report, c.fails ? "Error in array index" : "no failure");
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(playSlotArray().read(i), i >= c.firstZero ? 0.0f : static_cast<float>(i + 1));
    }
}

// Each Pose is twelve floats, a position and then three vec3 rows, laid back to back, so float k
// of the block sits at byte 4k; the values are read with memcpy because the block is plain bytes.
TEST(PoseArrays, RecordsArePacked48BytesEach) {
    Pose first{{1.0f, 2.0f, 3.0f}, {glm::vec3{4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}, {10.0f, 11.0f, 12.0f}}};
    Pose second{{-1.0f, -2.0f, -3.0f}, {glm::vec3{0.5f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.0f}, {0.0f, 0.0f, 0.125f}}};
    storePoseArray("walk", {first, second});
    const unsigned char* block = lookupPoseArray("walk");
    float expected[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                          -1, -2, -3, 0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f};
    for (int k = 0; k < 24; ++k) {
        float got;
        std::memcpy(&got, block + 4 * k, sizeof got);
        EXPECT_EQ(got, expected[k]) << "byte offset " << 4 * k;
    }

    // Storing under a name that already exists gives a new block, and the old pointer still reads
    // its first value.
    storePoseArray("walk", {second});
    const unsigned char* replaced = lookupPoseArray("walk");
    float x;
    std::memcpy(&x, replaced, sizeof x);
    EXPECT_EQ(x, -1.0f);
    std::memcpy(&x, block, sizeof x);  // the earlier block is never freed
    EXPECT_EQ(x, 1.0f);

    // An empty list still stores a non-null block, so the lookup succeeds instead of reporting a
    // missing name.
    storePoseArray("still", {});
    EXPECT_NE(lookupPoseArray("still"), nullptr);
}

TEST(PoseArrays, MissingNamesAreReported) {
    // An unknown pose name is an ErrorReport that quotes the name, while a spare-map lookup before
    // its cell is filled is a FatalError naming spareMapCell.
    EXPECT_EQ(reportOf([] { lookupPoseArray("Walk-not-stored"); }),
              "lookupPoseArray: no pose array named \"Walk-not-stored\"");
    EXPECT_EQ(fatalOf([] { lookupSpareMap("x"); }), "global slot spareMapCell read before it was filled");
}

}  // namespace
