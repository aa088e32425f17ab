// The plain records of the global state: parameter events, orbit frames,
// scenes, vertex buffers, the editor's point edits and pose records. Each is
// built from its fields in declaration order (Targeted{rot, dist, tgt, roll,
// fov}, Scene{hatter, cam, uiview, light, light2, ojj_trafo, hat_trafo,
// ojjekt}, VBO{buffer, count, stride}).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "state/Cells.hpp"
#include "util/Vectors.hpp"

namespace globalstate {

// One change of the parameter set: once the beat clock reaches `beat`, `value`
// is written into slot `slot` (valid 0..7) of the parameter `name`.
// `recorded` marks events made by the parameter editor; playback ignores it.
struct ParamEvent {
    float beat = 0.0f;
    bool recorded = false;
    std::string name;
    std::int32_t slot = 0;
    float value = 0.0f;

    bool operator==(const ParamEvent&) const = default;
};

// A parameter's values: the slot count (always paramChannelCount) and the
// slot array, shared by every holder of the block so that later writes are
// seen by all of them.
struct ParamBlock {
    std::int32_t count = paramChannelCount;
    std::shared_ptr<SlotArray> values;
};

// An orbit frame: two angles, a distance, a target point, a roll and a field
// of view (see state/Orbit.hpp for how they are read).
struct Targeted {
    vectors::Vec2 targeted_rot{0.0f, 0.0f};
    float targeted_dist = 0.0f;
    vectors::Vec3 targeted_tgt{0.0f, 0.0f, 0.0f};
    float targeted_roll = 0.0f;
    float targeted_fov = 0.0f;

    bool operator==(const Targeted&) const = default;
};

struct Scene {
    std::array<bool, 3> scene_hatter{true, true, true};
    Targeted scene_cam;
    Targeted scene_uiview;
    Targeted scene_light;
    Targeted scene_light2;
    Targeted scene_ojj_trafo;
    Targeted scene_hat_trafo;
    std::string scene_ojjekt;

    bool operator==(const Scene&) const = default;
};

enum class View { UIView, CamView };

// A vertex buffer with what it holds: the GL buffer name, the vertex count
// and the bytes per vertex. Nothing makes one yet; it has no text form.
struct VBO {
    std::uint32_t vbo_buffer = 0;
    std::int32_t vbo_count = 0;
    std::int32_t vbo_stride = 0;

    bool operator==(const VBO&) const = default;
};

// The fields of the default scene.
inline const Targeted defaultCamFrame{{0.0f, 0.0f}, 5.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 35.0f};
inline const Targeted defaultUiviewFrame{{0.0f, -0.65f}, 3.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 50.0f};
inline const Targeted defaultLightFrame{{0.2f, -0.2f}, 5.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 30.0f};
inline const Targeted defaultLight2Frame{{-0.2f, -0.2f}, 5.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 30.0f};
inline const Targeted defaultOjjTrafoFrame{{0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f};
inline const Targeted defaultHatTrafoFrame{{0.0f, 0.0f}, 1.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f};
inline const std::string defaultOjjekt = "ponek01";

// One point edit of the parameter editor.
struct EditPoint {
    std::int32_t slot = 0;
    float beat = 0.0f;
    float value = 0.0f;

    bool operator==(const EditPoint&) const = default;
};

// A position and an orientation (the matrix's rows), stored as 12 packed
// floats: 48 bytes per record.
struct Pose {
    vectors::Vec3 position{0.0f};
    std::array<vectors::Vec3, 3> orientationRows{};
};

constexpr std::size_t poseRecordBytes = 48;

}  // namespace globalstate
