// The launcher run as a user runs it: the probe program on a real X server,
// its standard output, standard error and exit status.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PrivateX.hpp"
#include "Process.hpp"

namespace {

// The probe's first argument picks a scenario (frames, safe or keys); the rest reach it as a
// user's command line would.
const std::string probe = std::string(TOVEN_BIN_DIR) + "/framework_probe";
// The probe prints the extension report on standard output, starting with this line.
const std::string head = "The following OpenGL extensions are required but not supported: \n";

using testsupport::Child;
using testsupport::Env;
using testsupport::PrivateX;
using testsupport::xdotool;

// Splits at newlines; a final newline adds no empty line, so "a\nb\n" gives two lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// "frame N found k=v k=v ..." as a map.
std::map<std::string, std::string> foundState(const std::string& line) {
    std::map<std::string, std::string> state;
    // Starts just past " found ", which is seven characters; callers check that prefix first.
    std::istringstream in(line.substr(line.find(" found ") + 7));
    for (std::string kv; in >> kv;) {
        auto eq = kv.find('=');
        // The key is the text before the first '=' and the value the text after it:
        // "pixel=0,0,255" maps pixel to 0,0,255.
        state[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    return state;
}

// What every frame finds after the previous frame dirtied it; clear colour,
// blend function, bindings and the texture matrix of a unit that was not
// active are kept.
const std::map<std::string, std::string> resetState = {
    {"pixel", "0,0,255"},         // cleared with the kept clear colour, scissor off
    {"blend", "0"},
    {"cull", "0"},
    {"depth", "1"},
    {"depthfunc", "513"},         // GL_LESS
    {"depthmask", "1"},
    {"scissor", "0"},
    {"matrixmode", "5888"},       // GL_MODELVIEW
    {"activetexture", "33984"},   // GL_TEXTURE0
    {"color", "1,1,1,1"},
    {"clearcolor", "0,0,1,1"},
    {"blendfunc", "1,1"},
    {"projection", "1"},
    {"modelview", "1"},
    {"texenv0", "8448"},          // GL_MODULATE
    {"tex0", "000"},
    {"tex1", "000"},
    {"tex2", "000"},
    {"tex3", "000"},
    {"texmatrix0", "1"},
    {"texmatrix1", "0"},          // unit 1 was not active at frame start
    {"texmatrix2", "1"},
    {"texmatrix3", "1"},          // unit 3 was active: its matrix is reset
    {"binding1", "1"},
    {"wrap2d1", "10497,10497,10497"},  // GL_REPEAT
    {"wrapcube2", "10497,10497,10497"},
    {"wrap1d3", "10497,10497,10497"},
};

void expectFrames(const Child& child, const std::string& initLine, const std::string& sizeAndViewport,
                  const std::string& window) {
    auto lines = linesOf(child.out);
    // Seven lines: init, then "frame 1 drawn", then a found line before each of frames 2 and 3 are
    // drawn, with "quit requested" between frame 3's found and drawn lines; a fourth frame would
    // add lines and fail this count.
    ASSERT_EQ(lines.size(), 7u) << child.out;
    EXPECT_EQ(lines[0], initLine);
    EXPECT_EQ(lines[1], "frame 1 drawn");
    EXPECT_EQ(lines[3], "frame 2 drawn");
    EXPECT_EQ(lines[5], "quit requested");
    EXPECT_EQ(lines[6], "frame 3 drawn");  // and no fourth frame
    for (int i : {2, 4}) {
        ASSERT_EQ(lines[static_cast<std::size_t>(i)].rfind("frame " + std::to_string(i / 2 + 1) + " found ", 0), 0u);
        auto found = foundState(lines[static_cast<std::size_t>(i)]);
        // operator[] yields an empty string for a key the probe left out, so a missing key fails
        // its check instead of throwing.
        for (const auto& [key, value] : resetState) EXPECT_EQ(found[key], value) << key << " in frame " << i / 2 + 1;
        // Both expected viewports keep the cell width and a height of width/1.6, centred: 1028/1.6
        // = 642.5, cut to 642, and (768−642)/2 = 63; a width of 1024 gives 640 and 64.
        EXPECT_EQ("cell=" + found["cell"] + " viewport=" + found["viewport"], sizeAndViewport);
        EXPECT_EQ(found["window"] + " at " + found["at"], window);
    }
}

TEST(BaseLauncher, FramesResetStateAndQuitAfterTheRequestingFrame) {
    // A private X server whose 1280x800 screen is larger than the requested 1028x768 cell.
    PrivateX x(1280, 800);
    ASSERT_TRUE(x.ok());
    // The two numbers set the cell size; the window takes that size at 0,0 rather than the
    // screen's.
    Child child({probe, "frames", "1028", "768"}, {{"DISPLAY", x.display()}});
    EXPECT_EQ(child.finish(), 0);
    expectFrames(child, "init cell=1028x768 npot=1 multisample=1", "cell=1028x768 viewport=0,63,1028,642",
                 "1028x768 at 0,0");
    // The run writes nothing to standard error.
    EXPECT_EQ(child.err, "");
}

TEST(BaseLauncher, FullScreenAtTheScreenSizeIgnoringToolkitOptions) {
    PrivateX x(1024, 768);
    ASSERT_TRUE(x.ok());
    // The toolkit options -geometry and -display are ignored: the window still fills the 1024x768
    // screen at 0,0, on the server named by DISPLAY.
    Child child({probe, "frames", "-geometry", "300x200+40+50", "-display", ":99"}, {{"DISPLAY", x.display()}});
    EXPECT_EQ(child.finish(), 0);
    expectFrames(child, "init cell=1024x768 npot=1 multisample=1", "cell=1024x768 viewport=0,64,1024,640",
                 "1024x768 at 0,0");
    EXPECT_EQ(child.err, "");
}

TEST(BaseLauncher, DriverRefusalsPrintTheirMessageAndExit1) {
    struct Case {
        Env env;
        std::vector<std::string> args;
        std::string out;
    };
    const std::string npot = "non-power-of-two textures not allowed.\n";
    // Mesa's override variables make the driver hide extensions or report an older version. Each
    // case must exit 1 with exactly this output. The non-power-of-two notice comes before the
    // extension report, whether the extension is hidden or the ATI switch turns it off. The
    // version refusal prints only its own line.
    const Case cases[] = {
        {{{"MESA_EXTENSION_OVERRIDE", "-GL_ARB_shadow"}}, {}, head + "GL_ARB_shadow.\n"},
        {{{"MESA_GL_VERSION_OVERRIDE", "1.1"}}, {}, "OpenGL 1.2 required.\n"},
        {{{"MESA_EXTENSION_OVERRIDE", "-GL_ARB_shadow -GL_ARB_texture_non_power_of_two"}}, {},
         npot + head + "GL_ARB_shadow.\n"},
        {{{"MESA_EXTENSION_OVERRIDE", "-GL_ARB_shadow"}}, {"ATI"}, npot + head + "GL_ARB_shadow.\n"},
    };
    PrivateX x(640, 400);
    ASSERT_TRUE(x.ok());
    for (const auto& c : cases) {
        Env env = c.env;
        // Each case adds the private display to its own copy of the environment.
        env["DISPLAY"] = x.display();
        std::vector<std::string> argv = {probe, "frames"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Child child(argv, env);
        EXPECT_EQ(child.finish(), 1) << c.out;
        EXPECT_EQ(child.out, c.out);
    }
}

TEST(BaseLauncher, SafeFormReturnsTheReportInsteadOfRaisingIt) {
    PrivateX x(640, 400);
    ASSERT_TRUE(x.ok());
    // The safe scenario gets the report back as a value, prints it with a "safe: " prefix and
    // exits 5.
    Child child({probe, "safe"}, {{"DISPLAY", x.display()}, {"MESA_EXTENSION_OVERRIDE", "-GL_ARB_shadow"}});
    EXPECT_EQ(child.finish(), 5);
    EXPECT_EQ(child.out, "safe: " + head + "GL_ARB_shadow.\n");  // the start-up action did not run
}

TEST(BaseLauncher, AtiSwitchTurnsNonPowerOfTwoOff) {
    PrivateX x(800, 600);
    ASSERT_TRUE(x.ok());
    // Each spelling lower-cases to an accepted switch, so it turns non-power-of-two off and prints
    // the notice before init, and the run still succeeds.
    for (const char* arg : {"--I-Have-A-Stupid-ATI-Card", "--ati", "aTi"}) {
        Child child({probe, "frames", "640", "480", arg}, {{"DISPLAY", x.display()}});
        EXPECT_EQ(child.finish(), 0);
        auto lines = linesOf(child.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "non-power-of-two textures not allowed.");
        EXPECT_EQ(lines[1], "init cell=640x480 npot=0 multisample=1");
    }
    // Text appended to the switch makes it no switch: npot stays on and no notice is printed.
    Child child({probe, "frames", "640", "480", "--ati=1"}, {{"DISPLAY", x.display()}});
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(linesOf(child.out).at(0), "init cell=640x480 npot=1 multisample=1");
}

// Real X input through the toolkit: modifiers from the event, buttons from
// their presses and releases, motion only with a button held.
TEST(BaseLauncher, KeyAndMouseEventsReachTheCallbacks) {
    PrivateX x(640, 400);
    ASSERT_TRUE(x.ok());
    Child child({probe, "keys"}, {{"DISPLAY", x.display()}});
    // Input is sent only after the probe reports ready, so no event is sent before its window is
    // up.
    ASSERT_TRUE(child.waitForLine("ready")) << child.out << child.err;
    // A shift-click at 300,200; the pointer move alone gives no motion line because no button is
    // held.
    ASSERT_EQ(xdotool(x.display(), {"mousemove", "300", "200", "keydown", "shift", "click", "1", "keyup", "shift"}), 0);
    // Dragging with button 3 gives the only motion line, at 150,120 with held set.
    ASSERT_EQ(xdotool(x.display(), {"mousedown", "3", "mousemove", "150", "120", "mouseup", "3"}), 0);
    // Modifiers come from the event, so a modifier key's own press shows it not yet held and its
    // release shows it still held.
    ASSERT_EQ(xdotool(x.display(), {"key", "ctrl+F1", "a", "Escape"}), 0);
    EXPECT_EQ(child.finish(), 0);
    // X button 1 arrives as mouse 0 and button 3 as mouse 2; each state line prints the five state
    // positions as digits.
    const std::vector<std::string> expected = {
        "ready",
        "key special 112 pressed shift=0 ctrl=0 alt=0",  // Shift itself, before it is held
        "state 00000",
        "key mouse 0 pressed shift=1 ctrl=0 alt=0",
        "state 00110",
        "key mouse 0 released shift=1 ctrl=0 alt=0",
        "state 00100",
        "key special 112 released shift=1 ctrl=0 alt=0",
        "state 00100",
        "key mouse 2 pressed shift=0 ctrl=0 alt=0",
        "state 00001",
        "motion 1 00001 150,120",
        "key mouse 2 released shift=0 ctrl=0 alt=0",
        "state 00000",
        "key special 114 pressed shift=0 ctrl=0 alt=0",
        "state 00000",
        "key special 1 pressed shift=0 ctrl=1 alt=0",
        "state 10000",
        "key special 114 released shift=0 ctrl=1 alt=0",
        "state 10000",
        "key special 1 released shift=0 ctrl=0 alt=0",
        "state 00000",
        "key char 97 pressed shift=0 ctrl=0 alt=0",
        "state 00000",
        "key char 97 released shift=0 ctrl=0 alt=0",
        "state 00000",
        "key char 27 pressed shift=0 ctrl=0 alt=0",
        "state 00000",
        "key char 27 released shift=0 ctrl=0 alt=0",
        "state 00000",
    };
    EXPECT_EQ(linesOf(child.out), expected);
}

}  // namespace
