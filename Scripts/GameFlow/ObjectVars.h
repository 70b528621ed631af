// Variables of another object's script instance by byte offset, bounded by
// that instance's buffer: offsets come from other models' data.
#pragma once

#include "SCRvars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// The bytes at the offset; null without an instance or when the buffer ends
// before them.
char* GameFlow_pc_ObjectVar(OBJ_tdst_GameObject* object, uint32_t offset, uint32_t bytes);

// Element i of a variables-table row in the object's buffer, or null.
template <class T> T* GameFlow_pObjectVar(OBJ_tdst_GameObject* object, const SCR_tdst_Var& v, uint32_t i = 0)
{
    const uint32_t offset = v.ul_Offset + 4u * v.uc_Dims + i * SCR_ul_TypeBytes(v.uw_Type);
    return reinterpret_cast<T*>(GameFlow_pc_ObjectVar(object, offset, sizeof(T)));
}

// An int at the offset; 0 when it cannot be read.
int32_t GameFlow_i_ObjectVar(OBJ_tdst_GameObject* object, uint32_t offset);
