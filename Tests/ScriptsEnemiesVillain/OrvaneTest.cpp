// The villain: his blows, his commands and copies, the encounter's phases,
// his effects and the glider's messages.
#include "EnemyModels.h"
#include "SornFlyerVars.h"
#include "VillainBench.h"

#include <cmath>

namespace
{
// Drives the villain's routines directly and reads back his variables, his tracks and what the
// doubles recorded in g_Villain. SetUp leaves him at the origin, looking along +y and vulnerable,
// so a test sets only what differs from that. Blow and Command hand a message straight to the hit
// and command handlers, while Run executes a state routine once as the villain's own, so the test
// decides how many steps pass. Time changes through SetClock and animations end when
// g_Villain.Done is set; neither happens by itself between two runs.
class OrvaneFixture : public VillainBench
{
protected:
    void SetUp() override
    {
        // The base must go first: it creates the bench and the hero, and Orvane() stores that hero
        // in the villain's mo_Hero.
        VillainBench::SetUp();
        m_Orvane = Orvane();
        Place(m_Orvane, {0, 0, 0});
        // The stored sight is a variable apart from the object's own orientation. No state has run
        // to fill it, so it is set by hand to the same +y that Place gives by default.
        V<MATH_tdst_Vector>(m_Orvane, Orvane_Vars, "mv_Sight") = {0, 1, 0};
        OInt(m_Orvane, "mb_Vulnerable") = 1;
    }
    // The hero is moved first because the message carries him as its sender, so his position is
    // where the blow comes from. The handler's answer is passed on: 1 for a blow that strikes, 2
    // for one that is blocked.
    int32_t Blow(MATH_tdst_Vector from, int32_t side = 0)
    {
        Place(m_Hero, from);
        AI_tdst_Message m{};
        m.pst_Sender = m_Hero;
        // The shift binds tighter than the or, so the side lands in bit 12 and up: side 0 gives 4,
        // side 1 gives 4096 + 4 = 4100.
        m.i_Id = 4 | side << 12;
        m.i_Type = 1;
        return fn_OrvaneProcessHit(m_Orvane, &m);
    }
    void Command(int32_t param)
    {
        AI_tdst_Message m{};
        m.i_Type = 2;
        m.i_Id = 1;
        m.i_Param = param;
        // Starts at 1 so that the 0 expected below must have been written by the handler.
        int32_t answer = 1;
        fn_OrvaneProcessCommand(m_Orvane, &answer, &m);
        EXPECT_EQ(answer, 0);
    }
    // Gives the line numbers in the order they were recorded, and checks on the way that each came
    // from the villain's own voice list.
    std::vector<int32_t> Lines() const
    {
        std::vector<int32_t> lines;
        for (const fix::VoiceLine& l : m_Bench->VoiceLines())
        {
            EXPECT_EQ(l.Bank, static_cast<int32_t>(Villain_C_VoiceList));
            lines.push_back(l.Line);
        }
        return lines;
    }
    OBJ_tdst_GameObject* m_Orvane = nullptr;
};
using OrvaneEncounter = OrvaneFixture;

// Interaction 6 serves as the probe for the talk: it answers 0 before the third blow and 1 once
// action 8 is current.
TEST_F(OrvaneEncounter, ThirdBlowOpensTheTalkAndTheFourthTakesThePad)
{
    EXPECT_EQ(fni_Action_ActionInterraction(m_Orvane, 6), 0);
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(Blow({0, 2, 0}), 1);
    EXPECT_EQ(fni_GetCurrentAction(m_Orvane), 0);
    Blow({0, 2, 0});
    EXPECT_EQ(fni_GetCurrentAction(m_Orvane), 8);
    EXPECT_EQ(fni_Action_ActionInterraction(m_Orvane, 6), 1);
    // The third blow must not take the pad yet; only the fourth records a control value of 0.
    EXPECT_TRUE(g_Villain.PadControl.empty());
    Blow({0, 2, 0});
    EXPECT_EQ(g_Villain.PadControl, std::vector<int32_t>{0});
    EXPECT_EQ(OInt(m_Orvane, "mb_Struck"), 1);
    EXPECT_EQ(OInt(m_Orvane, "mi_HitCount"), 4);
}

// He stands at the origin looking along +y, so a positive y is in front of him. From the front,
// side 0 gives 41 and side 1 gives 42; from behind, side 0 gives 42. The last case is mostly
// beside him but still half a unit ahead, and gets 41 like a blow from straight ahead.
TEST_F(OrvaneEncounter, BlowGestureByDirection)
{
    struct Case
    {
        MATH_tdst_Vector from;
        int32_t side, action;
    };
    const Case cases[] = {{{0, 2, 0}, 0, 41}, {{0, 2, 0}, 1, 42}, {{0, -2, 0}, 0, 42}, {{-2, 0.5f, 0}, 0, 41}};
    for (const Case& k : cases)
    {
        Blow(k.from, k.side);
        EXPECT_EQ(LastAction(m_Orvane), k.action) << k.from.x << "," << k.from.y << " side " << k.side;
    }
}

TEST_F(OrvaneEncounter, InteractionsAndTheUnsupportedReport)
{
    EXPECT_EQ(fni_Action_ActionInterraction(m_Orvane, 1), 1);
    EXPECT_EQ(fni_Action_ActionInterraction(m_Orvane, 9), 1);
    EXPECT_EQ(fni_Action_ActionInterraction(m_Orvane, 7), 0);
    // Logged compares prefixes, so this short text would match a report of any interaction. It has
    // to be checked before type 5 is tried, since the log keeps its lines.
    EXPECT_FALSE(Logged("Orvane : _Orvane_Function"));
    EXPECT_EQ(fni_Action_ActionInterraction(m_Orvane, 5), 0);
    EXPECT_TRUE(Logged("Orvane : _Orvane_Function : fni_Action_ActionInterraction(...) : Unsupported interraction type"));
}

TEST_F(OrvaneEncounter, BlowWhileNotVulnerableIsBlockedAndEndsNothing)
{
    OInt(m_Orvane, "mb_Vulnerable") = 0;
    OInt(m_Orvane, "mi_Phase") = 6;
    // Answer 2 means blocked: no strike, no count, only the block effect is raised.
    EXPECT_EQ(Blow({0, 2, 0}), 2);
    EXPECT_EQ(OInt(m_Orvane, "mb_Struck"), 0);
    EXPECT_EQ(OInt(m_Orvane, "mi_HitCount"), 0);
    EXPECT_EQ(OInt(m_Orvane, "mb_FxBlock"), 1);
    // In the window the blow strikes him.
    OInt(m_Orvane, "mb_Vulnerable") = 1;
    EXPECT_EQ(Blow({0, 2, 0}), 1);
    EXPECT_EQ(OInt(m_Orvane, "mb_Struck"), 1);
    // Exactly one cut of 2 seconds is expected for the two blows, which also shows that the
    // blocked one cut nothing.
    EXPECT_EQ(g_Villain.RewindCuts, std::vector<float>{2.0f});
}

TEST_F(OrvaneEncounter, FifthSummonStillSummonsAndTheCountStaysThree)
{
    OBJ_tdst_GameObject* templ = m_Bench->Object(m_NextKey++, OrvaneBoss_Vars);
    OObj(m_Orvane, "mo_CopyTemplate") = templ;
    for (int i = 0; i < 5; i++)
    {
        // Raised again before each summon, so that every pass shows the command clearing it.
        OInt(m_Orvane, "mb_CopyDown") = 1;
        Command(4);
        EXPECT_EQ(OInt(m_Orvane, "mb_CopyDown"), 0) << i;
    }
    // The count stops at 3 while five objects are really created, so it can't be used as the
    // number of copies made.
    EXPECT_EQ(OInt(m_Orvane, "mi_CopiesMade"), 3);
    EXPECT_EQ(m_Bench->ObjectsCreated().size(), 5u);
    OBJ_tdst_GameObject* copy = OObj(m_Orvane, "mo_Copy");
    ASSERT_NE(copy, nullptr);
    // The copy must point back to its villain, and its index follows the capped count: the fifth
    // copy has index 3, not 5.
    EXPECT_EQ(static_cast<OBJ_tdst_GameObject*>(Obj(copy, "mo_Orvane")), m_Orvane);
    EXPECT_EQ(Int(copy, "mi_CopyIndex"), 3);
}

TEST_F(OrvaneEncounter, CommandsStartTheirEffects)
{
    struct Case
    {
        int32_t param;
        const char* enable;
    };
    // Parameter 4 is left out because it summons a copy and needs a template; the summon tests
    // cover it.
    for (const Case k : {Case{1, "mb_FxSpark"}, Case{2, "mb_FxSurge"}, Case{3, "mb_FxPalms"}, Case{5, "mb_FxLink"},
                         Case{6, "mb_FxBursts"}})
    {
        Command(k.param);
        EXPECT_EQ(OInt(m_Orvane, k.enable), 1) << k.param;
    }
    // Built by hand because Command always uses id 1 and expects 0. Here the answer depends on
    // f_ValueA: 3 gives 1 and 2 gives 0. Each expected value differs from what the variable held
    // before the call, so each one must have been written.
    AI_tdst_Message order{};
    order.i_Type = 2;
    order.i_Id = 550;
    order.f_ValueA = 3.0f;
    int32_t answer = 0;
    fn_OrvaneProcessCommand(m_Orvane, &answer, &order);
    EXPECT_EQ(answer, 1);
    order.f_ValueA = 2.0f;
    fn_OrvaneProcessCommand(m_Orvane, &answer, &order);
    EXPECT_EQ(answer, 0);
}

TEST_F(OrvaneEncounter, CopyDownDuringTheFirstDialogueEndsIt)
{
    for (const int32_t talking : {3, 5, 7, 9, 11, 13, 15})
    {
        OInt(m_Orvane, "mi_Phase") = 1;
        OInt(m_Orvane, "mi_PhaseStep") = talking;
        OInt(m_Orvane, "mb_CopyDown") = 1;
        // The voice queue is kept busy, so the jump to step 16 can't come from the line having
        // ended; the fallen copy has to cause it.
        g_Villain.Quiet = false;
        Run(m_Orvane, st_Orvane_Phase1);
        EXPECT_EQ(OInt(m_Orvane, "mi_PhaseStep"), 16) << talking;
        // Step 16 takes a second run, which starts action 68 and hands track 3 to the phase 2
        // routine.
        Run(m_Orvane, st_Orvane_Phase1);
        EXPECT_EQ(OInt(m_Orvane, "mi_Phase"), 2);
        EXPECT_EQ(LastAction(m_Orvane), 68);
        EXPECT_EQ(Track(m_Orvane, 3), Fn(Villain_C_Key_st_Orvane_Phase2));
    }
}

TEST_F(OrvaneEncounter, AppearanceSpeaksFromTheVoiceList)
{
    Run(m_Orvane, st_Orvane_Phase0);
    Run(m_Orvane, st_Orvane_Phase0);
    EXPECT_EQ(Lines(), std::vector<int32_t>{1});
    EXPECT_EQ(OInt(m_Orvane, "mb_FxRise"), 1);
    EXPECT_EQ(OInt(m_Orvane, "mi_Action"), 128);
    EXPECT_EQ(LastAction(m_Orvane), 36);
    // The second line and the hero's flag come only in the run after the animation is reported
    // ended.
    g_Villain.Done = true;
    Run(m_Orvane, st_Orvane_Phase0);
    EXPECT_EQ(Lines(), (std::vector<int32_t>{1, 16}));
    EXPECT_EQ(g_Villain.HeroFlags, std::vector<int32_t>{1});
}

TEST_F(OrvaneEncounter, WindowClosesWithoutABlowAndTheVillainRises)
{
    OInt(m_Orvane, "mi_Phase") = 6;
    g_Villain.Done = true;
    Run(m_Orvane, st_Orvane_Phase6); // step 0: vulnerable
    Run(m_Orvane, st_Orvane_Phase6); // step 1: the window opens at 100 s
    EXPECT_EQ(OInt(m_Orvane, "mb_Vulnerable"), 1);
    // 15 seconds after the opening at 100 s, the window must have closed without a blow.
    SetClock(115.0f, 1.0f / 60.0f);
    Run(m_Orvane, st_Orvane_Phase6);
    EXPECT_EQ(OInt(m_Orvane, "mb_Vulnerable"), 0);
    EXPECT_EQ(OInt(m_Orvane, "mi_PhaseStep"), 3);
    EXPECT_EQ(Blow({0, 2, 0}), 2); // blocked
    EXPECT_EQ(OInt(m_Orvane, "mb_Struck"), 0);
}

TEST_F(OrvaneEncounter, StruckInTheWindowGoesOnToTheDefeat)
{
    // Serves only as a mailbox: the struck villain sends it a message, which is read back below.
    OBJ_tdst_GameObject* notify = m_Bench->Object(m_NextKey++, Orvane_Vars);
    OObj(m_Orvane, "mo_StruckNotify") = notify;
    OInt(m_Orvane, "mi_Phase") = 6;
    OInt(m_Orvane, "mi_PhaseStep") = 2;
    // One second before the bench's clock of 100 s, so the window is still open and the blow, not
    // the time, moves the phase on.
    V<float>(m_Orvane, Orvane_Vars, "mf_WindowStart") = 99.0f;
    OInt(m_Orvane, "mb_Struck") = 1;
    Run(m_Orvane, st_Orvane_Phase6);
    EXPECT_EQ(OInt(m_Orvane, "mi_Phase"), 7);
    // The strike is used up by the transition, so phase 7 does not start with it still pending.
    EXPECT_EQ(OInt(m_Orvane, "mb_Struck"), 0);
    EXPECT_EQ(g_Villain.PadControl, std::vector<int32_t>{0});
    EXPECT_EQ(g_Villain.HeroFlags, std::vector<int32_t>{0});
    const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(notify);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Type, 110);
}

