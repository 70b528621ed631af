// Her variables layout, initialisation and per-frame upkeep: life drain,
// regeneration and the far-from-hero flag.
#include "CompanionBench.h"

#include "AIcompiled.h"
#include "AIfunctions_msg.h"

namespace
{
// Pins byte offsets that code reading her variables depends on. Path elements are 12 bytes apart,
// so element 99 lies at 388 + 1188 = 1576; object slots take 4 bytes each, so slot 4 lies at 1692
// + 16 = 1708. A field inserted, removed or resized ahead of one of these shifts it and fails the
// case.
TEST(CompanionVars, ArraysKeepTheirHeaderWordBeforeTheElements)
{
    struct Case
    {
        const char* Name;
        uint32_t Element;
        uint32_t Offset;
    };
    for (const Case& c : {Case{"mv_Path", 0, 388}, Case{"mv_Path", 99, 388 + 99 * 12},
                          Case{"mo_InteractionSlots", 0, 1692}, Case{"mo_InteractionSlots", 4, 1708},
                          Case{"mo_SlotDefaults", 4, 1900}, Case{"mt_Message338Times", 1, 324},
                          Case{"mk_TransitionNextState", 0, 212}, Case{"mv_TransitionPos", 0, 1720},
                          Case{"mi_Flags", 0, 1640}})
    {
        char buffer[2048] = {};
        // Only the distance from the start of the buffer matters, so char is used as the type to
        // get a difference in bytes. The buffer is larger than the highest offset tested, 1900.
        const char* at = SCR_pVar<char>(buffer, SCR_Var(Companion_Vars, c.Name), c.Element);
        EXPECT_EQ(static_cast<uint32_t>(at - buffer), c.Offset) << c.Name << "[" << c.Element << "]";
    }
}

using CompanionModel = CompanionTest;

TEST_F(CompanionModel, InitMakesHerMainActorOneInFollowReadyStateWithHerSlots)
{
    MakeGrid();
    // Emptied first, so that finding her there afterwards proves that the initialisation
    // registered her.
    AI_gapst_MainActors[1] = nullptr;
    OBJ_tdst_GameObject* slots[5];
    // Five distinct objects, so a slot filled from the wrong default would show up below.
    for (uint32_t i = 0; i < 5; i++)
        Obj("mo_SlotDefaults", i) = slots[i] = SideObject(0, 0);
    // Values that differ from the expected 5 and 1, so the checks cannot pass on what was there
    // before.
    Int("mi_LifePoints") = 1;
    Int("mi_BehaviourClass") = 4;
    RunAs(m_Her, Taweli_Init);

    EXPECT_EQ(AI_gapst_MainActors[1], m_Her);
    EXPECT_EQ(Int("mi_LifePoints"), 5);
    EXPECT_EQ(Int("mi_BehaviourClass"), 1);
    EXPECT_EQ(Int("mi_SubState"), 1000);
    EXPECT_EQ(Int("mi_PathIndex"), -1);
    EXPECT_TRUE(Int("mi_Flags") & Companion_C_FlagTrace);
    EXPECT_EQ(Track(m_Her, 2), AI_pst_FunctionOfKey(Companion_C_Key_Taweli_Behaviour));
    EXPECT_EQ(Track(m_Her, 3), AI_pst_FunctionOfKey(Companion_C_Key_Taweli_LookAt));
    EXPECT_EQ(Float("mt_StartTime"), 10.0f);
    for (uint32_t i = 0; i < 5; i++)
        EXPECT_EQ(Obj("mo_InteractionSlots", i).Get(), slots[i]) << i;
    EXPECT_EQ(Calls("fn_AddActor").size(), 1u);
}

TEST_F(CompanionModel, DrainTakesAPointEveryFiveSecondsWithWarningsAndKillsBelowZero)
{
    MakeGrid();
    // The tick equals the clock, so the first point is due on this very frame. The next tick is
    // set five seconds on, at 15.
    Float("mt_DrainTick") = 10.0f;
    Float("mt_LastPainVoice") = -100.0f;
    Int("mi_VoiceList") = 3;
    RunAs(m_Her, Taweli_Main);
    EXPECT_EQ(Int("mi_LifePoints"), 4);
    EXPECT_EQ(Float("mt_DrainTick"), 15.0f);
    ASSERT_EQ(m_Bench->VoiceLines().size(), 1u);
    // The line follows the points she had before the loss: at 5 it is 34, while 4 remain
    // afterwards.
    EXPECT_EQ(m_Bench->VoiceLines()[0].Line, 34);
    EXPECT_EQ(m_Bench->VoiceLines()[0].Mode, 0);
    EXPECT_EQ(m_Bench->VoiceLines()[0].Delay, 1.0f);

    SetClock(14.9f);
    RunAs(m_Her, Taweli_Main);
    EXPECT_EQ(Int("mi_LifePoints"), 4) << "not before the tick";

    // Lines by life points: 4 gives 35, 3 and 2 give 36.
    const int32_t expected[] = {35, 36, 36};
    for (int32_t i = 0; i < 3; i++)
    {
        // Runs at 15, 20 and 25, each exactly on a tick, taking her from 4 to 3, 2 and 1. The
        // table above is again read by the points held before each loss.
        SetClock(15.0f + 5.0f * static_cast<float>(i));
        RunAs(m_Her, Taweli_Main);
        EXPECT_EQ(m_Bench->VoiceLines().back().Line, expected[i]);
    }
    EXPECT_EQ(Int("mi_LifePoints"), 1);
    // At 30 she drops from 1 to 0 and lives on; at 35 she drops to -1 and dies. Zero points alone
    // do not kill her.
    for (float t : {30.0f, 35.0f})
    {
        SetClock(t);
        RunAs(m_Her, Taweli_Main);
    }
    EXPECT_EQ(Int("mi_LifePoints"), -1);
    EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassDead);
    // Death sets the tick to -1, which ends the drain, so she does not go on losing points.
    EXPECT_EQ(Float("mt_DrainTick"), -1.0f);
    EXPECT_EQ(Track(m_Her, 2), AI_pst_FunctionOfKey(Companion_C_Key_Taweli_Dead));
}

