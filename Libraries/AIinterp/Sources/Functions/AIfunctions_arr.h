// The array, bit-set and object-search built-ins that compiled scripts call
// directly, and the argument words of arrays. An array argument is the
// script's array variable passed by reference: the work gets its first
// element, and every element is a 32-bit word.
#pragma once

#include "AIfunctions_eval.h"
#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

using AI_Array = AI_VarOf<uint32_t>;
// A count of leading elements or a bit number: an int that stays inside the
// array passed with it (the scripts see to that).
struct AI_Count : AI_Int
{
};

int32_t AI_ARRFindNearest(uint32_t* objects, int32_t count, MATH_tdst_Vector* position);
void AI_ARRCopy(uint32_t* destination, uint32_t* source, int32_t count);
int32_t AI_ARRTestBit(uint32_t* bits, int32_t bit);
int32_t AI_ARRGetBits(int32_t value, int32_t start, int32_t width);
int32_t AI_ARRFind(uint32_t* array, int32_t count, int32_t value);
int32_t AI_ARRFindMasked(uint32_t* array, int32_t count, int32_t mask, int32_t value);
