// The small level-flow, sound and switch models on the bench.
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "FlowModelsKeys.h"
#include "FlowModelsVars.h"
#include "MenusBench.h"
#include "OBJstruct.h"
#include "TitleDoubles.h"

#include <cmath>

namespace
{
// Fixture for models that share no state with each other. Each test makes its object with that
// model's variable table, and either puts functions on its tracks and steps frames, or runs one
// function directly.
class FlowModels : public menus::MenusTest
{
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        title::t = title::Doubles();
    }
    // Gives a model's integer variable by name, as a reference for setting up and checking alike;
    // i picks the element when the variable is an array. The table's length is deduced, so any
    // model's table can be passed.
    template <uint32_t N> int32_t& I(OBJ_tdst_GameObject* o, const SCR_tdst_Var (&vars)[N], std::string_view n,
                                     uint32_t i = 0)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(o), SCR_Var(vars, n), i);
    }
    // Only puts the message into the object's box; nothing reacts until the model's message
    // function is run. Fields other than type and id are zero.
    void Send(OBJ_tdst_GameObject* o, int32_t type, int32_t id)
    {
        AI_tdst_Message m{};
        m.i_Type = type;
        m.i_Id = id;
        AI_MSGSend(o, &m);
    }
    // The flash's screen-effect calls as (on, parameter, value).
    std::vector<std::vector<double>> FlashCalls()
    {
        std::vector<std::vector<double>> out;
        // The first argument is left out; the three after it are the switch, the parameter number
        // and its value.
        for (const fix::BuiltinCall& c : Calls("AI_GFXSetScreenEffect"))
            out.push_back({c.Args[1], c.Args[2], c.Args[3]});
        return out;
    }
};

TEST_F(FlowModels, ScreenFlashOfACopyFlashesAndDestroysItselfAfterHalfASecond)
{
    OBJ_tdst_GameObject* flash =
        m_Bench->Object(0x0e02d001, ScreenFlash_Vars, {FlowModels_C_Key_ScreenFlash_Start});
    // The flag marks the object as a generated copy. It has to be set before the first step,
    // because the start function decides then whether to flash at all; the next test leaves it
    // out.
    flash->ul_IdentityFlags |= OBJ_C_IdentityFlag_Generated;
    Step(0.05f);
    // The start: scale 2, projected position, effect 17 switched on.
    ASSERT_EQ(Calls("OBJ_SetScale").size(), 1u);
    const auto start = FlashCalls();
    ASSERT_EQ(start.size(), 9u);
    // The projected position is stored relative to the middle, so 0.5 is taken off each
    // coordinate. The subtraction is written in float because the comparison is exact: a plain 0.2
    // would differ from 0.7f - 0.5f in its last digits.
    EXPECT_EQ(start[3], (std::vector<double>{1, 3, 0.7f - 0.5f}));
    EXPECT_EQ(start[4], (std::vector<double>{1, 4, 0.4f - 0.5f}));
    // Elapsed 0, 0.05 (rising), 0.10 and 0.125 (falling), 0.15 (off).
    struct Case
    {
        double On, Param, Value;
    };
    // The value falls evenly to -0.5 at 0.10 s and returns to 0 by 0.15 s, twice as fast: -0.25 is
    // reached at 0.05 s on the way out and at 0.125 s on the way back. At 0.15 s the effect is
    // switched off instead of being given a value.
    const Case cases[] = {{1, 5, 0.0}, {1, 5, -0.25}, {1, 5, -0.5}, {1, 5, -0.25}, {0, 0, 0.0}};
    // A step uses the time elapsed before it and then adds its own frame, so each length here
    // decides the time seen by the following case. The third entry, 0.025, moves the fourth case
    // from 0.10 to 0.125.
    const float frames[] = {0.05f, 0.05f, 0.025f, 0.025f, 0.05f};
    for (size_t i = 0; i < std::size(cases); i++)
    {
        // Cleared on each pass, so that the single call expected below is the one made by this
        // step.
        m_Bench->Calls.clear();
        Step(frames[i]);
        const auto calls = FlashCalls();
        ASSERT_EQ(calls.size(), 1u) << i;
        EXPECT_EQ(calls[0][0], cases[i].On) << i;
        EXPECT_EQ(calls[0][1], cases[i].Param) << i;
        EXPECT_NEAR(calls[0][2], cases[i].Value, 1e-5) << i;
    }
    EXPECT_TRUE(m_Bench->ObjectsDestroyed().empty());
    // Elapsed 0.2 now: ten more frames of 0.05 pass 0.5, then it goes.
    for (int i = 0; i < 6 && m_Bench->ObjectsDestroyed().empty(); i++)
        Step(0.05f);
    ASSERT_EQ(m_Bench->ObjectsDestroyed().size(), 1u);
    EXPECT_EQ(m_Bench->ObjectsDestroyed()[0].Object, flash);
    EXPECT_EQ(Calls("AI_GROSetLayerMode").back().Args[2], 0.0);
}

