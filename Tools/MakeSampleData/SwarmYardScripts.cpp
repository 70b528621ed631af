// The bat swarm on the walkway: the swarm (set up, its messages on track
// 0) waits off until the sector ahead of the hero switches it on (110); it
// then makes its fifteen bats round itself, three a frame, and they fly at
// him at once (its forced wake). Under the swarm a save: the yard's own
// checkpoint, the trigger that takes it and asks to save, and the sector
// across the walkway that tells the trigger.
#include "SwarmYardScripts.h"

#include "CreaturesBirds.h"
#include "SavePointKeys.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "SwitchOnSector.h"
#include "TrainingAreaParts.h"
#include "TrainingSwarmYard.h"
#include "VisionTrigger.h"
#include "VolumeScripts.h"

#include <bit>
#include <utility>

namespace
{

uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

fix::TrainingScript Swarm()
{
    fix::TrainingScript s =
        VolumeScript(fix::kTrainingSwarm, fix::VarsFileOf(BatSwarm_Vars), fix::kTrainingSwarmAt, {0.5f, 0.5f, 0.5f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, Birds_C_Key_st_BatSwarm_Init};
    s.Vars.TrackKeys[0] = Birds_C_Key_BatSwarm_ProcessMessages;
    s.FunctionKeys = SCR_OfcKeys(BatSwarm_KeyList());
    SetVarWord(s.Vars, "mk_OwnerKey", fix::kTrainingSwarmOwner);
    SetVarWord(s.Vars, "mo_GenZone", fix::kTrainingSwarm);
    // Made round itself, then awake at once (the same word).
    SetVarWord(s.Vars, "mi_GenMode", 1);
    SetVarWord(s.Vars, "mi_PoolSize", uint32_t(fix::kTrainingSwarmBats));
    SetVarWord(s.Vars, "mi_SwarmMax", uint32_t(fix::kTrainingSwarmBats));
    SetVarWord(s.Vars, "mf_WakeDistance", Bits(8.0f));
    // No damping; steered at 2-6 m a second, braking within 1.5 m.
    SetVarWord(s.Vars, "mf_SteerGain", Bits(1.0f));
    SetVarWord(s.Vars, "mf_SteerSpeedMax", Bits(6.0f));
    SetVarWord(s.Vars, "mf_BrakeDistance", Bits(1.5f));
    SetVarWord(s.Vars, "mf_SteerSpeedMin", Bits(2.0f));
    return s;
}

fix::TrainingScript Sector()
{
    return SwitchOnSector(fix::kTrainingSwarmSector, fix::kTrainingSwarmSectorCentre, fix::kTrainingSwarmSectorHalf, fix::kTrainingSwarmSectorOwner, {fix::kTrainingSwarm});
}

// The set-up routine that opens an object's message box.
constexpr uint32_t MessageBoxSetUp = 0x3201001c;

// Kept under the walkway where he never enters it; taken, it puts him back
// at the yard's start, in the Training world he walks in.
fix::TrainingScript Checkpoint()
{
    const auto& at = fix::kSwarmYardStart.HeroAt;
    fix::TrainingScript s = VolumeScript(fix::kTrainingSwarmCheckpoint, fix::VarsFileOf(Sector_Vars),
                                         {at[0], at[1], -20.0f}, {0.5f, 0.5f, 0.5f});
    s.ModelKey = Sector_C_Model;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    s.FunctionKeys = SCR_OfcKeys(Sector_KeyList());
    fix::VarsFile own = fix::VarsFileOf(Sector_Vars);
    SetVarWord(own, "mi_SwitchedOn", 1);
    SetVarWord(own, "mi_ActionKind", uint32_t(Sector_C_KindCheckpoint));
    SetVarWord(own, "mi_Event", 0xFFFFFFFFu);
    SetVarWord(own, "mi_Checkpoint", uint32_t(fix::kTrainingSwarmCheckpointNumber));
    SetVarWord(own, "mi_StartCheckpoint", 0);
    SetVarWord(own, "mk_CheckpointMap", fix::kTrainingList);
    SetVarWord(own, "mk_OwnerKey", fix::kTrainingSwarmCheckpointOwner);
    SetVarWord(own, "mo_HeroPlace", fix::YardStartPoint(fix::kSwarmYardStart));
    SetVarWord(own, "mk_HeroWorld", fix::kTrainingWorld);
    s.InstanceVars = own;
    return s;
}

// Told by the sector, takes the checkpoint and asks to save, once.
fix::TrainingScript SaveTrigger()
{
    const auto& at = fix::kTrainingSwarmSaveSectorCentre;
    fix::TrainingScript s = VolumeScript(fix::kTrainingSwarmSaveTrigger, fix::VarsFileOf(VisionTrigger_Vars),
                                         {at[0], at[1], -20.0f}, {0.1f, 0.1f, 0.1f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, MessageBoxSetUp};
    s.Vars.TrackKeys[0] = SavePoint_C_Key_VisionTrigger_Start;
    s.FunctionKeys = {MessageBoxSetUp, SavePoint_C_Key_VisionTrigger_Start, SavePoint_C_Key_VisionTrigger_Messages,
                      SavePoint_C_Key_VisionTrigger_Sequence};
    SetVarWord(s.Vars, "mi_MessageFilter",
               static_cast<uint32_t>(C_Msg_EventOn.i_Type) | static_cast<uint32_t>(C_Msg_EventOn.i_Id) << 16);
    SetVarWord(s.Vars, "mi_SavePointGroup", 1);
    SetVarWord(s.Vars, "mi_SavePointNumber", 2);
    SetVarWord(s.Vars, "mi_SequenceState", VisionTrigger_C_Armed);
    SetVarWord(s.Vars, "mo_Checkpoint", fix::kTrainingSwarmCheckpoint);
    return s;
}
} // namespace

void AddSwarmYardScripts(std::vector<fix::TrainingScript>& scripts)
{
    scripts.insert(scripts.end(), {Swarm(), Sector(), Checkpoint(), SaveTrigger(),
                                   YardSector(fix::kTrainingSwarmSaveSector, fix::kTrainingSwarmSaveSectorCentre,
                                              {{fix::kTrainingSwarmSaveTrigger, C_Msg_EventOn.i_Id, 0}},
                                              fix::kTrainingSwarmSaveSectorHalf)});
}
