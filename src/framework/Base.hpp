// The framework's launcher and its process-wide cells: window size, key
// state, quit flag and the two capability flags found at start-up; the window
// toolkit's handlers that keep them current and drive every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "util/Cell.hpp"
#include "util/Failure.hpp"

namespace framework::opengl::base {

// A window or picture size in pixels.
struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Modifier keys and the two main mouse buttons, as of the last keyboard,
// special-key or mouse-button event.
struct MyKeyState {
    bool ctrlDown = false;
    bool altDown = false;
    bool shiftDown = false;
    bool leftButtonDown = false;
    bool rightButtonDown = false;
    friend bool operator==(const MyKeyState&, const MyKeyState&) = default;
};

// A key or button event's source: a character key (8-bit code, 27 for Esc),
// a special key (GLUT_KEY_*) or a mouse button (GLUT number: 0 left,
// 1 middle, 2 right, 3 and 4 the wheel).
struct InputKey {
    enum class Kind { Char, Special, MouseButton };
    Kind kind = Kind::Char;
    int code = 0;
    static InputKey character(unsigned char c) { return {Kind::Char, c}; }
    static InputKey special(int key) { return {Kind::Special, key}; }
    static InputKey mouseButton(int button) { return {Kind::MouseButton, button}; }
    friend bool operator==(const InputKey&, const InputKey&) = default;
};

enum class KeyDirection { Pressed, Released };

struct KeyModifiers {
    bool shiftHeld = false;
    bool ctrlHeld = false;
    bool altHeld = false;
    friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

// Modifiers from a glutGetModifiers() mask (shift 1, ctrl 2, alt 4).
KeyModifiers modifiersFromMask(int mask);

// The framework's cells (util/Cell.hpp): created once, replaced whole by
// their writers. A cell without a default is unset until its first store;
// reading it earlier is a programming error and ends the program.
using util::cell::ValueCell;

extern ValueCell<Size> windowSizeCell;      // unset until runFramework stores it
extern ValueCell<MyKeyState> keyStateCell;  // all released
extern ValueCell<bool> quitCell;            // false
extern ValueCell<bool> npotCell;            // unset until the extension check
extern ValueCell<bool> multisampleCell;     // unset until the extension check

Size getWindowSize();
MyKeyState getKeyState();

// Set the quit flag; the process ends with status 0 at the start of the next
// display callback. quitDemo is the same request under the demo's name.
void requestQuit();
void quitDemo();
bool isQuitRequested();

// Ends the process at once with exit status 0 (standard streams flushed,
// no static destructors run).
[[noreturn]] void exitDemo();

// The caller's callbacks. An empty std::function means "not given".
using Action = std::function<void()>;
using KeyCallback = std::function<void(InputKey, KeyDirection, KeyModifiers)>;
using KeyStateCallback = std::function<void(MyKeyState)>;
using MotionCallback = std::function<void(bool, MyKeyState, int, int)>;

struct Callbacks {
    Action frameAction = {};
    KeyCallback onKey = {};
    KeyStateCallback onKeyState = {};
    MotionCallback onMotion = {};
};

// Installs the callbacks the handlers below use (runFramework does this).
void setCallbacks(Callbacks callbacks);

// The key state after one keyboard, special-key or mouse-button event.
MyKeyState nextKeyState(MyKeyState previous, InputKey key, KeyDirection direction,
                        KeyModifiers modifiers);

// The window toolkit's handlers, callable directly with a current window.
// handleDisplay: quit test, scissor off, texture matrix current,
// resetGLState, clear, frame action, redisplay request, buffer swap.
void handleDisplay();
void handleReshape(int width, int height);
void reshapeHandler(int width, int height);  // the same handler
void handleKeyMouse(InputKey key, KeyDirection direction, KeyModifiers modifiers, int x, int y);
void handleMotion(int x, int y);

// Creates the window (the screen's size and full screen when initialSize is
// absent), checks the GL version and extensions, installs the handlers, runs
// initAction and enters the toolkit's main loop, which does not return.
// Error reports of the set-up and of initAction reach the caller.
void runFramework(std::optional<Size> initialSize, const std::string& title, Action initAction,
                  Action frameAction, KeyCallback onKey = {}, KeyStateCallback onKeyState = {},
                  MotionCallback onMotion = {});

// runFramework with error reports turned into a result: the report's message,
// or nullopt when runFramework returned normally. Other failures pass through.
std::optional<std::string> runFrameworkSafe(std::optional<Size> initialSize, const std::string& title,
                                            Action initAction, Action frameAction,
                                            KeyCallback onKey = {}, KeyStateCallback onKeyState = {},
                                            MotionCallback onMotion = {});

}  // namespace framework::opengl::base
