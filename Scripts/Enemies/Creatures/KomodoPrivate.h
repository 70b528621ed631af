// Private to the SornKomodo's files: variable access and its constants.
#pragma once

#include "CreaturesKomodo.h"
#include "CreaturesKomodoVars.h"

#define KO_INT(name, ...) CRK_Ref<int32_t>(v, Komodo_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define KO_FLOAT(name, ...) CRK_Ref<float>(v, Komodo_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define KO_VEC(name, ...) CRK_Ref<MATH_tdst_Vector>(v, Komodo_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define KO_OBJ(name, ...) CRK_Ref<CRK_Obj>(v, Komodo_Var(name) __VA_OPT__(, ) __VA_ARGS__)

enum : int32_t
{
    Komodo_C_FlagDamage = 1,
    Komodo_C_FlagRope = 2,
    Komodo_C_FlagClimbBack = 4,
    Komodo_C_FlagClimbBackLate = 8,
    Komodo_C_FlagFinish = 16,
    Komodo_C_Bit31 = static_cast<int32_t>(0x80000000u),
    Komodo_C_StrikeZone = 8, // zone slot 3
    Komodo_C_PhaseFall = 6,
};

// Its node is freed through the column manager, when it moves on a network.
void Komodo_ReleaseNode(OBJ_tdst_GameObject* self, char* v);
// Falls off: the fall action, forces on, zones and cobs, the falling state.
void Komodo_Fall(OBJ_tdst_GameObject* self, char* v, int32_t item);
