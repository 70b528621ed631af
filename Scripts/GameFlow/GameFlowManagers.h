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
    GameFlow_C_InterfaceManagerKey = 0x0e00027f,
    GameFlow_C_InGameMenuKey = 0x0e0001f6,
};

// The game-state object's flag word: bit 0 the power item, bit 1 the weapon.
enum : int32_t
{
    GameFlow_C_FlagPowerItem = 1,
    GameFlow_C_FlagWeapon = 2,
};
inline constexpr SCR_tdst_Var GameState_Vars[] = {
    {"mi_GameStateFlags", 172, SCR_C_Int},
    // Allows the in-game menu key and the free-fly switch.
    {"mi_OptionFlag", 216, SCR_C_Int},
    {"mk_CurrentMap", 296, SCR_C_Int},
};

// The Global object: the last press time of each pad button (one pad).
inline constexpr SCR_tdst_Var Global_Vars[] = {
    {"mt_ButtonPressTimes", 284, SCR_C_Float, 16},
};

// The GameInterfaceManager's timed display; a negative start means none runs.
inline constexpr SCR_tdst_Var GameInterface_Vars[] = {
    {"mf_DisplayDuration", 24, SCR_C_Float},
    {"mt_DisplayStart", 88, SCR_C_Float, 1, 0, 0xbf800000},
};

// Adds the actor to the Sector_Manager's list.
void fn_AddSectorActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// Ends slow motion, keeps at least `seconds` of hold and cuts the rewind
// recorder's history.
void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds);

// The time of the last press of the button (0-15) of the pad; 0 for a
// button or pad the table does not hold.
float fn_fGetButtonPressTime(OBJ_tdst_GameObject* global, int32_t pad, int32_t button);
// 1 while a scripted path runs.
int32_t fn_bIsScriptedPathActive(OBJ_tdst_GameObject* global);
// Starts a rewind of that many seconds (0 the longest); 1 when it started.
int32_t fn_StartRewind(OBJ_tdst_GameObject* manager, float seconds);
// Shows or hides the interface gauges from the hero's counters (kind 0-8).
void fn_UpdateHudGauges(OBJ_tdst_GameObject* manager, int32_t kind);
// Copies the hero's counters into the interface manager.
void fn_SyncHeroGauges(OBJ_tdst_GameObject* manager, int32_t value);
void fn_SetInterfaceState(OBJ_tdst_GameObject* manager, int32_t state);
void fn_OpenInGameMenu(OBJ_tdst_GameObject* menu);
// Starts the interface's timed display unless one runs already.
void fn_StartTimedDisplay(OBJ_tdst_GameObject* manager, float duration);
