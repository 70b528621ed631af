// The Scripted Path: its saved word under the owner key, its start, and its
// playing state (start pass, music sync, skip, end).
#include "ACTstruct.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_wor.h"
#include "AIfunctions_obj.h"
#include "CameraProcs.h"
#include "ANIstruct.h"
#include "CinematicBench.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "ScriptedPathPrivate.h"
#include "ScriptedPathProcs.h"

#include <cstddef>

namespace
{
constexpr uint32_t OwnerKey = 0x0E02C101;

class ScriptedPath : public CinematicBench
{
protected:
    // A path handed the camera and started by the trigger, its first pass run.
    OBJ_tdst_GameObject* Playing(OBJ_tdst_GameObject* trigger = nullptr)
    {
        OBJ_tdst_GameObject* path = Path();
        fn_StartScriptedPath(path, trigger);
        EXPECT_EQ(Run(path, Cinematic_C_Key_ScriptedPath_Play), 1000);
        return path;
    }
    int32_t Play(OBJ_tdst_GameObject* path) { return Run(path, Cinematic_C_Key_ScriptedPath_Play); }
    static std::vector<AI_tdst_Message> Broadcasts(int32_t id)
    {
        std::vector<AI_tdst_Message> out;
        for (const AI_tdst_Message& m : PathDoubles::Broadcasts)
            if (m.i_Type == 7 && m.i_Id == id)
                out.push_back(m);
        return out;
    }
};

TEST_F(ScriptedPath, WithoutOwnerKeyNothingIsSavedOrLoadedAndTheStateStays)
{
    OBJ_tdst_GameObject* path = Path(-1);
    PathVar<int32_t>(path, "mb_Finished") = 1;
    PathVar<int32_t>(path, "mi_SavedState") = 6;
    fn_SaveScriptedPathState(path, 1);
    fn_LoadScriptedPathState(path);
    EXPECT_TRUE(Logged("Scripted Path: The Owner's Key is not set. The cinematic will act as if it was the first time"));
    EXPECT_TRUE(Logged("Scripted Path: The owner key is not set for this object"));
    EXPECT_EQ(PathVar<int32_t>(path, "mi_SavedState"), 6);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_Finished"), 1);
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), 0u);
}

// The word a path saves, read back by a fresh path of the same owner key
// through the factory store, by save mode.
TEST_F(ScriptedPath, TheSavedWordRestoresFinishedAndSkippableBySaveMode)
{
    struct Case
    {
        int32_t flag, mode;
        int32_t word, finished, skippable;
    };
    const Case cases[] = {
        // A finished path saved without the flag: played (2) and the toggle (1).
        {0, 0, 2 | 1, 1, 0}, {0, 1, 2 | 1, 1, 1},
        // Mode 2 finishes only when 512 was saved.
        {0, 2, 2 | 1, 0, 0}, {1, 2, 512 | 2 | 1, 1, 0},
        {0, 3, 2 | 1, 0, 1}, {1, 4, 512 | 2 | 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " mode " << c.mode);
        OBJ_tdst_GameObject* saved = Path(OwnerKey);
        PathVar<int32_t>(saved, "mb_Finished") = 1;
        fn_SaveScriptedPathState(saved, c.flag);
        EXPECT_EQ(PathVar<int32_t>(saved, "mi_SavedState"), c.word);

        OBJ_tdst_GameObject* loaded = Path(OwnerKey);
        PathVar<int32_t>(loaded, "mi_SaveMode") = c.mode;
        PathVar<int32_t>(loaded, "mb_Skippable") = 1 - c.skippable;
        fn_LoadScriptedPathState(loaded);
        EXPECT_EQ(PathVar<int32_t>(loaded, "mi_SavedState"), c.word);
        EXPECT_EQ(PathVar<int32_t>(loaded, "mb_Finished"), c.finished);
        EXPECT_EQ(PathVar<int32_t>(loaded, "mb_Skippable"), c.skippable);
        AI_FACTReset(loaded);
    }
}

TEST_F(ScriptedPath, AFinishedPathStillPlayingSavesWithoutTheFinishBitAndKeepsOld512)
{
    OBJ_tdst_GameObject* path = Path(OwnerKey);
    PathVar<int32_t>(path, "mb_Finished") = 1;
    PathVar<int32_t>(path, "mb_SaveWhilePlaying") = 1;
    fix::ScriptBench::SetTrack(path, 2, Cinematic_C_Key_ScriptedPath_Play);
    {
        SCR_tdst_ProcGuard g(path);
        fn_SaveScriptedPathState(path, 0);
    }
    EXPECT_EQ(PathVar<int32_t>(path, "mi_SavedState"), 2 | 1);
    // The toggle flips; the 512 of the last word stays.
    PathVar<int32_t>(path, "mi_SavedState") = 512 | 1;
    PathVar<int32_t>(path, "mb_PathPending") = 1;
    fn_SaveScriptedPathState(path, 0);
    EXPECT_EQ(PathVar<int32_t>(path, "mi_SavedState"), 512 | 4 | 2);
}

