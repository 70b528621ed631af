// The Global model: pad state, re-initialisation, factory countdowns, the
// flag word, the control lock and the fade sequence.
#include "AIcompiled.h"
#include "AIfactory.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "GameFlowBench.h"
#include "GameFlowKeys.h"
#include "HeroKeys.h"
#include "OBJstruct.h"
#include "ScriptVarsWriter.h"
#include "WORworldlist.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using gf::g;

// Sets stick positions, action bits or the Global's variables, steps the clock, and checks what
// the Global's main routine made of them in its variables and in the recorded calls. Inputs have
// to be in place before Step, since the routine reads them during the frame. Effects that take
// time are tested by step lengths on both sides of each limit. Two tests at the start need no
// bench and check the variable tables and key lists; several others call the Global's helper
// functions directly.
float Length(const MATH_tdst_Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

class Global : public gf::GameFlowTest
{
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        fix::ScriptBench::SetTrack(m_Global, 0, GameFlow_C_Key_Global_Main);
    }
    // Object references take four bytes each in the variable block, so they are read as Ptr32 and
    // turned into a native pointer by Get. Reading them as plain pointers would break the spacing
    // on a 64-bit build.
    OBJ_tdst_GameObject* GlobalObject(std::string_view name, uint32_t i)
    {
        return At<std::size(Global_Vars), Ptr32<OBJ_tdst_GameObject>>(m_Global, Global_Vars, name, i).Get();
    }
    // The screen-effect calls on effect 21 with that parameter, values in order.
    std::vector<double> ScreenValues(int32_t parameter) const
    {
        // In a recorded call, Args[0] is the effect, Args[2] the parameter and Args[3] the value.
        // Args[1] is not looked at, so calls that differ only there are listed together.
        std::vector<double> out;
        for (const fix::BuiltinCall& c : Calls("AI_GFXSetScreenEffect"))
            if (c.Args[0] == 21 && c.Args[2] == parameter)
                out.push_back(c.Args[3]);
        return out;
    }
    // The value last given to the effect's parameter; NaN when never.
    double EffectParam(const char* call, int32_t id, int32_t parameter) const
    {
        // The loop has no early exit, so the latest matching call wins. NaN equals nothing, so a
        // check against a number fails when the call was not made.
        double v = std::nan("");
        for (const fix::BuiltinCall& c : Calls(call))
            if (c.Args[0] == id && c.Args[1] == parameter)
                v = c.Args[2];
        return v;
    }
};

TEST(GlobalVars, TablesWriteVariablesFilesAtThePlacedOffsets)
{
    EXPECT_NO_THROW(fix::WriteVars(fix::VarsFileOf(Global_Vars)));
    EXPECT_NO_THROW(fix::WriteVars(fix::VarsFileOf(GameState_Vars)));
    EXPECT_NO_THROW(fix::WriteVars(fix::VarsFileOf(VcrManager_Vars)));
    // A two-dimensional array writes both of its dimension words.
    for (const fix::VarFile& v : fix::VarsFileOf(Global_Vars).Vars)
    {
        if (v.Name == "mf_PressTimes" || v.Name == "mo_Kind3Generators")
        {
            // The first dimension is 2 in both tables; the second is 16 for the press times and 5
            // for the generators.
            EXPECT_EQ(v.Dims, (std::vector<uint32_t>{2, v.Name == "mf_PressTimes" ? 16u : 5u})) << v.Name;
        }
    }
    // Element 0 of an array lies past its dimension words.
    char buffer[800] = {};
    // Only addresses are worked out here, nothing is read. Two dimension words of four bytes put
    // element 0 at 8.
    EXPECT_EQ(SCR_pVar<char>(buffer, SCR_Var(Global_Vars, "mf_PrevLookLengths")) - buffer, 8);
    // The index runs flat through both rows: the array starts at 84, its dimension words take 8,
    // and 16 floats of the first row take 64, so index 16 is the first element of the second row,
    // at 156.
    EXPECT_EQ(SCR_pVar<char>(buffer, SCR_Var(Global_Vars, "mf_ReleaseTimes"), 16) - buffer, 84 + 8 + 64);
    // A one-dimensional array has a single dimension word, hence 4, and one vector takes 12 bytes.
    EXPECT_EQ(SCR_pVar<char>(buffer, SCR_Var(Global_Vars, "mv_MoveSticks"), 1) - buffer, 484 + 4 + 12);
    EXPECT_EQ(SCR_pVar<char>(buffer, SCR_Var(Global_Vars, "mo_FootstepGenerators"), 5) - buffer, 676 + 8 + 20);
}

