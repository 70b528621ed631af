// Her fights, talk and use of objects on the bench: when she shoots and
// how fast, the aim out of reach, dodges, death told to the camera, the
// conversation stages, remarks, fidgets, switches and slot time scales.
#include "CompanionBench.h"
#include "TerrainDoubles.h"

#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_snd.h"
#include "AItime.h"
#include "CompanionProcs.h"
#include "GameFlowManagers.h"
#include "LOAdefs.h"
#include "ScriptBenchAnimate.h"

#include <cmath>

namespace
{
using twTerrain::g_World;

// Arm sets the scene and returns the enemy. A test then calls fn_JoinCombat before RunUntilShot,
// which only runs the combat routine and does not enter combat itself.
class CompanionFight : public CompanionTest
{
protected:
    // She stands at (10.5, 10.5) facing +x with an enemy in front of her at
    // the distance, turned by the angle; combat allowed.
    OBJ_tdst_GameObject* Arm(float distance, float angle = 0.0f)
    {
        MakeGrid();
        // The first action, 1, is the one playing. The others are listed so that combat can start
        // them with a real length.
        Animate(m_Her, {1, 2, 28, 29, 31, 79, 83, 104, 110, 111, 112, 113, 120, 121, 122, 123, 124});
        m_Projectile = m_Bench->Object(Companion_C_ProjectileTemplate, SideModel_Vars);
        OBJ_tdst_GameObject* enemy = m_Bench->Plain(7);
        Place(m_Her, 10.5f, 10.5f);
        Face(m_Her, {1, 0, 0});
        // The combat routine is run without a behaviour run before it, so her own copies of place
        // and sight are filled by hand to match the object.
        Vec("mv_Position") = Pos(m_Her);
        Vec("mv_Sight") = {1, 0, 0};
        // The angle goes from +x toward +y. A distance of 3 at half a turn puts the enemy at about
        // (7.5, 10.5), behind her.
        Place(enemy, 10.5f + distance * std::cos(angle), 10.5f + distance * std::sin(angle), 0.0f);
        Obj("mo_CombatTarget") = enemy;
        Int("mi_CombatAllowed") = 1;
        Int("mi_FarFromHero") = 0;
        Place(m_Hero, 0.5f, 0.5f);
        return enemy;
    }
    // Frames of combat from the time, until she shoots or the time is up.
    float RunUntilShot(float from, float until)
    {
        const float frame = 1.0f / 60.0f;
        for (float t = from; t < until; t += frame)
        {
            SetClock(t, frame);
            RunAs(m_Her, Taweli_Combat);
            if (Int("mi_SubState") == 5003)
                return t;
        }
        return -1.0f;
    }
    OBJ_tdst_GameObject* m_Projectile = nullptr;
};

TEST_F(CompanionFight, HerFirstShotAtAnEnemyComesAfterFiveAndAHalfSecondsInHerSight)
{
    Arm(12.0f);
    SetClock(100.0f);
    fn_JoinCombat(m_Her, 28);
    EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassCombat);
    EXPECT_EQ(Int("mi_SubState"), 5001);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_Combat));
    const float shot = RunUntilShot(100.0f, 110.0f);
    ASSERT_GT(shot, 0.0f);
    EXPECT_GE(shot - 100.0f, 5.5f);
    // The upper limit leaves about six frames of room, since the time is a sum of float steps.
    EXPECT_LT(shot - 100.0f, 5.6f);
    EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), 121) << "his chest below her shoulder: the shot from aiming down";
    // The projectile flies at 30 toward a target 12 away, told so by message 500.
    bool told = false;
    // The projectile is found through the sound started on it, and its speed is then read from the
    // messages that object holds.
    for (const fix::SoundEvent& e : m_Bench->SoundsStarted())
        if (e.Event == 0xf0060039u && e.Object)
            for (const AI_tdst_Message& m : fix::ScriptBench::Messages(e.Object))
                if (m.i_Id == 500)
                {
                    told = true;
                    EXPECT_EQ(m.st_VectorA.x, 30.0f);
                    EXPECT_EQ(m.pst_Sender.Get(), m_Her);
                }
    EXPECT_TRUE(told);
}

