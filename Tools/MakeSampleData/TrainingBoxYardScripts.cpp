// The box yard of the Training world, far west: a box the hero pushes and
// pulls, and a rotating lever he turns by its arm, both registered with the
// IO manager so that his grab finds them by their handle lines; and a hurt
// zone by the pool, so that he has life to drink back.
#include "TrainingScripts.h"

#include "BoxVars.h"
#include "HurtZone.h"
#include "IOManager.h"
#include "LeverVars.h"
#include "ObjectsKeys.h"
#include "ScriptVarsWriter.h"
#include "TrainingBoxYard.h"

#include <bit>

namespace
{
void SetYardWord(fix::VarsFile& vars, const char* name, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.empty())
                v.Words.resize(1, 0);
            v.Words[0] = word;
        }
}

template <uint32_t N>
fix::TrainingScript YardObject(uint32_t key, const SCR_tdst_Var (&table)[N], const std::array<float, 3>& at,
                               uint32_t callback4, uint32_t callback5)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = fix::VarsFileOf(table);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, callback4, callback5};
    s.FunctionKeys = SCR_OfcKeys(Objects_KeyList());
    s.Volume = true;
    s.Centre = at;
    s.Half = {0.5f, 0.5f, 0.5f};
    return s;
}
} // namespace

void AddTrainingBoxYardScripts(std::vector<fix::TrainingScript>& scripts)
{
    // The box runs the box model (its key is the one the hero's grab and
    // drop know boxes by); a push carries it a metre.
    fix::TrainingScript box =
        YardObject(fix::kTrainingYardBox, Box_Vars, fix::kTrainingYardBoxAt, 0, Objects_C_Key_IO_Box_Init);
    box.ModelKey = IO_C_GrabGateModel;
    SetYardWord(box.Vars, "mf_ExtentA", std::bit_cast<uint32_t>(1.0f));
    SetYardWord(box.Vars, "mf_ExtentB", std::bit_cast<uint32_t>(1.0f));
    SetYardWord(box.Vars, "mf_PushLength", std::bit_cast<uint32_t>(1.0f));
    SetYardWord(box.Vars, "mk_owner", fix::kTrainingYardBoxOwner);

    // The lever turns a quarter up; it registers with the manager as a
    // lever the hero may grab.
    fix::TrainingScript lever =
        YardObject(fix::kTrainingYardLever, Lever_Vars, fix::kTrainingYardLeverAt,
                   Objects_C_Key_IO_RotatingLever_Register, Objects_C_Key_IO_RotatingLever_Init);
    lever.Vars.TrackKeys[0] = Objects_C_Key_IO_RotatingLever_Messages;
    SetYardWord(lever.Vars, "mi_RegisterInManager", 1);
    SetYardWord(lever.Vars, "mf_UpperLimit", std::bit_cast<uint32_t>(90.0f));
    SetYardWord(lever.Vars, "mk_owner", fix::kTrainingYardLeverOwner);

    // The hurt zone: on from the start, a hurt of trap type 7 (a stagger,
    // 409) whose damage rides in the message's value as a float's bits.
    fix::TrainingScript hurt = YardObject(fix::kTrainingYardHurtZone, HurtZone_Vars, fix::kTrainingYardHurtZoneCentre,
                                          Objects_C_Key_IO_HurtZone_Start, Objects_C_Key_IO_HurtZone_Init);
    hurt.Half = fix::kTrainingYardHurtZoneHalf;
    SetYardWord(hurt.Vars, "mi_HurtOn", 1);
    SetYardWord(hurt.Vars, "mi_HurtShape", 7);
    SetYardWord(hurt.Vars, "mi_HurtInt", std::bit_cast<uint32_t>(fix::kTrainingYardHurtDamage));
    SetYardWord(hurt.Vars, "mf_HurtPeriod", std::bit_cast<uint32_t>(fix::kTrainingYardHurtPeriod));
    SetYardWord(hurt.Vars, "mk_owner", fix::kTrainingYardHurtZoneOwner);

    scripts.insert(scripts.end(), {box, lever, hurt});
}