TEST(GameFlowKeys, InstallBesideTheHerosWithoutASharedKey)
{
    const SCR_tdst_KeyList lists[] = {Hero_KeyList(), GameFlow_KeyList()};
    uint32_t refused = 0;
    // On failure the refused key is printed in hexadecimal, which helps to find the clash between
    // the two lists.
    EXPECT_TRUE(SCR_b_InstallKeyLists(lists, 2, &refused)) << std::hex << refused;
    AI_b_InstallCompiledScripts(nullptr, 0);
}

TEST_F(Global, MoveStickIsInvertedAndClampedTheLookStickIsNot)
{
    // This stick has a length of about 1.204, so it is scaled down to 1 with its direction kept,
    // giving about (-0.664, -0.747).
    g.Sticks[0] = {0.8f, 0.9f, 0.0f};
    g.Sticks[1] = {3.0f, -2.0f, 0.0f};
    Step();
    const MATH_tdst_Vector move = GlobalVec("mv_MoveSticks");
    EXPECT_NEAR(Length(move), 1.0f, 1e-6f);
    EXPECT_LT(move.x, 0.0f);
    EXPECT_LT(move.y, 0.0f);
    EXPECT_NEAR(move.x / move.y, 0.8f / 0.9f, 1e-6f);
    EXPECT_EQ(GlobalFloat("mf_MoveLengths"), 1.0f);
    const MATH_tdst_Vector look = GlobalVec("mv_CameraSticks");
    // The look stick is negated as well; what it lacks is the clamp, so its length stays at about
    // 3.606.
    EXPECT_EQ(look.x, -3.0f);
    EXPECT_EQ(look.y, 2.0f);
    EXPECT_NEAR(GlobalFloat("mf_LookLengths"), std::sqrt(13.0f), 1e-5f);

    // The next frame keeps this one's values as the previous ones.
    g.Sticks[0] = {0.1f, 0.0f, 0.0f};
    Step();
    // The old values have to be copied before the pad is read, or the previous stick would equal
    // the new one.
    EXPECT_EQ(GlobalVec("mv_PrevMoveSticks").x, move.x);
    EXPECT_EQ(GlobalFloat("mf_PrevMoveLengths"), 1.0f);
    EXPECT_NEAR(GlobalFloat("mf_MoveLengths"), 0.1f, 1e-6f);
    EXPECT_EQ(GlobalVec("mv_PrevCameraSticks").x, -3.0f);
}

TEST_F(Global, ANewSampleOnlyAfterAMoveAboveAThousandthAndFiftyMilliseconds)
{
    // A move of 0.001 or less never starts a sample.
    g.Sticks[0] = {0.0009f, 0.0f, 0.0f};
    // Five steps make 0.1 s, twice the sampling time, so it is the small size of the move that
    // prevents a sample, not a lack of time.
    for (int i = 0; i < 5; i++)
        Step(0.02f);
    EXPECT_EQ(GlobalInt("mi_StickMovingPad0"), 0);
    EXPECT_EQ(GlobalVec("mv_MoveSamples").x, 0.0f);

    g.Sticks[0] = {0.5f, 0.0f, 0.0f};
    Step(0.02f);
    // The move from 0.0009 to 0.5 exceeds the threshold and starts the timer, but the sample is
    // not stored until more than 0.05 s have passed.
    EXPECT_EQ(GlobalInt("mi_StickMovingPad0"), 1);
    const float start = GlobalFloat("mf_SampleStarts");
    EXPECT_EQ(start, Clock());
    Step(0.02f);
    Step(0.02f); // 0.04 s after the start: not yet
    EXPECT_EQ(GlobalVec("mv_MoveSamples").x, 0.0f);
    Step(0.02f); // 0.06 s
    EXPECT_EQ(GlobalInt("mi_StickMovingPad0"), 0);
    // The stored sample is the inverted stick, while its length stays positive. Taking it also
    // ends the movement, so the flag is 0 again.
    EXPECT_EQ(GlobalVec("mv_MoveSamples").x, -0.5f);
    EXPECT_EQ(GlobalFloat("mf_SampleLengths"), 0.5f);
    EXPECT_EQ(GlobalFloat("mf_PrevSampleLengths"), 0.0f);
    EXPECT_EQ(GlobalInt("mi_StickMovingPad1"), 0);
}