TEST_F(CompanionFight, ATargetBeyondHerReachMakesHerPlayTwentyNineAndNeverShoot)
{
    Arm(12.0f, 2.0f); // about 115 degrees round
    SetClock(100.0f);
    fn_JoinCombat(m_Her, 28);
    // The flag is held for one run only and cleared again below, so the later run finds her still
    // facing +x with the enemy outside her reach.
    Int("mi_AimTurn") = 1; // she is turning already: no new turn starts
    SetClock(100.0f);
    RunAs(m_Her, Taweli_Combat);
    Int("mi_AimTurn") = 0;
    Vec("mv_AimSight") = {0, 0, 0};
    Face(m_Her, {1, 0, 0});
    // 6 s after joining is past the 5.5 s at which an enemy in her sight is shot at, so only the
    // angle holds the shot back.
    SetClock(106.0f);
    RunAs(m_Her, Taweli_Combat);
    EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), 29);
    EXPECT_EQ(Int("mi_SubState"), 5002);
}

// The speed goes in steps and not in proportion: 2.5 gives 10, 8 gives 20, 15 gives 30 and 25
// gives 60. The values are therefore compared exactly.
TEST_F(CompanionFight, ShotSpeedsGrowWithTheDistance)
{
    struct Case
    {
        float Distance, Speed;
    };
    for (const Case& c : {Case{2.5f, 10.0f}, Case{8.0f, 20.0f}, Case{15.0f, 30.0f}, Case{25.0f, 60.0f}})
    {
        SCOPED_TRACE(c.Distance);
        Arm(c.Distance);
        SetClock(100.0f);
        fn_JoinCombat(m_Her, 28);
        ASSERT_GT(RunUntilShot(100.0f, 110.0f), 0.0f);
        // -1 remains if no message 500 is found, so a missing projectile fails the check below.
        float speed = -1.0f;
        for (const fix::SoundEvent& e : m_Bench->SoundsStarted())
            if (e.Event == 0xf0060039u && e.Object)
                for (const AI_tdst_Message& m : fix::ScriptBench::Messages(e.Object))
                    speed = m.i_Id == 500 ? m.st_VectorA.x : speed;
        EXPECT_EQ(speed, c.Speed);
        // Sounds and messages pile up on a bench, so each distance gets a new one. The last SetUp
        // leaves a whole fixture for the TearDown that the test framework calls itself.
        TearDown();
        SetUp();
    }
}

// Makes the hit message that the tests hand straight to fn_ReactToHit. Fields not set here are
// zero.
AI_tdst_Message HitBy(OBJ_tdst_GameObject* attacker)
{
    AI_tdst_Message m{};
    m.pst_Sender = attacker;
    m.i_Type = 1;
    m.i_Id = 0x14;
    return m;
}

