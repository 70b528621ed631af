// The pull handle: its receivers told only once it fired, the return slide
// with its capped step and its landing on the rest point, the run ended by
// a hold at full range, and its saved word read back by a reload.
#include "IOBench.h"
#include "OwnerKeyState.h"
#include "ObjectsProcs.h"
#include "PullHandleVars.h"

#include <cmath>
#include <tuple>

namespace
{
// Plays the pull handle's script through the test bench and reads back its variables, message
// queues and sounds. SetUp builds one handle through Make; a test then queues messages with Send
// and lets frames pass with Step, Frames or HoldAt. Being held is simulated by an entry in
// worldstub::Fathers together with an x written straight into the handle's matrix, and letting go
// by clearing that map. With the rest point at the origin and a range of 1, x is also the pull
// ratio, which is what the expected numbers rely on.
constexpr uint32_t StartSound = 0xf00a0001, LoopSound = 0xf00a0002, StopSound = 0xf00a0003;
constexpr int32_t Event = 70;

class PullHandle : public iobench::IOTest
{
protected:
    // The receivers must exist before Make runs, since Make writes their pointers into the
    // handle's data.
    void SetUp() override
    {
        IOTest::SetUp();
        m_Holder = m_Bench->Plain(0xcc000431);
        m_A = m_Bench->Object(0x0d000a01, iobench::NoVars);
        m_B = m_Bench->Object(0x0d000a02, iobench::NoVars);
        m_Handle = Make(0x0d000a00);
    }
    // All data is written before Init and Start run at the end, so a test that changes a variable
    // afterwards changes what the running script sees, not what Init saw. The owner key is derived
    // from the object key, 0x0d000a00 + 0x10 = 0x0d000a10, so a second Make with the same key
    // reads the record the first one saved.
    OBJ_tdst_GameObject* Make(uint32_t key)
    {
        OBJ_tdst_GameObject* h = m_Bench->Object(key, Pull_Vars);
        OBJ_pst_GetGlobalMatrix(h)->st_T = {0.0f, 0.0f, 0.0f};
        // The receivers sit in slots 3 and 1, not in the first, so a script that looked at slot 0
        // alone would fail the tests.
        Var<Ptr32<OBJ_tdst_GameObject>>(h, Pull_Vars, "mo_OffReceivers", 3) = m_A;
        Var<Ptr32<OBJ_tdst_GameObject>>(h, Pull_Vars, "mo_RatioReceivers", 1) = m_B;
        Var<float>(h, Pull_Vars, "mf_PullRange") = 1.0f;
        Var<float>(h, Pull_Vars, "mf_ReturnTime") = 0.5f; // 2 units a second
        Var<float>(h, Pull_Vars, "mf_RestWait") = 1.0f;
        Var<int32_t>(h, Pull_Vars, "mi_WaitAtRest") = 1;
        Var<int32_t>(h, Pull_Vars, "mi_EventRelay") = Event;
        Var<int32_t>(h, Pull_Vars, "mi_StartSound") = static_cast<int32_t>(StartSound);
        Var<int32_t>(h, Pull_Vars, "mi_LoopSound") = static_cast<int32_t>(LoopSound);
        Var<int32_t>(h, Pull_Vars, "mi_StopSound") = static_cast<int32_t>(StopSound);
        Var<int32_t>(h, Pull_Vars, "mk_owner") = static_cast<int32_t>(key + 0x10);
        Run(h, Objects_C_Key_IO_PullHandle_Init);
        Run(h, Objects_C_Key_IO_PullHandle_Start);
        return h;
    }
    // Returns a reference, so the tests both set and read variables through it. T has to match the
    // type the variable has in the script's data.
    template <class T> T& H(const char* name) { return Var<T>(m_Handle, Pull_Vars, name); }
    float X() const { return OBJ_pst_GetGlobalMatrix(m_Handle)->st_T.x; }
    // Held by the holder at x this frame.
    void HoldAt(float x)
    {
        // The father entry and the position are set before the frame runs, so the script sees both
        // in that frame. The entry stays after the call: the handle counts as held until a test
        // clears Fathers.
        worldstub::Fathers[m_Handle] = m_Holder;
        OBJ_pst_GetGlobalMatrix(m_Handle)->st_T = {x, 0.0f, 0.0f};
        Step();
    }
    bool Running() const
    {
        // Track 2 carries the run. Comparing its function with the run's own also tells a
        // different function on that track from the run.
        return fix::ScriptBench::Instance(m_Handle)->apst_Tracks[2].Get() ==
               AI_pst_FunctionOfKey(Objects_C_Key_IO_PullHandle_Run);
    }
    // Messages waiting at the object as (type, id), and the ratios of the
    // 213s among them.
    static std::vector<std::pair<int32_t, int32_t>> Told(OBJ_tdst_GameObject* o)
    {
        // Type and id are all that is kept here; a test that needs the float values reads the
        // messages themselves.
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(o))
            out.push_back({m.i_Type, m.i_Id});
        return out;
    }
    static void Clear(OBJ_tdst_GameObject* o)
    {
        while (AI_MSGGetCount(o) > 0)
            AI_MSGPop(o);
    }

