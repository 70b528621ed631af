/*
 * Loads grid sets, grids and cell data from big files built in memory and checks what reaches the
 * registry and the window. A set is resolved by key, its grids are then registered, and only after
 * that are their window cells compared; freeing the set takes its grids out of the registry again.
 * Other tests register grids directly to check the registry's limit, the search for a grid by
 * position and the clamping of coordinates. The loader, the open big file and the registry are
 * global, so the order of opening, registering and freeing matters.
 */
#include "GridTestSupport.h"

#include "BIGfiles.h"
#include "BigStreamWriter.h"
#include "GridWriter.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "LOAread.h"

#include <gtest/gtest.h>

namespace
{
using fix::GridRun;

constexpr uint32_t kSetKey = 0x0E000100;
constexpr uint32_t kGridKey = 0x0E000101;
constexpr uint32_t kCellKey = 0x0E000102;

// Block 0 in every run form; block 1 empty.
fix::GridCellData EveryRunForm(bool byteSwap)
{
    // The run lengths 1 + 3 + 4 + 8 make 16 cells, exactly one block of edge 4. In another byte
    // order only the encoding differs, so one expected table serves both.
    return fix::WriteCellData(
        {{{GridRun::Single, 1, 0x05}, {GridRun::Short, 3, 0x00}, {GridRun::Byte, 4, 0x21}, {GridRun::Word, 8, 0x10}}},
        byteSwap);
}

fix::GridFile TwoBlocks(uint32_t firstOffset)
{
    fix::GridFile g;
    g.CellDataKey = kCellKey;
    g.Height = 2.5f;
    g.OriginX = 10.0f;
    g.OriginY = -4.0f;
    g.BlocksX = 2;
    g.WindowWidth = 2;
    g.FirstBlockX = 1; // forgotten when the grid is registered
    g.Edge = 4;
    // The second entry is the empty marker instead of an offset into the cell data, so cells 4 to
    // 7 of each row must read 0.
    g.BlockTable = {firstOffset, fix::kGridEmptyBlock};
    return g;
}

// Cells that are not 0 in the file gain the static bit 0x80 in the window: 0x05 becomes 0x85 and
// 0x21 becomes 0xA1, while 0 stays 0 and free.
const uint8_t kExpectedBlock0[4][4] = {
    {0x85, 0, 0, 0}, {0xA1, 0xA1, 0xA1, 0xA1}, {0x90, 0x90, 0x90, 0x90}, {0x90, 0x90, 0x90, 0x90}};

// Needs a registered grid: the file stores a first block of 1, and the 0 expected here comes from
// registration.
void ExpectTwoBlocks(const GRID_tdst_Grid* g)
{
    EXPECT_EQ(g->f_Height, 2.5f);
    EXPECT_EQ(g->f_OriginX, 10.0f);
    EXPECT_EQ(g->f_OriginY, -4.0f);
    EXPECT_EQ(g->w_FirstBlockX, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(GRID_GetWindowCell(g, x, y), x < 4 ? kExpectedBlock0[y][x] : 0) << x << "," << y;
}

class GridLoadTest : public GridTest
{
protected:
    // Resolves the grid set key as the world loader queues it and registers it.
    GRID_tdst_GroupGrid* LoadSet()
    {
        static Ptr32<GRID_tdst_GroupGrid> slot;
        // The slot outlives the call, so it is cleared first; otherwise a load that fills nothing
        // would hand back the previous set, which may already be freed.
        slot = nullptr;
        LOA_MakeFileRef(kSetKey, LOA_SlotOf(&slot), GRID_LoadGroupGrid, 17);
        LOA_Resolve();
        return slot.Get();
    }
};

TEST_F(GridLoadTest, GridSetGridAndCellDataLoadByKeyStreamedAndSwapped)
{
    // Only the middle entry counts: a key of 0 and an unknown extension are passed over, which is
    // why the set ends up with one grid.
    const std::vector<fix::GridSetEntry> entries = {{0, ".gri"}, {kGridKey, ".gri"}, {0x0E000999, ".txt"}};
    for (const bool swap : {false, true})
        for (const fix::DataForm form : {fix::DataForm::Direct, fix::DataForm::Stream})
        {
            SCOPED_TRACE(testing::Message() << "swap " << swap << " stream " << (form == fix::DataForm::Stream));
            // The cell data is written before the grid because the grid's block table needs the
            // offset at which block 0 landed.
            const fix::GridCellData data = EveryRunForm(swap);
            const std::vector<uint8_t> grid = fix::WriteGrid(TwoBlocks(data.Offsets[0]), form, swap);
            fix::BigFileWriter w(swap);
            if (form == fix::DataForm::Direct)
            {
                w.AddFile(kSetKey, fix::WriteGridSet(entries, swap));
                w.AddFile(kGridKey, grid);
                w.AddFile(kCellKey, data.Bytes);
            }
            else
            {
                ASSERT_EQ(grid.size(), fix::kGridStreamHead + 8);
                fix::BigStreamWriter s(swap);
                s.AddFile(kSetKey, fix::WriteGridSet(entries, swap));
                s.AddFile(kGridKey, grid);
                s.AddFile(kCellKey, data.Bytes);
                // The streamed form wraps the same three files in one stream, stored under a key
                // derived from the set's key, so StartStream has to come before the set is
                // resolved.
                w.AddRaw(fix::BigWorldStreamKey(kSetKey), s.Build());
            }
            LOA_gb_BigEndian = swap;
            Open(w);
            if (form == fix::DataForm::Stream)
                StartStream(kSetKey);
            GRID_tdst_GroupGrid* set = LoadSet();
            StopStream();
            ASSERT_NE(set, nullptr);
            ASSERT_EQ(set->ul_Num, 1u);
            GRID_AddGroupGrid(set);
            ExpectTwoBlocks(set->ppst_AllGrids.Get()[0]);
            GRID_FreeGroupGrid(set);
            EXPECT_EQ(GRID_guc_AllGrids_Count, 0);
            // Each of the four rounds reuses the same keys, so the file and the loader are closed
            // and the loader is started afresh before the next.
            BIG_Close();
            LOA_Close();
            LOA_Init();
        }
}

TEST_F(GridLoadTest, SetsWithoutGridsAndLinkGrids)
{
    fix::BigFileWriter w;
    w.AddFile(kSetKey, fix::WriteGridSet({{0, ".gri"}, {0x0E000999, ".abc"}}));
    Open(w);
    GRID_tdst_GroupGrid* set = LoadSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->ul_Num, 0u);
    // With no usable entry the set exists but its grid array is null, and registering and freeing
    // it must both cope with that.
    EXPECT_EQ(set->ppst_AllGrids.Get(), nullptr);
    GRID_AddGroupGrid(set);
    EXPECT_EQ(GRID_guc_AllGrids_Count, 0);
    GRID_FreeGroupGrid(set);
    BIG_Close();

    fix::BigFileWriter links;
    links.AddFile(kSetKey, fix::WriteGridSet({{kGridKey, ".lkg"}}));
    Open(links);
    try
    {
        LoadSet();
        FAIL() << "a link grid loaded";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "Grid LINK not supported YET");
        EXPECT_EQ(e.Expression, "0L");
    }
}

