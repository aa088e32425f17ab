// The current scene in its eight cells and the scene store.
#include <gtest/gtest.h>

#include <string>

#include "StateFixture.hpp"
#include "state/CurrentScene.hpp"
#include "state/GlobalState.hpp"

namespace {

using namespace globalstate;

// Target at the origin and zero roll, as in every default frame, so the default checks need only
// rotation, distance and field of view.
Targeted frame(float r0, float r1, float dist, float fov) { return Targeted{{r0, r1}, dist, {0, 0, 0}, 0, fov}; }

// A scene whose every field differs from the default scene's.
Scene otherScene(const std::string& object) {
    // Lets a field dropped anywhere in setCurrentScene, storeSceneAs or loadScene show as a
    // mismatch.
    return Scene{{false, true, false},
                 Targeted{{1.0f, 2.0f}, 3.0f, {4.0f, 5.0f, 6.0f}, 7.0f, 8.0f},
                 frame(0.5f, 0.25f, 9.0f, 10.0f),
                 frame(-1.0f, 1.0f, 11.0f, 12.0f),
                 frame(2.0f, -2.0f, 13.0f, 14.0f),
                 frame(3.0f, 3.0f, 15.0f, 16.0f),
                 frame(4.0f, 4.0f, 17.0f, 18.0f),
                 object};
}

// loadScene reports a missing name on standard output, so the output of that one call is captured;
// an empty string means nothing was printed.
std::string loadSceneOutput(const std::string& name) {
    testing::internal::CaptureStdout();
    loadScene(name);
    return testing::internal::GetCapturedStdout();
}

class Scenes : public testing::Test {
protected:
    // Empties the store before each test. The current-scene cells are not reset, so each test sets
    // its own starting scene.
    void SetUp() override { sceneStoreCell().replace({}); }
};

TEST(CurrentScene, DefaultsBeforeAnyWrite) {
    statetest::inFreshProcess([] {
        const Scene s = getCurrentScene();
        EXPECT_EQ(s.scene_hatter, (std::array<bool, 3>{true, true, true}));
        EXPECT_EQ(s.scene_cam, frame(0, 0, 5, 35));
        EXPECT_EQ(s.scene_uiview, frame(0, -0.65f, 3, 50));
        EXPECT_EQ(s.scene_light, frame(0.2f, -0.2f, 5, 30));
        EXPECT_EQ(s.scene_light2, frame(-0.2f, -0.2f, 5, 30));
        EXPECT_EQ(s.scene_ojj_trafo, frame(0, 0, 0, 1));
        EXPECT_EQ(s.scene_hat_trafo, frame(0, 0, 1, 0));
        EXPECT_EQ(s.scene_ojjekt, "ponek01");
        EXPECT_TRUE(sceneStoreCell().read().empty());
    });
}

TEST_F(Scenes, RoundTripThroughTheStoreRestoresEveryField) {
    const Scene first = otherScene("first");
    setCurrentScene(first);
    EXPECT_EQ(getCurrentScene(), first);
    EXPECT_EQ(sceneCamCell().read(), first.scene_cam);
    EXPECT_EQ(sceneOjjektCell().read(), "first");
    storeSceneAs("a");

    Scene second = otherScene("second");
    second.scene_hatter = {true, false, true};
    second.scene_hat_trafo.targeted_tgt = {-1.0f, -2.0f, -3.0f};
    setCurrentScene(second);
    EXPECT_EQ(sceneStoreCell().read().at("a"), first);  // a snapshot, not the cells

    loadScene("a");
    EXPECT_EQ(getCurrentScene(), first);
}

TEST_F(Scenes, StoringUnderTheSameNameKeepsOnlyTheLatestSnapshot) {
    setCurrentScene(otherScene("one"));
    storeSceneAs("s");
    setCurrentScene(otherScene("two"));
    storeSceneAs("s");
    storeSceneAs("t");
    // Two entries, not three: the second store under "s" replaced the first.
    ASSERT_EQ(sceneStoreCell().read().size(), 2u);
    EXPECT_EQ(sceneStoreCell().read().at("s").scene_ojjekt, "two");
}

TEST_F(Scenes, MissingNamePrintsTheQuotedLineAndChangesNothing) {
    setCurrentScene(otherScene("kept"));
    storeSceneAs("Abc");
    setCurrentScene(otherScene("current"));
    const Scene before = getCurrentScene();

    struct Case {
        std::string name;
        std::string line;
    };
    // Lookup is case-sensitive, so "abc" misses "Abc". The line is the message shown as a quoted
    // string, so inner quotes and backslashes gain escapes, and 0xe9 and the newline print as \233
    // and \n.
    for (const Case& c : {Case{"abc", R"("loadScene: scene \"abc\" not found")"},
                          Case{"", R"("loadScene: scene \"\" not found")"},
                          Case{"a\"b\\c", R"("loadScene: scene \"a\"b\\c\" not found")"},
                          Case{"\xe9\n", R"("loadScene: scene \"\233\n\" not found")"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadSceneOutput(c.name), c.line + "\n");
        EXPECT_EQ(getCurrentScene(), before);
        // A failed load neither changes the cells nor adds to the store.
        EXPECT_EQ(sceneStoreCell().read().size(), 1u);
    }
    // A found name prints nothing.
    EXPECT_EQ(loadSceneOutput("Abc"), "");
    EXPECT_EQ(getCurrentScene().scene_ojjekt, "kept");
}

}  // namespace
