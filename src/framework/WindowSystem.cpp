/*
 * Drives GLX and Xlib through the display of the current GL context: it picks and calls a
 * swap-interval entry point for vertical sync, searches the window tree for windows made by this
 * connection, and raises, focuses, retitles and activates them. ErrorTrap brackets each group of X
 * requests so that protocol errors are collected instead of ending the process. The error code
 * lives in one static slot, so each new trap clears it. A lost connection goes through
 * displayLost, once installDisplayLossHandler has run.
 */
#include "framework/WindowSystem.hpp"

#include <array>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Checks.hpp"
#include "util/Failure.hpp"

#include <epoxy/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// For the connection's resource-id range; its min/max macros are not wanted.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace framework::windowsystem {

namespace {

// The table order is the order of preference, because chooseSwapInterval loops over the table on
// the outside.
constexpr std::array<SwapIntervalEntry, 3> swapIntervalEntries = {{
    {"GLX_EXT_swap_control", "glXSwapIntervalEXT", SwapIntervalEntry::Kind::Ext},
    {"GLX_MESA_swap_control", "glXSwapIntervalMESA", SwapIntervalEntry::Kind::Mesa},
    {"GLX_SGI_swap_control", "glXSwapIntervalSGI", SwapIntervalEntry::Kind::Sgi},
}};

// The fixed title that setWindowTitleW writes into WM_NAME and _NET_WM_NAME.
constexpr const char* retitledText = "this is the new title. oh, go and fuck yourself.";

// Collects X protocol errors of the calls made while it lives instead of
// letting the default handler end the process.
class ErrorTrap {
public:
    // The first XSync makes earlier requests report their errors to the previous handler, so they
    // never reach this trap.
    explicit ErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        firstError() = 0;
        previous_ = XSetErrorHandler(record);
    }
    ~ErrorTrap() {
        // Syncing before the handler is restored still routes errors from this trap's requests to
        // record.
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // The first error code since the trap was set (0 for none).
    int error() {
        // Errors arrive only after the server has answered, so the sync is needed before the slot
        // can be read.
        XSync(display_, False);
        return firstError();
    }
    std::string errorText(int code) {
        char buffer[256] = {};
        XGetErrorText(display_, code, buffer, sizeof buffer);
        return buffer;
    }

private:
    static int& firstError() {
        static int code = 0;
        return code;
    }
    static int record(Display*, XErrorEvent* event) {
        // Only the first code is kept, and the return value is ignored by Xlib.
        if (firstError() == 0) firstError() = event->error_code;
        return 0;
    }
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

// Xlib ends the process itself if this returns. dieWith leaves without
// running static destructors, which the audio thread may still need.
int displayLost(Display*) { failure::dieWith("the connection to the X display was lost"); }

// This is null when no GLX context is current, and every public function checks for that.
Display* currentDisplay() { return glXGetCurrentDisplay(); }

// True when the window was created through this connection.
bool isOwn(Display* display, Window window) {
    // Each id that a connection allocates carries its resource_base in the bits outside
    // resource_mask.
    return (window & ~display->resource_mask) == display->resource_base;
}

// WM_NAME, which the toolkit's own title setter writes, in any of its
// encodings; _NET_WM_NAME only for a window without it.
std::optional<std::string> windowTitle(Display* display, Window window) {
    XTextProperty property{};
    if (XGetWMName(display, window, &property) && property.value != nullptr) {
        char** list = nullptr;
        int count = 0;
        std::optional<std::string> title;
        // Xlib returns a negative value on failure and a count of unconvertible characters
        // otherwise, so partial conversions are still accepted.
        if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && count > 0 && list) {
            title = list[0];
        }
        if (list) XFreeStringList(list);
        XFree(property.value);
        if (title) return title;
    }
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // This asks only for UTF8_STRING data, with a length limit of 65536 in 32-bit units. Any other
    // type or format leaves the title empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 65536, False, utf8,
                           &type, &format, &count, &after, &data) != Success ||
        data == nullptr)
        return std::nullopt;
    std::optional<std::string> title;
    if (type == utf8 && format == 8) title = std::string(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
}

// Depth-first over the window tree; our windows end a branch, since their
// children are not top-level windows.
std::optional<Window> searchOwn(Display* display, Window window, std::string_view title) {
    // A window of ours ends the search on this branch even when its title does not match.
    if (isOwn(display, window)) {
        auto t = windowTitle(display, window);
        if (t && *t == title) return window;
        return std::nullopt;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
    // The children are copied and the Xlib array is freed before recursing, so that no array stays
    // held through the deeper calls.
    std::vector<Window> list(children, children + count);
    if (children) XFree(children);
    for (Window child : list) {
        if (auto found = searchOwn(display, child, title)) return found;
    }
    return std::nullopt;
}

void setTitle(Display* display, Window window, const char* text) {
    XStoreName(display, window, text);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
}

}  // namespace

