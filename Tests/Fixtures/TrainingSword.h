// The hero's sword and a dummy actor in the "Training" world. The sword is
// an object of its own that his variables name, with the hand bones his
// routines hang it on once drawn; it starts hung at his side. The dummy is
// a box actor standing aside.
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
inline constexpr float kTrainingSwordSheath[3] = {-0.42f, 0.0f, 0.3f};
inline constexpr TrainingColour kTrainingSwordColour{0x00, 0xFF, 0x00};
inline constexpr TrainingColour kTrainingDummyColour{0xF0, 0xF0, 0x60};
// Where the dummy stands: aside, out of the ways the run tests walk him.
inline constexpr float kTrainingDummyX = 6.0f;
inline constexpr float kTrainingDummyY = -3.5f;

// The level key of the hero's bone object b.
uint32_t TrainingHeroBoneKey(uint32_t bone);

// Adds the sword and the dummy to the world, their files to the writer.
void AddTrainingSword(BigFileWriter& writer, UniverseWorld& world);
// How many files AddTrainingSword adds.
inline constexpr size_t kTrainingSwordFileCount = 6;
} // namespace fix