// Two events are pending at once, a fallen copy and a hit to react to. Without mb_Waiting neither
// may be consumed; with it the reaction goes first, and the copy's fall ends the phase only after
// that.
TEST_F(OrvaneEncounter, TrackingWithoutWaitingPlaysNoGestureAndJumpsNowhere)
{
    OInt(m_Orvane, "mi_Phase") = 3;
    OInt(m_Orvane, "mi_PhaseStep") = 6;
    OInt(m_Orvane, "mb_CopyDown") = 1;
    OInt(m_Orvane, "mb_ReactHit") = 1;
    OInt(m_Orvane, "mb_Waiting") = 0;
    Run(m_Orvane, st_Orvane_Tracking);
    EXPECT_EQ(OInt(m_Orvane, "mi_PhaseStep"), 6);
    EXPECT_EQ(Track(m_Orvane, 3), nullptr);
    EXPECT_EQ(OInt(m_Orvane, "mb_ReactHit"), 1);

    OInt(m_Orvane, "mb_Waiting") = 1;
    Run(m_Orvane, st_Orvane_Tracking);
    EXPECT_EQ(Track(m_Orvane, 3), Fn(Villain_C_Key_st_Orvane_ReactionGesture));
    Run(m_Orvane, st_Orvane_ReactionGesture);
    EXPECT_EQ(LastAction(m_Orvane), 73); // the hit set, second phase of waiting
    EXPECT_EQ(OInt(m_Orvane, "mb_ReactHit"), 0);
    // Ends the gesture by hand, so the next run is free to act on the copy's fall that is still
    // pending.
    OInt(m_Orvane, "mb_Reacting") = 0;
    Run(m_Orvane, st_Orvane_Tracking); // now the copy's defeat ends the phase
    EXPECT_EQ(OInt(m_Orvane, "mi_PhaseStep"), 10);
    EXPECT_EQ(Track(m_Orvane, 3), Fn(Villain_C_Key_st_Orvane_Phase3));
}

