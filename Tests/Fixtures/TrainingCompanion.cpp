#include "TrainingCompanion.h"

#include "GridWriter.h"
#include "TrainingHero.h"

#include <vector>

namespace fix
{
namespace
{
constexpr uint32_t kCompanionSkeleton = 0x0E00E000;
constexpr uint32_t kCompanionBoneTable = kCompanionSkeleton + 1;
constexpr uint32_t kCompanionBoneBase = kCompanionSkeleton + 0x10;
constexpr uint32_t kTrainingGridSet = 0x0E00E100;
constexpr uint32_t kTrainingGridFile = kTrainingGridSet + 1;
constexpr uint32_t kTrainingGridCells = kTrainingGridSet + 2;
constexpr int kTrainingGridEdge = 8;
constexpr int kTrainingGridBlocks = 2;
constexpr int kTrainingGridCellsAcross = kTrainingGridEdge * kTrainingGridBlocks;

uint8_t TrainingGridCost(int x, int y)
{
    // At the back (y near the walls), to the left: the ladder's two sides,
    // and to the right a gap cell.
    if (y == kTrainingGridCellsAcross - 3 && x == 2)
        return 2;
    if (y == kTrainingGridCellsAcross - 2 && x == 2)
        return 4;
    if (y == kTrainingGridCellsAcross - 3 && x == 13)
        return 16;
    return 0;
}
} // namespace

std::array<float, 3> TrainingSideObjectPlace(uint32_t i)
{
    return {6.0f - 3.0f * static_cast<float>(i), -10.0f, kTrainingFloorZ + 0.5f};
}

void AddTrainingCompanionAnimation(UniverseFiles& universe, GaoFile& her, const GaoVisual& joint)
{
    const GaoVisual body = her.Visual;
    her.IdentityFlags = (her.IdentityFlags & ~kGaoIdVisual) | kGaoIdBaseBlocks | kGaoIdAnimation | kGaoIdExtended;
    her.Visual = {};
    her.Animation.ActionKitKey = kTrainingHeroKit;
    her.Animation.SkeletonGroupKey = kCompanionSkeleton;
    UniverseGroup skeleton;
    skeleton.Key = kCompanionSkeleton;
    skeleton.Group.ObjectTableKey = kCompanionBoneTable;
    for (uint32_t bone = 0; bone < kTrainingHeroBones; bone++)
    {
        UniverseObject o{kCompanionBoneBase + bone, {}};
        o.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
        o.Object.ObjectMatrix = her.ObjectMatrix;
        o.Object.BoxMin = her.BoxMin;
        o.Object.BoxMax = her.BoxMax;
        o.Object.Visual = bone == 0 ? body : joint;
        skeleton.Members.push_back(o);
    }
    universe.Groups.push_back(skeleton);
}

void AddTrainingGrid(BigFileWriter& writer, WowFile& world)
{
    std::vector<std::vector<GridRun>> runs;
    std::vector<bool> used;
    for (int by = 0; by < kTrainingGridBlocks; by++)
        for (int bx = 0; bx < kTrainingGridBlocks; bx++)
        {
            std::vector<uint8_t> block;
            bool any = false;
            for (int y = 0; y < kTrainingGridEdge; y++)
                for (int x = 0; x < kTrainingGridEdge; x++)
                {
                    block.push_back(TrainingGridCost(bx * kTrainingGridEdge + x, by * kTrainingGridEdge + y));
                    any = any || block.back();
                }
            used.push_back(any);
            if (any)
                runs.push_back(EncodeGridBlock(block));
        }
    const GridCellData data = WriteCellData(runs);
    GridFile grid;
    grid.CellDataKey = kTrainingGridCells;
    grid.Height = kTrainingFloorZ;
    grid.OriginX = kTrainingGridX;
    grid.OriginY = kTrainingGridY;
    grid.BlocksX = grid.BlocksY = grid.WindowWidth = grid.WindowHeight = kTrainingGridBlocks;
    grid.Edge = kTrainingGridEdge;
    size_t next = 0;
    for (bool any : used)
        grid.BlockTable.push_back(any ? data.Offsets[next++] : kGridEmptyBlock);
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
