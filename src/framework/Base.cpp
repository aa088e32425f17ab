/*
 * Runs the window toolkit's loop for a demo and keeps process-wide cells current from its events.
 * runFramework creates the window, stores its size and runs the GL checks, which fill the
 * capability cells. It then puts the caller's callbacks in a cell and registers C entry points
 * that pass each event through failure::guardCallback to the handle functions. These update the
 * window size and key state cells before calling the stored callbacks, and handleDisplay ends the
 * process once the quit cell is set.
 */
#include "framework/Base.hpp"

#include <epoxy/gl.h>
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "framework/Checks.hpp"
#include "framework/FrameReset.hpp"
#include "framework/Viewport.hpp"
#include "framework/WindowSystem.hpp"

namespace framework::opengl::base {

// Plain values: constant-initialized, nothing to destroy at exit.
constinit ValueCell<Size> windowSizeCell{util::cell::unset, "windowSizeCell"};
// Starts with every modifier and button released, so the key state can be read before the first
// event arrives.
constinit ValueCell<MyKeyState> keyStateCell{"keyStateCell", MyKeyState{}};
constinit ValueCell<bool> quitCell{"quitCell", false};
constinit ValueCell<bool> npotCell{util::cell::unset, "npotCell"};
constinit ValueCell<bool> multisampleCell{util::cell::unset, "multisampleCell"};
static_assert(std::is_trivially_destructible_v<ValueCell<Size>> &&
              std::is_trivially_destructible_v<ValueCell<MyKeyState>> &&
              std::is_trivially_destructible_v<ValueCell<bool>>);

namespace {

// Kept for the life of the process: the toolkit may call a handler at any
// point until the process ends.
ValueCell<Callbacks>& callbacksCell() {
    static util::cell::NeverDestroyed<ValueCell<Callbacks>> cell("callbacksCell", Callbacks{});
    return *cell;
}

// The toolkit's C entry points; nothing unwinds through them.
void displayEntry() {
    failure::guardCallback(handleDisplay);
}
void reshapeEntry(int width, int height) {
    failure::guardCallback([=] { handleReshape(width, height); });
}
void keyEvent(InputKey key, KeyDirection direction, int x, int y) {
    failure::guardCallback(
        [=] { handleKeyMouse(key, direction, modifiersFromMask(glutGetModifiers()), x, y); });
}
void keyDownEntry(unsigned char key, int x, int y) { keyEvent(InputKey::character(key), KeyDirection::Pressed, x, y); }
void keyUpEntry(unsigned char key, int x, int y) { keyEvent(InputKey::character(key), KeyDirection::Released, x, y); }
void specialDownEntry(int key, int x, int y) { keyEvent(InputKey::special(key), KeyDirection::Pressed, x, y); }
void specialUpEntry(int key, int x, int y) { keyEvent(InputKey::special(key), KeyDirection::Released, x, y); }
void mouseEntry(int button, int state, int x, int y) {
    // Any state other than GLUT_DOWN counts as a release, so the wheel's buttons 3 and 4 also
    // reach the key handler as presses and releases.
    keyEvent(InputKey::mouseButton(button), state == GLUT_DOWN ? KeyDirection::Pressed : KeyDirection::Released,
             x, y);
}
void motionEntry(int x, int y) {
    failure::guardCallback([=] { handleMotion(x, y); });
}

}  // namespace

KeyModifiers modifiersFromMask(int mask) {
    return {(mask & GLUT_ACTIVE_SHIFT) != 0, (mask & GLUT_ACTIVE_CTRL) != 0, (mask & GLUT_ACTIVE_ALT) != 0};
}

Size getWindowSize() { return windowSizeCell.read(); }
MyKeyState getKeyState() { return keyStateCell.read(); }

void requestQuit() { quitCell.replace(true); }
void quitDemo() { requestQuit(); }
bool isQuitRequested() { return quitCell.read(); }

void exitDemo() {
    // std::_Exit runs no atexit handlers and flushes no streams, so every open output stream is
    // flushed first.
    std::fflush(nullptr);
    std::_Exit(0);
}

void setCallbacks(Callbacks callbacks) { callbacksCell().replace(std::move(callbacks)); }

// The modifiers are taken whole from each event, so any key or button event refreshes them; only
// the left and right buttons are tracked. For example, a middle-button press returns the previous
// state with just the modifiers refreshed.
MyKeyState nextKeyState(MyKeyState previous, InputKey key, KeyDirection direction, KeyModifiers modifiers) {
    MyKeyState next = previous;
    next.ctrlDown = modifiers.ctrlHeld;
    next.altDown = modifiers.altHeld;
    next.shiftDown = modifiers.shiftHeld;
    if (key.kind == InputKey::Kind::MouseButton) {
        bool pressed = direction == KeyDirection::Pressed;
        if (key.code == GLUT_LEFT_BUTTON) next.leftButtonDown = pressed;
        if (key.code == GLUT_RIGHT_BUTTON) next.rightButtonDown = pressed;
    }
    return next;
}

void handleDisplay() {
    // Quit is tested at the start of a frame, so a request made in a key handler or in the frame
    // action ends the process at the next display, before anything more is drawn.
    if (isQuitRequested()) exitDemo();
    framereset::beginFrame();
    glClear(framereset::frameClearBuffers);
    if (const auto& frame = callbacksCell().read().frameAction) frame();
    // Posting a redisplay on every frame keeps the loop drawing continuously instead of only after
    // window events.
    glutPostRedisplay();
    glutSwapBuffers();
}

void handleReshape(int width, int height) {
    windowSizeCell.replace({width, height});
    glutPostRedisplay();
}

void reshapeHandler(int width, int height) { handleReshape(width, height); }

void handleKeyMouse(InputKey key, KeyDirection direction, KeyModifiers modifiers, int, int) {
    // The key state is replaced before the callbacks run, so onKeyState receives the state that
    // already includes this event; the pointer position is ignored.
    keyStateCell.replace(nextKeyState(keyStateCell.read(), key, direction, modifiers));
    const Callbacks& cb = callbacksCell().read();
    if (cb.onKey) cb.onKey(key, direction, modifiers);
    if (cb.onKeyState) cb.onKeyState(keyStateCell.read());
}

void handleMotion(int x, int y) {
    const Callbacks& cb = callbacksCell().read();
    // The first argument is always true, since this handler is registered only for motion while a
    // button is held.
    if (cb.onMotion) cb.onMotion(true, keyStateCell.read(), x, y);
}

void runFramework(std::optional<Size> initialSize, const std::string& title, Action initAction,
                  Action frameAction, KeyCallback onKey, KeyStateCallback onKeyState, MotionCallback onMotion) {
    // The toolkit sees only the program name: the process's own arguments
    // are the extension check's switches, not toolkit options.
    char programName[] = "dirareraruv";
    // glutInit may remove the arguments it recognizes, so it gets its own argc and argv holding
    // one fixed name.
    char* toolkitArgv[] = {programName, nullptr};
    int toolkitArgc = 1;
    glutInit(&toolkitArgc, toolkitArgv);
    windowsystem::installDisplayLossHandler();

    // For example, with no initialSize on a 1920 by 1080 screen, the window is created at 1920 by
    // 1080 and then made full screen.
    Size size = initialSize ? *initialSize : Size{glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT)};
    glutInitDisplayMode(checks::initialDisplayMode());
    glutInitWindowSize(size.width, size.height);
    // Without a window manager the default placement leaves a strip of the
    // screen uncovered.
    glutInitWindowPosition(0, 0);
    // Stored before the window exists, so the size cell can be read during the checks and
    // initAction; the first reshape event replaces it.
    windowSizeCell.replace(size);
    glutCreateWindow(title.c_str());
    glDrawBuffer(GL_BACK);
    if (!initialSize) glutFullScreen();
    glutSetCursor(GLUT_CURSOR_NONE);
    glutWarpPointer(100, 100);

