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
    // The map where a checkpoint restore makes no fade and takes no control.
    GameFlow_C_TitleMap = 0x0e00016c,
};

// The game-state object's flag word: bit 0 the power item, bit 1 the weapon.
enum : int32_t
{
    GameFlow_C_FlagPowerItem = 1,
    GameFlow_C_FlagWeapon = 2,
};
inline constexpr SCR_tdst_Var GameState_Vars[] = {
    {"mi_GameStateFlags", 172, SCR_C_Int},
    {"mi_StartCheckpoint", 0, SCR_C_Int},
    {"mi_ActorsPlaced", 164, SCR_C_Int},
    {"mi_CheckpointRestored", 168, SCR_C_Int},
    {"mi_RestoreCinematic", 172, SCR_C_Int},
    {"mk_RequestedMap", 240, SCR_C_Int},
    {"mi_SectorManagerExists", 260, SCR_C_Int},
    {"mk_CheckpointMap", 272, SCR_C_Int},
    {"mk_CurrentMap", 296, SCR_C_Int},
};
inline constexpr SCR_tdst_Var Global_Vars[] = {
    {"mf_ControlLock", 268, SCR_C_Float},
    {"mi_FactoryCommitDelay", 560, SCR_C_Int},
};

// The Sector_Manager's lists: actors whose entering and leaving it watches,
// sectors it tests, listeners told the sectors' event numbers. Full lists
// and duplicates are reported and change nothing.
void fn_AddSectorActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_RemoveSectorActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_AddSectorZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* sector);
void fn_RemoveSectorIO(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* sector);
void fn_AddSectorObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* listener);
void fn_RemoveSectorObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* listener);
// Sends the listeners the event on (350) or off (351) of the sector at the
// index, unless its event number is -1.
void fn_NotifySectorListeners(OBJ_tdst_GameObject* manager, int32_t index, int32_t id);
// The checkpoint state pair: 0 none running, 1 being taken, 2 refused.
void fn_iGetSectorStateA(OBJ_tdst_GameObject* manager, int32_t* out);
void fn_iGetSectorStateB(OBJ_tdst_GameObject* manager, int32_t* out);
void fn_SetSectorState(OBJ_tdst_GameObject* manager, int32_t value);

// Takes the pad from the hero for at least the given time.
void fn_LockPlayerControl(OBJ_tdst_GameObject* global, float seconds);
// Frames left before the Global commits every factory record.
void fn_SetFactoryCommitDelay(OBJ_tdst_GameObject* global, int32_t frames);
// Ends slow motion, keeps at least `seconds` of hold and cuts the rewind
// recorder's history.
void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds);
