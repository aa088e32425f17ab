/*
 * Keeps process-wide registries of compiled vertex and fragment shader objects, of linked
 * programs, and of the name of the current shader. Each registry sits in a ValueCell and is
 * changed by replacing the whole map. buildShaderPrograms fills the shader registries.
 * linkShaderPrograms reads them to attach shaders by name, so it needs its shaders compiled first;
 * it records each linked program with its active attributes and uniforms. Later selection and
 * lookups only search these maps. A missing variable or program object is carried in a Location or
 * DeferredProgram and reported when the value is used. Object queries and logs go through helpers
 * that pick the GL 2.0 or ARB entry point.
 */
#include "framework/Shaders.hpp"

#include <vector>

#include "util/Cell.hpp"
#include "util/Failure.hpp"

namespace framework::opengl::shaders {

namespace {

using util::cell::NeverDestroyed;
using util::cell::ValueCell;

// The registries live for the whole process (never destroyed).
ValueCell<ShaderMap>& vertexShaderCell() {
    static NeverDestroyed<ValueCell<ShaderMap>> cell("vertexShaderCell", ShaderMap{});
    return *cell;
}
ValueCell<ShaderMap>& fragmentShaderCell() {
    static NeverDestroyed<ValueCell<ShaderMap>> cell("fragmentShaderCell", ShaderMap{});
    return *cell;
}
ValueCell<ProgramMap>& programCell() {
    static NeverDestroyed<ValueCell<ProgramMap>> cell("programCell", ProgramMap{});
    return *cell;
}
ValueCell<std::optional<std::string>>& currentShaderCell() {
    // No shader is current until useShader runs.
    static NeverDestroyed<ValueCell<std::optional<std::string>>> cell("currentShaderCell", std::nullopt);
    return *cell;
}

// The map with one entry added or replaced.
template <class Map, class Value>
Map withEntry(const Map& map, const std::string& key, Value value) {
    // update takes a function from the old map to the new one, so the entry is added to a copy and
    // the copy is returned.
    Map next = map;
    next.insert_or_assign(key, std::move(value));
    return next;
}

// A context below GL 2.0 offers shaders only through GL_ARB_shader_objects,
// which the start-up checks require. The loader finds the extension's forms
// of most 2.0 shader functions by itself, but not of the object queries and
// info logs, which the extension merges into one pair for shaders and
// programs alike: these go through the helpers below. The extension's
// parameter names have the same values as the 2.0 ones.
bool coreShaders() { return epoxy_gl_version() >= 20; }

// The GL version is checked on every call, so the helper follows whatever context is current.
void shaderParameter(GLuint shader, GLenum parameter, GLint* value) {
    if (coreShaders()) glGetShaderiv(shader, parameter, value);
    else glGetObjectParameterivARB(shader, parameter, value);
}

void programParameter(GLuint program, GLenum parameter, GLint* value) {
    if (coreShaders()) glGetProgramiv(program, parameter, value);
    else glGetObjectParameterivARB(program, parameter, value);
}

void shaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* log) {
    if (coreShaders()) glGetShaderInfoLog(shader, size, length, log);
    else glGetInfoLogARB(shader, size, length, log);
}

void programInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* log) {
    if (coreShaders()) glGetProgramInfoLog(program, size, length, log);
    else glGetInfoLogARB(program, size, length, log);
}

// An info log of length L (terminating NUL included) is its first L - 1 bytes.
template <class GetIv, class GetLog>
std::string infoLog(GLuint object, GetIv getIv, GetLog getLog) {
    // Starts at 0, so a query that writes nothing leads to an empty log.
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    // A length of 0 means there is no log; nothing is allocated.
    if (length <= 0) return {};
    std::vector<GLchar> buffer(static_cast<std::size_t>(length), '\0');
    getLog(object, length, nullptr, buffer.data());
    // A reported length of 12 gives 11 characters, dropping the terminating NUL.
    return std::string(buffer.data(), static_cast<std::size_t>(length - 1));
}

std::string shaderLog(GLuint shader) { return infoLog(shader, shaderParameter, shaderInfoLog); }

