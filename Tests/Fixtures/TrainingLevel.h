// The level objects of the "Training" world: the IO manager, the
// pulse-request object, a rewind trigger, and a test area script with its
// sector and its block. The hero walking forward from his start crosses the
// area's sector, which switches the area's event 0 on (its voice line, the
// first time only) and runs its run event 0 (the block, hidden until then,
// shows).
#pragma once

#include "SampleTraining.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kTrainingArea = 0x0E00A0C1;
inline constexpr uint32_t kTrainingAreaBlock = 0x0E00A0C2;
inline constexpr uint32_t kTrainingAreaSector = 0x0E00A0C3;
inline constexpr uint32_t kTrainingRewindTrigger = 0x0E00A0C4;

// The area's sector on the floor straight ahead of the hero, from 0.3 m to
// 0.9 m in front of him: walking forward he crosses it, walking back he
// enters it again from its far side.
inline constexpr float kTrainingAreaSectorNear = 0.3f;
inline constexpr float kTrainingAreaSectorFar = 0.9f;
inline constexpr std::array<float, 3> kTrainingAreaSectorCentre{
    0.0f, kTrainingHeroY - (kTrainingAreaSectorNear + kTrainingAreaSectorFar) / 2.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingAreaSectorHalf{0.8f, (kTrainingAreaSectorFar - kTrainingAreaSectorNear) / 2.0f,
                                                             1.0f};

// The block, to the right of his path and beyond the sector; cyan.
inline constexpr std::array<float, 3> kTrainingAreaBlockCentre{-1.6f, -11.0f, kTrainingFloorZ + 0.4f};
inline constexpr std::array<float, 3> kTrainingAreaBlockHalf{0.4f, 0.4f, 0.4f};
inline constexpr TrainingColour kTrainingAreaBlockColour{0x20, 0xE0, 0xE0};

// The scripts of the level objects (made where the script models are known:
// the sample data tool).
std::vector<TrainingScript> TrainingLevelScripts();
} // namespace fix
