// The hero's sword and a dummy to strike in the "Training" world. The sword
// is an object of its own that his routines hang on his bones: on his back
// (bone 18) while sheathed, in his hand once drawn. The dummy is a box actor
// standing a sword's reach in front of him.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingSword = 0x0E01B000;
inline constexpr uint32_t kTrainingDummy = 0x0E01B001;
// The bones his hands hold things by (right, left).
inline constexpr uint32_t kTrainingSwordHandBones[2] = {12, 11};
// Where it hangs sheathed, from his feet: at his side, hilt at the hip.
inline constexpr float kTrainingSwordSheath[3] = {0.42f, 0.0f, 0.3f};
inline constexpr TrainingColour kTrainingSwordColour{0x10, 0xF0, 0x10};
inline constexpr TrainingColour kTrainingDummyColour{0xF0, 0xF0, 0x60};
// Where the dummy stands: in front of the hero, a little to his right.
inline constexpr float kTrainingDummyX = 0.6f;
inline constexpr float kTrainingDummyY = -7.1f;

// The level key of the hero's bone object b.
uint32_t TrainingHeroBoneKey(uint32_t bone);

// Adds the sword and the dummy to the world, their files to the writer.
void AddTrainingSword(BigFileWriter& writer, UniverseWorld& world);
// How many files AddTrainingSword adds.
inline constexpr size_t kTrainingSwordFileCount = 6;
} // namespace fix
