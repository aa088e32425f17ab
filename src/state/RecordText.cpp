/*
 * Implements the named show and read functions for the state's records by delegating to
 * util/TextForm through the Form specialisations in the header. Single records print at a caller's
 * precedence with an optional suffix, while lists and the two file formats use the default
 * precedence. Partial readers return the parsed value with the offset after it, or nothing. The
 * two whole-file readers go through readWholeOrReport.
 */
#include "state/RecordText.hpp"

namespace globalstate {

namespace {

// Prints the value and appends rest to the same string, so callers can chain further text without
// a second concatenation.
template <class T>
std::string shownThen(const T& value, int p, std::string_view rest) {
    std::string out = textform::shown(value, p);
    out.append(rest);
    return out;
}

}  // namespace

std::string showParamEvents(const ParamSet& events) { return textform::shown(events); }

// This is reached from loadParams' deferred closure, so its report appears at the cell's first
// read.
ParamSet readParamEvents(std::string_view text) { return textform::readWholeOrReport<ParamSet>(text); }

std::string showTargeted(const Targeted& frame, int p, std::string_view rest) { return shownThen(frame, p, rest); }

std::optional<textform::Parsed<Targeted>> readTargeted(std::string_view text, std::size_t pos, int p) {
    return textform::readPrefix<Targeted>(text, pos, p);
}

// Lists take no precedence argument because the list form is bracketed and needs none.
std::string showTargetedList(const std::vector<Targeted>& frames) { return textform::shown(frames); }

std::optional<textform::Parsed<std::vector<Targeted>>> readTargetedList(std::string_view text, std::size_t pos) {
    return textform::readPrefix<std::vector<Targeted>>(text, pos);
}

std::string showView(View view, int p, std::string_view rest) { return shownThen(view, p, rest); }

std::optional<textform::Parsed<View>> readView(std::string_view text, std::size_t pos, int p) {
    return textform::readPrefix<View>(text, pos, p);
}

std::string showViewList(const std::vector<View>& views) { return textform::shown(views); }

std::optional<textform::Parsed<std::vector<View>>> readViewList(std::string_view text, std::size_t pos) {
    return textform::readPrefix<std::vector<View>>(text, pos);
}

std::string showScene(const Scene& scene, int p, std::string_view rest) { return shownThen(scene, p, rest); }

std::optional<textform::Parsed<Scene>> readScene(std::string_view text, std::size_t pos, int p) {
    return textform::readPrefix<Scene>(text, pos, p);
}

std::string showSceneList(const std::vector<Scene>& scenes) { return textform::shown(scenes); }

std::optional<textform::Parsed<std::vector<Scene>>> readSceneList(std::string_view text, std::size_t pos) {
    return textform::readPrefix<std::vector<Scene>>(text, pos);
}

std::string showSceneStore(const SceneStore& store) { return textform::shown(store); }

SceneStore readSceneStore(std::string_view text) { return textform::readWholeOrReport<SceneStore>(text); }

}  // namespace globalstate
