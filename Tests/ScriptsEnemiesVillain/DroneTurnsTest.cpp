// The drone manager's attack turns: copies round the hero strike one at a
// time, the turn going round the list.
#include "VillainBench.h"

namespace
{
class DroneTurns : public VillainBench
{
protected:
    void SetUp() override
    {
        VillainBench::SetUp();
        m_Manager = Manager();
        MObj(m_Manager, "mo_Target") = m_Hero;
    }
    // A copy listed with the manager, waiting in the behaviour.
    OBJ_tdst_GameObject* Listed(MATH_tdst_Vector at, int32_t behaviour)
    {
        OBJ_tdst_GameObject* c = Copy(at, m_Manager);
        AI_MSGAddMessageBox(c);
        fnv_Register_Drone(m_Manager, c);
        Int(c, "mi_Behaviour") = behaviour;
        return c;
    }
    void Coordinate(float now)
    {
        SetClock(now, 1.0f / 60.0f);
        Run(m_Manager, Orvane_Combat_Manager_Coordinate);
    }
    // Whether the manager's order waits in the copy's message box.
    static bool Ordered(OBJ_tdst_GameObject* c)
    {
        bool ordered = false;
        while (AI_MSGGetCount(c) > 0)
        {
            const AI_tdst_Message m = *AI_MSGPop(c);
            ordered |= m.i_Type == 500000 && m.i_Id == 500000;
        }
        return ordered;
    }
    OBJ_tdst_GameObject* Attacker() { return MObj(m_Manager, "mo_Attacker"); }
    OBJ_tdst_GameObject* m_Manager = nullptr;
};

TEST_F(DroneTurns, TheFirstWaitingCopyIsOrderedAndTheOthersWaitsAreHeld)
{
    OBJ_tdst_GameObject* a = Listed({2.5f, 0, 0}, 16);
    OBJ_tdst_GameObject* b = Listed({-2.5f, 0, 0}, 11);
    Float(b, "mf_WaitStart") = 90.0f;
    Coordinate(100.0f);
    EXPECT_EQ(Attacker(), a);
    EXPECT_TRUE(Ordered(a));
    EXPECT_FALSE(Ordered(b));
    EXPECT_EQ(Float(b, "mf_WaitStart"), 100.0f);

    // The order reaches the copy as its manager's and sends it to attack.
    Send(a, m_Manager, 500000, 500000);
    Run(a, st_OrvaneBoss_Messages);
    bhv_Hold(a);
    EXPECT_EQ(Int(a, "mi_Behaviour"), 1);
    EXPECT_EQ(Track(a, 3), Fn(Villain_C_Key_st_OrvaneBoss_CloseAttack));
}

TEST_F(DroneTurns, ACopyComingToItsAttackOutOfTurnIsSentBackToHold)
{
    OBJ_tdst_GameObject* a = Listed({2.5f, 0, 0}, 1);
    OBJ_tdst_GameObject* b = Listed({-2.5f, 0, 0}, 13);
    Coordinate(100.0f);
    // The first to its attack takes the free turn.
    EXPECT_EQ(Attacker(), a);
    EXPECT_EQ(Int(a, "mi_Behaviour"), 1);
    Int(b, "mi_Behaviour") = 1;
    Int(b, "mi_Step") = 2;
    Coordinate(100.1f);
    EXPECT_EQ(Attacker(), a);
    EXPECT_EQ(Int(b, "mi_Behaviour"), 16);
    EXPECT_EQ(Int(b, "mi_Step"), 1);
    EXPECT_EQ(Track(b, 3), Fn(Villain_C_Key_st_OrvaneBoss_Hold));
    EXPECT_EQ(Int(a, "mi_Behaviour"), 1);
}

TEST_F(DroneTurns, TheTurnPassesOnAfterAPauseWhenItsAttackEndsItLapsesOrItsCopyLeaves)
{
    // The turn ended at the time: the next copy waits out the pause, then
    // has its order.
    const auto passesOn = [&](OBJ_tdst_GameObject* next, float ended, const char* how)
    {
        Coordinate(ended + 0.5f);
        EXPECT_EQ(Attacker(), nullptr) << how;
        EXPECT_FALSE(Ordered(next)) << how << ": within the pause";
        Coordinate(ended + 1.1f);
        EXPECT_EQ(Attacker(), next) << how;
        EXPECT_TRUE(Ordered(next)) << how;
    };
    {
        OBJ_tdst_GameObject* a = Listed({2.5f, 0, 0}, 1);
        OBJ_tdst_GameObject* b = Listed({-2.5f, 0, 0}, 16);
        Coordinate(100.0f);
        ASSERT_EQ(Attacker(), a);
        Int(a, "mi_Behaviour") = 16;
        Coordinate(100.5f);
        passesOn(b, 100.5f, "attack over");
    }
    {
        m_Manager = Manager();
        MObj(m_Manager, "mo_Target") = m_Hero;
        OBJ_tdst_GameObject* a = Listed({2.5f, 0, 0}, 16);
        OBJ_tdst_GameObject* b = Listed({-2.5f, 0, 0}, 16);
        Coordinate(200.0f);
        ASSERT_EQ(Attacker(), a);
        EXPECT_TRUE(Ordered(a));
        Coordinate(205.9f);
        EXPECT_EQ(Attacker(), a) << "the turn lapsed early";
        Coordinate(206.1f);
        passesOn(b, 206.1f, "never attacks");
    }
    {
        m_Manager = Manager();
        MObj(m_Manager, "mo_Target") = m_Hero;
        OBJ_tdst_GameObject* a = Listed({2.5f, 0, 0}, 1);
        OBJ_tdst_GameObject* b = Listed({-2.5f, 0, 0}, 16);
        Coordinate(300.0f);
        ASSERT_EQ(Attacker(), a);
        fnv_Unregister_Drone(m_Manager, a);
        Coordinate(300.5f);
        passesOn(b, 300.5f, "leaves the list");
    }
}

// Two copies and their manager on the bench's tracks from the start of the
// fight: the copies come to the hero together, yet their attacks never
// overlap and go by turns.
TEST_F(DroneTurns, TwoCopiesFightingTheHeroAttackInTurn)
{
    OBJ_tdst_GameObject* manager = m_Bench->Object(m_NextKey++, Drone_ManagerVars,
                                                   {Villain_C_Key_Orvane_Combat_Manager_Init,
                                                    Villain_C_Key_Orvane_Combat_Manager_Update});
    std::vector<OBJ_tdst_GameObject*> copies;
    for (const MATH_tdst_Vector at : {MATH_tdst_Vector{5, 0, 0}, MATH_tdst_Vector{-5, 0, 0}})
    {
        OBJ_tdst_GameObject* c = m_Bench->Object(m_NextKey++, OrvaneBoss_Vars, {Villain_C_Key_st_OrvaneBoss_First});
        Place(c, at, {at.x > 0 ? -1.0f : 1.0f, 0, 0});
        Obj(c, "mo_Manager") = manager;
        Int(c, "mb_StartAtOnce") = 1;
        copies.push_back(c);
    }
    g_Villain.Done = true;
    float now = 100.0f;
    int both = 0;
    std::vector<OBJ_tdst_GameObject*> attacks;
    bool was[2] = {};
    for (int frame = 0; frame < 60 * 20; frame++)
    {
        now += 1.0f / 60.0f;
        SetClock(now, 1.0f / 60.0f);
        m_Bench->Frame();
        int striking = 0;
        for (size_t i = 0; i < copies.size(); i++)
        {
            const bool is = Int(copies[i], "mi_Behaviour") == 1 && Int(copies[i], "mi_Step") >= 3;
            striking += is;
            if (is && !was[i])
                attacks.push_back(copies[i]);
            was[i] = is;
        }
        both += striking > 1;
    }
    EXPECT_EQ(both, 0) << "frames with both copies striking";
    ASSERT_GE(attacks.size(), 4u);
    for (size_t i = 1; i < attacks.size(); i++)
        EXPECT_NE(attacks[i], attacks[i - 1]) << "attack " << i << " by the copy that struck last";
}
} // namespace