TEST_F(ScriptedPath, ADisabledPathIgnoresItsStartMessages)
{
    OBJ_tdst_GameObject* path = Path();
    Send(path, 2, 207);
    Run(path, Cinematic_C_Key_ScriptedPath_Messages);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_Disabled"), 1);
    Send(path, 2, 206);
    Send(path, 110, 0);
    Run(path, Cinematic_C_Key_ScriptedPath_Messages);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_PathPending"), 0);
    EXPECT_EQ(Track(path, 2), nullptr);
    EXPECT_EQ(Mgr<Ptr32<OBJ_tdst_GameObject>>("mk_ScriptedPath").Get(), nullptr);

    // Enabled, a start message hands the camera over and plays on track 2.
    OBJ_tdst_GameObject* other = Path();
    Send(other, 2, 206);
    Run(other, Cinematic_C_Key_ScriptedPath_Messages);
    EXPECT_EQ(PathVar<int32_t>(other, "mb_PathPending"), 1);
    EXPECT_EQ(Track(other, 2), AI_pst_FunctionOfKey(Cinematic_C_Key_ScriptedPath_Play));
    EXPECT_EQ(Mgr<Ptr32<OBJ_tdst_GameObject>>("mk_ScriptedPath").Get(), other);
}

TEST_F(ScriptedPath, TheFirstPassStartsTheCinematicAndPutsUpTheBands)
{
    OBJ_tdst_GameObject* path = Path();
    PathVar<int32_t>(path, "mi_PathStartParam") = 1;
    fn_StartScriptedPath(path, nullptr);
    AI_WORSetLetterbox(0.0f);
    Play(path);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_Playing"), 1);
    EXPECT_EQ(PathDoubles::PlayAll, 1);
    EXPECT_EQ(GlobalInt("mi_ScriptedPathCount"), 1);
    ASSERT_EQ(Broadcasts(2).size(), 1u);
    EXPECT_EQ(Broadcasts(2)[0].i_Param, 1);
    EXPECT_FLOAT_EQ(AI_WORGetLetterbox(), 0.13964f);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_PathLetterboxSet"), 1);
    EXPECT_FLOAT_EQ(PathVar<float>(path, "mf_PathSkipDelay"), 1.0f);

    // The tracks run out: the path ends in that pass and takes the bands down.
    PathDoubles::TracksStopped = true;
    Play(path);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_Finished"), 1);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_Playing"), 0);
    EXPECT_EQ(GlobalInt("mi_ScriptedPathCount"), 0);
    EXPECT_FLOAT_EQ(AI_WORGetLetterbox(), 0.0f);
    EXPECT_EQ(Track(path, 2), nullptr);
}

TEST_F(ScriptedPath, BandsAlreadyUpAreLeftAtTheEnd)
{
    AI_WORSetLetterbox(0.2f);
    OBJ_tdst_GameObject* path = Playing();
    PathDoubles::TracksStopped = true;
    Play(path);
    EXPECT_FLOAT_EQ(AI_WORGetLetterbox(), 0.2f);
}

TEST_F(ScriptedPath, ASkipWithinTheFirstSecondIsIgnoredThenSkipsWithTheFlash)
{
    OBJ_tdst_GameObject* trigger = m_Bench->Object(0x0E02C1F1, CinematicTrigger_Vars);
    TrigVar<int32_t>(trigger, "mi_ExitKey") = 77;
    OBJ_tdst_GameObject* path = Playing(trigger);
    PathVar<int32_t>(path, "mb_Skippable") = 1;
    PathDoubles::JustPressed = {0};
    // Nine passes of 0.1 s: the delay still counts.
    for (int i = 0; i < 9; i++)
        Play(path);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_Finished"), 0);
    EXPECT_TRUE(PathDoubles::Flashes.empty());
    Play(path);
    Play(path);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_Finished"), 1);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_PathSkipped"), 1);
    ASSERT_EQ(PathDoubles::Flashes.size(), 1u);
    EXPECT_EQ(PathDoubles::Flashes[0].Colour, 0xffffff);
    EXPECT_FLOAT_EQ(PathDoubles::Flashes[0].B, 0.2f);
    EXPECT_FLOAT_EQ(PathDoubles::Flashes[0].C, 0.3f);
    EXPECT_EQ(PathDoubles::MusicStops, std::vector<int32_t>{6});
    const auto sounds = m_Bench->SoundsStarted();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].Event, 0xf006009cu);
    EXPECT_EQ(sounds[0].Object, path);
    // The trigger hears its exit key with the skip as parameter.
    const auto told = fix::ScriptBench::Messages(trigger);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Type, 2);
    EXPECT_EQ(told[0].i_Id, 77);
    EXPECT_EQ(told[0].i_Param, 1);
}