TEST_F(OrvaneEncounter, RetriggerRestartsAndDissolveWithoutACopyHidesNothing)
{
    fnv_Start_Effect_Surge(m_Orvane);
    Run(m_Orvane, st_Orvane_Effects);
    EXPECT_EQ(OInt(m_Orvane, "mi_FxSurgeStep"), 1);
    // The surge is already at step 1; starting it again must take it back to step 0 and leave it
    // enabled.
    fnv_Start_Effect_Surge(m_Orvane);
    EXPECT_EQ(OInt(m_Orvane, "mi_FxSurgeStep"), 0);
    EXPECT_EQ(OInt(m_Orvane, "mb_FxSurge"), 1);

    fnv_Start_Effect_Dissolve(m_Orvane);
    // Four runs at half a second make 2 seconds of frame time. The total stays at 100, so the
    // dissolve can progress only by the frame's length or the number of runs.
    SetClock(100.0f, 0.5f);
    for (int i = 0; i < 4; i++)
        Run(m_Orvane, st_Orvane_Effects);
    EXPECT_EQ(OInt(m_Orvane, "mb_FxDissolve"), 0);
    // The double makes an entry for whatever it is given, null included, so an empty map proves
    // that no hide call was made at all.
    EXPECT_TRUE(g_Villain.Hidden.empty());
    EXPECT_EQ(OObj(m_Orvane, "mo_Copy").Get(), nullptr);

    OBJ_tdst_GameObject* copy = m_Bench->Object(m_NextKey++, OrvaneBoss_Vars);
    OObj(m_Orvane, "mo_Copy") = copy;
    fnv_Start_Effect_Dissolve(m_Orvane);
    for (int i = 0; i < 4; i++)
        Run(m_Orvane, st_Orvane_Effects);
    EXPECT_EQ(g_Villain.Hidden[copy], 1);
    EXPECT_EQ(OObj(m_Orvane, "mo_Copy").Get(), nullptr);
}

