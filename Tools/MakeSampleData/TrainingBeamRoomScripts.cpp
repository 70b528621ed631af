// The light-beam room of the Training world: the puzzle (two carriers and
// a receiver, running from the start), the source carrier's turner, the
// door and the relay that opens it when the receiver lights.
#include "TrainingScripts.h"

#include "DoorVars.h"
#include "LevelKeys.h"
#include "Puzzles/LightBeamPuzzle.h"
#include "ObjectsKeys.h"
#include "SavePointKeys.h"
#include "ScriptVarsWriter.h"
#include "TrainingBeamControls.h"
#include "TrainingBeamRoom.h"
#include "VisionTrigger.h"
#include "TrainingAreaParts.h"

#include <bit>
#include <utility>

namespace
{
// The set-up routine that opens an object's message box.
constexpr uint32_t kMessageBoxSetUp = 0x3201001c;

uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Word i of the named variable (vectors and arrays counted in words).
void Set(fix::VarsFile& vars, const char* name, uint32_t word, uint32_t i = 0)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.size() <= i)
                v.Words.resize(i + 1, 0);
            v.Words[i] = word;
        }
}

fix::TrainingScript Puzzle()
{
    // Out of sight under the room's floor.
    fix::TrainingScript s =
        YardVolume(fix::kTrainingBeamPuzzle, fix::VarsFileOf(LightBeam_Vars), {19.0f, -16.0f, fix::kTrainingFloorZ - 3.0f});
    s.Vars.CallbackKeys[5] = Level_C_Key_LightBeam_Init;
    s.Vars.CallbackKeys[4] = Level_C_Key_FourteenSlotPuzzle_Restore;
    s.FunctionKeys = {Level_C_Key_LightBeam_Init,
                      Level_C_Key_LightBeam_Messages,
                      Level_C_Key_FourteenSlotPuzzle_Restore,
                      Level_C_Key_FourteenSlotPuzzle_CleanUp,
                      Level_C_Key_LightBeam_Main,
                      Level_C_Key_LightBeam_RefreshBeams,
                      Level_C_Key_LightBeam_Save};
    Set(s.Vars, "mo_Carrier", fix::kTrainingBeamSource, 0);
    Set(s.Vars, "mo_Carrier", fix::kTrainingBeamMirror, 1);
    Set(s.Vars, "mo_Source", fix::kTrainingBeamSource);
    Set(s.Vars, "mo_Receiver", fix::kTrainingBeamReceiver, 0);
    // Receiver 0's first target (k 0): the door's relay, told "on".
    Set(s.Vars, "mo_SendTarget", fix::kTrainingBeamRelay, 0);
    Set(s.Vars, "mi_SendSelector", 0, 0);
    Set(s.Vars, "mi_SendFlag", 1, 0);
    // Its second: the room's save point, once the door has had its second.
    Set(s.Vars, "mo_SendTarget", fix::kTrainingBeamSaveTrigger, 1);
    Set(s.Vars, "mf_SendDelay", Bits(1.5f), 1);
    // Running from the start, as a room the hero walks into.
    Set(s.Vars, "mi_AutoStart", 1);
    Set(s.Vars, "mk_owner", fix::kTrainingBeamPuzzleOwner);
    Set(s.Vars, "mf_BeamWidth", Bits(0.12f));
    Set(s.Vars, "mv_StartOffset", Bits(fix::kTrainingBeamSourceLift), 2);
    Set(s.Vars, "mv_StartOffset", Bits(fix::kTrainingBeamMirrorLift), 5);
    Set(s.Vars, "mf_AimAngle", Bits(fix::kTrainingBeamMirrorAngle), 1);
    Set(s.Vars, "mi_CarrierGlow", fix::kTrainingBeamLensElement, 0);
    Set(s.Vars, "mi_CarrierGlow", fix::kTrainingBeamLensElement, 1);
    return s;
}

