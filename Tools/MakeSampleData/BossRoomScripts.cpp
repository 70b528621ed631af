// The boss room's objects. The villain starts his encounter at once: its
// first phase on his track 3, his tracking of the hero on track 1, his
// messages on track 0, his effects on track 4. The summoner has him make his two copies from their
// template at run time and wake them: each registers with the drone
// manager, which gives them their ring places round the hero, and leaves
// its list when it is removed after its death.
#include "BossRoomScripts.h"

#include "BossRoom.h"
#include "LevelKeys.h"
#include "LevelToolVars.h"
#include "SampleSound.h"
#include "TrainingCamera.h"
#include "TrainingObjects.h"
#include "TrainingScripts.h"
#include "ScriptVarsWriter.h"
#include "VillainKeys.h"
#include "VillainVars.h"

#include <bit>
#include <utility>

namespace
{
void Set(fix::VarsFile& vars, const char* name, uint32_t word, size_t i = 0)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name && i < v.Words.size())
            v.Words[i] = word;
}

fix::TrainingScript Scripted(uint32_t key, fix::VarsFile vars, std::array<float, 3> at,
                             std::array<float, 3> half = {0.1f, 0.1f, 0.1f})
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = std::move(vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Centre = at;
    s.Half = half;
    return s;
}

// Out of the way at the room's east side, above the floor.
std::array<float, 3> Aside(float y)
{
    return {7.0f, y, fix::kTrainingFloorZ + 3.0f};
}

fix::BossRoomObject Villain()
{
    fix::TrainingScript s = Scripted(fix::kBossRoomVillain, fix::VarsFileOf(Orvane_Vars), fix::kBossRoomVillainAt);
    // His copies are made from the template at the summoner's place.
    Set(s.Vars, "mo_CopyTemplate", fix::kBossRoomCopyTemplate);
    Set(s.Vars, "mo_SummonPoint", fix::kBossRoomSummoner);
    s.Vars.CallbackKeys[5] = Villain_C_Key_st_Orvane_Setup;
    s.Vars.TrackKeys[0] = Villain_C_Key_st_Orvane_Start;
    s.Vars.TrackKeys[1] = Villain_C_Key_st_Orvane_Tracking;
    s.Vars.TrackKeys[3] = Villain_C_Key_st_Orvane_Phase0;
    // His effects (the link that wakes a copy, the dissolve of a fallen one)
    // step every frame on track 4.
    s.Vars.TrackKeys[4] = Villain_C_Key_st_Orvane_Effects;
    s.ModelKey = Villain_C_ModelOrvane;
    s.FunctionKeys = SCR_OfcKeys(Villain_KeyList());
    return {s, true, fix::kBossRoomVillainColour};
}

// The template the villain copies: out of play (hidden and off) under the
// floor. A copy registers with the drone manager as it starts, waits for
// the villain's link to wake it, and leaves the list as it is removed.
fix::BossRoomObject CopyTemplate()
{
    constexpr uint32_t hiddenAndOff = 0x00200000 | 0x00400000 | 0x20000000 | 0x40000000;
    fix::TrainingScript s =
        Scripted(fix::kBossRoomCopyTemplate, fix::VarsFileOf(OrvaneBoss_Vars), fix::kBossRoomTemplateAt);
    s.StatusFlags = hiddenAndOff;
    s.Vars.CallbackKeys.push_back(Villain_C_Key_st_OrvaneBoss_Removal);
    s.Vars.TrackKeys[0] = Villain_C_Key_st_OrvaneBoss_First;
    Set(s.Vars, "mo_Manager", fix::kBossRoomManager);
    Set(s.Vars, "mi_StartLife", static_cast<uint32_t>(fix::kBossRoomCopyLife));
    Set(s.Vars, "mi_Life", static_cast<uint32_t>(fix::kBossRoomCopyLife));
    // The combat manager knows the copies by their model's key.
    s.ModelKey = Villain_C_ModelOrvaneBoss;
    s.FunctionKeys = SCR_OfcKeys(Villain_KeyList());
    fix::BossRoomObject o{s, true, fix::kBossRoomCopyColour};
    o.Fades = true;
    return o;
}

// The villain's summoning point, which has him make a copy at each side.
fix::BossRoomObject Summoner()
{
    fix::TrainingScript s = Scripted(fix::kBossRoomSummoner, fix::VarsFileOf(BossRoomSummon_Vars), Aside(48.0f));
    s.Vars.TrackKeys[0] = Villain_C_Key_BossRoom_SummonCopies;
    Set(s.Vars, "mo_Villain", fix::kBossRoomVillain);
    for (size_t i = 0; i < 2; i++)
        for (size_t c = 0; c < 3; c++)
            Set(s.Vars, "mv_Points", std::bit_cast<uint32_t>(fix::kBossRoomCopyAt[i][c]), 3 * i + c);
    s.FunctionKeys = {Villain_C_Key_BossRoom_SummonCopies};
    return {s};
}

