// A grid made from its file and cell data (GridWriter's), read as the
// loader reads one and made the group's only grid, for the benches whose
// actors stand on a grid.
#pragma once

#include "GRIDgroup.h"
#include "GRIDstruct.h"
#include "GridWriter.h"
#include "Ptr32.h"

#include <cstdint>
#include <vector>

namespace benchgrid
{
// The grid, or null when the file did not read.
inline GRID_tdst_Grid* Install(const fix::GridFile& file, const fix::GridCellData& data)
{
    const std::vector<uint8_t> bytes = fix::WriteGrid(file);
    uint32_t key = 0;
    GRID_tdst_Grid* grid = GRID_ReadGrid(bytes.data(), static_cast<uint32_t>(bytes.size()), &key);
    if (!grid)
        return nullptr;
    grid->pst_Data = GRID_ReadCellData(data.Bytes.data(), static_cast<uint32_t>(data.Bytes.size()));
    static Ptr32<GRID_tdst_Grid> entry;
    static GRID_tdst_GroupGrid set;
    entry = grid;
    set.ppst_AllGrids = &entry;
    set.ul_Num = 1;
    GRID_AddGroupGrid(&set);
    return grid;
}
} // namespace benchgrid
