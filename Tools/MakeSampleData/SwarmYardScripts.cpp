// The bat swarm on the walkway: the swarm (set up, its messages on track
// 0) waits off until the sector ahead of the hero switches it on (110); it
// then makes its fifteen bats round itself, three a frame, and they fly at
// him at once (its forced wake).
#include "SwarmYardScripts.h"

#include "CreaturesBirds.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "SwitchOnSector.h"
#include "TrainingSwarmYard.h"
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
} // namespace

void AddSwarmYardScripts(std::vector<fix::TrainingScript>& scripts)
{
    scripts.insert(scripts.end(), {Swarm(), Sector()});
}