// Each case changes one condition around the single one that allows a dodge: three points,
// autonomy on, an enemy's hit and open ground. Action 71 is the dodge counted here.
TEST_F(CompanionFight, SheDodgesOnlyAtThreeLifeOrLessWithAutonomyAndNeverTheHero)
{
    OBJ_tdst_GameObject* enemy = Arm(3.0f);
    Int("mi_AutonomyAllowed") = 1;
    struct Case
    {
        const char* Name;
        int32_t Life, Autonomy;
        bool ByHero, Walled, CanDodge;
    };
    for (const Case& c :
         {Case{"four points", 4, 1, false, false, false}, Case{"three points", 3, 1, false, false, true},
          Case{"no autonomy", 2, 0, false, false, false}, Case{"the hero", 2, 1, true, false, false},
          Case{"walled in", 2, 1, false, true, false}})
    {
        // Drops the wall of an earlier case, since the terrain double is shared by all of them.
        twTerrain::Reset();
        // Each ray hits at its own starting point, so no direction is free.
        if (c.Walled)
            g_World.Ray = [](const MATH_tdst_Vector& from, const MATH_tdst_Vector&) {
                return twTerrain::Hit{true, from, {0, 0, 1}};
            };
        int32_t dodges = 0, taken = 0;
        // The same hit can end in a dodge or in a lost point, so it is repeated 40 times and the
        // outcomes are counted.
        for (int i = 0; i < 40; i++)
        {
            // A hit changes her life, class and action, so all of them are put back before each
            // try.
            Int("mi_LifePoints") = c.Life;
            Int("mi_AutonomyAllowed") = c.Autonomy;
            Int("mi_BehaviourClass") = Companion_C_ClassNormal;
            AI_ACTSetAction(m_Her, 1);
            AI_tdst_Message m = HitBy(c.ByHero ? m_Hero : enemy);
            fn_ReactToHit(m_Her, &m);
            const int32_t action = AI_ACTGetCurrentAction(m_Her);
            dodges += action == 71;
            // A hit that lands costs one point: from 3 she goes to 2.
            taken += Int("mi_LifePoints") == c.Life - 1;
            if (c.Walled)
            {
                EXPECT_TRUE(action != 72 && action != 73) << c.Name;
            }
        }
        EXPECT_EQ(dodges > 0, c.CanDodge) << c.Name;
        // Even where she can dodge, some of the hits must land.
        EXPECT_GT(taken, 0) << c.Name;
        EXPECT_EQ(dodges + taken <= 40, true) << c.Name;
    }
}

TEST_F(CompanionFight, DeathTellsTheCameraOnceAndAHitFromBehindPlaysTheFrontRecoil)
{
    OBJ_tdst_GameObject* enemy = Arm(3.0f, 3.14159f);
    Int("mi_LifePoints") = 5;
    AI_tdst_Message m = HitBy(enemy);
    fn_ReactToHit(m_Her, &m);
    EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), 33);
    EXPECT_EQ(Int("mi_SubState"), 5006);

    // The camera object is made only after the hit, so what it has been sent by the end comes from
    // the deaths.
    OBJ_tdst_GameObject* camera = m_Bench->Object(GameFlow_C_CameraManagerKey, SideModel_Vars);
    // Action 1 is set first, so that a change made by either of the two deaths would show.
    AI_ACTSetAction(m_Her, 1);
    fn_Die(m_Her, -2);
    fn_Die(m_Her, 75);
    EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassDead);
    EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), 1) << "-2 sets no action, the second death nothing";
    const std::vector<AI_tdst_Message> told = fix::ScriptBench::Messages(camera);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Type, 120);
    EXPECT_EQ(told[0].i_Id, 1);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_Dead));
}

class CompanionChat : public CompanionTest
{
protected:
    // Moves the clock on in steps of 0.1 s and updates the chat at each step. m_Now runs on
    // between calls, so the waits of one test add up.
    void Near(float seconds)
    {
        const float frame = 0.1f;
        for (float t = 0.0f; t < seconds; t += frame)
        {
            m_Now += frame;
            SetClock(m_Now, frame);
            fn_UpdateProximityChat(m_Her);
        }
    }
    float m_Now = 100.0f;
};

