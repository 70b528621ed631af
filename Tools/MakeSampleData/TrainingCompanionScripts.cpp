// The companion's model in the Training list, and the five side objects
// that can send her commands.
#include "TrainingCompanionScripts.h"

#include "CompanionKeys.h"
#include "CompanionVars.h"
#include "ScriptVarsWriter.h"
#include "TrainingCompanion.h"

namespace
{
void SetWord(fix::VarsFile& vars, const char* name, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
            v.Words = {word};
}
} // namespace

void AddTrainingCompanionScripts(std::vector<fix::TrainingScript>& scripts)
{
    // Her initialisation as callback 4 and her upkeep on track 0; the slot
    // choice is marked released, so that her first frame, finding no slot,
    // sends her after the hero.
    fix::TrainingScript her;
    her.ObjectKey = fix::kTrainingCompanion;
    her.Vars = fix::VarsFileOf(Companion_Vars);
    her.Vars.WithCallbacks = true;
    her.Vars.CallbackKeys = {0, 0, 0, 0, Companion_C_Key_Taweli_Init};
    her.Vars.TrackKeys[0] = Companion_C_Key_Taweli_Main;
    SetWord(her.Vars, "mi_SlotReleased", 1);
    SetWord(her.Vars, "mi_CombatAllowed", 1);
    her.FunctionKeys = SCR_OfcKeys(Companion_KeyList());
    scripts.push_back(her);

    // Go-to requests without destination: triggered, each sends her to
    // itself.
    for (uint32_t i = 0; i < fix::kTrainingSideObjectCount; i++)
    {
        fix::TrainingScript side;
        side.ObjectKey = fix::kTrainingSideObjects + i;
        side.ModelKey = fix::kTrainingSideModel;
        side.Vars = fix::VarsFileOf(SideModel_Vars);
        side.Vars.WithCallbacks = true;
        side.Vars.CallbackKeys = {0, 0, 0, 0, Companion_C_Key_TaweliSideModels_Init};
        side.Vars.TrackKeys[0] = Companion_C_Key_TaweliSideModels_ProcessMessages;
        side.FunctionKeys = {Companion_C_Key_TaweliSideModels_ProcessMessages,
                             Companion_C_Key_TaweliSideModels_SendCommand, Companion_C_Key_TaweliSideModels_Init,
                             Companion_C_Key_TaweliSideModels_Release};
        side.Volume = true;
        side.Centre = fix::TrainingSideObjectPlace(i);
        side.Half = {0.3f, 0.3f, 0.5f};
        scripts.push_back(side);
    }
}
