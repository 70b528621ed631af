// The rewind yard of the "Training" world, behind the hero's start: a floor
// of its own, a power font that fills his rewind charges while he stands in
// it, and past it a death trap on the floor. Both show as thin coloured patches over their volumes.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingRewindFloor = 0x0E037100;
inline constexpr uint32_t kTrainingRewindTrapPatch = 0x0E037110;
inline constexpr uint32_t kTrainingRewindFontPatch = 0x0E037120;
// The script volumes.
inline constexpr uint32_t kTrainingRewindTrap = 0x0E037010;
inline constexpr uint32_t kTrainingRewindFont = 0x0E037011;
inline constexpr uint32_t kTrainingRewindTrapOwner = 0x0E037020;
// A death trap under every floor of the level and of the worlds listed over
// it: whoever falls off an edge dies in it on the way down, and the death
// and its rewind take over from there. Its top lies well below the lowest
// floor (the pits about 6 m down), its foot above the depth at which a
// falling hero is given up.
inline constexpr uint32_t kTrainingFallTrap = 0x0E037012;
inline constexpr uint32_t kTrainingFallTrapOwner = 0x0E037021;
inline constexpr std::array<float, 3> kTrainingFallTrapCentre{0.0f, 0.0f, -105.0f};
inline constexpr std::array<float, 3> kTrainingFallTrapHalf{2000.0f, 2000.0f, 75.0f};

// The yard's floor joins the main floor's edge at y = -1, its top at the
// same height.
inline constexpr std::array<float, 3> kTrainingRewindFloorCentre{0.0f, 4.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingRewindFloorHalf{8.0f, 5.0f, 0.5f};
// The font and the trap lie on the circle the hero runs holding D from his
// start: the font where he comes round into the yard, the trap a quarter
// further on.
inline constexpr std::array<float, 3> kTrainingRewindFontCentre{-6.9f, 0.6f, kTrainingFloorZ + 0.5f};
inline constexpr std::array<float, 3> kTrainingRewindFontHalf{1.0f, 1.2f, 1.0f};
inline constexpr std::array<float, 3> kTrainingRewindTrapCentre{0.0f, 6.6f, kTrainingFloorZ + 0.5f};
inline constexpr std::array<float, 3> kTrainingRewindTrapHalf{1.5f, 1.0f, 1.0f};
inline constexpr TrainingColour kTrainingRewindFloorColour{0x68, 0x68, 0x78};
inline constexpr TrainingColour kTrainingRewindTrapColour{0xB0, 0x10, 0x60};
inline constexpr TrainingColour kTrainingRewindFontColour{0x10, 0x80, 0x70};
// The floor's five files and the two patches' three each.
inline constexpr size_t kTrainingRewindFileCount = 5 + 2 * 3;

// Adds the floor (its collision box of the material given) and the two
// patches to the world, their files under keys of their own.
void AddTrainingRewind(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial);
} // namespace fix
