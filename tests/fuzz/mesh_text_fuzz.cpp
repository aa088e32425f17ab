// Feeds arbitrary text to the mesh records' text readers (meshes, texture
// sets, objects and lists of them). A reader must refuse, read, or raise one
// of the two array reports; whatever it reads must print, and the printed
// text must read back to a value that prints the same (the printer is exact,
// so equal texts mean equal values, NaN aside). Anything else is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/MeshText.hpp"
#include "util/Failure.hpp"

namespace {

bool arrayReport(const failure::ErrorReport& report) {
    const std::string_view message = report.what();
    return message == "Error in array index" || message == "(Array.!): undefined array element";
}

template <class T>
void checkRoundTrip(const T& value, int prec) {
    const std::string printed = textform::shown(value, prec);
    auto again = textform::readPrefix<T>(printed, 0, prec);
    if (!again || again->end != printed.size()) std::abort();
    if (textform::shown(again->value, prec) != printed) std::abort();
}

template <class T, class Read>
void check(Read read, int prec) {
    try {
        auto got = read();
        if (got) checkRoundTrip(got->value, prec);
    } catch (const failure::ErrorReport& report) {
        if (!arrayReport(report)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    for (int prec : {0, 11}) {
        check<mesh::Mesh>([&] { return mesh::readText<mesh::Mesh>(prec, text); }, prec);
        check<mesh::MeshUV>([&] { return mesh::readText<mesh::MeshUV>(prec, text); }, prec);
        check<mesh::GeomObject>([&] { return mesh::readText<mesh::GeomObject>(prec, text); }, prec);
    }
    check<std::vector<mesh::MeshUV>>([&] { return mesh::readTextList<mesh::MeshUV>(text); }, 0);
    check<std::vector<mesh::GeomObject>>([&] { return mesh::readTextList<mesh::GeomObject>(text); }, 0);
    return 0;
}
