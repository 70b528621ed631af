// The staggered burst and the eruption emitter: firing on itself, the pad
// pulse's intensity, eruptions of no length, and a restart after a reload.
#include "EmitterVars.h"
#include "IOBench.h"
#include "MoversNeighbours.h"

namespace
{
// Runs the staggered burst and the eruption emitter on the bench and judges them by the engine
// calls it recorded, by their variables and by whether track 4 is occupied. A test creates the
// object with its message handler, writes its data, runs Init, then starts it with a message and
// lets frames pass. The data has to be in place before Init, which counts generators and draws the
// first delay. The call record grows through a test, so cases that count calls clear it first.
constexpr uint32_t OwnerKey = 0x0E018600;

class Emitters : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        // Clears the neighbours' state before the test as well as after it, so that nothing left
        // by an earlier test is counted here.
        movers::Reset();
        m_Bench->Plain(0xcc000403);
        m_Pulses = m_Bench->Plain(0x320031fa);
    }
    void TearDown() override
    {
        movers::Reset();
        IOTest::TearDown();
    }
    size_t Shakes() const { return m_Bench->CallsOf("fn_StartCameraShake").size(); }
    // Pulse intensities queued.
    std::vector<double> Pulses() const
    {
        std::vector<double> out;
        // The intensity is the third argument. A call with fewer arguments yields -1, which fails
        // the comparison instead of reading past the end.
        for (const fix::BuiltinCall& c : m_Bench->CallsOf("fn_AddVibrationRequest"))
            out.push_back(c.Args.size() > 2 ? c.Args[2] : -1.0); // intensity a
        return out;
    }
    // Track 4 holds a function while a burst or an eruption cycle is under way and is empty once
    // it has ended.
    static bool Track4(OBJ_tdst_GameObject* o) { return fix::ScriptBench::Instance(o)->apst_Tracks[4].Get(); }
    OBJ_tdst_GameObject* m_Pulses = nullptr;
};
} // namespace

TEST_F(Emitters, ABurstWithoutGeneratorsFiresOnItselfWithOneShakeAndOnePulseOfTheMappedIntensity)
{
    struct Case
    {
        int32_t Data;
        std::vector<double> Pulses;
    } cases[] = {{0, {}}, {1, {101.0}}, {155, {255.0}}, {200, {255.0}}};
    uint32_t key = 0x0E018610;
    // The pulse is 100 plus the data value, capped at 255: 1 gives 101, 155 gives 255, and 200
    // stays at 255. A value of 0 queues no pulse at all.
    for (const Case& c : cases)
    {
        // Each case gets a fresh object under its own key and an empty call record, so the single
        // shake counted belongs to that case.
        m_Bench->Calls.clear();
        OBJ_tdst_GameObject* b = m_Bench->Object(key++, Burst_Vars, {Objects_C_Key_StaggeredBurst_Messages});
        Var<float>(b, Burst_Vars, "mf_ShakeDuration") = 0.5f;
        Var<int32_t>(b, Burst_Vars, "mi_PulseIntensity") = c.Data;
        Run(b, Objects_C_Key_StaggeredBurst_Init);
        Send(b, m_Events, 110, 0);
        Frames(0.3f);
        EXPECT_EQ(Shakes(), 1u) << c.Data;
        EXPECT_EQ(Pulses(), c.Pulses) << c.Data;
        EXPECT_FALSE(Track4(b));
    }
}

TEST_F(Emitters, ABurstFiresEachGeneratorAfterItsDelay)
{
    OBJ_tdst_GameObject* b = m_Bench->Object(0x0E018620, Burst_Vars, {Objects_C_Key_StaggeredBurst_Messages});
    OBJ_tdst_GameObject* g0 = m_Bench->Plain(0x0E018621);
    OBJ_tdst_GameObject* g1 = m_Bench->Plain(0x0E018622);
    Var<Ptr32<OBJ_tdst_GameObject>>(b, Burst_Vars, "mo_Generators", 0) = g0;
    Var<Ptr32<OBJ_tdst_GameObject>>(b, Burst_Vars, "mo_Generators", 1) = g1;
    // The first generator has no delay set and the second waits 1 s. After 0.5 s one has fired and
    // the track is still busy; after 1.1 s both have, and the track is free.
    Var<float>(b, Burst_Vars, "mf_Delays", 1) = 1.0f;
    Run(b, Objects_C_Key_StaggeredBurst_Init);
    EXPECT_EQ(Var<int32_t>(b, Burst_Vars, "mi_GeneratorCount"), 2);
    // Message 2 with id 206 starts the burst just as a 110 does.
    Send(b, m_Events, 2, 206);
    Frames(0.5f);
    EXPECT_EQ(Var<int32_t>(b, Burst_Vars, "mi_Fired", 0), 1);
    EXPECT_EQ(Var<int32_t>(b, Burst_Vars, "mi_Fired", 1), 0);
    EXPECT_TRUE(Track4(b));
    Frames(0.6f);
    EXPECT_EQ(Var<int32_t>(b, Burst_Vars, "mi_Fired", 1), 1);
    EXPECT_FALSE(Track4(b));
    EXPECT_EQ(Shakes(), 0u) << "no shake duration, no shake";
}