    // These checks read the GL strings, which needs the context that glutCreateWindow has just
    // made current.
    checks::checkGLVersion();
    checks::checkGLExtensions();

    // Taken before onMotion is moved into the callbacks, because the moved-from function can no
    // longer be tested.
    bool withMotion = static_cast<bool>(onMotion);
    // Installed before the handlers are registered, so the very first event already finds the
    // caller's callbacks.
    setCallbacks({std::move(frameAction), std::move(onKey), std::move(onKeyState), std::move(onMotion)});
    glutDisplayFunc(displayEntry);
    glutReshapeFunc(reshapeEntry);
    glutKeyboardFunc(keyDownEntry);
    glutKeyboardUpFunc(keyUpEntry);
    glutSpecialFunc(specialDownEntry);
    glutSpecialUpFunc(specialUpEntry);
    glutMouseFunc(mouseEntry);
    if (withMotion) {
        glutMotionFunc(motionEntry);
        // Passive motion, made without a button held, is not delivered.
        glutPassiveMotionFunc(nullptr);
    }

    // initAction runs after the handlers are registered but before the main loop, so no event is
    // handled until it returns.
    if (initAction) initAction();
    glutMainLoop();
}

std::optional<std::string> runFrameworkSafe(std::optional<Size> initialSize, const std::string& title,
                                            Action initAction, Action frameAction, KeyCallback onKey,
                                            KeyStateCallback onKeyState, MotionCallback onMotion) {
    try {
        runFramework(initialSize, title, std::move(initAction), std::move(frameAction), std::move(onKey),
                     std::move(onKeyState), std::move(onMotion));
    } catch (const failure::ErrorReport& report) {
        return std::string(report.what());
    }
    return std::nullopt;
}

}  // namespace framework::opengl::base
