// Private to the sector routines: variable access and the steps the
// manager, the sectors and the checkpoints share.
#pragma once

#include "GameFlowManagers.h"
#include "SCRvars.h"
#include "SectorManagerVars.h"
#include "SectorVars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

// The script callback run when an object is removed.
inline constexpr int32_t Sector_C_CallbackRemoved = 6;

template <class T> inline T& Sector_Ref(char* vars, const SCR_tdst_Var& v, uint32_t i = 0)
{
    return *SCR_pVar<T>(vars, v, i);
}

#define SECTOR_INT(vars, name, ...) Sector_Ref<int32_t>(vars, SectorVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define SECTOR_FLOAT(vars, name, ...) Sector_Ref<float>(vars, SectorVar(name) __VA_OPT__(, ) __VA_ARGS__)
#define SECTOR_OBJ(vars, name, ...)                                                                                    \
    Sector_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, SectorVar(name) __VA_OPT__(, ) __VA_ARGS__)

// Takes the sector out of the manager's list. An occupied sector is sent
// its leave (111) unless it leaves on its own after firing.
void SectorManager_Remove(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* sector, bool tellSector);

// Level objects of the sector routines, resolved again after a world load;
// none when the loaded worlds lack them.
OBJ_tdst_GameObject* Sector_pst_Manager();
OBJ_tdst_GameObject* Sector_pst_Global();
OBJ_tdst_GameObject* Sector_pst_RewindManager();
OBJ_tdst_GameObject* Sector_pst_Hero();
// The game-state object's variables; null without it.
char* Sector_pc_GameStateVars();
// One of its integers (keys included) by name.
inline int32_t& Sector_GameStateInt(char* g, std::string_view name)
{
    return *SCR_pVar<int32_t>(g, SCR_Var(GameState_Vars, name));
}

// Joins or leaves the manager's list; the callers keep (76), (12) and
// (480) themselves.
void Sector_JoinManager(OBJ_tdst_GameObject* sector);
void Sector_LeaveManager(OBJ_tdst_GameObject* sector, bool tellSector = true);
// Switched on and registered, or off and unregistered: (76), (12), (480).
void Sector_SwitchOn(OBJ_tdst_GameObject* sector, char* v);
void Sector_SwitchOff(OBJ_tdst_GameObject* sector, char* v);

// The collision pass takes the object's position as its zones' previous
// one: a placed actor sweeps nothing from where he stood.
void Sector_SettleZones(OBJ_tdst_GameObject* object);

// The sector's actor filter, 0 outside 1-3; read without switching to
// the sector's context, as the manager does for every sector every frame.
int32_t Sector_i_ActorFilter(OBJ_tdst_GameObject* sector);

// The checkpoint action (kind 5) of the enter routine.
void Sector_TakeCheckpoint(OBJ_tdst_GameObject* sector, char* v);