TEST_F(Global, PressAndReleaseTimesChangeOnlyOnTheirFrames)
{
    // With the flush flag set, a held action would flush the input instead of counting as a press,
    // so the flag is cleared first.
    GlobalInt("mi_FlushInput") = 0;
    Press(1u << 5);
    Step();
    const float down = Clock();
    // The action stays down for two more frames. A routine that stamped held actions would move
    // the press time past the value in down.
    Step();
    Step();
    EXPECT_EQ(GlobalFloat("mf_PressTimes", 5), down);
    EXPECT_EQ(GlobalFloat("mf_ReleaseTimes", 5), 0.0f);
    Press(0);
    Step();
    EXPECT_EQ(GlobalFloat("mf_ReleaseTimes", 5), Clock());
    EXPECT_EQ(GlobalFloat("mf_PressTimes", 5), down);
    EXPECT_EQ(GlobalFloat("mf_PressTimes", 4), 0.0f);
}

TEST_F(Global, AfterAResetHeldActionsFlushTheInputUntilAllAreReleased)
{
    fn_ResetPadState(m_Global);
    EXPECT_EQ(g.Flushes, 1);
    EXPECT_EQ(GlobalInt("mi_FlushInput"), 1);
    for (int i = 0; i < 3; i++)
    {
        // Each frame with the action held costs one flush: one from the reset and three from the
        // loop make 4.
        Press(1u << 3); // the device still reports the held action
        Step();
    }
    EXPECT_EQ(g.Flushes, 4);
    EXPECT_EQ(GlobalInt("mi_FlushInput"), 1);
    Press(0);
    Step();
    Step();
    EXPECT_EQ(GlobalInt("mi_FlushInput"), 0);
    // No flush is added once the action is up, so the count stays at 4.
    EXPECT_EQ(g.Flushes, 4);
}

TEST_F(Global, AReinitialisationRequestReturnsCodeThreeAndSkipsThePad)
{
    StateInt("mi_ReinitRequest") = 1;
    g.Sticks[0] = {0.5f, 0.0f, 0.0f};
    // Run is used instead of Step because the return code matters: 3 for the frame that takes the
    // request, 1000 for a normal one.
    EXPECT_EQ(Run(m_Global, GameFlow_C_Key_Global_Main), 3);
    EXPECT_EQ(StateInt("mi_ReinitRequest"), 0);
    EXPECT_EQ(WOR_gi_ResetAllPending, 1);
    EXPECT_EQ(GlobalVec("mv_MoveSticks").x, 0.0f);
    // The next run reads the pad again.
    EXPECT_EQ(Run(m_Global, GameFlow_C_Key_Global_Main), 1000);
    EXPECT_EQ(GlobalVec("mv_MoveSticks").x, -0.5f);
}

TEST_F(Global, MapChangeMessageMakesCurrentAndRequestedMapTheSame)
{
    AI_tdst_Message m = {};
    m.i_Type = GameFlow_Msg_MapChange.i_Type;
    m.i_Id = GameFlow_Msg_MapChange.i_Id;
    m.i_Param = 0x0b001234;
    AI_MSGSend(m_Global, &m);
    Step();
    EXPECT_EQ(StateInt("mi_CurrentMap"), 0x0b001234);
    // Both variables get the message's parameter. If only the requested map changed, the game
    // state would see a pending change and load the map.
    EXPECT_EQ(StateInt("mi_RequestedMap"), 0x0b001234);
    EXPECT_TRUE(fix::ScriptBench::Messages(m_Global).empty());
}

