// The flyer's perch, death with its dissolving copy, release, wounds, and
// the copy itself.
#include "AIfunctions_msg.h"
#include "FlyerBench.h"
#include "LOAdefs.h"
#include "Ptr32.h"

namespace
{
// Fixture for the end of a flyer's life, from the perch through death to the removal of flyer and
// copy. The flyer and its copy use different variable tables, so the copy gets accessors of its
// own beside those of FlyerBench. Tests put a state on a track, run one frame and check the next
// state and the recorded calls, or they call a script function directly. Long waits are crossed by
// setting the clock just short of the limit and then exactly on it.
class FlyerEnd : public FlyerBench
{
protected:
    OBJ_tdst_GameObject* Corpse()
    {
        OBJ_tdst_GameObject* c = m_Bench->Object(m_NextKey++, SornCorpse_Vars);
        Place(c, {0, 0, 0});
        return c;
    }
    // Looks names up in SornCorpse_Vars. The base accessors search the flyer's table and must not
    // be used on a copy, nor these on a flyer.
    static float& CF(OBJ_tdst_GameObject* c, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<float>(fix::ScriptBench::Vars(c), SCR_Var(SornCorpse_Vars, name), i);
    }
    static int32_t& CI(OBJ_tdst_GameObject* c, std::string_view name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(c), SCR_Var(SornCorpse_Vars, name));
    }
    // Parameter values given to generator id on the object, in order.
    static std::vector<float> ParamsOf(OBJ_tdst_GameObject* o, int32_t id, int32_t parameter)
    {
        std::vector<float> out;
        for (const FlyerRig::Param& p : FlyerRig::Params)
            if (p.Object == o && p.Id == id && p.Parameter == parameter)
                out.push_back(p.Value);
        return out;
    }
    // Searches the recorded destroy calls and compares pointers without reading the object, so it
    // can be asked after the destruction.
    bool Destroyed(OBJ_tdst_GameObject* o) const
    {
        for (const fix::BuiltinCall& c : m_Bench->ObjectsDestroyed())
            if (c.Object == o)
                return true;
        return false;
    }
};

// The six wound states are separate variables, not one array, so they are reached by name; i must
// be 0 to 5. In the tests below a state goes from 1 (asked to open) through 2, 3 and 4 as it
// fades, to 5 when it is over.
int32_t& Wound(OBJ_tdst_GameObject* f, uint32_t i)
{
    static constexpr std::string_view Names[] = {"mi_WoundState0", "mi_WoundState1", "mi_WoundState2",
                                                 "mi_WoundState3", "mi_WoundState4", "mi_WoundState5"};
    return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(f), SCR_Var(SornFlyer_Vars, Names[i]));
}
} // namespace

TEST_F(FlyerEnd, PerchWithoutASideNeverPokes)
{
    OBJ_tdst_GameObject* f = Flyer();
    // The wait began at 90 and lasts 1 second, so at clock 100 it is long over and the idle state
    // must choose what to do next.
    Float(f, "mf_WaitStart") = 90.0f;
    Float(f, "mf_WaitDuration") = 1.0f;
    FlyerRig::RandomInts = {3};
    Step(f, Creature_C_Key_st_SornFlyer_PerchIdle);
    EXPECT_EQ(Action(f), 36);
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_PerchIdle));

    OBJ_tdst_GameObject* g = Flyer();
    Int(g, "mi_PerchSide") = 1;
    Int(g, "mi_PerchIdleAction") = 32;
    Float(g, "mf_WaitStart") = 90.0f;
    // Assigning replaces the whole queue, so nothing left from the first flyer can reach the
    // second. With a side set, the draw of 4 leads to the poke.
    FlyerRig::RandomInts = {4};
    Step(g, Creature_C_Key_st_SornFlyer_PerchIdle);
    EXPECT_EQ(Action(g), 32);
    EXPECT_TRUE(OnTrack2(g, Creature_C_Key_st_SornFlyer_PerchPoke));
}

