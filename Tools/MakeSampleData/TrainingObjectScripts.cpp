// The interactive objects' models in the Training world: a lever that
// opens the door beside it at its upper limit, and a pressure plate that
// opens the door behind it while an actor stands on it.
#include "TrainingScripts.h"

#include "DoorVars.h"
#include "LeverVars.h"
#include "ObjectsKeys.h"
#include "PlateVars.h"
#include "ScriptVarsWriter.h"
#include "TrainingObjects.h"

#include <bit>
#include <cstring>

namespace
{
uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Word i of the named variable (elements of vectors and arrays counted in
// words).
void SetWord(fix::VarsFile& vars, const char* name, uint32_t i, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.size() <= i)
                v.Words.resize(i + 1, 0);
            v.Words[i] = word;
        }
}

void SetVector(fix::VarsFile& vars, const char* name, float x, float y, float z)
{
    SetWord(vars, name, 0, Bits(x));
    SetWord(vars, name, 1, Bits(y));
    SetWord(vars, name, 2, Bits(z));
}

template <uint32_t N>
fix::TrainingScript Scripted(uint32_t key, const SCR_tdst_Var (&table)[N], const std::array<float, 3>& at,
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

// A door whose leaf turns a quarter about its hinge in a second.
fix::TrainingScript Door(uint32_t key, const std::array<float, 3>& at, bool holdMode)
{
    fix::TrainingScript s = Scripted(key, Door_Vars, at, Objects_C_Key_IO_Door_Start, Objects_C_Key_IO_Door_Init);
    SetVector(s.Vars, "mv_RotationAxis", 0.0f, 0.0f, 1.0f);
    SetWord(s.Vars, "mf_TurnAngle", 0, Bits(1.5707964f));
    SetWord(s.Vars, "mf_OpenDuration", 0, Bits(1.0f));
    SetWord(s.Vars, "mf_CloseDuration", 0, Bits(1.0f));
    SetWord(s.Vars, "mf_OpenTime", 0, Bits(1.0f));
    SetWord(s.Vars, "mi_Enabled", 0, 1);
    SetWord(s.Vars, holdMode ? "mi_HoldMode" : "mi_StayOpen", 0, 1);
    SetWord(s.Vars, "mk_owner", 0, key + 0x10);
    return s;
}
} // namespace

std::vector<fix::TrainingScript> TrainingObjectScripts()
{
    fix::TrainingScript lever = Scripted(fix::kTrainingLever, Lever_Vars, fix::kTrainingLeverAt,
                                         Objects_C_Key_IO_RotatingLever_Register, Objects_C_Key_IO_RotatingLever_Init);
    lever.Vars.TrackKeys[0] = Objects_C_Key_IO_RotatingLever_Messages;
    SetWord(lever.Vars, "mf_UpperLimit", 0, Bits(90.0f));
    SetWord(lever.Vars, "mo_Linked", 0, fix::kTrainingLeverDoor);
    SetWord(lever.Vars, "mi_SendMessages", 0, 1);
    SetWord(lever.Vars, "mi_UpperMessageKind", 0, 1);
    SetWord(lever.Vars, "mi_DriveRelative", 0, 1);
    SetWord(lever.Vars, "mk_owner", 0, fix::kTrainingLever + 0x10);

    fix::TrainingScript plate =
        Scripted(fix::kTrainingPlate, Plate_Vars, fix::kTrainingPlateAt, 0, Objects_C_Key_IO_PressurePlate_Init);
    SetWord(plate.Vars, "mo_PlateTargets", 0, fix::kTrainingPlateDoor);
    SetWord(plate.Vars, "mi_PlateActive", 0, 1);
    SetWord(plate.Vars, "mf_MoveTime", 0, Bits(0.3f));
    SetWord(plate.Vars, "mk_owner", 0, fix::kTrainingPlate + 0x10);

    return {lever, Door(fix::kTrainingLeverDoor, fix::kTrainingLeverDoorAt, false), plate,
            Door(fix::kTrainingPlateDoor, fix::kTrainingPlateDoorAt, true)};
}