TEST_F(FlowModels, ScreenFlashOfALevelObjectDoesNothing)
{
    OBJ_tdst_GameObject* flash =
        m_Bench->Object(0x0e02d002, ScreenFlash_Vars, {FlowModels_C_Key_ScreenFlash_Start});
    // Twenty frames of 0.05 s make one second, twice the life of a generated copy, so a late flash
    // would be seen too.
    for (int i = 0; i < 20; i++)
        Step(0.05f);
    EXPECT_TRUE(FlashCalls().empty());
    EXPECT_TRUE(m_Bench->ObjectsDestroyed().empty());
    EXPECT_EQ(fix::ScriptBench::Instance(flash)->apst_Tracks[0].Get(), nullptr);
}

TEST_F(FlowModels, BoneCopyWithoutTheBoneOnlyStops)
{
    m_Bench->Plain(0x057cc7ff);
    OBJ_tdst_GameObject* o = m_Bench->Object(0x0e02d00b, FrameCounters_Vars, {FlowModels_C_Key_BoneCopy_Attach});
    Step(0.05f);
    EXPECT_TRUE(m_Bench->ObjectsCreated().empty());
    // An empty track shows that the attempt is given up and not repeated every frame.
    EXPECT_EQ(fix::ScriptBench::Instance(o)->apst_Tracks[0].Get(), nullptr);
}

TEST_F(FlowModels, FrameCountersRiseEveryRun)
{
    OBJ_tdst_GameObject* o = m_Bench->Object(0x0e02d003, FrameCounters_Vars);
    // A start value other than 0 shows that the function adds 1 to what is there: two runs turn 40
    // into 42, and the untouched counter 0 into 2.
    I(o, FrameCounters_Vars, "mi_Counters", 15) = 40;
    Run(o, FlowModels_C_Key_FrameCounters_Raise);
    Run(o, FlowModels_C_Key_FrameCounters_Raise);
    EXPECT_EQ(I(o, FrameCounters_Vars, "mi_Counters", 0), 2);
    EXPECT_EQ(I(o, FrameCounters_Vars, "mi_Counters", 15), 42);
}

TEST_F(FlowModels, ShuttleTurnsBeyondItsDistance)
{
    OBJ_tdst_GameObject* o = m_Bench->Object(0x0e02d004, ShuttleMover_Vars);
    char* v = fix::ScriptBench::Vars(o);
    *SCR_pVar<float>(v, SCR_Var(ShuttleMover_Vars, "mf_Distance")) = 4.0f;
    *SCR_pVar<float>(v, SCR_Var(ShuttleMover_Vars, "mf_Speed")) = 2.0f;
    // The path runs from the position along the sight: a sight of (0, 1, 0) with distance 4 puts
    // the end at y = 4, and speed 2 gives the velocity (0, 2, 0).
    const MATH_tdst_Vector at = {1.0f, 0.0f, 0.0f}, sight = {0.0f, 1.0f, 0.0f};
    AI_OBJSetPos(o, &at);
    AI_OBJSetSight(o, &sight);
    Run(o, FlowModels_C_Key_ShuttleMover_Start);
    EXPECT_EQ(Calls("AI_DYNSetSpeed").back().Args, (std::vector<double>{0.0, 2.0, 0.0}));
    const MATH_tdst_Vector end = *SCR_pVar<MATH_tdst_Vector>(v, SCR_Var(ShuttleMover_Vars, "mv_End"));
    EXPECT_FLOAT_EQ(end.y, 4.0f);

    // Within the distance nothing changes; beyond it the ends swap.
    const MATH_tdst_Vector near = {1.0f, 3.9f, 0.0f}, beyond = {1.0f, 4.1f, 0.0f};
    AI_OBJSetPos(o, &near);
    // Drops the speed call made by the start function, which would otherwise hide that the turn
    // test made none.
    m_Bench->Calls.clear();
    Run(o, FlowModels_C_Key_ShuttleMover_TurnTest);
    EXPECT_TRUE(Calls("AI_DYNSetSpeed").empty());
    AI_OBJSetPos(o, &beyond);
    Run(o, FlowModels_C_Key_ShuttleMover_TurnTest);
    EXPECT_EQ(Calls("AI_DYNSetSpeed").back().Args, (std::vector<double>{0.0, -2.0, 0.0}));
    // After the turn the old end is the new start, so the next leg is measured from y = 4 and runs
    // the other way.
    EXPECT_FLOAT_EQ(SCR_pVar<MATH_tdst_Vector>(v, SCR_Var(ShuttleMover_Vars, "mv_Start"))->y, 4.0f);
}