void installDisplayLossHandler() {
    // The X connection is written with plain writev, which raises SIGPIPE
    // once the server has closed it.
    std::signal(SIGPIPE, SIG_IGN);
    // Xlib calls this handler when the connection fails; it never returns.
    XSetIOErrorHandler(displayLost);
}

std::optional<SwapIntervalEntry> chooseSwapInterval(std::string_view glxExtensions) {
    auto names = opengl::checks::splitExtensions(glxExtensions);
    for (const auto& entry : swapIntervalEntries) {
        for (const auto& name : names) {
            if (name == entry.extension) return entry;
        }
    }
    return std::nullopt;
}

void* getProcAddress(const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// The EXT call returns nothing, so its success is judged only by trapped X errors. MESA and SGI
// report 0 for success.
bool callSwapInterval(const SwapIntervalEntry& entry, void* address, int interval) {
    switch (entry.kind) {
        case SwapIntervalEntry::Kind::Ext: {
            Display* display = currentDisplay();
            GLXDrawable drawable = glXGetCurrentDrawable();
            if (display == nullptr || drawable == 0) return false;
            ErrorTrap trap(display);
            reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(address)(display, drawable, interval);
            return trap.error() == 0;
        }
        case SwapIntervalEntry::Kind::Mesa:
            return reinterpret_cast<int (*)(unsigned int)>(address)(static_cast<unsigned int>(interval)) == 0;
        case SwapIntervalEntry::Kind::Sgi:
            return reinterpret_cast<int (*)(int)>(address)(interval) == 0;
    }
    // Reached only for a Kind value outside the three enumerators.
    return false;
}

void enableVSync() {
    Display* display = currentDisplay();
    std::optional<SwapIntervalEntry> entry;
    if (display != nullptr) {
        const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
        entry = chooseSwapInterval(extensions ? extensions : "");
    }
    // With no display or no matching extension, entry stays empty and the message below is
    // printed. The result of callSwapInterval is ignored.
    void* address = entry ? getProcAddress(entry->function) : nullptr;
    if (address == nullptr) {
        failure::printLine("wglSwapInterval not supported :(");
        return;
    }
    callSwapInterval(*entry, address, 1);
}

std::optional<WindowHandle> findWindow(std::string_view title) {
    Display* display = currentDisplay();
    if (display == nullptr) return std::nullopt;
    // The trap also keeps a BadWindow from a vanished window from ending the process. Screens are
    // searched in order, and the first match wins.
    ErrorTrap trap(display);  // windows of other programs may vanish meanwhile
    for (int screen = 0; screen < ScreenCount(display); ++screen) {
        if (auto found = searchOwn(display, RootWindow(display, screen), title)) return *found;
    }
    return std::nullopt;
}

void setWindowTitleW(std::string_view title) {
    // Because the window is found by its current title, a second call with the same title finds
    // nothing once the window has been renamed.
    auto window = findWindow(title);
    if (!window) {
        failure::printLine("finding our top-level window failed :(");
        return;
    }
    Display* display = currentDisplay();
    {
        ErrorTrap trap(display);
        XRaiseWindow(display, *window);
        // The error is reported under the toolkit-neutral name used elsewhere, with the server's
        // text for the code.
        if (int code = trap.error()) failure::errorReport("BringWindowToTop: " + trap.errorText(code));
    }
    setFocusIgnoringResult(*window);
    {
        ErrorTrap trap(display);
        // Errors from renaming are collected and then dropped when this trap ends.
        setTitle(display, *window, retitledText);
    }
    setForegroundWindow(*window);
    // Sends any requests that are still buffered.
    XFlush(display);
}

WindowHandle setFocus(WindowHandle window) {
    Display* display = currentDisplay();
    // This returns 0 without a display. Otherwise it returns the previous focus even when setting
    // the focus failed, because the trap swallows that error.
    if (display == nullptr) return 0;
    Window previous = 0;
    int revert = 0;
    ErrorTrap trap(display);
    XGetInputFocus(display, &previous, &revert);
    // RevertToParent moves the focus to the parent if the window becomes unviewable.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    return previous;
}

void setFocusIgnoringResult(WindowHandle window) { setFocus(window); }

bool setForegroundWindow(WindowHandle window) {
    Display* display = currentDisplay();
    if (display == nullptr) return false;
    ErrorTrap trap(display);
    // Ask a window manager to activate it; without one, raising and focusing
    // does the same.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    // In EWMH, source indication 1 marks the request as coming from an application; l[1] is its
    // timestamp.
    event.xclient.data.l[0] = 1;
    event.xclient.data.l[1] = CurrentTime;
    // Client messages for the window manager go to the root window with the substructure masks, so
    // a manager that redirects them receives them.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    // True when none of the three requests raised an X error. A window manager that ignores the
    // message still counts as success.
    return trap.error() == 0;
}

}  // namespace framework::windowsystem
