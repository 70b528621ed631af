// The companion in the "Training" world: her body with a skeleton of her
// own that plays the hero's actions and her step climbs (its idle, walk and runs carry her
// along her sight), and the places of the five objects that ask things of
// her. She finds her ways on the world's grid (TrainingGrid.h).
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
inline constexpr TrainingColour kTrainingCompanionColour{0xF0, 0xA0, 0x90};
// The tile under the first side object, the one farthest from her start.
inline constexpr TrainingColour kTrainingFarSideColour{0x80, 0xF0, 0xF0};
// Where she stands when the world loads: to the hero's left.
inline constexpr float kTrainingCompanionX = -3.0f;

// Where the side objects stand on the floor, the first the farthest right.
std::array<float, 3> TrainingSideObjectPlace(uint32_t i);

// Gives her object its animation (the hero's kit, a skeleton group of her
// own) and his body's zones and dynamics, and adds the group and the zones. Her visual becomes bone 0's; bones 2, 7 and 9
// show the mark (the objects an area hides), the other bones the joint.
void AddTrainingCompanionAnimation(BigFileWriter& writer, UniverseFiles& universe, GaoFile& her, const GaoVisual& joint,
                                   const GaoVisual& mark);
} // namespace fix