TEST_F(CompanionChat, TheConversationRunsItsStagesByVoiceList)
{
    MakeGrid();
    OBJ_tdst_GameObject* camera = m_Bench->Object(GameFlow_C_CameraManagerKey, SideModel_Vars);
    Place(m_Hero, 3.0f, 5.5f);
    g_World.Screen = {0.5f, 0.5f, 1.0f};
    struct Case
    {
        int32_t List;
        std::vector<int32_t> Hers, Heros;
        bool View;
    };
    // Each case gives a voice list, the lines expected from her and from him, and whether the
    // camera view is asked for. List 7 has only her first line and no answer.
    for (const Case& c : {Case{1, {1, 3}, {2}, true}, Case{3, {1, 3}, {2}, false}, Case{5, {1, 3}, {0, 2}, false},
                          Case{7, {1}, {}, false}})
    {
        SCOPED_TRACE(c.List);
        *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(camera) + 68) = 1;
        *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(camera) + 628) = 0;
        Int("mi_VoiceList") = c.List;
        Int("mi_ChatStage") = 0;
        Float("mf_NearHeroTime") = 0.0f;
        // LinesOf reads all the calls still on the bench, so the lines of the case before are
        // dropped first.
        m_Bench->Calls.clear();
        Near(5.2f);
        EXPECT_EQ(Int("mi_ChatStage"), 1);
        // Ends the first stage's voice before more time passes; the next 8.2 s then bring the talk
        // to stage 3.
        AI_SNDStopVoices();
        Near(8.2f);
        EXPECT_EQ(Int("mi_ChatStage"), 3);
        EXPECT_EQ(LinesOf(m_Her), c.Hers);
        EXPECT_EQ(LinesOf(m_Hero), c.Heros);
        // The camera has no table of its own variables here, so the value is read by its offset.
        // It was set to 0 at the start of the case, and becomes 3 only for list 1.
        EXPECT_EQ(*reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(camera) + 628) == 3, c.View);
        AI_SNDStopVoices();
    }
    // Off the picture they are never near; 30 s apart starts over.
    g_World.Screen = {0.9f, 0.5f, 1.0f};
    Near(31.0f);
    EXPECT_EQ(Int("mi_ChatStage"), 0);
    EXPECT_EQ(Float("mf_NearHeroTime"), 0.0f);
}

TEST_F(CompanionChat, ARemarkLapsesAfterThreeSecondsAndAFidgetComesAfterTwenty)
{
    MakeGrid();
    Animate(m_Her, {1, 91, 92, 93, 94, 105});
    Place(m_Her, 2.5f, 5.5f);
    Place(m_Hero, 4.5f, 5.5f);
    SetClock(100.0f);
    Float("mt_LastRemark") = 0.0f;
    Float("mf_RemarkPending") = 1.0f;
    // At 100 s this request is 3.5 s old and lapses without a line. The next one, from 99 s, is 1
    // s old, so it is spoken and its time is kept.
    Float("mt_RemarkRequest") = 96.5f;
    fn_UpdateNearHero(m_Her);
    EXPECT_EQ(Float("mf_RemarkPending"), 0.0f);
    EXPECT_TRUE(LinesOf(m_Her).empty()) << "3.5 s late: dropped";
    Float("mf_RemarkPending") = 1.0f;
    Float("mt_RemarkRequest") = 99.0f;
    fn_UpdateNearHero(m_Her);
    EXPECT_EQ(Float("mt_LastRemark"), 100.0f);
    EXPECT_EQ(LinesOf(m_Her), (std::vector<int32_t>{7}));

    int32_t fidget = 0;
    // 19.9 s idle gives -1. 20.5 s picks one of the five fidgets and sets the idle time back to
    // zero.
    Float("mf_IdleTime") = 19.9f;
    fn_iGetFidgetAction(m_Her, &fidget);
    EXPECT_EQ(fidget, -1);
    Float("mf_IdleTime") = 20.5f;
    fn_iGetFidgetAction(m_Her, &fidget);
    EXPECT_TRUE(fidget == 91 || fidget == 92 || fidget == 93 || fidget == 94 || fidget == 105);
    EXPECT_EQ(Float("mf_IdleTime"), 0.0f);
    AI_ACTSetAction(m_Her, fidget);
    int32_t again = 0;
    // While the fidget plays, asking again gives the same action. Once it is finished the answer
    // is -1, because the idle time began again at zero.
    fn_iGetFidgetAction(m_Her, &again);
    EXPECT_EQ(again, fidget);
    fix::FinishAction(m_Her);
    fn_iGetFidgetAction(m_Her, &again);
    EXPECT_EQ(again, -1);

    // Starts at 1, so that the 0 expected at full life must have been written by the call.
    int32_t shown = 1;
    Int("mi_LifePoints") = 5;
    Float("mt_DrainTick") = 3.0f;
    fn_bShowLifeGauge(m_Her, &shown);
    EXPECT_EQ(shown, 0) << "full life hides the gauge";
    Int("mi_LifePoints") = 3;
    fn_bShowLifeGauge(m_Her, &shown);
    EXPECT_EQ(shown, 1);
}

