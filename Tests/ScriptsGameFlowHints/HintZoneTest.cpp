// Hint zones: waiting, presence, the plain states' requests and exits, and
// the combat and rewind tutorial states.
#include "AIcompiled.h"
#include "AIinterp.h"
#include "HintKeys.h"
#include "HintsBench.h"

#include <gtest/gtest.h>

namespace
{
using hints::a;

// Runs on the hints bench with no game data: the tests set conditions through the shared answers
// and the zones' own variables, then read the request, the counters and the state left on track 0.
class HintZones : public hints::HintsTest
{
protected:
    void SetUp() override
    {
        HintsTest::SetUp();
        // This frame runs the manager, which HintsTest creates on its init state, before any test
        // adds a zone.
        Step();
    }
    // Runs the zone's running track once and reports the request it made.
    int32_t Once(OBJ_tdst_GameObject* zone)
    {
        // Cleared first, so a request left over from an earlier frame can't be taken for one made
        // by this run; -1 also means that no request was made.
        M("mi_Request") = -1;
        // The state is read before the loop because running it may change the track. Comparing
        // with the saved pointer keeps a state that was just handed over to from running in the
        // same call.
        AI_tdst_Function* state = Track(zone, 0);
        for (const SCR_tdst_Key& k : HintZone_Keys)
            if (AI_pst_FunctionOfKey(k.ul_Key) == state)
                Run(zone, k.ul_Key);
        return M("mi_Request");
    }
    AI_tdst_Function* Fn(uint32_t key) { return AI_pst_FunctionOfKey(key); }
};
} // namespace

TEST_F(HintZones, WaitingHandsOverWhenEnabledAndWithTheHeroInsideWhenPresenceIsRequired)
{
    OBJ_tdst_GameObject* off = Zone(Hint_C_Key_HintZone_Hint55, Hint_C_Key_HintZone_Hint55);
    Z(off, "mi_Enabled") = 0;
    OBJ_tdst_GameObject* present = Zone(Hint_C_Key_HintZone_Hint55, Hint_C_Key_HintZone_Hint55, true);
    OBJ_tdst_GameObject* anywhere = Zone(Hint_C_Key_HintZone_Hint55, Hint_C_Key_HintZone_Hint55);
    // A leftover value that entering the state has to wipe; the 0 expected below proves that
    // waiting clears it on the handover.
    Z(anywhere, "mi_Stage") = 7;
    Step();
    EXPECT_EQ(Track(off, 0), Fn(Hint_C_Key_HintZone_Waiting));
    EXPECT_EQ(Track(present, 0), Fn(Hint_C_Key_HintZone_Waiting)) << "hero outside";
    EXPECT_EQ(Track(anywhere, 0), Fn(Hint_C_Key_HintZone_Hint55));
    EXPECT_EQ(Z(anywhere, "mi_Stage"), 0) << "flags cleared on entry";

    // Outside, a leave state makes its request and goes back to waiting.
    EXPECT_EQ(Once(anywhere), 55);
    EXPECT_EQ(Track(anywhere, 0), Fn(Hint_C_Key_HintZone_Waiting));

    // The answer is shared by the whole bench, so from here the hero counts as inside every zone,
    // not just the one under test.
    gf::g.Contains = true;
    Step();
    EXPECT_EQ(Track(present, 0), Fn(Hint_C_Key_HintZone_Hint55));
    EXPECT_EQ(Once(present), 55);
    EXPECT_EQ(Track(present, 0), Fn(Hint_C_Key_HintZone_Hint55)) << "stays while the hero is inside";
}

