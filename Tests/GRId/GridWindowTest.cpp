#include "GridTestSupport.h"

#include "GridWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using fix::GridRun;

class GridWindowTest : public GridTest
{
};

// A row of eight 2 x 2 blocks seen through a window three blocks wide; the
// file puts 0x07 in every cell of block 7.
GridCells Row()
{
    GridShape shape;
    shape.Edge = 2;
    shape.BlocksX = 8;
    shape.BlocksY = 1;
    shape.WindowWidth = 3;
    shape.WindowHeight = 1;
    GridCells cells(shape);
    for (int x = 14; x < 16; ++x)
        for (int y = 0; y < 2; ++y)
            cells.At(x, y) = 0x07;
    return cells;
}

TEST_F(GridWindowTest, MovesCentreTheWindowAndKeepOnlyStaticCells)
{
    GRID_tdst_Grid* g = Make(Row());
    GRID_MoveWindow(g, 2, 0); // block 1 minus half the window: 0, no move
    EXPECT_EQ(g->w_FirstBlockX, 0);
    GRID_MoveWindow(g, 10, 0); // block 5
    EXPECT_EQ(g->w_FirstBlockX, 4);
    EXPECT_EQ(g->f_WindowOriginX, 8.0f);

    // Grid cells 10 and 11 of block 5 are window cells 2 and 3.
    const MATH_tdst_Vector dynamic{10.5f, 0.5f, 0.0f};
    const MATH_tdst_Vector fixed{11.5f, 0.5f, 0.0f};
    GRID_SetCellValue(g, &dynamic, 0x10);
    GRID_SetCellValue(g, &fixed, 0x90);
    GRID_MoveWindow(g, 10, 0); // same first block: nothing saved or decoded
    EXPECT_EQ(GRID_GetWindowCell(g, 2, 0), 0x10);
    GRID_SetCellValue(g, &fixed, 0x05);
    EXPECT_EQ(GRID_GetCellCost(g, &fixed), 0x10);

    GRID_MoveWindow(g, 12, 0); // block 6: first block 5, block 5 stays
    EXPECT_EQ(g->w_FirstBlockX, 5);
    EXPECT_EQ(GRID_GetWindowCell(g, 0, 0), 0) << "a non-static cell survived the move";
    EXPECT_EQ(GRID_GetWindowCell(g, 1, 0), 0x90);
    EXPECT_EQ(GRID_GetWindowCell(g, 4, 1), 0x87); // block 7 from the file

    // Block 7 at the end: first block 6, the third window block lies past the
    // grid and reads as zeros, not as block 7 left over from before.
    GRID_MoveWindow(g, 15, 1);
    EXPECT_EQ(g->w_FirstBlockX, 6);
    for (int x = 4; x < 6; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(GRID_GetWindowCell(g, x, y), 0) << x << "," << y;
    EXPECT_EQ(GRID_GetWindowCell(g, 2, 0), 0x87);

    // Block 5 left the window and lost its edited copy.
    GRID_MoveWindow(g, 0, 0);
    EXPECT_EQ(g->w_FirstBlockX, 0);
    GRID_MoveWindow(g, 10, 0);
    EXPECT_EQ(GRID_GetWindowCell(g, 3, 0), 0);

    // A reset forgets the edited blocks and shows the file's cells at block 0.
    GRID_MoveWindow(g, 12, 0);
    GRID_SetCellValue(g, &fixed, 0x90);
    GRID_Reset(g);
    EXPECT_EQ(g->w_FirstBlockX, 0);
    GRID_MoveWindow(g, 12, 0);
    EXPECT_EQ(GRID_GetWindowCell(g, 1, 0), 0);
}

TEST_F(GridWindowTest, EncodingKeepsStaticCellsInTheEncoderForms)
{
    GridShape shape;
    shape.Edge = 20;
    shape.BlocksX = shape.BlocksY = shape.WindowWidth = shape.WindowHeight = 1;
    GRID_tdst_Grid* g = Make(GridCells(shape));
    std::vector<uint8_t> record(4 + 3 * 400);
    EXPECT_EQ(GRID_EncodeBlock(g, 0, 0, record.data()), 0u) << "an empty block kept a record";

    uint8_t* map = g->puc_Window.Get();
    map[0] = 0x85;                // single static cell
    map[1] = 0x10;                // not static: encoded as 0
    map[2] = 0x80;                // static without cost: encoded as 0
    for (int i = 3; i < 303; ++i) // 300 cells of 0xA1
        map[i] = 0xA1;
    const uint32_t size = GRID_EncodeBlock(g, 0, 0, record.data());
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0x80, 1, 0x85, 0xC2, 0, 0x40, 44, 1, 0xA1, 0x80, 97, 0};
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 4, record.begin() + size),
              std::vector<uint8_t>(expected.begin() + 4, expected.end()));
    EXPECT_EQ(record[0], size);
    EXPECT_EQ(map[1], 0);
    EXPECT_EQ(map[2], 0);
}

