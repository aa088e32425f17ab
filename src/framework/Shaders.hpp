// Shader and program registries: compiling shader sources by name, linking
// the programs of a program table, and selecting programs and looking up
// their uniform and attribute locations by name.
//
// Every location is read once, at link time; the per-frame lookups are
// ordered-map lookups that make no GL query. GL objects are never deleted.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/GLHacks.hpp"
#include "util/Vectors.hpp"

namespace framework::opengl::shaders {

struct ActiveVariable {
    std::int32_t size = 1;     // array length the GL reports (1 for a non-array)
    GLenum type = 0;           // GL type code as reported
    std::int32_t location = -1;
    friend bool operator==(const ActiveVariable&, const ActiveVariable&) = default;
};

using VariableMap = std::map<std::string, ActiveVariable>;

struct ProgramRecord {
    GLuint program = 0;
    VariableMap attributes;
    VariableMap uniforms;
};

using ShaderNames = std::vector<std::string>;
using SourceMap = std::map<std::string, std::string>;          // shader name -> source text
using ShaderMap = std::map<std::string, GLuint>;               // shader name -> shader object
using ProgramTable = std::map<std::string, std::pair<ShaderNames, ShaderNames>>;  // vertex, fragment
using ProgramMap = std::map<std::string, std::shared_ptr<const ProgramRecord>>;

// ---- registries ------------------------------------------------------------

// The current contents of the three registries (empty at start).
const ShaderMap& vertexShaders();
const ShaderMap& fragmentShaders();
const ProgramMap& programs();

// Compiles every vertex source, then every fragment source, in name order,
// and records the ones that compile. A failure prints
//   compile error @ vertex shader "NAME":   (or fragment shader)
// and the info log, then goes on.
void buildShaderPrograms(const SourceMap& vertexSources, const SourceMap& fragmentSources);

// Links every program of the table in name order and records those that link,
// with their active attributes and uniforms. A failed link prints
//   link error @ shader program "NAME":
// and the info log, then goes on. A shader name missing from its registry
// raises an error report (programs earlier in name order stay recorded).
void linkShaderPrograms(const ProgramTable& table);

// The leading run of identifier characters (ASCII letters, digits, '_').
std::string identifierPrefix(std::string_view text);

// The key an active variable is recorded under: the reported name for size 1,
// otherwise its identifier prefix followed by "[]" ("w[0]" of size 8 -> "w[]").
std::string variableKey(std::int32_t size, std::string_view reportedName);

// ---- selection and lookup --------------------------------------------------

// A location whose failure is deferred to its first use: converting it to
// GLint yields the location, or raises the error report of a missing
// uniform or attribute. A location never used raises nothing.
class Location {
public:
    static Location found(GLint location) { return Location(location, {}); }
    static Location missing(std::string message) { return Location(-1, std::move(message)); }
    GLint get() const;
    operator GLint() const { return get(); }  // NOLINT: used directly as a GL argument
    bool isMissing() const { return missing_; }

private:
    Location(GLint location, std::string message)
        : location_(location), missing_(!message.empty()), message_(std::move(message)) {}
    GLint location_;
    bool missing_;
    std::string message_;
};

// The program held under name; a miss prints
//   shader program "NAME" not found!
// and gives an empty pointer.
std::shared_ptr<const ProgramRecord> lookupProgram(const std::string& name);

// Remembers the name as the current shader and makes its program current, or
// program 0 when there is none (after the missing-program line).
void useShader(const std::string& name);

// The location of a uniform (or attribute) by its key; an array by its name
// followed by "[]". A missing program prints its line and raises an error
// report at once; a missing variable is reported when the location is used.
Location lookupUniform(const std::string& program, const std::string& key);
Location lookupAttribute(const std::string& program, const std::string& key);

// Forgets the current shader and returns what was held; no GL call.
std::optional<std::string> clearCurrentShader();
// clearCurrentShader, then glUseProgram(0).
void noShader();
std::optional<std::string> getCurrentShader();

std::optional<GLuint> lookupProgramObject(const std::string& name);

// A program object whose absence is reported at its first use.
class DeferredProgram {
public:
    explicit DeferredProgram(std::optional<GLuint> object, std::string name)
        : object_(object), name_(std::move(name)) {}
    GLuint get() const;
    operator GLuint() const { return get(); }  // NOLINT: used directly as a GL argument

private:
    std::optional<GLuint> object_;
    std::string name_;
};
DeferredProgram getProgram(const std::string& name);

// ---- convenience setters ---------------------------------------------------

void setAttrib1f(const std::string& program, const std::string& key, GLfloat x);
void setAttrib2f(const std::string& program, const std::string& key, GLfloat x, GLfloat y);
void setAttrib3f(const std::string& program, const std::string& key, GLfloat x, GLfloat y, GLfloat z);
void setAttrib4f(const std::string& program, const std::string& key, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void setAttribVec2(const std::string& program, const std::string& key, vectors::Vec2 v);
void setAttribVec3(const std::string& program, const std::string& key, vectors::Vec3 v);
void setAttribVec4(const std::string& program, const std::string& key, vectors::Vec4 v);

// The vertex-attribute calls by component type: setAttrib2<GLshort>(...) is
// glVertexAttrib2s. Float, double and short components have all four sizes.
namespace detail {
inline void vertexAttrib(GLuint i, GLfloat x) { glVertexAttrib1f(i, x); }
inline void vertexAttrib(GLuint i, GLfloat x, GLfloat y) { glVertexAttrib2f(i, x, y); }
inline void vertexAttrib(GLuint i, GLfloat x, GLfloat y, GLfloat z) { glVertexAttrib3f(i, x, y, z); }
inline void vertexAttrib(GLuint i, GLfloat x, GLfloat y, GLfloat z, GLfloat w) { glVertexAttrib4f(i, x, y, z, w); }
inline void vertexAttrib(GLuint i, GLdouble x) { glVertexAttrib1d(i, x); }
inline void vertexAttrib(GLuint i, GLdouble x, GLdouble y) { glVertexAttrib2d(i, x, y); }
inline void vertexAttrib(GLuint i, GLdouble x, GLdouble y, GLdouble z) { glVertexAttrib3d(i, x, y, z); }
inline void vertexAttrib(GLuint i, GLdouble x, GLdouble y, GLdouble z, GLdouble w) { glVertexAttrib4d(i, x, y, z, w); }
inline void vertexAttrib(GLuint i, GLshort x) { glVertexAttrib1s(i, x); }
inline void vertexAttrib(GLuint i, GLshort x, GLshort y) { glVertexAttrib2s(i, x, y); }
inline void vertexAttrib(GLuint i, GLshort x, GLshort y, GLshort z) { glVertexAttrib3s(i, x, y, z); }
inline void vertexAttrib(GLuint i, GLshort x, GLshort y, GLshort z, GLshort w) { glVertexAttrib4s(i, x, y, z, w); }
// The attribute location as the GL's unsigned index (-1 becomes an index the GL rejects).
inline GLuint attribIndex(const Location& location) { return static_cast<GLuint>(location.get()); }
}  // namespace detail

template <class C>
void setAttrib1(const std::string& program, const std::string& key, C x) {
    detail::vertexAttrib(detail::attribIndex(lookupAttribute(program, key)), x);
}
template <class C>
void setAttrib2(const std::string& program, const std::string& key, C x, C y) {
    detail::vertexAttrib(detail::attribIndex(lookupAttribute(program, key)), x, y);
}
template <class C>
void setAttrib3(const std::string& program, const std::string& key, C x, C y, C z) {
    detail::vertexAttrib(detail::attribIndex(lookupAttribute(program, key)), x, y, z);
}
template <class C>
void setAttrib4(const std::string& program, const std::string& key, C x, C y, C z, C w) {
    detail::vertexAttrib(detail::attribIndex(lookupAttribute(program, key)), x, y, z, w);
}

// Sets a uniform of the current program by program and uniform name through
// the Unifrm operations of the value's type: a float is glUniform1f, an int
// glUniform1i, a Vec2 glUniform2f, and so on. This is how the program sets
// every uniform.
template <class T>
void setUniformValue(const std::string& program, const std::string& key, const T& value) {
    glhacks::Unifrm<T>::set(lookupUniform(program, key), value);
}
template <class T>
void setUniformList(const std::string& program, const std::string& key, const std::vector<T>& values) {
    glhacks::Unifrm<T>::setList(lookupUniform(program, key), values);
}

// ---- the picture a flat scene samples ---------------------------------------

// Texture unit 0 made active, 2D texturing on, the texture bound to
// GL_TEXTURE_2D on that unit.
void bindPicture(GLuint texture);
// bindPicture, then useShader(program) and the program's "tex" set to unit 0.
// Leaves unit 0 active and 2D texturing on.
void usePictureProgram(GLuint texture, const std::string& program);

}  // namespace framework::opengl::shaders
