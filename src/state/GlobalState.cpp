/*
 * Defines the process-wide cells, slots and slot arrays the header declares. Each one is a
 * function-local static built on the first call of its accessor, so no cell depends on the order
 * in which files are initialised. Three macros generate the accessors. Slot-array access is
 * bounds-checked against the error report. Pose records are packed into malloc'd blocks, and the
 * pose-array cell maps names to those blocks.
 */
#include "state/GlobalState.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "util/Failure.hpp"

namespace globalstate {

void checkArrayIndex(std::int64_t index, std::int64_t size) {
    if (index < 0 || index >= size) failure::errorReport("Error in array index");
}

// Reads and writes accept only indices 0..paramChannelCount - 1. The check runs before the cast to
// size_t, so a negative index never becomes a huge offset.
float SlotArray::read(std::int32_t index) const {
    checkArrayIndex(index, paramChannelCount);
    return values_[static_cast<std::size_t>(index)];
}

void SlotArray::write(std::int32_t index, float value) {
    checkArrayIndex(index, paramChannelCount);
    values_[static_cast<std::size_t>(index)] = value;
}

// Each cell is created on the first call and never destroyed.
using util::cell::NeverDestroyed;
#define TOVEN_VALUE_CELL(name, type, ...)                                \
    ValueCell<type>& name() {                                            \
        static NeverDestroyed<ValueCell<type>> cell(#name, __VA_ARGS__); \
        return *cell;                                                    \
    }
#define TOVEN_DEFERRED_CELL(name, type, ...)                          \
    DeferredCell<type>& name() {                                      \
        static NeverDestroyed<DeferredCell<type>> cell(__VA_ARGS__);  \
        return *cell;                                                 \
    }
#define TOVEN_SLOT(name, type)                                \
    SetOnceSlot<type>& name() {                               \
        static NeverDestroyed<SetOnceSlot<type>> slot(#name); \
        return *slot;                                         \
    }

namespace {
using Hatter = std::array<bool, 3>;

std::vector<std::int32_t> defaultNumberList() {
    std::vector<std::int32_t> list{0, 1};
    // Both bounds are inclusive, so 21 through 36 adds sixteen entries and the list holds eighteen
    // in all.
    for (std::int32_t n = 21; n <= 36; ++n) list.push_back(n);
    return list;
}
}  // namespace

TOVEN_VALUE_CELL(paramValuesCell, ParamValues, ParamValues{})
TOVEN_VALUE_CELL(editListCell, std::vector<EditPoint>, std::vector<EditPoint>{})
TOVEN_VALUE_CELL(numberListCell, std::vector<std::int32_t>, defaultNumberList())
TOVEN_VALUE_CELL(editNameCell, std::string, "dummy")
TOVEN_VALUE_CELL(playRangeCell, PlayRange, PlayRange{0.0f, 382.5f})
TOVEN_DEFERRED_CELL(paramSetCell, ParamSet, ParamSet{})
TOVEN_VALUE_CELL(pendingEventsCell, PendingEvents, PendingEvents{})

TOVEN_VALUE_CELL(spareFlagCell1, bool, false)
TOVEN_VALUE_CELL(spareFlagCell2, bool, false)
TOVEN_VALUE_CELL(spareFlagCell3, bool, true)
TOVEN_VALUE_CELL(spareFlagCell4, bool, false)
TOVEN_VALUE_CELL(currentViewCell, View, View::CamView)
TOVEN_VALUE_CELL(currentRenderingStyle, mesh::RenderingStyle, mesh::RenderingStyle::WithShadows)
TOVEN_VALUE_CELL(authoringFlagCell, bool, false)
TOVEN_VALUE_CELL(musicPauseFlagCell, bool, true)

TOVEN_SLOT(deformTexture, GLName)
TOVEN_SLOT(depthRenderbuffer, GLName)
TOVEN_SLOT(renderFramebuffer, GLName)
TOVEN_SLOT(noiseTexture, GLName)
TOVEN_SLOT(postTargetList, std::vector<GLName>)
TOVEN_SLOT(postTargetA, GLName)
TOVEN_SLOT(postTargetB, GLName)
TOVEN_SLOT(lightmapTexCell, GLName)
TOVEN_SLOT(lightmapFboCell, GLName)
SetOnceSlot<GLName>& lightmapTexCell2() { return lightmapFboCell(); }
TOVEN_SLOT(spareCell1, GLName)
TOVEN_SLOT(spareCell2, GLName)
TOVEN_SLOT(spareCell3, GLName)
TOVEN_SLOT(spareCell4, GLName)
TOVEN_SLOT(spareCell5, GLName)
TOVEN_SLOT(spareCell6, GLName)
TOVEN_SLOT(spareMapCell, SpareMap)

TOVEN_DEFERRED_CELL(sceneStoreCell, SceneStore, SceneStore{})
TOVEN_VALUE_CELL(sceneHatterCell, Hatter, Hatter{true, true, true})
TOVEN_VALUE_CELL(sceneCamCell, Targeted, defaultCamFrame)
TOVEN_VALUE_CELL(sceneUiviewCell, Targeted, defaultUiviewFrame)
TOVEN_VALUE_CELL(sceneLightCell, Targeted, defaultLightFrame)
TOVEN_VALUE_CELL(sceneLight2Cell, Targeted, defaultLight2Frame)
TOVEN_VALUE_CELL(sceneOjjTrafoCell, Targeted, defaultOjjTrafoFrame)
TOVEN_VALUE_CELL(sceneHatTrafoCell, Targeted, defaultHatTrafoFrame)
TOVEN_VALUE_CELL(sceneOjjektCell, std::string, defaultOjjekt)

SlotArray& playSlotArray() {
    static NeverDestroyed<SlotArray> array;
    return *array;
}

// This array is separate from playSlotArray. editParams snapshots this one, so zeroing or writing
// playback slots never changes the editor's values.
SlotArray& editSlotArray() {
    static NeverDestroyed<SlotArray> array;
    return *array;
}

using PoseArrays = std::map<std::string, const unsigned char*>;
TOVEN_VALUE_CELL(poseArraysCell, PoseArrays, PoseArrays{})

#undef TOVEN_VALUE_CELL
#undef TOVEN_DEFERRED_CELL
#undef TOVEN_SLOT

const ParamValues& readParamValues() { return paramValuesCell().read(); }

// Slot j is written before the last-index test, so start 5 writes 5, 6 and 7 and stops. A start
// above 7 or below 0 meets the index check on its first write.
void zeroPlaySlots(std::int32_t start) {
    for (std::int32_t j = start;; ++j) {
        playSlotArray().write(j, 0.0f);
        if (j == paramChannelCount - 1) break;
    }
}

void storePoseArray(const std::string& name, const std::vector<Pose>& records) {
    // The multiplication below is checked first, so a record count whose byte size would wrap
    // around size_t is reported instead of allocating a short block.
    if (records.size() > std::numeric_limits<std::size_t>::max() / poseRecordBytes)
        failure::errorReport("storePoseArray: too many pose records");
    std::size_t bytes = records.size() * poseRecordBytes;
    // malloc(0) may return a null pointer; keep every block addressable.
    auto* block = static_cast<unsigned char*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (block == nullptr) failure::errorReport("storePoseArray: out of memory");
    for (std::size_t k = 0; k < records.size(); ++k) {
        // Each record is twelve floats: the position at 0..2, then orientation row r at 3 + 3r ..
        // 5 + 3r. For example, row 1, column 2 lands at index 8.
        float packed[12];
        const Pose& pose = records[k];
        for (int c = 0; c < 3; ++c) packed[c] = pose.position[c];
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c) packed[3 + 3 * row + c] = pose.orientationRows[row][c];
        // Copying with memcpy into the byte block sidesteps alignment, and record k starts at byte
        // k * poseRecordBytes.
        std::memcpy(block + k * poseRecordBytes, packed, sizeof packed);
    }
    // The update builds a new map from a copy of the old one, and a name already present now
    // points to the new block.
    poseArraysCell().update([&](const auto& old) {
        auto next = old;
        next[name] = block;
        return next;
    });
}

const unsigned char* lookupPoseArray(const std::string& name) {
    const auto& arrays = poseArraysCell().read();
    auto it = arrays.find(name);
    if (it == arrays.end()) failure::errorReport("lookupPoseArray: no pose array named \"" + name + "\"");
    return it->second;
}

const std::string& lookupSpareMap(const std::string& name) {
    const auto& map = spareMapCell().read();
    auto it = map.find(name);
    if (it == map.end()) failure::errorReport("lookupSpareMap: no entry named \"" + name + "\"");
    return it->second;
}

}  // namespace globalstate
