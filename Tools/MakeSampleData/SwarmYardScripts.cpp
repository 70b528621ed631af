// The bat swarm on the walkway: the swarm (set up, its messages on track
// 0) waits off until the sector ahead of the hero switches it on (110); it
// then makes its fifteen bats round itself, three a frame, and they fly at
// him at once (its forced wake).
#include "SwarmYardScripts.h"

#include "CreaturesBirds.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "TrainingSwarmYard.h"

#include <bit>
#include <utility>

namespace
{
void Set(fix::VarsFile& vars, const char* name, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.empty())
                v.Words.resize(1);
            v.Words[0] = word;
        }
}

uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

fix::TrainingScript Volume(uint32_t key, fix::VarsFile vars, const std::array<float, 3>& centre,
                           const std::array<float, 3>& half)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = std::move(vars);
    s.Vars.WithCallbacks = true;
    s.Volume = true;
    s.Centre = centre;
    s.Half = half;
    return s;
}

fix::TrainingScript Swarm()
{
    fix::TrainingScript s =
        Volume(fix::kTrainingSwarm, fix::VarsFileOf(BatSwarm_Vars), fix::kTrainingSwarmAt, {0.5f, 0.5f, 0.5f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, Birds_C_Key_st_BatSwarm_Init};
    s.Vars.TrackKeys[0] = Birds_C_Key_BatSwarm_ProcessMessages;
    s.FunctionKeys = SCR_OfcKeys(BatSwarm_KeyList());
    Set(s.Vars, "mk_OwnerKey", fix::kTrainingSwarmOwner);
    Set(s.Vars, "mo_GenZone", fix::kTrainingSwarm);
    // Made round itself, then awake at once (the same word).
    Set(s.Vars, "mi_GenMode", 1);
    Set(s.Vars, "mi_PoolSize", uint32_t(fix::kTrainingSwarmBats));
    Set(s.Vars, "mi_SwarmMax", uint32_t(fix::kTrainingSwarmBats));
    Set(s.Vars, "mf_WakeDistance", Bits(8.0f));
    // No damping; steered at 2-6 m a second, braking within 1.5 m.
    Set(s.Vars, "mf_SteerGain", Bits(1.0f));
    Set(s.Vars, "mf_SteerSpeedMax", Bits(6.0f));
    Set(s.Vars, "mf_BrakeDistance", Bits(1.5f));
    Set(s.Vars, "mf_SteerSpeedMin", Bits(2.0f));
    return s;
}

fix::TrainingScript Sector()
{
    fix::TrainingScript s = Volume(fix::kTrainingSwarmSector, fix::VarsFileOf(Sector_Vars),
                                   fix::kTrainingSwarmSectorCentre, fix::kTrainingSwarmSectorHalf);
    s.ModelKey = Sector_C_Model;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    s.FunctionKeys = SCR_OfcKeys(Sector_KeyList());
    fix::VarsFile own = fix::VarsFileOf(Sector_Vars);
    Set(own, "mi_SwitchedOn", 1);
    Set(own, "mi_ActionKind", Sector_C_KindAllOn);
    Set(own, "mi_Event", 0xFFFFFFFFu);
    Set(own, "mk_CheckpointMap", fix::kTrainingList);
    Set(own, "mk_OwnerKey", fix::kTrainingSwarmSectorOwner);
    Set(own, "mo_Targets", fix::kTrainingSwarm);
    s.InstanceVars = own;
    return s;
}
} // namespace

void AddSwarmYardScripts(std::vector<fix::TrainingScript>& scripts)
{
    scripts.insert(scripts.end(), {Swarm(), Sector()});
}
