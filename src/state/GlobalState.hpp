// The program's process-wide cells. Each accessor returns the one cell of its
// name, created with its default on first use and never destroyed (SDL's
// audio thread may still run while static destructors would).
//
// The render-target slots hold bare GL object names; the start-up fills them
// once, in the order postTargetA, postTargetB, postTargetList, deformTexture,
// noiseTexture, renderFramebuffer, depthRenderbuffer. The two light-map
// targets (lightmapTexCell, lightmapTexCell2) are filled by the light-map
// renderer on its first use.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mesh/RenderingStyle.hpp"
#include "state/Cells.hpp"
#include "state/Records.hpp"

namespace globalstate {

using GLName = std::uint32_t;
using ParamValues = std::map<std::string, ParamBlock>;
using ParamSet = std::vector<ParamEvent>;
using PlayRange = std::pair<float, float>;  // (from beat, to beat)
using SceneStore = std::map<std::string, Scene>;
using SpareMap = std::map<std::string, std::string>;

// The events not yet fired: always a tail of the parameter set as it was at
// the last setPlayRange, held as the shared sequence and the index of its
// first pending event, so that moving on allocates nothing.
struct PendingEvents {
    std::shared_ptr<const ParamSet> events;
    std::size_t next = 0;
};

// Parameter playback and editing.
ValueCell<ParamValues>& paramValuesCell();
SlotArray& playSlotArray();
SlotArray& editSlotArray();
ValueCell<std::vector<EditPoint>>& editListCell();
ValueCell<std::vector<std::int32_t>>& numberListCell();  // 0, 1, 21..36
ValueCell<std::string>& editNameCell();                  // "dummy"
ValueCell<PlayRange>& playRangeCell();                   // (0, 382.5)
DeferredCell<ParamSet>& paramSetCell();  // may hold the parameter file unparsed
ValueCell<PendingEvents>& pendingEventsCell();

// Flags and view settings.
ValueCell<bool>& spareFlagCell1();  // false
ValueCell<bool>& spareFlagCell2();  // false
ValueCell<bool>& spareFlagCell3();  // true
ValueCell<bool>& spareFlagCell4();  // false
ValueCell<View>& currentViewCell();  // CamView
ValueCell<mesh::RenderingStyle>& currentRenderingStyle();  // WithShadows
ValueCell<bool>& authoringFlagCell();  // false
ValueCell<bool>& musicPauseFlagCell();  // true

// Render targets and shared textures.
SetOnceSlot<GLName>& deformTexture();
SetOnceSlot<GLName>& depthRenderbuffer();
SetOnceSlot<GLName>& renderFramebuffer();
SetOnceSlot<GLName>& noiseTexture();
SetOnceSlot<std::vector<GLName>>& postTargetList();  // postTargetA, postTargetB
SetOnceSlot<GLName>& postTargetA();
SetOnceSlot<GLName>& postTargetB();
SetOnceSlot<GLName>& lightmapTexCell();
SetOnceSlot<GLName>& lightmapFboCell();
// The light map's second target: the same slot as lightmapFboCell.
SetOnceSlot<GLName>& lightmapTexCell2();
SetOnceSlot<GLName>& spareCell1();
SetOnceSlot<GLName>& spareCell2();
SetOnceSlot<GLName>& spareCell3();
SetOnceSlot<GLName>& spareCell4();
SetOnceSlot<GLName>& spareCell5();
SetOnceSlot<GLName>& spareCell6();
SetOnceSlot<SpareMap>& spareMapCell();

// Scenes: the store and the eight fields of the current scene.
DeferredCell<SceneStore>& sceneStoreCell();  // may hold the store file unparsed
ValueCell<std::array<bool, 3>>& sceneHatterCell();
ValueCell<Targeted>& sceneCamCell();
ValueCell<Targeted>& sceneUiviewCell();
ValueCell<Targeted>& sceneLightCell();
ValueCell<Targeted>& sceneLight2Cell();
ValueCell<Targeted>& sceneOjjTrafoCell();
ValueCell<Targeted>& sceneHatTrafoCell();
ValueCell<std::string>& sceneOjjektCell();

// Pose arrays: name -> address of a block of packed pose records.
ValueCell<std::map<std::string, const unsigned char*>>& poseArraysCell();

// The parameter values map.
const ParamValues& readParamValues();

// Writes 0.0 into slots start, start + 1, ..., 7 of playSlotArray. A start
// outside 0..7 fails with "Error in array index" and writes nothing.
void zeroPlaySlots(std::int32_t start);

// Copies the records into a new block of 48 bytes per record (position x, y,
// z, then the orientation's rows) and enters its address under the name,
// replacing an earlier block of that name. Blocks are never freed.
void storePoseArray(const std::string& name, const std::vector<Pose>& records);

// The block stored under the name; a missing name is an error report.
const unsigned char* lookupPoseArray(const std::string& name);

// The entry of spareMapCell under the name; a missing name is an error
// report (and the slot, never filled, fails as an unfilled read).
const std::string& lookupSpareMap(const std::string& name);

}  // namespace globalstate
