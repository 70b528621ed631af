// Writers of the navigation grid files: the grid set (8-byte entries), the
// grid ".gri" (60-byte head read by key, 37 out of a stream, then the block
// table) and the cell data (block records of run codes).
#pragma once

#include "DataForm.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fix
{
inline constexpr uint32_t kGridDirectHead = 60;
inline constexpr uint32_t kGridStreamHead = 37;
inline constexpr uint32_t kGridEmptyBlock = 0xFFFFFFFF;

struct GridSetEntry
{
    uint32_t Key = 0;
    std::string Extension = ".gri"; // four bytes, stored as they are
};

// The key goes through the byte-swap switch, the extension never.
std::vector<uint8_t> WriteGridSet(const std::vector<GridSetEntry>& entries, bool byteSwap = false);

struct GridFile
{
    uint32_t CellDataKey = kNoKey;
    float Height = 0.0f;
    float OriginX = 0.0f;
    float OriginY = 0.0f;
    float WindowOriginX = 0.0f;
    float WindowOriginY = 0.0f;
    int16_t BlocksX = 1;
    int16_t BlocksY = 1;
    int16_t WindowWidth = 1;
    int16_t WindowHeight = 1;
    int16_t FirstBlockX = 0;
    int16_t FirstBlockY = 0;
    int8_t Edge = 1;
    std::vector<uint32_t> BlockTable; // row-major offsets, kGridEmptyBlock for none
};

std::vector<uint8_t> WriteGrid(const GridFile& grid, DataForm form = DataForm::Direct, bool byteSwap = false);

// One run code as stored: Single is the bare value (0-63), Short the 2-byte
// form (1-63 cells), Byte the 3-byte form (count 0-255), Word the 4-byte form
// with its 16-bit count.
struct GridRun
{
    enum Kind
    {
        Single,
        Short,
        Byte,
        Word,
    };
    Kind Form = Single;
    uint16_t Count = 1;
    uint8_t Value = 0;
};

struct GridCellData
{
    std::vector<uint8_t> Bytes;
    std::vector<uint32_t> Offsets; // of each record, in the order given
};

// Each block's runs become a record headed by its size.
GridCellData WriteCellData(const std::vector<std::vector<GridRun>>& blocks, bool byteSwap = false);

// The runs of a block's cells as the engine's encoder writes them.
std::vector<GridRun> EncodeGridBlock(const std::vector<uint8_t>& cells);

// Every block of a grid of blocksX by blocksY blocks of edge cells a side,
// row by row, encoded from the cost of each grid cell (x, y).
std::vector<std::vector<GridRun>> EncodeGridBlocks(int blocksX, int blocksY, int edge,
                                                   const std::function<uint8_t(int x, int y)>& cost);
} // namespace fix
