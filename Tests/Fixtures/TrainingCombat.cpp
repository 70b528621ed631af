/*
 * Builds a navigation grid for a world that has none, testing each cell's square against the
 * walls' footprints and encoding the costs block by block. The encoded blocks yield both the cell
 * data and the table of offsets stored in the grid. The world names the grid set, the set names
 * the grid, and the grid names the cells.
 */
#include "TrainingCombat.h"

#include "GridWriter.h"
#include "SampleTraining.h"

#include <vector>

namespace fix
{
namespace
{
constexpr int kCombatGridEdge = 8;
// 16 / 8 gives 2 blocks a side; the grid's side must stay a multiple of the edge, or the division
// drops the cells left over.
constexpr int kCombatGridBlocks = kTrainingGridSide / kCombatGridEdge;

// The walls' feet on the floor, as x and y ranges: the plain wall in the
// middle, the red and the green walls at the sides.
struct CombatWallFootprint
{
    float MinX, MaxX, MinY, MaxY;
};
constexpr CombatWallFootprint kCombatGridWalls[] = {{-2.0f, 2.0f, kTrainingWallY - 0.5f, kTrainingWallY},
                                {3.0f, 7.0f, -12.5f, -12.0f},
                                {-7.0f, -3.0f, -12.5f, -12.0f}};

uint8_t CombatGridCellCost(int x, int y)
{
    const float cx = kTrainingGridOriginX + static_cast<float>(x) + 0.5f;
    const float cy = kTrainingGridOriginY + static_cast<float>(y) + 0.5f;
    // The comparisons are strict, so a cell that only touches a wall stays open: cell (11, 4)
    // spans x 3 to 4 and y -13 to -12 and is wall, while (11, 5) begins at y = -12 and is open.
    for (const CombatWallFootprint& w : kCombatGridWalls)
        if (cx + 0.5f > w.MinX && cx - 0.5f < w.MaxX && cy + 0.5f > w.MinY && cy - 0.5f < w.MaxY)
            return kTrainingGridWall;
    return 0;
}
} // namespace

void AddTrainingCombat(BigFileWriter& writer, UniverseWorld& world)
{
    if (world.World.GridKeyA != kNoKey || world.World.GridKeyB != kNoKey)
        return;
    // Every block is written, open ground included: a block without data
    // would be off the grid.
    std::vector<std::vector<GridRun>> runs;
    for (int by = 0; by < kCombatGridBlocks; by++)
        for (int bx = 0; bx < kCombatGridBlocks; bx++)
        {
            std::vector<uint8_t> cells;
            for (int y = 0; y < kCombatGridEdge; y++)
                for (int x = 0; x < kCombatGridEdge; x++)
                    cells.push_back(CombatGridCellCost(bx * kCombatGridEdge + x, by * kCombatGridEdge + y));
            runs.push_back(EncodeGridBlock(cells));
        }
    const GridCellData data = WriteCellData(runs);
    GridFile grid;
    grid.CellDataKey = kTrainingGridCells;
    grid.Height = kTrainingFloorZ;
    grid.OriginX = kTrainingGridOriginX;
    grid.OriginY = kTrainingGridOriginY;
    grid.WindowOriginX = kTrainingGridOriginX;
    grid.WindowOriginY = kTrainingGridOriginY;
    // The window shares the grid's origin and its size in blocks, so it covers the whole grid.
    grid.BlocksX = grid.BlocksY = grid.WindowWidth = grid.WindowHeight = kCombatGridBlocks;
    grid.Edge = kCombatGridEdge;
    grid.BlockTable = data.Offsets;
    writer.AddFile(kTrainingGridSet, WriteGridSet({{kTrainingGrid}}));
    writer.AddFile(kTrainingGrid, WriteGrid(grid));
    writer.AddFile(kTrainingGridCells, data.Bytes);
    world.World.GridKeyA = kTrainingGridSet;
}

size_t TrainingCombatFileCount()
{
    return 3;
}
} // namespace fix