std::string programLog(GLuint program) { return infoLog(program, programParameter, programInfoLog); }

void printQuotedFailure(const char* what, const std::string& name, const std::string& log) {
    failure::printLine(std::string(what) + " \"" + name + "\":");
    failure::printLine(log);
}

void compileAll(const SourceMap& sources, GLenum kind, ValueCell<ShaderMap>& registry, const char* failureText) {
    // An empty source map creates no shader objects.
    if (sources.empty()) return;
    std::vector<GLuint> objects;
    objects.reserve(sources.size());
    // All shader objects are created before any compile. They are taken in the same name order as
    // the loop below walks the map, so objects[i] pairs with the i-th name.
    for (std::size_t i = 0; i < sources.size(); ++i) objects.push_back(glCreateShader(kind));
    std::size_t i = 0;
    for (const auto& [name, source] : sources) {
        GLuint object = objects[i++];
        const GLchar* text = source.data();
        const auto length = static_cast<GLint>(source.size());
        glShaderSource(object, 1, &text, &length);
        glCompileShader(object);
        GLint status = 0;
        shaderParameter(object, GL_COMPILE_STATUS, &status);
        // A nonzero status means the compile succeeded; a failed object stays created but is not
        // recorded.
        if (status != 0) {
            // A name already in the registry is replaced by the new object.
            registry.update([&](const ShaderMap& old) { return withEntry(old, name, object); });
        } else {
            printQuotedFailure(failureText, name, shaderLog(object));
        }
    }
}

struct Reported {
    std::string name;
    GLint size;
    GLenum type;
};

template <class GetActive>
std::vector<Reported> activeVariables(GLuint program, GLenum countQuery, GLenum lengthQuery, GetActive getActive) {
    GLint count = 0;
    GLint maxLength = 0;
    programParameter(program, countQuery, &count);
    programParameter(program, lengthQuery, &maxLength);
    std::vector<Reported> out;
    // Allocates the reported maximum plus one byte, and at least 2 bytes, so a name and its NUL
    // fit even when the maximum is reported as 0.
    std::vector<GLchar> buffer(static_cast<std::size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei written = 0;
        GLint size = 0;
        GLenum type = 0;
        getActive(program, static_cast<GLuint>(i), static_cast<GLsizei>(buffer.size()), &written, &size, &type,
                  buffer.data());
        // written counts the characters without the NUL. Zero or a negative count gives an empty
        // name.
        out.push_back({std::string(buffer.data(), static_cast<std::size_t>(written > 0 ? written : 0)), size, type});
    }
    return out;
}

template <class GetLocation>
VariableMap recordVariables(const std::vector<Reported>& reported, GLuint program, GetLocation getLocation) {
    std::vector<GLint> locations;
    locations.reserve(reported.size());
    // Every location is queried by the reported name before any key is built, so the array forms
    // still look up their reported name such as "w[0]".
    for (const auto& v : reported) locations.push_back(getLocation(program, v.name.c_str()));
    VariableMap map;
    for (std::size_t i = 0; i < reported.size(); ++i)  // a later index wins a shared key
        map.insert_or_assign(variableKey(reported[i].size, reported[i].name),
                             ActiveVariable{reported[i].size, reported[i].type, locations[i]});
    return map;
}

GLuint shaderOrReport(const ShaderMap& shaders, const std::string& name, const char* kind,
                      const std::string& program) {
    auto it = shaders.find(name);
    // A shader name absent from the registry raises an error report naming the shader kind, the
    // shader and the program.
    if (it == shaders.end())
        failure::errorReport(std::string(kind) + " shader \"" + name + "\" of shader program \"" + program +
                             "\" is not compiled");
    return it->second;
}

// ASCII only; any other byte ends the identifier prefix.
bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void printMissingProgram(const std::string& name) { failure::printLine("shader program \"" + name + "\" not found!"); }

// lookupProgram has already printed its missing-program line, so a miss both prints that line and
// raises a report prefixed by the operation name.
std::shared_ptr<const ProgramRecord> programOrReport(const std::string& name, const char* operation) {
    auto record = lookupProgram(name);
    if (!record) failure::errorReport(std::string(operation) + ": shader program \"" + name + "\" not found");
    return record;
}

