// The Training fight area's area scripts S198 and 2200, the relays that give
// the area's sector and the spawner's done message their event numbers,
// and the holders of their voice lists; all small volumes under the main
// floor's south-west corner, out of sight.
#include "TrainingScripts.h"

#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "AreaEventVars.h"
#include "LevelKeys.h"
#include "ScriptVarsWriter.h"
#include "TrainingAreaParts.h"
#include "TrainingFightArea.h"
#include "TrainingSpawner.h"

#include <utility>

namespace
{
std::array<float, 3> UnderFloor(float x)
{
    return {x, -16.5f, fix::kTrainingFloorZ - 3.0f};
}

// An area script: its routines' keys in slot order (start, register,
// remove, messages, update, save now), the shared init between the first
// two; the message, update and start tracks.
struct AreaKeys
{
    uint32_t Start, Register, Remove, Messages, Update, SaveNow;
};

fix::TrainingScript Area(uint32_t key, fix::VarsFile vars, uint32_t owner, float x, const AreaKeys& k)
{
    fix::TrainingScript area = YardVolume(key, std::move(vars), UnderFloor(x));
    YardSet(area.Vars, "mk_owner", owner);
    area.Vars.CallbackKeys[5] = YardAreaInit;
    area.Vars.TrackKeys[0] = k.Messages;
    area.Vars.TrackKeys[1] = k.Update;
    area.Vars.TrackKeys[2] = k.Start;
    area.FunctionKeys = {k.Start, YardAreaInit, k.Register, k.Remove, k.Messages, k.Update, k.SaveNow};
    return area;
}

fix::TrainingScript* Find(std::vector<fix::TrainingScript>& scripts, uint32_t key)
{
    for (fix::TrainingScript& s : scripts)
        if (s.ObjectKey == key)
            return &s;
    return nullptr;
}
} // namespace

void AddTrainingFightAreaScripts(std::vector<fix::TrainingScript>& scripts)
{
    scripts.push_back(Area(fix::kTrainingAreaS198, fix::VarsFileOf(EventScriptS198_Vars), fix::kTrainingAreaS198Owner,
                           -7.5f,
                           {Level_C_Key_TrainingAreaS198_Start, Level_C_Key_EventScript_S198_Register,
                            Level_C_Key_EventScript_S198_Remove, Level_C_Key_EventScript_S198_Messages,
                            Level_C_Key_EventScript_S198_Update, Level_C_Key_EventScript_S198_SaveNow}));
    scripts.push_back(Area(fix::kTrainingArea2200, fix::VarsFileOf(EventScript2200_Vars), fix::kTrainingArea2200Owner,
                           -7.0f,
                           {Level_C_Key_TrainingArea2200_Start, Level_C_Key_EventScript2200_Register,
                            Level_C_Key_EventScript2200_Remove, Level_C_Key_EventScript2200_Messages,
                            Level_C_Key_EventScript2200_Update, Level_C_Key_EventScript2200_SaveNow}));

    const int32_t on = C_Msg_EventOn.i_Id, off = C_Msg_EventOff.i_Id;
    fix::TrainingScript entry =
        Relay(fix::kTrainingAreaS198Relay, fix::kTrainingAreaS198, fix::kTrainingAreaS198EntryEvent, 0.0f);
    entry.Centre = UnderFloor(-6.5f);
    fix::TrainingScript takeOver =
        Relay(fix::kTrainingArea2200Relay, fix::kTrainingArea2200, fix::kTrainingArea2200TakeOverEvent, 0.0f);
    takeOver.Centre = UnderFloor(-6.0f);
    scripts.push_back(std::move(entry));
    scripts.push_back(std::move(takeOver));
    scripts.push_back(YardSector(fix::kTrainingAreaS198Sector, fix::kTrainingAreaS198SectorCentre,
                                 {{fix::kTrainingAreaS198Relay, on, off}}, fix::kTrainingAreaS198SectorHalf));

    // S198's event 29 and its reminder speak lines 19 and 25 of 210401 on
    // the camera; 2200's event 9 lines 17-19 of 220101 on her and him.
    fix::TrainingScript s198Voices =
        Voices(fix::kTrainingAreaS198Voices, fix::kTrainingAreaS198VoiceList, {19, 25}, 0.0f);
    s198Voices.Centre = UnderFloor(-5.5f);
    fix::TrainingScript voices2200 =
        Voices(fix::kTrainingArea2200Voices, fix::kTrainingArea2200VoiceList, {17, 18, 19}, 0.0f);
    voices2200.Centre = UnderFloor(-5.0f);
    scripts.push_back(std::move(s198Voices));
    scripts.push_back(std::move(voices2200));

    // The registry opens both areas' gates at the start, and the spawner's
    // done message goes to 2200's relay as well as to the gate's.
    if (fix::TrainingScript* registry = Find(scripts, Actor_C_ManagerKey))
        YardSet(registry->Vars, "mi_Flags", (1u << fix::kTrainingAreaS198Gate) | (1u << fix::kTrainingArea2200Gate));
    if (fix::TrainingScript* spawner = Find(scripts, fix::kTrainingSpawner))
    {
        YardSet(spawner->Vars, "mo_Listener", fix::kTrainingArea2200Relay, 1);
        YardSet(spawner->Vars, "mi_ListenerKind", 1, 1);
    }
}
