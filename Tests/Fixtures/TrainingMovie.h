// The movie corner of the "Training" world: a floor of its own beyond the
// main floor's far corner (x 8, y -1), and on it a sector that tells a
// movie trigger to play when the hero walks in, once.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingMovieFloor = 0x0E036000;
inline constexpr uint32_t kTrainingMovieSector = 0x0E036010;
inline constexpr uint32_t kTrainingMovieTrigger = 0x0E036011;
inline constexpr uint32_t kTrainingMovieSectorOwner = 0x0E036012;

// The floor: x 8..20, y -1..9, its top level with the main floor's.
inline constexpr std::array<float, 3> kTrainingMovieFloorCentre{14.0f, 4.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingMovieFloorHalf{6.0f, 5.0f, 0.5f};
inline constexpr TrainingColour kTrainingMovieFloorColour{0x60, 0x70, 0x88};
// The sector, a step in from the corner where the main floor, the yard
// behind the start and the light-beam room's floor meet: the straight way
// from the hero's start crosses it.
inline constexpr std::array<float, 3> kTrainingMovieSectorCentre{9.6f, 0.6f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingMovieSectorHalf{1.0f, 1.0f, 1.0f};
// The movie: a sight (kind 0) numbered 11, the file "Video/Vis_011.int",
// which the sample writes as a copy of its loading movie.
inline constexpr int32_t kTrainingMovieKind = 0;
inline constexpr int32_t kTrainingMovieGroup = 1;
inline constexpr int32_t kTrainingMovieUnit = 1;
inline constexpr const char* kTrainingMovieFile = "Vis_011.int";
inline constexpr size_t kTrainingMovieFileCount = 5;

// Adds the floor (its look and its collision box of the material given),
// its files under keys of its own, and gives the movie trigger, when the
// scripts made it, a message box.
void AddTrainingMovie(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material);
} // namespace fix
