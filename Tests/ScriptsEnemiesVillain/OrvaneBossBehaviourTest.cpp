// The dispatcher: orders and reports move the copy from state to state.
#include "VillainBench.h"

namespace
{
class OrvaneBossBehaviour : public VillainBench
{
protected:
    // A copy in the behaviour, running its state, the hero at the distance
    // (metres along x).
    OBJ_tdst_GameObject* In(int32_t behaviour, float distance)
    {
        Place(m_Hero, {distance, 0, 0});
        OBJ_tdst_GameObject* c = Copy();
        // Written straight into the field, so a test can begin in any state without the messages
        // that lead there.
        Int(c, "mi_Behaviour") = behaviour;
        Int(c, "mb_Reactive") = 0; // no reaction interrupts
        // Recent on the bench's clock, which the wait test below shows to stand between 100 and
        // 101. Tests that want a reaction set this back to 0.
        Float(c, "mf_ReactTime") = 99.0f;
        return c;
    }
    // One call stands for one frame of the dispatcher, which handles at most one of the two kept
    // messages.
    static void Dispatch(OBJ_tdst_GameObject* c) { Run(c, st_OrvaneBoss_Dispatcher); }
};

TEST_F(OrvaneBossBehaviour, ReportsLeadToTheNextState)
{
    struct Case
    {
        int32_t behaviour, type, id;
        float distance;
        int32_t heroAction;
        int32_t next;
        uint32_t state;
    };
    // One report can lead to different states. After a close attack (1), 100003 leads to Hold, but
    // to Strafe when the hero's action is 230. After a taunt (4) it leads to Hold at 2 m and to
    // GuardWait at 3 m. The first row has type 0: no report is sent, and behaviour 0 moves on by
    // itself.
    const Case cases[] = {
        {0, 0, 0, 5.0f, 0, 13, Villain_C_Key_st_OrvaneBoss_Approach},
        {1, 10002, 100003, 2.0f, 0, 16, Villain_C_Key_st_OrvaneBoss_Hold},
        {1, 10002, 100003, 2.0f, 230, 12, Villain_C_Key_st_OrvaneBoss_Strafe},
        {1, 10002, 100001, 2.0f, 0, 13, Villain_C_Key_st_OrvaneBoss_Approach},
        {1, 10006, 100005, 2.0f, 0, 4, Villain_C_Key_st_OrvaneBoss_Taunt},
        {4, 10002, 100003, 2.0f, 0, 16, Villain_C_Key_st_OrvaneBoss_Hold},
        {4, 10002, 100003, 3.0f, 0, 11, Villain_C_Key_st_OrvaneBoss_GuardWait},
        {8, 10005, 100005, 2.0f, 0, 3, Villain_C_Key_st_OrvaneBoss_WeaponOffWait},
        {11, 10002, 100009, 1.0f, 0, 14, Villain_C_Key_st_OrvaneBoss_Navigate},
        {12, 10002, 100003, 2.0f, 0, 11, Villain_C_Key_st_OrvaneBoss_GuardWait},
        {13, 10004, 100004, 5.0f, 0, 14, Villain_C_Key_st_OrvaneBoss_Navigate},
        {13, 10002, 100003, 2.0f, 0, 1, Villain_C_Key_st_OrvaneBoss_CloseAttack},
        {14, 10001, 100002, 5.0f, 0, 14, Villain_C_Key_st_OrvaneBoss_Navigate},
        {16, 10007, 100006, 2.0f, 0, 13, Villain_C_Key_st_OrvaneBoss_Approach},
        {16, 10007, 100008, 2.0f, 0, 12, Villain_C_Key_st_OrvaneBoss_Strafe},
    };
    for (const Case& k : cases)
    {
        OBJ_tdst_GameObject* c = In(k.behaviour, k.distance);
        g_Villain.HeroAction = k.heroAction;
        // The bench's value and the copy's own field are kept equal, so the row holds whichever of
        // them is read.
        Int(c, "mi_HeroAction") = k.heroAction;
        // Any step but 1 will do: the reset then shows, even in the row where Navigate follows
        // Navigate.
        Int(c, "mi_Step") = 4;
        if (k.type)
            Report(c, k.type, k.id);
        Dispatch(c);
        EXPECT_EQ(Int(c, "mi_Behaviour"), k.next) << k.behaviour << " " << k.id;
        EXPECT_EQ(Track(c, 3), Fn(k.state)) << k.behaviour << " " << k.id;
        EXPECT_EQ(Int(c, "mi_Step"), 1) << "the new state starts at its first step";
        EXPECT_EQ(Int(c, "mb_SelfMessage"), 0);
    }
}

TEST_F(OrvaneBossBehaviour, OrdersByDistanceAndDroppedWhileApproaching)
{
    struct Case
    {
        int32_t behaviour;
        float distance;
        int32_t next;
    };
    // Limits (squared): 15 in guard, 16 strafing, 14 holding.
    const Case cases[] = {{11, 3.8f, 1}, {11, 3.9f, 13}, {12, 3.95f, 1}, {16, 3.7f, 1}, {16, 3.75f, 13},
                          {13, 1.0f, 13}, {14, 1.0f, 14}};
    // Squared, 3.8 m is 14.44 and within 15, while 3.9 m is 15.21 and too far, so the copy
    // approaches (13) instead of attacking (1). For holding, 3.7 m gives 13.69 and 3.75 m gives
    // 14.06 around the limit of 14.
    for (const Case& k : cases)
    {
        OBJ_tdst_GameObject* c = In(k.behaviour, k.distance);
        Order(c);
        Dispatch(c);
        EXPECT_EQ(Int(c, "mi_Behaviour"), k.next) << k.behaviour << " at " << k.distance;
        // The order is used up even where it changes nothing, as in 13 and 14.
        EXPECT_EQ(Int(c, "mb_ManagerMessage"), 0);
    }
}

TEST_F(OrvaneBossBehaviour, ManagerMessageFirstTheReportOnTheNextFrame)
{
    // 5 m is 25 squared, beyond the 14 for holding, so the order leads to the approach.
    OBJ_tdst_GameObject* c = In(16, 5.0f);
    Order(c);
    Report(c, 10007, 100007);
    Dispatch(c);
    EXPECT_EQ(Int(c, "mi_Behaviour"), 13);
    EXPECT_EQ(Int(c, "mb_SelfMessage"), 1);
    Dispatch(c); // the approach does not answer 10007: dropped
    EXPECT_EQ(Int(c, "mi_Behaviour"), 13);
    EXPECT_EQ(Int(c, "mb_SelfMessage"), 0);
}

TEST_F(OrvaneBossBehaviour, DeadHeroStopsTheCopyForGood)
{
    OBJ_tdst_GameObject* c = In(1, 2.0f);
    Int(c, "mb_HeroDead") = 1;
    // With a living hero this report would lead from 1 to Hold (16); mb_HeroDead goes before it.
    Report(c, 10002, 100003);
    Dispatch(c);
    EXPECT_EQ(Int(c, "mi_Behaviour"), 18);
    Run(c, st_OrvaneBoss_Stop);
    EXPECT_EQ(LastAction(c), 2);
    Order(c);
    Report(c, 10007, 100007);
    // Two runs, so that both the order and the report get their turn and neither wakes the copy.
    Dispatch(c);
    Dispatch(c);
    EXPECT_EQ(Int(c, "mi_Behaviour"), 18);
}

TEST_F(OrvaneBossBehaviour, NoPathStopsTheDispatcherWithItsLine)
{
    OBJ_tdst_GameObject* c = In(14, 5.0f);
    // Dispatch calls the state directly, so the track is filled by hand here. Finding it empty
    // afterwards shows that the dispatcher stopped itself.
    fix::ScriptBench::SetTrack(c, 2, Villain_C_Key_st_OrvaneBoss_Dispatcher);
    Report(c, 10000, 100000);
    Dispatch(c);
    EXPECT_EQ(Track(c, 2), nullptr);
    EXPECT_EQ(LastAction(c), 2);
    EXPECT_TRUE(Logged("Orvane_Boss : bhv_Nav_To_Attack_Close : Can't find path to destination."));
}

TEST_F(OrvaneBossBehaviour, WaitRunOutOrdersTheCopyItself)
{
    OBJ_tdst_GameObject* c = In(11, 2.0f);
    // The wait ends at start plus duration: 98 + 3 = 101 is still to come, 98 + 2 = 100 is
    // reached.
    Float(c, "mf_WaitStart") = 98.0f;
    Float(c, "mf_WaitDuration") = 3.0f;
    fnv_Boss_Wait_Timer(c);
    EXPECT_EQ(Int(c, "mb_ManagerMessage"), 0);
    Float(c, "mf_WaitDuration") = 2.0f;
    fnv_Boss_Wait_Timer(c);
    ASSERT_EQ(Int(c, "mb_ManagerMessage"), 1);
    EXPECT_EQ(static_cast<OBJ_tdst_GameObject*>(Msg(c, "mst_ManagerMessage").pst_Sender), c);
    Dispatch(c);
    // The copy's own order counts like the manager's: 2 m is 4 squared, within the guard limit of
    // 15, so it attacks.
    EXPECT_EQ(Int(c, "mi_Behaviour"), 1);
}

// Reactions to the hero's attacks.
TEST_F(OrvaneBossBehaviour, DodgeNeedsAShortRunAndItsChance)
{
    struct Case
    {
        int32_t run, roll, behaviour;
    };
    // Chance 40: a dodge (counter attack, behaviour 5) needs a run below 2
    // and a roll below 40; otherwise the copy guards (11).
    const Case cases[] = {{0, 39, 5}, {1, 0, 5}, {2, 0, 11}, {0, 40, 11}};
    for (const Case& k : cases)
    {
        OBJ_tdst_GameObject* c = In(13, 2.0f);
        Float(c, "mf_ReactTime") = 0.0f; // reactions allowed again
        Int(c, "mb_MayReact") = 1;
        Int(c, "mi_Interaction") = 2;
        Int(c, "mi_CounterChance") = 40;
        Int(c, "mi_CounterCount") = k.run;
        // The roll is fixed in advance. A run of 2 fails even with roll 0, and roll 40 fails
        // because it must be below 40.
        g_Villain.Rolls = {k.roll};
        int32_t changed = 0;
        // Called directly, the choice is made although In() left mb_Reactive at 0.
        fni_Choose_Reaction(c, &changed);
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(Int(c, "mi_Behaviour"), k.behaviour) << k.run << " " << k.roll;
    }
}

TEST_F(OrvaneBossBehaviour, NoReactionFarAwayOrWhileStaggered)
{
    // Each pass has a single obstacle: first 3 m without stagger, then 1 m while staggered.
    for (const bool far : {true, false})
    {
        OBJ_tdst_GameObject* c = In(13, far ? 3.0f : 1.0f);
        Float(c, "mf_ReactTime") = 0.0f;
        Int(c, "mb_MayReact") = 1;
        Int(c, "mi_Interaction") = 4;
        Int(c, "mb_Staggered") = far ? 0 : 1;
        int32_t changed = 0;
        fni_Choose_Reaction(c, &changed);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(Int(c, "mi_Behaviour"), 13);
    }
}
} // namespace
