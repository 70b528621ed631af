// The companion in the "Training" world: her body with a skeleton of her
// own that plays the hero's action kit (its idle, walk and runs carry her
// along her sight), the navigation grid over the floor she finds her ways
// on (a ladder and a gap cell at its back), and the places of the five
// objects that ask things of her.
#pragma once

#include "BigFileWriter.h"
#include "GaoWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingCompanion = 0x0E00A0E0;
inline constexpr uint32_t kTrainingSideModel = 0x0E00A0E8;
// The five side objects' level keys follow the model's.
inline constexpr uint32_t kTrainingSideObjects = kTrainingSideModel + 1;
inline constexpr uint32_t kTrainingSideObjectCount = 5;
inline constexpr TrainingColour kTrainingCompanionColour{0x20, 0xB0, 0xB0};
// Where she stands when the world loads: to the hero's left.
inline constexpr float kTrainingCompanionX = -3.0f;

// The grid's cells: 16 x 16 of one unit over the floor, every cell free but
// a ladder's two sides (costs 2 and 4) and a gap cell (16) at the back.
inline constexpr float kTrainingGridX = -8.0f;
inline constexpr float kTrainingGridY = -17.0f;

// Where the side objects stand on the floor, the first the farthest right.
std::array<float, 3> TrainingSideObjectPlace(uint32_t i);

// Gives her object its animation (the hero's kit, a skeleton group of her
// own) and adds the group. Her visual becomes bone 0's; the other bones show
// the joint's.
void AddTrainingCompanionAnimation(UniverseFiles& universe, GaoFile& her, const GaoVisual& joint);
// The grid set, grid and cell files, named by the world.
void AddTrainingGrid(BigFileWriter& writer, WowFile& world);
// How many files AddTrainingGrid adds.
size_t TrainingGridFileCount();
} // namespace fix