    OBJ_tdst_GameObject *m_Holder = nullptr, *m_Handle = nullptr, *m_A = nullptr, *m_B = nullptr;
};
} // namespace

TEST_F(PullHandle, ItReportsItsRatioOnlyAfterFiringAndFiringSwitchesItsReceivers)
{
    // Without this flag, full range would end the run and no ratio could be reported afterwards.
    H<int32_t>("mi_KeepOnFull") = 1;
    Send(m_Handle, m_A, 110, 0);
    Step();
    ASSERT_TRUE(Running());
    HoldAt(0.4f);
    HoldAt(0.7f);
    // The ratios 0.4 and 0.7 are below full range, so nothing has fired and neither the ratio
    // receiver nor the event relay hears of them, although the start and loop sounds already play.
    EXPECT_TRUE(Told(m_B).empty()) << "no ratio before firing";
    EXPECT_TRUE(Relayed().empty());
    EXPECT_EQ(Sounds(m_Handle), (std::vector<uint32_t>{StartSound, LoopSound}));
    // 1.0 of a range of 1.0 is a ratio of 1 and fires. In this frame the ratio receiver gets the
    // fired message alone; ratios follow from the next frame on.
    HoldAt(1.0f);
    EXPECT_EQ(H<int32_t>("mi_PullFired"), 1);
    EXPECT_EQ(Told(m_A), (std::vector<std::pair<int32_t, int32_t>>{{110, 0}}));
    EXPECT_EQ(Told(m_B), (std::vector<std::pair<int32_t, int32_t>>{{2, Pull_C_IdFired}}));
    EXPECT_FLOAT_EQ(H<float>("mf_ReleaseRatio"), 1.0f);
    EXPECT_TRUE(Running()) << "kept on at full range";
    // Takes the fired message out, so that the next list holds just what the frame at 0.8 sends.
    Clear(m_B);
    HoldAt(0.8f);
    const auto ratio = fix::ScriptBench::Messages(m_B);
    ASSERT_EQ(ratio.size(), 1u);
    EXPECT_EQ(ratio[0].i_Type, Pull_C_MsgRatio);
    EXPECT_EQ(ratio[0].i_Id, 1);
    EXPECT_FLOAT_EQ(ratio[0].f_ValueA, 0.8f);
    // The relayed message carries two ratios: the current one, 0.8, and that of the frame before,
    // 1.0, which was the firing frame.
    const auto relayed = fix::ScriptBench::Messages(m_Events);
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0].i_Param, Event);
    EXPECT_FLOAT_EQ(relayed[0].f_ValueA, 0.8f);
    EXPECT_FLOAT_EQ(relayed[0].f_ValueB, 1.0f) << "the previous frame's ratio";
}