TEST_F(HintZones, PlainStatesRequestOnTheirConditionAndZeroTheirCounters)
{
    gf::g.Contains = true;
    // The key's low byte becomes the text index: 0x36 is 54 in decimal, while the hint requested
    // is 36 in decimal. The two numbers look alike but are different values.
    OBJ_tdst_GameObject* mode0 = Zone(0x36, Hint_C_Key_HintZone_Hint36);
    OBJ_tdst_GameObject* class8 = Zone(0x38, Hint_C_Key_HintZone_Hint38);
    Step();
    EXPECT_EQ(Once(mode0), 36);
    // SetUp starts the counters at 3, so this 0 was written by the running state.
    EXPECT_EQ(Counter(0), 0) << "hint 0 refused while the zone runs";
    EXPECT_EQ(MT("mt_RequestText").i_Index, 0x36);

    HeroAt(HintHero_C_Class) = 7;
    HeroAt(HintHero_C_State) = 1070;
    EXPECT_EQ(Once(mode0), -1) << "mode not 0";

    // Hint 38 keeps running while the hero is in class 8, even outside.
    HeroAt(HintHero_C_Class) = 8;
    gf::g.Contains = false;
    EXPECT_EQ(Once(class8), 38);
    EXPECT_EQ(Track(class8, 0), Fn(Hint_C_Key_HintZone_Hint38));
    // Leaving class 8 while outside ends the state in that same run: no request is made and the
    // track is back on waiting.
    HeroAt(HintHero_C_Class) = 0;
    EXPECT_EQ(Once(class8), -1);
    EXPECT_EQ(Track(class8, 0), Fn(Hint_C_Key_HintZone_Waiting));
}

TEST_F(HintZones, Hint50ShowsOnceAndTheCounterClearZoneStops)
{
    gf::g.Contains = true;
    OBJ_tdst_GameObject* once = Zone(0x50, Hint_C_Key_HintZone_Hint50, true);
    Step(); // waiting hands over
    Step(); // the zone requests after the manager ran: seen the frame after
    // The request is out but the manager hasn't handled it yet, so the zone must still be enabled;
    // it is disabled only after mi_Handled becomes 50.
    EXPECT_EQ(Z(once, "mi_Enabled"), 1);
    Step();
    EXPECT_EQ(M("mi_Handled"), 50);
    EXPECT_EQ(Z(once, "mi_Enabled"), 0);
    EXPECT_EQ(Track(once, 0), Fn(Hint_C_Key_HintZone_Waiting));
    // The hero is still inside, so the cleared mi_Enabled is what keeps waiting from handing over
    // again.
    Step();
    EXPECT_EQ(Track(once, 0), Fn(Hint_C_Key_HintZone_Waiting)) << "disabled for good";

    // Two frames are needed: waiting hands over in the first and the clearing state runs in the
    // second.
    OBJ_tdst_GameObject* clear = Zone(0xeb, Hint_C_Key_HintZone_ClearCounters);
    Step();
    Step();
    for (const int32_t hint : {1, 2, 3})
        EXPECT_EQ(Counter(hint), 0) << hint;
    EXPECT_EQ(M("mi_CounterClear"), 1);
    // A null track has stopped altogether, unlike the zones above that go back to waiting and may
    // start again.
    EXPECT_EQ(Track(clear, 0), nullptr);
}

TEST_F(HintZones, Hint27WaitsForItsCounterThenRuns7To17s)
{
    Counter(27) = 0;
    OBJ_tdst_GameObject* zone = Zone(0x27, Hint_C_Key_HintZone_Hint27);
    Step();
    EXPECT_EQ(Once(zone), -1);
    EXPECT_EQ(Z(zone, "mi_Stage"), 0) << "not even the timer";
    Counter(27) = 1;
    // The first run with the counter above 0 only starts the timer. The request appears 7 s later,
    // and at 7 + 10 = 17 s the state makes none and stops its track.
    EXPECT_EQ(Once(zone), -1);
    Step(7.0f);
    EXPECT_EQ(Once(zone), 27);
    Step(10.0f);
    EXPECT_EQ(Once(zone), -1);
    EXPECT_EQ(Track(zone, 0), nullptr);
}