// A missing key is not reported here. The message is stored in the Location and raised only when
// get is called.
Location locationIn(const VariableMap& map, const std::string& key, std::string message) {
    auto it = map.find(key);
    if (it == map.end()) return Location::missing(std::move(message));
    return Location::found(it->second.location);
}

}  // namespace

const ShaderMap& vertexShaders() { return vertexShaderCell().read(); }
const ShaderMap& fragmentShaders() { return fragmentShaderCell().read(); }
const ProgramMap& programs() { return programCell().read(); }

// Vertex sources are compiled before fragment sources, each set in name order.
void buildShaderPrograms(const SourceMap& vertexSources, const SourceMap& fragmentSources) {
    compileAll(vertexSources, GL_VERTEX_SHADER, vertexShaderCell(), "compile error @ vertex shader");
    compileAll(fragmentSources, GL_FRAGMENT_SHADER, fragmentShaderCell(), "compile error @ fragment shader");
}

void linkShaderPrograms(const ProgramTable& table) {
    std::vector<GLuint> objects;
    objects.reserve(table.size());
    // A program object is created for every table entry up front, including entries that later
    // fail to link.
    for (std::size_t i = 0; i < table.size(); ++i) objects.push_back(glCreateProgram());
    // The registries are copied once, so every program in this call attaches shaders from the same
    // snapshot.
    const ShaderMap vertex = vertexShaderCell().read();
    const ShaderMap fragment = fragmentShaderCell().read();
    std::size_t i = 0;
    for (const auto& [name, shaders] : table) {
        GLuint program = objects[i++];
        // Vertex shaders are attached first, then fragment shaders, each in the order of the
        // table's lists.
        for (const auto& v : shaders.first) glAttachShader(program, shaderOrReport(vertex, v, "vertex", name));
        for (const auto& f : shaders.second) glAttachShader(program, shaderOrReport(fragment, f, "fragment", name));
        glLinkProgram(program);
        GLint status = 0;
        programParameter(program, GL_LINK_STATUS, &status);
        // A failed program is left unrecorded; a program of the same name recorded earlier stays
        // in place.
        if (status == 0) {
            printQuotedFailure("link error @ shader program", name, programLog(program));
            continue;
        }
        // Active variables are read only after a successful link, from the linked program.
        auto attributes = activeVariables(
            program, GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH,
            [](GLuint p, GLuint k, GLsizei n, GLsizei* l, GLint* s, GLenum* t, GLchar* b) {
                glGetActiveAttrib(p, k, n, l, s, t, b);
            });
        auto uniforms = activeVariables(
            program, GL_ACTIVE_UNIFORMS, GL_ACTIVE_UNIFORM_MAX_LENGTH,
            [](GLuint p, GLuint k, GLsizei n, GLsizei* l, GLint* s, GLenum* t, GLchar* b) {
                glGetActiveUniform(p, k, n, l, s, t, b);
            });
        auto record = std::make_shared<ProgramRecord>();
        record->program = program;
        record->attributes =
            recordVariables(attributes, program, [](GLuint p, const GLchar* n) { return glGetAttribLocation(p, n); });
        record->uniforms =
            recordVariables(uniforms, program, [](GLuint p, const GLchar* n) { return glGetUniformLocation(p, n); });
        // The record is stored as pointer-to-const, so holders of a looked-up record cannot change
        // it.
        std::shared_ptr<const ProgramRecord> linked = std::move(record);
        // A program name already recorded is replaced by the new record.
        programCell().update([&](const ProgramMap& old) { return withEntry(old, name, linked); });
    }
}

std::string identifierPrefix(std::string_view text) {
    // For "w[0]" the loop stops at '[' and the result is "w".
    std::size_t n = 0;
    while (n < text.size() && isIdentifierChar(text[n])) ++n;
    return std::string(text.substr(0, n));
}

std::string variableKey(std::int32_t size, std::string_view reportedName) {
    // Example: size 1 "color" stays "color"; size 8 "w[0]" becomes "w[]".
    if (size == 1) return std::string(reportedName);
    return identifierPrefix(reportedName) + "[]";
}