TEST_F(ScriptedPath, TheEndBroadcastCarriesTheTwoFlags)
{
    for (int32_t bits = 0; bits < 4; bits++)
    {
        SCOPED_TRACE(bits);
        OBJ_tdst_GameObject* path = Path();
        PathVar<int32_t>(path, "mi_PathStartParam") = (bits & 1) ? 5 : 0;
        PathVar<int32_t>(path, "mb_PathHeroKeepsPose") = (bits & 2) ? 1 : 0;
        fn_StartScriptedPath(path, nullptr);
        PathDoubles::TracksStopped = false;
        Play(path);
        PathDoubles::Broadcasts.clear();
        PathDoubles::TracksStopped = true;
        Play(path);
        ASSERT_EQ(Broadcasts(3).size(), 1u);
        EXPECT_EQ(Broadcasts(3)[0].i_Param, bits);
    }
}

// The game clock against the music, pass by pass.
TEST_F(ScriptedPath, TheClockWaitsForTheMusicThenFollowsIt)
{
    OBJ_tdst_GameObject* path = Playing();
    // Sound off: the path runs at 0.9 for as long as it plays.
    PathDoubles::MusicPosition = 0.0f;
    Play(path);
    Play(path);
    EXPECT_FLOAT_EQ(AI_TIMEGetGlobalFactor(), 0.9f);
    EXPECT_FLOAT_EQ(PathVar<float>(path, "mf_PathSyncOn"), 1.0f);
    // Music ahead of the tracks: the clock follows it, each pass.
    PathDoubles::MusicPosition = 3.0f;
    PathDoubles::TrackTime = 1.0f;
    Play(path);
    Play(path);
    EXPECT_FLOAT_EQ(AI_TIMEGetGlobalFactor(), 1.0f);
    EXPECT_EQ(PathDoubles::Syncs, 2);
    EXPECT_FLOAT_EQ(PathVar<float>(path, "mf_PathSyncAnchor"), -1.0f);
    // The music stops: the anchor follows the tracks and the clock is let go.
    PathDoubles::MusicPosition = -1.0f;
    PathDoubles::TrackTime = 4.5f;
    Play(path);
    EXPECT_FLOAT_EQ(PathVar<float>(path, "mf_PathSyncAnchor"), 4.5f);
    EXPECT_GE(PathDoubles::Unsyncs, 1);
}

// A path that takes the camera takes it at its start unless it was played
// before; camera start 2 only marks it pending.
TEST_F(ScriptedPath, APlayedPathDoesNotTakeTheCameraAgain)
{
    struct Case
    {
        int32_t savedWord, cameraStart;
        int32_t pending;
        bool managerHasIt;
    };
    const Case cases[] = {{0, 0, 1, true}, {2, 0, 0, false}, {2, 2, 1, false}, {0, 1, 0, false}};
    uint32_t key = OwnerKey + 0x10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "word " << c.savedWord << " start " << c.cameraStart);
        Mgr<Ptr32<OBJ_tdst_GameObject>>("mk_ScriptedPath") = nullptr;
        OBJ_tdst_GameObject* earlier = Path(static_cast<int32_t>(key));
        PathVar<int32_t>(earlier, "mb_Finished") = c.savedWord != 0;
        fn_SaveScriptedPathState(earlier, 0);
        OBJ_tdst_GameObject* path = Path(static_cast<int32_t>(key++));
        PathVar<int32_t>(path, "mb_PathTakesCamera") = 1;
        PathVar<int32_t>(path, "mi_PathCameraStart") = c.cameraStart;
        Run(path, Cinematic_C_Key_ScriptedPath_Start);
        EXPECT_EQ(PathVar<int32_t>(path, "mb_PathPending"), c.pending);
        EXPECT_EQ(Mgr<Ptr32<OBJ_tdst_GameObject>>("mk_ScriptedPath").Get() == path, c.managerHasIt);
    }
}

