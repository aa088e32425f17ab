// What the GL context must offer before the demo may load anything: the
// window's display mode, the GL version, two lists of required extensions,
// two optional ones recorded as capability flags, and the command-line
// switches that turn non-power-of-two textures off.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace framework::opengl::checks {

inline constexpr std::array<std::string_view, 4> requiredExtensionsB = {
    "GL_ARB_texture_cube_map", "GL_ARB_multitexture", "GL_EXT_multi_draw_arrays",
    "GL_ARB_vertex_buffer_object"};

inline constexpr std::array<std::string_view, 8> requiredExtensionsA = {
    "GL_ARB_shader_objects",  "GL_ARB_vertex_program",       "GL_ARB_fragment_program",
    "GL_ARB_vertex_shader",   "GL_ARB_fragment_shader",      "GL_ARB_shading_language_100",
    "GL_EXT_framebuffer_object", "GL_ARB_shadow"};

inline constexpr std::string_view npotExtension = "GL_ARB_texture_non_power_of_two";
inline constexpr std::string_view multisampleExtension = "GL_ARB_multisample";

inline constexpr std::array<std::string_view, 3> atiSwitches = {"--ati", "--i-have-a-stupid-ati-card",
                                                                "ati"};

inline constexpr int requiredMajor = 1;
inline constexpr int requiredMinor = 2;

inline constexpr std::string_view missingExtensionsHead =
    "The following OpenGL extensions are required but not supported: \n";
inline constexpr std::string_view npotNotice = "non-power-of-two textures not allowed.";

// "OpenGL 1.2 required."
std::string glVersionMessage();

// The display mode of the window: RGBA, alpha, depth, double buffer (26).
unsigned int initialDisplayMode();

// Digits "." digits at the start of a GL_VERSION string; (-1, -1) otherwise.
std::pair<int, int> parseGLVersion(std::string_view version);

// Names of an extension string, split at runs of white space.
std::vector<std::string> splitExtensions(std::string_view extensions);

// Unicode simple lower-case mapping over a UTF-8 text; bytes that are not
// valid UTF-8 stay as they are.
std::string lowerCaseString(std::string_view text);

// The texts joined in order and ended by ".".
std::string concatWithPeriod(const std::vector<std::string>& texts);

// What a driver with this version string and extension string, started with
// these arguments (program name excluded), gets.
struct DriverVerdict {
    std::optional<std::string> versionError;  // set: the extension fields below were not decided
    bool npot = false;
    bool multisample = false;
    bool npotNotice = false;
    std::optional<std::string> extensionError;
};

DriverVerdict judgeDriver(std::string_view version, std::string_view extensions,
                          const std::vector<std::string>& arguments);

// The process's command-line arguments without the program name.
std::vector<std::string> processArguments();

// Against the current context: raise the version error report.
void checkGLVersion();
// Against the current context and the process's arguments: fill npotCell and
// multisampleCell, print the notice, raise the missing-extension report.
void checkGLExtensions();

}  // namespace framework::opengl::checks
