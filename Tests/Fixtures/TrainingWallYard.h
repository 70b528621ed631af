// The wall yard of the "Training" world, south-west beyond the walkway: a
// floor of its own joined to the walkway's south edge, and a long, tall
// wall running north-south that the hero runs along with the wall-run
// button held.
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
inline constexpr TrainingColour kTrainingWallYardFloorColour{0x58, 0x60, 0x48};
inline constexpr TrainingColour kTrainingRunWallColour{0x30, 0x50, 0xD0};
// Five files for each solid box: the floor and the wall.
inline constexpr size_t kTrainingWallYardFileCount = 5 + 5;

// Adds the floor (of the floor material) and the wall (of the wall
// material), each a solid box with its look.
void AddTrainingWallYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial,
                         uint32_t wallMaterial);
} // namespace fix
