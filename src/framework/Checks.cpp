/*
 * Decides from the driver's GL version and extension strings whether the demo can run and which
 * optional features it may use. The pure functions (parseGLVersion, splitExtensions,
 * lowerCaseString, judgeDriver) take strings and return a verdict. checkGLVersion and
 * checkGLExtensions feed them the current context's strings and the process's own arguments. They
 * store the non-power-of-two and multisample flags in the framework's cells and report errors
 * through failure. judgeDriver returns no extension verdict once the version fails.
 */
#include "framework/Checks.hpp"

#include <epoxy/gl.h>
#include <GL/freeglut.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "framework/Base.hpp"
#include "util/Failure.hpp"

namespace framework::opengl::checks {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at pos; nullopt when there is none. Saturates far
// beyond any real version number instead of overflowing.
std::optional<int> readNumber(std::string_view text, std::size_t& pos) {
    std::size_t start = pos;
    long long value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        // The cap keeps value at most 10^9, so value * 10 + 9 stays far inside long long's range
        // and the cast to int is exact.
        value = std::min(value * 10 + (text[pos] - '0'), 1000000000LL);
        ++pos;
    }
    if (pos == start) return std::nullopt;
    return static_cast<int>(value);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Missing names of one list, in list order, as the report's message.
template <std::size_t N>
std::optional<std::string> missingReport(const std::array<std::string_view, N>& required,
                                         const std::vector<std::string>& names) {
    std::vector<std::string> parts;
    for (auto name : required) {
        // Names are matched exactly and case-sensitively, as the driver lists them.
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        // Separators go in as parts of their own; for example, missing X and Y give the parts X,
        // ", " and Y.
        if (!parts.empty()) parts.emplace_back(", ");
        parts.emplace_back(name);
    }
    if (parts.empty()) return std::nullopt;
    return std::string(missingExtensionsHead) + concatWithPeriod(parts);
}

std::optional<std::string> versionVerdict(std::string_view version) {
    auto [major, minor] = parseGLVersion(version);
    // A version that failed to parse comes back as {-1, -1} and always fails this test.
    if (major > requiredMajor || (major == requiredMajor && minor >= requiredMinor)) return std::nullopt;
    return glVersionMessage();
}

DriverVerdict extensionVerdict(std::string_view extensions, const std::vector<std::string>& arguments) {
    DriverVerdict v;
    auto names = splitExtensions(extensions);
    auto has = [&](std::string_view n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    v.npot = has(npotExtension);
    for (const auto& arg : arguments) {
        auto lowered = lowerCaseString(arg);
        // Arguments are lowered with Unicode case rules, so a switch is recognized in any letter
        // case. Any matching switch turns npot off even when the extension is present.
        if (std::find(atiSwitches.begin(), atiSwitches.end(), lowered) != atiSwitches.end()) v.npot = false;
    }
    // The notice is raised whenever npot ends up false, whether the extension is absent or a
    // switch turned it off.
    v.npotNotice = !v.npot;
    v.multisample = has(multisampleExtension);
    v.extensionError = missingReport(requiredExtensionsB, names);
    // List B is checked first, and list A's missing names are reported only when nothing from B is
    // missing, so the message names one list at a time.
    if (!v.extensionError) v.extensionError = missingReport(requiredExtensionsA, names);
    return v;
}

std::string_view glString(GLenum name) {
    const GLubyte* s = glGetString(name);
    // glGetString gives null without a current context or on error; the empty view then parses as
    // version {-1, -1}.
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// UTF-8 decoding of one code point at pos; nullopt (pos unchanged) for an
// invalid or truncated sequence.
std::optional<char32_t> decodeUtf8(std::string_view s, std::size_t& pos) {
    // The caller keeps pos below s.size().
    auto b0 = static_cast<unsigned char>(s[pos]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4. A stray continuation byte, or 0xF8 and above, is invalid.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || pos + static_cast<std::size_t>(len) > s.size()) return std::nullopt;
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1Fu) : len == 3 ? (b0 & 0x0Fu) : (b0 & 0x07u);
    for (int i = 1; i < len; ++i) {
        auto b = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
        if ((b >> 6) != 0x2) return std::nullopt;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values past U+10FFFF and surrogates. For example, C0 80 decodes to
    // 0, below the two-byte minimum 0x80, and is refused, while C3 A9 gives (0x03 << 6) | 0x29 =
    // 0xE9.
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    pos += static_cast<std::size_t>(len);
    return cp;
}

// Expects a valid code point, such as decodeUtf8 or towlower_l yields.
void encodeUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

locale_t utf8Locale() {
    // Created once and kept for the whole process. It is null when the system has no C.UTF-8
    // locale, and then only ASCII letters are lowered.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::string glVersionMessage() {
    return "OpenGL " + std::to_string(requiredMajor) + "." + std::to_string(requiredMinor) + " required.";
}

unsigned int initialDisplayMode() {
    constexpr std::array<unsigned int, 4> windowDisplayModes = {GLUT_RGBA, GLUT_ALPHA, GLUT_DEPTH, GLUT_DOUBLE};
    unsigned int mask = 0;
    for (auto m : windowDisplayModes) mask |= m;
    return mask;
}

std::pair<int, int> parseGLVersion(std::string_view version) {
    std::size_t pos = 0;
    auto major = readNumber(version, pos);
    // Only the leading major.minor is read: "4.6.0 Mesa" gives {4, 6}, while "4" or "4.x" give
    // {-1, -1}.
    if (!major || pos >= version.size() || version[pos] != '.') return {-1, -1};
    ++pos;
    auto minor = readNumber(version, pos);
    if (!minor) return {-1, -1};
    return {*major, *minor};
}

std::vector<std::string> splitExtensions(std::string_view extensions) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < extensions.size()) {
        while (pos < extensions.size() && isSpace(extensions[pos])) ++pos;
        std::size_t start = pos;
        while (pos < extensions.size() && !isSpace(extensions[pos])) ++pos;
        // Leading, trailing and repeated whitespace yield no empty names.
        if (pos > start) names.emplace_back(extensions.substr(start, pos - start));
    }
    return names;
}

std::string lowerCaseString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    locale_t locale = utf8Locale();
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto cp = decodeUtf8(text, pos);
        if (!cp) {
            // A byte that starts no valid sequence is copied unchanged, and decoding resumes at
            // the next byte.
            out += text[pos++];
            continue;
        }
        char32_t lowered = *cp;
        // ASCII letters are lowered by hand, so they do not depend on the locale being available.
        if (lowered < 0x80) {
            if (lowered >= 'A' && lowered <= 'Z') lowered += 'a' - 'A';
        } else if (locale != static_cast<locale_t>(nullptr)) {
            lowered = static_cast<char32_t>(towlower_l(static_cast<wint_t>(lowered), locale));
        }
        encodeUtf8(lowered, out);
    }
    return out;
}

