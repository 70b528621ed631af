// The flock yard of the Training world: a sector where the walkway meets
// the yard switches the flock manager on (110); it hangs its bats under
// the arch's roof, three a frame, copies of the bat template, and wakes
// them once the hero walks under the arch: they drop and swarm round him.
#include "TrainingScripts.h"

#include "CreaturesBirds.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "SwitchOnSector.h"
#include "TrainingFlockYard.h"
#include "VolumeScripts.h"

#include <bit>
#include <utility>

static_assert(fix::kTrainingFlockBatTemplate == Birds_C_FlockTemplateKey, "the flock copies the template by this key");

namespace
{

uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// The manager: set up (5), its messages on track 0; generation and the
// swarm go on track 2 once it is switched on.
fix::TrainingScript Manager()
{
    fix::TrainingScript s = VolumeScript(fix::kTrainingFlockManager, fix::VarsFileOf(FlockManager_Vars),
                                         fix::kTrainingFlockManagerAt, fix::kTrainingFlockManagerHalf);
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, Birds_C_Key_st_FlockManager_Init};
    s.Vars.TrackKeys[0] = Birds_C_Key_st_FlockManager_Messages;
    s.FunctionKeys = SCR_OfcKeys(FlockManager_KeyList());
    SetVarWord(s.Vars, "mi_LeaderIndex", 0xFFFFFFFFu);
    SetVarWord(s.Vars, "mi_FlockSize", uint32_t(fix::kTrainingFlockSize));
    SetVarWord(s.Vars, "mo_GenZone", fix::kTrainingFlockManager);
    SetVarWord(s.Vars, "mf_WakeDistance", Bits(fix::kTrainingFlockWakeDistance));
    SetVarWord(s.Vars, "mi_GenMode", 0);
    SetVarWord(s.Vars, "mb_FirstIsLeader", 1);
    return s;
}

// The bat every member is copied from: set up (5) and registered (4), its
// tick with its messages on track 0; its flight goes on track 2. It waits
// under the floor.
fix::TrainingScript BatTemplate()
{
    fix::TrainingScript s =
        VolumeScript(fix::kTrainingFlockBatTemplate, fix::VarsFileOf(FlockBat_Vars), fix::kTrainingFlockBatTemplateAt,
                     {fix::kTrainingFlockBatHalf, fix::kTrainingFlockBatHalf, fix::kTrainingFlockBatHalf});
    s.Vars.CallbackKeys = {0, 0, 0, 0, Birds_C_Key_FlockBat_Register, Birds_C_Key_FlockBat_Init};
    s.Vars.TrackKeys[0] = Birds_C_Key_FlockBat_Tick;
    s.FunctionKeys = SCR_OfcKeys(FlockBat_KeyList());
    SetVarWord(s.Vars, "mb_FlockBird", 1);
    SetVarWord(s.Vars, "mf_TimeScale", Bits(1.0f));
    SetVarWord(s.Vars, "mf_InitialLife", Bits(1.0f));
    SetVarWord(s.Vars, "mf_Radius", Bits(1.0f));
    // Round him a little apart, 2-7 m a second.
    SetVarWord(s.Vars, "mf_FlockRadius", Bits(0.8f));
    SetVarWord(s.Vars, "mf_FlockSpeedMin", Bits(2.0f));
    SetVarWord(s.Vars, "mf_FlockSpeedMax", Bits(7.0f));
    SetVarWord(s.Vars, "mf_SteerSpeedMax", Bits(7.0f));
    SetVarWord(s.Vars, "mf_BrakeDistance", Bits(2.0f));
    SetVarWord(s.Vars, "mf_LeadSpeedMin", Bits(1.0f));
    return s;
}

fix::TrainingScript Sector()
{
    return SwitchOnSector(fix::kTrainingFlockSector, fix::kTrainingFlockSectorCentre, fix::kTrainingFlockSectorHalf, fix::kTrainingFlockSectorOwner, {fix::kTrainingFlockManager});
}
} // namespace

void AddTrainingFlockYardScripts(std::vector<fix::TrainingScript>& scripts)
{
    scripts.insert(scripts.end(), {BatTemplate(), Manager(), Sector()});
}