TEST_F(FlowModels, MusicSwitcher)
{
    // Four distinct keys let the list of played sounds show both which ones started and in what
    // order.
    constexpr uint32_t StartA = 0xf0000a01, EndA = 0xf0000a02, StartB = 0xf0000b01, EndB = 0xf0000b02;
    struct Case
    {
        int32_t A, B, Id;
        std::vector<uint32_t> Played;
        int32_t AfterA, AfterB;
    };
    // Id 220 asks for A, 221 for B and 222 for silence. The end sound of whatever must stop comes
    // before the start sound of what follows, and the order is part of the comparison.
    const Case cases[] = {
        {1, 0, 220, {StartA}, 1, 0},        // A again: its start sound replays
        {0, 1, 220, {EndB, StartA}, 1, 0},  // B ends, A starts
        {1, 0, 221, {EndA, StartB}, 0, 1},  // A ends, B starts
        {0, 0, 222, {}, 0, 0},              // nothing playing: nothing
        {1, 1, 222, {EndA, EndB}, 0, 0},    // both end
        {1, 1, 300, {}, 1, 1},              // other ids: nothing
    };
    for (const Case& c : cases)
    {
        // Packs the case into one number for the failure message: id 220 with A playing reads
        // 22010.
        SCOPED_TRACE(c.Id * 100 + c.A * 10 + c.B);
        // A new bench for each case drops the sounds and the object of the case before, whose key
        // is used again.
        m_Bench.emplace();
        OBJ_tdst_GameObject* o = m_Bench->Object(0x0e02d005, MusicSwitcher_Vars);
        I(o, MusicSwitcher_Vars, "mk_StartA") = static_cast<int32_t>(StartA);
        I(o, MusicSwitcher_Vars, "mk_EndA") = static_cast<int32_t>(EndA);
        I(o, MusicSwitcher_Vars, "mk_StartB") = static_cast<int32_t>(StartB);
        I(o, MusicSwitcher_Vars, "mk_EndB") = static_cast<int32_t>(EndB);
        I(o, MusicSwitcher_Vars, "mb_PlayingA") = c.A;
        I(o, MusicSwitcher_Vars, "mb_PlayingB") = c.B;
        Send(o, 2, c.Id);
        Run(o, FlowModels_C_Key_MusicSwitcher_Messages);
        EXPECT_EQ(Sounds(), c.Played);
        EXPECT_EQ(I(o, MusicSwitcher_Vars, "mb_PlayingA"), c.AfterA);
        EXPECT_EQ(I(o, MusicSwitcher_Vars, "mb_PlayingB"), c.AfterB);
    }
}

TEST_F(FlowModels, PersistentSoundSwitch)
{
    constexpr uint32_t A = 0xf0000c01, B = 0xf0000c02;
    // A filter holds the message type in its low 16 bits and the id above them, so this one is
    // 0x50002. An id part of 0 accepts every id, which is why filter B takes id 9.
    constexpr int32_t FilterA = (5 << 16) | 2; // type 2, id 5
    constexpr int32_t FilterB = 3;             // type 3, any id
    struct Case
    {
        int32_t State;
        uint32_t SoundA, SoundB;
        int32_t Type, Id;
        std::vector<uint32_t> Played;
    };
    // Filter A needs the switch off and filter B needs it on, and each depends on its own sound
    // only: a missing sound A does not keep B from playing.
    const Case cases[] = {
        {0, A, B, 2, 5, {A}},  // filter A while off
        {1, A, B, 2, 5, {}},   // filter A while on: nothing
        {0, A, B, 2, 6, {}},   // filter A's type, another id: dropped
        {1, A, B, 3, 9, {B}},  // filter B while on
        {0, A, B, 3, 9, {}},   // filter B while off: nothing
        {1, 0, B, 3, 9, {B}},  // sound B set, sound A missing: B plays
        {1, A, 0, 3, 9, {}},   // sound B missing: nothing
    };
    for (const Case& c : cases)
    {
        // The two large summands keep cases apart that differ only in a missing sound: the last
        // case reads 21039, the fourth 1039.
        SCOPED_TRACE(c.State * 1000 + c.Type * 10 + c.Id + (c.SoundA ? 0 : 10000) + (c.SoundB ? 0 : 20000));
        m_Bench.emplace();
        OBJ_tdst_GameObject* o = m_Bench->Object(0x0e02d006, SoundSwitch_Vars);
        I(o, SoundSwitch_Vars, "mb_State") = c.State;
        I(o, SoundSwitch_Vars, "mi_FilterA") = FilterA;
        I(o, SoundSwitch_Vars, "mi_FilterB") = FilterB;
        I(o, SoundSwitch_Vars, "mk_SoundA") = static_cast<int32_t>(c.SoundA);
        I(o, SoundSwitch_Vars, "mk_SoundB") = static_cast<int32_t>(c.SoundB);
        I(o, SoundSwitch_Vars, "mi_Group") = 1;
        I(o, SoundSwitch_Vars, "mk_Factory") = -1;
        Send(o, c.Type, c.Id);
        Run(o, FlowModels_C_Key_SoundSwitch_Messages);
        EXPECT_EQ(Sounds(), c.Played);
        // Playing a sound does not flip the switch; the flag is the same after the message in
        // every case.
        EXPECT_EQ(I(o, SoundSwitch_Vars, "mb_State"), c.State);
    }
}

