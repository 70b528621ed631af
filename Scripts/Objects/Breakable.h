// The breakable object (IO_Breakable): a wall or barricade of 90 points
// that the hero breaks in three stages, each with its sound, pad pulse and
// debris; the last one hides it, shakes the camera and relays its event.
// It can also swap between an intact and a broken look. Procedures take
// the object first and work in its script context.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

// Debris arrays hold element (i, s) at i x 3 + s: entries 0-9, stages 0-2.
inline constexpr SCR_tdst_Var Breakable_Vars[] = {
    {"mf_DebrisStart", 0, SCR_C_Float, 30, 2},
    {"mi_BrokenView", 128, SCR_C_Int},
    {"mf_Health", 132, SCR_C_Float},
    {"mi_BreakState", 136, SCR_C_Int},
    {"mi_DebrisDone", 140, SCR_C_Int, 30, 2},
    {"mf_DebrisDelay", 268, SCR_C_Float, 30, 2},
    {"mi_HitSound", 396, SCR_C_Int},
    {"mi_BreakMusic", 400, SCR_C_Int},
    {"mi_BreakEvent", 404, SCR_C_Int},
    {"mo_BrokenPieces", 412, SCR_C_Object, 3, 0},
    {"mi_GameStateBit", 424, SCR_C_Int},
    {"mo_DebrisGenerators", 428, SCR_C_Object, 30, 2},
    {"mo_DebrisPoints", 556, SCR_C_Object, 30, 2},
    {"mo_IntactPieces", 688, SCR_C_Object, 3, 0},
    {"mk_owner", 700, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_BreakSound", 704, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Breakable_Vars), "two breakable object variables share bytes");

consteval const SCR_tdst_Var& BreakableVar(std::string_view name)
{
    return SCR_Var(Breakable_Vars, name);
}

enum : int32_t
{
    IO_C_BreakableHealth = 90,
    IO_C_BreakableDestroyed = 12,
    IO_C_BreakableDebris = 10,
    IO_C_MsgShowBroken = 104,
};

void fn_ShowBrokenView(OBJ_tdst_GameObject* object);
void fn_ShowIntactView(OBJ_tdst_GameObject* object);
void fn_ShowAndSolid(OBJ_tdst_GameObject* object);
void fn_HideAndNonSolid(OBJ_tdst_GameObject* object);
void fn_StartStageDebris(OBJ_tdst_GameObject* object, int32_t stage);
void fn_ResetStageDebris(OBJ_tdst_GameObject* object, int32_t stage);
void fn_bSpawnStageDebris(OBJ_tdst_GameObject* object, int32_t* out, int32_t stage);
// Sets bit 1, 2 or 4 (n = 0, 1, 2) of the game-state word at byte 184.
void fn_SetGameStateWordBit(OBJ_tdst_GameObject* object, int32_t n);
// Reports the game-state word to the script trace.
void fn_TraceGameStateWord(OBJ_tdst_GameObject* object);
