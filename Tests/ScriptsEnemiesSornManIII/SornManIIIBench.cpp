/*
 * Builds small grids in memory for the tests and takes them down again. MakeGrid writes the costs
 * into a cell table, turns it into the bytes of a grid file and its cell data, reads both back
 * through the grid loader and registers the result, after which CellCost can query it. TearDown
 * unregisters and frees what m_Grids holds before the base bench goes.
 */
#include "SornManIIIBench.h"

#include "AIfunctions_grid.h"
#include "GRIDgroup.h"
#include "GRIDstruct.h"

namespace
{
// The fixture writers of the grid tests.
struct GridFiles : GridTest
{
    void TestBody() override {}
    static std::vector<uint8_t> File(const GridCells& c) { return GridFileOf(c, 1); }
    static std::vector<uint8_t> Data(const GridCells& c) { return CellDataOf(c); }
};
} // namespace

void SornManIII::SetUp()
{
    SornManBench::SetUp();
    SornManWorld::Reset();
}

void SornManIII::TearDown()
{
    for (GRID_tdst_Grid* g : m_Grids)
    {
        if (GRID_guc_AllGrids_Count > 0)
            GRID_RemoveGrid(g, 0);
        GRID_Free(g);
    }
    m_Grids.clear();
    SornManWorld::Reset();
    SornManBench::TearDown();
}

void SornManIII::MakeGrid(const std::vector<Cost>& costs)
{
    GridShape shape;
    // Blocks of 8 cells, 4 each way, give the 32 x 32 cells, so X and Y in a Cost run from 0 to
    // 31.
    shape.Edge = 8;
    shape.BlocksX = shape.BlocksY = shape.WindowWidth = shape.WindowHeight = 4;
    GridCells cells(shape);
    for (const Cost& c : costs)
        cells.At(c.X, c.Y) = c.Value;
    const std::vector<uint8_t> file = GridFiles::File(cells);
    const std::vector<uint8_t> data = GridFiles::Data(cells);
    uint32_t key = 0;
    GRID_tdst_Grid* g = GRID_ReadGrid(file.data(), static_cast<uint32_t>(file.size()), &key);
    // A failure here leaves only MakeGrid, before the grid is listed in m_Grids; the calling test
    // runs on.
    ASSERT_NE(g, nullptr);
    g->pst_Data = GRID_ReadCellData(data.data(), static_cast<uint32_t>(data.size()));
    // Kept out of the stack: 4-byte address fields point here.
    static Ptr32<GRID_tdst_Grid> entry;
    static GRID_tdst_GroupGrid set;
    entry = g;
    set.ppst_AllGrids = &entry;
    set.ul_Num = 1;
    m_Grids.push_back(g);
    GRID_AddGroupGrid(&set);
}

int32_t SornManIII::CellCost(float x, float y)
{
    const MATH_tdst_Vector p = {x, y, 0};
    return AI_GRIDGetCellCost(nullptr, &p);
}

size_t SornManIII::CountCalls(const std::string& name) const
{
    size_t n = 0;
    for (const fix::BuiltinCall& c : m_Bench->Calls)
        n += c.Name == name;
    return n;
}