namespace
{
class CombatZones : public HintZones
{
protected:
    // Engaged stays 1 either way, so closing the gate rests on the combat answer and the hero's
    // flag alone.
    void Gate(bool open)
    {
        a.InCombat = open ? 1 : 0;
        a.Engaged = 1;
        HeroAt(HintHero_C_Flag108) = open ? 1 : 0;
    }
};
} // namespace

TEST_F(CombatZones, TheEnemiesRaiseBothCombatCountersByOneACall)
{
    // The two counters start at different values so that a mix-up would show: two calls give 2 + 2
    // = 4 and 5 + 2 = 7.
    At(m_Combat, hints::CombatVars, "mi_Counter804") = 2;
    At(m_Combat, hints::CombatVars, "mi_Counter1800") = 5;
    fn_IncreaseCombatCounters(m_Combat);
    fn_IncreaseCombatCounters(m_Combat);
    EXPECT_EQ(At(m_Combat, hints::CombatVars, "mi_Counter804"), 4);
    EXPECT_EQ(At(m_Combat, hints::CombatVars, "mi_Counter1800"), 7);
    // A null manager must be accepted; the check is simply that the call returns.
    fn_IncreaseCombatCounters(nullptr);
}

TEST_F(CombatZones, TheComboCounterFollows1800OneStepAFrameAndQueuesItsVoiceOnce)
{
    Counter(14) = 7;
    At(m_Combat, hints::CombatVars, "mi_Counter1800") = 5;
    OBJ_tdst_GameObject* zone = Zone(0xbd, Hint_C_Key_HintZone_ComboCounter);
    Step();
    // Counter 14 drops by one a run, 7 to 2, which is five steps for the 5 in mi_Counter1800. The
    // sixth run below must leave it at 2.
    for (int32_t i = 0; i < 5; i++)
    {
        Once(zone);
        EXPECT_EQ(Counter(14), 6 - i) << i;
    }
    Once(zone);
    EXPECT_EQ(Counter(14), 2) << "caught up";
    const auto voices = m_Bench->VoiceLines();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].Event, 0xf00b0003u);
    EXPECT_EQ(voices[0].Object, zone);
    EXPECT_NE(StateInt("mi_GameStateBits") & (1 << 19), 0);

    // A fully voiced queue or bit 19 already set: no second line.
    At(m_Combat, hints::CombatVars, "mi_Counter1800") = 8;
    Counter(14) = 3;
    // VoiceQueueEmpty is still true here, so this run exercises the bit set by the first line, not
    // the queue.
    Once(zone);
    EXPECT_EQ(m_Bench->VoiceLines().size(), 1u);
}

TEST_F(CombatZones, TwoActionsAskFor81TenSecondsAfterTheGateOpensUntilTwoStarts)
{
    OBJ_tdst_GameObject* zone = Zone(0xf4, Hint_C_Key_HintZone_TwoActions);
    Step();
    Gate(true);
    // The first run with the gate open starts the wait. At 9.9 s there is still no request, and at
    // 10.1 s hint 81 is asked for.
    EXPECT_EQ(Once(zone), -1);
    Step(9.9f);
    EXPECT_EQ(Once(zone), -1);
    Step(0.2f);
    EXPECT_EQ(Once(zone), 81);

    // Two starts of action 523 (held over frames count once each).
    for (const int32_t action : {523, 523, 0, 523, 0})
    {
        a.Action = action;
        Once(zone);
    }
    EXPECT_EQ(M("mi_Action523Starts"), 2);
    // The long step shows that the request has ended for good and isn't merely waiting on another
    // delay.
    Step(60.0f);
    EXPECT_EQ(Once(zone), -1);
}