class CompanionUse : public CompanionTest
{
protected:
    // A switch with the variables she reads, 1.5 in front of her.
    OBJ_tdst_GameObject* Switch(OBJ_tdst_GameObject* stand, float wait)
    {
        OBJ_tdst_GameObject* sw = m_Bench->Object(0x20, SideModel_Vars);
        // Her test of the switch model finds its key.
        m_Model = host::Addr32(fix::ScriptBench::Instance(sw)->pst_Model.Get());
        // The model is registered under the key she looks for, so this object passes for a switch.
        // TearDown has to take the entry out again.
        LOA_AddAddress(Companion_C_SwitchModel, m_Model);
        Place(sw, 4.0f, 5.5f);
        Face(sw, {1, 0, 0});
        // The values go in at the raw offsets she reads, because the object was made with the side
        // model's table: the stand at 0, the wait at 20 and a zero at 12.
        char* vars = fix::ScriptBench::Vars(sw);
        *reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(vars + 0) = stand;
        *reinterpret_cast<float*>(vars + 20) = wait;
        *reinterpret_cast<int32_t*>(vars + 12) = 0;
        return sw;
    }
    void TearDown() override
    {
        // Zero means that the test built no switch. The address is removed while the bench, and
        // with it the model, still exists.
        if (m_Model)
            LOA_DeleteAddress(m_Model);
        CompanionTest::TearDown();
    }
    uint32_t m_Model = 0;
};

// Follows her through the whole use: start, wait, reappear, second use and release. The track is
// checked after each step, as each routine hands over to the next by changing it.
TEST_F(CompanionUse, ABusySwitchMakesHerWaitThenReappearInFrontAndUseItTwice)
{
    MakeGrid();
    Animate(m_Her, {1, 3, 24, 25});
    OBJ_tdst_GameObject* stand = m_Bench->Plain(9);
    Place(stand, 8.0f, 8.0f);
    Face(stand, {0, 1, 0});
    OBJ_tdst_GameObject* sw = Switch(stand, 20.0f);
    Place(m_Her, 2.5f, 5.5f);
    Obj("mo_InteractionObject") = sw;
    int32_t used = 0;
    fn_bUseInteractionObject(m_Her, &used);
    ASSERT_EQ(used, 1);
    EXPECT_EQ(Int("mi_TransitionStartAction", 0), 24);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_UseObject));
    AI_ACTSetAction(m_Her, 24);
    // The test ends the action by hand, since only the script clock moves here and the routine
    // waits for the action to finish.
    fix::FinishAction(m_Her);
    SetClock(50.0f);
    RunAs(m_Her, Taweli_UseObject);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_WaitForObject));
    // The wait of 20 s began at 50, so at 69.9 she still waits and at 70 she goes on.
    SetClock(69.9f);
    RunAs(m_Her, Taweli_WaitForObject);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_WaitForObject));
    SetClock(70.0f);
    RunAs(m_Her, Taweli_WaitForObject);
    // The stand is at (8, 8) facing +y. She appears 2 in front of it, at (8, 10), and looks back
    // at it along -y.
    EXPECT_VEC_NEAR(Pos(m_Her), (MATH_tdst_Vector{8.0f, 10.0f, 0.0f}), 1e-4f);
    EXPECT_VEC_NEAR(Tw_st_Sight(m_Her), (MATH_tdst_Vector{0, -1, 0}), 1e-5f);
    EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), 24) << "the second use";
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_ReleaseObject));
    fix::FinishAction(m_Her);
    RunAs(m_Her, Taweli_ReleaseObject);
    EXPECT_EQ(Obj("mo_InteractionObject").Get(), nullptr);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Behaviour());

    // Farther than 2 she walks on.
    Place(m_Her, 1.5f, 5.5f);
    Obj("mo_InteractionObject") = sw;
    fn_bUseInteractionObject(m_Her, &used);
    // From x 1.5 the switch at 4.0 is 2.5 away, against 1.5 the first time. The result must be
    // written as 0, since it still holds 1 from that use.
    EXPECT_EQ(used, 0);
}

