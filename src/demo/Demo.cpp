/*
 * Starts and runs the demo. demoMain prepares the pack and hands initDemo and the frame driver's
 * demoFrame to the framework launcher. initDemo sets up noise and then setupDemo, which opens the
 * audio device and the music, passes the track length on, builds all graphics through
 * setupGraphics, enables vsync and starts the music. The GL objects created at start-up are kept
 * in global-state cells for the frames to read. The picture list and the shader program table are
 * built once, in function-local statics.
 */
#include "demo/Demo.hpp"

#include <epoxy/gl.h>

#include "demo/FrameDriver.hpp"
#include "effects/Growing.hpp"
#include "files/ExePath.hpp"
#include "files/Packed.hpp"
#include "framework/Framebuffer.hpp"
#include "framework/LoadShaders.hpp"
#include "framework/Shaders.hpp"
#include "framework/Texturing.hpp"
#include "framework/Viewport.hpp"
#include "framework/WindowSystem.hpp"
#include "music/MusicPlayer.hpp"
#include "state/GlobalState.hpp"
#include "util/Cell.hpp"
#include "util/Failure.hpp"
#include "util/Noise.hpp"

#include <algorithm>

namespace demo {

namespace base = framework::opengl::base;
namespace framebuffer = framework::opengl::framebuffer;
namespace shaders = framework::opengl::shaders;
namespace texturing = framework::opengl::texturing;

const char* const windowTitle = "the tovenquist experience";
const char* const musicFileName = "zene.ogg";

using util::cell::NeverDestroyed;

const std::vector<std::string>& demoTextureList() {
    // The build's one list of the pictures (TOVEN_PICTURES in CMakeLists.txt).
    static const NeverDestroyed<std::vector<std::string>> list(std::vector<std::string>{TOVEN_PICTURE_NAMES});
    return *list;
}

const ProgramTable& shaderProgramTable() {
    static const NeverDestroyed<ProgramTable> table([] {
        ProgramTable t;
        // Each program uses one vertex and one fragment shader with its own name, for example
        // "blur8" -> ({"blur8"}, {"blur8"}).
        for (const char* name : {"trivial", "trivial_matrix", "blur8", "blur16", "blur16b", "copy", "rgb",
                                 "desaturate", "desaturate_wind", "rainbow_power", "alpha_multiply", "videofilter",
                                 "title", "ojjekt", "ojjekt_inverse", "misztikum"})
            t[name] = {{name}, {name}};
        return t;
    }());
    return *table;
}

namespace {
// Walks the table in program-name order and keeps only the first occurrence of each shader name.
// With the sixteen distinct one-shader programs above, each list holds sixteen names.
std::vector<std::string> collectNames(bool vertex) {
    std::vector<std::string> out;
    for (const auto& [program, shaders] : shaderProgramTable())
        for (const std::string& s : vertex ? shaders.first : shaders.second)
            if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    return out;
}

// Sizes out to count zeros, then lets a glGen*-style function fill in the names. A name still 0
// afterwards means none was given.
void generateOne(void (*gen)(GLsizei, GLuint*), GLsizei count, std::vector<GLuint>& out) {
    out.assign(static_cast<std::size_t>(count), 0);
    gen(count, out.data());
}
}  // namespace

const std::vector<std::string>& vertexShaderNames() {
    static const NeverDestroyed<std::vector<std::string>> names(collectNames(true));
    return *names;
}
const std::vector<std::string>& fragmentShaderNames() {
    static const NeverDestroyed<std::vector<std::string>> names(collectNames(false));
    return *names;
}

std::string windowResolutionLine(int fw, int fh) {
    return "window resolution = (" + std::to_string(fw) + "," + std::to_string(fh) + ")";
}

void keyboardCallback(base::InputKey key, base::KeyDirection, base::KeyModifiers) {
    // Only a Char key with code 27 (ESC) requests a quit. Direction and modifiers are ignored, so
    // any event with that key triggers it.
    if (key.kind == base::InputKey::Kind::Char && key.code == 27) {
        failure::printLine("ESC pressed");
        base::requestQuit();
    }
}

void initDemo() {
    // The noise comes first: setupDemo reaches createPostTargets, which uploads
    // noise::noiseBytes().
    noise::initNoise();
    setupDemo();
}

void loadDemoShaders() {
    framework::opengl::loadshaders::loadShaderPrograms(vertexShaderNames(), fragmentShaderNames());
}

void createPostTargets(base::Size picture) {
    // The two post-processing targets.
    GLuint a = texturing::newColorTexture2D(picture.width, picture.height, 4);
    GLuint b = texturing::newColorTexture2D(picture.width, picture.height, 4);
    globalstate::postTargetA().store(a);
    globalstate::postTargetB().store(b);
    // The list holds the same two names as A and B, in that order.
    globalstate::postTargetList().store({a, b});

    // The deformation texture, one texel per picture row.
    base::Size window2 = base::getWindowSize();
    // The deformation texture's length comes from a fresh aspectFit of the current window, not
    // from the picture argument.
    base::Size picture2 = framework::opengl::viewport::aspectFit(window2.width, window2.height);
    globalstate::deformTexture().store(texturing::newTexture1D(picture2.height, 4));

    // The noise texture.
    GLuint noiseTex = texturing::newTextureObject();
    auto fmt = texturing::formatForChannels(1);
    // 256 × 256 bytes of single-channel noise.
    texturing::texImage2DPacked(GL_TEXTURE_2D, fmt.internal, 256, 256, fmt.external, GL_UNSIGNED_BYTE,
                                        noise::noiseBytes());
    globalstate::noiseTexture().store(noiseTex);
}

void createFramebufferTargets(base::Size picture) {
    // The framebuffer object and the depth renderbuffer.
    std::vector<GLuint> fbos, rbs;
    generateOne(glGenFramebuffersEXT, 1, fbos);
    // A fatal error if no framebuffer name was generated.
    if (fbos.size() != 1 || fbos[0] == 0) failure::fatalError("Pattern match failure in do expression at demo:284:2-6");
    globalstate::renderFramebuffer().store(fbos[0]);
    generateOne(glGenRenderbuffersEXT, 2, rbs);
    // Two renderbuffer names are generated, but only the first gets storage and is kept as the
    // depth buffer.
    if (rbs.size() != 2 || rbs[0] == 0) failure::fatalError("Pattern match failure in do expression at demo:287:2-12");
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, rbs[0]);
    // 32-bit depth with the same size as the post targets.
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT32, picture.width, picture.height);
    globalstate::depthRenderbuffer().store(rbs[0]);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);

    // Both post-processing targets start as transparent black.
    clearPostTargets();
}

