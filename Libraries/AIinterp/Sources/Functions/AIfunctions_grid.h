// The direct forms of the navigation-grid built-ins. Each takes the object
// the script runs on first (used only where said); a vector result goes into
// the vector passed last. Every built-in that reads a position serves it
// from the grid registered there (the program ends when no grid exists).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

int32_t AI_GRIDGetGridCount(OBJ_tdst_GameObject* object);
// Bit 0: cost edits may lower walls.
void AI_GRIDSetCostOption(OBJ_tdst_GameObject* object, int32_t option);
// Kept for the scripts that set them; nothing reads them.
void AI_GRIDSetSearchOption1(OBJ_tdst_GameObject* object, int32_t option);
void AI_GRIDSetSearchOption2(OBJ_tdst_GameObject* object, int32_t option);
void AI_GRIDSetCellValue(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position, int32_t value);
int32_t AI_GRIDGetCellCost(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
// 1.
int32_t AI_GRIDAddCellCost(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position, int32_t delta);
// 0 and no change for 200 cells or more.
int32_t AI_GRIDAddCostInRect(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                             int32_t delta);
// The centre of the cell under the position; whether the position is on the grid.
int32_t AI_GRIDSnapToCellCenter(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position, MATH_tdst_Vector* out);
int32_t AI_GRIDIsOnGrid(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
// Whether a cell holding the blocked value 32 may be overwritten (1) or not (0).
void AI_GRIDSetOverwriteBlocked(int32_t on);
// The number of way points written into the path (negative: no way).
int32_t AI_GRIDShortWay(OBJ_tdst_GameObject* object, MATH_tdst_Vector* path, const MATH_tdst_Vector* from,
                        const MATH_tdst_Vector* to, int32_t b, int32_t c, float d, int32_t e, int32_t f);
