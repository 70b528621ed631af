// What the combat manager of the "Training" world stands on: a navigation
// grid under the floor (when the world has none yet), whose cells under the
// walls carry the wall bit, so that the manager marks the cell under the
// hero and tests its rings' places on it.
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

#include <cstddef>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingGridSet = 0x0E00D000;
inline constexpr uint32_t kTrainingGrid = 0x0E00D001;
inline constexpr uint32_t kTrainingGridCells = 0x0E00D002;
// The grid's cells are 1 m squares from this corner, 16 x 16 of them: the
// floor's extent.
inline constexpr float kTrainingGridOriginX = -8.0f;
inline constexpr float kTrainingGridOriginY = -17.0f;
inline constexpr int kTrainingGridSide = 16;
// The cost of a wall's cell.
inline constexpr uint8_t kTrainingGridWall = 0x20;

// Gives the world the grid and adds its three files.
void AddTrainingCombat(BigFileWriter& writer, UniverseWorld& world);
// How many files AddTrainingCombat adds.
size_t TrainingCombatFileCount();
} // namespace fix
