// The mesh model: immutable index-ranged arrays and the records built over
// them. A record is rebuilt, never changed; an array keeps its elements in a
// shared, immutable store, so a rebuilt record shares every array it leaves
// as it was (copying a record copies handles, not elements).
//
// Invariants of a mesh (not checked when a record is built; the conversion
// into vertex arrays checks the ones its buffers depend on):
//  1. meshFaces, meshNormals and, when present, meshTFaces have one entry per
//     triangle, in the same triangle order;
//  2. every array of a mesh and of its texture-coordinate set starts at 0;
//  3. corner indices lie within the bounds of the array they index (checked
//     by arrayAt where they are used).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "util/Vectors.hpp"

namespace mesh {

using vectors::Mat3;
using vectors::Mat4;
using vectors::Vec3;
using vectors::Vec4;

[[noreturn]] void arrayIndexError();
[[noreturn]] void arrayShapeError(std::int32_t lower, std::int32_t upper, std::size_t elements);

// Elements of the indices lower .. upper (inclusive); none when upper < lower.
// Slot k holds the element of index lower + k.
template <class T>
class BoundedArray {
public:
    using value_type = T;

    // The empty array with bounds (0, -1).
    BoundedArray() : BoundedArray(0, -1, {}) {}

    // elements must hold exactly one element per index; anything else is a
    // fatal error (the array could not answer for its own bounds).
    BoundedArray(std::int32_t lower, std::int32_t upper, std::vector<T> elements)
        : lower_(lower), upper_(upper), elements_(std::make_shared<const std::vector<T>>(std::move(elements))) {
        std::int64_t n = upper >= lower ? std::int64_t{upper} - lower + 1 : 0;
        if (static_cast<std::uint64_t>(n) != elements_->size()) arrayShapeError(lower, upper, elements_->size());
    }

    // Bounds (0, n - 1).
    explicit BoundedArray(std::vector<T> elements)
        : lower_(0),
          upper_(lastIndexFor(elements.size())),
          elements_(std::make_shared<const std::vector<T>>(std::move(elements))) {}

    std::pair<std::int32_t, std::int32_t> bounds() const { return {lower_, upper_}; }
    std::int32_t lower() const { return lower_; }
    std::int32_t upper() const { return upper_; }
    std::size_t count() const { return elements_->size(); }

    // Slot k, 0 <= k < count(); unchecked.
    const T& slot(std::size_t k) const { return (*elements_)[k]; }
    const std::vector<T>& storage() const { return *elements_; }

    // Whether both arrays are the same array (not merely equal ones).
    bool sameArray(const BoundedArray& other) const {
        return elements_ == other.elements_ && lower_ == other.lower_ && upper_ == other.upper_;
    }

    friend bool operator==(const BoundedArray& a, const BoundedArray& b) {
        return a.lower_ == b.lower_ && a.upper_ == b.upper_ && *a.elements_ == *b.elements_;
    }

private:
    static std::int32_t lastIndexFor(std::size_t n) {
        if (n > std::size_t{INT32_MAX} + 1) arrayShapeError(0, INT32_MAX, n);
        return static_cast<std::int32_t>(static_cast<std::int64_t>(n) - 1);
    }

    std::int32_t lower_;
    std::int32_t upper_;
    std::shared_ptr<const std::vector<T>> elements_;
};

// The element of index i; outside the bounds an error report "Error in array
// index".
template <class T>
const T& arrayAt(const BoundedArray<T>& array, std::int32_t i) {
    std::int64_t offset = std::int64_t{i} - array.lower();
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= array.count()) arrayIndexError();
    return array.slot(static_cast<std::size_t>(offset));
}

// The elements of slots 0 .. n-1 of the storage, in slot order; empty when
// n <= 0 (and never more than the storage holds).
template <class T>
std::span<const T> arrayElements(std::int64_t n, const std::vector<T>& storage) {
    if (n <= 0) return {};
    std::size_t k = static_cast<std::uint64_t>(n) < storage.size() ? static_cast<std::size_t>(n) : storage.size();
    return std::span<const T>(storage.data(), k);
}

// A new array with the same bounds whose slot k holds f(slot k).
template <class T, class F>
auto mapArray(const BoundedArray<T>& array, F f) {
    using U = std::decay_t<decltype(f(array.slot(0)))>;
    std::vector<U> out;
    out.reserve(array.count());
    for (const T& x : array.storage()) out.push_back(f(x));
    return BoundedArray<U>(array.lower(), array.upper(), std::move(out));
}

// The corner indices of one triangle, in corner order.
using IndexTriple = std::array<std::int32_t, 3>;

// The normals of one triangle: the face normal and the three corner normals
// in corner order. Only the corner normals reach vertex arrays.
struct FaceNormals {
    Vec3 faceNormal{};
    std::array<Vec3, 3> cornerNormals{};

    friend bool operator==(const FaceNormals&, const FaceNormals&) = default;
};

// A texture-coordinate set: texture vertices (x = u, y = v; z is carried but
// unused) and, per triangle, the indices of its corners in meshTVertices.
struct MeshUV {
    BoundedArray<Vec3> meshTVertices;
    BoundedArray<IndexTriple> meshTFaces;

    friend bool operator==(const MeshUV&, const MeshUV&) = default;
};

// A triangle mesh: positions, per triangle its corner indices and normals,
// and an optional texture-coordinate set.
struct Mesh {
    BoundedArray<Vec3> meshVertices;
    BoundedArray<IndexTriple> meshFaces;
    BoundedArray<FaceNormals> meshNormals;
    std::optional<MeshUV> meshUVCoords;

    friend bool operator==(const Mesh&, const Mesh&) = default;
};

// A named mesh with its own transform (row-vector convention, translation in
// the fourth row).
struct GeomObject {
    std::string geomObj_name;
    Mat4 geomObj_trafo{1.0f};
    Mesh geomObj_mesh;

    friend bool operator==(const GeomObject&, const GeomObject&) = default;
};

}  // namespace mesh
