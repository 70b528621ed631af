// Grids for the tests, built from cell maps through the fixture writers and
// the engine's readers, and taken out of the global list after each test.
#pragma once

#include "GRIDstruct.h"
#include "WorldTestSupport.h"

#include "DataForm.h"

#include <cstdint>
#include <vector>

struct GridShape
{
    int Edge = 4;
    int BlocksX = 4;
    int BlocksY = 4;
    int WindowWidth = 4;
    int WindowHeight = 4;
    float OriginX = 0.0f;
    float OriginY = 0.0f;
    float Height = 0.0f;
};

// Every cell of the grid, row-major over the whole grid, 0 by default.
struct GridCells
{
    explicit GridCells(const GridShape& shape);
    uint8_t& At(int x, int y) { return Cells[static_cast<size_t>(y * Width + x)]; }

    GridShape Shape;
    int Width;
    int Height;
    std::vector<uint8_t> Cells;
};

class GridTest : public LoaderTest
{
protected:
    void TearDown() override;

    // A grid holding the cells (blocks of zeros left empty), registered and
    // reset; freed after the test, also when its registration failed.
    GRID_tdst_Grid* Make(const GridCells& cells);
    // The cell data and grid files of the cells, as written by the fixtures.
    static std::vector<uint8_t> GridFileOf(const GridCells& cells, uint32_t cellDataKey,
                                           fix::DataForm form = fix::DataForm::Direct, bool byteSwap = false);
    static std::vector<uint8_t> CellDataOf(const GridCells& cells, bool byteSwap = false);
    static MATH_tdst_Vector At(float x, float y, float z = 0.0f) { return {x, y, z}; }

    std::vector<GRID_tdst_Grid*> m_Grids;
};
