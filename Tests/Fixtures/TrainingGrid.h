// The navigation grid of the "Training" world: 16 x 16 cells of one unit
// over the floor. The companion finds her ways on it (a ladder's two sides
// and a gap cell at its back), and the combat manager marks the hero's cell
// and tests its rings' places on it (the wall bit under the walls' feet).
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

#include <cstddef>
#include <cstdint>

namespace fix
{
// The grid's corner; the floor's extent.
inline constexpr float kTrainingGridX = -8.0f;
inline constexpr float kTrainingGridY = -17.0f;
inline constexpr int kTrainingGridSide = 16;
// The cost of a wall's cell.
inline constexpr uint8_t kTrainingGridWall = 0x20;

// The grid set, grid and cell files, named by the world.
void AddTrainingGrid(BigFileWriter& writer, WowFile& world);
// How many files AddTrainingGrid adds.
size_t TrainingGridFileCount();
} // namespace fix