TEST_F(CompanionModel, WithoutDrainSheRegainsAPointEveryThirtySecondsAndForgivesAHit)
{
    MakeGrid();
    Int("mi_LifePoints") = 3;
    Int("mi_HeroHitCount") = 1;
    // Regeneration is measured from the last change of life, here 0, so the first point is due at
    // exactly 30 and not at 29.9.
    Float("mt_LastLifeChange") = 0.0f;
    SetClock(29.9f);
    RunAs(m_Her, Taweli_Main);
    EXPECT_EQ(Int("mi_LifePoints"), 3);
    SetClock(30.0f);
    RunAs(m_Her, Taweli_Main);
    EXPECT_EQ(Int("mi_LifePoints"), 4);
    // The same step that gives a point takes one off the hero's hit count, so old hits stop
    // counting towards the third that turns her on him.
    EXPECT_EQ(Int("mi_HeroHitCount"), 0);
    SetClock(60.0f);
    RunAs(m_Her, Taweli_Main);
    EXPECT_EQ(Int("mi_HeroHitCount"), 0) << "never below 0";
    EXPECT_EQ(Int("mi_LifePoints"), 5);
    // Another thirty seconds have passed, so a point would be due; only the upper limit of 5 holds
    // it back.
    SetClock(90.0f);
    RunAs(m_Her, Taweli_Main);
    EXPECT_EQ(Int("mi_LifePoints"), 5) << "never above 5";
}

TEST_F(CompanionModel, FarFromHeroSetsBeyondFifteenClearsWithinTenOnlyWhileFollowing)
{
    MakeGrid();
    struct Step
    {
        float Distance;
        bool Follow;
        int32_t Far;
    };
    // The steps build on each other, since the flag is carried from one to the next. 12 appears
    // twice for that reason: after 16 it keeps 1, after 9 it keeps 0. The gap between 10 and 15
    // keeps the flag from flipping back and forth when she hovers around one distance.
    for (const Step& s : {Step{14.0f, true, 0}, Step{16.0f, true, 1}, Step{12.0f, true, 1}, Step{9.0f, true, 0},
                          Step{12.0f, true, 0}, Step{16.0f, false, 0}})
    {
        Int("mi_Flags") = s.Follow ? Companion_C_FlagFollow : 0;
        // She stands at (2.5, 5.5), so adding the distance to x alone gives exactly that distance
        // between them.
        Place(m_Hero, 2.5f + s.Distance, 5.5f);
        RunAs(m_Her, Taweli_Main);
        EXPECT_EQ(Int("mi_FarFromHero"), s.Far) << s.Distance << " follow " << s.Follow;
    }
}

TEST_F(CompanionModel, MessagesGoToTheirProcessorsByType)
{
    MakeGrid();
    // Being dead makes the order visible. Her class returns to 1 through the appear message, and
    // only a living companion counts hits.
    Int("mi_BehaviourClass") = Companion_C_ClassDead;
    AI_tdst_Message appear{};
    appear.i_Type = 2;
    appear.i_Id = 110;
    appear.pst_Sender = m_Hero;
    AI_tdst_Message hit = appear;
    hit.i_Type = 1;
    hit.i_Id = 0x14;
    AI_MSGSend(m_Her, &appear);
    // Sent after the appear message but processed before it. Were the order of sending kept, she
    // would already be alive and the hit would raise the count to 1.
    AI_MSGSend(m_Her, &hit);
    RunAs(m_Her, Taweli_Main);
    EXPECT_EQ(Int("mi_BehaviourClass"), 1) << "the appear message reset her";
    EXPECT_EQ(Int("mi_HeroHitCount"), 0) << "the hurt came first, while she was dead";
    EXPECT_EQ(fix::ScriptBench::Messages(m_Her).size(), 0u);
}
} // namespace
