/*
 * Drives the framework's base layer through its handlers instead of real input: key and mouse
 * events update a stored key state and reach user callbacks, motion reports that state, reshape
 * stores the window size, and display frames honour a quit request. The handlers read process-wide
 * cells (keyStateCell, quitCell, windowSizeCell) and the callback set installed by setCallbacks,
 * so each test first resets the cells it depends on. The GL tests need a mapped window on their
 * own X server, reached through drainEvents. The paths that end the process run under EXPECT_EXIT,
 * so only the death-test child ends.
 */
#include "framework/Base.hpp"

#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <GL/freeglut.h>
#include <X11/Xutil.h>
#undef None

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "Files.hpp"
#include "GlContext.hpp"

namespace {

using namespace framework::opengl::base;

using Kind = InputKey::Kind;
constexpr auto P = KeyDirection::Pressed;
constexpr auto R = KeyDirection::Released;

// Everything the recording callbacks receive, in arrival order, with one vector per callback kind
// so a test can check both what arrived and that nothing else did.
struct Recorded {
    std::vector<std::tuple<InputKey, KeyDirection, KeyModifiers>> keys;
    std::vector<MyKeyState> states;
    std::vector<std::tuple<bool, MyKeyState, int, int>> motions;
};

// Installs recording key, state and motion callbacks with an empty display callback. Each lambda
// holds a copy of the shared pointer, so the record lives while the callbacks stay installed or
// while the caller keeps the result; a later setCallbacks drops the lambdas' copies.
std::shared_ptr<Recorded> recordAll() {
    auto r = std::make_shared<Recorded>();
    setCallbacks({{},
                  [r](InputKey k, KeyDirection d, KeyModifiers m) { r->keys.emplace_back(k, d, m); },
                  [r](MyKeyState s) { r->states.push_back(s); },
                  [r](bool held, MyKeyState s, int x, int y) { r->motions.emplace_back(held, s, x, y); }});
    return r;
}

KeyModifiers mods(bool shift, bool ctrl, bool alt) { return {shift, ctrl, alt}; }
// Builds a MyKeyState in argument order; the sequences below show that the first three positions
// follow the ctrl, alt and shift of the latest event and the last two follow the left and right
// buttons.
MyKeyState state(bool c, bool a, bool s, bool l, bool r) { return {c, a, s, l, r}; }

TEST(BaseKeys, EventSequencesUpdateStateAndReachCallbacks) {
    struct Step {
        InputKey key;
        KeyDirection dir;
        KeyModifiers m;
        MyKeyState after;
    };
    // Each step gives the state expected after it. Modifier positions are replaced by each event's
    // modifiers, not accumulated. Only left and right mouse buttons change the button positions,
    // and only when the key kind is a mouse button: a middle press with ctrl sets just the first
    // position, and character 0 or special 2 leave a held left button set.
    const std::vector<std::pair<const char*, std::vector<Step>>> sequences = {
        {"shift-click then plain release",
         {{InputKey::mouseButton(GLUT_LEFT_BUTTON), P, mods(true, false, false), state(false, false, true, true, false)},
          {InputKey::mouseButton(GLUT_LEFT_BUTTON), R, mods(false, false, false), state(false, false, false, false, false)}}},
        {"middle button and wheel only take the modifiers",
         {{InputKey::mouseButton(GLUT_MIDDLE_BUTTON), P, mods(false, true, false), state(true, false, false, false, false)},
          {InputKey::mouseButton(3), P, mods(false, false, true), state(false, true, false, false, false)},
          {InputKey::mouseButton(4), R, mods(false, false, false), state(false, false, false, false, false)}}},
        {"right button held across key events",
         {{InputKey::mouseButton(GLUT_RIGHT_BUTTON), P, mods(false, false, false), state(false, false, false, false, true)},
          {InputKey::character('a'), P, mods(true, true, true), state(true, true, true, false, true)},
          {InputKey::special(GLUT_KEY_F1), R, mods(false, false, true), state(false, true, false, false, true)},
          {InputKey::mouseButton(GLUT_RIGHT_BUTTON), R, mods(false, false, false), state(false, false, false, false, false)}}},
        {"a character with the left button's number is no button",
         {{InputKey::mouseButton(GLUT_LEFT_BUTTON), P, mods(false, false, false), state(false, false, false, true, false)},
          {InputKey::character(0), R, mods(false, false, false), state(false, false, false, true, false)},
          {InputKey::special(2), R, mods(false, false, false), state(false, false, false, true, false)}}},
        {"escape pressed and released",
         {{InputKey::character(27), P, mods(false, false, false), state(false, false, false, false, false)},
          {InputKey::character(27), R, mods(false, false, false), state(false, false, false, false, false)}}},
    };
    for (const auto& [what, steps] : sequences) {
        SCOPED_TRACE(what);
        // The state cell is shared by the whole process, so each sequence starts from all-false.
        keyStateCell.replace(MyKeyState{});
        // Installed fresh for each sequence, so the recorded counts start at zero.
        auto r = recordAll();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            // Key events carry a position, yet none of them is expected to produce a motion
            // callback.
            handleKeyMouse(s.key, s.dir, s.m, 100 + static_cast<int>(i), 7);
            EXPECT_EQ(getKeyState(), s.after) << "step " << i;
            // ASSERT rather than EXPECT, so the index below cannot read past what was recorded.
            ASSERT_EQ(r->keys.size(), i + 1);
            EXPECT_EQ(r->keys[i], std::make_tuple(s.key, s.dir, s.m));
            ASSERT_EQ(r->states.size(), i + 1);
            // The state callback receives the state already updated by this event.
            EXPECT_EQ(r->states[i], s.after);
        }
        EXPECT_TRUE(r->motions.empty());
    }
}

