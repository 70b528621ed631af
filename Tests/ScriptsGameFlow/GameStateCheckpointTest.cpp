// The way back to the latest checkpoint and the change of map through the
// game-state object.
#include "AIcompiled.h"
#include "AIfactory.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "GameFlowBench.h"
#include "GameFlowKeys.h"
#include "HeroVars.h"
#include "OBJstruct.h"
#include "WORworldlist.h"

#include <gtest/gtest.h>

namespace
{
// Drives the return to a checkpoint and the change of map by writing the game state's variables,
// running a routine and reading back variables, return codes and recorded calls. A return to the
// current map raises mi_ReinitRequest, which the Global's main routine takes up; any other map
// goes into mi_RequestedMap, which the game state's map-change routine loads after a short wait.
// Step runs the routines on the objects' tracks, while Run calls one routine directly so that its
// return code can be checked. The last tests cover the objects around this path: start positions,
// volumes, exit zones and the screen reset.
constexpr int32_t MapA = 0x0b000100;
constexpr int32_t MapB = 0x0b000200;

class Checkpoint : public gf::GameFlowTest
{
protected:
    // The base SetUp comes first because m_State and m_Global are null before it. Both map
    // variables then get the same value, so no change of map is pending and a plain Step loads
    // nothing.
    void SetUp() override
    {
        GameFlowTest::SetUp();
        fix::ScriptBench::SetTrack(m_State, 0, GameFlow_C_Key_GameState_MapChange);
        fix::ScriptBench::SetTrack(m_Global, 0, GameFlow_C_Key_Global_Main);
        StateInt("mi_CurrentMap") = MapA;
        StateInt("mi_RequestedMap") = MapA;
    }
    int32_t& HeroInt(std::string_view name) { return At(m_Hero, Hero_Vars, name); }
};

TEST_F(Checkpoint, ACheckpointInTheCurrentMapReinitialisesOnTheNextGlobalFrame)
{
    StateInt("mi_CheckpointMap") = MapA;
    fn_GoToLatestCheckpoint(m_Global);
    EXPECT_EQ(StateInt("mi_ReinitRequest"), 1);
    // The call itself only leaves a request. WOR_gi_ResetAllPending stays 0 until the Global's
    // main routine runs in the Step below and turns the request back to 0.
    EXPECT_EQ(WOR_gi_ResetAllPending, 0);
    EXPECT_TRUE(Logged("Actor Death. Go to the latest checkpoint"));
    // The hero is reset for the return.
    ASSERT_EQ(Calls("fn_TransitionToMovement").size(), 1u);
    EXPECT_EQ(Calls("fn_TransitionToMovement")[0].Args, (std::vector<double>{0, -2, 0, 0}));
    Step();
    EXPECT_EQ(StateInt("mi_ReinitRequest"), 0);
    EXPECT_EQ(WOR_gi_ResetAllPending, 1);
    EXPECT_TRUE(Calls("AI_WORLoadMap").empty());
    EXPECT_EQ(StateInt("mi_RequestedMap"), MapA);
}

TEST_F(Checkpoint, ACheckpointInAnotherMapLoadsItOnTheNextGameStateFrame)
{
    StateInt("mi_CheckpointMap") = MapB;
    fn_GoToLatestCheckpoint(m_Global);
    EXPECT_TRUE(Logged("ChangeMap will occur"));
    EXPECT_EQ(StateInt("mi_ReinitRequest"), 0);
    EXPECT_EQ(StateInt("mi_RequestedMap"), MapB);
    // The counter starts at the full wait of 3, so the very next run loads MapB. A request that
    // only writes mi_RequestedMap starts from 0 and needs a fourth run.
    EXPECT_EQ(StateInt("mi_MapRequestFrames"), 3);
    EXPECT_EQ(Calls("fn_SetHeroEquipment").at(0).Args, std::vector<double>{-1});

    // The routine returns 3 on the run that loads the requested map, and 1000 on a run that only
    // waits.
    EXPECT_EQ(Run(m_State, GameFlow_C_Key_GameState_MapChange), 3);
    EXPECT_EQ(Calls("AI_WORLoadMap").at(0).Args, std::vector<double>{MapB});
    EXPECT_EQ(Calls("AI_WORActivateWorld").size(), 1u);
    EXPECT_EQ(Calls("AI_VIDStartLoadingMovie").size(), 1u);
    EXPECT_EQ(WOR_gi_ResetAllPending, 1);
    EXPECT_EQ(StateInt("mi_CurrentMap"), MapB);
    EXPECT_EQ(StateInt("mi_ActorsPlaced"), 0);
}

TEST_F(Checkpoint, AVolumeRequestWaitsThreeFramesBeforeTheLoad)
{
    StateInt("mi_RequestedMap") = MapB;
    for (int32_t frame = 0; frame < 3; frame++)
    {
        // The counter reads 0, 1 and 2 before the three waiting runs. The run after the loop finds
        // it at 3 and loads.
        EXPECT_EQ(StateInt("mi_MapRequestFrames"), frame);
        EXPECT_EQ(Run(m_State, GameFlow_C_Key_GameState_MapChange), 1000);
    }
    EXPECT_TRUE(Calls("AI_WORLoadMap").empty());
    EXPECT_EQ(Run(m_State, GameFlow_C_Key_GameState_MapChange), 3);
    EXPECT_EQ(Calls("AI_WORLoadMap").size(), 1u);
    // The next request waits its three frames too.
    StateInt("mi_RequestedMap") = MapA;
    EXPECT_EQ(Run(m_State, GameFlow_C_Key_GameState_MapChange), 1000);
    // Still one load, which shows that the first load put the counter back. Had it stayed at 3,
    // this run would have loaded MapA at once and the count would be 2.
    EXPECT_EQ(Calls("AI_WORLoadMap").size(), 1u);
}

TEST_F(Checkpoint, TheFirstFrameLoadsTheFirstMapWithoutReinitialisation)
{
    // Zero in both map variables stands for a game that has no map yet. The routine then takes
    // GameFlow_C_FirstMap without the three-frame wait, and returns 1000 instead of 3 because
    // nothing has to be reset.
    StateInt("mi_CurrentMap") = 0;
    StateInt("mi_RequestedMap") = 0;
    // A value other than 0 is needed here, or the check for 0 at the end would pass without the
    // routine writing anything.
    StateInt("mi_FrameCleared") = 5;
    EXPECT_EQ(Run(m_State, GameFlow_C_Key_GameState_MapChange), 1000);
    EXPECT_EQ(Calls("AI_WORLoadMap").at(0).Args, std::vector<double>{GameFlow_C_FirstMap});
    EXPECT_TRUE(Calls("AI_VIDStartLoadingMovie").empty());
    EXPECT_EQ(WOR_gi_ResetAllPending, 0);
    EXPECT_EQ(StateInt("mi_CurrentMap"), GameFlow_C_FirstMap);
    EXPECT_EQ(StateInt("mi_MapRequestFrames"), 0);
    EXPECT_EQ(StateInt("mi_FrameCleared"), 0);
}

TEST_F(Checkpoint, EnteringTheTitleMapForgetsEveryFactoryRecordAndPlaysThePendingCinematic)
{
    // The record is created and committed, so it sits in its saved slot. Entering the title map
    // has to remove saved records as well, not just live ones.
    AI_FACTAttachOrCreate(m_Hero, 0x3300abcd);
    AI_FactoryCommitAll();
    ASSERT_TRUE(fix::ScriptBench::FactoryHolds(0x3300abcd));
    StateInt("mi_RequestedMap") = GameFlow_C_TitleMap;
    // With the wait already over, a single run reaches the load.
    StateInt("mi_MapRequestFrames") = 3;
    StateInt("mi_MapCinematic") = 4;
    EXPECT_EQ(Run(m_State, GameFlow_C_Key_GameState_MapChange), 3);
    EXPECT_FALSE(fix::ScriptBench::FactoryHolds(0x3300abcd));
    EXPECT_EQ(Calls("AI_VIDSetNextMovie").at(0).Args, (std::vector<double>{1, 4}));
    EXPECT_EQ(Calls("AI_VIDPlayMovie").at(0).Args, (std::vector<double>{1, 4, 1, 0}));
    // The cinematic number goes back to -1 after use, so a later change of map does not play movie
    // 4 again.
    EXPECT_EQ(StateInt("mi_MapCinematic"), -1);
}

TEST_F(Checkpoint, TheTransitionWaitsHalfASecondThenGoesBack)
{
    StateInt("mi_CheckpointMap") = MapA;
    GlobalFloat("mf_TransitionStart") = Clock();
    fix::ScriptBench::SetTrack(m_Global, 2, GameFlow_C_Key_Global_Transition);
    Step(0.1f);
    EXPECT_EQ(StateInt("mi_ReinitRequest"), 0);
    // One step before and six here make about 0.7 s, clearly past the half second, so float
    // rounding of the clock cannot decide the result.
    for (int i = 0; i < 6; i++)
        Step(0.1f);
    EXPECT_EQ(GlobalFloat("mf_TransitionStart"), -1.0f);
    Step(0.1f);
    // Track 0 runs the Global's main routine in this Step too and would clear the request. Finding
    // 1 here means that track 2 raised it after track 0 had run.
    EXPECT_EQ(StateInt("mi_ReinitRequest"), 1);
    EXPECT_EQ(fix::ScriptBench::Instance(m_Global)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(GameFlow_C_Key_Global_Main));
}

TEST_F(Checkpoint, TheHeroResetAfterDeathSettlesHimAndEndsHisSlowMotion)
{
    // Each variable starts with a value other than the expected one, so every check proves a
    // write.
    HeroInt("mi_HandedOver") = 1;
    HeroInt("mi_Settled") = 0;
    HeroInt("mi_SlowMotionEffectId") = 6;
    fn_ResetHeroAfterDeath(m_Hero);
    EXPECT_EQ(HeroInt("mi_HandedOver"), 0);
    EXPECT_EQ(HeroInt("mi_Settled"), 1);
    EXPECT_EQ(HeroInt("mi_SlowMotionEffectId"), -1);
    // The call carries the old id 6, so the routine has to read the id before it overwrites it
    // with -1.
    EXPECT_EQ(Calls("AI_GFXSetIntParam").at(0).Args, (std::vector<double>{6, 26100, 2}));
    EXPECT_EQ(Calls("fn_SetHeroEffectLevel").at(0).Args, std::vector<double>{0.0});
    EXPECT_EQ(Calls("fn_ResetHeroEffectState").size(), 1u);
}

TEST_F(Checkpoint, AStartPositionPlacesItsActorOnlyBeforeAnyCheckpoint)
{
    OBJ_tdst_GameObject* start = m_Bench->Object(0x3300f001, StartPosition_Vars);
    At(start, StartPosition_Vars, "mi_Armed") = 1;
    AI_AISetMainActor(m_Hero, 0);
    // Any checkpoint number, here 2, keeps the start position from touching the actor; -1 means
    // that no checkpoint has been reached.
    StateInt("mi_StartCheckpoint") = 2;
    m_Hero->ul_StatusFlags |= OBJ_C_StatusFlag_Hidden;
    Run(start, GameFlow_C_Key_StartPosition);
    EXPECT_NE(m_Hero->ul_StatusFlags & OBJ_C_StatusFlag_Hidden, 0u);
    // The start position makes itself inactive in every case.
    EXPECT_NE(start->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated, 0u);

    StateInt("mi_StartCheckpoint") = -1;
    // The start position is inactive by now, but Run calls its routine directly and does not
    // depend on the object being active.
    Run(start, GameFlow_C_Key_StartPosition);
    EXPECT_EQ(m_Hero->ul_StatusFlags & OBJ_C_StatusFlag_Hidden, 0u);
    EXPECT_EQ(m_Hero->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated, 0u);
}

TEST_F(Checkpoint, AMapChangeVolumeRequestsItsMapWhenTheHeroTouchesIt)
{
    OBJ_tdst_GameObject* volume = m_Bench->Object(0x3300f002, MapChangeVolume_Vars, {GameFlow_C_Key_MapChangeVolume});
    At(volume, MapChangeVolume_Vars, "mi_DestinationMap") = MapB;
    Step();
    EXPECT_EQ(StateInt("mi_RequestedMap"), MapA);
    gf::g.Intersect = true;
    Step();
    // The game state may run in the same Step, but its three-frame wait keeps MapB as a mere
    // request.
    EXPECT_EQ(StateInt("mi_RequestedMap"), MapB);
    // The volume empties its own track, so a hero who stays inside does not repeat the request.
    EXPECT_EQ(fix::ScriptBench::Instance(volume)->apst_Tracks[0].Get(), nullptr);
}

TEST_F(Checkpoint, AMapExitZoneFollowsTheHeroAndRequestsItsMap)
{
    OBJ_tdst_GameObject* zone = m_Bench->Object(0x3300f003, MapExitZone_Vars, {GameFlow_C_Key_MapExitZone_Messages});
    At(zone, MapExitZone_Vars, "mi_DestinationMap") = MapB;
    At(zone, MapExitZone_Vars, "mi_DestinationCheckpoint") = 2;
    AI_tdst_Function* const hold = AI_pst_FunctionOfKey(GameFlow_C_Key_MapExitZone_Hold);
    // Messages wait in the zone's queue until its track 0 routine reads them, so each one needs a
    // Step before its effect can be checked.
    AI_MSGSendTypeId(zone, GameFlow_C_MsgSectorEnter, 0);
    Step();
    EXPECT_EQ(At(zone, MapExitZone_Vars, "mi_HeroInside"), 1);
    EXPECT_EQ(fix::ScriptBench::Instance(zone)->apst_Tracks[2].Get(), hold);
    Step();
    EXPECT_EQ(fix::ScriptBench::Instance(zone)->apst_Tracks[2].Get(), hold);
    AI_MSGSendTypeId(zone, GameFlow_C_MsgSectorLeave, 0);
    Step();
    EXPECT_EQ(At(zone, MapExitZone_Vars, "mi_HeroInside"), 0);
    EXPECT_EQ(fix::ScriptBench::Instance(zone)->apst_Tracks[2].Get(), nullptr);
    EXPECT_TRUE(Calls("fn_ChangeMap").empty());

    AI_MSGSendTypeId(zone, GameFlow_Msg_MapChange.i_Type, GameFlow_Msg_MapChange.i_Id);
    Step();
    ASSERT_EQ(Calls("fn_ChangeMap").size(), 1u);
    EXPECT_EQ(Calls("fn_ChangeMap")[0].Object, m_Global);
    EXPECT_EQ(Calls("fn_ChangeMap")[0].Args, (std::vector<double>{MapB, 2}));

    // The request routine asks once the hero stands inside the zone.
    fix::ScriptBench::SetTrack(zone, 1, GameFlow_C_Key_MapExitZone_Request);
    Step();
    EXPECT_EQ(Calls("fn_ChangeMap").size(), 1u);
    gf::g.Contains = true;
    Step();
    Step();
    // Two steps with the hero inside add one call: one from the message and one from the request
    // routine make 2.
    EXPECT_EQ(Calls("fn_ChangeMap").size(), 2u);
}

TEST_F(Checkpoint, AReturnToAnotherMapPlaysTheGlobalsCinematicFirst)
{
    GlobalInt("mi_ReinitCinematic") = 12;
    StateInt("mi_CheckpointMap") = MapB;
    fn_GoToLatestCheckpoint(m_Global);
    EXPECT_TRUE(Logged("-= Play video cin before reinit =-"));
    EXPECT_EQ(Calls("AI_VIDPlayMovie").at(0).Args, (std::vector<double>{1, 12, 1, 0}));
    // Without a cinematic none is asked for.
    m_Bench->Calls.clear();
    GlobalInt("mi_ReinitCinematic") = -1;
    fn_GoToLatestCheckpoint(m_Global);
    EXPECT_TRUE(Calls("AI_VIDPlayMovie").empty());
}

TEST_F(Checkpoint, TheScreenResetClearsTheLetterboxAndScreenEffects)
{
    // The routine needs an object to run on; the start position's table merely gives it variables.
    m_Bench->Object(0x3300f005, StartPosition_Vars, {GameFlow_C_Key_ScreenReset});
    Step();
    std::vector<std::vector<double>> effects;
    for (const fix::BuiltinCall& c : Calls("AI_GFXSetScreenEffect"))
        effects.push_back(c.Args);
    // The whole list is compared, so the order of the calls counts too. The three values for
    // effect 21 (128, 4 and 1) are those that the fade sequence leaves behind at its end step.
    EXPECT_EQ(effects, (std::vector<std::vector<double>>{
                           {21, 1, 5, 128}, {21, 1, 7, 4}, {21, 1, 0, 1}, {17, 0, 0, 0}, {4, 0, 0, 0}}));
}
} // namespace
