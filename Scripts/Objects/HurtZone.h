// Two switchable models that act on other objects: the hurt zone
// (IO_HurtZone), which hits the actors inside its volume every period while
// it is on, and the event-track player (IO_TrackPlayer), which plays the
// event tracks of up to five objects once and is then finished for good.
#pragma once

#include "AIstruct.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

inline constexpr SCR_tdst_Var HurtZone_Vars[] = {
    {"mf_LastHurt", 0, SCR_C_Float},
    {"mi_HurtOn", 4, SCR_C_Int},
    {"mi_OnMessage", 8, SCR_C_Int},
    {"mi_CustomMessages", 12, SCR_C_Int},
    {"mi_HurtInt", 16, SCR_C_Int},
    {"mi_OffMessage", 20, SCR_C_Int},
    {"mf_HurtPeriod", 24, SCR_C_Float},
    {"mi_HurtStrengthBits", 28, SCR_C_Int},
    {"mi_HurtShape", 36, SCR_C_Int},
    {"mk_owner", 40, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_HurtParam", 44, SCR_C_Int},
    {"mi_CellsX", 48, SCR_C_Int},
    {"mi_CellsY", 52, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(HurtZone_Vars), "two hurt zone variables share bytes");

inline constexpr SCR_tdst_Var TrackPlayer_Vars[] = {
    {"mi_PlayState", 0, SCR_C_Int},
    {"mi_PlayerState", 4, SCR_C_Int},
    {"mo_EndReceivers", 12, SCR_C_Object, 2, 0},
    {"mi_PlayTwoTracks", 20, SCR_C_Int, 10, 2},
    {"mo_TrackObjects", 72, SCR_C_Object, 5, 0},
    {"mk_owner", 92, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
};
static_assert(!SCR_b_VarsOverlap(TrackPlayer_Vars), "two track player variables share bytes");

consteval const SCR_tdst_Var& HurtZoneVar(std::string_view name)
{
    return SCR_Var(HurtZone_Vars, name);
}
consteval const SCR_tdst_Var& TrackPlayerVar(std::string_view name)
{
    return SCR_Var(TrackPlayer_Vars, name);
}

enum : int32_t
{
    IO_C_HurtShapePacked = 1,
    IO_C_HurtShapeCells = 2,
    IO_C_HurtShapeDefault = 12,
    IO_C_HurtPackedBase = 0x20d014,
    IO_C_TrackArmed = 6,
    IO_C_TrackPlaying = 16,
    IO_C_TrackFinished = 8,
};

// The hit message the zone sends to the actor (built for each actor by the
// actor manager's volume test).
void fn_BuildHurtMessage(OBJ_tdst_GameObject* zone, AI_tdst_Message* out, OBJ_tdst_GameObject* actor);