GLint Location::get() const {
    // A missing location raises its stored message; a found one returns the location recorded at
    // link time.
    if (missing_) failure::errorReport(message_);
    return location_;
}

std::shared_ptr<const ProgramRecord> lookupProgram(const std::string& name) {
    const auto& cell = programCell().read();
    auto it = cell.find(name);
    if (it == cell.end()) {
        printMissingProgram(name);
        return nullptr;
    }
    return it->second;
}

void useShader(const std::string& name) {
    // The name is remembered even when no program is found under it; program 0 is then made
    // current.
    currentShaderCell().replace(name);
    auto record = lookupProgram(name);
    glUseProgram(record ? record->program : 0);
}

Location lookupUniform(const std::string& program, const std::string& key) {
    // A missing program is reported here at once; a missing uniform is reported only when the
    // Location is used.
    auto record = programOrReport(program, "lookupUniform");
    return locationIn(record->uniforms, key,
                      "uniform variable '" + key + "' in program '" + program + "' not found!");
}

Location lookupAttribute(const std::string& program, const std::string& key) {
    auto record = programOrReport(program, "lookupAttribute");
    return locationIn(record->attributes, key,
                      "vertex attribute '" + key + "' in program '" + program + "' not found!");
}

std::optional<std::string> clearCurrentShader() {
    // The old value is copied before it is replaced, so the caller receives what was current.
    auto previous = currentShaderCell().read();
    currentShaderCell().replace(std::nullopt);
    return previous;
}

void noShader() {
    // The returned name is dropped; only the clearing matters here.
    clearCurrentShader();
    glUseProgram(0);
}

std::optional<std::string> getCurrentShader() { return currentShaderCell().read(); }

std::optional<GLuint> lookupProgramObject(const std::string& name) {
    auto record = lookupProgram(name);
    // lookupProgram has already printed the missing-program line.
    if (!record) return std::nullopt;
    return record->program;
}

GLuint DeferredProgram::get() const {
    // An absent program is reported only here, at first use, with the name given to getProgram.
    if (!object_) failure::errorReport("getProgram: shader program \"" + name_ + "\" not found");
    return *object_;
}

// The lookup runs now, so a missing program prints its line immediately even if the result is
// never used.
DeferredProgram getProgram(const std::string& name) { return DeferredProgram(lookupProgramObject(name), name); }

// The float forms fix C to GLfloat, which selects the glVertexAttrib*f overloads in detail.
void setAttrib1f(const std::string& program, const std::string& key, GLfloat x) { setAttrib1<GLfloat>(program, key, x); }
void setAttrib2f(const std::string& program, const std::string& key, GLfloat x, GLfloat y) {
    setAttrib2<GLfloat>(program, key, x, y);
}
void setAttrib3f(const std::string& program, const std::string& key, GLfloat x, GLfloat y, GLfloat z) {
    setAttrib3<GLfloat>(program, key, x, y, z);
}
void setAttrib4f(const std::string& program, const std::string& key, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    setAttrib4<GLfloat>(program, key, x, y, z, w);
}
// The vector forms pass their components in x, y, z, w order to the float setters.
void setAttribVec2(const std::string& program, const std::string& key, vectors::Vec2 v) {
    setAttrib2<GLfloat>(program, key, v.x, v.y);
}
void setAttribVec3(const std::string& program, const std::string& key, vectors::Vec3 v) {
    setAttrib3<GLfloat>(program, key, v.x, v.y, v.z);
}
void setAttribVec4(const std::string& program, const std::string& key, vectors::Vec4 v) {
    setAttrib4<GLfloat>(program, key, v.x, v.y, v.z, v.w);
}

void bindPicture(GLuint texture) {
    // Unit 0 is made active first, so the enable and the bind apply to that unit.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void usePictureProgram(GLuint texture, const std::string& program) {
    bindPicture(texture);
    useShader(program);
    // The uniform is set after useShader because setUniformValue sets a uniform of the current
    // program.
    setUniformValue(program, "tex", 0);
}

}  // namespace framework::opengl::shaders
