// The behaviour models of the Training list's objects.
#include "TrainingScripts.h"

#include "CombatKeys.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "GameFlowManagers.h"
#include "HeroKeys.h"
#include "HeroVars.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorManagerVars.h"
#include "SectorVars.h"
#include "TrainingLevel.h"
#include "TrainingCompanionScripts.h"

#include <bit>
#include <utility>
#include <vector>

namespace
{
// The hero's movement tables as his model's data gives them: the wait,
// walk and run actions (column: normal, sword in hand, material-53 ground)
// and the turn-arounds when waiting, walking and running.
void SetHeroMovementTables(fix::VarsFile& vars)
{
    const struct
    {
        const char* Name;
        std::vector<uint32_t> Words;
    } tables[] = {{"mi_MoveActions", {1, 3, 4, 2, 3, 5, 1, 3, 6}}, {"mi_TurnAroundActions", {12, 13, 14}}};
    for (const auto& t : tables)
        for (fix::VarFile& v : vars.Vars)
            if (v.Name == t.Name)
                v.Words = t.Words;
}

// The two sectors of the Training world, volumes on the floor: a
// checkpoint to the hero's left (number 1, the world's start checkpoint),
// and a sector to his right that tells the sector manager's listeners its
// event 1.
fix::TrainingScript TrainingSector(bool checkpoint)
{
    fix::TrainingScript s;
    s.ObjectKey = checkpoint ? fix::kTrainingCheckpointSector : 0x0E00A0F1;
    s.ModelKey = Sector_C_Model;
    s.Vars = fix::VarsFileOf(Sector_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    s.FunctionKeys = SCR_OfcKeys(Sector_KeyList());
    s.Volume = true;
    s.Centre = {checkpoint ? -2.5f : 2.5f, fix::kTrainingHeroY, fix::kTrainingFloorZ + 0.9f};
    s.Half = {0.8f, 0.8f, 1.0f};
    fix::VarsFile own = fix::VarsFileOf(Sector_Vars);
    const std::pair<const char*, uint32_t> values[] = {
        {"mi_SwitchedOn", 1},
        {"mi_ActionKind", checkpoint ? uint32_t(Sector_C_KindCheckpoint) : uint32_t(Sector_C_KindTrace)},
        {"mi_Event", checkpoint ? 0xFFFFFFFFu : 1u},
        {"mi_Checkpoint", checkpoint ? 1u : 0u},
        {"mi_StartCheckpoint", checkpoint ? 1u : 0u},
        {"mk_CheckpointMap", fix::kTrainingList},
        {"mk_OwnerKey", checkpoint ? 0x0E00A0F8u : 0x0E00A0F9u},
    };
    for (fix::VarFile& v : own.Vars)
        for (const auto& [name, value] : values)
            if (v.Name == name)
                v.Words = {value};
    s.InstanceVars = own;
    return s;
}

// The combat manager: started by its initialisation (callback 4), its
// message routine on track 0; rings of four slots 1.2 m out (within his
// sword's reach; radius 0.95, depth 1) turning slowly, one attack turn at a time for the hero and one
// for the companion, as a level's data gives them.
fix::TrainingScript TrainingCombatManager()
{
    fix::TrainingScript s;
    s.ObjectKey = Combat_C_ManagerKey;
    s.Vars = fix::VarsFileOf(Combat_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Combat_C_Key_Combat_Manager_Init, 0};
    s.Vars.TrackKeys[0] = Combat_C_Key_Combat_Manager_Messages;
    const auto real = [](float f) { return std::bit_cast<uint32_t>(f); };
    const std::pair<const char*, std::vector<uint32_t>> values[] = {
        {"mi_StartActive", {1}},
        {"mi_WaveSize", {4}},
        {"mf_LayoutParamB", {real(0.95f)}},
        {"mf_LayoutParamA", {real(1.0f)}},
        {"mf_LayoutRadius", {real(2.0f), real(2.0f)}},
        {"mf_LayoutSpin", {real(0.05f), real(0.05f)}},
        {"mi_AttackTokenMax", {1, 1}},
        {"mf_AttackTokenDuration", {real(1.75f)}},
    };
    for (fix::VarFile& v : s.Vars.Vars)
        for (const auto& [name, words] : values)
            if (v.Name == name)
                v.Words = words;
    s.FunctionKeys = SCR_OfcKeys(Combat_KeyList());
    return s;
}
} // namespace

// The behaviour models of the Training list's objects: the hero's variables
// file from his table, his set-up and initialisation as callbacks 5 and 4,
// and every hero routine's key as a function of his model.
std::vector<fix::TrainingScript> TrainingScripts()
{
    fix::TrainingScript hero;
    hero.ObjectKey = fix::kTrainingHero;
    hero.Vars = fix::VarsFileOf(Hero_Vars);
    SetHeroMovementTables(hero.Vars);
    SetTrainingSwordVars(hero.Vars);
    hero.Vars.WithCallbacks = true;
    hero.Vars.CallbackKeys = {0, 0, 0, 0, Hero_C_Key_Varek_Init, Hero_C_Key_Varek_Setup};
    hero.FunctionKeys = SCR_OfcKeys(Hero_KeyList());
    // Without recorded channels the rewind recorder keeps no track of him.
    hero.FlagWordB = fix::kTrainingHeroRecorded;

    // The sector manager: set up (5) and started (4) before the hero
    // registers with it; its switch on track 1 runs the sector test.
    fix::TrainingScript sectors;
    sectors.ObjectKey = GameFlow_C_SectorManagerKey;
    sectors.Vars = fix::VarsFileOf(SectorManager_Vars);
    sectors.Vars.WithCallbacks = true;
    sectors.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_SectorManager_InitTracks, Sector_C_Key_SectorManager_Init};
    sectors.Vars.TrackKeys[1] = Sector_C_Key_SectorManager_Switch;
    for (fix::VarFile& v : sectors.Vars.Vars)
        if (v.Name == "mi_TestEnabled")
            v.Words = {1};
    sectors.FunctionKeys = SCR_OfcKeys(Sector_KeyList());

