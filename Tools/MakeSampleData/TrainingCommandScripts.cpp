// The sample's flow commands in the Training list: an object whose track
// turns the pad's go-to key into the companion's go-to command, toward the
// first side object (the farthest from where she starts).
#include "TrainingScripts.h"

#include "LevelKeys.h"
#include "ScriptVarsWriter.h"
#include "TrainingCommands.h"
#include "TrainingCompanion.h"

namespace
{
constexpr uint32_t kTrainingCommands = 0x0E017000;
} // namespace

fix::TrainingScript TrainingCommandScript()
{
    fix::TrainingScript s;
    s.ObjectKey = kTrainingCommands;
    s.Vars = fix::VarsFileOf(TrainingCommands_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Vars.TrackKeys[0] = Level_C_Key_TrainingCommands_Main;
    for (fix::VarFile& v : s.Vars.Vars)
        if (v.Name == "mo_GoToTarget")
            v.Words = {fix::kTrainingSideObjects};
    s.FunctionKeys = {Level_C_Key_TrainingCommands_Main};
    s.Volume = true;
    s.Centre = {0.0f, 20.0f, -19.0f};
    s.Half = {0.1f, 0.1f, 0.1f};
    return s;
}
