// One interface for setting shader uniforms of several value types:
//   Unifrm<T>::set(location, value)            one value
//   Unifrm<T>::setArray(location, count, ptr)  count elements from memory
//   Unifrm<T>::setList(location, values)       a list, through a packed buffer
// Every operation acts on the program current in GL; locations (also -1) go
// to GL unchanged.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "util/Vectors.hpp"

namespace framework::opengl::glhacks {

// A one-component wrapper whose stored layout is exactly its field's.
template <class C>
struct Idx1 {
    C value;
};
static_assert(sizeof(Idx1<float>) == 4 && alignof(Idx1<float>) == alignof(float));
static_assert(sizeof(Idx1<std::int32_t>) == 4);

template <class T>
struct Unifrm;

// Operation 3 for every value type: the list written element by element into
// a buffer in stored layout, then one array call with the list's length.
template <class T, class ArrayCall>
void setListThrough(GLint location, const std::vector<T>& values, ArrayCall call) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::vector<std::byte> buffer(values.size() * sizeof(T));
    for (std::size_t i = 0; i < values.size(); ++i) std::memcpy(buffer.data() + i * sizeof(T), &values[i], sizeof(T));
    call(location, static_cast<GLsizei>(values.size()), reinterpret_cast<const T*>(buffer.data()));
}

template <>
struct Unifrm<float> {
    static void set(GLint location, float v) { glUniform1f(location, v); }
    static void setArray(GLint location, GLsizei count, const float* p) { glUniform1fv(location, count, p); }
    static void setList(GLint location, const std::vector<float>& v) { setListThrough(location, v, setArray); }
};

template <>
struct Unifrm<std::int32_t> {
    static void set(GLint location, std::int32_t v) { glUniform1i(location, v); }
    static void setArray(GLint location, GLsizei count, const std::int32_t* p) { glUniform1iv(location, count, p); }
    static void setList(GLint location, const std::vector<std::int32_t>& v) { setListThrough(location, v, setArray); }
};

// Unsigned values reach GL as the signed integers with the same 32 bits.
template <>
struct Unifrm<std::uint32_t> {
    static void set(GLint location, std::uint32_t v) { glUniform1i(location, static_cast<GLint>(v)); }
    static void setArray(GLint location, GLsizei count, const std::uint32_t* p) {
        // Same size and representation: the elements are read as signed.
        glUniform1iv(location, count, reinterpret_cast<const GLint*>(p));
    }
    static void setList(GLint location, const std::vector<std::uint32_t>& v) { setListThrough(location, v, setArray); }
};

template <>
struct Unifrm<vectors::Vec2> {
    static void set(GLint location, vectors::Vec2 v) { glUniform2f(location, v.x, v.y); }
    static void setArray(GLint location, GLsizei count, const vectors::Vec2* p) {
        glUniform2fv(location, count, reinterpret_cast<const GLfloat*>(p));
    }
    static void setList(GLint location, const std::vector<vectors::Vec2>& v) { setListThrough(location, v, setArray); }
};

template <>
struct Unifrm<vectors::Vec3> {
    static void set(GLint location, vectors::Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
    static void setArray(GLint location, GLsizei count, const vectors::Vec3* p) {
        glUniform3fv(location, count, reinterpret_cast<const GLfloat*>(p));
    }
    static void setList(GLint location, const std::vector<vectors::Vec3>& v) { setListThrough(location, v, setArray); }
};

template <>
struct Unifrm<vectors::Vec4> {
    static void set(GLint location, vectors::Vec4 v) { glUniform4f(location, v.x, v.y, v.z, v.w); }
    static void setArray(GLint location, GLsizei count, const vectors::Vec4* p) {
        glUniform4fv(location, count, reinterpret_cast<const GLfloat*>(p));
    }
    static void setList(GLint location, const std::vector<vectors::Vec4>& v) { setListThrough(location, v, setArray); }
};

static_assert(sizeof(vectors::Vec2) == 8 && sizeof(vectors::Vec3) == 12 && sizeof(vectors::Vec4) == 16);

// Idx1 of a component type uses that type's operations on the same memory.
template <class C>
struct Unifrm<Idx1<C>> {
    static void set(GLint location, Idx1<C> v) { Unifrm<C>::set(location, v.value); }
    static void setArray(GLint location, GLsizei count, const Idx1<C>* p) {
        Unifrm<C>::setArray(location, count, reinterpret_cast<const C*>(p));
    }
    static void setList(GLint location, const std::vector<Idx1<C>>& v) { setListThrough(location, v, setArray); }
};

}  // namespace framework::opengl::glhacks
