// Procedures and level objects of the game-flow models that other models use.
#pragma once

#include "SCRvars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    GameFlow_C_SectorManagerKey = 0x080003e2,
    GameFlow_C_VcrManagerKey = 0x0a000411,
    GameFlow_C_GameStateKey = 0xcc00008e,
    GameFlow_C_GlobalKey = 0x4e000254,
};

// The game-state object's flag word: bit 0 the power item, bit 1 the weapon.
enum : int32_t
{
    GameFlow_C_FlagPowerItem = 1,
    GameFlow_C_FlagWeapon = 2,
};
inline constexpr SCR_tdst_Var GameState_Vars[] = {
    {"mi_GameStateFlags", 172, SCR_C_Int},
    // The key of the current map.
    {"mk_CurrentMap", 296, SCR_C_Int},
};
// The map where the hero's sword and powers stay sheathed.
inline constexpr int32_t GameFlow_C_NoSwordMap = 0x0b0044c9;

// The Global object: the script time of each game action's last press,
// element (action, pad) at action + 16 x pad; and the switch that makes the
// hero's walk blend fast.
inline constexpr uint32_t GameFlow_C_Pads = 4;
inline constexpr uint32_t GameFlow_C_Actions = 16;
inline constexpr SCR_tdst_Var Global_Vars[] = {
    {"mt_ActionPressTimes", 0, SCR_C_Float, GameFlow_C_Pads * GameFlow_C_Actions},
    {"mi_FastWalkBlend", 256, SCR_C_Int},
};
// The press time of (pad, action); null outside the table.
inline float* GameFlow_pf_PressTime(char* global, int32_t pad, int32_t action)
{
    if (pad < 0 || action < 0 || static_cast<uint32_t>(pad) >= GameFlow_C_Pads ||
        static_cast<uint32_t>(action) >= GameFlow_C_Actions)
        return nullptr;
    return SCR_pVar<float>(global, Global_Vars[0], static_cast<uint32_t>(action) + GameFlow_C_Actions * static_cast<uint32_t>(pad));
}

// Adds the actor to the Sector_Manager's list.
void fn_AddSectorActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// Ends slow motion, keeps at least `seconds` of hold and cuts the rewind
// recorder's history.
void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds);
// Opens the in-game death menu.
void fn_OpenDeathMenu(OBJ_tdst_GameObject* global);
