// The area scripts 1100 and S140 of the Training world, their sectors, the
// relay that gives 1100's entry its event number, 1100's spots, the holders
// of their voice lists and the save point beside S140's sector. The areas,
// the relay and the holders are small volumes out of sight.
#include "TrainingScripts.h"

#include "AreaEventVars.h"
#include "LevelKeys.h"
#include "LevelToolVars.h"
#include "SampleSound.h"
#include "SavePointKeys.h"
#include "ScriptVarsWriter.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "TrainingArea1100.h"
#include "TrainingEventRelay.h"
#include "VisionTrigger.h"
#include "TrainingAreaParts.h"

#include <utility>

namespace
{
// The areas' init key: their message box and execution order 100.
constexpr uint32_t Area1100Init = 0x8a00013b;
// The set-up routine that opens an object's message box.
constexpr uint32_t MessageBoxSetUp = 0x3201001c;

// Word i of the named variable.
void Set(fix::VarsFile& vars, const char* name, uint32_t word, size_t i = 0)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name)
        {
            if (v.Words.size() <= i)
                v.Words.resize(i + 1, 0);
            v.Words[i] = word;
        }
}

// A sector of the hero only that sends each target its message kind on
// entering; it stays armed.
fix::TrainingScript HeroSector(uint32_t key, uint32_t owner, std::array<float, 3> centre,
                               std::array<float, 3> half, std::initializer_list<std::pair<uint32_t, int32_t>> targets)
{
    fix::TrainingScript s =
        YardVolume(key, fix::VarsFileOf(Sector_Vars), centre, half);
    s.FunctionKeys = SCR_OfcKeys(Sector_KeyList());
    s.ModelKey = Sector_C_Model;
    s.Vars.CallbackKeys = {0, 0, 0, 0, Sector_C_Key_Sector_InitState, Sector_C_Key_Sector_Init};
    fix::VarsFile own = fix::VarsFileOf(Sector_Vars);
    Set(own, "mi_SwitchedOn", 1);
    Set(own, "mi_ActionKind", uint32_t(Sector_C_KindPerTarget));
    Set(own, "mi_Event", 0xFFFFFFFFu);
    Set(own, "mk_OwnerKey", owner);
    Set(own, "mi_ActorFilter", 2); // not the companion
    size_t i = 0;
    for (const auto& [target, kind] : targets)
    {
        Set(own, "mo_Targets", target, i);
        Set(own, "mi_EnterKinds", static_cast<uint32_t>(kind), i);
        i++;
    }
    s.InstanceVars = std::move(own);
    return s;
}

fix::TrainingScript Voices(uint32_t key, int32_t list, std::initializer_list<size_t> lines,
                           std::array<float, 3> centre)
{
    fix::TrainingScript s = YardVolume(key, fix::VarsFileOf(VoiceListHolder_Vars), centre);
    Set(s.Vars, "mi_VoiceListKey", static_cast<uint32_t>(list));
    for (size_t line : lines)
        Set(s.Vars, "mk_VoiceEvents", fix::kSampleVoice, line);
    s.Vars.CallbackKeys[4] = Level_C_Key_VoiceListHolder_Register;
    s.FunctionKeys = {Level_C_Key_VoiceListHolder_Register, Level_C_Key_VoiceListHolder_Remove};
    return s;
}

// A place the area sends the companion to: a bare marker.
fix::TrainingScript Spot(uint32_t key, std::array<float, 3> at)
{
    fix::TrainingScript s = YardVolume(key, fix::VarsFileOf(TrainingEventRelay_Vars), at);
    s.Vars.WithCallbacks = false;
    s.Vars.CallbackKeys.clear();
    return s;
}

// Spots 0-9 of 1100: 6 and 7 where the hero walks in, the rest out of sight.
std::array<float, 3> SpotPlace(uint32_t k)
{
    if (k == 6)
        return fix::kTrainingArea1100Spot6;
    if (k == 7)
        return fix::kTrainingArea1100Spot7;
    return {-3.0f - 0.3f * static_cast<float>(k), 21.0f, -20.0f};
}