// Records whose sizes, offsets or runs disagree with the data never write
// past their block nor read past the data.
TEST_F(GridWindowTest, BrokenRecordsStayInsideTheirBlockAndTheData)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
        uint32_t offset;
        std::vector<uint8_t> expected; // the 2 x 2 block of window column 0
    };
    const std::vector<Case> cases = {
        {"run longer than the block", {7, 0, 0, 0, 0x80, 200, 3}, 0, {0x83, 0x83, 0x83, 0x83}},
        {"word run longer than the block", {8, 0, 0, 0, 0x40, 0xFF, 0xFF, 4}, 0, {0x84, 0x84, 0x84, 0x84}},
        {"size past the data", {200, 0, 0, 0, 1, 2}, 0, {0x81, 0x82, 0, 0}},
        {"size below its head", {1, 0, 0, 0, 1, 2}, 0, {0, 0, 0, 0}},
        {"run cut by the record's end", {6, 0, 0, 0, 0xC3, 9, 0x80, 9, 9}, 0, {0x89, 0x89, 0x89, 0}},
        {"offset past the data", {5, 0, 0, 0, 3}, 3, {0, 0, 0, 0}},
        {"offset at the very end", {5, 0, 0, 0, 3}, 5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fix::GridFile f;
        f.Edge = 2;
        f.BlocksX = 2;
        f.WindowWidth = 2;
        f.BlockTable = {c.offset, fix::kGridEmptyBlock};
        const std::vector<uint8_t> file = fix::WriteGrid(f);
        uint32_t key = 0;
        GRID_tdst_Grid* g = GRID_ReadGrid(file.data(), static_cast<uint32_t>(file.size()), &key);
        ASSERT_NE(g, nullptr);
        m_Grids.push_back(g);
        g->pst_Data = GRID_ReadCellData(c.data.data(), static_cast<uint32_t>(c.data.size()));
        uint8_t* map = g->puc_Window.Get();
        std::fill(map, map + 8, 0xEE);
        GRID_DecodeBlock(g, 0, 0);
        EXPECT_EQ(std::vector<uint8_t>({map[0], map[1], map[4], map[5]}), c.expected);
        EXPECT_EQ(std::vector<uint8_t>({map[2], map[3], map[6], map[7]}), std::vector<uint8_t>(4, 0xEE));
    }
}

// Heads whose sizes make no grid, and files cut short, give no grid.
TEST_F(GridWindowTest, GridFilesThatMakeNoGrid)
{
    fix::GridFile good;
    good.BlocksX = 2;
    good.BlockTable = {fix::kGridEmptyBlock, fix::kGridEmptyBlock};
    const std::vector<uint8_t> whole = fix::WriteGrid(good);
    uint32_t key = 0;
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_EQ(GRID_ReadGrid(whole.data(), static_cast<uint32_t>(n), &key), nullptr) << n;

    auto broken = [&](auto change)
    {
        fix::GridFile f = good;
        change(f);
        f.BlockTable.assign(static_cast<size_t>(std::max(0, f.BlocksX * f.BlocksY)), fix::kGridEmptyBlock);
        const std::vector<uint8_t> bytes = fix::WriteGrid(f);
        return GRID_ReadGrid(bytes.data(), static_cast<uint32_t>(bytes.size()), &key);
    };
    EXPECT_EQ(broken([](fix::GridFile& f) { f.Edge = 0; }), nullptr);
    EXPECT_EQ(broken([](fix::GridFile& f) { f.Edge = -3; }), nullptr);
    EXPECT_EQ(broken([](fix::GridFile& f) { f.BlocksY = 0; }), nullptr);
    EXPECT_EQ(broken([](fix::GridFile& f) { f.WindowWidth = 0; }), nullptr);
    EXPECT_EQ(broken([](fix::GridFile& f) { f.WindowHeight = -1; }), nullptr);
    EXPECT_EQ(broken([](fix::GridFile& f) { f.WindowWidth = 300, f.Edge = 127; }), nullptr);
}
} // namespace