// The hero turns the source a quarter toward the mirror with each press
// near it, in half a second.
fix::TrainingScript Turner()
{
    fix::TrainingScript s =
        YardVolume(fix::kTrainingBeamSource, fix::VarsFileOf(TrainingBeamTurner_Vars), fix::kTrainingBeamSourceAt);
    s.Vars.TrackKeys[0] = Level_C_Key_TrainingBeamTurner_Main;
    s.FunctionKeys = {Level_C_Key_TrainingBeamTurner_Main};
    Set(s.Vars, "mf_Reach", Bits(2.5f));
    Set(s.Vars, "mf_Step", Bits(-1.5707964f));
    Set(s.Vars, "mf_TurnSpeed", Bits(3.1415927f));
    Set(s.Vars, "mk_owner", fix::kTrainingBeamTurnerOwner);
    return s;
}

// A door whose leaf turns a quarter about its hinge in a second and stays
// open.
fix::TrainingScript Door()
{
    fix::TrainingScript s = YardVolume(fix::kTrainingBeamDoor, fix::VarsFileOf(Door_Vars), fix::kTrainingBeamDoorAt);
    s.Vars.CallbackKeys[4] = Objects_C_Key_IO_Door_Start;
    s.Vars.CallbackKeys[5] = Objects_C_Key_IO_Door_Init;
    s.FunctionKeys = SCR_OfcKeys(Objects_KeyList());
    Set(s.Vars, "mv_RotationAxis", Bits(1.0f), 2);
    Set(s.Vars, "mf_TurnAngle", Bits(1.5707964f));
    Set(s.Vars, "mf_OpenDuration", Bits(1.0f));
    Set(s.Vars, "mf_CloseDuration", Bits(1.0f));
    Set(s.Vars, "mf_OpenTime", Bits(1.0f));
    Set(s.Vars, "mi_Enabled", 1);
    Set(s.Vars, "mi_StayOpen", 1);
    Set(s.Vars, "mk_owner", fix::kTrainingBeamDoorOwner);
    return s;
}

fix::TrainingScript Relay()
{
    fix::TrainingScript s = YardVolume(fix::kTrainingBeamRelay, fix::VarsFileOf(TrainingBeamDoor_Vars),
                                   {19.5f, -16.0f, fix::kTrainingFloorZ - 3.0f});
    s.Vars.CallbackKeys[5] = Level_C_Key_TrainingBeamDoor_Init;
    s.Vars.TrackKeys[0] = Level_C_Key_TrainingBeamDoor_Messages;
    s.FunctionKeys = {Level_C_Key_TrainingBeamDoor_Init, Level_C_Key_TrainingBeamDoor_Messages};
    Set(s.Vars, "mo_Door", fix::kTrainingBeamDoor);
    return s;
}
// The save point of the room: a vision trigger told by the lit receiver
// (type 110). It takes the Training checkpoint again (the objects save their
// states, the factory commits) and then opens the save box.
fix::TrainingScript SaveTrigger()
{
    fix::TrainingScript s = YardVolume(fix::kTrainingBeamSaveTrigger, fix::VarsFileOf(VisionTrigger_Vars),
                                   {18.5f, -16.0f, fix::kTrainingFloorZ - 3.0f});
    s.Vars.CallbackKeys[5] = kMessageBoxSetUp;
    s.Vars.TrackKeys[0] = SavePoint_C_Key_VisionTrigger_Start;
    s.FunctionKeys = {kMessageBoxSetUp, SavePoint_C_Key_VisionTrigger_Start, SavePoint_C_Key_VisionTrigger_Messages,
                      SavePoint_C_Key_VisionTrigger_Sequence};
    Set(s.Vars, "mi_MessageFilter", Beam_C_MsgOn);
    Set(s.Vars, "mi_SavePointGroup", static_cast<uint32_t>(fix::kTrainingBeamSaveGroup));
    Set(s.Vars, "mi_SavePointNumber", static_cast<uint32_t>(fix::kTrainingBeamSaveNumber));
    Set(s.Vars, "mi_SequenceState", VisionTrigger_C_Armed);
    Set(s.Vars, "mo_Checkpoint", fix::kTrainingCheckpointSector);
    return s;
}
} // namespace

void AddTrainingBeamRoomScripts(std::vector<fix::TrainingScript>& scripts)
{
    scripts.push_back(Puzzle());
    scripts.push_back(Turner());
    scripts.push_back(Door());
    scripts.push_back(Relay());
    scripts.push_back(SaveTrigger());
}