TEST_F(Emitters, AnEruptionOfNoLengthEndsOnTheNextFrame)
{
    OBJ_tdst_GameObject* e = m_Bench->Object(0x0E018630, Eruption_Vars, {Objects_C_Key_EruptionEmitter_Messages});
    // Equal bounds fix the pause at 5 s, so no second eruption can begin during the test. The
    // eruption length is left unset, which makes it 0.
    Var<float>(e, Eruption_Vars, "mf_PauseMin") = 5.0f;
    Var<float>(e, Eruption_Vars, "mf_PauseMax") = 5.0f;
    Var<int32_t>(e, Eruption_Vars, "mi_ShakeCamera") = 1;
    Run(e, Objects_C_Key_EruptionEmitter_Init);
    Send(e, m_Events, 110, 0);
    Step(); // the message starts the cycle, whose first frame begins an eruption
    EXPECT_EQ(Shakes(), 1u);
    EXPECT_EQ(Var<int32_t>(e, Eruption_Vars, "mi_Erupting"), 1);
    Step();
    EXPECT_EQ(Var<int32_t>(e, Eruption_Vars, "mi_Erupting"), 0);
    EXPECT_EQ(Shakes(), 2u) << "the start shake and the fade-out";
    // The eruption is over but the cycle is not: the track stays on through the pause.
    EXPECT_TRUE(Track4(e));
}

TEST_F(Emitters, AnEruptionSavedRunningStartsAgainAfterAReloadWithANewFirstDelay)
{
    OBJ_tdst_GameObject* e = m_Bench->Object(0x0E018640, Eruption_Vars, {Objects_C_Key_EruptionEmitter_Messages});
    // The two emitters have different object keys but share this owner key, and it is the owner
    // key that leads the second one to the first one's record.
    Var<int32_t>(e, Eruption_Vars, "mk_owner") = static_cast<int32_t>(OwnerKey);
    Run(e, Objects_C_Key_EruptionEmitter_Init);
    Send(e, m_Events, 110, 0);
    Step();
    Send(e, m_Events, 7, 1);
    Step();
    // The saved word 1 marks the emitter as running.
    EXPECT_EQ(SavedWord(e, OwnerKey), 1);

    OBJ_tdst_GameObject* again =
        m_Bench->Object(0x0E018641, Eruption_Vars, {Objects_C_Key_EruptionEmitter_Messages});
    Var<int32_t>(again, Eruption_Vars, "mk_owner") = static_cast<int32_t>(OwnerKey);
    Var<int32_t>(again, Eruption_Vars, "mi_UseFirstDelay") = 1;
    Var<float>(again, Eruption_Vars, "mf_FirstDelayMin") = 2.0f;
    Var<float>(again, Eruption_Vars, "mf_FirstDelayMax") = 3.0f;
    Run(again, Objects_C_Key_EruptionEmitter_Init);
    const float delay = Var<float>(again, Eruption_Vars, "mf_FirstDelay");
    // The delay is drawn between the two bounds, so the test checks the range and not one value.
    EXPECT_GE(delay, 2.0f);
    EXPECT_LE(delay, 3.0f);
    Step();
    EXPECT_TRUE(Track4(again));
    // A step and one second are less than the shortest possible delay of 2 s, so the cycle is
    // running but no eruption may have begun.
    Frames(1.0f);
    EXPECT_EQ(Var<int32_t>(again, Eruption_Vars, "mi_Erupting"), 0) << "the first delay holds it";
}
