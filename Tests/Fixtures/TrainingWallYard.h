// The wall yard of the "Training" world, south-west beyond the walkway: a
// floor of its own joined to the walkway's south edge, a long, tall wall
// running north-south that the hero runs along with the wall-run button
// held, and south of its way a rope hanging from a hook, that he jumps at,
// climbs and swings.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingWallYardFloor = 0x0E058000;
inline constexpr uint32_t kTrainingRunWall = 0x0E058010;

// The yard's floor: x -20..-8, y 13..25, its top the main floor's.
inline constexpr std::array<float, 3> kTrainingWallYardFloorCentre{-14.0f, 19.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingWallYardFloorHalf{6.0f, 6.0f, 0.5f};
// The wall to run on: 3 m high, 10 m long, its east face at x -12.5 (the
// way along it, from the walkway south, runs at x -11.8).
inline constexpr std::array<float, 3> kTrainingRunWallCentre{-12.75f, 19.5f, kTrainingFloorZ + 1.5f};
inline constexpr std::array<float, 3> kTrainingRunWallHalf{0.25f, 5.0f, 1.5f};
inline constexpr float kTrainingRunWallFaceX = kTrainingRunWallCentre[0] + kTrainingRunWallHalf[0];
// The rope hangs on the way along the wall, south of the wall's middle.
inline constexpr std::array<float, 3> kTrainingRopeTop{kTrainingRunWallFaceX + 0.65f, 23.3f, kTrainingFloorZ + 5.5f};
inline constexpr TrainingColour kTrainingWallYardFloorColour{0x58, 0x60, 0x48};
inline constexpr TrainingColour kTrainingRunWallColour{0x30, 0x50, 0xD0};
// The rope: a hook (its owner, with the rope modifier) and four segments of
// a metre below it, each a thin bar with a climbable line along it; its
// lowest point is 1.5 m over the floor, so that a hero hanging there is
// clear of the floor.
inline constexpr uint32_t kTrainingRope = 0x0E05F000;
inline constexpr uint32_t kTrainingRopeGroup = 0x0E05F008;
inline constexpr uint32_t kTrainingRopeSegment = 0x0E05F010; // + 0x10 each
inline constexpr uint32_t kTrainingRopeSegments = 4;
inline constexpr float kTrainingRopeSegmentLength = 1.0f;

inline constexpr TrainingColour kTrainingRopeColour{0x90, 0x00, 0x90};
// Five files for each solid box (the floor, the wall and each segment),
// three for the hook's look, two for the rope's group and its table.
inline constexpr size_t kTrainingWallYardFileCount = 5 + 5 + 3 + 2 + 5 * kTrainingRopeSegments;

// Adds the floor (of the floor material) and the wall (of the wall
// material), each a solid box with its look.
void AddTrainingWallYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial,
                         uint32_t wallMaterial);
} // namespace fix
