// The generic enemy of the Training world: a SornMan placed directly, and
// the template the Training spawner copies. They share the model: its set-up
// at start (message box, kit, guard), its message track on track 1 (orders,
// the spawner's hand-over, blows) and its engagement step on track 2, which
// hands it to its fight state once he is within its sight range.
#include "TrainingScripts.h"

#include "ScriptVarsWriter.h"
#include "SornManKeys.h"
#include "SornManVars.h"
#include "TrainingSornMan.h"
#include "TrainingSpawner.h"

#include <bit>

namespace
{
void SetWord(fix::VarsFile& vars, const char* name, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
            v.Words = {word};
}

fix::TrainingScript SornManScript(uint32_t key, const std::array<float, 3>& at)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.ModelKey = SornMan_C_ModelKey;
    s.Vars = fix::VarsFileOf(SornMan_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, SornMan_C_Key_st_SornMan_Init, 0};
    s.Vars.TrackKeys[1] = SornMan_C_Key_st_SornMan_Messages;
    s.Vars.TrackKeys[2] = SornMan_C_Key_SornMan_Engage;
    SetWord(s.Vars, "mi_PresenceState", 2);
    for (const char* none : {"mi_SlotLayout", "mi_LastAttack", "mi_MaxCounters", "mi_ResumeAction"})
        SetWord(s.Vars, none, 0xFFFFFFFFu);
    SetWord(s.Vars, "mi_MaxLifePoints", 1);
    s.FunctionKeys = SCR_OfcKeys(SornMan_KeyList());
    s.Volume = true;
    s.Centre = at;
    s.Half = {0.3f, 0.3f, 1.7f};
    return s;
}
} // namespace

fix::TrainingScript TrainingSpawnSornManScript(uint32_t key, const std::array<float, 3>& at)
{
    // Its life counted in armour, which the hero's sword wears down blow by
    // blow.
    fix::TrainingScript templ = SornManScript(key, at);
    fix::VarsFile own = templ.Vars;
    SetWord(own, "mi_CountedLife", 1);
    SetWord(own, "mi_ArmourWears", 1);
    SetWord(own, "mi_ArmourStart", static_cast<uint32_t>(fix::kTrainingSpawnSornManArmour));
    SetWord(own, "mi_ArmourCount", static_cast<uint32_t>(fix::kTrainingSpawnSornManArmour));
    SetWord(own, "mi_CanBeHurt", 1);
    // Its blow: a light cut from the front (direction 3), the same from
    // whichever side it last took a blow.
    SetWord(own, "mf_AttackStrength", std::bit_cast<uint32_t>(fix::kTrainingSpawnSornManBlow));
    for (const char* factor : {"mf_AttackFactor", "mf_FrontDamageFactor", "mf_SideDamageFactor", "mf_BackDamageFactor"})
        SetWord(own, factor, std::bit_cast<uint32_t>(1.0f));
    SetWord(own, "mi_AttackDesc2", 3 << 3);
    templ.InstanceVars = own;
    return templ;
}

void AddTrainingSornManScripts(std::vector<fix::TrainingScript>& scripts)
{
    scripts.push_back(SornManScript(fix::kTrainingSornMan, fix::kTrainingSornManAt));
    scripts.push_back(TrainingSpawnSornManScript(fix::kTrainingSpawnSornMan, fix::kTrainingFoeTemplateAt));
}