    std::vector<fix::TrainingScript> scripts = {hero, sectors, TrainingSector(true), TrainingSector(false), TrainingMenu(),
                                                TrainingCombatManager()};
    for (fix::TrainingScript& level : fix::TrainingLevelScripts())
        scripts.push_back(std::move(level));
    AddTrainingCompanionScripts(scripts);
    for (fix::TrainingScript& camera : TrainingCameraScripts())
        scripts.push_back(std::move(camera));
    for (const fix::TrainingScript& s : TrainingObjectScripts())
        scripts.push_back(s);
    scripts.push_back(TrainingCommandScript());
    AddTrainingFlowScripts(scripts);
    AddTrainingSornManScripts(scripts);
    AddTrainingSpawnerScripts(scripts);
    AddTrainingCinematicScripts(scripts);
    AddTrainingSwordScripts(scripts);
    AddTrainingArea1100Scripts(scripts);
    AddTrainingArea200Scripts(scripts);
    AddTrainingHintScripts(scripts);
    AddTrainingMovieScripts(scripts);
    AddTrainingNavZoneScripts(scripts);
    AddTrainingGateYardScripts(scripts);
    AddTrainingBeamRoomScripts(scripts);
    AddTrainingRewindScripts(scripts);
    AddTrainingGateYardSideScripts(scripts);
    AddTrainingArea2500Scripts(scripts);
    AddTrainingArea2500ObjectScripts(scripts);
    AddTrainingBoxYardScripts(scripts);
    AddTrainingTrapYardScripts(scripts);
    AddTrainingLiftYardScripts(scripts);
    AddTrainingFightAreaScripts(scripts);
    AddTrainingFlyerYardScripts(scripts);
    AddTrainingFlockYardScripts(scripts);
    AddTrainingArea2500SaveScripts(scripts);
    AddTrainingNorthEastAreaScripts(scripts);
    return scripts;
}
