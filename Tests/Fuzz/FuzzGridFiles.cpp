// Random bytes as a navigation grid file and its cell data, read directly or
// as out of a speed-mode stream, in either byte order; the grid's window is
// then decoded, moved, edited and searched. Layout of an input: flags (bit 1
// stream form, bit 2 big-endian), the grid file's length (2 bytes), six bytes
// of cell coordinates (start, goal, window move), the grid file, and the cell
// data as the rest.
#include "FuzzLoaderRun.h"

#include "BIGfiles.h"
#include "Exception.h"
#include "GRIDstruct.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "OBJgameobject.h"

#include <cstring>

namespace
{
constexpr size_t Head = 9;
// Windows beyond this many cells only cost the fuzzer memory and time.
constexpr int64_t MaxFuzzWindow = 1 << 18;

int16_t Short(const uint8_t* p, bool swap)
{
    return static_cast<int16_t>(swap ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8));
}

bool WindowFits(const uint8_t* file, size_t size, bool stream, bool swap)
{
    const size_t at = stream ? 28 : 44; // window width, height, then at +8 the edge
    if (size < at + 9)
        return true; // too short to make a grid at all
    const int64_t cells = int64_t{Short(file + at, swap)} * Short(file + at + 2, swap) *
                          static_cast<int8_t>(file[at + 8]) * static_cast<int8_t>(file[at + 8]);
    return cells <= MaxFuzzWindow;
}

void Exercise(const uint8_t* c, const uint8_t* file, uint32_t fileSize, const uint8_t* cells, uint32_t cellSize)
{
    uint32_t key = 0;
    GRID_tdst_Grid* g = GRID_ReadGrid(file, fileSize, &key);
    if (!g)
        return;
    g->pst_Data = GRID_ReadCellData(cells, cellSize);
    GRID_Reset(g);
    GRID_MoveWindow(g, c[4], c[5]);
    const MATH_tdst_Vector from{g->f_OriginX + c[0] + 0.5f, g->f_OriginY + c[1] + 0.5f, 0.0f};
    const MATH_tdst_Vector to{g->f_OriginX + c[2] + 0.5f, g->f_OriginY + c[3] + 0.5f, 0.0f};
    GRID_AddCostPattern(g, &to, 2, 5);
    GRID_SetCellValue(g, &from, 0x90);
    static MATH_tdst_Vector way[65];
    static OBJ_tdst_GameObject* object = OBJ_GameObject_Create(0);
    const int n = GRID_ShortWay(object, g, g, &from, &to, way, 0, 0, 64.0f, 32, 64);
    GRID_TrimWay(g, g, way, n);
    GRID_MoveWindow(g, c[2], c[3]);
    GRID_Free(g);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < Head)
        return 0;
    const bool stream = data[0] & 2;
    const bool swap = data[0] & 4;
    size_t fileSize = data[1] | (data[2] << 8);
    if (fileSize > size - Head)
        fileSize = size - Head;
    const uint8_t* file = data + Head;
    if (!WindowFits(file, fileSize, stream, swap))
        return 0;

    FuzzWithLoader(stream, swap,
                   [&]
                   {
                       Exercise(data + 3, file, static_cast<uint32_t>(fileSize), file + fileSize,
                                static_cast<uint32_t>(size - Head - fileSize));
                   });
    return 0;
}
