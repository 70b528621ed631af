// A world file naming a grid set: its grids are registered when the world
// is merged into the running game and freed when it is removed.
#include "GridTestSupport.h"

#include "GridWriter.h"
#include "BIGfat.h"
#include "BIGopen.h"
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
constexpr uint32_t kSet = kWorld + 2;
constexpr uint32_t kGrid = kWorld + 3;
constexpr uint32_t kCells = kWorld + 4;

class GridWorldTest : public GridTest
{
protected:
    // A world file without objects; grid key B, when present, names the set.
    static void AddWorld(fix::BigFileWriter& w, uint32_t key, const char* name, uint32_t setA, uint32_t setB)
    {
        fix::WowFile wow;
        wow.Name = name;
        wow.ObjectCapacity = 8;
        wow.ObjectListKey = key + 1;
        wow.GridKeyA = setA;
        wow.GridKeyB = setB;
        w.AddFile(key, fix::WriteWow(wow));
        w.AddFile(key + 1, fix::WriteKeyList({}));
    }
    // The grid of the cells under kGrid, its cell data under kCells.
    static void AddGrid(fix::BigFileWriter& w, const GridCells& cells)
    {
        w.AddFile(kGrid, GridFileOf(cells, kCells));
        w.AddFile(kCells, CellDataOf(cells));
    }
    static WOR_tdst_World* NewSuperWorld()
    {
        WOR_tdst_World* super = WOR_AllocWorld();
        WOR_InitWorld(super, 4000, 1);
        WOR_gpst_SuperWorld = super;
        return super;
    }
    static void FreeSuperWorld(WOR_tdst_World* super)
    {
        WOR_FreeWorld(super);
        WOR_gpst_SuperWorld = nullptr;
    }
};

TEST_F(GridWorldTest, MergedWorldsRegisterTheirGridsAndRemovedOnesFreeThem)
{
    GridShape shape;
    shape.OriginX = 50.0f;
    GridCells cells(shape);
    cells.At(3, 2) = 0x0C;
    fix::BigFileWriter w;
    AddWorld(w, kWorld, "Terrace", 0x0A0009FF, kSet);
    w.AddFile(kSet, fix::WriteGridSet({{kGrid, ".gri"}}));
    AddGrid(w, cells);
    Open(w);

    WOR_tdst_World* super = NewSuperWorld();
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
    FreeSuperWorld(super);
}

// Worlds that share a grid, by naming one grid set or sets that name one
// grid, each hold it: removing the first leaves it registered for the other,
// removing both frees it once.
TEST_F(GridWorldTest, AGridSharedByTwoWorldsOutlivesTheFirstRemoved)
{
    constexpr uint32_t kOtherWorld = kWorld + 0x10;
    constexpr uint32_t kOtherSet = kWorld + 0x12;
    GridShape shape;
    GridCells cells(shape);
    cells.At(1, 1) = 0x07;
    for (bool sameSet : {true, false})
    {
        fix::BigFileWriter w;
        AddWorld(w, kWorld, "First", kSet, LOA_C_NoKey);
        AddWorld(w, kOtherWorld, "Second", sameSet ? kSet : kOtherSet, LOA_C_NoKey);
        w.AddFile(kSet, fix::WriteGridSet({{kGrid, ".gri"}}));
        w.AddFile(kOtherSet, fix::WriteGridSet({{kGrid, ".gri"}}));
        AddGrid(w, cells);
        Open(w);

        WOR_tdst_World* super = NewSuperWorld();
        WOR_tdst_World* first = WOR_LoadWorldForMerge(kWorld);
        WOR_tdst_World* second = WOR_LoadWorldForMerge(kOtherWorld);
        ASSERT_TRUE(first && second);
        MergeWorld(super, first);
        MergeWorld(super, second);
        ASSERT_EQ(GRID_guc_AllGrids_Count, 1) << sameSet;
        WOR_RemoveWorld(super, first);
        WOR_FreeWorld(first);
        ASSERT_EQ(GRID_guc_AllGrids_Count, 1) << sameSet;
        const MATH_tdst_Vector p{1.5f, 1.5f, 0.0f};
        EXPECT_EQ(GRID_GetCellCost(GRID_FindGridAtPosition(&p), &p), 0x07) << sameSet;
        WOR_RemoveWorld(super, second);
        WOR_FreeWorld(second);
        EXPECT_EQ(GRID_guc_AllGrids_Count, 0) << sameSet;
        EXPECT_EQ(LOA_GetLoadedAddress(BIG_KeyToPos(kGrid)), LOA_C_NotLoaded) << sameSet << ": freed";
        FreeSuperWorld(super);
        LOA_Close();
        BIG_Close();
        LOA_Init();
    }
}

// A world loaded by itself registers no grid and keeps none: its grids are
// freed at once unless a merged world holds them too.
TEST_F(GridWorldTest, AWorldOfItsOwnKeepsNoGrids)
{
    GridShape shape;
    GridCells cells(shape);
    fix::BigFileWriter w;
    AddWorld(w, kWorld, "Alone", kSet, LOA_C_NoKey);
    w.AddFile(kSet, fix::WriteGridSet({{kGrid, ".gri"}}));
    AddGrid(w, cells);
    Open(w);

    WOR_tdst_World* world = WOR_LoadWorld(kWorld, 1);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->pst_Grids.Get(), nullptr);
    EXPECT_EQ(GRID_guc_AllGrids_Count, 0);
    for (uint32_t key : {kSet, kGrid, kCells})
        EXPECT_EQ(LOA_GetLoadedAddress(BIG_KeyToPos(key)), LOA_C_NotLoaded) << std::hex << key;
    WOR_FreeWorld(world);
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
