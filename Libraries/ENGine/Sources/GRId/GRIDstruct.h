// Navigation grids: square cells of one byte (cost, blocked, static), stored
// as run-length encoded blocks, of which a window is held decoded.
#pragma once

#include "GRIDgroup.h"

#include "Math/MATHstruct.h"
#include "Ptr32.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Cell byte.
constexpr uint8_t GRID_C_CostMask = 0x3F;
constexpr uint8_t GRID_C_Blocked = 0x20;
constexpr uint8_t GRID_C_Wall = 0x20; // the cost that cost edits protect
constexpr uint8_t GRID_C_Static = 0x80;
constexpr uint32_t GRID_C_EmptyBlock = 0xFFFFFFFF;
constexpr int GRID_C_MaxGrids = 100;

// The loaded cell data: its length, then the block records.
struct GRID_tdst_CellData
{
    uint32_t ul_Size;
};

inline uint8_t* GRID_CellBytes(GRID_tdst_CellData* data)
{
    return reinterpret_cast<uint8_t*>(data + 1);
}

struct GRID_tdst_WorkCell
{
    float f_Cost;
    int16_t w_ParentX; // -1, -1 at the start of a way
    int16_t w_ParentY;
    uint8_t uc_State; // 0 untouched, 1 closed, 2 open
};

enum : uint8_t
{
    GRID_C_WorkUntouched = 0,
    GRID_C_WorkClosed = 1,
    GRID_C_WorkOpen = 2,
};

struct GRID_tdst_Grid
{
    Ptr32<uint32_t> pul_BlockTable;     // offset of each block's record, or GRID_C_EmptyBlock
    Ptr32<Ptr32<uint8_t>> ppuc_Edited;  // edited copy of each block, or null
    Ptr32<GRID_tdst_CellData> pst_Data; // filled by the loader
    Ptr32<uint8_t> puc_Window;          // decoded window, row-major
    Ptr32<GRID_tdst_WorkCell> pst_Work; // one per window cell
    float f_OriginX;
    float f_OriginY;
    float f_Height;
    float f_WindowOriginX;
    float f_WindowOriginY;
    int16_t w_BlocksX;
    int16_t w_BlocksY;
    int16_t w_WindowWidth; // in blocks
    int16_t w_WindowHeight;
    int16_t w_FirstBlockX; // grid block at window cell (0, 0)
    int16_t w_FirstBlockY;
    int8_t c_Edge;       // cells per block side
    uint16_t uw_Holders; // grid sets holding it
};

struct GRID_tdst_GroupGrid
{
    Ptr32<Ptr32<GRID_tdst_Grid>> ppst_AllGrids; // null when empty
    uint32_t ul_Num;
    uint32_t ul_Holders; // worlds holding the set
};

extern GRID_tdst_Grid* GRID_gapst_AllGrids[GRID_C_MaxGrids];
extern uint8_t GRID_guc_AllGrids_Count;
extern int32_t GRID_gal_SearchOptions[2];
extern uint32_t GRID_gul_CostFlags; // bit 0: cost edits may lower walls

// Loading and registry.
uint32_t GRID_LoadGrid(uint32_t position);
uint32_t GRID_LoadCellData(uint32_t position);
// A grid built from the bytes of a grid file (streamed form while a stream is
// read), or null when the file is short or its sizes make no grid; the key of
// its cell data is returned apart, nothing is queued.
GRID_tdst_Grid* GRID_ReadGrid(const void* data, uint32_t length, uint32_t* cellDataKey);
// The cell data held from the bytes of a cell data file, run counts swapped
// with the byte-swap switch.
GRID_tdst_CellData* GRID_ReadCellData(const void* data, uint32_t length);
void GRID_RemoveGrid(GRID_tdst_Grid* grid, int free);
void GRID_Free(GRID_tdst_Grid* grid);
void GRID_Reset(GRID_tdst_Grid* grid);
GRID_tdst_Grid* GRID_FindGridAtPosition(const MATH_tdst_Vector* position);

