// The trap yard of the Training world, south of the walkway: a blade trap
// that swings from the start, a jar that breaks at a blow, and a box
// beside the ledge, registered with the IO manager like the box yard's.
#include "TrainingScripts.h"

#include "BoxVars.h"
#include "BreakableProp.h"
#include "IOManager.h"
#include "ObjectsKeys.h"
#include "ScriptVarsWriter.h"
#include "TrainingCamera.h"
#include "TrainingTrapYard.h"
#include "Traps.h"

#include <bit>

namespace
{
void SetTrapYardWord(fix::VarsFile& vars, const char* name, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.empty())
                v.Words.resize(1, 0);
            v.Words[0] = word;
        }
}

void SetTrapYardFloat(fix::VarsFile& vars, const char* name, float value)
{
    SetTrapYardWord(vars, name, std::bit_cast<uint32_t>(value));
}

template <uint32_t N>
fix::TrainingScript TrapYardObject(uint32_t key, const SCR_tdst_Var (&table)[N], const std::array<float, 3>& at,
                                   const std::array<float, 3>& half, uint32_t callback4, uint32_t callback5)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = fix::VarsFileOf(table);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, callback4, callback5};
    s.FunctionKeys = SCR_OfcKeys(Objects_KeyList());
    s.Volume = true;
    s.Centre = at;
    s.Half = half;
    return s;
}
} // namespace

void AddTrainingTrapYardScripts(std::vector<fix::TrainingScript>& scripts)
{
    // The blade wall: on from the start, it sweeps every second and a half
    // and remembers whom it hurt for five seconds, long enough for a hero
    // its blow threw down in its reach to get up and out of it.
    fix::TrainingScript trap = TrapYardObject(fix::kTrainingYardTrap, Traps_Vars, fix::kTrainingYardTrapAt,
                                              fix::kTrainingYardTrapHalf, Objects_C_Key_IO_Traps_Start,
                                              Objects_C_Key_IO_Traps_Init);
    trap.Vars.TrackKeys[4] = Objects_C_Key_IO_Traps_Setup;
    SetTrapYardWord(trap.Vars, "mi_TrapKind", static_cast<uint32_t>(IO_C_TrapBladeWall));
    SetTrapYardWord(trap.Vars, "mi_StartActive", 1);
    SetTrapYardWord(trap.Vars, "mi_SwingA", 1);
    SetTrapYardFloat(trap.Vars, "mf_AnimSpeed", 1.0f);
    SetTrapYardFloat(trap.Vars, "mf_ActiveAnimSpeed", 1.0f);
    SetTrapYardFloat(trap.Vars, "mf_PauseTime", 1.5f);
    SetTrapYardFloat(trap.Vars, "mf_HitMemory", 5.0f);
    SetTrapYardWord(trap.Vars, "mk_owner", fix::kTrainingYardTrapOwner);

    // The jar: a small prop that breaks at the first blow of his sword.
    fix::TrainingScript jar = TrapYardObject(fix::kTrainingYardJar, BreakableProp_Vars, fix::kTrainingYardJarAt,
                                             fix::kTrainingYardJarHalf, 0, Objects_C_Key_IO_BreakableProp_Init);
    SetTrapYardWord(jar.Vars, "mi_SizeClass", 1);
    SetTrapYardWord(jar.Vars, "mk_owner", fix::kTrainingYardJarOwner);

    // The box runs the box model the box yard's runs (one model, written
    // with the first box's variables; this one gives its own).
    fix::TrainingScript box = TrapYardObject(fix::kTrainingLedgeBox, Box_Vars, fix::kTrainingLedgeBoxAt,
                                             fix::kTrainingLedgeBoxHalf, 0, Objects_C_Key_IO_Box_Init);
    box.ModelKey = IO_C_GrabGateModel;
    SetTrapYardFloat(box.Vars, "mf_ExtentA", 1.0f);
    SetTrapYardFloat(box.Vars, "mf_ExtentB", 1.0f);
    SetTrapYardFloat(box.Vars, "mf_PushLength", 1.0f);
    SetTrapYardWord(box.Vars, "mk_owner", fix::kTrainingLedgeBoxOwner);
    // It tips over the ledge and falls to the floor below.
    SetTrapYardWord(box.Vars, "mi_Tipping", 1);
    box.InstanceVars = box.Vars;

    // Below the ledge the camera rises 4 m over his feet, closer, and looks
    // down at the floor ahead of him: from the upper floor's height the
    // ledge hides what stands below it.
    const float low = fix::kTrainingTrapYardLowZ;
    fix::TrainingScript view = TrainingCameraZoneScript({fix::kTrainingTrapYardCameraZone,
                                                         {0.0f, 22.0f, low + 2.0f},
                                                         {8.0f, 3.0f, 3.0f},
                                                         5,
                                                         -4.5f,
                                                         -3.5f,
                                                         4.0f,
                                                         0.8f});

    scripts.insert(scripts.end(), {trap, jar, box, view});
}
