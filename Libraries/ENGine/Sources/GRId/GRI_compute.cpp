// Cell access, the decoded window and its moves, finding the grid at a point.
#include "GRIDstruct.h"
#include "GRIprivate.h"

#include "PCApp.h"

#include <cmath>
#include <cstring>

namespace
{
// Turns world positions into cells and keeps a decoded window of blocks, one byte per cell, in
// step with the grid's run-coded block records. A lookup goes from position to grid cell to window
// cell, then reads the byte. When the window moves, the blocks that stay in view are first encoded
// into per-block edited records, then the first-block fields change, then the whole window is
// decoded again. Decoding prefers an edited record to the loaded data. Encoding keeps only cells
// that carry the static flag, so other costs last until the next move at most.
int BlockIndex(const GRID_tdst_Grid* g, int bx, int by)
{
    return by * g->w_BlocksX + bx;
}

uint8_t* WindowCellAt(GRID_tdst_Grid* g, int x, int y)
{
    return g->puc_Window.Get() + y * GRID_WindowCellsX(g) + x;
}

// The runs of a block record, as far as the record and the data reach.
struct Runs
{
    const uint8_t* p;
    const uint8_t* end;
};

// An edited record wins over the loaded one. Both start with a 4-byte size that counts itself, so
// a size of 7 means 3 bytes of runs. An empty or unusable offset gives a null pair, which decodes
// as no runs.
Runs RecordRuns(const GRID_tdst_Grid* g, int index)
{
    if (const uint8_t* edited = g->ppuc_Edited.Get()[index].Get())
    {
        uint32_t size;
        std::memcpy(&size, edited, 4);
        return {edited + 4, edited + size};
    }
    const uint32_t offset = g->pul_BlockTable.Get()[index];
    GRID_tdst_CellData* data = g->pst_Data.Get();
    // The offset is compared with the size before the subtraction, so the unsigned difference
    // cannot wrap round.
    if (offset == GRID_C_EmptyBlock || !data || offset > data->ul_Size || data->ul_Size - offset < 4)
        return {nullptr, nullptr};
    const uint8_t* record = GRID_CellBytes(data) + offset;
    uint32_t size;
    std::memcpy(&size, record, 4);
    const uint32_t left = data->ul_Size - offset;
    // A size below 4 becomes a record with no runs, and one that reaches past the data is cut at
    // its end.
    if (size < 4 || size > left)
        size = size < 4 ? 4 : left;
    return {record + 4, record + size};
}
} // namespace

// Cells are one unit wide. With origin -100 and 4 blocks of edge 50, x = -37.25 gives 62.75 and so
// cell 62. Off the grid the result is 0, but x and y still receive the nearest border cell, which
// the footprint code in GRI_edit.cpp uses without testing the result.
int GRID_PositionToCell(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int* x, int* y)
{
    int on = 1;
    const float sizeX = static_cast<float>(grid->w_BlocksX * grid->c_Edge);
    const float sizeY = static_cast<float>(grid->w_BlocksY * grid->c_Edge);
    // Written so that a NaN falls on the clamped side.
    if (!(position->x >= grid->f_OriginX))
        *x = 0, on = 0;
    else if (!(position->x < grid->f_OriginX + sizeX))
        *x = grid->w_BlocksX * grid->c_Edge - 1, on = 0;
    else
        *x = static_cast<int>(position->x - grid->f_OriginX);
    if (!(position->y >= grid->f_OriginY))
        *y = 0, on = 0;
    else if (!(position->y < grid->f_OriginY + sizeY))
        *y = grid->w_BlocksY * grid->c_Edge - 1, on = 0;
    else
        *y = static_cast<int>(position->y - grid->f_OriginY);
    return on;
}