TEST_F(Global, FactoryCountdownsActOnceOnTheirLastFrame)
{
    constexpr uint32_t RecordKey = 0x3300abcd;
    struct Case
    {
        const char* Counter;
        int32_t Frames;
        int32_t ActsOnRun; // 0: never
    };
    for (const Case c : {Case{"mi_FactoryCommitFrames", 3, 3}, Case{"mi_FactoryCommitFrames", 1, 1},
                         Case{"mi_FactoryCommitFrames", 0, 0}, Case{"mi_FactoryClearFrames", 3, 3},
                         Case{"mi_FactoryClearFrames", 0, 0}})
    {
        SCOPED_TRACE(std::string(c.Counter) + " " + std::to_string(c.Frames));
        // The cases share one factory, so each starts by clearing what the last one left, a
        // committed record included.
        AI_FactoryClearAll();
        AI_FACTAttachOrCreate(m_Hero, RecordKey);
        ASSERT_EQ(fix::ScriptBench::FactoryRecords(), 1u);
        const bool commit = std::string(c.Counter) == "mi_FactoryCommitFrames";
        if (commit)
            fn_SetFactoryCommitDelay(m_Global, c.Frames);
        else
            GlobalInt(c.Counter) = c.Frames;
        for (int32_t run = 1; run <= 5; run++)
        {
            Step();
            if (commit)
            {
                // Starting from -1, which is neither answer, shows that the function writes its
                // result.
                int32_t done = -1;
                fn_bIsFactoryCommitDone(m_Global, &done);
                // With a delay of 3 the answer is 0 on runs 1 and 2, and 1 from run 3 on. A delay
                // of 0 is no commit at all, so the answer stays 0.
                EXPECT_EQ(done, c.ActsOnRun && run >= c.ActsOnRun ? 1 : 0) << run;
            }
            if (!c.ActsOnRun || run < c.ActsOnRun)
            {
                EXPECT_EQ(fix::ScriptBench::FactoryRecords(), 1u) << run;
                // A count of 3 reads 2 after the first run and 1 after the second; the third run
                // acts.
                EXPECT_EQ(GlobalInt(c.Counter), c.ActsOnRun ? c.Frames - run : 0) << run;
            }
            else if (run == c.ActsOnRun)
            {
                // A commit moves the live record into its saved slot; a
                // clear forgets it.
                EXPECT_EQ(fix::ScriptBench::FactoryRecords(), 0u);
                // The live count drops to 0 in both cases. What tells them apart is whether the
                // key is still held in the saved slot.
                EXPECT_EQ(fix::ScriptBench::FactoryHolds(RecordKey), commit);
            }
            else
                EXPECT_EQ(GlobalInt(c.Counter), -1) << run;
        }
        // A finished countdown rests at -1 and one that was not started at 0; neither value acts
        // again.
        EXPECT_EQ(GlobalInt(c.Counter), c.Frames ? -1 : 0);
    }
}

TEST_F(Global, FlagWordSetsThenClearsAndTestsAnyBit)
{
    // Setting 0x3 gives bits 0 and 1, and clearing 0x1 afterwards leaves 0x2. In the reverse order
    // the result would be 0x3.
    fn_SetGlobalFlags(m_Global, 0x3, 0x1);
    EXPECT_EQ(GlobalInt("mi_GlobalFlags"), 0x2);
    EXPECT_EQ(fn_bTestGlobalFlags(m_Global, 0x1), 0);
    // Bit 0 is clear but bit 1 is set, and one matching bit is enough.
    EXPECT_EQ(fn_bTestGlobalFlags(m_Global, 0x3), 1);
    fn_SetGlobalFlags(m_Global, 0x10, 0);
    EXPECT_EQ(GlobalInt("mi_GlobalFlags"), 0x12);
    EXPECT_EQ(fn_bIsScriptedPathActive(m_Global), 0);
    GlobalInt("mi_ScriptedPathCount") = 2;
    // The answer is 1 although the count is 2: it is a yes or no, not the number of paths.
    EXPECT_EQ(fn_bIsScriptedPathActive(m_Global), 1);
}

TEST_F(Global, ControlLockKeepsTheLongerTimeAndGivesControlBackAtZero)
{
    fn_LockPlayerControl(m_Global, 2.0f);
    fn_LockPlayerControl(m_Global, 1.0f);
    EXPECT_EQ(GlobalFloat("mf_ControlLock"), 2.0f);
    // The second, shorter lock changes nothing and takes control away no second time.
    ASSERT_EQ(Calls("fn_SetPlayerControl").size(), 1u);
    EXPECT_EQ(Calls("fn_SetPlayerControl")[0].Object, m_Hero);
    EXPECT_EQ(Calls("fn_SetPlayerControl")[0].Args, std::vector<double>{0});
    m_Bench->Calls.clear();
    Step(1.5f);
    EXPECT_EQ(GlobalFloat("mf_ControlLock"), 0.5f);
    // 0.5 s remain and 1.0 s pass; the lock stops at 0 instead of going to -0.5.
    Step(1.0f);
    EXPECT_EQ(GlobalFloat("mf_ControlLock"), 0.0f);
    const auto control = Calls("fn_SetPlayerControl");
    ASSERT_EQ(control.size(), 2u);
    // The first step takes control away again while the lock still runs, and the second gives it
    // back, so control is set on both frames.
    EXPECT_EQ(control[0].Args, std::vector<double>{0});
    EXPECT_EQ(control[1].Args, std::vector<double>{1});
}

