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
};

// The game-state object's flag word: bit 0 the power item, bit 1 the weapon.
enum : int32_t
{
    GameFlow_C_FlagPowerItem = 1,
    GameFlow_C_FlagWeapon = 2,
};
inline constexpr SCR_tdst_Var GameState_Vars[] = {
    {"mi_GameStateFlags", 172, SCR_C_Int},
    // Camera options: bit 3 of the option word, 0 or 8.
    {"mi_InvertHorizontal", 16, SCR_C_Int},
    {"mi_CameraManagerReady", 224, SCR_C_Int},
    // Camera options: bit 2 of the option word, 0 or 4.
    {"mi_VerticalNormal", 244, SCR_C_Int},
    {"mi_OptionWord", 252, SCR_C_Int},
    {"mi_InsertFrequency", 284, SCR_C_Int},
};

// Adds the actor to the Sector_Manager's list.
void fn_AddSectorActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// Ends slow motion, keeps at least `seconds` of hold and cuts the rewind
// recorder's history.
void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds);
