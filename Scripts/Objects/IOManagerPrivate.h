// Private to the IO manager's routines: its variables by name, and the
// game-state word that says whether the manager is in the world.
#pragma once

#include "AIstruct.h"
#include "IOManagerVars.h"
#include "Ptr32.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    IO_C_GameStateKey = 0xcc00008e,
    IO_C_ManagerPresentOffset = 280,
};

inline int32_t& IO_Int(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return *SCR_pVar<int32_t>(v, row, i);
}
inline Ptr32<OBJ_tdst_GameObject>& IO_Obj(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, row, i);
}
inline float& IO_Float(char* v, const SCR_tdst_Var& row)
{
    return *SCR_pVar<float>(v, row);
}
inline MATH_tdst_Vector& IO_Vec(char* v, const SCR_tdst_Var& row)
{
    return *SCR_pVar<MATH_tdst_Vector>(v, row);
}

// The manager's variables when its buffer holds the whole table (the
// buffer's size comes from level data); null otherwise.
inline char* IO_pc_ManagerVars(AI_tdst_Instance* in)
{
    const AI_tdst_Vars* vars = in && in->pst_Model ? in->pst_Model->pst_Vars.Get() : nullptr;
    if (!vars || !in->pc_VarsBuffer || vars->ul_BufferSize < SCR_ul_VarsEnd(IOManager_Vars))
        return nullptr;
    return in->pc_VarsBuffer.Get();
}

// Entries in use, held to the registry's size: the count is a variable of
// the data and is never trusted to index past the arrays.
inline int32_t IO_i_RegisteredCount(char* v)
{
    const int32_t n = IO_Int(v, IOVar("mi_RegisteredCount"));
    return n < 0 ? 0 : (n > 100 ? 100 : n);
}