TEST(BaseKeys, StateKeptWithoutCallbacks) {
    keyStateCell.replace(MyKeyState{});
    // With every callback empty the handler still updates the state: a right press with shift and
    // alt sets positions two, three and five.
    setCallbacks({});
    handleKeyMouse(InputKey::mouseButton(GLUT_RIGHT_BUTTON), P, mods(true, false, true), 0, 0);
    EXPECT_EQ(getKeyState(), state(false, true, true, false, true));
    handleMotion(5, 6);  // no motion callback: nothing happens
    EXPECT_EQ(getKeyState(), state(false, true, true, false, true));
}

TEST(BaseKeys, MotionReportsHeldStateAndPosition) {
    // With the left-button position set, motion is reported as held, together with the unchanged
    // state and the raw coordinates, negative ones included.
    keyStateCell.replace(state(true, false, false, true, false));
    auto r = recordAll();
    handleMotion(12, -3);
    ASSERT_EQ(r->motions.size(), 1u);
    EXPECT_EQ(r->motions[0], std::make_tuple(true, state(true, false, false, true, false), 12, -3));
    EXPECT_TRUE(r->keys.empty());
    EXPECT_EQ(getKeyState(), state(true, false, false, true, false));
}

TEST(BaseKeys, ModifierMaskBits) {
    // Bit 1 is shift, bit 2 ctrl and bit 4 alt; all eight combinations are checked, e.g. mask 5
    // gives shift and alt.
    for (int mask = 0; mask < 8; ++mask) {
        EXPECT_EQ(modifiersFromMask(mask), mods(mask & 1, mask & 2, mask & 4)) << mask;
    }
    // The toolkit's own mask constants agree with those bit values.
    EXPECT_EQ(modifiersFromMask(GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_ALT), mods(true, false, true));
}

TEST(BaseCells, UnsetCellReadIsFatal) {
    // Created unset under a name, and the error message must carry that name.
    ValueCell<int> cell{util::cell::unset, "someCell"};
    EXPECT_FALSE(cell.isSet());
    try {
        (void)cell.read();
        // Reached only if read returned instead of throwing.
        FAIL() << "no failure";
    } catch (const failure::FatalError& e) {
        EXPECT_STREQ(e.what(), "someCell read before it was set");
    }
    cell.replace(3);
    EXPECT_EQ(cell.read(), 3);
}

TEST(BaseCells, QuitRequestsOnlyEverSetTheFlag) {
    // quitCell persists across tests, so it is cleared first. The test reaching its check shows
    // that neither requestQuit nor quitDemo ends the process, and that repeating the request is
    // harmless.
    quitCell.replace(false);
    requestQuit();
    quitDemo();
    requestQuit();
    EXPECT_TRUE(isQuitRequested());
}

int displayCalls = 0;
void countDisplay() { ++displayCalls; }

// Runs the toolkit's loop until the current window has been drawn once, then
// takes what else is queued. The toolkit draws a window only once the server
// has reported it visible, which on a busy machine comes some time after the
// window was made. Leaves countDisplay as the display callback.
::testing::AssertionResult drainEvents() {
    glutDisplayFunc(countDisplay);
    displayCalls = 0;
    // Thirty seconds bounds the wait for the server to report the window visible.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (displayCalls == 0 && std::chrono::steady_clock::now() < limit) {
        // Posting a redisplay on each turn lets the first pass after the window becomes visible
        // draw; glutMainLoopEvent handles what is pending and returns instead of looping forever.
        glutPostRedisplay();
        glutMainLoopEvent();
        // Yields between passes so the wait does not spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (displayCalls == 0) return ::testing::AssertionFailure() << "the window was never shown";
    // Twenty more passes take the events still queued behind the first draw, so they do not fire
    // during the caller's checks.
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();
    return ::testing::AssertionSuccess();
}

