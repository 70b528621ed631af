// The forge puzzle (GP73_Forges; its log section is _GP63_70_Forges): four
// valves of four states each let a flow run from the source as far as
// their states allow; the pipes are particle generators. A flow that
// reaches the end (states 2, 4, 3 and 1) sends the completion messages.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

enum : int32_t
{
    Forge_C_Valves = 4,
    Forge_C_Positions = 9,
    Forge_C_TimedPipes = 10,
    Forge_C_MsgLever = 2,
    Forge_C_IdUp = 239,
    Forge_C_IdDown = 240,
    Forge_C_IdReleased = 207,
    Forge_C_MsgOn = 110,
    Forge_C_MsgOff = 111,
    // Generator flags: shown, and switched off.
    Forge_C_PipeShown = 64,
    Forge_C_PipeOff = 0x40000,
};

inline constexpr float Forge_C_PuffTime = 1.0f;

inline constexpr SCR_tdst_Var Forge_Vars[] = {
    {"mo_Pipe0", 0, SCR_C_Object},
    {"mo_EndPipe", 8, SCR_C_Object, 9},
    {"mf_LastTurn", 44, SCR_C_Float},
    {"mo_Pipe48", 48, SCR_C_Object},
    {"mo_Pipe52", 52, SCR_C_Object},
    {"mi_Position", 56, SCR_C_Int},
    {"mo_DoneTargetA", 60, SCR_C_Object},
    {"mi_ValveState", 68, SCR_C_Int, 4},
    {"mo_Pipe84", 84, SCR_C_Object},
    {"mo_Lamp0", 88, SCR_C_Object},
    {"mo_Pipe92", 92, SCR_C_Object},
    {"mi_Solution", 100, SCR_C_Int, 4},
    {"mo_TimedPipes", 120, SCR_C_Object, 10, 0, 0, "TimedPipes"},
    {"mo_Lamp1", 160, SCR_C_Object},
    {"mo_Pipe164", 164, SCR_C_Object},
    {"mo_Pipe168", 168, SCR_C_Object},
    {"mo_Lamp2", 172, SCR_C_Object},
    {"mo_Pipe176", 176, SCR_C_Object},
    {"mo_Pipe180", 180, SCR_C_Object},
    {"mo_Lamp3", 184, SCR_C_Object},
    {"mo_Pipe188", 188, SCR_C_Object},
    {"mo_Pipe192", 192, SCR_C_Object},
    {"mi_OpenFlows", 196, SCR_C_Int},
    {"mo_DoneTargetB", 200, SCR_C_Object},
    {"mo_Lever0", 204, SCR_C_Object},
    {"mo_Lever1", 208, SCR_C_Object},
    {"mo_Pipe212", 212, SCR_C_Object},
    {"mo_Lever2", 216, SCR_C_Object},
    {"mo_Pipe220", 220, SCR_C_Object},
    {"mi_PreviousState", 228, SCR_C_Int, 4},
    {"mo_Lever3", 244, SCR_C_Object},
    {"mo_Pipe248", 248, SCR_C_Object},
    {"mo_Pipe252", 252, SCR_C_Object},
    {"mo_Pipe256", 256, SCR_C_Object},
    {"mo_Pipe260", 260, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(Forge_Vars), "two forge variables share bytes");

consteval const SCR_tdst_Var& ForgeVar(std::string_view name)
{
    return SCR_Var(Forge_Vars, name);
}

// Procedures on the puzzle object (context switched and restored).
void fn_HandleValveMessage(OBJ_tdst_GameObject* forge, OBJ_tdst_GameObject* sender, int32_t id);
void fn_SendForgeMessage(OBJ_tdst_GameObject* forge, int32_t type, int32_t param, OBJ_tdst_GameObject* target);
void fn_OpenValveFlow(OBJ_tdst_GameObject* forge, int32_t valve);
void fn_TurnValve(OBJ_tdst_GameObject* forge, int32_t valve, int32_t id);
void fn_CloseTimedPipes(OBJ_tdst_GameObject* forge);
// The name the machine description gives the valve procedure.
inline void fn_HandleForgeLever(OBJ_tdst_GameObject* forge, OBJ_tdst_GameObject* sender, int32_t id)
{
    fn_HandleValveMessage(forge, sender, id);
}
