// The short behaviour states: recoil, fall, death, teleport, stagger and
// the return from a dissolve.
#include "SornManIIIBench.h"

namespace
{
// Drives one behaviour state at a time through Run and checks what it leaves behind: script
// variables read by name, the combat actions set, the requests sent and the history cuts. The
// actor made in SetUp serves the tests that follow a single SornMan. The tests that loop over rows
// or need a second case reset the world and make a new actor, so that no record carries over.
// Times are stamps compared with a clock set by hand, counted from about 100 s, so a stamp and the
// clock must be changed together.
class SornManStates : public SornManIII
{
protected:
    void SetUp() override
    {
        SornManIII::SetUp();
        m_Sm = SornMan();
    }
    OBJ_tdst_GameObject* m_Sm = nullptr;
};

TEST_F(SornManStates, ARecoilOfId121GoesOnToTheLyingBehaviour)
{
    Int(m_Sm, "mi_CurrentAction") = 121;
    Run(m_Sm, st_SornMan_Recoil);
    EXPECT_TRUE(W().ById.empty()) << "still running";
    EXPECT_EQ(Int(m_Sm, "mb_StateDone"), 0);
    // The first run must only wait. Marking the action done lets the second run ask for 88 by id,
    // and the single entry shows that the waiting run queued nothing.
    W().Done[m_Sm] = true;
    Run(m_Sm, st_SornMan_Recoil);
    ASSERT_EQ(W().ById.size(), 1u);
    EXPECT_EQ(W().ById[0], 88);

    // Id 128 holds the behaviour for 1.25 s after the reaction.
    W().Done[m_Sm] = false;
    Int(m_Sm, "mi_CurrentAction") = 128;
    // Done is false again, so time alone ends the state. From 99 to 100.25 is exactly 1.25 s, and
    // both values are exact in a float, so the test sits on the limit and expects it to count as
    // passed. The stamp returns to 0 at the end.
    Float(m_Sm, "mf_ReactionTime") = 99.0f;
    Run(m_Sm, st_SornMan_Recoil);
    EXPECT_EQ(Int(m_Sm, "mb_StateDone"), 0);
    SetClock(100.25f, 1.0f / 60.0f);
    Run(m_Sm, st_SornMan_Recoil);
    EXPECT_EQ(Int(m_Sm, "mb_StateDone"), 1);
    EXPECT_EQ(Float(m_Sm, "mf_ReactionTime"), 0.0f);
}

TEST_F(SornManStates, ALandingIsJudgedByTheDropFromTheFallsStart)
{
    struct Case
    {
        float Drop;
        int32_t Action;  // set by the landing, 0 none
        bool Dead;
    };
    // The drop is the start height minus the height of an actor standing at 0. A drop of 0.5 gives
    // landing action 43, 6.0 kills and 0.1 does nothing. The limits lie somewhere between these
    // rows and are not pinned down here.
    for (const Case& c : {Case{0.5f, 43, false}, Case{6.0f, 0, true}, Case{0.1f, 0, false}})
    {
        SornManWorld::Reset();
        OBJ_tdst_GameObject* sm = SornMan();
        // Life and guard start above 0, so finding both at 0 afterwards is the work of the
        // landing.
        Int(sm, "mi_LifePoints") = 5;
        Int(sm, "mi_GuardPoints") = 2;
        W().Action[sm] = 7;
        Vec(sm, "mv_BehaviorStartPos") = {0, 0, c.Drop};
        Float(sm, "mf_GroundTime") = 100.0f;
        Run(sm, st_SornMan_Fall);
        if (c.Action)
        {
            ASSERT_EQ(W().CombatActions.size(), 1u) << c.Drop;
            EXPECT_EQ(W().CombatActions[0].second, c.Action) << c.Drop;
        }
        else
        {
            EXPECT_TRUE(W().CombatActions.empty()) << c.Drop;
        }
        EXPECT_EQ(Int(sm, "mi_LifePoints") == 0 && Int(sm, "mi_GuardPoints") == 0, c.Dead) << c.Drop;
        EXPECT_EQ(W().Requests.size(), c.Dead ? 1u : 0u) << c.Drop;
        if (c.Dead)
        {
            // A deadly landing sends 43 as a request, while the 0.5 drop sets 43 as a combat
            // action. The two lists are therefore checked apart.
            EXPECT_EQ(W().Requests[0], (std::vector<int32_t>{43, 0, 1}));
        }
    }
}

TEST_F(SornManStates, DeathWithSubState8RequestsThePerformanceOnceTheHistoryIsCut)
{
    // The action counts as done from the start, so it is not what holds the request back in the
    // first run. That run clears the status bits, and the second one sends request 90 and marks
    // the SornMan dead.
    W().Done[m_Sm] = true;
    Int(m_Sm, "mi_SubState") = 8;
    Int(m_Sm, "mi_StatusFlags") = 0x10000;
    Run(m_Sm, st_SornMan_Death);
    EXPECT_TRUE(W().Requests.empty());
    EXPECT_EQ(Int(m_Sm, "mi_StatusFlags"), 0) << "the reaction bits go first";
    Run(m_Sm, st_SornMan_Death);
    ASSERT_EQ(W().Requests.size(), 1u);
    EXPECT_EQ(W().Requests[0], (std::vector<int32_t>{90, 0, 1}));
    EXPECT_EQ(Int(m_Sm, "mb_Dead"), 1);
    // This must stop the test when nothing was cut, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(W().RewindCuts.empty());
    EXPECT_EQ(W().RewindCuts.back(), 2.0f) << "seconds, not a flag word";

    // Down (0x40000) and within 25 s: nothing is cut.
    SornManWorld::Reset();
    OBJ_tdst_GameObject* down = SornMan();
    Int(down, "mi_StatusFlags") = 0x40000;
    // With the clock at 100 this death is 10 s old, well inside the 25 s.
    Float(down, "mf_DeathTime") = 90.0f;
    W().Done[down] = true;
    Run(down, st_SornMan_Death);
    EXPECT_TRUE(W().RewindCuts.empty());
    EXPECT_EQ(Int(down, "mb_Dead"), 0);
}

TEST_F(SornManStates, ATeleportStaysHiddenByTheTargetsDistance)
{
    const struct
    {
        float Distance, Hidden;
    } table[] = {{8.0f, 0.375f}, {15.5f, 0.75f}, {40.0f, 0.75f}, {0.5f, 0.0f}, {0.2f, 0.0f}};
    for (const auto& row : table)
    {
        SornManWorld::Reset();
        OBJ_tdst_GameObject* sm = SornMan();
        Int(sm, "mb_WeaponsSpawned") = 1;
        Int(sm, "mi_Presence") = 2;
        Float(sm, "mf_TargetDistance") = row.Distance;
        W().Action[sm] = 94;
        W().Item[sm] = 2;
        Run(sm, st_SornMan_Teleport);
        EXPECT_EQ(Int(sm, "mi_Presence"), 8) << row.Distance;
        // The presence moves one step per run, 2 to 8 and then 8 to 10, so the hidden time is read
        // after the second run.
        Run(sm, st_SornMan_Teleport);
        EXPECT_EQ(Int(sm, "mi_Presence"), 10) << row.Distance;
        EXPECT_NEAR(Float(sm, "mf_StanceSwitchTime"), row.Hidden, 1e-6f) << row.Distance;
    }
    // Still hidden until that time has passed.
    SetClock(100.3f, 1.0f / 60.0f);
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mb_WeaponsSpawned") = 1;
    Int(sm, "mi_Presence") = 10;
    Float(sm, "mf_TeleportRequestTime") = 100.0f;
    // At 100.3 only 0.3 s of the 0.375 s have gone, so the presence has to stay at 10.
    Float(sm, "mf_StanceSwitchTime") = 0.375f;
    W().Action[sm] = 94;
    W().Item[sm] = 2;
    Run(sm, st_SornMan_Teleport);
    EXPECT_EQ(Int(sm, "mi_Presence"), 10);
}

TEST_F(SornManStates, ALyingStaggerStartsTheGhostTwoSecondsBeforeGettingUp)
{
    for (const int32_t down : {0, 0x40000})
    {
        SornManWorld::Reset();
        OBJ_tdst_GameObject* sm = SornMan();
        Int(sm, "mi_StatusFlags") = down;
        // Lying starts at 100 and lasts 7 s, which puts getting up at 107 and the ghost at 107 - 2
        // = 105. The runs at 104.9 and 105.0 stand on either side of the ghost's start.
        Float(sm, "mf_StaggerLieTime") = 7.0f;
        Float(sm, "mf_DeathTime") = 100.0f;
        W().Action[sm] = 88;
        SetClock(104.9f, 1.0f / 60.0f);
        Run(sm, st_SornMan_Stagger);
        EXPECT_EQ(Int(sm, "mb_GhostActive"), 0) << down;
        SetClock(105.0f, 1.0f / 60.0f);
        Run(sm, st_SornMan_Stagger);
        EXPECT_EQ(Int(sm, "mb_GhostActive"), 1) << down;
        EXPECT_TRUE(W().Requests.empty()) << down;
        SetClock(107.0f, 1.0f / 60.0f);
        Run(sm, st_SornMan_Stagger);
        // Flag 0x40000 holds back only the request to get up; the ghost has started in both rows.
        if (down)
        {
            EXPECT_TRUE(W().Requests.empty()) << "stays down";
        }
        else
        {
            ASSERT_EQ(W().Requests.size(), 1u);
            EXPECT_EQ(W().Requests[0], (std::vector<int32_t>{44, 0, 1}));
        }
    }
    // Puts the clock back from 107 to the base that the stamps in these tests count from.
    SetClock(100.0f, 1.0f / 60.0f);
}

TEST_F(SornManStates, BackFromADissolveWithHalfItsLife)
{
    Int(m_Sm, "mi_MaxLifePoints") = 15;
    Int(m_Sm, "mi_MaxGuardPoints") = 4;
    Int(m_Sm, "mi_SubState") = 3;
    W().Done[m_Sm] = true;
    Run(m_Sm, st_SornMan_Dissolve);
    // Half of 15 is rounded down to 7, while the guard points come back in full.
    EXPECT_EQ(Int(m_Sm, "mi_LifePoints"), 7);
    EXPECT_EQ(Int(m_Sm, "mi_GuardPoints"), 4);
    EXPECT_EQ(Int(m_Sm, "mi_SubState"), 0);
    EXPECT_EQ(Int(m_Sm, "mb_StateDone"), 1);
    ASSERT_EQ(W().Requests.size(), 1u);
    EXPECT_EQ(W().Requests[0], (std::vector<int32_t>{16, 0, 1}));
}
} // namespace