// Changes x and y in place from grid cells to window cells. With first block 2 and edge 50, cell
// 120 becomes 20. Outside the window they are clamped to its border and the result is 0.
int GRID_CellToWindow(const GRID_tdst_Grid* grid, int* x, int* y)
{
    int in = 1;
    *x -= grid->w_FirstBlockX * grid->c_Edge;
    *y -= grid->w_FirstBlockY * grid->c_Edge;
    const int w = GRID_WindowCellsX(grid);
    const int h = GRID_WindowCellsY(grid);
    if (*x < 0)
        *x = 0, in = 0;
    else if (*x >= w)
        *x = w - 1, in = 0;
    if (*y < 0)
        *y = 0, in = 0;
    else if (*y >= h)
        *y = h - 1, in = 0;
    return in;
}

int GRID_PositionToWindowCell(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int* x, int* y)
{
    // The second step is skipped when the position is off the grid, so x and y are window cells
    // only when the result is 1 or the window step did the clamping.
    return GRID_PositionToCell(grid, position, x, y) && GRID_CellToWindow(grid, x, y);
}

uint8_t GRID_GetWindowCell(const GRID_tdst_Grid* grid, int x, int y)
{
    const int w = GRID_WindowCellsX(grid);
    if (x < 0 || y < 0)
        return 0;
    // The upper bound is tested on the linear index, in 64 bits so that the product cannot
    // overflow. Keeping x below the window width is up to the caller.
    const int64_t index = int64_t{x} + int64_t{y} * w;
    if (index >= int64_t{w} * GRID_WindowCellsY(grid))
        return 0;
    return grid->puc_Window.Get()[index];
}

// A result of 0 means either a cell without cost or a position outside the window; the flag bits
// are masked off.
int GRID_GetCellCost(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position)
{
    int x, y;
    if (!GRID_PositionToWindowCell(grid, position, &x, &y))
        return 0;
    return GRID_GetWindowCell(grid, x, y) & GRID_C_CostMask;
}

// Goes back from a window cell to the world: with first block 1, edge 50 and origin -100, x = 20
// gives 50 + 20 + 0.5 - 100 = -29.5.
void GRID_WindowCellCenter(const GRID_tdst_Grid* grid, int x, int y, MATH_tdst_Vector* out)
{
    out->x = static_cast<float>(grid->w_FirstBlockX * grid->c_Edge) + static_cast<float>(x) + 0.5f + grid->f_OriginX;
    out->y = static_cast<float>(grid->w_FirstBlockY * grid->c_Edge) + static_cast<float>(y) + 0.5f + grid->f_OriginY;
    out->z = grid->f_Height;
}

// The column and row count blocks within the window, not the grid. Cells are filled row by row
// from the record's runs.
void GRID_DecodeBlock(GRID_tdst_Grid* grid, int column, int row)
{
    const int e = grid->c_Edge;
    // Cleared first: a block past the grid, or runs that stop short, leave
    // zeros rather than what the window held before.
    for (int r = 0; r < e; ++r)
        std::memset(WindowCellAt(grid, column * e, row * e + r), 0, static_cast<size_t>(e));
    const int bx = grid->w_FirstBlockX + column;
    const int by = grid->w_FirstBlockY + row;
    if (bx >= grid->w_BlocksX || by >= grid->w_BlocksY)
        return;
    Runs runs = RecordRuns(grid, BlockIndex(grid, bx, by));
    const int cells = e * e;
    int k = 0;
    while (runs.p < runs.end && k < cells)
    {
        const uint8_t code = *runs.p;
        int count = 1;
        uint8_t value = code;
        // The top two bits choose the form: 00 is one cell whose value is the code itself, C0 has
        // a 6-bit count, 80 an 8-bit count and 40 a 16-bit count with the low byte first. So C5 07
        // is five cells of value 7. A run cut off by the record's end stops the decoding.
        switch (code & 0xC0)
        {
        case 0x00:
            runs.p += 1;
            break;
        case 0xC0:
            if (runs.end - runs.p < 2)
                return;
            count = code & 0x3F;
            value = runs.p[1];
            runs.p += 2;
            break;
        case 0x80:
            if (runs.end - runs.p < 3)
                return;
            count = runs.p[1];
            value = runs.p[2];
            runs.p += 3;
            break;
        default:
            if (runs.end - runs.p < 4)
                return;
            count = runs.p[1] | (runs.p[2] << 8);
            value = runs.p[3];
            runs.p += 4;
            break;
        }
        // Nonzero cells from a record are marked static, which shields them from the script edits;
        // zero cells stay plain.
        const uint8_t stored = value ? static_cast<uint8_t>(value | GRID_C_Static) : 0;
        // A run never writes past the block.
        if (count > cells - k)
            count = cells - k;
        while (count > 0)
        {
            const int r = k / e;
            const int c = k % e;
            // Block cells are not contiguous in the window, so a run is split at each block row.
            // With edge 50, a run of 5 at cell 48 writes 2 cells, then 3 in the next row.
            const int n = count < e - c ? count : e - c;
            std::memset(WindowCellAt(grid, column * e + c, row * e + r), stored, static_cast<size_t>(n));
            k += n;
            count -= n;
        }
    }
}