TEST_F(FlyerEnd, PerchLeavePlaysTheLeaveActionUntilItsCyclesRunOut)
{
    OBJ_tdst_GameObject* node = m_Bench->Plain(0);
    Place(node, {5, 5, 5});
    OBJ_tdst_GameObject* f = Flyer({0, 0, 0});
    Obj(f, "mo_NetNode") = node;
    Int(f, "mi_PerchCycles") = 3;
    Int(f, "mi_PerchLeaveAction") = 33;
    std::vector<int32_t> played;
    fix::ScriptBench::SetTrack(f, 2, Creature_C_Key_st_SornFlyer_PerchLeave);
    for (int32_t i = 0; i < 3; i++)
    {
        // Needed in each round, because starting an action clears Done and the state would then
        // wait. With 3 cycles the first two ends start action 33 again; the third uses up the
        // count and gives action 0 and the idle state.
        Done(f);
        Step(f, Creature_C_Key_st_SornFlyer_PerchLeave);
        played.push_back(Action(f));
    }
    EXPECT_EQ(played, (std::vector<int32_t>{33, 33, 0}));
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_PerchIdle));
    // No ground within 5 m: it stays at its node.
    EXPECT_TRUE(Near(SM_st_Pos(f), {5, 5, 5}));
}

TEST_F(FlyerEnd, DeathLeavesACopyOnTheSameRoundedFrame)
{
    OBJ_tdst_GameObject* tpl = Corpse(); // a scripted template: its copies take messages
    OBJ_tdst_GameObject* pelvis = m_Bench->Plain(0);
    OBJ_tdst_GameObject* f = Flyer({1, 2, 3});
    Obj(f, "mo_CorpseTemplate") = tpl;
    Obj(f, "mo_Pelvis") = pelvis;
    Float(f, "mf_TimeFactor") = 0.25f;
    // 12.6 rounds to 13. Flyer and copy must both be set to that whole frame, or the pose would
    // jump when the copy takes over.
    Anim(f).Frame = 12.6f;
    Step(f, Creature_C_Key_st_SornFlyer_Death);
    const auto created = m_Bench->ObjectsCreated();
    ASSERT_EQ(created.size(), 1u);
    // The creation record names the template, not the object made from it, so the new copy has to
    // be found another way below.
    EXPECT_EQ(created[0].Object, tpl);
    EXPECT_EQ(created[0].Args, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Action(f), 27);
    EXPECT_EQ(Int(f, "mi_Status"), SornFlyer_C_StatusDeadOnGround);
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Dying));
    ASSERT_FALSE(Anim(f).FramesSet.empty());
    EXPECT_EQ(Anim(f).FramesSet.back(), (std::pair<float, int32_t>{13.0f, 3}));
    // The copy starts on that frame and is told the creature's time factor.
    OBJ_tdst_GameObject* copy = nullptr;
    // The copy is the one object besides the flyer whose frame was set. Testing FramesSet matters,
    // since a mere query also leaves an entry in Anims.
    for (const auto& [o, a] : FlyerRig::Anims)
        if (o != f && !a.FramesSet.empty())
            copy = o;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Anim(copy).FramesSet.back(), (std::pair<float, int32_t>{13.0f, 3}));
    const std::vector<AI_tdst_Message> sent = fix::ScriptBench::Messages(copy);
    // Exactly one message, with the flyer as sender. The copy's handler, tested further down,
    // stores value A and falls back on value B for its time factor.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].i_Id, 554);
    EXPECT_EQ(sent[0].f_ValueA, 4.0f);
    EXPECT_EQ(sent[0].f_ValueB, 0.25f);
    EXPECT_EQ(sent[0].pst_Sender.Get(), f);
}

