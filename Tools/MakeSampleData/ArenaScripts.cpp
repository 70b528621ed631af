// The arena's scripts: a spawner of three flyers (the flyer yard's
// template) handed over attacking to their bird group, a flock manager of
// five bats (the flock yard's template) hung under the roof, a komodo put on
// the first of two columns by a spawner of its own, the column manager, and
// the sector across the hero's way north that switches the spawners and the
// flock on.
#include "ArenaScripts.h"

#include "CreaturesBirds.h"
#include "CreaturesKomodoKeys.h"
#include "CreaturesKomodoVars.h"
#include "EnemyModels.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "SornFlyerVars.h"
#include "SpawnGroupVars.h"
#include "SpawnerVars.h"
#include "SwitchOnSector.h"
#include "TrainingArena.h"
#include "TrainingFlyerYard.h"
#include "VolumeScripts.h"

#include <bit>
#include <utility>

namespace
{
static_assert(fix::kArenaKomodoModel == Enemy_C_ModelSornKomodo);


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

// The komodo the spawner copies, kept under the floor: set up at its start,
// its messages on track 0; the spawn order starts its states on track 2.
// Its network word is the address of a loaded network, which no file can
// give: it clings to its column without taking nodes or jumping.
fix::TrainingScript KomodoTemplate()
{
    fix::TrainingScript s = VolumeScript(fix::kArenaKomodoTemplate, fix::VarsFileOf(Komodo_Vars),
                                         fix::kArenaKomodoTemplateAt, fix::kArenaKomodoHalf);
    s.ModelKey = fix::kArenaKomodoModel;
    s.Vars.CallbackKeys = {0, 0, 0, 0, CreaturesKomodo_C_Key_SornKomodo_Start, 0};
    s.Vars.TrackKeys[0] = CreaturesKomodo_C_Key_st_SornKomodo_Tick;
    s.FunctionKeys = SCR_OfcKeys(CreaturesKomodo_KeyList());
    SetVarWord(s.Vars, "mo_ColumnManager", fix::kArenaColumnManager);
    SetVarWord(s.Vars, "mi_Facing", 1);
    SetVarWord(s.Vars, "mf_KomodoLife", std::bit_cast<uint32_t>(30.0f));
    SetVarWord(s.Vars, "mf_StrikeDamage", std::bit_cast<uint32_t>(10.0f));
    return s;
}

// Knows both columns and their nodes (slot 0 below slot 1).
fix::TrainingScript ColumnManager()
{
    fix::TrainingScript s = VolumeScript(fix::kArenaColumnManager, fix::VarsFileOf(Columns_Vars),
                                         {fix::kBossRoomFloorCentre[0], fix::kBossRoomFloorCentre[1], -20.0f},
                                         {0.1f, 0.1f, 0.1f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, CreaturesKomodo_C_Key_SornKomodoColumns_Start};
    s.Vars.TrackKeys[0] = CreaturesKomodo_C_Key_SornKomodoColumns_Update;
    s.FunctionKeys = SCR_OfcKeys(CreaturesKomodo_KeyList());
    for (size_t c = 0; c < 2; c++)
    {
        SetVarWord(s.Vars, "mo_Column", fix::kArenaColumns[c], c);
        for (size_t slot = 0; slot < Columns_C_Slots; slot++)
            SetVarWord(s.Vars, "mo_ColumnNode", fix::kArenaColumnNodes[c][slot], slot * Columns_C_Columns + c);
    }
    return s;
}

// Puts the komodo on column 0's lower node: the order (550) names the node.
fix::TrainingScript KomodoSpawner()
{
    fix::TrainingScript s = VolumeScript(fix::kArenaKomodoSpawner, fix::VarsFileOf(Spawner_Vars),
                                         {fix::kBossRoomFloorCentre[0] + 1.0f, fix::kBossRoomFloorCentre[1], -20.0f},
                                         {0.1f, 0.1f, 0.1f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, Spawner_C_Key_Spawner_Start, Spawner_C_Key_Spawner_Init};
    s.FunctionKeys = SCR_OfcKeys(Spawner_KeyList());
    SetVarWord(s.Vars, "mo_EntryTemplate", fix::kArenaKomodoTemplate);
    SetVarWord(s.Vars, "mo_EntrySpot", fix::kArenaColumnNodes[0][0]);
    SetVarWord(s.Vars, "mi_MaxAlive", 1);
    SetVarWord(s.Vars, "mk_SpawnerKey", fix::kArenaKomodoSpawnerOwner);
    return s;
}

// Switches the spawners and the flock on (message 110) as the hero enters.
fix::TrainingScript Sector()
{
    return SwitchOnSector(fix::kArenaSector, fix::kArenaSectorCentre, fix::kArenaSectorHalf, fix::kArenaSectorOwner, {fix::kArenaSpawner, fix::kArenaFlockManager, fix::kArenaKomodoSpawner});
}
} // namespace

void AddSampleArena(fix::BigFileWriter& writer, fix::UniverseFiles& universe)
{
    fix::AddTrainingArena(writer, universe,
                          {Spawner(), FlockManager(), Sector(), ArenaWatchScript(), BirdGroup(), ColumnManager(),
                           KomodoTemplate(), KomodoSpawner()});
}