void GRID_DecodeWindow(GRID_tdst_Grid* grid, int width, int height)
{
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            GRID_DecodeBlock(grid, i, j);
}

// Returns the record's size, or 0 when no cell is left to keep. The buffer needs 4 + 3 * e * e
// bytes, as no run takes more than 3 bytes per cell it covers.
uint32_t GRID_EncodeBlock(GRID_tdst_Grid* grid, int column, int row, uint8_t* record)
{
    const int e = grid->c_Edge;
    const int cells = e * e;
    uint8_t* out = record + 4;
    int k = 0;
    auto take = [&](int at) -> uint8_t
    {
        uint8_t* cell = WindowCellAt(grid, column * e + at % e, row * e + at / e);
        // This clears the window itself too: a cell without the static flag, or with the flag and
        // nothing else, becomes 0 and is not saved.
        if (!(*cell & GRID_C_Static) || *cell == GRID_C_Static)
            *cell = 0;
        return *cell;
    };
    uint8_t next = take(0);
    int runs = 0;
    uint8_t firstValue = next;
    while (k < cells)
    {
        const uint8_t value = next;
        int n = 1;
        // The cell that ends a run is already in next and starts the following run, so each cell
        // is taken once.
        while (k + n < cells && (next = take(k + n)) == value)
            ++n;
        k += n;
        ++runs;
        // A value below 64 has its top two bits clear and can serve as its own code; a larger one
        // needs an explicit count of 1.
        if (n == 1 && value < 64)
            *out++ = value;
        else if (n == 1)
            *out++ = 0x80, *out++ = 1, *out++ = value;
        else if (n < 64 && value < 64)
            *out++ = static_cast<uint8_t>(0xC0 | n), *out++ = value;
        else if (n <= 255)
            *out++ = 0x80, *out++ = static_cast<uint8_t>(n), *out++ = value;
        else
            *out++ = 0x40, *out++ = static_cast<uint8_t>(n & 0xFF), *out++ = static_cast<uint8_t>(n >> 8),
            *out++ = value;
    }
    if (runs == 1 && firstValue == 0)
        return 0;
    const uint32_t size = static_cast<uint32_t>(out - record);
    std::memcpy(record, &size, 4);
    return size;
}

