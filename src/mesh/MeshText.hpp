// The text form of the mesh records, in record syntax over util/TextForm (the
// general rules of tokens, numbers, strings and precedence are there):
//
//   Mesh {meshVertices = array (0,2) [(0,Vec3 0.0 0.0 0.0),(1,Vec3 1.0 0.0 0.0),...],
//         meshFaces = array (0,0) [(0,(0,1,2))],
//         meshNormals = array (0,0) [(0,(Vec3 0.0 0.0 1.0,(Vec3 ...,Vec3 ...,Vec3 ...)))],
//         meshUVCoords = Nothing}          (all on one line)
//   MeshUV {meshTVertices = array ..., meshTFaces = array ...}
//   GeomObject {geomObj_name = "box", geomObj_trafo = Mat4 (Vec4 1.0 0.0 0.0 0.0) (Vec4 ...) ...,
//               geomObj_mesh = Mesh {...}}
//
// A bounded array is "array (lower,upper) [(index,element),...]" with one
// association per index in increasing order; an index triple "(a,b,c)", the
// normals of a face "(face,(corner,corner,corner))", the texture set
// "Nothing" or "Just (MeshUV {...})".
//
// Reading an array takes its associations in any order (a later one for an
// index replaces an earlier one) and builds the array only from what the text
// holds, never by its bounds alone. An array that cannot be built is reported
// only once the record (or list) around it has read: an association outside
// the bounds with the error report "Error in array index", otherwise an index
// left without one with "(Array.!): undefined array element"; of several such
// arrays, the first in the text. A text that gives no reading for another
// reason (a misspelt later field, a stray token) gives no message, like
// anything else that does not match.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "mesh/Records.hpp"
#include "util/TextForm.hpp"

namespace mesh {

[[noreturn]] void undefinedElementError();

// The array of the given bounds from its associations, the last association
// of an index winning. None when they make no array, with the failure that
// building it raises in fault: arrayIndexError when an association lies
// outside the bounds, otherwise undefinedElementError when an index inside
// them has none.
template <class T>
std::optional<BoundedArray<T>> arrayFromAssociations(std::int32_t lower, std::int32_t upper,
                                                     std::vector<std::pair<std::int32_t, T>> associations,
                                                     textform::DeferredFailure& fault) {
    for (const auto& a : associations)
        if (a.first < lower || a.first > upper) {
            fault = arrayIndexError;
            return std::nullopt;
        }
    auto byIndex = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(associations.begin(), associations.end(), byIndex))
        std::stable_sort(associations.begin(), associations.end(), byIndex);
    std::vector<T> elements;
    elements.reserve(associations.size());
    for (std::size_t i = 0; i < associations.size(); ++i)
        if (i + 1 == associations.size() || associations[i + 1].first != associations[i].first)
            elements.push_back(std::move(associations[i].second));
    const std::int64_t n = upper >= lower ? std::int64_t{upper} - lower + 1 : 0;
    if (static_cast<std::uint64_t>(n) != elements.size()) {
        fault = undefinedElementError;
        return std::nullopt;
    }
    return BoundedArray<T>(lower, upper, std::move(elements));
}

}  // namespace mesh

template <class T>
struct textform::Form<mesh::BoundedArray<T>> {
    static void show(std::string& out, const mesh::BoundedArray<T>& a, int prec) {
        if (prec >= argumentPrecedence) out.push_back('(');
        out.append("array ");
        showTuple(out, a.lower(), a.upper());
        out.append(" [");
        std::int64_t index = a.lower();
        for (std::size_t k = 0; k < a.count(); ++k, ++index) {
            if (k > 0) out.push_back(',');
            out.push_back('(');
            showInteger(out, index, 0);
            out.push_back(',');
            textform::show(out, a.slot(k), 0);
            out.push_back(')');
        }
        out.push_back(']');
        if (prec >= argumentPrecedence) out.push_back(')');
    }
    static bool read(Reader& in, int prec, mesh::BoundedArray<T>& a) {
        return parens(in, prec, [&](int p) {
            std::pair<std::int32_t, std::int32_t> bounds;
            std::vector<std::pair<std::int32_t, T>> associations;
            if (p > argumentPrecedence - 1 || !in.identifier("array") || !textform::read(in, argumentPrecedence, bounds) ||
                !textform::read(in, argumentPrecedence, associations))
                return false;
            DeferredFailure fault = nullptr;
            auto built = mesh::arrayFromAssociations(bounds.first, bounds.second, std::move(associations), fault);
            // An array that cannot be built reads as an empty one; the reading
            // raises its failure only if the whole text reads.
            if (built) {
                a = std::move(*built);
            } else {
                a = mesh::BoundedArray<T>();
                in.defer(fault);
            }
            return true;
        });
    }
};

template <>
struct textform::Form<mesh::FaceNormals> {
    static void show(std::string& out, const mesh::FaceNormals& n, int) {
        showTuple(out, n.faceNormal, n.cornerNormals);
    }
    static bool read(Reader& in, int prec, mesh::FaceNormals& n) {
        return readTuple(in, prec, n.faceNormal, n.cornerNormals);
    }
};

template <>
struct textform::Form<mesh::MeshUV> : textform::RecordForm<mesh::MeshUV> {
    static constexpr std::string_view name = "MeshUV";
    static auto fields(auto& uv) {
        return std::tuple{field("meshTVertices", uv.meshTVertices), field("meshTFaces", uv.meshTFaces)};
    }
};

template <>
struct textform::Form<mesh::Mesh> : textform::RecordForm<mesh::Mesh> {
    static constexpr std::string_view name = "Mesh";
    static auto fields(auto& m) {
        return std::tuple{field("meshVertices", m.meshVertices), field("meshFaces", m.meshFaces),
                          field("meshNormals", m.meshNormals), field("meshUVCoords", m.meshUVCoords)};
    }
};

template <>
struct textform::Form<mesh::GeomObject> : textform::RecordForm<mesh::GeomObject> {
    static constexpr std::string_view name = "GeomObject";
    static auto fields(auto& g) {
        return std::tuple{field("geomObj_name", g.geomObj_name), field("geomObj_trafo", g.geomObj_trafo),
                          field("geomObj_mesh", g.geomObj_mesh)};
    }
};

namespace mesh {

template <class T>
concept MeshRecord = std::same_as<T, Mesh> || std::same_as<T, MeshUV> || std::same_as<T, GeomObject>;

// The text of the record at precedence d (in parentheses when d >= 11),
// followed by rest; toText at precedence 0 without rest.
template <MeshRecord T>
std::string writeText(const T& value, int d, std::string_view rest = {});
template <MeshRecord T>
std::string toText(const T& value);
// "[", the records at precedence 0 separated by ",", "]", then rest.
template <MeshRecord T>
std::string writeTextList(const std::vector<T>& values, std::string_view rest = {});

// The record (a list of records) read from the start of the text at
// precedence d, with the offset just after it (the remaining text is
// text.substr(end)); none when the text does not begin with one. The form
// has no ambiguity, so there is never more than one reading. A reading with
// an array that cannot be built raises that array's report instead.
template <MeshRecord T>
std::optional<textform::Parsed<T>> readText(int d, std::string_view text);
template <MeshRecord T>
std::optional<textform::Parsed<std::vector<T>>> readTextList(std::string_view text);

}  // namespace mesh
