// The hero's sword in the Training world: his variables name the sword
// object and the hand objects that hold it once drawn, and the level lets
// him draw it. The hand objects hang themselves on his hand bones; the
// dummy records the blows it takes.
#include "TrainingScripts.h"

#include "GameFlowManagers.h"
#include "LevelKeys.h"
#include "ScriptVarsWriter.h"
#include "TrainingSword.h"
#include "TrainingTargets.h"

namespace
{
constexpr uint32_t kTrainingHandModel = 0x0E01D020;

fix::TrainingScript TrainingHand(uint32_t hand)
{
    fix::TrainingScript s;
    s.ObjectKey = fix::kTrainingSwordHands[hand];
    s.ModelKey = kTrainingHandModel;
    s.Vars = fix::VarsFileOf(TrainingHand_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Vars.TrackKeys[0] = Level_C_Key_TrainingHand_Main;
    s.FunctionKeys = {Level_C_Key_TrainingHand_Main};
    s.Volume = true;
    s.Centre = {0.0f, fix::kTrainingHeroY, fix::kTrainingFloorZ + 1.0f};
    s.Half = {0.02f, 0.02f, 0.02f};
    fix::VarsFile own = fix::VarsFileOf(TrainingHand_Vars);
    for (fix::VarFile& v : own.Vars)
        if (v.Name == "mi_Bone")
            v.Words = {fix::kTrainingSwordHandBones[hand]};
    s.InstanceVars = own;
    return s;
}

// The dummy's box is made with the sword's objects; its routine joins it
// there.
fix::TrainingScript TrainingDummy()
{
    fix::TrainingScript s;
    s.ObjectKey = fix::kTrainingDummy;
    s.Vars = fix::VarsFileOf(TrainingDummy_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Vars.TrackKeys[0] = Level_C_Key_TrainingDummy_Main;
    s.FunctionKeys = {Level_C_Key_TrainingDummy_Main};
    s.Volume = true;
    s.Centre = {fix::kTrainingDummyX, fix::kTrainingDummyY, fix::kTrainingFloorZ};
    return s;
}
} // namespace

void SetTrainingSwordVars(fix::VarsFile& hero)
{
    for (fix::VarFile& v : hero.Vars)
    {
        if (v.Name == "mi_SwordEnabled")
            v.Words = {1};
        if (v.Name == "mo_SwordObject")
            v.Words = {fix::kTrainingSword};
        if (v.Name == "mo_HandObjects")
            v.Words = {fix::kTrainingSwordHands[0], fix::kTrainingSwordHands[1]};
    }
}

void AddTrainingSwordScripts(std::vector<fix::TrainingScript>& scripts)
{
    scripts.push_back(TrainingHand(0));
    scripts.push_back(TrainingHand(1));
    scripts.push_back(TrainingDummy());
    // The game state says he carries his weapon: his set-up keeps it shown
    // and active, so that its blade meets what it reaches.
    for (fix::TrainingScript& s : scripts)
        if (s.ObjectKey == GameFlow_C_GameStateKey)
            for (fix::VarFile& v : s.Vars.Vars)
                if (v.Name == "mi_GameStateFlags")
                    v.Words = {(v.Words.empty() ? 0u : v.Words[0]) | GameFlow_C_FlagWeapon};
}