TEST_F(OrvaneEncounter, TheCopyThatFallsDissolvesThoughAnotherWasMadeAfterIt)
{
    OObj(m_Orvane, "mo_CopyTemplate") = m_Bench->Object(m_NextKey++, OrvaneBoss_Vars);
    Command(4);
    OBJ_tdst_GameObject* first = OObj(m_Orvane, "mo_Copy");
    Command(4);
    OBJ_tdst_GameObject* second = OObj(m_Orvane, "mo_Copy");
    ASSERT_TRUE(first && second && first != second);

    // By now mo_Copy holds the second copy, so the dissolve must follow the object passed here and
    // not that variable.
    fnv_Orvane_Copy_Defeated(m_Orvane, first);
    SetClock(100.0f, 0.5f);
    for (int i = 0; i < 4; i++)
        Run(m_Orvane, st_Orvane_Effects);
    EXPECT_EQ(g_Villain.Hidden[first], 1);
    // Uses count because indexing the map would itself insert an entry for the second copy.
    EXPECT_EQ(g_Villain.Hidden.count(second), 0u);
    EXPECT_EQ(OObj(m_Orvane, "mo_Copy").Get(), nullptr);
}

TEST_F(OrvaneEncounter, OneShotEffectsActOnceAndClear)
{
    OBJ_tdst_GameObject* block1 = m_Bench->Plain(m_NextKey++);
    OObj(m_Orvane, "mo_FxBlock1") = block1;
    fnv_Start_Effect_Block(m_Orvane);
    Run(m_Orvane, st_Orvane_Effects);
    // The second run must add nothing: one start gives one burst, from the only emitter that was
    // set.
    Run(m_Orvane, st_Orvane_Effects);
    EXPECT_EQ(g_Villain.Bursts, std::vector<OBJ_tdst_GameObject*>{block1});
    EXPECT_EQ(OInt(m_Orvane, "mb_FxBlock"), 0);
}

