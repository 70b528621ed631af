// A world made ready after its load starts from the cells its grid files
// hold: edits made to its grids since are dropped.
#include "GridTestSupport.h"

#include "GridWriter.h"
#include "ListFileWriter.h"
#include "WORfile.h"
#include "WORloading.h"
#include "WORmerge.h"
#include "WORstruct.h"
#include "WorldFileWriter.h"

#include <gtest/gtest.h>

namespace
{
// The keys chain the files together: the world names its object list and its grid set, the set
// names both grids, and each grid has cell data under a key of its own.
constexpr uint32_t kWorld = 0x0A000300;
constexpr uint32_t kList = kWorld + 1;
constexpr uint32_t kSet = kWorld + 2;
constexpr uint32_t kGrid = kWorld + 3;
constexpr uint32_t kCells = kWorld + 4;
constexpr uint32_t kSecondGrid = kWorld + 5;
constexpr uint32_t kSecondCells = kWorld + 6;

class GridAfterLoadTest : public GridTest
{
};

TEST_F(GridAfterLoadTest, PreparingALoadedWorldDropsTheEditsOfEveryGridOfItsSet)
{
    GridShape shape;
    GridCells cells(shape);
    cells.At(3, 2) = 0x0C;
    fix::WowFile wow;
    wow.Name = "Yard";
    wow.ObjectCapacity = 8;
    wow.ObjectListKey = kList;
    wow.GridKeyA = kSet;
    fix::BigFileWriter w;
    w.AddFile(kWorld, fix::WriteWow(wow));
    w.AddFile(kList, fix::WriteKeyList({}));
    w.AddFile(kSet, fix::WriteGridSet({{kGrid, ".gri"}, {kSecondGrid, ".gri"}}));
    w.AddFile(kGrid, GridFileOf(cells, kCells));
    w.AddFile(kSecondGrid, GridFileOf(cells, kSecondCells));
    w.AddFile(kCells, CellDataOf(cells));
    w.AddFile(kSecondCells, CellDataOf(cells));
    Open(w);

    // MergeWorld takes the loaded world into this one, so it has to be allocated and initialised
    // before the merge.
    WOR_tdst_World* super = WOR_AllocWorld();
    WOR_InitWorld(super, 4000, 1);
    WOR_gpst_SuperWorld = super;
    WOR_tdst_World* world = WOR_LoadWorldForMerge(kWorld);
    ASSERT_NE(world, nullptr);
    MergeWorld(super, world);
    const GRID_tdst_GroupGrid* set = world->pst_Grids;
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->ul_Num, 2u);
    // The file's cells are static; the edit goes to a free cell beside one.
    const MATH_tdst_Vector fromFile{3.5f, 2.5f, 0.0f};
    const MATH_tdst_Vector edited{2.5f, 2.5f, 0.0f};
    for (uint32_t i = 0; i < set->ul_Num; ++i)
    {
        GRID_tdst_Grid* g = set->ppst_AllGrids.Get()[i];
        ASSERT_NE(g, nullptr);
        GRID_SetCellValue(g, &edited, 0x03);
        // Reading the edit back matters: had it never taken hold, the cell would be 0 all along
        // and the check after the preparation would pass for the wrong reason.
        ASSERT_EQ(GRID_GetCellCost(g, &edited), 0x03);
    }
    WOR_PrepareAfterLoad(world);
    for (uint32_t i = 0; i < set->ul_Num; ++i)
    {
        // Cell (2, 2) falls from 3 back to 0 while cell (3, 2) still costs 0x0C, which tells a
        // return to the file's cells from a plain clearing of the grid.
        EXPECT_EQ(GRID_GetCellCost(set->ppst_AllGrids.Get()[i], &edited), 0) << "grid " << i;
        EXPECT_EQ(GRID_GetCellCost(set->ppst_AllGrids.Get()[i], &fromFile), 0x0C) << "grid " << i;
    }
    // The world leaves the super world before either is freed, and the global is cleared so that
    // it does not keep pointing at freed memory.
    WOR_RemoveWorld(super, world);
    WOR_FreeWorld(world);
    WOR_FreeWorld(super);
    WOR_gpst_SuperWorld = nullptr;
}
} // namespace