TEST_F(Global, ControlLockDropsAtOnceUnderAScriptedPathOrALetterbox)
{
    for (const bool path : {true, false})
    {
        SCOPED_TRACE(path ? "scripted path" : "letterbox");
        GlobalInt("mi_ScriptedPathCount") = path ? 1 : 0;
        g.Letterbox = path ? 0.0f : 0.2f;
        fn_LockPlayerControl(m_Global, 3.0f);
        // The lock has just recorded its own fn_SetPlayerControl call, which has to be dropped
        // before checking that the frame makes none.
        m_Bench->Calls.clear();
        Step();
        EXPECT_EQ(GlobalFloat("mf_ControlLock"), 0.0f);
        // Control is not given back here: the path or cinematic owns it.
        EXPECT_TRUE(Calls("fn_SetPlayerControl").empty());
    }
}

TEST_F(Global, DebugCombinationsNeedTheGameStateSwitch)
{
    GlobalInt("mi_FlushInput") = 0;
    const uint32_t held = (1u << 11) | (1u << 7);
    Press(held);
    Step();
    Press(held | 1u);
    Step();
    EXPECT_EQ(GlobalInt("mi_DebugToggles"), 0);

    StateInt("mi_DebugAllowed") = 1;
    // Actions 0 and 2 are up for this frame while 11 and 7 stay held, so both go down anew in the
    // next one.
    Press(held);
    Step();
    Press(held | 1u | (1u << 2));
    Step();
#ifdef NDEBUG
    EXPECT_EQ(GlobalInt("mi_DebugToggles"), 0);
#else
    // 0x28 is 0x20 plus 0x08: two toggle bits, changed in one frame by the two added actions.
    EXPECT_EQ(GlobalInt("mi_DebugToggles"), 0x28);
#endif
}

