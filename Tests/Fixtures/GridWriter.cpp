/*
 * Writes grid headers, grid sets and run-length coded cell data. Costs go through
 * EncodeGridBlocks, which cuts the grid into square blocks and has EncodeGridBlock turn each into
 * runs; WriteCellData then stores the runs and reports where each block starts. Those offsets come
 * in the same row-by-row block order and number as the block table that WriteGrid demands.
 */
#include "GridWriter.h"

#include <stdexcept>

namespace fix
{
std::vector<uint8_t> WriteGridSet(const std::vector<GridSetEntry>& entries, bool byteSwap)
{
    ByteWriter out(byteSwap);
    for (const GridSetEntry& e : entries)
    {
        // Exactly four bytes are copied below, with no length or terminator stored, so any other
        // size is refused.
        if (e.Extension.size() != 4)
            throw std::length_error("grid set extension must have four bytes");
        out.U32(e.Key);
        out.Bytes(e.Extension.data(), 4);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> WriteGrid(const GridFile& grid, DataForm form, bool byteSwap)
{
    // Both factors are widened before multiplying, so the product isn't computed in a narrower
    // type.
    if (grid.BlockTable.size() != static_cast<size_t>(grid.BlocksX) * static_cast<size_t>(grid.BlocksY))
        throw std::length_error("block table must hold blocks x times blocks y entries");
    ByteWriter out(byteSwap);
    WriteEditorZeros(out, form, 8);
    out.U32(grid.CellDataKey);
    WriteEditorZeros(out, form, 8);
    out.F32(grid.Height);
    out.F32(grid.OriginX);
    out.F32(grid.OriginY);
    out.F32(grid.WindowOriginX);
    out.F32(grid.WindowOriginY);
    out.U16(static_cast<uint16_t>(grid.BlocksX));
    out.U16(static_cast<uint16_t>(grid.BlocksY));
    out.U16(static_cast<uint16_t>(grid.WindowWidth));
    out.U16(static_cast<uint16_t>(grid.WindowHeight));
    out.U16(static_cast<uint16_t>(grid.FirstBlockX));
    out.U16(static_cast<uint16_t>(grid.FirstBlockY));
    out.U8(static_cast<uint8_t>(grid.Edge));
    WriteEditorZeros(out, form, 7);
    for (uint32_t offset : grid.BlockTable)
        out.U32(offset);
    return out.TakeBuffer();
}

GridCellData WriteCellData(const std::vector<std::vector<GridRun>>& blocks, bool byteSwap)
{
    ByteWriter out(byteSwap);
    GridCellData data;
    for (const std::vector<GridRun>& runs : blocks)
    {
        // Holds the place of the block's size, known only after its runs. The position returned is
        // both the block's offset and the place to patch.
        const size_t start = out.U32(0);
        data.Offsets.push_back(static_cast<uint32_t>(start));
        for (const GridRun& r : runs)
        {
            switch (r.Form)
            {
            case GridRun::Single:
                out.U8(r.Value);
                break;
            case GridRun::Short:
                // The low six bits hold the count: 5 gives 0xC5. A count of 64 would be masked to
                // 0, so callers must stay below it.
                out.U8(static_cast<uint8_t>(0xC0 | (r.Count & 0x3F)));
                out.U8(r.Value);
                break;
            case GridRun::Byte:
                out.U8(0x80);
                out.U8(static_cast<uint8_t>(r.Count));
                out.U8(r.Value);
                break;
            case GridRun::Word:
                out.U8(0x40);
                out.U16(r.Count);
                out.U8(r.Value);
                break;
            }
        }
        // The size includes its own word: a Single and a Short run give 4 + 1 + 2 = 7, and an
        // empty block gives 4.
        out.PatchU32(start, static_cast<uint32_t>(out.Size() - start));
    }
    data.Bytes = out.TakeBuffer();
    return data;
}

std::vector<std::vector<GridRun>> EncodeGridBlocks(int blocksX, int blocksY, int edge,
                                                   const std::function<uint8_t(int x, int y)>& cost)
{
    std::vector<std::vector<GridRun>> runs;
    for (int by = 0; by < blocksY; by++)
        for (int bx = 0; bx < blocksX; bx++)
        {
            std::vector<uint8_t> cells;
            // Cells are asked for in whole-grid coordinates: with edge 4, cell (2, 3) of block (1,
            // 0) is cost(6, 3). Runs can't cross into the next block.
            for (int y = 0; y < edge; y++)
                for (int x = 0; x < edge; x++)
                    cells.push_back(cost(bx * edge + x, by * edge + y));
            runs.push_back(EncodeGridBlock(cells));
        }
    return runs;
}

std::vector<GridRun> EncodeGridBlock(const std::vector<uint8_t>& cells)
{
    std::vector<GridRun> runs;
    // Each pass takes the longest run of equal values from k, so k always moves on by at least
    // one.
    for (size_t k = 0; k < cells.size();)
    {
        const uint8_t value = cells[k];
        size_t n = 1;
        while (k + n < cells.size() && cells[k + n] == value)
            ++n;
        k += n;
        // The count must fit 16 bits; an edge of 255 gives at most 65025 cells.
        const uint16_t count = static_cast<uint16_t>(n);
        // A Single is the bare value, so it must leave the top two bits clear: 64 would be 0x40,
        // the marker of a Word run. A lone larger value takes the Byte form with count 1.
        if (n == 1 && value < 64)
            runs.push_back({GridRun::Single, 1, value});
        else if (n == 1)
            runs.push_back({GridRun::Byte, 1, value});
        else if (n < 64 && value < 64)
            runs.push_back({GridRun::Short, count, value});
        else if (n <= 255)
            runs.push_back({GridRun::Byte, count, value});
        else
            runs.push_back({GridRun::Word, count, value});
    }
    return runs;
}
} // namespace fix
