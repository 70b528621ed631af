// The navigation grid of the "Training" world: cells of one unit over the
// main floor, the gate yard north of it and the yard's west floor. The
// companion finds her ways on it (a ladder's two sides and a gap cell at the
// main floor's back), and the combat manager marks the hero's cell and tests
// its rings' places on it (the wall bit under the walls' feet). The drop
// floor west of the main floor lies 6 m lower: its cells are walls.
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

#include <cstddef>
#include <cstdint>

namespace fix
{
// The grid's corner and side in cells: x -20..8, y -29..-1.
inline constexpr float kTrainingGridX = -20.0f;
inline constexpr float kTrainingGridY = -29.0f;
inline constexpr int kTrainingGridSide = 28;
// The cost of a wall's cell.
inline constexpr uint8_t kTrainingGridWall = 0x20;

// The grid set, grid and cell files, named by the world.
void AddTrainingGrid(BigFileWriter& writer, WowFile& world);
// How many files AddTrainingGrid adds.
size_t TrainingGridFileCount();
} // namespace fix
