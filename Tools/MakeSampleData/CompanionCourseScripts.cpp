// The companion course's objects. The start point puts the hero in the pit
// and her on the lower floor ahead of him; she follows him up the step and
// down into the pit; its copy's puts her in the pit's corner. The ladder
// course's put him on the tower and her below; its way down the other way
// round, with a busy switch. The fight's put her behind him, a sector ahead
// of him and a spawner of SornMen she can see. Her fall's puts him in the
// gate yard and her past its north edge.
#include "CompanionCourseScripts.h"

#include "CompanionCourse.h"
#include "CompanionFall.h"
#include "CompanionFight.h"
#include "CompanionKeys.h"
#include "CompanionVars.h"
#include "ScriptVarsWriter.h"
#include "SpawnerVars.h"
#include "SwitchOnSector.h"
#include "TrainingCamera.h"
#include "TrainingCompanion.h"
#include "TrainingObjects.h"
#include "TrainingScripts.h"
#include "VolumeScripts.h"
#include "YardStart.h"

#include <bit>

namespace
{
void Set(fix::VarsFile& vars, const char* name, uint32_t word)
{
    for (fix::VarFile& v : vars.Vars)
        if (v.Name == name && !v.Words.empty())
            v.Words[0] = word;
}

fix::TrainingScript Start(uint32_t key = fix::kCompanionCourseStart)
{
    fix::TrainingScript s;
    s.ObjectKey = key;
    s.Vars = fix::VarsFileOf(CompanionCoursePlace_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Vars.TrackKeys[0] = Companion_C_Key_CompanionCourse_Place;
    Set(s.Vars, "mo_Companion", fix::kTrainingCompanion);
    Set(s.Vars, "mf_Ahead", std::bit_cast<uint32_t>(fix::kCompanionCourseAhead));
    Set(s.Vars, "mf_Lower", std::bit_cast<uint32_t>(-fix::kCompanionCourseHigher));
    Set(s.Vars, "mf_Side", std::bit_cast<uint32_t>(fix::kCompanionCourseSide));
    Set(s.Vars, "mo_LetGo", fix::kTrainingPullHandle);
    s.FunctionKeys = {Companion_C_Key_CompanionCourse_Place};
    s.Centre = fix::kCompanionCourseHeroAt;
    s.Half = {0.1f, 0.1f, 0.1f};
    return s;
}

// The Training camera follows the hero in its zones: one over the course.
fix::TrainingScript CameraZone(uint32_t shift = 0)
{
    return TrainingCameraZoneScript({fix::kCompanionCourseCameraZone + shift,
                                     {-6.0f, 114.0f, fix::kTrainingFloorZ + 2.0f},
                                     {12.0f, 18.0f, 6.0f},
                                     1,
                                     -2.5f,
                                     -0.5f,
                                     2.0f,
                                     2.0f});
}

// The course again, the hero where it starts him, her in the pit's
// north-east corner.
fix::TrainingScript PitStart()
{
    constexpr uint32_t shift = fix::kCompanionPitShift;
    const auto& hero = fix::kCompanionCourseHeroAt;
    const auto& her = fix::kCompanionPitHerAt;
    fix::TrainingScript s = Start(fix::kCompanionCourseStart + shift);
    // He faces north (-y): ahead is -y, his left +x.
    Set(s.Vars, "mf_Ahead", std::bit_cast<uint32_t>(hero[1] - her[1]));
    Set(s.Vars, "mf_Lower", std::bit_cast<uint32_t>(hero[2] - her[2]));
    Set(s.Vars, "mf_Side", std::bit_cast<uint32_t>(her[0] - hero[0]));
    return s;
}

// The ladder course: the hero on the tower's top facing away from the
// ladder, so that the view behind him looks at it, her on the floor behind
// him; the lamp sends her to the switch, which lights it.
fix::TrainingScript LadderStart()
{
    fix::TrainingScript s = Start(fix::kCompanionLadderStart);
    Set(s.Vars, "mf_Ahead", std::bit_cast<uint32_t>(-fix::kCompanionLadderBehind));
    Set(s.Vars, "mf_Lower", std::bit_cast<uint32_t>(fix::kCompanionLadderHeight));
    Set(s.Vars, "mf_Side", 0);
    s.Centre = fix::kCompanionLadderHeroAt;
    return s;
}

fix::TrainingScript Switch()
{
    fix::TrainingScript s;
    s.ObjectKey = fix::kCompanionLadderSwitch;
    s.ModelKey = Companion_C_SwitchModel;
    s.Vars = fix::VarsFileOf(CompanionCourseSwitch_Vars);
    Set(s.Vars, "mo_Target", fix::kCompanionLadderLamp);
    s.Centre = fix::kCompanionLadderSwitchAt;
    s.Half = fix::kCompanionLadderSwitchHalf;
    return s;
}

fix::TrainingScript Lamp()
{
    fix::TrainingScript s;
    s.ObjectKey = fix::kCompanionLadderLamp;
    s.Vars = fix::VarsFileOf(CompanionCourseSignal_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Vars.TrackKeys[0] = Companion_C_Key_CompanionCourse_Signal;
    Set(s.Vars, "mo_Companion", fix::kTrainingCompanion);
    Set(s.Vars, "mo_Switch", fix::kCompanionLadderSwitch);
    s.FunctionKeys = {Companion_C_Key_CompanionCourse_Signal};
    s.Centre = fix::kCompanionLadderLampAt;
    s.Half = fix::kCompanionLadderLampHalf;
    return s;
}

// The way down: the hero on the floor beside the tower, her on its top; the
// lamp sends her to a switch that is busy until she has waited by it.
constexpr uint32_t kDown = fix::kCompanionLadderDownShift;

fix::TrainingScript LadderDownStart()
{
    fix::TrainingScript s = Start(fix::kCompanionLadderStart + kDown);
    Set(s.Vars, "mf_Ahead",
        std::bit_cast<uint32_t>(fix::kCompanionLadderHeroAt[1] - fix::kCompanionLadderDownHeroAt[1]));
    Set(s.Vars, "mf_Lower", std::bit_cast<uint32_t>(-fix::kCompanionLadderHeight));
    // Facing +y his left is -x: she starts on the tower's top above the
    // ladder.
    Set(s.Vars, "mf_Side", std::bit_cast<uint32_t>(fix::kCompanionLadderDownHeroAt[0] - fix::kCompanionLadderX));
    s.Centre = fix::kCompanionLadderDownHeroAt;
    return s;
}

fix::TrainingScript BusySwitch()
{
    fix::TrainingScript s = Switch();
    s.ObjectKey += kDown;
    fix::VarsFile own = s.Vars;
    Set(own, "mo_Target", fix::kCompanionLadderLamp + kDown);
    Set(own, "mo_StandObject", fix::kCompanionLadderDownStand);
    Set(own, "mf_Wait", std::bit_cast<uint32_t>(fix::kCompanionLadderDownWait));
    s.InstanceVars = own;
    return s;
}

fix::TrainingScript DownLamp()
{
    fix::TrainingScript s = Lamp();
    s.ObjectKey += kDown;
    Set(s.Vars, "mo_Switch", fix::kCompanionLadderSwitch + kDown);
    // Only once she has come down to him: leaving the ladder she lets go
    // of what she was sent to use.
    Set(s.Vars, "mi_SendFrame", fix::kCompanionLadderDownSendFrame);
    return s;
}

// What stands by the busy switch: she uses it again from in front of it.
fix::TrainingScript Stand()
{
    fix::TrainingScript s;
    s.ObjectKey = fix::kCompanionLadderDownStand;
    s.Vars = fix::VarsFileOf(CompanionCourseSwitch_Vars);
    s.Centre = fix::kCompanionLadderDownStandAt;
    s.Half = fix::kCompanionLadderDownStandHalf;
    return s;
}

fix::TrainingScript LadderCameraZone()
{
    return TrainingCameraZoneScript({fix::kCompanionLadderCameraZone,
                                     {28.0f, 106.0f, fix::kTrainingFloorZ + 3.0f},
                                     {8.0f, 10.0f, 8.0f},
                                     1,
                                     -2.5f,
                                     -0.5f,
                                     5.0f,
                                     -3.0f});
}

// The fight: the hero near the floor's south end facing north, her behind
// him to his left; the sector ahead of him starts the spawner, whose
// SornMen come at him from his right front.
fix::TrainingScript FightStart()
{
    fix::TrainingScript s = Start(fix::kCompanionFightStart);
    Set(s.Vars, "mf_Ahead", std::bit_cast<uint32_t>(-fix::kCompanionFightBehind));
    Set(s.Vars, "mf_Lower", 0);
    Set(s.Vars, "mf_Side", std::bit_cast<uint32_t>(fix::kCompanionFightSide));
    s.Centre = fix::kCompanionFightHeroAt;
    return s;
}

fix::TrainingScript FightCameraZone()
{
    return TrainingCameraZoneScript(
        {fix::kCompanionFightCameraZone,
         {fix::kCompanionFightFloorCentre[0], fix::kCompanionFightFloorCentre[1], fix::kTrainingFloorZ + 2.0f},
         {8.0f, 10.0f, 4.0f},
         1,
         -2.5f,
         -0.5f,
         2.0f,
         1.0f});
}

// Set up (5) and started (4), out of sight under the floor; three entries
// of the SornMan, two alive at once.
fix::TrainingScript FightSpawner()
{
    fix::TrainingScript s = VolumeScript(fix::kCompanionFightSpawner, fix::VarsFileOf(Spawner_Vars),
                                         {1.0f, 160.0f, -20.0f}, {0.1f, 0.1f, 0.1f});
    s.Vars.CallbackKeys = {0, 0, 0, 0, Spawner_C_Key_Spawner_Start, Spawner_C_Key_Spawner_Init};
    s.FunctionKeys = SCR_OfcKeys(Spawner_KeyList());
    for (size_t i = 0; i < 3; i++)
    {
        SetVarWord(s.Vars, "mo_EntryTemplate", fix::kCompanionFightSornMan, i);
        SetVarWord(s.Vars, "mo_EntrySpot", fix::kCompanionFightSpots[i], i);
    }
    SetVarWord(s.Vars, "mi_MaxAlive", 2);
    SetVarWord(s.Vars, "mk_SpawnerKey", fix::kCompanionFightSpawnerOwner);
    return s;
}

// Her fall: the start point puts him in the gate yard facing its north edge
// and her past it (in the game's first start only), with the Training
// camera's distances over the yard.
void AddSampleCompanionFall(fix::BigFileWriter& writer, fix::UniverseFiles& universe)
{
    const fix::YardStart& start = fix::kCompanionFallStart;
    fix::TrainingScript place = Start(fix::YardStartPoint(start));
    Set(place.Vars, "mf_Ahead", std::bit_cast<uint32_t>(fix::kCompanionFallAhead));
    Set(place.Vars, "mf_Lower", 0);
    Set(place.Vars, "mf_Side", 0);
    Set(place.Vars, "mk_OnceOwner", fix::kCompanionFallOnceOwner);
    place.Centre = start.HeroAt;
    const fix::TrainingScript camera = TrainingCameraZoneScript(
        {fix::YardStartCameraZone(start), start.ViewCentre, start.ViewHalf, 1, -2.5f, -0.5f, 2.0f, 2.0f});
    fix::AddYardStart(writer, universe, start, {place, camera});
}
} // namespace

void AddSampleCompanionCourse(fix::BigFileWriter& writer, fix::UniverseFiles& universe)
{
    fix::AddCompanionCourse(writer, universe, {Start(), CameraZone()});
    fix::AddCompanionCourse(writer, universe, {PitStart(), CameraZone(fix::kCompanionPitShift)}, fix::kCompanionPitName,
                            fix::kCompanionPitShift);
    fix::AddCompanionLadder(writer, universe, {LadderStart(), Switch(), Lamp(), LadderCameraZone()},
                            {Companion_C_SwitchModel});
    // The view from behind him on the floor looks up at the tower.
    const fix::TrainingScript camera = TrainingCameraZoneScript({fix::kCompanionLadderCameraZone + kDown,
                                                                 {28.0f, 106.0f, fix::kTrainingFloorZ + 3.0f},
                                                                 {8.0f, 10.0f, 8.0f},
                                                                 1,
                                                                 -2.5f,
                                                                 -0.5f,
                                                                 3.0f,
                                                                 2.0f});
    fix::AddCompanionLadder(writer, universe, {LadderDownStart(), BusySwitch(), DownLamp(), Stand(), camera}, {},
                            fix::kCompanionLadderDownName, kDown, fix::kCompanionLadderDownOff,
                            fix::kCompanionLadderDownHalfWidth);
    fix::AddCompanionFight(writer, universe,
                           {FightStart(), FightCameraZone(),
                            SwitchOnSector(fix::kCompanionFightSector, fix::kCompanionFightSectorCentre,
                                           fix::kCompanionFightSectorHalf, fix::kCompanionFightSectorOwner,
                                           {fix::kCompanionFightSpawner}),
                            FightSpawner(),
                            TrainingSpawnSornManScript(fix::kCompanionFightSornMan, fix::kCompanionFightSornManAt)});
    AddSampleCompanionFall(writer, universe);
}