// Window.
inline int GRID_WindowCellsX(const GRID_tdst_Grid* g)
{
    return g->w_WindowWidth * g->c_Edge;
}
inline int GRID_WindowCellsY(const GRID_tdst_Grid* g)
{
    return g->w_WindowHeight * g->c_Edge;
}
void GRID_MoveWindow(GRID_tdst_Grid* grid, int cellX, int cellY);
void GRID_SaveWindowBlocks(GRID_tdst_Grid* grid, int firstX, int firstY);
void GRID_DecodeWindow(GRID_tdst_Grid* grid, int width, int height);
void GRID_DecodeBlock(GRID_tdst_Grid* grid, int column, int row);
// The scratch record must hold 4 + 3 bytes a cell of the block.
uint32_t GRID_EncodeBlock(GRID_tdst_Grid* grid, int column, int row, uint8_t* record);

// Cell access.
int GRID_PositionToCell(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int* x, int* y);
int GRID_CellToWindow(const GRID_tdst_Grid* grid, int* x, int* y);
int GRID_PositionToWindowCell(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int* x, int* y);
uint8_t GRID_GetWindowCell(const GRID_tdst_Grid* grid, int x, int y);
int GRID_GetCellCost(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* position);
// World centre of a window cell, at the grid's height.
void GRID_WindowCellCenter(const GRID_tdst_Grid* grid, int x, int y, MATH_tdst_Vector* out);

// Path search.
int GRID_ShortWay(OBJ_tdst_GameObject* object, GRID_tdst_Grid* grid, GRID_tdst_Grid* second,
                  const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, MATH_tdst_Vector* way, int passA, int passB,
                  float maxDistance, int radius, int maxPoints);
int GRID_ShortWayBetweenGrids(OBJ_tdst_GameObject* object, GRID_tdst_Grid* grid, GRID_tdst_Grid* second,
                              const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, MATH_tdst_Vector* way,
                              int passA, int passB, float maxDistance, int radius, int maxPoints);
int GRID_TrimWay(GRID_tdst_Grid* destination, GRID_tdst_Grid* grid, MATH_tdst_Vector* way, int count);
GRID_tdst_WorkCell* GRID_GetWorkCell(GRID_tdst_Grid* grid, int x, int y);
float GRID_GetStepCost(const GRID_tdst_Grid* a, int x, int y, const GRID_tdst_Grid* b, int x2, int y2);

// Cell edits.
void GRID_SetCellValue(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int value);
int GRID_AddCellCost(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int delta);
int GRID_SnapToFreeCell(GRID_tdst_Grid* grid, MATH_tdst_Vector* position);
int GRID_SquareFootprint(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, float halfSize, MATH_tdst_Vector* out);
int GRID_AxisFootprint(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int single,
                       const MATH_tdst_Vector* direction, MATH_tdst_Vector* out);
int GRID_PatternFootprint(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int kind, MATH_tdst_Vector* out);
int GRID_AddCostSquare(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, float halfSize, MATH_tdst_Vector* points,
                       int delta);
int GRID_AddCostAxis(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int single, int delta,
                     const MATH_tdst_Vector* direction);
int GRID_AddCostPattern(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int kind, int delta);
int GRID_AddCostInRect(GRID_tdst_Grid* grid, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, int delta);
// The names the scripts' built-ins know the footprint edits and the trimming by.
inline int GRID_AddCostShape(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int shape, int delta)
{
    return GRID_AddCostPattern(grid, position, shape, delta);
}
inline int GRID_AddCostDirected(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int single, int delta,
                                const MATH_tdst_Vector* direction)
{
    return GRID_AddCostAxis(grid, position, single, delta, direction);
}
inline int GRID_TrimPath(GRID_tdst_Grid* destination, GRID_tdst_Grid* grid, MATH_tdst_Vector* path, int count)
{
    return GRID_TrimWay(destination, grid, path, count);
}
int GRID_ProbeSideCells(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction);