TEST_F(FlyerEnd, ReleaseForgetsAnOwnerThatIsNoGroupWithoutTellingIt)
{
    // A scripted object without the group's variables. It can receive messages, so its empty queue
    // shows that none was sent.
    OBJ_tdst_GameObject* spawner = m_Bench->Object(m_NextKey++, SornCorpse_Vars);
    OBJ_tdst_GameObject* f = Flyer();
    Obj(f, "mo_OwnerGroup") = spawner;
    fn_SornFlyerRelease(f);
    EXPECT_FALSE(Obj(f, "mo_OwnerGroup"));
    EXPECT_TRUE(m_Bench->Calls.empty());
    EXPECT_TRUE(fix::ScriptBench::Messages(spawner).empty());
}

TEST_F(FlyerEnd, RemovalHidesItAndTheDeadStateDestroysItSixteenSecondsLater)
{
    OBJ_tdst_GameObject* f = Flyer();
    fix::ScriptBench::SetTrack(f, 2, Creature_C_Key_st_SornFlyer_Dying);
    // With the action at its end, a single frame of the dying state hides the flyer and moves it
    // on to the dead state.
    Done(f);
    Step(f, Creature_C_Key_st_SornFlyer_Dying);
    EXPECT_TRUE(FlyerRig::Hidden[f]);
    EXPECT_EQ(Int(f, "mi_Mode"), SornFlyer_C_ModeDead);
    EXPECT_EQ(Int(f, "mi_StateCode"), SornFlyer_C_CodeDead);
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Dead));
    // The dead state began at 100, so 15.9 seconds have passed here and 16 at the next clock.
    // Reaching the limit exactly is enough to destroy it.
    SetClock(115.9f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_FALSE(Destroyed(f));
    SetClock(116.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_TRUE(Destroyed(f));
}

TEST_F(FlyerEnd, AWoundOpensAtTheNextFadeRunAndFadesDownFromHalf)
{
    OBJ_tdst_GameObject* pelvis = m_Bench->Plain(0);
    OBJ_tdst_GameObject* f = Flyer();
    Obj(f, "mo_Pelvis") = pelvis;
    // Opening marks the state and switches a material layer, but sends nothing to the generator on
    // the pelvis. That waits for the next fade run, as the empty parameter list shows.
    fn_SornFlyerOpenWound(f, 2); // wound 5
    EXPECT_EQ(Wound(f, 5), 1);
    ASSERT_EQ(FlyerRig::Layers.size(), 1u);
    EXPECT_EQ(FlyerRig::Layers[0].Material, 7);
    EXPECT_TRUE(ParamsOf(pelvis, 7, 10).empty());

    fn_SornFlyerUpdateWounds(f);
    EXPECT_EQ(ParamsOf(pelvis, 7, 10), (std::vector<float>{1.0f}));
    EXPECT_EQ(ParamsOf(pelvis, 7, 0), (std::vector<float>{0.0f}));
    EXPECT_EQ(Wound(f, 5), 2);
    SetClock(100.5f, 1.0f / 60.0f);
    fn_SornFlyerUpdateWounds(f);
    // The list holds everything sent so far: 0 from the first run, then 1 and 0.5 from this one,
    // half a second later.
    EXPECT_EQ(ParamsOf(pelvis, 7, 0), (std::vector<float>{0.0f, 1.0f, 0.5f}));
    EXPECT_EQ(Wound(f, 5), 3);
    SetClock(101.0f, 1.0f / 60.0f);
    fn_SornFlyerUpdateWounds(f); // down to 0.1: the emission dies out
    EXPECT_EQ(Wound(f, 5), 4);
    SetClock(102.0f, 1.0f / 60.0f);
    fn_SornFlyerUpdateWounds(f);
    EXPECT_EQ(Wound(f, 5), 5);
    // Parameter 10, set to 1 when the wound opened, is back at 0 once the wound reaches its last
    // state.
    EXPECT_EQ(ParamsOf(pelvis, 7, 10).back(), 0.0f);
}

TEST_F(FlyerEnd, ImpactKindsOpenTheirWoundsInTurn)
{
    OBJ_tdst_GameObject* f = Flyer();
    Obj(f, "mo_Pelvis") = m_Bench->Plain(0);
    fn_SornFlyerInitEffects(f);
    EXPECT_EQ(Wound(f, 4), 1) << "wound 4 opens at set-up";
    fn_SornFlyerOpenWound(f, 1);
    EXPECT_EQ(Wound(f, 0), 1) << "the first kind-1 impact";

    OBJ_tdst_GameObject* g = Flyer();
    // State 5 is the one a faded wound ends in. This flyer has not been through
    // fn_SornFlyerInitEffects, so wound 4 is put there by hand and counts as already used.
    Wound(g, 4) = 5;
    std::vector<int32_t> opened;
    for (int32_t i = 0; i < 4; i++)
    {
        const std::vector<FlyerRig::Layer> before = FlyerRig::Layers;
        int32_t states[SornFlyer_C_Wounds];
        // The states are copied before the impact and compared after it, so the test finds the
        // wound that opened without knowing the order beforehand. -1 stands for no change.
        for (uint32_t w = 0; w < SornFlyer_C_Wounds; w++)
            states[w] = Wound(g, w);
        fn_SornFlyerOpenWound(g, 5);
        int32_t which = -1;
        for (uint32_t w = 0; w < SornFlyer_C_Wounds; w++)
            if (Wound(g, w) != states[w])
                which = static_cast<int32_t>(w);
        opened.push_back(which);
    }
    // Kind 5 works through wounds 0, 1 and 5 in turn. The fourth impact finds none left and
    // changes nothing.
    EXPECT_EQ(opened, (std::vector<int32_t>{0, 1, 5, -1}));
    // An unknown kind opens none but emits the default pattern on all three
    // generators.
    FlyerRig::Elements.clear();
    OBJ_tdst_GameObject* own = m_Bench->Plain(0);
    Obj(g, "mo_ImpactGenerator") = own;
    fn_SornFlyerImpactParticles(g, 3);
    ASSERT_EQ(FlyerRig::Elements.size(), 3u);
    EXPECT_EQ(FlyerRig::Elements[2].Generator, own);
    // The flyer stands at (0, 10, 3), so the particles start one unit above it, with their y axis
    // along its sight.
    EXPECT_TRUE(Near(FlyerRig::Elements[0].At, {0, 10, 4}));
    EXPECT_TRUE(Near(FlyerRig::Elements[0].Y, SM_st_Sight(g)));
}

TEST_F(FlyerEnd, TheCopyTakesTheSendersTimeFactorOrKeepsTheMessagesOwn)
{
    for (const bool fromFlyer : {true, false})
    {
        OBJ_tdst_GameObject* sender = fromFlyer ? Flyer() : m_Bench->Object(m_NextKey++, SornCorpse_Vars);
        if (fromFlyer)
        {
            Float(sender, "mf_TimeFactor") = 0.3f;
            // Registers the sender's model under the flyer's model key. The copy tells a flyer by
            // its model, and reads the time factor from the sender only when it knows that model.
            LOA_AddAddress(SornFlyer_C_ModelKey, host::Addr32(fix::ScriptBench::Instance(sender)->pst_Model.Get()));
        }
        OBJ_tdst_GameObject* c = Corpse();
        Anim(c).Frame = 4.4f;
        MATH_tdst_Vector zero = {0, 0, 0};
        // Value B is 0.7 while the flyer's own factor is 0.3, so the result shows which of the two
        // was taken.
        AI_MSGSendFull(c, 2, sender, nullptr, &zero, &zero, 4.0f, 0.7f, 554, 1);
        fix::ScriptBench::SetTrack(c, 0, Creature_C_Key_st_SornCorpse_Messages);
        // Drops lines from the round before, so the check for the unknown model concerns this
        // message alone.
        m_Bench->Log.clear();
        // Key 0 goes on track 2 and the message routine runs on track 0, so the play state found
        // at the end was put there by the handler.
        Step(c, 0);
        // A frame runs the whole bench, so the handler is taken off before the next round runs its
        // own frame.
        fix::ScriptBench::SetTrack(c, 0, 0);
        EXPECT_FLOAT_EQ(CF(c, "mf_CorpseTimeFactor"), fromFlyer ? 0.3f : 0.7f);
        EXPECT_EQ(CF(c, "mf_CorpseValue"), 4.0f);
        EXPECT_EQ(CF(c, "mf_CorpseStart"), 100.0f) << "start 0: the moment of the message";
        EXPECT_EQ(CI(c, "mi_CorpseFrame"), 4);
        EXPECT_EQ(Action(c), 0);
        EXPECT_EQ(Logged("unknown model"), !fromFlyer);
        EXPECT_TRUE(OnTrack2(c, Creature_C_Key_st_SornCorpse_Play));
    }
}

TEST_F(FlyerEnd, TheCopyIsDestroyedFifteenSecondsAfterItsActionEnds)
{
    OBJ_tdst_GameObject* c = Corpse();
    // Without the dissolve the copy hides as soon as its action ends, which gives the test a
    // visible sign of that moment.
    CI(c, "mb_Dissolve") = 0;
    Step(c, Creature_C_Key_st_SornCorpse_Play);
    EXPECT_TRUE(OnTrack2(c, Creature_C_Key_st_SornCorpse_Play));
    SetClock(101.0f, 1.0f / 60.0f);
    Done(c);
    m_Bench->Frame();
    EXPECT_TRUE(FlyerRig::Hidden[c]) << "without the dissolve it hides";
    EXPECT_EQ(CF(c, "mf_PlayEndTime"), 101.0f);
    // 15.9 seconds after the play state began but 14.9 after the action ended. The copy must still
    // exist, which proves that the wait counts from the end.
    SetClock(115.9f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_FALSE(Destroyed(c));
    SetClock(116.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_TRUE(Destroyed(c));
}

TEST_F(FlyerEnd, TimeFactorRequestsGlideAndPopWithABoundedCount)
{
    OBJ_tdst_GameObject* c = Corpse();
    CF(c, "mf_CorpseTimeFactor") = 1.0f;
    CI(c, "mi_TimeFactorCount") = 1;
    CF(c, "mf_TimeFactorStarts", 0) = 99.0f;
    CF(c, "mf_TimeFactorDurations", 0) = 2.0f;
    CF(c, "mf_TimeFactorTargets", 0) = 0.2f;
    // One of two seconds has passed, so the factor is halfway from 1.0 to 0.2: 1.0 + (0.2 - 1.0) *
    // 0.5 = 0.6.
    fn_UpdateCorpseTimeFactors(c); // halfway
    EXPECT_FLOAT_EQ(CF(c, "mf_CorpseTimeFactor"), 0.6f);
    SetClock(101.0f, 1.0f / 60.0f);
    fn_UpdateCorpseTimeFactors(c); // run out: popped, the target reached
    EXPECT_FLOAT_EQ(CF(c, "mf_CorpseTimeFactor"), 0.2f);
    EXPECT_EQ(CI(c, "mi_TimeFactorCount"), 0);

    // A count from data past the four entries stays within them.
    CI(c, "mi_TimeFactorCount") = 40;
    // Such long durations keep the requests from running out at clock 101. None is popped, so the
    // count of 4 comes from the limit alone.
    for (uint32_t i = 0; i < SornCorpse_C_Requests; i++)
        CF(c, "mf_TimeFactorDurations", i) = 1000.0f;
    fn_UpdateCorpseTimeFactors(c);
    EXPECT_EQ(CI(c, "mi_TimeFactorCount"), 4);
}
