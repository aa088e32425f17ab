// Feeds arbitrary text to every text-form reader: colours, parameter events,
// orbit frames, views, scenes, the scene store, waves and the engine's own
// forms. A reader must refuse or read; whatever it reads must print, and the
// printed text must read back to a value that prints the same (the printer
// is exact, so equal texts mean equal values, NaN aside). Anything else is a
// finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "state/RecordText.hpp"
#include "state/Recording.hpp"
#include "util/ColorSpaces.hpp"
#include "util/Failure.hpp"
#include "util/TextForm.hpp"

namespace {

template <class T>
void checkRoundTrip(const T& value, int prec) {
    const std::string printed = textform::shown(value, prec);
    std::optional<textform::Parsed<T>> again = textform::readPrefix<T>(printed, 0, prec);
    if (!again || again->end != printed.size()) std::abort();
    if (textform::shown(again->value, prec) != printed) std::abort();
    if (!textform::readWhole<T>(printed).value) std::abort();
}

// Reads a T from the start of the text (and from an offset into it) at two
// precedences.
template <class T>
void checkPrefix(std::string_view text, std::size_t offset) {
    for (int prec : {0, 11}) {
        for (std::size_t from : {std::size_t{0}, offset}) {
            std::optional<textform::Parsed<T>> got = textform::readPrefix<T>(text, from, prec);
            if (!got) continue;
            if (got->end <= from || got->end > text.size()) std::abort();
            checkRoundTrip(got->value, prec);
        }
    }
}

template <class T, class F>
void checkWhole(std::string_view text, F reader) {
    T value;
    try {
        value = reader(text);
    } catch (const failure::ErrorReport& report) {
        if (std::string_view(report.what()) != textform::noReadingMessage) std::abort();
        return;
    }
    checkRoundTrip(value, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    const std::size_t offset = size > 0 ? bytes[0] % (size + 1) : 0;

    using namespace data::colorspaces;
    checkPrefix<RGB>(text, offset);
    checkPrefix<HSL>(text, offset);
    checkPrefix<std::vector<HSV>>(text, offset);
    checkPrefix<globalstate::Targeted>(text, offset);
    checkPrefix<std::vector<globalstate::View>>(text, offset);
    checkPrefix<globalstate::Scene>(text, offset);
    checkPrefix<recording::Wave>(text, offset);
    checkPrefix<std::vector<recording::Wave>>(text, offset);
    checkPrefix<std::string>(text, offset);
    checkPrefix<std::vector<float>>(text, offset);
    checkPrefix<std::vector<std::int32_t>>(text, offset);
    checkPrefix<std::optional<vectors::Mat4>>(text, offset);
    checkWhole<globalstate::ParamSet>(text, globalstate::readParamEvents);
    checkWhole<globalstate::SceneStore>(text, globalstate::readSceneStore);
    return 0;
}
