// A generic enemy in the "Training" world: a SornMan stand-in in front of
// the hero and to his right, placed directly (no spawner brings it). Its
// script makes it a scripted volume (TrainingScript); this gives it its
// look, a box of a colour of its own standing on the floor.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kTrainingSornMan = 0x0E01E000;
inline constexpr std::array<float, 3> kTrainingSornManAt{5.0f, -13.0f, kTrainingFloorZ};
inline constexpr TrainingColour kTrainingSornManColour{0x70, 0x10, 0xA0};

// Gives the world's object of that key (a scripted volume) its look.
void AddTrainingSornMan(BigFileWriter& writer, UniverseWorld& world);
// How many files AddTrainingSornMan adds for the scripts given.
size_t TrainingSornManFileCount(const std::vector<TrainingScript>& scripts);
} // namespace fix