TEST_F(CombatZones, HoldAndReleaseStopsWhenItsCounterIsAtOrBelowZero)
{
    Counter(19) = -1;
    OBJ_tdst_GameObject* zone = Zone(0xb1, Hint_C_Key_HintZone_HoldAndRelease);
    Step();
    Once(zone);
    EXPECT_EQ(Track(zone, 0), nullptr);

    Counter(19) = 2;
    // A second zone is needed because the first one's track is stopped and nothing here restarts
    // it.
    OBJ_tdst_GameObject* other = Zone(0xb1, Hint_C_Key_HintZone_HoldAndRelease);
    Step();
    Gate(true);
    EXPECT_EQ(Once(other), 79);
    a.Held = true;
    EXPECT_EQ(Once(other), 80);
    // Each pass gives one run with the release and another 5.1 s later without it, so the four
    // releases stay separate. Held is up only before the first pass; later ones report Released
    // alone.
    for (int32_t i = 0; i < 4; i++)
    {
        a.Held = false;
        a.Released = true;
        Once(other);
        a.Released = false;
        Step(5.1f);
        Once(other);
    }
    EXPECT_EQ(Track(other, 0), nullptr) << "four releases";
}

TEST_F(CombatZones, EachRewindAtTutorialValue3RaisesHint20AndShowsItsHintFor10s)
{
    StateInt("mi_Area1100CounterA") = 3;
    Counter(20) = 1;
    OBJ_tdst_GameObject* zone = Zone(0x0e, Hint_C_Key_HintZone_AroundRewinds);
    Step();
    EXPECT_EQ(Once(zone), -1) << "nothing before a rewind";
    gf::g.Rewinding = true;
    Step(0.5f);
    EXPECT_EQ(Once(zone), 67);
    EXPECT_EQ(Counter(20), 2);
    EXPECT_EQ(Once(zone), 67);
    EXPECT_EQ(Counter(20), 2) << "raised once a rewind";
    gf::g.Rewinding = false;
    Step(4.0f);
    EXPECT_EQ(Once(zone), 67);
    // The rewind was first seen in the 0.5 s frame. The hint still shows 4 s later, these steps
    // bring the time to 9 s, and the last 4 s reach 13 s, past the limit of 10.
    for (int32_t i = 0; i < 5; i++)
    {
        Step(1.0f);
        Once(zone);
    }
    Step(4.0f);
    EXPECT_EQ(Once(zone), -1) << "10 s after the rewind began";

    // The next rewind: the counter rises again, hint 67 needs it at 2.
    Counter(20) = 0;
    gf::g.Rewinding = true;
    Once(zone);
    EXPECT_EQ(Track(zone, 0), nullptr) << "counter 0 ends the state";
}

TEST_F(CombatZones, TheRewindDeathStateStopsWithoutACompanionInTheCompanionsMap)
{
    Counter(11) = 2; // the rewind tutorial values
    HeroAt(HintHero_C_Gauges) = 1;
    HeroAt(HintHero_C_Life) = 30;
    HeroAt(HintHero_C_FullTanks) = 1;
    StateInt("mi_CurrentMap") = 0x4d0006e2;
    a.InCombat = 1;
    a.Engaged = 1;
    OBJ_tdst_GameObject* zone = Zone(0x7b, Hint_C_Key_HintZone_RewindDeath);
    Step();
    Once(zone);
    EXPECT_EQ(Track(zone, 0), nullptr);

    // Dead with a full tank: hint 11 only once the recorder holds some history.
    HeroAt(HintHero_C_Life) = 0;
    // The map and the missing companion are unchanged, yet with life at 0 the state keeps running,
    // so the death case is not cut short by the stop tested above.
    OBJ_tdst_GameObject* dead = Zone(0x7b, Hint_C_Key_HintZone_RewindDeath);
    Step();
    // A fill of 0.005 is too little history and 0.5 is enough; the limit lies somewhere between.
    a.FillRatio = 0.005f;
    EXPECT_EQ(Once(dead), -1);
    a.FillRatio = 0.5f;
    EXPECT_EQ(Once(dead), 11);
}
