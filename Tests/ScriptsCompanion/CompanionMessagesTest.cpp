// Event, hurt and speech messages: the pending command flag, combat
// notices, the hero's hits and death.
#include "CompanionBench.h"

#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_msg.h"
#include "CompanionProcs.h"

namespace
{
using CompanionMessages = CompanionTest;

// Builds a type 2 message. The braces zero every field not set here, so a processor that reads
// another value finds 0 or null. Without a second object, pst_Object is null, and the pending test
// below relies on that.
AI_tdst_Message Event(int32_t id, OBJ_tdst_GameObject* first, OBJ_tdst_GameObject* second = nullptr, int32_t param = 0)
{
    AI_tdst_Message m{};
    m.i_Type = 2;
    m.i_Id = id;
    m.pst_Sender = first;
    m.pst_Object = second;
    m.i_Param = param;
    return m;
}

// Builds a type 1 message whose id packs two numbers: the kind in the low four bits and the
// sub-kind above them. Hurt(4, 1) gives 4 | 16 = 20, the 0x14 that the model tests write out by
// hand. The kind must stay below 16, or its bits would run into the sub-kind.
AI_tdst_Message Hurt(int32_t kind, int32_t sub, OBJ_tdst_GameObject* attacker)
{
    AI_tdst_Message m{};
    m.i_Type = 1;
    m.i_Id = kind | (sub << 4);
    m.pst_Sender = attacker;
    return m;
}

TEST_F(CompanionMessages, ACommandWithParameter1000IsPendingForOneAndAHalfSeconds)
{
    MakeGrid();
    // Parameter 1000 is what marks the command as pending. The clock stands at 10 when the message
    // is handled, so the flag is due to fall at 11.5.
    AI_tdst_Message m = Event(300, m_Hero, nullptr, 1000);
    int32_t handled = 0;
    fn_ProcessEventMessages(m_Her, &handled, &m);
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(Int("mi_Flags") & Companion_C_FlagCommandPending);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), m_Hero);
    EXPECT_GT(Int("mi_PathLength"), 1);
    // The null second object only causes this report. The command still counts as handled, the
    // target is set and a way is found.
    EXPECT_TRUE(Logged("Taweli : Unknow interaction type")) << "no second object to use";

    // The flag is dropped by the look-at step that runs each frame, not by the message processor,
    // so time alone changes nothing until Taweli_LookAt runs. The limit is inclusive: still set at
    // 11.4, gone at exactly 11.5.
    SetClock(11.4f);
    RunAs(m_Her, Taweli_LookAt);
    EXPECT_TRUE(Int("mi_Flags") & Companion_C_FlagCommandPending);
    SetClock(11.5f);
    RunAs(m_Her, Taweli_LookAt);
    EXPECT_FALSE(Int("mi_Flags") & Companion_C_FlagCommandPending);
}

TEST_F(CompanionMessages, TwoCombatNoticesWithinThirtySecondsClearBoth)
{
    MakeGrid();
    // A notice needs her to have the hero as go-to target; the last part of this test removes the
    // target and gets no reaction.
    Int("mi_Flags") = Companion_C_FlagFollow;
    Obj("mo_GoToTarget") = m_Hero;
    Int("mi_VoiceList") = 2;
    int32_t handled = 0;
    AI_tdst_Message m = Event(330, m_Hero);
    SetClock(100.0f);
    fn_ProcessEventMessages(m_Her, &handled, &m);
    EXPECT_EQ(LinesOf(m_Her), (std::vector<int32_t>{13}));
    // A first notice writes its time into both fields, so the pair is never half filled.
    EXPECT_EQ(Float("mt_CombatNoticeLast"), 100.0f);
    EXPECT_EQ(Float("mt_CombatNoticePrev"), 100.0f);

    SetClock(110.0f);
    fn_ProcessEventMessages(m_Her, &handled, &m);
    // 110 is 10 s after 100, inside the thirty seconds, so the pair falls back to 0 and no line is
    // spoken. mt_LastCombatNotice is a separate field that keeps the time of this notice even
    // though the pair is cleared.
    EXPECT_EQ(Float("mt_CombatNoticeLast"), 0.0f);
    EXPECT_EQ(Float("mt_CombatNoticePrev"), 0.0f);
    EXPECT_EQ(Float("mt_LastCombatNotice"), 110.0f);
    EXPECT_EQ(LinesOf(m_Her).size(), 1u);

    // Only one second later, yet she speaks: with the pair at 0 this notice counts as a first one
    // again and stores 111.
    SetClock(111.0f);
    fn_ProcessEventMessages(m_Her, &handled, &m);
    EXPECT_EQ(LinesOf(m_Her).size(), 2u) << "answered again";

    // Not following the hero: no notice at all.
    Obj("mo_GoToTarget") = nullptr;
    SetClock(200.0f);
    fn_ProcessEventMessages(m_Her, &handled, &m);
    // The time still reads 111 and not 200, which shows that the notice was dropped before any
    // time was stored.
    EXPECT_EQ(Float("mt_CombatNoticeLast"), 111.0f);
}

