// A world file naming a grid set: its grids are registered when the world
// is merged into the running game and freed when it is removed.
#include "GridTestSupport.h"

#include "GridWriter.h"
#include "LOAdefs.h"
#include "ListFileWriter.h"
#include "WORfile.h"
#include "WORmerge.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "UniverseWriter.h"
#include "WorldFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr uint32_t kWorld = 0x0A000200;
constexpr uint32_t kList = kWorld + 1;
constexpr uint32_t kSet = kWorld + 2;
constexpr uint32_t kGrid = kWorld + 3;
constexpr uint32_t kCells = kWorld + 4;

class GridWorldTest : public GridTest
{
};

TEST_F(GridWorldTest, MergedWorldsRegisterTheirGridsAndRemovedOnesFreeThem)
{
    GridShape shape;
    shape.OriginX = 50.0f;
    GridCells cells(shape);
    cells.At(3, 2) = 0x0C;
    fix::WowFile wow;
    wow.Name = "Terrace";
    wow.ObjectCapacity = 8;
    wow.ObjectListKey = kList;
    wow.GridKeyA = 0x0A0009FF; // key B, when present, names the set
    wow.GridKeyB = kSet;
    fix::BigFileWriter w;
    w.AddFile(kWorld, fix::WriteWow(wow));
    w.AddFile(kList, fix::WriteKeyList({}));
    w.AddFile(kSet, fix::WriteGridSet({{kGrid, ".gri"}}));
    w.AddFile(kGrid, GridFileOf(cells, kCells));
    w.AddFile(kCells, CellDataOf(cells));
    Open(w);

    WOR_tdst_World* super = WOR_AllocWorld();
    WOR_InitWorld(super, 4000, 1);
    WOR_gpst_SuperWorld = super;
    WOR_tdst_World* world = WOR_LoadWorldForMerge(kWorld);
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->pst_Grids.Get(), nullptr);
    EXPECT_EQ(GRID_guc_AllGrids_Count, 0);
    MergeWorld(super, world);
    ASSERT_EQ(GRID_guc_AllGrids_Count, 1);
    MergeWorld(super, world); // merged again: still listed once
    ASSERT_EQ(GRID_guc_AllGrids_Count, 1);
    const MATH_tdst_Vector p{53.5f, 2.5f, 0.0f};
    EXPECT_EQ(GRID_GetCellCost(GRID_FindGridAtPosition(&p), &p), 0x0C);
    WOR_RemoveWorld(super, world);
    EXPECT_EQ(GRID_guc_AllGrids_Count, 0);
    EXPECT_EQ(world->pst_Grids.Get(), nullptr);
    WOR_FreeWorld(world);
    WOR_FreeWorld(super);
    WOR_gpst_SuperWorld = nullptr;
}

// The sample universe with a grid set in its first world: loading its list
// registers the grid; closing the world table frees it.
TEST_F(GridWorldTest, AWorldListLoadsTheGridsOfItsWorlds)
{
    fix::UniverseFiles u = fix::SampleUniverse();
    ASSERT_FALSE(u.Worlds.empty());
    u.Worlds[0].World.GridKeyA = kSet;
    GridShape shape;
    GridCells cells(shape);
    cells.At(1, 1) = 0x21;
    fix::BigFileWriter w;
    fix::AddUniverse(w, u);
    w.AddFile(kSet, fix::WriteGridSet({{kGrid, ".gri"}}));
    w.AddFile(kGrid, GridFileOf(cells, kCells));
    w.AddFile(kCells, CellDataOf(cells));
    Open(w);

    WOR_InitWorldTable();
    WOR_gi_FirstListPending = 1;
    WOR_gul_BankSetKey = LOA_C_NoKey;
    WOR_LoadUniverse(LOA_C_NoKey);
    ASSERT_NE(WOR_LoadWOL(u.WorldListKey, 0), nullptr);
    ASSERT_EQ(GRID_guc_AllGrids_Count, 1);
    const MATH_tdst_Vector p{1.5f, 1.5f, 0.0f};
    EXPECT_EQ(GRID_GetCellCost(GRID_FindGridAtPosition(&p), &p), 0x21);
    WOR_CloseWorldTable();
    WOR_FreeWorldListIndex();
    EXPECT_EQ(GRID_guc_AllGrids_Count, 0);
}
} // namespace