TEST_F(PullHandle, LetGoItWaitsThenSlidesBackInCappedStepsLandsOnRestAndResets)
{
    // Keeps the run going past full range, so that it is still there to carry the handle back.
    H<int32_t>("mi_KeepOnFull") = 1;
    Send(m_Handle, m_A, 252, 0); // return allowed
    Send(m_Handle, m_A, 110, 0);
    Step();
    HoldAt(0.5f);
    // The ratio 1.05 fires as well, and the position is not pulled back to the range: the slide
    // later starts from 1.05.
    HoldAt(1.05f);
    ASSERT_EQ(H<int32_t>("mi_PullFired"), 1);
    // Both queues still hold the messages of the firing. Emptied here, the first receiver's list
    // can be compared whole with the single 111 of the arrival.
    Clear(m_A);
    Clear(m_B);
    worldstub::Fathers.clear();
    Frames(0.4f);
    EXPECT_FLOAT_EQ(X(), 1.05f) << "it waits half a second after the last hold";
    Frames(0.1f);
    ASSERT_LT(X(), 1.05f) << "on its way back after half a second";
    // A frame of 0.2 s moves it as 0.05 s would, at 2 units a second.
    for (int i = 0; i < 2; i++)
    {
        // Uncapped, 0.2 s at 2 units a second would move it 0.4; capped at 0.05 s it moves 0.1.
        const float from = X();
        Step(0.2f);
        EXPECT_NEAR(X(), from - 0.1f, 1e-5f);
    }
    // Less than one capped step from rest: 0.04 - 0.1 would end at -0.06, so the exact 0 below
    // shows that the step is cut at the rest point.
    OBJ_pst_GetGlobalMatrix(m_Handle)->st_T = {0.04f, 0.0f, 0.0f};
    Step(0.2f);
    EXPECT_EQ(X(), 0.0f) << "a step past the rest point lands on it";
    Step();
    EXPECT_EQ(H<int32_t>("mi_HandleState"), Pull_C_BackAtRest);
    // Half a second is inside the rest wait of 1 s set in Make, so the run is still on. The 0.6 s
    // further down take the total past 1 s; then the handle goes idle, forgets that it fired and
    // loses its permission to return, and the run ends.
    Frames(0.5f);
    EXPECT_EQ(Told(m_A), (std::vector<std::pair<int32_t, int32_t>>{{111, 0}})) << "once, on arrival";
    EXPECT_EQ(Told(m_B).back(), (std::pair<int32_t, int32_t>{2, Pull_C_IdAtRest}));
    EXPECT_TRUE(Running()) << "waiting at rest";
    Frames(0.6f);
    EXPECT_EQ(H<int32_t>("mi_HandleState"), Pull_C_Idle);
    EXPECT_EQ(H<int32_t>("mi_PullFired"), 0);
    EXPECT_EQ(H<int32_t>("mi_ReturnEnabled"), 0);
    EXPECT_FALSE(Running());
}

TEST_F(PullHandle, WithoutReturnItStaysWhereLetGo)
{
    // No 252 is sent here, so the handle has no permission to return. One second is twice the wait
    // before a slide would begin.
    Send(m_Handle, m_A, 110, 0);
    Step();
    HoldAt(0.6f);
    HoldAt(0.7f);
    worldstub::Fathers.clear();
    Frames(1.0f);
    EXPECT_FLOAT_EQ(X(), 0.7f);
    EXPECT_EQ(H<int32_t>("mi_HandleLoopPlay"), Pull_C_NoPlay) << "its loop stopped";
}

TEST_F(PullHandle, HeldAtFullRangeTheRunEndsAndLaterRatioMessagesAreIgnored)
{
    // The keep-on flag is left unset here, so reaching full range while held ends the run. The
    // release ratio is stored unclamped, 1.2 / 1.0 = 1.2.
    Send(m_Handle, m_A, 110, 0);
    Step();
    HoldAt(1.2f);
    EXPECT_EQ(H<int32_t>("mi_HandleState"), Pull_C_HeldAtFull);
    EXPECT_FLOAT_EQ(H<float>("mf_ReleaseRatio"), 1.2f);
    EXPECT_EQ(H<int32_t>("mi_PullFired"), 1) << "the frame runs to its end";
    EXPECT_FALSE(Running());
    // A ratio message must not start an ended run again, as a 110 would.
    Send(m_Handle, m_A, Pull_C_MsgRatio, 1);
    Step();
    EXPECT_FALSE(Running());
}