TEST_F(GridLoadTest, HeightOutsideFiveHundredLoadsAsZero)
{
    // Both limits are included: -500 and 500 are kept, while 600 and -500.5 turn into 0 instead of
    // being clamped to the nearer limit.
    for (const auto& [stored, kept] : {std::pair{600.0f, 0.0f}, {-500.0f, -500.0f}, {500.0f, 500.0f}, {-500.5f, 0.0f}})
    {
        fix::GridFile f = TwoBlocks(fix::kGridEmptyBlock);
        f.Height = stored;
        const std::vector<uint8_t> bytes = fix::WriteGrid(f);
        uint32_t key = 0;
        // Reading a grid only reports the key of its cell data. This grid is never registered, so
        // it is freed directly.
        GRID_tdst_Grid* g = GRID_ReadGrid(bytes.data(), static_cast<uint32_t>(bytes.size()), &key);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(key, kCellKey);
        EXPECT_EQ(g->f_Height, kept) << stored;
        GRID_Free(g);
    }
}

TEST_F(GridLoadTest, RegistryLimitsAndRemovalOrder)
{
    GridShape shape;
    shape.BlocksX = shape.BlocksY = shape.WindowWidth = shape.WindowHeight = 1;
    try
    {
        const MATH_tdst_Vector p{0, 0, 0};
        GRID_FindGridAtPosition(&p);
        FAIL() << "found a grid in an empty list";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "No Grid Available. Check that the current world has a grid");
    }
    for (int i = 0; i < GRID_C_MaxGrids; ++i)
    {
        // Blocks are 4 cells wide, so origins 10 apart keep the grids from overlapping.
        shape.OriginX = static_cast<float>(10 * i);
        ASSERT_NE(Make(GridCells(shape)), nullptr);
    }
    try
    {
        Make(GridCells(shape));
        FAIL() << "a 101st grid was registered";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "Grid Out of Bound");
        EXPECT_EQ(e.Expression, "GRID_guc_AllGrids_Count < 100");
    }
    GRID_Free(m_Grids.back()); // the refused grid, never registered
    m_Grids.pop_back();

    GRID_tdst_Grid* first = m_Grids[0];
    // Taken after the refused grid was dropped, so this is the hundredth grid, the last one really
    // registered.
    GRID_tdst_Grid* last = m_Grids.back();
    GRID_RemoveGrid(first, 1);
    m_Grids.erase(m_Grids.begin());
    // The last grid fills the gap instead of the others moving down, so removal does not keep the
    // order of registration.
    EXPECT_EQ(GRID_gapst_AllGrids[0], last);
    EXPECT_EQ(GRID_guc_AllGrids_Count, 99);
}

