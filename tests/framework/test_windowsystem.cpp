/*
 * Tests the GLX and X11 window helpers: choosing a swap-interval extension from an extension
 * string, the vsync notice when none is listed, finding windows by title, retitling, and handing
 * over input focus. The window tests first make a GL context, so that glXGetCurrentDrawable names
 * the program's own window. ForeignWindow then opens a second X connection, which creates other
 * clients' windows and watches titles and focus from outside. The tests that change titles or
 * focus use a context on a server of their own.
 */
#include "framework/WindowSystem.hpp"

#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <GL/freeglut.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>

#include "GlContext.hpp"
#include "PrivateX.hpp"

namespace {

using namespace framework::windowsystem;
using Kind = SwapIntervalEntry::Kind;

// Tokens must match whole and in the same case, so the tear variant and the lowercase name give no
// choice. Surrounding spaces and tabs are skipped. When several are listed, EXT is chosen over SGI
// and MESA over SGI.
TEST(WindowSystem, SwapIntervalChoiceNeedsTheExactName) {
    struct Case {
        const char* extensions;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"GLX_OML_swap_method GLX_EXT_swap_control_tear", std::nullopt},
        {"GLX_ARB_create_context GLX_EXT_swap_control", Kind::Ext},
        {"GLX_SGI_swap_control GLX_MESA_swap_control", Kind::Mesa},
        {"GLX_SGI_swap_control GLX_EXT_swap_control", Kind::Ext},
        {"  GLX_SGI_swap_control\t", Kind::Sgi},
        {"glx_ext_swap_control", std::nullopt},
    };
    for (const auto& c : cases) {
        auto entry = chooseSwapInterval(c.extensions);
        // ASSERT ends the test at the first mismatch, so *c.kind below is only read when both
        // sides hold a value.
        ASSERT_EQ(entry.has_value(), c.kind.has_value()) << c.extensions;
        if (entry) {
            EXPECT_EQ(entry->kind, *c.kind) << c.extensions;
        }
    }
    // The chosen entry also carries the name of the GLX entry point to resolve.
    EXPECT_STREQ(chooseSwapInterval("GLX_EXT_swap_control")->function, "glXSwapIntervalEXT");
    EXPECT_STREQ(chooseSwapInterval("GLX_MESA_swap_control")->function, "glXSwapIntervalMESA");
    EXPECT_STREQ(chooseSwapInterval("GLX_SGI_swap_control")->function, "glXSwapIntervalSGI");
}

// Under Xvfb the entry points exist but no swap-control extension is listed:
// nothing may be called, and the notice is printed on every call.
TEST(WindowSystem, VSyncNoticeWhenTheExtensionIsNotListed) {
    testsupport::ensureGlContext();
    Display* display = glXGetCurrentDisplay();
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    // With a swap-control extension listed, enableVSync would call it instead of printing, so the
    // test cannot apply.
    if (chooseSwapInterval(extensions ? extensions : "")) GTEST_SKIP() << "this server offers swap control";
    // The entry point resolves even though it is not listed, so the choice rests on the extension
    // string alone.
    EXPECT_NE(getProcAddress("glXSwapIntervalEXT"), nullptr);
    testing::internal::CaptureStdout();
    // Two calls must print two notices; the notice is not printed only once.
    enableVSync();
    enableVSync();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "wglSwapInterval not supported :(\nwglSwapInterval not supported :(\n");
}

// Another client's window, on a connection of its own.
struct ForeignWindow {
    // Each ForeignWindow has its own connection, so its windows belong to a client other than the
    // GL context's.
    Display* display = XOpenDisplay(nullptr);
    Window window = 0;
    explicit ForeignWindow(const char* title) {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
        XStoreName(display, window, title);
        XMapWindow(display, window);
        // Syncing makes sure the window exists, named and mapped, before the test queries the
        // server.
        XSync(display, False);
    }
    ~ForeignWindow() {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    std::string titleOf(Window w) const {
        // Flushes this connection's queued requests before the name is read; a window without a
        // name gives "".
        XSync(display, False);
        char* name = nullptr;
        if (!XFetchName(display, w, &name) || !name) return "";
        std::string s = name;
        XFree(name);
        return s;
    }
};

TEST(WindowSystem, FindsOnlyOurOwnWindows) {
    testsupport::ensureGlContext();
    Window own = glXGetCurrentDrawable();
    ForeignWindow sameTitle("gltest");
    ForeignWindow other("someone else's window");
    // The foreign window titled "gltest" is passed over, and the title must match in full, so
    // "gltes" finds nothing.
    EXPECT_EQ(findWindow("gltest"), std::optional<WindowHandle>(own));
    EXPECT_EQ(findWindow("someone else's window"), std::nullopt);
    EXPECT_EQ(findWindow("gltes"), std::nullopt);
    EXPECT_EQ(findWindow("no window has this title"), std::nullopt);
}

TEST(WindowSystem, RetitlesOurWindowOrSaysItFoundNone) {
    testsupport::ensureGlContextOnOwnServer();
    Window own = glXGetCurrentDrawable();
    ForeignWindow observer("observer");

    testing::internal::CaptureStdout();
    // Titles of other clients' windows only print the failure notice; the observer's own title is
    // left alone.
    setWindowTitleW("someone else's window");
    setWindowTitleW("observer");  // not ours
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "finding our top-level window failed :(\nfinding our top-level window failed :(\n");
    EXPECT_EQ(observer.titleOf(observer.window), "observer");

    testing::internal::CaptureStdout();
    // Our own title: nothing is printed, the new title is visible from another connection and
    // findable, and input focus moves to our window.
    setWindowTitleW("gltest");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(observer.titleOf(own), "this is the new title. oh, go and fuck yourself.");
    EXPECT_EQ(findWindow("this is the new title. oh, go and fuck yourself."), std::optional<WindowHandle>(own));
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(observer.display, &focus, &revert);
    EXPECT_EQ(focus, own);

    // Puts the title back; glutMainLoopEvent runs one round of freeglut's event handling so the
    // change reaches the server before findWindow.
    glutSetWindowTitle("gltest");
    glutMainLoopEvent();
    EXPECT_EQ(findWindow("gltest"), std::optional<WindowHandle>(own));
}

TEST(WindowSystem, FocusReturnsThePreviousHolder) {
    testsupport::ensureGlContextOnOwnServer();
    Window own = glXGetCurrentDrawable();
    ForeignWindow other("focus target");
    Window root = DefaultRootWindow(other.display);
    // Focus is parked on the root window and synced, so the first setFocus has a known previous
    // holder.
    XSetInputFocus(other.display, root, RevertToParent, CurrentTime);
    XSync(other.display, False);
    // setFocus returns the window that held focus before the call: root first, then our own
    // window.
    EXPECT_EQ(setFocus(own), root);
    EXPECT_EQ(setFocus(other.window), own);
    EXPECT_TRUE(setForegroundWindow(own));
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(other.display, &focus, &revert);
    EXPECT_EQ(focus, own);
}

}  // namespace