TEST(BaseReshape, StoresSizeAndRequestsRedisplayWithoutTouchingGL) {
    // The toolkit skips the display callback of a window that another covers
    // whole: windows of tests running beside this one must not cover it.
    testsupport::ensureGlContextOnOwnServer();
    // A no-op reshape callback keeps the toolkit's default reshape, which sets the viewport, from
    // running; the viewport check at the end depends on this.
    glutReshapeFunc([](int, int) {});
    ASSERT_TRUE(drainEvents());
    // One more pass that draws nothing shows no redisplay is left pending, so each later draw
    // comes from handleReshape.
    displayCalls = 0;
    glutMainLoopEvent();
    EXPECT_EQ(displayCalls, 0);

    // An odd viewport, checked at the end to show that handleReshape leaves GL state alone.
    glViewport(3, 4, 50, 60);
    // Zero widths and heights are stored as given.
    for (auto [w, h] : {std::pair{800, 600}, std::pair{0, 480}, std::pair{640, 0}}) {
        handleReshape(w, h);
        EXPECT_EQ(getWindowSize(), (Size{w, h}));
        // A second read gives the same size, so reading has no visible side effect.
        EXPECT_EQ(getWindowSize(), getWindowSize());
        displayCalls = 0;
        glutMainLoopEvent();
        // Each reshape posts exactly one redisplay, which the next pass draws.
        EXPECT_EQ(displayCalls, 1) << w << "x" << h;
    }
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(std::vector<GLint>(vp, vp + 4), (std::vector<GLint>{3, 4, 50, 60}));
}

// What the X server shows at GL pixel (20, 20) of the current window.
std::vector<std::uint8_t> frontPixel() {
    // glFinish makes sure drawing and the swap are done before the server is read.
    glFinish();
    Display* display = glXGetCurrentDisplay();
    Window window = glXGetCurrentDrawable();
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    // X rows count down from the top and GL rows up from the bottom, so GL row 20 is X row
    // height−1−20; in a window 160 pixels high that is row 139.
    XImage* image = XGetImage(display, window, 20, attributes.height - 1 - 20, 1, 1, AllPlanes, ZPixmap);
    // An empty result fails the caller's comparison instead of crashing.
    if (image == nullptr) return {};
    unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Red, green and blue come from bits 16–23, 8–15 and 0–7 of the pixel value, and full alpha is
    // added so the result compares with RGBA reads.
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p), 255};
}

// The frame in which quit is requested is still drawn and swapped; the next
// display callback ends the process with status 0 before drawing anything.
TEST(BaseDisplay, QuitInFrameSwapsThatFrameAndEndsAtTheNext) {
    // What the server shows is read back: windows of tests running beside
    // this one must not cover it.
    testsupport::ensureGlContextOnOwnServer();
    ASSERT_TRUE(drainEvents());  // the window is mapped
    // Gives the display handler a known stored window size.
    windowSizeCell.replace({256, 160});
    quitCell.replace(false);  // other tests of this process may have set it
    int frames = 0;
    std::vector<std::uint8_t> seenByFrame;
    const std::vector<std::vector<std::uint8_t>> drawn = {{0, 255, 0, 255}, {255, 255, 0, 255}};
    // The callback records the back-buffer pixel it finds, clears with drawn[frames], and requests
    // quit at the end of the second frame.
    setCallbacks({[&] {
        seenByFrame = testsupport::readPixelsRGBA(20, 20, 1, 1);  // after the clear
        const auto& c = drawn[static_cast<std::size_t>(frames)];
        glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (++frames == 2) requestQuit();
    }});
    // handleDisplay clears with whatever clear colour is current before the callback runs, so
    // frame one finds red.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    handleDisplay();
    EXPECT_EQ(seenByFrame, (std::vector<std::uint8_t>{255, 0, 0, 255}));
    // The front shows frame one's green, so the frame was swapped after the callback.
    EXPECT_EQ(frontPixel(), drawn[0]);

    // Replacing the green left by frame one with blue shows the handler's clear uses the current
    // clear colour.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    handleDisplay();  // requests quit, and is still swapped
    EXPECT_EQ(seenByFrame, (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(frontPixel(), drawn[1]);
    EXPECT_EQ(frames, 2);

    // The child makes no GL call: the quit test comes first.
    setCallbacks({[] { std::fputs("drawn after quit\n", stderr); }});
    // In the child the third frame must end the process with status 0 and empty stderr. The
    // printing callback therefore must not run, and _Exit(3) catches handleDisplay returning
    // instead of exiting.
    EXPECT_EXIT(
        {
            handleDisplay();
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "^$");
}

TEST(BaseDisplay, ExitFlushesPendingOutput) {
    // The death-test child writes into this directory and the parent reads it after the child is
    // gone.
    const testsupport::TempDir scratch;  // of this process alone
    const std::string path = scratch.str() + "/exit_flush.txt";
    // The file is never closed or flushed here, so its text reaches disk only if exitDemo flushes
    // stdio buffers before ending with status 0.
    EXPECT_EXIT(
        {
            FILE* f = std::fopen(path.c_str(), "w");
            std::fputs("buffered line\n", f);
            exitDemo();
        },
        testing::ExitedWithCode(0), "^$");
    // Read in the parent after the child has ended.
    EXPECT_EQ(testsupport::readText(path), "buffered line\n");
}

}  // namespace
