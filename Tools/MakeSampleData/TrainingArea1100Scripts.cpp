// The area script 1100 of the Training world and its voice list's holder,
// both small volumes out of sight: the instance gets its message box as it
// is set up and enters on its first frame; the holder registers its list
// on start.
#include "TrainingScripts.h"

#include "AreaEventVars.h"
#include "LevelKeys.h"
#include "LevelToolVars.h"
#include "SampleSound.h"
#include "ScriptVarsWriter.h"
#include "TrainingArea1100.h"

#include <utility>

namespace
{
// The area's init key: its message box and execution order 100.
constexpr uint32_t Area1100Init = 0x8a00013b;

fix::TrainingScript Hidden(uint32_t key, fix::VarsFile vars, std::array<float, 3> centre)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = std::move(vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Volume = true;
    s.Centre = centre;
    s.Half = {0.1f, 0.1f, 0.1f};
    return s;
}

void Set(fix::VarsFile& vars, const char* name, uint32_t word, size_t i = 0)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name && i < v.Words.size())
            v.Words[i] = word;
}
} // namespace

void AddTrainingArea1100Scripts(std::vector<fix::TrainingScript>& scripts)
{
    fix::TrainingScript area =
        Hidden(fix::kTrainingArea1100, fix::VarsFileOf(EventScript1100_Vars), {-3.0f, 20.0f, -20.0f});
    Set(area.Vars, "mk_owner", fix::kTrainingArea1100Owner);
    area.Vars.CallbackKeys[5] = Area1100Init;
    area.Vars.TrackKeys[2] = Level_C_Key_TrainingArea1100_Start;
    area.Vars.TrackKeys[0] = Level_C_Key_EventScript1100_Messages;
    area.Vars.TrackKeys[1] = Level_C_Key_EventScript1100_Update;
    area.FunctionKeys = {Level_C_Key_TrainingArea1100_Start, Area1100Init,
                         Level_C_Key_EventScript1100_Register, Level_C_Key_EventScript1100_Remove,
                         Level_C_Key_EventScript1100_Messages, Level_C_Key_EventScript1100_Update,
                         Level_C_Key_EventScript1100_SaveNow};

    fix::TrainingScript voices =
        Hidden(fix::kTrainingArea1100Voices, fix::VarsFileOf(VoiceListHolder_Vars), {-3.5f, 20.0f, -20.0f});
    Set(voices.Vars, "mi_VoiceListKey", static_cast<uint32_t>(fix::kTrainingArea1100VoiceList));
    Set(voices.Vars, "mk_VoiceEvents", fix::kSampleVoice, 0);
    voices.Vars.CallbackKeys[4] = Level_C_Key_VoiceListHolder_Register;
    voices.FunctionKeys = {Level_C_Key_VoiceListHolder_Register, Level_C_Key_VoiceListHolder_Remove};

    scripts.push_back(std::move(area));
    scripts.push_back(std::move(voices));
}