void AddArea1100(std::vector<fix::TrainingScript>& scripts)
{
    fix::TrainingScript area =
        YardVolume(fix::kTrainingArea1100, fix::VarsFileOf(EventScript1100_Vars), {-3.0f, 20.0f, -20.0f});
    Set(area.Vars, "mk_owner", fix::kTrainingArea1100Owner);
    for (uint32_t k = 0; k < 10; k++)
        Set(area.Vars, "mo_Spot", fix::kTrainingArea1100Spots + k, k);
    area.Vars.CallbackKeys[5] = Area1100Init;
    area.Vars.TrackKeys[0] = Level_C_Key_TrainingArea1100_Messages;
    area.Vars.TrackKeys[1] = Level_C_Key_EventScript1100_Update;
    area.FunctionKeys = {Level_C_Key_TrainingArea1100_Messages, Area1100Init,
                         Level_C_Key_EventScript1100_Register, Level_C_Key_EventScript1100_Remove,
                         Level_C_Key_EventScript1100_Messages, Level_C_Key_EventScript1100_Update,
                         Level_C_Key_EventScript1100_SaveNow};
    scripts.push_back(std::move(area));

    // The relay shares the area's init: a message box at execution order 100.
    fix::TrainingScript relay =
        YardVolume(fix::kTrainingArea1100Relay, fix::VarsFileOf(TrainingEventRelay_Vars), {-3.5f, 21.0f, -20.0f});
    Set(relay.Vars, "mo_Target", fix::kTrainingArea1100);
    Set(relay.Vars, "mi_Param", static_cast<uint32_t>(fix::kTrainingArea1100Event));
    relay.Vars.CallbackKeys[5] = Area1100Init;
    relay.Vars.TrackKeys[0] = Level_C_Key_TrainingEventRelay_Messages;
    relay.FunctionKeys = {Area1100Init, Level_C_Key_TrainingEventRelay_Messages};
    scripts.push_back(std::move(relay));

    // Entering: the area's run message (it enters the area), then event 6 on.
    scripts.push_back(HeroSector(fix::kTrainingArea1100Sector, fix::kTrainingArea1100SectorOwner,
                                 fix::kTrainingArea1100SectorCentre, fix::kTrainingArea1100SectorHalf,
                                 {{fix::kTrainingArea1100, C_Msg_EventRun.i_Id},
                                  {fix::kTrainingArea1100Relay, C_Msg_EventOn.i_Id}}));
    for (uint32_t k = 0; k < 10; k++)
        scripts.push_back(Spot(fix::kTrainingArea1100Spots + k, SpotPlace(k)));

    scripts.push_back(
        Voices(fix::kTrainingArea1100Voices, fix::kTrainingArea1100VoiceList, {0}, {-3.5f, 20.0f, -20.0f}));
    scripts.push_back(Voices(fix::kTrainingArea1100HintVoices, fix::kTrainingArea1100HintVoiceList, {0, 1},
                             {-4.0f, 21.0f, -20.0f}));
}

// S140 registers as the world starts (callback 4) and its sector switches
// its event 0 on.
void AddS140(std::vector<fix::TrainingScript>& scripts)
{
    fix::TrainingScript area =
        YardVolume(fix::kTrainingS140, fix::VarsFileOf(EventScriptS140_Vars), {-4.5f, 21.0f, -20.0f});
    Set(area.Vars, "mk_owner", fix::kTrainingS140Owner);
    area.Vars.CallbackKeys[5] = Area1100Init;
    area.Vars.CallbackKeys[4] = Level_C_Key_EventScript_S140_Register;
    area.Vars.TrackKeys[0] = Level_C_Key_EventScript_S140_Messages;
    area.Vars.TrackKeys[1] = Level_C_Key_EventScript_S140_Update;
    area.FunctionKeys = {Area1100Init,
                         Level_C_Key_EventScript_S140_Register,
                         Level_C_Key_EventScript_S140_Remove,
                         Level_C_Key_EventScript_S140_Messages,
                         Level_C_Key_EventScript_S140_Update,
                         Level_C_Key_EventScript_S140_SaveNow};
    scripts.push_back(std::move(area));
    scripts.push_back(HeroSector(fix::kTrainingS140Sector, fix::kTrainingS140SectorOwner,
                                 fix::kTrainingS140SectorCentre, fix::kTrainingS140SectorHalf, {{fix::kTrainingS140, C_Msg_EventOn.i_Id}}));
    scripts.push_back(Voices(fix::kTrainingS140Voices, fix::kTrainingS140VoiceList, {0}, {-5.0f, 21.0f, -20.0f}));

    // The save point: a vision trigger its sector tells (event on), which
    // takes the Training checkpoint and asks the player to save, once.
    fix::TrainingScript save =
        YardVolume(fix::kTrainingS140SaveTrigger, fix::VarsFileOf(VisionTrigger_Vars), {-5.5f, 21.0f, -20.0f});
    save.Vars.CallbackKeys[5] = MessageBoxSetUp;
    save.Vars.TrackKeys[0] = SavePoint_C_Key_VisionTrigger_Start;
    save.FunctionKeys = {MessageBoxSetUp, SavePoint_C_Key_VisionTrigger_Start, SavePoint_C_Key_VisionTrigger_Messages,
                         SavePoint_C_Key_VisionTrigger_Sequence};
    Set(save.Vars, "mi_MessageFilter",
        static_cast<uint32_t>(C_Msg_EventOn.i_Type) | static_cast<uint32_t>(C_Msg_EventOn.i_Id) << 16);
    Set(save.Vars, "mi_SavePointGroup", 1);
    Set(save.Vars, "mi_SavePointNumber", 1);
    Set(save.Vars, "mi_SequenceState", VisionTrigger_C_Armed);
    Set(save.Vars, "mo_Checkpoint", fix::kTrainingCheckpointSector);
    scripts.push_back(std::move(save));
    scripts.push_back(HeroSector(fix::kTrainingS140SaveSector, fix::kTrainingS140SaveSectorOwner,
                                 fix::kTrainingS140SaveSectorCentre, fix::kTrainingS140SaveSectorHalf,
                                 {{fix::kTrainingS140SaveTrigger, C_Msg_EventOn.i_Id}}));
}
} // namespace

void AddTrainingArea1100Scripts(std::vector<fix::TrainingScript>& scripts)
{
    AddArea1100(scripts);
    AddS140(scripts);
}
