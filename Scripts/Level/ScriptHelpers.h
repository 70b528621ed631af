// Small helpers that compiled scripts of every family call in place of
// common script expressions: vector equality and the bit words of an
// object's variables. The actor-code helpers are in SCRguard.h.
#pragma once

#include "Math/MATHstruct.h"
#include "SCRguard.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// 1 when every component difference, taken as a float, is zero of either
// sign; 0 otherwise (a NaN or an infinity on both sides differs).
int32_t AI_VectorEqual(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);

// Bit n (taken modulo 32) of the int word at a byte offset of the target's
// variables. The setter sets the bit for a non-zero flag and clears it for
// 0; the tester writes the word ANDed with the bit's mask (the bit's value,
// not 0 or 1), 0 when the target has no script.
void LEV_SetVarBit(OBJ_tdst_GameObject* target, uint32_t offset, int32_t bit, int32_t flag);
void LEV_TestVarBit(OBJ_tdst_GameObject* target, uint32_t offset, int32_t* out, int32_t bit);

void fn_SetEventBit(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag);
void fn_SetVarBit4(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag);
void fn_SetVarBit12(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag);
void fn_SetVarBit20(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag);
void fn_SetVarBit24(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag);
void fn_SetVarBit36(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag);
void fn_SetVarBit44(OBJ_tdst_GameObject* target, int32_t bit, int32_t flag);

void fn_bTestVarBit0(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit);
void fn_bTestVarBit4(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit);
void fn_bTestVarBit8(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit);
void fn_bTestVarBit24(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit);
void fn_bTestVarBit28(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit);
void fn_bTestVarBit36(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit);
void fn_bTestVarBit44(OBJ_tdst_GameObject* target, int32_t* out, int32_t bit);
