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
#include "TrainingSornManBody.h"
#include "TrainingSpawner.h"
#include "TrainingSpawnerCut.h"
#include "VolumeScripts.h"

#include <bit>

namespace
{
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
    SetVarWord(s.Vars, "mi_PresenceState", 2);
    for (const char* none : {"mi_SlotLayout", "mi_LastAttack", "mi_MaxCounters", "mi_ResumeAction"})
        SetVarWord(s.Vars, none, 0xFFFFFFFFu);
    SetVarWord(s.Vars, "mi_MaxLifePoints", 1);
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
    SetVarWord(own, "mi_CountedLife", 1);
    SetVarWord(own, "mi_ArmourWears", 1);
    SetVarWord(own, "mi_ArmourStart", static_cast<uint32_t>(fix::kTrainingSpawnSornManArmour));
    SetVarWord(own, "mi_ArmourCount", static_cast<uint32_t>(fix::kTrainingSpawnSornManArmour));
    SetVarWord(own, "mi_CanBeHurt", 1);
    // Its blow: a light cut from the front (direction 3), the same from
    // whichever side it last took a blow.
    SetVarWord(own, "mf_AttackStrength", std::bit_cast<uint32_t>(fix::kTrainingSpawnSornManBlow));
    for (const char* factor : {"mf_AttackFactor", "mf_FrontDamageFactor", "mf_SideDamageFactor", "mf_BackDamageFactor"})
        SetVarWord(own, factor, std::bit_cast<uint32_t>(1.0f));
    SetVarWord(own, "mi_AttackDesc2", 3 << 3);
    templ.InstanceVars = own;
    return templ;
}

// The Training spawner's SornMen can be cut in two by the hero's finishing
// blows: the cut copies the body kept for it. Each side keeps one half (the
// SornMan its upper, the copy its lower) and dissolves by its pelvis, whose
// material the halves share.
fix::TrainingScript WithTrainingCutCopy(fix::TrainingScript templ)
{
    // Shape sets 1 and 3 hide the SornMan's side, 0 and 2 the copy's.
    constexpr uint32_t HiddenBy[4] = {fix::kSornManBodyUpperBone, fix::kSornManBodyLowerBone,
                                      fix::kSornManBodyUpperBone, fix::kSornManBodyLowerBone};
    for (fix::VarsFile* vars : {&templ.Vars, &*templ.InstanceVars})
    {
        SetVarWord(*vars, "mo_SliceTemplate", fix::kTrainingSpawnSornManCut);
        SetVarWord(*vars, "mi_HeroFinishers", 1);
        // A power strike on it while the hero's power holds it stuns it; his
        // next strong blow finishes it.
        SetVarWord(*vars, "mi_FreezeReaction", 1);
        SetVarWord(*vars, "mi_DissolveBone", fix::kSornManBodyPelvisBone);
        SetVarWord(*vars, "mi_HasDissolve", 1);
        for (size_t set = 0; set < 4; set++)
            SetVarWord(*vars, "mi_ShapeSets", HiddenBy[set], set);
        SetVarWord(*vars, "mi_ShapeBones", fix::kSornManBodyUpperBone, 0);
        SetVarWord(*vars, "mi_ShapeBones", fix::kSornManBodyLowerBone, 1);
    }
    return templ;
}

void AddTrainingSornManScripts(std::vector<fix::TrainingScript>& scripts)
{
    scripts.push_back(SornManScript(fix::kTrainingSornMan, fix::kTrainingSornManAt));
    scripts.push_back(WithTrainingCutCopy(TrainingSpawnSornManScript(fix::kTrainingSpawnSornMan, fix::kTrainingFoeTemplateAt)));
}