TEST_F(OrvaneEncounter, GliderFliesAndHides)
{
    OBJ_tdst_GameObject* glider = m_Bench->Object(m_NextKey++, Glider_Vars);
    OBJ_tdst_GameObject* net = m_Bench->Plain(m_NextKey++);
    OBJ_tdst_GameObject* node = m_Bench->Plain(m_NextKey++);
    Place(node, {3, 4, 5});
    g_Villain.NextNode = node;
    AI_tdst_Message m{};
    m.i_Type = 2;
    m.i_Id = 550;
    m.pst_Object = net;
    int32_t out = 1;
    fni_Glider_Message(glider, &out, &m);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(g_Villain.Hidden[glider], 0);
    // Without a second object the network stays, and a new node is picked.
    m.pst_Object = nullptr;
    fni_Glider_Message(glider, &out, &m);
    ASSERT_EQ(g_Villain.NetworksAsked.size(), 2u);
    // The network double returns the object's own address as its network, so the one asked for can
    // be compared with net directly.
    EXPECT_EQ(g_Villain.NetworksAsked[1], static_cast<const void*>(net));
    EXPECT_EQ(V<MATH_tdst_Vector>(glider, Glider_Vars, "mv_NodePos").y, 4.0f);

    // Track 2 is given a routine first, so that the null expected after message 527 shows it was
    // stopped.
    fix::ScriptBench::SetTrack(glider, 2, Villain_C_Key_st_OrvaneBoss_Sensing);
    m.i_Id = 527;
    fni_Glider_Message(glider, &out, &m);
    EXPECT_EQ(g_Villain.Hidden[glider], 1);
    EXPECT_EQ(Track(glider, 2), nullptr);
}
} // namespace

