// The interactive objects' models in the Training world: a lever that
// opens the door beside it at its upper limit, and a pressure plate that
// opens the door behind it while an actor stands on it.
#include "TrainingScripts.h"

#include "DoorVars.h"
#include "LeverVars.h"
#include "ObjectsKeys.h"
#include "PlateVars.h"
#include "PullHandleVars.h"
#include "SampleSound.h"
#include "ScriptVarsWriter.h"
#include "TrainingArea2500.h"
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

// The handle at the hero's start, under him; from its full range on it
// tells the lever its ratio, an absolute drive.
fix::TrainingScript Handle()
{
    fix::TrainingScript s =
        Scripted(fix::kTrainingPullHandle, Pull_Vars, {0.0f, fix::kTrainingHeroY, fix::kTrainingFloorZ + 0.9f},
                 Objects_C_Key_IO_PullHandle_Start, Objects_C_Key_IO_PullHandle_Init);
    s.Half = {0.1f, 0.1f, 0.1f};
    SetWord(s.Vars, "mf_PullRange", 0, Bits(fix::kTrainingPullRange));
    SetWord(s.Vars, "mi_KeepOnFull", 0, 1);
    // Switched on from the start: no holder's grab message is needed.
    SetWord(s.Vars, "mi_HandleOn", 0, 1);
    SetWord(s.Vars, "mo_RatioReceivers", 0, fix::kTrainingLever);
    SetWord(s.Vars, "mk_owner", 0, fix::kTrainingPullHandle + 0x10);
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
    SetWord(lever.Vars, "mi_LinkCount", 0, 1);
    SetWord(lever.Vars, "mi_SendMessages", 0, 1);
    SetWord(lever.Vars, "mi_UpperMessageKind", 0, 1);
    SetWord(lever.Vars, "mi_DriveRelative", 0, 1);
    SetWord(lever.Vars, "mk_owner", 0, fix::kTrainingLever + 0x10);
    // Tones the run's sound file tells apart: the lever's reach, then its
    // door's opening.
    SetWord(lever.Vars, "mk_SoundReachUpper", 0, fix::kSampleChime);
    fix::TrainingScript leverDoor = Door(fix::kTrainingLeverDoor, fix::kTrainingLeverDoorAt, false);
    SetWord(leverDoor.Vars, "mk_OpenStartSound", 0, fix::kSampleBell);

    fix::TrainingScript plate =
        Scripted(fix::kTrainingPlate, Plate_Vars, fix::kTrainingPlateAt, 0, Objects_C_Key_IO_PressurePlate_Init);
    SetWord(plate.Vars, "mo_PlateTargets", 0, fix::kTrainingPlateDoor);
    SetWord(plate.Vars, "mi_PlateActive", 0, 1);
    SetWord(plate.Vars, "mf_MoveTime", 0, Bits(0.3f));
    SetWord(plate.Vars, "mk_owner", 0, fix::kTrainingPlate + 0x10);

    return {lever, leverDoor, plate, Door(fix::kTrainingPlateDoor, fix::kTrainingPlateDoorAt, true), Handle()};
}

void AddTrainingArea2500ObjectScripts(std::vector<fix::TrainingScript>& scripts)
{
    fix::TrainingScript plate = Scripted(fix::kTrainingArea2500Plate, Plate_Vars, fix::kTrainingArea2500PlateAt, 0,
                                         Objects_C_Key_IO_PressurePlate_Init);
    SetWord(plate.Vars, "mo_PlateTargets", 0, fix::kTrainingArea2500Door);
    SetWord(plate.Vars, "mi_PlateActive", 0, 1);
    SetWord(plate.Vars, "mf_MoveTime", 0, Bits(0.3f));
    SetWord(plate.Vars, "mk_owner", 0, fix::kTrainingArea2500Plate + 0x10);
    fix::TrainingScript door = Door(fix::kTrainingArea2500Door, fix::kTrainingArea2500DoorAt, true);
    SetWord(door.Vars, "mi_EventNumber", 0, static_cast<uint32_t>(fix::kTrainingArea2500DoorEvent));
    scripts.push_back(plate);
    scripts.push_back(door);
}
