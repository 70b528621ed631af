// The cinematic of the "Training" world: a sector behind the far wall's
// left end that arms a cinematic camera trigger, whose target is a
// scripted path. The path's event track carries it (and with it the
// camera) over three waypoints above the room, looking down the room.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kTrainingCinematicSector = 0x0E02C000;
inline constexpr uint32_t kTrainingCinematicTrigger = 0x0E02C001;
inline constexpr uint32_t kTrainingCinematicPath = 0x0E02C002;
inline constexpr uint32_t kTrainingCinematicPathOwner = 0x0E02C003;
inline constexpr uint32_t kTrainingCinematicSectorOwner = 0x0E02C004;

// The message type the sector sends its targets on entering; the trigger
// arms on it, and the path tells the trigger its end under the exit key.
inline constexpr int32_t kTrainingCinematicArmKey = 110;
inline constexpr int32_t kTrainingCinematicExitKey = 200;

// The sector behind the far wall, left of its end, out of every way the
// hero takes near his start.
inline constexpr std::array<float, 3> kTrainingCinematicSectorCentre{-3.5f, -15.6f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingCinematicSectorHalf{2.5f, 0.85f, 1.0f};
// The camera's waypoints behind the hero's start, high, and the seconds
// from each to the next (the last is held that long before the end).
inline constexpr std::array<float, 3> kTrainingCinematicWaypoints[3] = {
    {-5.0f, 1.0f, 3.5f}, {0.0f, 2.0f, 5.0f}, {5.0f, 1.0f, 3.5f}};
inline constexpr float kTrainingCinematicLeg = 2.0f;
// The letterbox bands' share of the screen's height, top and bottom.
inline constexpr float kTrainingLetterbox = 0.13964f;

// Gives the path (a scripted volume) its event track; the track's file
// goes in under a key of the cinematic's own.
void AddTrainingCinematic(BigFileWriter& writer, UniverseWorld& world);
// How many files AddTrainingCinematic adds for the scripts given.
size_t TrainingCinematicFileCount(const std::vector<TrainingScript>& scripts);
} // namespace fix