TEST_F(CompanionMessages, TheThirdHeroHitTurnsHerOnHimAndCloseHitsGiveOnePainLine)
{
    MakeGrid();
    int32_t handled = 0;
    AI_tdst_Message hit = Hurt(4, 1, m_Hero);
    const auto painLines = [&]
    {
        int32_t n = 0;
        for (int32_t line : LinesOf(m_Her))
            n += line >= 18 && line <= 21;
        return n;
    };
    Taweli::ProcessHurtMessages(m_Her, &handled, &hit);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(Float("mf_AlertTime"), 1.0f);
    // 1.5 s after the first hit at 10: the hit counts and costs life, but no second pain line
    // follows.
    SetClock(11.5f);
    Taweli::ProcessHurtMessages(m_Her, &handled, &hit);
    EXPECT_EQ(painLines(), 1) << "two hits within 2 s";
    EXPECT_NE(Int("mi_BehaviourClass"), Companion_C_ClassCombat);

    // A hit from an object other than the hero costs a life point like the rest, but leaves the
    // hero's count at 2, so she is not yet turned against him.
    AI_tdst_Message enemy = Hurt(6, 1, m_Bench->Plain(0));
    Taweli::ProcessHurtMessages(m_Her, &handled, &enemy);
    EXPECT_EQ(Int("mi_HeroHitCount"), 2) << "enemies do not count";

    // Four seconds after the first pain line, so a new one may be spoken. This is the hero's third
    // hit, and it sets target, class and track 2 together.
    SetClock(14.0f);
    Taweli::ProcessHurtMessages(m_Her, &handled, &hit);
    EXPECT_EQ(Int("mi_HeroHitCount"), 3);
    EXPECT_EQ(Obj("mo_CombatTarget").Get(), m_Hero);
    EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassCombat);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_Combat));
    EXPECT_EQ(painLines(), 2);
    // One point per hit, whoever struck: 5 - 4 = 1.
    EXPECT_EQ(Int("mi_LifePoints"), 1) << "every one of the four hits was taken";
}

TEST_F(CompanionMessages, AfterDeathNothingChanges)
{
    MakeGrid();
    fn_Die(m_Her, -1);
    ASSERT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassDead);
    // Three different ids, 20, 193 and 33. The last is the lethal turn of the next test, which
    // would set the transition flag if she were alive. Each is still reported as handled, so a
    // dead companion uses up hurt messages without acting on them.
    for (AI_tdst_Message m : {Hurt(4, 1, m_Hero), Hurt(1, 12, m_Hero), Hurt(1, 2, m_Hero)})
    {
        int32_t handled = 0;
        Taweli::ProcessHurtMessages(m_Her, &handled, &m);
        EXPECT_EQ(handled, 1);
    }
    EXPECT_EQ(Int("mi_HeroHitCount"), 0);
    EXPECT_EQ(Float("mf_AlertTime"), 0.0f);
    EXPECT_TRUE(Calls("fn_ReactToHit").empty());
    EXPECT_FALSE(Int("mi_Flags") & Companion_C_FlagTransition);

    // She died at 10 and the dead state lasts five seconds: at 14.9 it still holds track 2, at
    // 15.0 it empties it.
    SetClock(14.9f);
    RunAs(m_Her, Taweli_Dead);
    EXPECT_EQ(Track(m_Her, 2), AI_pst_FunctionOfKey(Companion_C_Key_Taweli_Dead));
    SetClock(15.0f);
    RunAs(m_Her, Taweli_Dead);
    EXPECT_EQ(Track(m_Her, 2), nullptr) << "the death menu opened and the state ended";
}

TEST_F(CompanionMessages, ALethalTurnFacesThePointTheMessageGives)
{
    MakeGrid();
    AI_tdst_Message m = Hurt(1, 2, m_Hero);
    // A non-zero f_ValueA selects the vector in the message as the point to face; with 0, further
    // down, the sender's position is used.
    m.f_ValueA = 2000.0f;
    m.st_VectorA = {7, 8, 9};
    // Starts at 1 so that the 0 expected below must have been written by the processor: a lethal
    // turn is left unhandled, unlike the plain hits above.
    int32_t handled = 1;
    Taweli::ProcessHurtMessages(m_Her, &handled, &m);
    EXPECT_EQ(handled, 0);
    EXPECT_VEC_NEAR(Vec("mv_TransitionPos"), (MATH_tdst_Vector{7, 8, 9}), 0.0f);
    EXPECT_EQ(Int("mi_TransitionEndAction"), 126);
    EXPECT_TRUE(Int("mi_Flags") & Companion_C_FlagTransition);
    EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassDead);

    m.f_ValueA = 0.0f;
    // The first message left her in the dead class, where further hurts are ignored. Without this
    // reset the second message would change nothing and the old point would remain.
    Int("mi_BehaviourClass") = 1;
    Taweli::ProcessHurtMessages(m_Her, &handled, &m);
    // Else the attacker.
    EXPECT_VEC_NEAR(Vec("mv_TransitionPos"), Pos(m_Hero), 0.0f);
}

TEST_F(CompanionMessages, AGrabHoldsHerOnlyWithTheStrikeWaitingToo)
{
    MakeGrid();
    int32_t handled = 0;
    AI_tdst_Message hold{};
    hold.i_Type = 7;
    hold.i_Id = 2;
    fn_ProcessStateMessages(m_Her, &handled, &hold);
    EXPECT_EQ(Int("mi_HoldCount"), 1);
    EXPECT_EQ(Int("mi_BehaviourClass"), 1) << "alone it only counts";

    // Leaves a type 7 message with id 8 waiting in her box. The next hold looks for it there; it
    // is not passed to the processor directly.
    AI_MSGSendTypeId(m_Her, 7, 8);
    fn_ProcessStateMessages(m_Her, &handled, &hold);
    // The count rises on both holds, whether or not she ends up held. Only the class and the
    // sub-state depend on the waiting message.
    EXPECT_EQ(Int("mi_HoldCount"), 2);
    EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassHeld);
    EXPECT_EQ(Int("mi_SubState"), 6000);
}
} // namespace