void clearPostTargets() {
    // Reads the framebuffer from its cell, so createFramebufferTargets must store it before
    // calling here. Each target is attached with no depth and its colour cleared.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, globalstate::renderFramebuffer().read());
    for (GLuint target : {globalstate::postTargetA().read(), globalstate::postTargetB().read()}) {
        framebuffer::attachTargets(target, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    framebuffer::attachTargets(0, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void setupGraphics() {
    // The pictures.
    texturing::loadTexturesIntoRegistry(demoTextureList());

    // The picture size.
    base::Size window = base::getWindowSize();
    base::Size picture = framework::opengl::viewport::aspectFit(window.width, window.height);
    // Prints, for example, "window resolution = (1280,720)" for a 1280 × 720 picture.
    failure::printLine(windowResolutionLine(picture.width, picture.height));

    createPostTargets(picture);

    // The growing structures.
    growing::initGrowing();

    createFramebufferTargets(picture);

    // The shader programs. A failed program would only show up as a
    // missing program at its first frame, so it is reported here.
    framework::opengl::loadshaders::loadShaderPrograms(vertexShaderNames(), fragmentShaderNames());
    // Programs are linked only after their sources are compiled. A program missing from the
    // registry afterwards is taken as failed.
    shaders::linkShaderPrograms(shaderProgramTable());
    std::string failed;
    for (const auto& [name, unused] : shaderProgramTable())
        if (shaders::programs().count(name) == 0) failed += (failed.empty() ? "" : ", ") + name;
    if (!failed.empty()) failure::errorReport("shader programs failed to build: " + failed);
    failure::printLine("shaders linked ok");
}

void setupDemo() {
    // The audio device and the music.
    musicplayer::musicCheckVersion();
    int devices = musicplayer::musicDeviceCount();
    if (devices < 1) failure::errorReport("no audio device found");
    const char* deviceName = musicplayer::musicDeviceName(1);
    // A null device name prints as an empty name.
    failure::printLine(std::string("playing @ ") + (deviceName ? deviceName : ""));
    // Whether the device started is kept only to name the cause if the music file fails to open.
    const bool deviceStarted = musicplayer::musicInit(1) != 0;
    std::string base = files::exepath::getBasePath();
    // Joins with exactly one '/'. For example, "/opt/demo" gives "/opt/demo/zene.ogg" and an empty
    // base gives "zene.ogg".
    std::string musicPath = base.empty() || base.back() == '/' ? base + musicFileName : base + "/" + musicFileName;
    // Without a stream the clock would never move and the demo would sit on
    // its first frame: a missing or undecodable track is a start-up error.
    // A device that did not start is why no stream opens, so it is named then.
    if (musicplayer::musicLoadFile(musicPath.c_str()) == 0) {
        if (!deviceStarted)
            failure::errorReport(std::string("cannot start the audio device: ") + (deviceName ? deviceName : ""));
        failure::errorReport("cannot play the music file " + musicPath);
    }
    // The frame driver takes the track length in milliseconds as a float.
    framedriver::setTrackLengthMs(static_cast<float>(musicplayer::musicLengthMs()));

    setupGraphics();

    // Vertical sync, then the music (and with it the clock).
    framework::windowsystem::enableVSync();
    // musicPlay is the last step, so the time spent loading graphics does not advance the music
    // position.
    musicplayer::musicPlay();
}

void runDemo() {
    base::runFramework(std::nullopt, windowTitle, initDemo, framedriver::demoFrame, keyboardCallback);
}

int demoMain() {
    // The pack is set up before the launcher, because start-up reads the shader sources from it.
    files::packed::initPackedFiles();
    runDemo();
    return 0;
}

}  // namespace demo
