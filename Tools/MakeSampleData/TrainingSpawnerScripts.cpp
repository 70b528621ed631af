// The spawner of the Training world: the actor registry it hands its foes
// to, a sector that starts it, the spawner with three entries of the
// SornMan (its template is written with the other SornMan), and the gate
// it opens once all three are down: its done message goes to a relay that
// orders the door open.
#include "TrainingScripts.h"

#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "DoorVars.h"
#include "LevelKeys.h"
#include "ObjectsKeys.h"
#include "ScriptVarsWriter.h"
#include "SpawnerVars.h"
#include "StandInFoe.h"
#include "SwitchOnSector.h"
#include "TrainingBeamControls.h"
#include "TrainingSpawner.h"
#include "VolumeScripts.h"

#include <bit>
#include <utility>

namespace
{
// Sets element i of the named variable.
void Set(fix::VarsFile& vars, const char* name, size_t i, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.size() <= i)
                v.Words.resize(i + 1);
            v.Words[i] = word;
        }
}

uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// The gate: a leaf that turns a quarter about its hinge in a second, away
// from the hero into the wall's recess behind it, and stays open.
fix::TrainingScript Gate()
{
    const std::array<float, 3>& at = fix::kTrainingSpawnerGateAt;
    fix::TrainingScript s = VolumeScript(fix::kTrainingSpawnerGate, fix::VarsFileOf(Door_Vars), at, {0.2f, 0.2f, 0.2f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, Objects_C_Key_IO_Door_Start, Objects_C_Key_IO_Door_Init};
    s.FunctionKeys = SCR_OfcKeys(Objects_KeyList());
    Set(s.Vars, "mv_RotationAxis", 2, Bits(1.0f));
    Set(s.Vars, "mf_TurnAngle", 0, Bits(-1.5707964f));
    Set(s.Vars, "mf_OpenDuration", 0, Bits(1.0f));
    Set(s.Vars, "mf_CloseDuration", 0, Bits(1.0f));
    Set(s.Vars, "mf_OpenTime", 0, Bits(1.0f));
    Set(s.Vars, "mi_Enabled", 0, 1);
    Set(s.Vars, "mi_StayOpen", 0, 1);
    Set(s.Vars, "mk_owner", 0, fix::kTrainingSpawnerGateOwner);
    return s;
}

// The relay between the spawner's done message (its "on", type 110) and the
// gate's order to open; kept under the floor.
fix::TrainingScript GateRelay()
{
    fix::TrainingScript s = VolumeScript(fix::kTrainingSpawnerGateRelay, fix::VarsFileOf(TrainingBeamDoor_Vars),
                                         {5.0f, 21.0f, -20.0f}, {0.1f, 0.1f, 0.1f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, Level_C_Key_TrainingBeamDoor_Init};
    s.Vars.TrackKeys[0] = Level_C_Key_TrainingBeamDoor_Messages;
    s.FunctionKeys = {Level_C_Key_TrainingBeamDoor_Init, Level_C_Key_TrainingBeamDoor_Messages};
    Set(s.Vars, "mo_Door", 0, fix::kTrainingSpawnerGate);
    return s;
}
} // namespace

void AddTrainingSpawnerScripts(std::vector<fix::TrainingScript>& scripts)
{
    // The registry: prepared (5), then its message track and saved flags (4).
    fix::TrainingScript registry;
    registry.ObjectKey = Actor_C_ManagerKey;
    registry.Vars = fix::VarsFileOf(Actor_Vars);
    registry.Vars.WithCallbacks = true;
    registry.Vars.CallbackKeys = {0, 0, 0, 0, Actor_C_Key_st_Actor_Manager_Start, Actor_C_Key_st_Actor_Manager_Prepare};
    registry.FunctionKeys = SCR_OfcKeys(Actor_KeyList());

    // The spawner, set up (5) and started (4); out of sight under the floor.
    fix::TrainingScript spawner =
        VolumeScript(fix::kTrainingSpawner, fix::VarsFileOf(Spawner_Vars), {5.0f, 20.0f, -20.0f}, {0.1f, 0.1f, 0.1f});
    spawner.Vars.CallbackKeys = {0, 0, 0, 0, Spawner_C_Key_Spawner_Start, Spawner_C_Key_Spawner_Init};
    spawner.FunctionKeys = SCR_OfcKeys(Spawner_KeyList());
    for (size_t i = 0; i < 3; i++)
    {
        Set(spawner.Vars, "mo_EntryTemplate", i, fix::kTrainingSpawnSornMan);
        Set(spawner.Vars, "mo_EntrySpot", i, fix::kTrainingFoeSpots[i]);
    }
    Set(spawner.Vars, "mi_MaxAlive", 0, fix::kTrainingSpawnerMaxAlive);
    Set(spawner.Vars, "mk_SpawnerKey", 0, fix::kTrainingSpawnerOwner);
    // Its done message, as an "on", to the gate's relay.
    Set(spawner.Vars, "mo_Listener", 0, fix::kTrainingSpawnerGateRelay);
    Set(spawner.Vars, "mi_ListenerKind", 0, 1);

    // The sector switches its target on (message 110) when the hero enters.
    const fix::TrainingScript sector =
        SwitchOnSector(fix::kTrainingSpawnerSector, fix::kTrainingSpawnerSectorCentre, fix::kTrainingSpawnerSectorHalf,
                       fix::kTrainingSpawnerSectorOwner, {fix::kTrainingSpawner});

    fix::TrainingScript dummy = VolumeScript(fix::kTrainingDummyAttacker, fix::VarsFileOf(StandInFoe_Vars),
                                             fix::kTrainingDummyAttackerAt, {0.1f, 0.1f, 0.1f});
    dummy.ModelKey = StandInFoe_C_ModelKey;
    dummy.Vars.CallbackKeys = {0, 0, 0, 0, StandInFoe_C_Key_StandInFoe_Init, 0};
    dummy.Vars.TrackKeys[0] = StandInFoe_C_Key_StandInFoe_Main;
    dummy.FunctionKeys = SCR_OfcKeys(StandInFoe_KeyList());
    Set(dummy.Vars, "mf_HitAfter", 0, Bits(fix::kTrainingDummyAttackerLife));
    Set(dummy.Vars, "mf_Reach", 0, Bits(fix::kTrainingDummyAttackerReach));

    scripts.insert(scripts.end(), {registry, sector, spawner, Gate(), GateRelay(), dummy});
}