TEST_F(FlowModels, PersistentSoundSwitchKeepsItsStateInItsRecord)
{
    constexpr int32_t Key = 0x0e02d0f0;
    OBJ_tdst_GameObject* o = m_Bench->Object(0x0e02d007, SoundSwitch_Vars);
    I(o, SoundSwitch_Vars, "mk_Factory") = Key;
    I(o, SoundSwitch_Vars, "mk_SoundA") = 0xf0000c01;
    I(o, SoundSwitch_Vars, "mb_State") = 1;
    // No record yet: the start keeps the model's flag and creates nothing.
    Run(o, FlowModels_C_Key_SoundSwitch_Start);
    EXPECT_FALSE(fix::ScriptBench::FactoryHolds(Key));
    // The start plays sound A at once because the flag is already on.
    EXPECT_EQ(Sounds(), std::vector<uint32_t>{0xf0000c01});
    // The save message writes the flag; a new instance reads it back.
    Send(o, 7, 1);
    Run(o, FlowModels_C_Key_SoundSwitch_Messages);
    EXPECT_TRUE(fix::ScriptBench::FactoryHolds(Key));
    OBJ_tdst_GameObject* again = m_Bench->Object(0x0e02d008, SoundSwitch_Vars);
    I(again, SoundSwitch_Vars, "mk_Factory") = Key;
    Run(again, FlowModels_C_Key_SoundSwitch_Start);
    // The second object's flag was never set by the test, so the 1 can only have come from the
    // record written through the first object.
    EXPECT_EQ(I(again, SoundSwitch_Vars, "mb_State"), 1);
}

TEST_F(FlowModels, SoundPlayersSkipUnsetSounds)
{
    OBJ_tdst_GameObject* o = m_Bench->Object(0x0e02d009, SoundsOnMessage_Vars);
    // Element 1 stays unset between two filled ones, so the player has to pass over the gap and
    // still reach element 2.
    I(o, SoundsOnMessage_Vars, "mk_Sounds", 0) = 0xf0000d01;
    I(o, SoundsOnMessage_Vars, "mk_Sounds", 2) = 0xf0000d03;
    I(o, SoundsOnMessage_Vars, "mi_Groups", 2) = 2;
    Send(o, 2, 205);
    Send(o, 2, 206);
    // A single run empties the box of both messages; their sounds come out in the order sent.
    Run(o, FlowModels_C_Key_SmallFlow_SoundsOnMessage);
    const auto sounds = m_Bench->SoundsStarted();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].Event, 0xf0000d01u);
    EXPECT_EQ(sounds[1].Event, 0xf0000d03u);
    EXPECT_EQ(sounds[1].Group, 2);
}

TEST_F(FlowModels, IntegerTableLeavesItsGapsAlone)
{
    OBJ_tdst_GameObject* o = m_Bench->Object(0x0e02d00a, IntegerTable_Vars);
    char* v = fix::ScriptBench::Vars(o);
    // Offsets count bytes from the start of the variables, not elements, so each must be a
    // multiple of 4.
    auto at = [v](uint32_t offset) -> int32_t& { return *reinterpret_cast<int32_t*>(v + offset); };
    for (uint32_t gap : {372u, 376u, 404u})
        at(gap) = -7;
    Run(o, FlowModels_C_Key_SmallFlow_IntegerTable);
    // Pairs of byte offset and the value the run must leave there.
    const std::pair<uint32_t, int32_t> expected[] = {{72, 9},   {120, 50}, {124, 23}, {180, 50}, {236, 10},
                                                     {240, 9},  {276, 21}, {304, 10}, {320, 18}, {368, 10},
                                                     {380, 32}, {400, 21}, {408, 55}, {432, 20}};
    for (const auto& [offset, value] : expected)
        EXPECT_EQ(at(offset), value) << offset;
    for (uint32_t gap : {372u, 376u, 404u})
        EXPECT_EQ(at(gap), -7) << gap;
}
} // namespace
