// The area scripts 1400 and S163 of the north-east yard: the areas, the
// relays that give their sectors' messages the areas' numbers, the sectors,
// S163's keyed spot and the holders of their voice lists. The areas, relays
// and holders are small volumes out of sight under the world.
#include "TrainingScripts.h"

#include "AreaEventVars.h"
#include "LevelKeys.h"
#include "ObjectsKeys.h"
#include "RelayVars.h"
#include "ScriptVarsWriter.h"
#include "TrainingAreaParts.h"
#include "TrainingEventRelay.h"
#include "TrainingNorthEastAreas.h"

#include <utility>

namespace
{
// Out of sight, side by side.
std::array<float, 3> Below(float x)
{
    // Only x varies, so each hidden object needs its own x; the calls below step from -3 to -7 by
    // halves.
    return {x, 23.0f, -20.0f};
}

// Replaces whatever centre the helper gave the script and leaves the rest as it was, so the Relay
// and Voices helpers need no place of their own.
fix::TrainingScript Hidden(fix::TrainingScript s, float x)
{
    s.Centre = Below(x);
    return s;
}
} // namespace

// Builds each area the same way: the area script, the relays that name it as their target, the
// sector whose targets are those relays, then the voice holders. A sector's message thus reaches
// the area through a relay, which supplies the number. Objects refer to each other by key, so a
// key must match in each place it is used.
void AddTrainingNorthEastAreaScripts(std::vector<fix::TrainingScript>& scripts)
{
    const int32_t on = C_Msg_EventOn.i_Id, run = C_Msg_EventRun.i_Id;

    fix::TrainingScript a1400 = YardVolume(fix::kTrainingArea1400, fix::VarsFileOf(EventScript1400_Vars), Below(-3.0f));
    YardSet(a1400.Vars, "mk_owner", fix::kTrainingArea1400Owner);
    // Slot 5 runs the shared init and track 0 the area's start; both keys are also in the function
    // list below, which has to be kept in step with them.
    a1400.Vars.CallbackKeys[5] = YardAreaInit;
    a1400.Vars.TrackKeys[0] = Level_C_Key_TrainingArea1400_Start;
    a1400.FunctionKeys = {Level_C_Key_TrainingArea1400_Start,   YardAreaInit,
                          Level_C_Key_EventScript1400_Register, Level_C_Key_EventScript1400_Remove,
                          Level_C_Key_EventScript1400_Messages, Level_C_Key_EventScript1400_SaveNow};
    // The move empties the local script, so its variables, tracks and function keys must all be
    // set before this.
    scripts.push_back(std::move(a1400));
    // Both relays carry 1400 to the same area; they are separate objects because the sector sends
    // run to this one and on to the other.
    scripts.push_back(Hidden(Relay(fix::kTrainingArea1400RunRelay, fix::kTrainingArea1400, 1400, 0.0f), -3.5f));
    scripts.push_back(Hidden(Relay(fix::kTrainingArea1400OnRelay, fix::kTrainingArea1400, 1400, 0.0f), -4.0f));
    scripts.push_back(YardSector(fix::kTrainingArea1400Sector, fix::kTrainingArea1400SectorCentre,
                                 {{fix::kTrainingArea1400RunRelay, run, 0}, {fix::kTrainingArea1400OnRelay, on, 0}},
                                 fix::kTrainingNorthEastAreaSectorHalf));
    scripts.push_back(Hidden(Voices(fix::kTrainingArea1400CameraVoices, 140101, {0}, 0.0f), -4.5f));
    scripts.push_back(Hidden(Voices(fix::kTrainingArea1400HeroVoices, 140102, {0, 1}, 0.0f), -5.0f));

    fix::TrainingScript s163 = YardVolume(fix::kTrainingS163, fix::VarsFileOf(EventScriptS163_Vars), Below(-5.5f));
    YardSet(s163.Vars, "mk_owner", fix::kTrainingS163Owner);
    s163.Vars.CallbackKeys[5] = YardAreaInit;
    s163.Vars.TrackKeys[0] = Level_C_Key_TrainingAreaS163_Start;
    s163.FunctionKeys = {Level_C_Key_TrainingAreaS163_Start,    YardAreaInit,
                         Level_C_Key_EventScript_S163_Register, Level_C_Key_EventScript_S163_Remove,
                         Level_C_Key_EventScript_S163_Messages, Level_C_Key_EventScript_S163_Update};
    // The area holds the spot by key, so it can be set before the spot itself is added below.
    YardSet(s163.Vars, "mo_Spot", fix::kTrainingS163Spot0);
    scripts.push_back(std::move(s163));
    fix::TrainingScript spot0 =
        YardVolume(fix::kTrainingS163Spot0, fix::VarsFileOf(TrainingEventRelay_Vars), fix::kTrainingS163Spot0At);
    // The flag and the key list change together, so that the spot is consistently without
    // callbacks.
    spot0.Vars.WithCallbacks = false;
    spot0.Vars.CallbackKeys.clear();
    scripts.push_back(std::move(spot0));
    // Here the number tells the two relays apart: the sector sends on to both, and the area gets 0
    // through this one and 1 through the next.
    scripts.push_back(Hidden(Relay(fix::kTrainingS163PlaceRelay, fix::kTrainingS163, 0, 0.0f), -7.0f));
    scripts.push_back(Hidden(Relay(fix::kTrainingS163Relay, fix::kTrainingS163, 1, 0.0f), -6.0f));
    scripts.push_back(YardSector(fix::kTrainingS163Sector, fix::kTrainingS163SectorCentre,
                                 {{fix::kTrainingS163PlaceRelay, on, 0}, {fix::kTrainingS163Relay, on, 0}},
                                 fix::kTrainingNorthEastAreaSectorHalf));
    scripts.push_back(Hidden(Voices(fix::kTrainingS163Voices, 810201, {0, 1, 2}, 0.0f), -6.5f));

    // The object keyed 0: registered with the IO manager under its key.
    fix::TrainingScript keyed =
        YardVolume(fix::kTrainingS163KeyedSpot, fix::VarsFileOf(Spot_Vars), fix::kTrainingS163KeyedSpotAt);
    YardSet(keyed.Vars, "mi_SpotKey", 0);
    // Track 0 begins with the enter function; the leave function is only listed, not put on a
    // track here. Unlike the relays, this spot keeps its own place in the yard.
    keyed.Vars.TrackKeys[0] = Objects_C_Key_IO_RegisteredSpot_Enter;
    keyed.FunctionKeys = {Objects_C_Key_IO_RegisteredSpot_Enter, Objects_C_Key_IO_RegisteredSpot_Leave};
    scripts.push_back(std::move(keyed));
}
