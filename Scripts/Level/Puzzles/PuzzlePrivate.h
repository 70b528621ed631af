// Accessors the level puzzles share over their variables buffers. Private
// to the level scripts.
#pragma once

#include "AIobject.h"
#include "Ptr32.h"
#include "SCRvars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

inline int32_t& LP_I(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return *SCR_pVar<int32_t>(v, row, i);
}
inline float& LP_F(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return *SCR_pVar<float>(v, row, i);
}
inline MATH_tdst_Vector& LP_V(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return *SCR_pVar<MATH_tdst_Vector>(v, row, i);
}
inline Ptr32<OBJ_tdst_GameObject>& LP_O(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, row, i);
}
// Element (k, j) of a two-dimensional array whose first index runs fastest.
inline uint32_t LP_At2(const SCR_tdst_Var& row, uint32_t k, uint32_t j)
{
    return k + j * row.ul_Inner;
}

// The puzzles' saved word under an owner key (-1: none). Saving finds or
// makes the key's record; reading takes only a record that exists and
// holds a word. False when nothing was saved or read.
bool LP_b_SaveWord(OBJ_tdst_GameObject* object, int32_t key, int32_t word);
bool LP_b_ReadWord(OBJ_tdst_GameObject* object, int32_t key, int32_t* word);

// A line effect (type 1) of the puzzle object from start to end: flags 0
// and 2, the width and second float, the beams' colour and the material of
// the world object the beams use. The effect's id.
int32_t LP_i_CreateLine(OBJ_tdst_GameObject* owner, const MATH_tdst_Vector& start, const MATH_tdst_Vector& end,
                        float width, float second);

// A lever blocked does not turn (its flag 0x20).
void fn_SetLeverBlocked(OBJ_tdst_GameObject* lever, int32_t flag);
