#include "TrainingGrid.h"

#include "GridWriter.h"
#include "SampleTraining.h"

#include <vector>

namespace fix
{
namespace
{
constexpr uint32_t kTrainingGridSet = 0x0E00E100;
constexpr uint32_t kTrainingGridFile = kTrainingGridSet + 1;
constexpr uint32_t kTrainingGridCells = kTrainingGridSet + 2;
constexpr int kTrainingGridEdge = 4;
constexpr int kTrainingGridBlocks = kTrainingGridSide / kTrainingGridEdge;

// The walls' feet on the floor, as x and y ranges: the plain wall in the
// middle, the red and the green walls at the sides.
struct WallFootprint
{
    float MinX, MaxX, MinY, MaxY;
};
constexpr WallFootprint kTrainingGridWalls[] = {
    {-2.0f, 2.0f, kTrainingWallY - 0.5f, kTrainingWallY}, {3.0f, 7.0f, -12.5f, -12.0f}, {-7.0f, -3.0f, -12.5f, -12.0f}};

// The floors level with the main floor, as x and y ranges: the main floor,
// the gate yard and the yard's west floor.
constexpr WallFootprint kTrainingGridFloors[] = {
    {-8.0f, 8.0f, -17.0f, -1.0f}, {-8.0f, 8.0f, -29.0f, -17.0f}, {-20.0f, -8.0f, -29.0f, -17.0f}};

uint8_t TrainingGridCost(int x, int y)
{
    const float cx = kTrainingGridX + static_cast<float>(x) + 0.5f;
    const float cy = kTrainingGridY + static_cast<float>(y) + 0.5f;
    bool floor = false;
    for (const WallFootprint& f : kTrainingGridFloors)
        floor = floor || (cx > f.MinX && cx < f.MaxX && cy > f.MinY && cy < f.MaxY);
    if (!floor)
        return kTrainingGridWall;
    for (const WallFootprint& w : kTrainingGridWalls)
        if (cx + 0.5f > w.MinX && cx - 0.5f < w.MaxX && cy + 0.5f > w.MinY && cy - 0.5f < w.MaxY)
            return kTrainingGridWall;
    // Behind the hero's start, to the left: the ladder's two sides, and to
    // the right a gap cell (counted from the main floor's corner).
    const int fx = static_cast<int>(cx + 8.0f), fy = static_cast<int>(cy + 17.0f);
    if (fy == 13 && fx == 2)
        return 2;
    if (fy == 14 && fx == 2)
        return 4;
    if (fy == 13 && fx == 13)
        return 16;
    return 0;
}
} // namespace

void AddTrainingGrid(BigFileWriter& writer, WowFile& world)
{
    // Every block is written, open ground included: a block without data
    // would be off the grid.
    const GridCellData data =
        WriteCellData(EncodeGridBlocks(kTrainingGridBlocks, kTrainingGridBlocks, kTrainingGridEdge, TrainingGridCost));
    GridFile grid;
    grid.CellDataKey = kTrainingGridCells;
    grid.Height = kTrainingFloorZ;
    grid.OriginX = grid.WindowOriginX = kTrainingGridX;
    grid.OriginY = grid.WindowOriginY = kTrainingGridY;
    grid.BlocksX = grid.BlocksY = grid.WindowWidth = grid.WindowHeight = kTrainingGridBlocks;
    grid.Edge = kTrainingGridEdge;
    grid.BlockTable = data.Offsets;
    writer.AddFile(kTrainingGridSet, WriteGridSet({{kTrainingGridFile}}));
    writer.AddFile(kTrainingGridFile, WriteGrid(grid));
    writer.AddFile(kTrainingGridCells, data.Bytes);
    world.GridKeyA = kTrainingGridSet;
}

size_t TrainingGridFileCount()
{
    return 3;
}
} // namespace fix
