// The drop west of the ledge in the "Training" world: a floor 6 m below
// the ledge's top (3.2 m below the main floor), from the ledge's back out
// to a pool at its far end, whose shore carries a water edge.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "TrainingLedge.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingDropFloor = 0x0E038000;
inline constexpr uint32_t kTrainingDropPool = 0x0E038008;
// The lower floor's top: 6 m under the ledge's top.
inline constexpr float kTrainingDropHeight = 6.0f;
inline constexpr float kTrainingDropZ =
    kTrainingLedgeCentre[2] + kTrainingLedgeHalf[2] - kTrainingDropHeight;
// The lower floor spans x -16..-8 and the pool x -20..-16, both over the
// main floor's y -17..-1; the water edge runs along the pool's shore at
// x = kTrainingDropShoreX, on the water's top.
inline constexpr float kTrainingDropShoreX = -16.0f;
inline constexpr std::array<float, 3> kTrainingDropFloorCentre{-12.0f, -9.0f, kTrainingDropZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingDropFloorHalf{4.0f, 8.0f, 0.5f};
inline constexpr std::array<float, 3> kTrainingDropPoolCentre{-18.0f, -9.0f, kTrainingDropZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingDropPoolHalf{2.0f, 8.0f, 0.5f};
// A water edge is a line event of exactly these flags.
inline constexpr uint32_t kTrainingDropWaterEdgeFlags = 0x200000;
inline constexpr TrainingColour kTrainingDropFloorColour{0xB0, 0x60, 0x90};
inline constexpr TrainingColour kTrainingDropPoolColour{0x10, 0x60, 0x80};
inline constexpr size_t kTrainingDropFileCount = 10;

// Adds the lower floor (of the floor's collision material) and the pool (of
// the water's) to the world, their files under keys of their own.
void AddTrainingDrop(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial,
                     uint32_t waterMaterial);
} // namespace fix