// Must run while the first-block fields still describe the cells in the window; firstX and firstY
// are the first block it is about to move to.
void GRID_SaveWindowBlocks(GRID_tdst_Grid* grid, int firstX, int firstY)
{
    const int e = grid->c_Edge;
    auto* scratch = static_cast<uint8_t*>(GRI_Alloc(static_cast<uint32_t>(4 + 3 * e * e)));
    for (int i = 0; i < grid->w_WindowWidth; ++i)
    {
        const int bx = grid->w_FirstBlockX + i;
        if (bx >= grid->w_BlocksX)
            continue;
        for (int j = 0; j < grid->w_WindowHeight; ++j)
        {
            const int by = grid->w_FirstBlockY + j;
            if (by >= grid->w_BlocksY)
                break;
            // Only blocks in both the old and the new window are encoded. Moving a window 3 blocks
            // wide from first block 1 to 2 keeps blocks 2 and 3, while block 1 loses its edited
            // record.
            const bool stays =
                firstX <= bx && bx < firstX + grid->w_WindowWidth && firstY <= by && by < firstY + grid->w_WindowHeight;
            const uint32_t size = stays ? GRID_EncodeBlock(grid, i, j, scratch) : 0;
            Ptr32<uint8_t>& edited = grid->ppuc_Edited.Get()[BlockIndex(grid, bx, by)];
            // With the edited record gone, RecordRuns falls back to the loaded data for this
            // block.
            if (size == 0)
            {
                GRI_FreeBlock(edited.Get());
                edited = nullptr;
                continue;
            }
            uint32_t oldSize = 0;
            if (edited)
                std::memcpy(&oldSize, edited.Get(), 4);
            // A record of the same size is overwritten in place, without a new allocation.
            if (oldSize != size)
            {
                GRI_FreeBlock(edited.Get());
                edited = static_cast<uint8_t*>(GRI_Alloc(size));
            }
            std::memcpy(edited.Get(), scratch, size);
        }
    }
    GRI_FreeBlock(scratch);
}

void GRID_MoveWindow(GRID_tdst_Grid* grid, int cellX, int cellY)
{
    const int e = grid->c_Edge;
    auto first = [e](int cell, int window, int blocks)
    {
        // Puts the cell's block near the middle: edge 50, window 3 and cell 120 give 2 - 1 = 1.
        // The upper clamp lets the window reach past the last block, and GRID_DecodeBlock leaves
        // that part zero.
        int b = cell / e - window / 2;
        if (b < 0)
            b = 0;
        if (b >= blocks)
            b = blocks - 1;
        return b;
    };
    const int nx = first(cellX, grid->w_WindowWidth, grid->w_BlocksX);
    const int ny = first(cellY, grid->w_WindowHeight, grid->w_BlocksY);
    if (nx == grid->w_FirstBlockX && ny == grid->w_FirstBlockY)
        return;
    // Saving comes before the new first block is stored, and decoding after it, since both find
    // their blocks through those fields.
    GRID_SaveWindowBlocks(grid, nx, ny);
    grid->w_FirstBlockX = static_cast<int16_t>(nx);
    grid->w_FirstBlockY = static_cast<int16_t>(ny);
    GRID_DecodeWindow(grid, grid->w_WindowWidth, grid->w_WindowHeight);
    grid->f_WindowOriginX = static_cast<float>(e * nx) + grid->f_OriginX;
    grid->f_WindowOriginY = static_cast<float>(e * ny) + grid->f_OriginY;
}

GRID_tdst_Grid* GRID_FindGridAtPosition(const MATH_tdst_Vector* position)
{
    if (GRID_guc_AllGrids_Count == 0)
        PCApp_Assert(0, GRI_COMPUTE_SOURCE, __LINE__, "GRID_guc_AllGrids_Count > 0",
                     "No Grid Available. Check that the current world has a grid", nullptr, 1);
    GRID_tdst_Grid* best = nullptr;
    float bestHeight = 0.0f;
    float bestDistance = 0.0f;
    for (int i = 0; i < GRID_guc_AllGrids_Count; ++i)
    {
        GRID_tdst_Grid* g = GRID_gapst_AllGrids[i];
        int x, y;
        if (!GRID_PositionToCell(g, position, &x, &y))
            continue;
        const float height = std::fabs(position->z - g->f_Height);
        const float dx = position->x - (g->f_OriginX + 25.0f * g->w_BlocksX);
        const float dy = position->y - (g->f_OriginY + 25.0f * g->w_BlocksY);
        const float distance = dx * dx + dy * dy;
        // Height decides first: at z = 4, a grid at height 5 beats one at height 0. The distance
        // only settles exactly equal heights.
        if (!best || height < bestHeight || (height == bestHeight && distance < bestDistance))
        {
            best = g;
            bestHeight = height;
            bestDistance = distance;
        }
    }
    // When no grid contains the position the first listed one is returned, so a result does not
    // prove that the position lies on it.
    return best ? best : GRID_gapst_AllGrids[0];
}
