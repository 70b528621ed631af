/*
 * Checks the grid writers byte by byte: the header with its block table, the set of keys and
 * extensions, and the run-coded cell records. SampleGrid gives the input and SampleGridBytes the
 * bytes expected of it, so a change to one needs the same change in the other. The last test also
 * covers the encoder that picks run forms from plain cells, a separate step from writing given
 * runs.
 */
#include "GridWriter.h"

#include "ExpectedBytes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using fixtest::Bytes;
using fixtest::ExpectedBytes;

fix::GridFile SampleGrid()
{
    fix::GridFile g;
    g.CellDataKey = 0x0E000302;
    g.Height = 1.5f;
    g.OriginX = -8.0f;
    g.OriginY = 4.0f;
    g.WindowOriginX = 2.0f;
    g.WindowOriginY = 3.0f;
    g.BlocksX = 2;
    g.BlocksY = 1;
    g.WindowWidth = 1;
    g.WindowHeight = 1;
    g.FirstBlockX = 1;
    g.FirstBlockY = 0;
    g.Edge = 16;
    // One entry for each block, 2 x 1 = 2; the second block is empty and is written as 0xFFFFFFFF.
    g.BlockTable = {0, fix::kGridEmptyBlock};
    return g;
}

// The offsets at the line ends are those of the direct form, where the editor bytes bring the head
// to 53 + 7 = 60 bytes.
ExpectedBytes SampleGridBytes(bool stream)
{
    ExpectedBytes out(stream);
    out.Editor(8).U32(0x0E000302).Editor(8);                // 0, 8, 12
    out.F32(1.5f).F32(-8.0f).F32(4.0f).F32(2.0f).F32(3.0f); // 20
    out.U16(2).U16(1).U16(1).U16(1).U16(1).U16(0).U8(16);   // 40
    out.Editor(7).U32(0).U32(0xFFFFFFFF);                   // 53, 60
    return out;
}

TEST(GridWriter, GridDirectAndStreamForms)
{
    const fix::GridFile grid = SampleGrid();
    const Bytes direct = fix::WriteGrid(grid);
    ASSERT_EQ(direct.size(), fix::kGridDirectHead + 8);
    EXPECT_EQ(direct, SampleGridBytes(false).Little());
    EXPECT_EQ(fix::WriteGrid(grid, fix::DataForm::Direct, true), SampleGridBytes(false).Big());
    const Bytes stream = fix::WriteGrid(grid, fix::DataForm::Stream);
    ASSERT_EQ(stream.size(), fix::kGridStreamHead + 8);
    EXPECT_EQ(stream, SampleGridBytes(true).Little());
    EXPECT_EQ(fix::WriteGrid(grid, fix::DataForm::Stream, true), SampleGridBytes(true).Big());

    fix::GridFile wrong = grid;
    wrong.BlockTable.pop_back();
    EXPECT_THROW(fix::WriteGrid(wrong), std::length_error);
}

TEST(GridWriter, GridSetKeysSwapAndExtensionsDoNot)
{
    ExpectedBytes out;
    out.U32(0x0E000301).Tag(".gri").U32(0).Tag(".lkg");
    const std::vector<fix::GridSetEntry> entries = {{0x0E000301, ".gri"}, {0, ".lkg"}};
    EXPECT_EQ(fix::WriteGridSet(entries), out.Little());
    EXPECT_EQ(fix::WriteGridSet(entries, true), out.Big());
    // An extension has to fill its four bytes, so three characters are refused.
    EXPECT_THROW(fix::WriteGridSet({{1, ".gr"}}), std::length_error);
}

TEST(GridWriter, CellDataRecordsInEveryRunForm)
{
    using fix::GridRun;
    const fix::GridCellData data = fix::WriteCellData({{{GridRun::Single, 1, 0x05}, {GridRun::Short, 3, 0x21}},
                                                       {{GridRun::Byte, 200, 0x90}, {GridRun::Word, 300, 0}}});
    ExpectedBytes out;
    // The size word counts itself: 4 + 1 + 2 = 7, which is also where record 1 starts. 0xC3 is
    // 0xC0 with the count 3 in its low bits.
    out.U32(7).U8(0x05).U8(0xC3).U8(0x21);                         // record 0 at 0
    // 4 + 3 + 4 = 11. The top two bits tell the forms apart, which is why a bare value has to stay
    // below 64.
    out.U32(11).U8(0x80).U8(200).U8(0x90).U8(0x40).U16(300).U8(0); // record 1 at 7
    EXPECT_EQ(data.Bytes, out.Little());
    EXPECT_EQ(data.Offsets, (std::vector<uint32_t>{0, 7}));
    EXPECT_EQ(fix::WriteCellData({{{GridRun::Byte, 200, 0x90}, {GridRun::Word, 300, 0}}}, true).Bytes,
              (Bytes{0, 0, 0, 11, 0x80, 200, 0x90, 0x40, 0x01, 0x2C, 0}));

    // The encoder's choice of forms: bare values below 64 alone, 2 bytes for
    // short runs of such values, 3 up to 255 cells or for values from 64, 4
    // beyond.
    std::vector<uint8_t> cells(404, 0);
    cells[0] = 7;
    cells[2] = cells[3] = 9;
    cells[1] = 0x50;
    for (size_t i = 4; i < 104; ++i)
        cells[i] = 0x50;
    const std::vector<GridRun> runs = fix::EncodeGridBlock(cells);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].Form, GridRun::Single);
    // One cell still takes the three-byte form, because 0x50 is 80 and cannot stand bare.
    EXPECT_EQ(runs[1].Form, GridRun::Byte);
    EXPECT_EQ(runs[1].Count, 1);
    EXPECT_EQ(runs[2].Form, GridRun::Short);
    EXPECT_EQ(runs[2].Count, 2);
    EXPECT_EQ(runs[3].Form, GridRun::Byte);
    EXPECT_EQ(runs[3].Count, 100);
    EXPECT_EQ(runs[4].Form, GridRun::Word);
    EXPECT_EQ(runs[4].Count, 300);
}
} // namespace
