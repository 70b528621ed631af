/*
 * Turns a map of cells into the two inputs the engine reads, a grid file and its cell data, and
 * builds registered grids from them for the tests. The map is cut into blocks, and the file's
 * table and the records leave out the same zero blocks, so both must walk the blocks in one order.
 * Grids made here stay in a list until the teardown, which unregisters and frees them.
 */
#include "GridTestSupport.h"

#include "GridWriter.h"

// Cells is sized from Width and Height, so those two must stay declared before it. The default
// shape gives 4 * 4 = 16 cells each way, 256 in all.
GridCells::GridCells(const GridShape& shape)
    : Shape(shape), Width(shape.BlocksX * shape.Edge), Height(shape.BlocksY * shape.Edge),
      Cells(static_cast<size_t>(Width * Height), 0)
{
}

namespace
{
// The cells of each block in row order, and whether any is not 0.
std::vector<std::vector<uint8_t>> Blocks(const GridCells& cells)
{
    const int e = cells.Shape.Edge;
    std::vector<std::vector<uint8_t>> blocks;
    for (int by = 0; by < cells.Shape.BlocksY; ++by)
        for (int bx = 0; bx < cells.Shape.BlocksX; ++bx)
        {
            // With an edge of 2 and a width of 16, block 7 of the first row takes cells 14, 15, 30
            // and 31.
            std::vector<uint8_t> block;
            for (int y = 0; y < e; ++y)
                for (int x = 0; x < e; ++x)
                    block.push_back(cells.Cells[static_cast<size_t>((by * e + y) * cells.Width + bx * e + x)]);
            blocks.push_back(block);
        }
    return blocks;
}

bool AllZero(const std::vector<uint8_t>& block)
{
    for (uint8_t c : block)
        if (c)
            return false;
    return true;
}

// The records of the blocks that hold anything, in block order.
fix::GridCellData RecordsOf(const GridCells& cells, bool byteSwap)
{
    std::vector<std::vector<fix::GridRun>> runs;
    for (const std::vector<uint8_t>& block : Blocks(cells))
        if (!AllZero(block))
            runs.push_back(fix::EncodeGridBlock(block));
    return fix::WriteCellData(runs, byteSwap);
}
} // namespace

std::vector<uint8_t> GridTest::CellDataOf(const GridCells& cells, bool byteSwap)
{
    return RecordsOf(cells, byteSwap).Bytes;
}

std::vector<uint8_t> GridTest::GridFileOf(const GridCells& cells, uint32_t cellDataKey, fix::DataForm form,
                                          bool byteSwap)
{
    const std::vector<std::vector<uint8_t>> blocks = Blocks(cells);
    const fix::GridCellData data = RecordsOf(cells, false);
    fix::GridFile file;
    file.CellDataKey = cellDataKey;
    file.Height = cells.Shape.Height;
    file.OriginX = cells.Shape.OriginX;
    file.OriginY = cells.Shape.OriginY;
    file.BlocksX = static_cast<int16_t>(cells.Shape.BlocksX);
    file.BlocksY = static_cast<int16_t>(cells.Shape.BlocksY);
    file.WindowWidth = static_cast<int16_t>(cells.Shape.WindowWidth);
    file.WindowHeight = static_cast<int16_t>(cells.Shape.WindowHeight);
    file.Edge = static_cast<int8_t>(cells.Shape.Edge);
    // Moves on only at a block with a record, matching the filter in RecordsOf: empty, filled,
    // empty, filled gives empty, Offsets[0], empty, Offsets[1].
    size_t next = 0;
    for (const std::vector<uint8_t>& block : blocks)
        file.BlockTable.push_back(AllZero(block) ? fix::kGridEmptyBlock : data.Offsets[next++]);
    return fix::WriteGrid(file, form, byteSwap);
}

GRID_tdst_Grid* GridTest::Make(const GridCells& cells)
{
    const std::vector<uint8_t> file = GridFileOf(cells, 1);
    const std::vector<uint8_t> data = CellDataOf(cells);
    uint32_t key = 0;
    GRID_tdst_Grid* g = GRID_ReadGrid(file.data(), static_cast<uint32_t>(file.size()), &key);
    if (!g)
        return nullptr;
    // Attached by hand before registration; the key read from the file is not used to find it.
    g->pst_Data = GRID_ReadCellData(data.data(), static_cast<uint32_t>(data.size()));
    // Kept out of the stack: 4-byte address fields point here.
    static Ptr32<GRID_tdst_Grid> entry;
    static GRID_tdst_GroupGrid set;
    entry = g;
    set.ppst_AllGrids = &entry;
    set.ul_Num = 1;
    // Listed before it is registered, so that TearDown frees it whatever registration does.
    m_Grids.push_back(g);
    GRID_AddGroupGrid(&set);
    return g;
}

void GridTest::TearDown()
{
    for (GRID_tdst_Grid* g : m_Grids)
    {
        if (GRID_guc_AllGrids_Count > 0)
            GRID_RemoveGrid(g, 0);
        GRID_Free(g);
    }
    m_Grids.clear();
    LoaderTest::TearDown();
}