// A spawner's arrival: its actor takes the slot and stands at the slot's
// start waypoint; a played cinematic does not start again.
TEST_F(ScriptedPath, AnArrivalCinematicPlacesItsActorsAndPlaysOnce)
{
    OBJ_tdst_GameObject* path = Path();
    OBJ_tdst_GameObject* actor = m_Bench->Plain(0x0E02C1F3);
    OBJ_tdst_GameObject* waypoint = m_Bench->Plain(0x0E02C1F4);
    const MATH_tdst_Vector at{3.0f, -2.0f, 1.5f};
    AI_OBJSetPos(waypoint, &at);
    PathVar<Ptr32<OBJ_tdst_GameObject>>(path, "mo_StartWaypoints", 4) = waypoint;
    fn_SetCinematicSlotActor(path, 4, actor);
    EXPECT_EQ(PathVar<Ptr32<OBJ_tdst_GameObject>>(path, "mo_Actors", 4).Get(), actor);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_SlotUsed", 4), 1);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_SlotUsed", 3), 0);
    const MATH_tdst_Vector pos = fn_GetCinematicSlotPos(path, 4);
    EXPECT_EQ(pos.x, 3.0f);
    EXPECT_EQ(pos.z, 1.5f);
    EXPECT_EQ(fn_GetCinematicSlotPos(path, 3).x, 0.0f);
    fn_SetCinematicSlotActor(path, 10, actor);
    EXPECT_TRUE(Logged("AI Error: Invalid Index used for the Scripted Path"));

    fn_SetCinematicPlayed(path);
    fn_StartScriptedPath(path, nullptr);
    EXPECT_EQ(PathVar<int32_t>(path, "mb_PathPending"), 0);
}

// A kit of two actions that outlives the objects given it.
struct TwoActionKit
{
    ACT_tdst_ActionKit Kit{2, 100, nullptr};
    Ptr32<ACT_tdst_Action> Slots[2];
};
static_assert(offsetof(TwoActionKit, Slots) == sizeof(ACT_tdst_ActionKit));

// The cinematic's actor plays the source's actions; the restore at the
// path's end gives it its own back.
TEST_F(ScriptedPath, AnActorTakesTheSourcesActionsAndHasItsOwnBackAtTheEnd)
{
    static ACT_tdst_Action own{}, given{};
    own.uw_RefCount = given.uw_RefCount = 100;
    static TwoActionKit actorKit, sourceKit;
    actorKit.Slots[0] = actorKit.Slots[1] = &own;
    sourceKit.Slots[1] = &given;
    OBJ_tdst_GameObject* actor = m_Bench->Plain(0x0E02C1F5);
    OBJ_tdst_GameObject* source = m_Bench->Plain(0x0E02C1F6);
    for (auto [o, kit] : {std::pair{actor, &actorKit}, std::pair{source, &sourceKit}})
    {
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Anims, o->ul_IdentityFlags);
        ASSERT_NE(OBJ_pst_GetAnim(o), nullptr);
        OBJ_pst_GetAnim(o)->pst_ActionKit = &kit->Kit;
    }
    Path_TakeActionKit(actor, source, 3, 3);
    EXPECT_EQ(actorKit.Slots[0].Get(), &own) << "a slot the source leaves empty keeps the actor's action";
    EXPECT_EQ(actorKit.Slots[1].Get(), &given);
    AI_ACTRestoreInitActions(actor);
    EXPECT_EQ(actorKit.Slots[1].Get(), &own);
    for (OBJ_tdst_GameObject* o : {actor, source})
        OBJ_pst_GetAnim(o)->pst_ActionKit = nullptr;
}

TEST_F(ScriptedPath, ActorSlotsStopAtTen)
{
    OBJ_tdst_GameObject* path = Path();
    OBJ_tdst_GameObject* actor = m_Bench->Plain(0x0E02C1F2);
    fn_SetCinematicActor(path, actor, 9);
    fn_SetCinematicActor(path, actor, 10);
    fn_SetCinematicActor(path, actor, -1);
    EXPECT_TRUE(Logged("AI Error: Invalid Index used for the Scripted Path"));
    int32_t is = 0;
    fnb_IsCinematicActor(path, &is, actor);
    EXPECT_EQ(is, 1);
    // The byte after the last slot (the save mode) is untouched.
    EXPECT_EQ(PathVar<int32_t>(path, "mi_SaveMode"), 0);
}
} // namespace
