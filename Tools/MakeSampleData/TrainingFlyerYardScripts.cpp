// The flyer yard's scripts: the flyer template and the copy it leaves, a
// spawner of three entries of it that hands each one over attacking, the
// sector across the way in that switches the spawner on, and a power font
// on the walkway.
#include "TrainingScripts.h"

#include "LevelKeys.h"
#include "ScriptVarsWriter.h"
#include "SornFlyerKeys.h"
#include "SornFlyerVars.h"
#include "SpawnerVars.h"
#include "SwitchOnSector.h"
#include "TrainingFlyerYard.h"
#include "VolumeScripts.h"

#include <utility>

namespace
{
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
    SetVarWord(s.Vars, "mo_CorpseTemplate", fix::kTrainingFlyerCorpse);
    return s;
}

// The copy a dying flyer leaves: set up at its start, it waits on track 0
// for the flyer's word, then plays and dissolves.
fix::TrainingScript Corpse()
{
    fix::TrainingScript s = VolumeScript(fix::kTrainingFlyerCorpse, fix::VarsFileOf(SornCorpse_Vars),
                                         fix::kTrainingFlyerCorpseAt, {0.3f, 0.3f, 0.2f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, Creature_C_Key_st_SornCorpse_Init, 0};
    s.FunctionKeys = SCR_OfcKeys(SornCorpse_KeyList());
    SetVarWord(s.Vars, "mb_Dissolve", 1);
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
        SetVarWord(spawner.Vars, "mo_EntryTemplate", fix::kTrainingFlyerTemplate, i);
        SetVarWord(spawner.Vars, "mo_EntrySpot", fix::kTrainingFlyerSpots[i], i);
    }
    // Each one handed over attacking.
    SetVarWord(spawner.Vars, "mi_SpawnValue", static_cast<uint32_t>(SornFlyer_C_SpawnAttack));
    SetVarWord(spawner.Vars, "mi_MaxAlive", 3);
    SetVarWord(spawner.Vars, "mk_SpawnerKey", fix::kTrainingFlyerSpawnerOwner);

    // The sector switches its target on (message 110) when the hero enters.
    const fix::TrainingScript sector =
        SwitchOnSector(fix::kTrainingFlyerSector, fix::kTrainingFlyerSectorCentre, fix::kTrainingFlyerSectorHalf,
                       fix::kTrainingFlyerSectorOwner, {fix::kTrainingFlyerSpawner});

    // The font: its one routine on track 0.
    fix::TrainingScript font = VolumeScript(fix::kTrainingFlyerFont, fix::VarsFile{}, fix::kTrainingFlyerFontCentre,
                                            fix::kTrainingFlyerFontHalf);
    font.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    font.Vars.TrackKeys[0] = Level_C_Key_TrainingPowerFont_Full;
    font.FunctionKeys = {Level_C_Key_TrainingPowerFont_Full};

    scripts.insert(scripts.end(), {Flyer(), Corpse(), sector, spawner, font});
}
