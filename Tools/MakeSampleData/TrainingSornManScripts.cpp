// The generic enemy of the Training world: a SornMan placed directly (no
// spawner yet). Its engagement step on track 2 hands it to its fight state,
// which comes at the hero once he is within its sight range.
#include "TrainingScripts.h"

#include "ScriptVarsWriter.h"
#include "SornManKeys.h"
#include "SornManVars.h"
#include "TrainingSornMan.h"

void AddTrainingSornManScripts(std::vector<fix::TrainingScript>& scripts)
{
    fix::TrainingScript s;
    s.ObjectKey = fix::kTrainingSornMan;
    s.ModelKey = SornMan_C_ModelKey;
    s.Vars = fix::VarsFileOf(SornMan_Vars);
    s.Vars.TrackKeys[2] = SornMan_C_Key_SornMan_Engage;
    for (fix::VarFile& v : s.Vars.Vars)
    {
        if (v.Name == "mi_PresenceState")
            v.Words = {2};
        if (v.Name == "mi_SlotLayout" || v.Name == "mi_LastAttack" || v.Name == "mi_MaxCounters" ||
            v.Name == "mi_ResumeAction")
            v.Words = {0xFFFFFFFFu};
    }
    s.FunctionKeys = SCR_OfcKeys(SornMan_KeyList());
    s.Volume = true;
    s.Centre = fix::kTrainingSornManAt;
    s.Half = {0.3f, 0.3f, 1.7f};
    scripts.push_back(s);
}