TEST_F(GridLoadTest, FindGridPrefersNearerHeightThenNearerReference)
{
    GridShape shape;
    shape.BlocksX = shape.BlocksY = 2; // 8 x 8 cells, reference point at origin + 50
    GridShape high = shape;
    high.Height = 10.0f;
    GridShape offset = shape;
    offset.OriginX = -1.0f;
    // The order of registration counts: flat comes first and is therefore the answer for a
    // position on no grid.
    GRID_tdst_Grid* flat = Make(GridCells(shape));
    GRID_tdst_Grid* raised = Make(GridCells(high));
    GRID_tdst_Grid* shifted = Make(GridCells(offset));
    // The raised grid at height 10 is 1 away from z = 9 and the other two are 9 away. At z = 0
    // those two tie on height, and only then does the reference point decide.
    MATH_tdst_Vector p{3.0f, 3.0f, 9.0f};
    EXPECT_EQ(GRID_FindGridAtPosition(&p), raised);
    p.z = 0.0f;
    EXPECT_EQ(GRID_FindGridAtPosition(&p), shifted); // reference (49, 50) is nearer than (50, 50)
    p.x = 7.5f;                                      // outside the shifted grid
    EXPECT_EQ(GRID_FindGridAtPosition(&p), flat);
    p.x = 100.0f; // on no grid: the first registered
    EXPECT_EQ(GRID_FindGridAtPosition(&p), flat);
}

// Cell coordinates: the far edge is off the grid and clamps to the last cell.
TEST_F(GridLoadTest, PositionsClampToTheGridAndTheWindow)
{
    GridShape shape;
    shape.OriginX = 2.0f;
    shape.WindowWidth = 2;
    GRID_tdst_Grid* g = Make(GridCells(shape));
    struct Case
    {
        float x;
        int on, cell, inWindow, windowCell;
    };
    // The grid covers x from 2 to 18, cells 0 to 15, and the window only cells 0 to 7. At x = 10
    // the cell is 8: on the grid but outside the window, so it becomes 7 and the result is 0. At
    // 1.99 the position is off the grid, yet its clamped cell 0 lies in the window.
    for (const Case c : {Case{2.0f, 1, 0, 1, 0},
                         {1.99f, 0, 0, 1, 0},
                         {9.5f, 1, 7, 1, 7},
                         {10.0f, 1, 8, 0, 7},
                         {18.0f, 0, 15, 0, 7},
                         {17.99f, 1, 15, 0, 7}})
    {
        MATH_tdst_Vector p{c.x, 1.0f, 0.0f};
        int x = -1, y = -1;
        EXPECT_EQ(GRID_PositionToCell(g, &p, &x, &y), c.on) << c.x;
        EXPECT_EQ(x, c.cell) << c.x;
        // Converts x and y in place, so the grid cell has to be checked before this call.
        EXPECT_EQ(GRID_CellToWindow(g, &x, &y), c.inWindow) << c.x;
        EXPECT_EQ(x, c.windowCell) << c.x;
    }
}
} // namespace

namespace
{
// A set naming one grid twice holds it once; two grids naming the same cell
// data share it, and it is freed with the last of them.
TEST_F(GridLoadTest, SharedGridsAndCellDataAreFreedOnce)
{
    constexpr uint32_t kOther = kGridKey + 10;
    const fix::GridCellData data = EveryRunForm(false);
    fix::GridFile second = TwoBlocks(data.Offsets[0]);
    second.OriginX = 100.0f;
    fix::BigFileWriter w;
    w.AddFile(kSetKey, fix::WriteGridSet({{kGridKey, ".gri"}, {kOther, ".gri"}, {kGridKey, ".gri"}}));
    w.AddFile(kGridKey, fix::WriteGrid(TwoBlocks(data.Offsets[0])));
    w.AddFile(kOther, fix::WriteGrid(second));
    w.AddFile(kCellKey, data.Bytes);
    Open(w);
    GRID_tdst_GroupGrid* set = LoadSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->ul_Num, 2u);
    GRID_tdst_Grid* a = set->ppst_AllGrids.Get()[0];
    GRID_tdst_Grid* b = set->ppst_AllGrids.Get()[1];
    EXPECT_EQ(a->pst_Data.Get(), b->pst_Data.Get());
    GRID_AddGroupGrid(set);
    EXPECT_EQ(GRID_guc_AllGrids_Count, 2);
    ExpectTwoBlocks(a);
    // Cell (0, 0) of the second grid, since 100.5 - 100 and -3.5 + 4 are both 0.5. The window
    // holds 0x85 there, and the cost comes back as 5 without the static bit.
    const MATH_tdst_Vector p{100.5f, -3.5f, 0.0f};
    EXPECT_EQ(GRID_GetCellCost(b, &p), 5);
    GRID_FreeGroupGrid(set); // under the sanitizers, a second free of the data fails here
    EXPECT_EQ(GRID_guc_AllGrids_Count, 0);
}
} // namespace