TEST_F(CompanionUse, AScriptSlotSlowsTheGameToItsPeakAndBackAndReleaseRestoresIt)
{
    MakeGrid();
    Animate(m_Her, {1, 60}, 60, 60.0f); // action 60 lasts 1 s
    OBJ_tdst_GameObject* slot = SideObject(Companion_C_SlotScript, 100);
    Obj("mo_InteractionSlots", 0) = slot;
    Int("mi_CurrentSlot") = 0;
    // The slot value is the number of the action she plays for the slot.
    Side<float>(slot, "mf_SlotValue") = 60.0f;
    Side<int32_t>(slot, "mi_TimeScaleMode") = 3;
    // Peak and end are fractions of the action's length, and the percentage is the speed at the
    // peak: with 1 s they fall at 0.5 s and 0.9 s, and the game slows to 0.2.
    Side<float>(slot, "mf_TimeScalePeak") = 0.5f;
    Side<float>(slot, "mf_TimeScaleEnd") = 0.9f;
    Side<int32_t>(slot, "mi_TimeScalePercent") = 20;
    // The factor is global to the game, so the test sets the speed it starts from.
    AI_TIMESetGlobalFactor(1.0f);
    SetClock(10.0f);
    // The first run starts the action and notes its length, from which the later runs work out how
    // far along it is.
    RunAs(m_Her, Taweli_SlotAction);
    EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), 60);
    EXPECT_FLOAT_EQ(Float("mf_SlotActionLength"), 1.0f);
    SetClock(10.5f);
    RunAs(m_Her, Taweli_SlotAction);
    EXPECT_NEAR(AI_TIMEGetGlobalFactor(), 0.2f, 1e-5f);
    SetClock(10.95f);
    RunAs(m_Her, Taweli_SlotAction);
    EXPECT_NEAR(AI_TIMEGetGlobalFactor(), 1.0f, 1e-5f) << "beyond the end the game runs at full speed";
    // The clock goes back to the peak, so the action ends from the slowed state.
    SetClock(10.5f);
    RunAs(m_Her, Taweli_SlotAction);
    fix::FinishAction(m_Her);
    RunAs(m_Her, Taweli_SlotAction);
    EXPECT_EQ(Side<int32_t>(slot, "mi_Done"), 1);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Behaviour());

    // Released mid-action, the slot leaves the game at full speed.
    Side<int32_t>(slot, "mi_Done") = 0;
    Side<float>(slot, "mf_SlotValue") = 60.0f;
    SetClock(20.0f);
    RunAs(m_Her, Taweli_SlotAction);
    SetClock(20.5f);
    RunAs(m_Her, Taweli_SlotAction);
    // At 20.5 s the slot is at its peak and the game is slowed. Removing the object now must undo
    // that, as no later run will do it for this slot.
    fn_RemovePendingInteraction(m_Her, slot);
    EXPECT_NEAR(AI_TIMEGetGlobalFactor(), 1.0f, 1e-5f);

    // A zero length divides nothing: the action counts as at its end.
    Obj("mo_InteractionSlots", 0) = slot;
    // The removal above emptied the slot and the current index, so both are filled again.
    Int("mi_CurrentSlot") = 0;
    Side<float>(slot, "mf_SlotValue") = 99.0f; // not in her kit: 0 s
    Side<int32_t>(slot, "mi_TimeScaleMode") = 1;
    SetClock(30.0f);
    RunAs(m_Her, Taweli_SlotAction);
    EXPECT_EQ(Float("mf_SlotActionLength"), 0.0f);
    // Mode 1 is still slowed at its end, so 0.2 is the expected factor here, where mode 3 is back
    // at full speed past its end.
    EXPECT_NEAR(AI_TIMEGetGlobalFactor(), 0.2f, 1e-5f);
}
} // namespace
