// The hints of the Training world: the hint manager and two hint zones in
// the hint yard south-west of the main floor.
#include "TrainingScripts.h"

#include "HintKeys.h"
#include "HintVars.h"
#include "SavePointKeys.h"
#include "SavePointVars.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "ScriptVarsWriter.h"
#include "GameFlowManagers.h"
#include "TrainingHintYard.h"
#include "TrainingTexts.h"

#include <utility>

namespace
{
static_assert(fix::kTrainingHintManager == Hint_C_ManagerKey);
// The hint the zones show (their state's): a plain one that asks nothing of
// the hero.
constexpr uint32_t kZoneHint = 55;
// The group of the world's own texts.
constexpr uint32_t kHintTextGroup = fix::kTrainingTexts + 1;

void Set(fix::VarsFile& vars, const char* name, size_t word, uint32_t value)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.size() <= word)
                v.Words.resize(word + 1);
            v.Words[word] = value;
        }
}

fix::TrainingScript Volume(uint32_t key, fix::VarsFile vars, std::vector<uint32_t> functions,
                           const std::array<float, 3>& centre, const std::array<float, 3>& half)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = std::move(vars);
    s.Vars.WithCallbacks = true;
    s.FunctionKeys = std::move(functions);
    s.Volume = true;
    s.Centre = centre;
    s.Half = half;
    return s;
}

fix::TrainingScript Zone(uint32_t key, const std::array<float, 3>& centre, const std::array<float, 3>& half,
                         uint32_t text)
{
    fix::TrainingScript zone =
        Volume(key, fix::VarsFileOf(HintZone_Vars), SCR_OfcKeys(HintZone_KeyList()), centre, half);
    zone.Vars.TrackKeys[0] = Hint_C_Key_HintZone_Waiting;
    Set(zone.Vars, "mk_HintState", 0, Hint_C_Key_HintZone_Hint55);
    Set(zone.Vars, "mi_PresenceRequired", 0, 1);
    Set(zone.Vars, "mt_Text40", 0, kHintTextGroup);
    Set(zone.Vars, "mt_Text40", 1, text);
    return zone;
}

fix::TrainingScript SavePoint(uint32_t key, uint32_t owner, uint32_t sector, const std::array<float, 3>& centre,
                              const std::array<float, 3>& half)
{
    fix::TrainingScript point =
        Volume(key, fix::VarsFileOf(SequenceManager_Vars), SCR_OfcKeys(SequenceManager_KeyList()), centre, half);
    point.Vars.CallbackKeys = {0, 0, 0, 0, SavePoint_C_Key_SavePoint_LoadAndStart, SavePoint_C_Key_SavePoint_Init};
    Set(point.Vars, "mi_StartAtLoad", 0, 1);
    Set(point.Vars, "mi_ProgressCounts", 0, 0);
    Set(point.Vars, "mi_VisionTens", 0, 1);
    Set(point.Vars, "mi_VisionUnits", 0, 1);
    Set(point.Vars, "mk_OwnerKey", 0, owner);
    Set(point.Vars, "mo_LinkedSector", 0, sector);
    return point;
}

// The yard's own checkpoint: not the world's start; the hero is put back on
// it (the sector's own place) when it was the last one reached.
fix::TrainingScript Checkpoint()
{
    fix::TrainingScript s =
        Volume(fix::kTrainingHintCheckpoint, fix::VarsFileOf(Sector_Vars), SCR_OfcKeys(Sector_KeyList()),
               fix::kTrainingHintCheckpointCentre, fix::kTrainingHintCheckpointHalf);
    s.ModelKey = Sector_C_Model;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    fix::VarsFile own = fix::VarsFileOf(Sector_Vars);
    Set(own, "mi_SwitchedOn", 0, 1);
    Set(own, "mi_ActionKind", 0, uint32_t(Sector_C_KindCheckpoint));
    Set(own, "mi_Event", 0, 0xFFFFFFFFu);
    Set(own, "mi_Checkpoint", 0, uint32_t(fix::kTrainingHintCheckpointNumber));
    Set(own, "mi_StartCheckpoint", 0, 0);
    Set(own, "mk_CheckpointMap", 0, fix::kTrainingList);
    Set(own, "mk_OwnerKey", 0, fix::kTrainingHintCheckpointOwner);
    s.InstanceVars = own;
    return s;
}
} // namespace

void AddTrainingHintScripts(std::vector<fix::TrainingScript>& scripts)
{
    // The manager, out of sight under the floor: init on track 0, its
    // message box at start.
    fix::TrainingScript manager =
        Volume(Hint_C_ManagerKey, fix::VarsFileOf(HintManager_Vars), SCR_OfcKeys(HintManager_KeyList()),
               {-5.0f, 20.0f, -20.0f}, {0.1f, 0.1f, 0.1f});
    manager.Vars.TrackKeys[0] = Hint_C_Key_HintManager_Init;
    manager.Vars.CallbackKeys = {0, 0, 0, 0, Hint_C_Key_HintManager_MessageBox, 0};
    Set(manager.Vars, "mi_Priorities", kZoneHint, 1);

    // Two zones, each requiring the hero inside: the first where he comes
    // into the yard, the second further west.
    fix::TrainingScript first =
        Zone(fix::kTrainingHintZone, fix::kTrainingHintZoneCentre, fix::kTrainingHintZoneHalf, fix::kTrainingHintText);
    fix::TrainingScript second = Zone(fix::kTrainingHintSecondZone, fix::kTrainingHintSecondZoneCentre,
                                      fix::kTrainingHintSecondZoneHalf, fix::kTrainingSaveHintText);

    // Tutorials on, as the options first give them: without it the manager
    // keeps its text hidden.
    for (fix::TrainingScript& s : scripts)
        if (s.ObjectKey == GameFlow_C_GameStateKey)
            Set(s.Vars, "mi_TutorialsOn", 0, 1);

    // The yard's save point, complete from the start (its progress does not
    // count): the hero standing in it uses it; its first use shows the
    // vision movie 11 and takes the world's checkpoint again.
    fix::TrainingScript point =
        SavePoint(fix::kTrainingHintSavePoint, fix::kTrainingHintSaveOwner, fix::kTrainingCheckpointSector,
                  fix::kTrainingHintSaveCentre, fix::kTrainingHintSaveHalf);
    // The second point takes the yard's own checkpoint.
    fix::TrainingScript east =
        SavePoint(fix::kTrainingHintSecondSavePoint, fix::kTrainingHintSecondSaveOwner, fix::kTrainingHintCheckpoint,
                  fix::kTrainingHintSecondSaveCentre, fix::kTrainingHintSecondSaveHalf);

    scripts.insert(scripts.end(), {manager, first, second, point, east, Checkpoint()});
}