TEST_F(PullHandle, AHandleWithoutRangeNeverFires)
{
    // Set after Init, so the run itself has to cope with a range of 0: even at x = 3 the ratio
    // stays 0 instead of being divided by zero.
    H<float>("mf_PullRange") = 0.0f;
    Send(m_Handle, m_A, 110, 0);
    Step();
    HoldAt(3.0f);
    EXPECT_EQ(H<int32_t>("mi_PullFired"), 0);
    EXPECT_EQ(H<float>("mf_PullPrevRatio"), 0.0f);
    EXPECT_TRUE(Told(m_A).empty());
}

TEST_F(PullHandle, ItsSavedWordComesBackBitForBitAndAReloadAppliesIt)
{
    // The state is written directly instead of being played through, which lets one save cover all
    // these variables.
    H<int32_t>("mi_HandleState") = Pull_C_BackAtRest;
    H<int32_t>("mi_HandleOn") = 1;
    H<int32_t>("mi_PullFired") = 1;
    H<int32_t>("mi_ReturnEnabled") = 1;
    H<int32_t>("mi_Released111") = 1;
    // Make sets this to 1 before Init, so the 0 read back after the reload can come from nowhere
    // but the saved record.
    H<int32_t>("mi_WaitAtRest") = 0;
    // Make puts the matrix back at the origin, so the ratio of 0.25 after the reload shows that
    // the position was saved too.
    OBJ_pst_GetGlobalMatrix(m_Handle)->st_T = {0.25f, 0.0f, 0.0f};
    // Message 7 with id 1 asks the handle to save itself.
    Send(m_Handle, m_A, 7, 1);
    Step();
    const int32_t word = SavedWord(m_Handle, 0x0d000a10);
    EXPECT_EQ(word, 8 + 0x100 + 0x200 + 0x400 + 0x800);

    OBJ_tdst_GameObject* again = Make(0x0d000a00);
    const auto V = [&](const char* name) { return Var<int32_t>(again, Pull_Vars, name); };
    EXPECT_EQ(V("mi_HandleState"), Pull_C_BackAtRest);
    EXPECT_EQ(V("mi_HandleOn"), 1);
    EXPECT_EQ(V("mi_PullFired"), 1);
    EXPECT_EQ(V("mi_ReturnEnabled"), 1);
    EXPECT_EQ(V("mi_Released111"), 1);
    EXPECT_EQ(V("mi_WaitAtRest"), 0);
    EXPECT_FLOAT_EQ(Var<float>(again, Pull_Vars, "mf_PullPrevRatio"), 0.25f);
    EXPECT_EQ(fix::ScriptBench::Instance(again)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(Objects_C_Key_IO_PullHandle_Run))
        << "a handle saved on its way runs on";
}

TEST_F(PullHandle, WithoutOwnerKeyASaveOnlyReports)
{
    // Init has already run with a valid key, so the single report counted below comes from the
    // save.
    H<int32_t>("mk_owner") = -1;
    Send(m_Handle, m_A, 7, 1);
    Step();
    EXPECT_EQ(Reports(IO_sz_OwnerKeyNotSet), 1);
}

// The value the hero reads when he takes hold: the pull ratio, 0 without a
// range in the data and for an object that is no handle.
TEST_F(PullHandle, TheDeviceValueIsHowFarItStandsPulled)
{
    for (const auto& [x, range, value] :
         {std::tuple{0.0f, 1.0f, 0.0f}, {0.25f, 1.0f, 0.25f}, {1.5f, 2.0f, 0.75f}, {0.5f, 0.0f, 0.0f}})
    {
        // The ratio is x / range, as in 1.5 / 2 = 0.75; a range of 0 gives 0 whatever the x.
        H<float>("mf_PullRange") = range;
        OBJ_pst_GetGlobalMatrix(m_Handle)->st_T = {x, 0.0f, 0.0f};
        float out = -1.0f;
        fn_fGetDeviceValue(m_Handle, &out);
        EXPECT_FLOAT_EQ(out, value) << x << " of " << range;
    }
    // Starting from -1 tells a 0 that was written from a value left untouched.
    float out = -1.0f;
    fn_fGetDeviceValue(m_A, &out);
    EXPECT_EQ(out, 0.0f);
}