TEST_F(Global, FadeModeTwoRunsItsStepsAndClosesWithEffectThirteen)
{
    const float t = Clock();
    GlobalInt("mi_FadeMode") = 2;
    GlobalFloat("mf_FadeTime") = t;
    GlobalInt("mi_FadeEndMap") = 0x0b000777;
    Step(0.5f);
    ASSERT_FALSE(ScreenValues(5).empty());
    // The value is worked out from the clock and not written as 127.5, because the float steps
    // need not add up exactly.
    EXPECT_NEAR(ScreenValues(5).back(), (Clock() - t) * 255.0, 1e-3);
    EXPECT_EQ(g.Flushes, 1); // the pad is reset on every frame of the sequence

    Step(1.0f); // 1.5 s
    const auto created = Calls("AI_GFXCreateWithId");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].Args, (std::vector<double>{25, 14}));
    EXPECT_EQ(EffectParam("AI_GFXSetIntParam", 14, 25100), -1);
    EXPECT_EQ(EffectParam("AI_GFXSetFloatParam", 14, 25000), 1.0);
    EXPECT_EQ(EffectParam("AI_GFXSetFloatParam", 14, 25002), 0.0);
    // The effect is made between 1.0 s and 2.4 s of the sequence; from here on, the times are
    // counted from t.
    EXPECT_EQ(EffectParam("AI_GFXSetFloatParam", 14, 25001), 100000.0);
    EXPECT_EQ(ScreenValues(7).back(), std::lround((Clock() - t - 1.0f) * 255.0f));
    Step(0.2f); // 1.7 s: the effect is made once
    EXPECT_EQ(Calls("AI_GFXCreateWithId").size(), 1u);

    Step(0.5f); // 2.2 s: nothing until 2.4 s
    EXPECT_TRUE(Calls("AI_VIDPlayMovieFile e3_end.int").empty());
    Step(0.3f); // 2.5 s
    EXPECT_EQ(ScreenValues(5).back(), 128.0);
    EXPECT_EQ(ScreenValues(7).back(), 4.0);
    EXPECT_EQ(ScreenValues(0).back(), 1.0);
    // -1 ends the main sequence. The closing fade that follows has its own start time in
    // mf_ClosingFadeTime.
    EXPECT_EQ(GlobalFloat("mf_FadeTime"), -1.0f);
    EXPECT_EQ(Calls("AI_VIDPlayMovieFile e3_end.int").size(), 1u);
    // The closing fade: effect 13, black, 0.5 s.
    ASSERT_EQ(Calls("AI_GFXCreateWithId").size(), 2u);
    EXPECT_EQ(Calls("AI_GFXCreateWithId")[1].Args, (std::vector<double>{25, 13}));
    // The parameter is a signed integer, so the colour is recorded as -16777216; without the cast
    // it would be compared with a positive number.
    EXPECT_EQ(EffectParam("AI_GFXSetIntParam", 13, 25100), static_cast<int32_t>(0xFF000000u));
    EXPECT_EQ(EffectParam("AI_GFXSetFloatParam", 13, 25000), 0.5);
    EXPECT_EQ(GlobalFloat("mf_ClosingFadeTime"), Clock());
    // 0.4 s is still inside the closing fade of 0.5 s, so the map must not change yet; the next
    // 0.2 s pass its end.
    Step(0.4f);
    EXPECT_TRUE(Calls("fn_ChangeMapDefaultEntry").empty());
    EXPECT_EQ(GlobalInt("mi_FadeMode"), 2);
    Step(0.2f);
    ASSERT_EQ(Calls("fn_ChangeMapDefaultEntry").size(), 1u);
    EXPECT_EQ(Calls("fn_ChangeMapDefaultEntry")[0].Args, std::vector<double>{0x0b000777});
    EXPECT_EQ(GlobalInt("mi_FadeMode"), -1);
    EXPECT_EQ(GlobalFloat("mf_ClosingFadeTime"), -1.0f);
}

TEST_F(Global, InitFillsTheGeneratorTablesAndRunsTheMainRoutineFirst)
{
    // The objects have to exist before the Step, because the init routine fills its tables with
    // the objects it finds.
    OBJ_tdst_GameObject* footstep = m_Bench->Plain(0x2e004f22);
    OBJ_tdst_GameObject* kind3 = m_Bench->Plain(0x2e004f38);
    fix::ScriptBench::SetTrack(m_Global, 0, GameFlow_C_Key_Global_Init);
    Step();
    EXPECT_EQ(m_Global->pst_Extended->uc_AiPrio, 1);
    EXPECT_EQ(GlobalObject("mo_FootstepGenerators", 0), footstep);
    // Entry 2 of the second footstep generator, entry 5 of kind 3's second.
    EXPECT_EQ(GlobalObject("mo_FootstepGenerators", 6), footstep);
    // The table has two rows of five, so flat index 9 is 5 + 4, the last entry of the second row.
    EXPECT_EQ(GlobalObject("mo_Kind3Generators", 9), kind3);
    EXPECT_EQ(GlobalObject("mo_HitGenerators", 0), footstep);
    EXPECT_EQ(fix::ScriptBench::Instance(m_Global)->apst_Tracks[0].Get(),
              AI_pst_FunctionOfKey(GameFlow_C_Key_Global_Main));
}