std::string concatWithPeriod(const std::vector<std::string>& texts) {
    std::string out;
    // No separators are added here; for example, the parts A, ", " and B give "A, B.".
    for (const auto& t : texts) out += t;
    return out + ".";
}

DriverVerdict judgeDriver(std::string_view version, std::string_view extensions,
                          const std::vector<std::string>& arguments) {
    if (auto error = versionVerdict(version)) {
        DriverVerdict v;
        v.versionError = error;
        return v;
    }
    return extensionVerdict(extensions, arguments);
}

std::vector<std::string> processArguments() {
    // Linux lists the process's arguments here, each ending in a NUL; a file that cannot be read
    // yields no arguments.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t pos = 0;
    while (pos < all.size()) {
        auto end = all.find('\0', pos);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(pos, end - pos));
        // After the last NUL, pos passes the size and the loop ends without an empty trailing
        // argument.
        pos = end + 1;
    }
    // The first entry is the program's own name, not a switch.
    if (!args.empty()) args.erase(args.begin());
    return args;
}

void checkGLVersion() {
    if (auto error = versionVerdict(glString(GL_VERSION))) failure::errorReport(*error);
}

void checkGLExtensions() {
    auto v = extensionVerdict(glString(GL_EXTENSIONS), processArguments());
    // The cells are stored and the notice is printed before any extension error is reported.
    base::npotCell.replace(v.npot);
    if (v.npotNotice) failure::printLine(npotNotice);
    base::multisampleCell.replace(v.multisample);
    if (v.extensionError) failure::errorReport(*v.extensionError);
}

}  // namespace framework::opengl::checks
