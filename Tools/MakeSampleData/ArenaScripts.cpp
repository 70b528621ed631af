// The arena's scripts: a spawner of three flyers (the flyer yard's
// template) handed over attacking to their bird group, a flock manager of
// five bats (the flock yard's template) hung under the roof, and the
// sector across the hero's way north that switches both on.
#include "ArenaScripts.h"

#include "CreaturesBirds.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "SornFlyerVars.h"
#include "SpawnGroupVars.h"
#include "SpawnerVars.h"
#include "TrainingArena.h"
#include "TrainingFlyerYard.h"
#include "VolumeScripts.h"

#include <bit>
#include <utility>

namespace
{

// Set up (5) and started (4), out of sight under the floor; the sector
// switches it on.
fix::TrainingScript Spawner()
{
    fix::TrainingScript s = VolumeScript(fix::kArenaSpawner, fix::VarsFileOf(Spawner_Vars),
                                         {fix::kBossRoomFloorCentre[0], fix::kBossRoomFloorCentre[1], -20.0f},
                                         {0.1f, 0.1f, 0.1f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, Spawner_C_Key_Spawner_Start, Spawner_C_Key_Spawner_Init};
    s.FunctionKeys = SCR_OfcKeys(Spawner_KeyList());
    for (size_t i = 0; i < fix::kArenaBirdCount; i++)
    {
        SetVarWord(s.Vars, "mo_EntryTemplate", fix::kTrainingFlyerTemplate, i);
        SetVarWord(s.Vars, "mo_EntrySpot", fix::kArenaFlyerSpots[i], i);
        SetVarWord(s.Vars, "mo_EntryGroup", fix::kArenaBirdGroup, i);
    }
    SetVarWord(s.Vars, "mi_SpawnValue", static_cast<uint32_t>(SornFlyer_C_SpawnAttack));
    SetVarWord(s.Vars, "mi_MaxAlive", static_cast<uint32_t>(fix::kArenaBirdCount));
    SetVarWord(s.Vars, "mk_SpawnerKey", fix::kArenaSpawnerOwner);
    return s;
}

// The group of the three flyers: active from the start, it takes each as
// the spawner makes it and sends all three in while the hero stands in the
// room (its own volume).
fix::TrainingScript BirdGroup()
{
    fix::TrainingScript s =
        VolumeScript(fix::kArenaBirdGroup, fix::VarsFileOf(SpawnGroup_Vars),
                     {fix::kBossRoomFloorCentre[0], fix::kBossRoomFloorCentre[1], fix::kTrainingFloorZ + 2.0f},
                     {fix::kBossRoomFloorHalf[0], fix::kBossRoomFloorHalf[1], 2.5f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, SpawnGroup_C_Key_fn_EnableMessageReceive, SpawnGroup_C_Key_SpawnGroup_Init};
    s.Vars.TrackKeys[0] = SpawnGroup_C_Key_SpawnGroup_Messages;
    s.FunctionKeys = SCR_OfcKeys(SpawnGroup_KeyList());
    SetVarWord(s.Vars, "mb_Active", 1);
    SetVarWord(s.Vars, "mi_Capacity", static_cast<uint32_t>(fix::kArenaBirdCount));
    SetVarWord(s.Vars, "mi_MaxEngaged", static_cast<uint32_t>(fix::kArenaBirdCount));
    SetVarWord(s.Vars, "mo_TriggerZones", fix::kArenaBirdGroup, 0);
    return s;
}

// Its bats are copies of the flock yard's template, hung under the roof.
fix::TrainingScript FlockManager()
{
    fix::TrainingScript s = VolumeScript(fix::kArenaFlockManager, fix::VarsFileOf(FlockManager_Vars),
                                         fix::kArenaFlockManagerAt, fix::kArenaFlockManagerHalf);
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, Birds_C_Key_st_FlockManager_Init};
    s.Vars.TrackKeys[0] = Birds_C_Key_st_FlockManager_Messages;
    s.FunctionKeys = SCR_OfcKeys(FlockManager_KeyList());
    SetVarWord(s.Vars, "mi_LeaderIndex", 0xFFFFFFFFu);
    SetVarWord(s.Vars, "mi_FlockSize", static_cast<uint32_t>(fix::kArenaFlockSize));
    SetVarWord(s.Vars, "mo_GenZone", fix::kArenaFlockManager);
    SetVarWord(s.Vars, "mf_WakeDistance", std::bit_cast<uint32_t>(fix::kArenaFlockWakeDistance));
    SetVarWord(s.Vars, "mi_GenMode", 0);
    SetVarWord(s.Vars, "mb_FirstIsLeader", 1);
    return s;
}

// Switches the spawner and the flock on (message 110) as the hero enters.
fix::TrainingScript Sector()
{
    fix::TrainingScript s =
        VolumeScript(fix::kArenaSector, fix::VarsFileOf(Sector_Vars), fix::kArenaSectorCentre, fix::kArenaSectorHalf);
    s.ModelKey = Sector_C_Model;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    s.FunctionKeys = SCR_OfcKeys(Sector_KeyList());
    fix::VarsFile own = fix::VarsFileOf(Sector_Vars);
    SetVarWord(own, "mi_SwitchedOn", 1);
    SetVarWord(own, "mi_ActionKind", Sector_C_KindAllOn);
    SetVarWord(own, "mi_Event", 0xFFFFFFFFu);
    SetVarWord(own, "mk_CheckpointMap", fix::kTrainingList);
    SetVarWord(own, "mk_OwnerKey", fix::kArenaSectorOwner);
    SetVarWord(own, "mo_Targets", fix::kArenaSpawner, 0);
    SetVarWord(own, "mo_Targets", fix::kArenaFlockManager, 1);
    s.InstanceVars = own;
    return s;
}
} // namespace

void AddSampleArena(fix::BigFileWriter& writer, fix::UniverseFiles& universe)
{
    fix::AddTrainingArena(writer, universe, {Spawner(), FlockManager(), Sector(), ArenaWatchScript(), BirdGroup()});
}