TEST_F(Global, ACountdownPrecedesTheFadeAndModeThreeClosesAtOnce)
{
    GlobalInt("mi_FadeMode") = 3;
    GlobalFloat("mf_FadeTime") = Clock();
    GlobalInt("mi_FadeCountdown") = 3;
    Step();
    // The countdown goes from 3 to 2 in this frame and its value is sent as parameter 7; the old
    // fade effect is left alone until it reaches 1.
    EXPECT_EQ(ScreenValues(7), std::vector<double>{2});
    EXPECT_TRUE(Calls("AI_GFXDelete").empty());
    Step();
    EXPECT_EQ(ScreenValues(7).back(), 1.0);
    EXPECT_EQ(ScreenValues(5), std::vector<double>{0});
    EXPECT_EQ(ScreenValues(0), std::vector<double>{0});
    // The fade time starts afresh when the countdown ends, so the frames spent counting do not
    // shorten the fade.
    EXPECT_EQ(GlobalFloat("mf_FadeTime"), Clock());
    ASSERT_EQ(Calls("AI_GFXDelete").size(), 1u);
    EXPECT_EQ(Calls("AI_GFXDelete")[0].Args, std::vector<double>{14});
    EXPECT_EQ(GlobalInt("mi_FadeEffectId"), -1);

    // 2.5 s after the new start lie past the end step at 2.4 s. Unlike mode 2, this mode plays no
    // movie there.
    Step(2.5f); // the end step of mode 3 starts the closing fade
    EXPECT_TRUE(Calls("AI_VIDPlayMovieFile e3_end.int").empty());
    EXPECT_EQ(GlobalFloat("mf_ClosingFadeTime"), Clock());
    Step(0.6f);
    EXPECT_EQ(GlobalInt("mi_ClosingDone"), 1);
    EXPECT_EQ(GlobalInt("mi_FadeMode"), -1);
    // Mode 3 reports its end through mi_ClosingDone and leaves the map as it is.
    EXPECT_TRUE(Calls("fn_ChangeMapDefaultEntry").empty());
}

TEST_F(Global, ModeOneChangesMapAtTheEndStepWithoutAClosingFade)
{
    GlobalInt("mi_FadeMode") = 1;
    GlobalFloat("mf_FadeTime") = Clock();
    GlobalInt("mi_FadeEndMap") = 0x0b000778;
    Step(2.5f);
    ASSERT_EQ(Calls("fn_ChangeMapDefaultEntry").size(), 1u);
    EXPECT_EQ(Calls("fn_ChangeMapDefaultEntry")[0].Args, std::vector<double>{0x0b000778});
    Step(1.0f);
    EXPECT_EQ(GlobalFloat("mf_ClosingFadeTime"), -1.0f);
    // The mode stays at 1 in this case, yet the extra second brings no second change of map.
    EXPECT_EQ(GlobalInt("mi_FadeMode"), 1);
    EXPECT_EQ(Calls("fn_ChangeMapDefaultEntry").size(), 1u);
}

TEST_F(Global, PadBlockResetsThePadForFourTenthsOfASecond)
{
    GlobalFloat("mf_PadBlockStart") = Clock();
    g.Sticks[0] = {0.5f, 0.0f, 0.0f};
    Step(0.2f);
    EXPECT_EQ(GlobalVec("mv_MoveSticks").x, 0.0f);
    // 0 means that no block is active, so the start time has to differ from 0 while the block
    // lasts.
    EXPECT_NE(GlobalFloat("mf_PadBlockStart"), 0.0f);
    // 0.45 s have passed, more than the 0.4 s of the block. The stick is checked one frame later,
    // when the pad is read normally.
    Step(0.25f);
    EXPECT_EQ(GlobalFloat("mf_PadBlockStart"), 0.0f);
    Step(0.1f);
    EXPECT_EQ(GlobalVec("mv_MoveSticks").x, -0.5f);
}

TEST_F(Global, RequestStageCountsTheFirstTwoFramesOfTheFlag)
{
    std::vector<int32_t> stages;
    for (const int32_t flag : {0, 1, 1, 1, 0, 1})
    {
        GlobalInt("mi_RequestFlag") = flag;
        fn_AdvanceRequestStage(m_Global);
        stages.push_back(GlobalInt("mi_RequestStage"));
    }
    // The stage stops at 2 while the flag stays set, and one frame without the flag takes it back
    // to 0, so the next request counts from 1 again.
    EXPECT_EQ(stages, (std::vector<int32_t>{0, 1, 2, 2, 0, 1}));
}

TEST_F(Global, DeathMenuAndSavegameRequest)
{
    // The menu has to exist under its fixed key, since the call is expected on that object and not
    // on the Global.
    OBJ_tdst_GameObject* menu = m_Bench->Plain(GameFlow_C_InGameMenuKey);
    fn_OpenDeathMenu(m_Global);
    ASSERT_EQ(Calls("fn_OpenInGameMenu").size(), 1u);
    EXPECT_EQ(Calls("fn_OpenInGameMenu")[0].Object, menu);
    fn_SavegameRequest(m_Global);
    EXPECT_TRUE(Logged("AI Warning: Savegame request"));
}
} // namespace