fix::BossRoomObject DroneMark(int index)
{
    fix::TrainingScript s = Scripted(fix::kBossRoomDroneMarks[index], fix::VarsFileOf(BossRoomMark_Vars),
                                     fix::kBossRoomDroneMarkRest[index]);
    s.Vars.TrackKeys[0] = Villain_C_Key_BossRoom_MarkDrone;
    Set(s.Vars, "mo_Manager", fix::kBossRoomManager);
    Set(s.Vars, "mi_Index", static_cast<uint32_t>(index));
    for (size_t c = 0; c < 3; c++)
        Set(s.Vars, "mv_Rest", std::bit_cast<uint32_t>(fix::kBossRoomDroneMarkRest[index][c]), c);
    s.FunctionKeys = {Villain_C_Key_BossRoom_MarkDrone};
    return {s};
}

fix::BossRoomObject Manager()
{
    fix::TrainingScript s = Scripted(fix::kBossRoomManager, fix::VarsFileOf(Drone_ManagerVars), Aside(44.0f));
    s.Vars.TrackKeys[0] = Villain_C_Key_Orvane_Combat_Manager_Init;
    s.Vars.TrackKeys[1] = Villain_C_Key_Orvane_Combat_Manager_Update;
    s.FunctionKeys = SCR_OfcKeys(Villain_KeyList());
    return {s};
}

// The point the hero is put at as the room starts, facing as it does.
fix::BossRoomObject Start()
{
    fix::TrainingScript s = Scripted(fix::kBossRoomStart, fix::VarsFileOf(BossRoomPlace_Vars), fix::kBossRoomHeroAt);
    Set(s.Vars, "mo_LetGo", fix::kTrainingPullHandle);
    s.Vars.TrackKeys[0] = Villain_C_Key_BossRoom_PlaceHero;
    s.FunctionKeys = {Villain_C_Key_BossRoom_PlaceHero};
    return {s};
}

} // namespace

fix::TrainingScript HeroStartPointScript(uint32_t key, const std::array<float, 3>& at)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = fix::VarsFileOf(BossRoomPlace_Vars);
    Set(s.Vars, "mo_LetGo", fix::kTrainingPullHandle);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Vars.TrackKeys[0] = Villain_C_Key_BossRoom_PlaceHero;
    s.FunctionKeys = {Villain_C_Key_BossRoom_PlaceHero};
    s.Centre = at;
    s.Half = {0.1f, 0.1f, 0.1f};
    return s;
}

namespace
{
// The villain's voice list: its first line, the one his encounter opens
// with, is the sample's voice line.
fix::BossRoomObject Voices()
{
    fix::TrainingScript s = Scripted(fix::kBossRoomVoices, fix::VarsFileOf(VoiceListHolder_Vars), Aside(46.0f));
    Set(s.Vars, "mi_VoiceListKey", static_cast<uint32_t>(Villain_C_VoiceList));
    Set(s.Vars, "mk_VoiceEvents", fix::kSampleVoice, 1);
    s.Vars.CallbackKeys[4] = Level_C_Key_VoiceListHolder_Register;
    s.FunctionKeys = {Level_C_Key_VoiceListHolder_Register, Level_C_Key_VoiceListHolder_Remove};
    return {s};
}

// The Training camera follows the hero in its zones: one over the room.
fix::BossRoomObject CameraZone()
{
    const fix::TrainingCameraZone zone{fix::kBossRoomCameraZone,
                                       {fix::kBossRoomFloorCentre[0], fix::kBossRoomFloorCentre[1],
                                        fix::kTrainingFloorZ + 2.0f},
                                       {fix::kBossRoomFloorHalf[0], fix::kBossRoomFloorHalf[1], 3.0f},
                                       1,
                                       -2.5f,
                                       -0.5f,
                                       2.0f,
                                       2.0f};
    return {TrainingCameraZoneScript(zone), false, {}, true};
}
} // namespace

void AddSampleBossRoom(fix::BigFileWriter& writer, fix::UniverseFiles& universe)
{
    fix::AddBossRoom(writer, universe,
                     {Voices(), Start(), CameraZone(), Manager(), Villain(), CopyTemplate(), Summoner(), DroneMark(0),
                      DroneMark(1)});
}
