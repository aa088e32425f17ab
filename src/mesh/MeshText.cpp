/*
 * Defines the text writers and readers of the mesh records over textform and instantiates them for
 * exactly Mesh, MeshUV and GeomObject. Writing appends the caller's rest to the shown record.
 * Reading takes a prefix of the text and returns the parsed value with its end offset.
 */
#include "mesh/MeshText.hpp"

#include "util/Failure.hpp"

namespace mesh {

// This is the failure that array reading defers when an index inside the bounds has no
// association.
void undefinedElementError() { failure::errorReport("(Array.!): undefined array element"); }

template <MeshRecord T>
std::string writeText(const T& value, int d, std::string_view rest) {
    std::string out = textform::shown(value, d);
    out.append(rest);
    return out;
}

template <MeshRecord T>
std::string toText(const T& value) {
    return textform::shown(value, 0);
}

template <MeshRecord T>
std::string writeTextList(const std::vector<T>& values, std::string_view rest) {
    // The list is always shown at precedence 0, since the brackets already delimit it.
    std::string out = textform::shown(values, 0);
    out.append(rest);
    return out;
}

template <MeshRecord T>
std::optional<textform::Parsed<T>> readText(int d, std::string_view text) {
    // The read starts at offset 0 of the text, at the caller's precedence d.
    return textform::readPrefix<T>(text, 0, d);
}

template <MeshRecord T>
std::optional<textform::Parsed<std::vector<T>>> readTextList(std::string_view text) {
    // A list is read at precedence 0, since brackets delimit it.
    return textform::readPrefix<std::vector<T>>(text, 0, 0);
}

// The templates are defined only in this file, so each one the header declares is instantiated
// here for every record type it may be called with.
#define MESH_TEXT_FORMS(T)                                                                      \
    template std::string writeText<T>(const T&, int, std::string_view);                         \
    template std::string toText<T>(const T&);                                                   \
    template std::string writeTextList<T>(const std::vector<T>&, std::string_view);             \
    template std::optional<textform::Parsed<T>> readText<T>(int, std::string_view);             \
    template std::optional<textform::Parsed<std::vector<T>>> readTextList<T>(std::string_view);
MESH_TEXT_FORMS(Mesh)
MESH_TEXT_FORMS(MeshUV)
MESH_TEXT_FORMS(GeomObject)
#undef MESH_TEXT_FORMS

}  // namespace mesh
