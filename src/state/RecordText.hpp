// The text forms of the global state's records, as the parameter file and
// the scene store hold them (the general rules are those of util/TextForm):
//
//   parameter set   [(0.0,False,"size",0,1.5),(16.0,True,"dummy",7,-0.25)]
//                   an event is the tuple (beat,recorded,name,slot,value)
//   point edits     [(0,16.0,0.5),(3,17.5,-1.25)], each (slot,beat,value)
//   orbit frame     Targeted {targeted_rot = Vec2 0.0 (-0.65), targeted_dist = 3.0,
//                   targeted_tgt = Vec3 0.0 0.0 0.0, targeted_roll = 0.0, targeted_fov = 50.0}
//   view            UIView | CamView (never parenthesised)
//   scene           Scene {scene_hatter = (True,True,True), scene_cam = Targeted {...}, ...,
//                   scene_ojjekt = "ponek01"}
//   scene store     fromList [("name",Scene {...}),...] in ascending name order
//
// Every text is one line of printable ASCII. Printing never fails. The
// partial readers give none for text that does not match; the whole-text
// readers of the two files raise the error report of textform::readWhole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "state/GlobalState.hpp"
#include "state/Records.hpp"
#include "util/TextForm.hpp"

template <>
struct textform::Form<globalstate::ParamEvent> {
    static void show(std::string& out, const globalstate::ParamEvent& e, int) {
        showTuple(out, e.beat, e.recorded, e.name, e.slot, e.value);
    }
    static bool read(Reader& in, int prec, globalstate::ParamEvent& e) {
        return readTuple(in, prec, e.beat, e.recorded, e.name, e.slot, e.value);
    }
};

template <>
struct textform::Form<globalstate::EditPoint> {
    static void show(std::string& out, const globalstate::EditPoint& p, int) {
        showTuple(out, p.slot, p.beat, p.value);
    }
    static bool read(Reader& in, int prec, globalstate::EditPoint& p) {
        return readTuple(in, prec, p.slot, p.beat, p.value);
    }
};

template <>
struct textform::Form<globalstate::Targeted> : textform::RecordForm<globalstate::Targeted> {
    static constexpr std::string_view name = "Targeted";
    static auto fields(auto& t) {
        return std::tuple{field("targeted_rot", t.targeted_rot), field("targeted_dist", t.targeted_dist),
                          field("targeted_tgt", t.targeted_tgt), field("targeted_roll", t.targeted_roll),
                          field("targeted_fov", t.targeted_fov)};
    }
};

template <>
struct textform::Form<globalstate::View> {
    static constexpr std::pair<std::string_view, globalstate::View> names[] = {
        {"UIView", globalstate::View::UIView}, {"CamView", globalstate::View::CamView}};
    static void show(std::string& out, globalstate::View v, int) { showName(out, names, v); }
    static bool read(Reader& in, int prec, globalstate::View& v) { return readName(in, prec, names, v); }
};

template <>
struct textform::Form<globalstate::Scene> : textform::RecordForm<globalstate::Scene> {
    static constexpr std::string_view name = "Scene";
    static auto fields(auto& s) {
        return std::tuple{field("scene_hatter", s.scene_hatter),       field("scene_cam", s.scene_cam),
                          field("scene_uiview", s.scene_uiview),       field("scene_light", s.scene_light),
                          field("scene_light2", s.scene_light2),       field("scene_ojj_trafo", s.scene_ojj_trafo),
                          field("scene_hat_trafo", s.scene_hat_trafo), field("scene_ojjekt", s.scene_ojjekt)};
    }
};

namespace globalstate {

// The parameter set as one line, and back; a text that is not exactly one
// sequence raises the no-reading error report.
std::string showParamEvents(const ParamSet& events);
ParamSet readParamEvents(std::string_view text);

// Orbit frames and views: the text at precedence p followed by rest, and the
// value read from the text at offset pos with the offset just after it.
std::string showTargeted(const Targeted& frame, int p = 0, std::string_view rest = {});
std::optional<textform::Parsed<Targeted>> readTargeted(std::string_view text, std::size_t pos = 0, int p = 0);
std::string showTargetedList(const std::vector<Targeted>& frames);
std::optional<textform::Parsed<std::vector<Targeted>>> readTargetedList(std::string_view text,
                                                                        std::size_t pos = 0);

std::string showView(View view, int p = 0, std::string_view rest = {});
std::optional<textform::Parsed<View>> readView(std::string_view text, std::size_t pos = 0, int p = 0);
std::string showViewList(const std::vector<View>& views);
std::optional<textform::Parsed<std::vector<View>>> readViewList(std::string_view text, std::size_t pos = 0);

// Scenes and sequences of scenes, likewise.
std::string showScene(const Scene& scene, int p = 0, std::string_view rest = {});
std::optional<textform::Parsed<Scene>> readScene(std::string_view text, std::size_t pos = 0, int p = 0);
std::string showSceneList(const std::vector<Scene>& scenes);
std::optional<textform::Parsed<std::vector<Scene>>> readSceneList(std::string_view text, std::size_t pos = 0);

// The store as the store file holds it ("fromList [...]", never
// parenthesised), and back; a text that is not exactly one store raises the
// no-reading error report and gives no partial store. A name given twice
// keeps its last scene.
std::string showSceneStore(const SceneStore& store);
SceneStore readSceneStore(std::string_view text);

}  // namespace globalstate