// The other description's names act on the villain's words at the offsets
// it gives: each command raises its effect and clears its steps, each
// signal its word (the third with the flash), a fallen copy the dissolve.
TEST_F(OrvaneEncounter, CommandsAndSignalsByTheirOtherNamesSetTheirWords)
{
    using Call = void (*)(OBJ_tdst_GameObject*);
    struct Case
    {
        Call call;
        // Byte offsets into the villain's variables: words that must become 1 and words that must
        // become 0.
        std::vector<uint32_t> raised, cleared;
    };
    // The signal functions take a second argument, so lambdas without captures wrap them; these
    // convert to the plain function pointer that Call needs.
    const Case cases[] = {
        {fn_OrvaneCommand1, {476}, {652}},
        {fn_OrvaneCommand2, {436}, {272, 520}},
        {fn_OrvaneCommand3, {280}, {320}},
        {fn_OrvaneCommand5, {288}, {372}},
        {fn_OrvaneCommand6, {480}, {412}},
        {[](OBJ_tdst_GameObject* o) { fn_OrvaneRaiseSignalA(o, nullptr); }, {80}, {}},
        {[](OBJ_tdst_GameObject* o) { fn_OrvaneRaiseSignalB(o, nullptr); }, {20}, {}},
        {[](OBJ_tdst_GameObject* o) { fn_OrvaneRaiseSignalC(o, nullptr); }, {32, 264}, {}},
        {fn_OrvaneSignalC, {264}, {}},
        {fn_OrvaneDroneLost, {Orvane_Var("mb_FxDissolve").ul_Offset}, {}},
    };
    char* v = fix::ScriptBench::Vars(m_Orvane);
    const auto word = [&](uint32_t offset) -> int32_t& { return *reinterpret_cast<int32_t*>(v + offset); };
    for (size_t k = 0; k < std::size(cases); k++)
    {
        // Each word starts at a value other than the expected one. Without this, a word raised by
        // an earlier case would pass by itself, as 264 would, which two cases raise.
        for (uint32_t o : cases[k].raised)
            word(o) = 0;
        for (uint32_t o : cases[k].cleared)
            word(o) = 7;
        cases[k].call(m_Orvane);
        for (uint32_t o : cases[k].raised)
            EXPECT_EQ(word(o), 1) << "case " << k << " +" << o;
        for (uint32_t o : cases[k].cleared)
            EXPECT_EQ(word(o), 0) << "case " << k << " +" << o;
    }
}

TEST_F(OrvaneEncounter, TheDistanceBetweenTwoPointsCountsTheHeight)
{
    // The points differ by 3 in x, 0 in y and 4 in z: the full distance is the root of 9 + 16,
    // which is 5, and the horizontal one is 3.
    const MATH_tdst_Vector a = {1, 1, 1}, b = {4, 1, 5};
    float d = 0.0f, flat = 0.0f;
    fn_fDistanceBetween(m_Orvane, &d, &a, &b);
    fnf_Horizontal_Distance(m_Orvane, &flat, &a, &b);
    EXPECT_FLOAT_EQ(d, 5.0f);
    EXPECT_FLOAT_EQ(flat, 3.0f);
}
