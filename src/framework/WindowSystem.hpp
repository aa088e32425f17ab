// Thin helpers over GLX and Xlib next to the window toolkit: vertical sync
// through the context's swap-interval extension, finding, focusing and
// renaming this program's own top-level window, and the end of the process
// when the connection to the display is lost.
#pragma once

#include <optional>
#include <string_view>

namespace framework::windowsystem {

// An X11 window id; 0 is no window.
using WindowHandle = unsigned long;

// From now on a lost connection to the X display (the server gone) ends the
// process in the program's failure form, its name and
//   the connection to the X display was lost
// on standard error and exit status 1, in place of Xlib's own message.
// SIGPIPE is ignored from then on: a write to the closed connection would
// otherwise end the process by that signal before Xlib sees the loss, and
// a write to a closed standard output fails instead of ending the program.
void installDisplayLossHandler();

// One swap-interval extension of GLX and the entry point it defines.
struct SwapIntervalEntry {
    enum class Kind { Ext, Mesa, Sgi };
    std::string_view extension;
    const char* function;
    Kind kind;
};

// The first swap-interval extension, in order of preference (EXT, MESA, SGI),
// that a GLX extension string lists by its exact name.
std::optional<SwapIntervalEntry> chooseSwapInterval(std::string_view glxExtensions);

// The entry point of that name, or null when the driver has none.
void* getProcAddress(const char* name);

// Calls a swap-interval entry point of the given kind on the current drawable;
// true when it reports success.
bool callSwapInterval(const SwapIntervalEntry& entry, void* address, int interval);

// Swap interval 1 on the current context when its GLX extension string lists
// a swap-interval extension; otherwise prints "wglSwapInterval not supported :(".
void enableVSync();

// Among the top-level windows created by this program's own X connection (the
// current GL context's), the first whose title is exactly title.
std::optional<WindowHandle> findWindow(std::string_view title);

// Finds our window titled title, raises it, focuses it, renames it to a fixed
// text and activates it; prints "finding our top-level window failed :(" when
// there is no such window.
void setWindowTitleW(std::string_view title);

// Gives the window the input focus; returns the window that had it.
WindowHandle setFocus(WindowHandle window);
void setFocusIgnoringResult(WindowHandle window);

// Raises, activates and focuses the window; false when the server refused.
bool setForegroundWindow(WindowHandle window);

}  // namespace framework::windowsystem
