// The flyer yard's scripts: the flyer template, a spawner of three entries
// of it that hands each one over attacking, and the sector across the way
// in that switches the spawner on.
#include "TrainingScripts.h"

#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "SornFlyerKeys.h"
#include "SornFlyerVars.h"
#include "SpawnerVars.h"
#include "TrainingFlyerYard.h"
#include "VolumeScripts.h"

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

// The flyer: set up at its start; its bookkeeping and messages on track 1,
// its states on track 2, which the spawner's hand-over starts.
fix::TrainingScript Flyer()
{
    fix::TrainingScript s = VolumeScript(fix::kTrainingFlyerTemplate, fix::VarsFileOf(SornFlyer_Vars),
                                         fix::kTrainingFlyerTemplateAt, {0.3f, 0.3f, 0.2f});
    s.ModelKey = SornFlyer_C_ModelKey;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Creature_C_Key_st_SornFlyer_Init, 0};
    s.Vars.TrackKeys[1] = Creature_C_Key_st_SornFlyer_Update;
    s.FunctionKeys = SCR_OfcKeys(SornFlyer_KeyList());
    return s;
}
} // namespace

void AddTrainingFlyerYardScripts(std::vector<fix::TrainingScript>& scripts)
{
    // The spawner, set up (5) and started (4); out of sight under the floor.
    fix::TrainingScript spawner = VolumeScript(fix::kTrainingFlyerSpawner, fix::VarsFileOf(Spawner_Vars),
                                               {27.0f, 11.0f, -20.0f}, {0.1f, 0.1f, 0.1f});
    spawner.Vars.CallbackKeys = {0, 0, 0, 0, Spawner_C_Key_Spawner_Start, Spawner_C_Key_Spawner_Init};
    spawner.FunctionKeys = SCR_OfcKeys(Spawner_KeyList());
    for (size_t i = 0; i < 3; i++)
    {
        Set(spawner.Vars, "mo_EntryTemplate", i, fix::kTrainingFlyerTemplate);
        Set(spawner.Vars, "mo_EntrySpot", i, fix::kTrainingFlyerSpots[i]);
    }
    // Each one handed over attacking.
    Set(spawner.Vars, "mi_SpawnValue", 0, static_cast<uint32_t>(SornFlyer_C_SpawnAttack));
    Set(spawner.Vars, "mi_MaxAlive", 0, 3);
    Set(spawner.Vars, "mk_SpawnerKey", 0, fix::kTrainingFlyerSpawnerOwner);

    // The sector switches its target on (message 110) when the hero enters.
    fix::TrainingScript sector = VolumeScript(fix::kTrainingFlyerSector, fix::VarsFileOf(Sector_Vars),
                                              fix::kTrainingFlyerSectorCentre, fix::kTrainingFlyerSectorHalf);
    sector.ModelKey = Sector_C_Model;
    sector.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    sector.FunctionKeys = SCR_OfcKeys(Sector_KeyList());
    fix::VarsFile own = fix::VarsFileOf(Sector_Vars);
    Set(own, "mi_SwitchedOn", 0, 1);
    Set(own, "mi_ActionKind", 0, Sector_C_KindAllOn);
    Set(own, "mi_Event", 0, 0xFFFFFFFFu);
    Set(own, "mk_CheckpointMap", 0, fix::kTrainingList);
    Set(own, "mk_OwnerKey", 0, fix::kTrainingFlyerSectorOwner);
    Set(own, "mo_Targets", 0, fix::kTrainingFlyerSpawner);
    sector.InstanceVars = own;

    scripts.insert(scripts.end(), {Flyer(), sector, spawner});
}
