// The moon-rod puzzle: its start, the levers' motions, the socket values
// that free the levers, the solution, the rods' hand-overs and slides, the
// saved state, the opening sequence and the finale's end layout.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "GFX.h"
#include "LevelBench.h"
#include "Puzzles/MoonRodPuzzle.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PuzzleDoubles.h"
#include "Puzzles/PuzzleKeys.h"
#include "SCRbuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace
{
// Two plain sockets made in a later test use 0x0d0103f0 and 0x0d0103f1, while SetUp counts its
// objects' keys up from 0x0d010301. The running keys have to stay below 0x0d0103f0 for each object
// to keep a key of its own.
constexpr uint32_t PuzzleKey = 0x0d010300, OwnerKey = 0x0d0103ff;
constexpr SCR_tdst_Var SmallVars[] = {{"mi_Word", 0, SCR_C_Int}};
// The hero's buffer reaches his pad-control flag.
constexpr SCR_tdst_Var HeroVars[] = {{"mi_Words", 0, SCR_C_Int, 500}};

// The call recorder stores arguments as doubles, so an object pointer is compared in that form.
// The doubles file converts pointers in the same way, and the two have to agree for the father
// checks to match.
double Addr(const void* p)
{
    return static_cast<double>(reinterpret_cast<uintptr_t>(p));
}

// Fixture with the puzzle already initialised and set up. Tests write the puzzle's variables
// through I, F and Obj, put a script function on a track or call one directly, run frames with
// Step, and then compare variables, matrices and the calls recorded by the bench.
class MoonRod : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // Clears what an earlier test left in the doubles. It has to come before the bones are
        // registered below, since it empties that list too.
        puzzles::Reset();
        m_Puzzle = m_Bench->Object(PuzzleKey, MoonRod_Vars);
        uint32_t key = 0x0d010301;
        for (const SCR_tdst_Var& row : MoonRod_Vars)
        {
            const std::string name = row.sz_Name;
            // The hero and the bones stay unset on purpose: the Init script has to find them
            // itself, and the first test checks that it did. Every other object variable gets an
            // object here. The rfind call with position 0 is a "starts with" test.
            if (row.uw_Type != SCR_C_Object || name == "mo_Hero" || name.rfind("mo_Bone", 0) == 0)
                continue;
            OBJ_tdst_GameObject* o = m_Bench->Object(key++, SmallVars);
            m_Objects[name] = o;
            Obj(name.c_str()) = o;
        }
        m_Frame = m_Objects["mo_Frame"];
        // The frame owns bones 10 to 13. They have to be registered before Init runs, because the
        // AI_ACTGetBone double answers null for a bone that is not in the list.
        for (int32_t b = 10; b <= 13; b++)
        {
            m_Bones[b] = m_Bench->Plain(key++);
            puzzles::g_Bones.push_back({m_Frame, b, m_Bones[b]});
        }
        m_Hero = m_Bench->Object(Moon_C_HeroObjectKey, HeroVars);
        // The main actor is set before Init, which fills mo_Hero with this object.
        AI_AISetMainActor(m_Hero, 0);
        // Saving needs an owner key; with -1 the save script only logs a message.
        I("mk_owner") = static_cast<int32_t>(OwnerKey);
        I("mi_DarkSocketValue") = 3;
        I("mi_LitSocketValue") = 192;
        // The motion test looks for these two numbers again, 384 when a raise starts and 408 when
        // it ends.
        I("k_SndRaiseStart") = 384;
        I("k_SndRaiseEnd") = 408;
        Run(m_Puzzle, Level_C_Key_GP13_Init);
        Run(m_Puzzle, Level_C_Key_GP13_Setup);
        // Drops the calls made by Init and Setup, so that a test counting calls sees its own. The
        // log is not cleared here.
        m_Bench->Calls.clear();
    }
    void TearDown() override
    {
        // The doubles' lists hold raw object pointers, so they are emptied before the base class
        // takes its part down.
        puzzles::Reset();
        LevelTest::TearDown();
    }
    char* V() { return fix::ScriptBench::Vars(m_Puzzle); }
    // Returns a reference into the puzzle's own variable buffer, so an assignment is seen by the
    // scripts at once. The index picks an element of an array variable such as mi_RodState.
    int32_t& I(const char* name, uint32_t i = 0) { return *SCR_pVar<int32_t>(V(), SCR_Var(MoonRod_Vars, name), i); }
    float& F(const char* name) { return *SCR_pVar<float>(V(), SCR_Var(MoonRod_Vars, name)); }
    // Gives the 32-bit pointer slot itself, which lets SetUp fill it; O below gives the plain
    // pointer for comparing.
    Ptr32<OBJ_tdst_GameObject>& Obj(const char* name)
    {
        return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(V(), SCR_Var(MoonRod_Vars, name));
    }
    OBJ_tdst_GameObject* O(const char* name) { return Obj(name).Get(); }
    // A reference to the translation in the global matrix: writing to it moves the object
    // directly.
    static MATH_tdst_Vector& Pos(OBJ_tdst_GameObject* o) { return OBJ_pst_GetGlobalMatrix(o)->st_T; }
    void Step(float seconds = 1.0f / 60.0f)
    {
        // The clock moves on before the frame runs, so scripts that read the frame time from it
        // see the same length that the bench is given.
        g_PCClock.m_f_TotalSeconds += seconds;
        g_PCClock.m_f_FrameSeconds = seconds;
        m_Bench->Frame(seconds);
    }
    // Null when the track runs nothing. Loops on Track(2) use that to wait for a motion or a
    // sequence to end.
    AI_tdst_Function* Track(int32_t t) const { return fix::ScriptBench::Instance(m_Puzzle)->apst_Tracks[t].Get(); }
    // Both levers send the same type and ids, so the sender is what tells lever A from lever B.
    void SendFrom(const char* sender, int32_t type, int32_t id)
    {
        AI_tdst_Message m{};
        m.pst_Sender = O(sender);
        m.i_Type = type;
        m.i_Id = id;
        AI_MSGSend(m_Puzzle, &m);
    }
    // Jumps past the opening: rods on holder A and the message script on track 0. The dial is left
    // alone, so a test sets the value it needs.
    void Playable()
    {
        I("mi_State") = Moon_C_Playable;
        for (uint32_t i = 0; i < Moon_C_Rods; i++)
            I("mi_RodState", i) = Moon_C_OnHolderA;
        fix::ScriptBench::SetTrack(m_Puzzle, 0, Level_C_Key_GP13_Messages);
    }
    // Collects the {up, down} pairs set on one lever, in call order. A test comparing the whole
    // list has to clear the calls first, or earlier pairs show up in it. An unknown lever name
    // throws from at().
    std::vector<std::vector<double>> LimitsOf(const char* lever) const
    {
        std::vector<std::vector<double>> out;
        for (const fix::BuiltinCall& c : m_Bench->CallsOf("fn_SetRotationLimits"))
            if (c.Object == m_Objects.at(lever))
                out.push_back(c.Args);
        return out;
    }
    // Zone 2 is the one the double answers for. A socket without a value reads as -1, which
    // differs from a stored 0.
    int32_t ZoneValue(const char* socket) { return AI_COLGetZoneValue(O(socket), 2); }

    OBJ_tdst_GameObject *m_Puzzle = nullptr, *m_Frame = nullptr, *m_Hero = nullptr;
    // Keyed by the name of the puzzle variable that points to the object.
    std::map<std::string, OBJ_tdst_GameObject*> m_Objects;
    std::map<int32_t, OBJ_tdst_GameObject*> m_Bones;
};
} // namespace

TEST_F(MoonRod, InitTakesTheBonesAndTheOnMessageStartsTheOpening)
{
    EXPECT_EQ(O("mo_Bone10"), m_Bones[10]);
    EXPECT_EQ(O("mo_Bone13"), m_Bones[13]);
    EXPECT_EQ(O("mo_Hero"), m_Hero);
    EXPECT_EQ(I("mi_State"), Moon_C_Waiting);
    fix::ScriptBench::SetTrack(m_Puzzle, 0, Level_C_Key_GP13_Messages);
    AI_MSGSendTypeId(m_Puzzle, Moon_C_MsgOn, 0);
    Step();
    EXPECT_EQ(I("mi_State"), Moon_C_Opening);
    // The hints run on track 4 beside the opening on track 2, so neither replaces the other.
    EXPECT_EQ(Track(4), AI_pst_FunctionOfKey(Level_C_Key_GP13_Hints));
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(Level_C_Key_GP13_Opening));
}

TEST_F(MoonRod, FinishedPuzzleConsumesOneMessagePerFrame)
{
    I("mi_State") = Moon_C_Finished;
    fix::ScriptBench::SetTrack(m_Puzzle, 0, Level_C_Key_GP13_Messages);
    for (int k = 0; k < 3; k++)
        AI_MSGSendTypeId(m_Puzzle, Moon_C_MsgOn, 0);
    // Three messages were sent, so one taken per frame leaves 2, 1 and 0. A script that emptied
    // the box at once would already fail on the first count.
    for (size_t left : {2u, 1u, 0u})
    {
        Step();
        EXPECT_EQ(AI_MSGGetCount(m_Puzzle), static_cast<int32_t>(left));
    }
}

TEST_F(MoonRod, LeverAFromThreeRaisesToFiveInOneDoubleSpeedMotion)
{
    Playable();
    I("mi_Dial") = 3;
    // Starting the pivot at 0 lets its final height be read as the distance travelled.
    Pos(O("mo_Pivot")).z = 0.0f;
    // The box gives its newest message first: lever A's.
    SendFrom("mo_LeverB", Moon_C_MsgLever, Moon_C_IdRaise);
    SendFrom("mo_LeverA", Moon_C_MsgLever, Moon_C_IdRaise);
    Step();
    // The second lever message of the frame is dropped.
    EXPECT_EQ(AI_MSGGetCount(m_Puzzle), 0);
    // The raise came from lever A, so the dial is due to go up by two, from 3 to 5, and both holds
    // are set until the motion ends.
    EXPECT_EQ(I("mi_Step"), Moon_C_StepRaise);
    EXPECT_EQ(I("mi_Hold"), 1);
    EXPECT_EQ(I("mi_Hold2"), 1);
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(Level_C_Key_GP13_MachineMotion));
    const auto starts = m_Bench->CallsOf("AI_SNDPlayAndTrack");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Args[1], 384);
    int frames = 0;
    // The frame count goes up only while the track is busy, so it equals the steps run here. The
    // expected value is 10 / 3.183 = 3.14 seconds, or about 188 frames at 60 a second. The cap of
    // 2000 stops a motion that never ends.
    while (Track(2) && frames++ < 2000)
        Step();
    // Speed 2.0: 10 units at 2 x 2.5 / (pi / 2) a second.
    EXPECT_NEAR(frames, 10.0 / (2.0 * 2.5 / 1.570796) * 60.0, 2.0);
    // Two dial values make 10 units, so each one is worth 5 units of pivot height.
    EXPECT_NEAR(Pos(O("mo_Pivot")).z, 10.0f, 1e-3f);
    EXPECT_EQ(I("mi_Dial"), 5);
    // The motion's end frees the machine: both holds clear, levers free.
    EXPECT_EQ(I("mi_Hold"), 0);
    EXPECT_EQ(I("mi_Hold2"), 0);
    const auto locks = m_Bench->CallsOf("fn_LockLever");
    ASSERT_FALSE(locks.empty());
    // The last lock call has to carry 0, which is a release; earlier calls may have locked the
    // levers.
    EXPECT_EQ(locks.back().Args[0], 0);
    EXPECT_EQ(m_Bench->CallsOf("AI_SNDPlay").back().Args[1], 408);
    // A later lever message is taken again: lever A lowers from 5 to 3.
    SendFrom("mo_LeverA", Moon_C_MsgLever, Moon_C_IdLower);
    Step();
    EXPECT_EQ(I("mi_Step"), Moon_C_StepLower);
    // The frame count carries on from the first motion, about 188, hence the higher cap.
    while (Track(2) && frames++ < 4000)
        Step();
    EXPECT_EQ(I("mi_Dial"), 3);
    EXPECT_NEAR(Pos(O("mo_Pivot")).z, 0.0f, 1e-3f);
}

TEST_F(MoonRod, ASocketMessageWaitsWhileTheMachineMoves)
{
    Playable();
    I("mi_Dial") = 1;
    SendFrom("mo_LeverA", Moon_C_MsgLever, Moon_C_IdRaise);
    Step();
    // The next part means nothing unless the machine is really moving, so this check stops the
    // test instead of letting it go on.
    ASSERT_EQ(I("mi_Hold"), 1);
    SendFrom("mo_LitSocket1", Moon_C_MsgLever, Moon_C_IdSocket);
    Step();
    EXPECT_EQ(AI_MSGGetCount(m_Puzzle), 1) << "kept for later";
    // Compares with the motion function and not with null, so the loop also ends if something else
    // takes over the track. At 0.1 seconds a step, 200 steps allow 20 seconds.
    for (int k = 0; k < 200 && Track(2) == AI_pst_FunctionOfKey(Level_C_Key_GP13_MachineMotion); k++)
        Step(0.1f);
    // One more frame with the holds released gives the message script its turn to take the waiting
    // message.
    Step();
    EXPECT_EQ(AI_MSGGetCount(m_Puzzle), 0);
}

TEST_F(MoonRod, SocketValuesUnderRodsOnHolderBFreeTheLevers)
{
    // Rods 1 and 2 on holder B over sockets of values 5 and 7: mask 5.
    I("mi_Dial") = 2;
    for (uint32_t i = 0; i < Moon_C_Rods; i++)
        I("mi_RodState", i) = i == 1 || i == 2 ? Moon_C_OnHolderB : Moon_C_OnHolderA;
    OBJ_tdst_GameObject* s5 = m_Bench->Plain(0x0d0103f0);
    OBJ_tdst_GameObject* s7 = m_Bench->Plain(0x0d0103f1);
    puzzles::g_ZoneValues = {{s5, 5}, {s7, 7}};
    puzzles::g_ZoneHits = {{O("mo_Rod1"), s5}, {O("mo_Rod2"), s7}};
    fn_UpdateLeverLimits(m_Puzzle);
    // The values are combined with a bitwise AND: 5 is 101 and 7 is 111 in binary, which leaves
    // 101. A move has to be allowed by every socket under a rod on holder B.
    EXPECT_EQ(I("mi_SocketMask"), 5);
    // The pairs are {up, down}; pi / 2 leaves a side open and -1 shuts it. Here the mask leaves
    // lever A its way down and lever B its way up.
    EXPECT_EQ(LimitsOf("mo_LeverA"), (std::vector<std::vector<double>>{{-1.0, double(1.570796f)}}));
    EXPECT_EQ(LimitsOf("mo_LeverB"), (std::vector<std::vector<double>>{{double(1.570796f), -1.0}}));

    // No rod on holder B: the mask stays negative.
    struct Case
    {
        int32_t Dial;
        double LeverADown;
    };
    // Without a mask the dial's range decides. Lever A moves the dial by two, so from 0 it can
    // only go up, while from 3 it can reach both 5 and 1.
    for (const Case& c : {Case{0, -1.0}, Case{3, double(1.570796f)}})
    {
        // LimitsOf is compared as a whole list, so the pairs of the previous round have to go.
        m_Bench->Calls.clear();
        I("mi_Dial") = c.Dial;
        for (uint32_t i = 0; i < Moon_C_Rods; i++)
            I("mi_RodState", i) = Moon_C_OnHolderA;
        fn_UpdateLeverLimits(m_Puzzle);
        EXPECT_EQ(I("mi_SocketMask"), -1);
        EXPECT_EQ(LimitsOf("mo_LeverA"), (std::vector<std::vector<double>>{{double(1.570796f), c.LeverADown}}));
    }
    // A rod on holder B over no socket is reported and adds nothing.
    I("mi_RodState", 0) = Moon_C_OnHolderB;
    // Rod 0 has no entry in g_ZoneHits, so the collecting double finds nothing for it and the
    // script logs the case.
    fn_UpdateLeverLimits(m_Puzzle);
    EXPECT_NE(std::find_if(m_Bench->Log.begin(), m_Bench->Log.end(),
                           [](const std::string& l) { return l.find("NEW_MOON_ROD") != std::string::npos; }),
              m_Bench->Log.end());
}

TEST_F(MoonRod, DialFiveWithEveryRodOnHolderBAndTheFirstLinedUpSolves)
{
    I("mi_State") = Moon_C_Playable;
    I("mi_Dial") = 5;
    for (uint32_t i = 0; i < Moon_C_Rods; i++)
        I("mi_RodState", i) = Moon_C_OnHolderB;
    Pos(O("mo_HolderB0")).z = 4.0f;
    // The bone is 0.5 higher than the holder, so the check has to accept a small gap and not ask
    // for equal heights.
    Pos(m_Bones[10]).z = 4.5f;
    // One rod still on holder A: no solution, the levers keep to their sides.
    I("mi_RodState", 3) = Moon_C_OnHolderA;
    fn_UpdateLeverLimits(m_Puzzle);
    EXPECT_EQ(I("mi_State"), Moon_C_Playable);
    // At dial 5 lever A has no room above, so its upper side is shut and the lower one stays open.
    EXPECT_EQ(LimitsOf("mo_LeverA").back(), (std::vector<double>{-1.0, double(1.570796f)}));
    I("mi_RodState", 3) = Moon_C_OnHolderB;
    // The second update has to be judged alone: the lock count and the voice lines below would
    // otherwise include the first one.
    m_Bench->Calls.clear();
    fn_UpdateLeverLimits(m_Puzzle);
    EXPECT_EQ(I("mi_State"), Moon_C_Solved);
    EXPECT_EQ(I("mi_Step"), Moon_C_StepSolved);
    const auto sent = fix::ScriptBench::Messages(O("mo_SolvedTarget"));
    // Exactly one message: a repeated update must not set off the target twice.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].i_Type, Moon_C_MsgOn);
    EXPECT_EQ(sent[0].pst_Sender.Get(), m_Puzzle);
    const auto voices = m_Bench->VoiceLines();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].Object, O("mo_Speaker"));
    EXPECT_EQ(voices[0].Bank, Moon_C_VoiceList);
    EXPECT_EQ(voices[0].Line, 11);
    EXPECT_EQ(voices[0].Mode, 2);
    EXPECT_FLOAT_EQ(voices[0].Delay, 1.0f);
    // Both sides of both levers are shut once the puzzle is solved, so the dial can't leave 5
    // while the release runs.
    EXPECT_EQ(LimitsOf("mo_LeverA").back(), (std::vector<double>{-1.0, -1.0}));
    EXPECT_EQ(LimitsOf("mo_LeverB").back(), (std::vector<double>{-1.0, -1.0}));
    EXPECT_EQ(m_Bench->CallsOf("fn_LockLever").size(), 2u);
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(Level_C_Key_GP13_SolvedRelease));
    EXPECT_EQ(I("mi_SpeakerStep"), 5);
}

TEST_F(MoonRod, HandOversWriteTheSocketValuesAndSlidesLandExactly)
{
    int32_t done = 0;
    // A hand-over is finished within one call, so done is 1 straight away, unlike the slides
    // further down.
    fn_MoveRod(m_Puzzle, &done, 1, Moon_C_ToHolderB);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ZoneValue("mo_Socket424"), 15);
    const auto fathers = m_Bench->CallsOf("AI_OBJSetFather");
    ASSERT_EQ(fathers.size(), 1u);
    EXPECT_EQ(fathers[0].Object, O("mo_Rod1"));
    EXPECT_EQ(fathers[0].Args[0], Addr(O("mo_HolderB1")));
    // Going back to holder A with rod 2 rewrites three sockets, not just one, so each of them is
    // checked.
    fn_MoveRod(m_Puzzle, &done, 2, Moon_C_ToHolderA);
    EXPECT_EQ(ZoneValue("mo_Socket212"), 0);
    EXPECT_EQ(ZoneValue("mo_Socket344"), 11);
    EXPECT_EQ(ZoneValue("mo_Socket372"), 7);

    // Kind 6 at 0.5 s a frame: 0.5, 0.5, 0.5 and the last 0.14.
    Pos(O("mo_HolderB0")) = {0, 0, 0};
    // mf_Covered carries the distance from one call to the next, so a slide has to begin with it
    // at 0.
    F("mf_Covered") = 0.0f;
    // fn_MoveRod is called directly, without Step, so the frame time has to be put into the clock
    // by hand.
    g_PCClock.m_f_FrameSeconds = 0.5f;
    std::vector<int32_t> dones;
    for (int k = 0; k < 4; k++)
    {
        fn_MoveRod(m_Puzzle, &done, 0, Moon_C_SlideApart);
        dones.push_back(done);
    }
    // Three steps of 0.5 make 1.5 of the 1.64 units. A fourth full step would reach 2.0, so it is
    // cut to 0.14 and reports the end.
    EXPECT_EQ(dones, (std::vector<int32_t>{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(F("mf_Covered"), 1.5f) << "the last step is not counted";
    // Holder B went back along its sight (the sight of an unturned object
    // is -Y): 1.64 units.
    EXPECT_NEAR(Pos(O("mo_HolderB0")).y, 1.64f, 1e-5f);
    // Holder A travels the same 1.64 units the other way, so the two end 3.28 apart. Its start is
    // not set here: the check counts on y being 0 after SetUp.
    EXPECT_NEAR(Pos(O("mo_HolderA0")).y, -1.64f, 1e-5f);
}

TEST_F(MoonRod, WithoutAKeyNothingIsSavedAndASavedReleaseRestoresTheRods)
{
    I("mk_owner") = -1;
    fn_SaveGP13State(m_Puzzle);
    // A failed save must leave no record behind, not even an empty one.
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), 0u);
    EXPECT_NE(std::find(m_Bench->Log.begin(), m_Bench->Log.end(), "Key not set.  Can't SAVE GP13 puzzle state."),
              m_Bench->Log.end());

    I("mk_owner") = static_cast<int32_t>(OwnerKey);
    I("mi_State") = Moon_C_Released;
    fn_SaveGP13State(m_Puzzle);
    // The state is changed after saving, so that finding Released again proves that the load
    // brought it back.
    I("mi_State") = Moon_C_Waiting;
    // Bone 10 is moved to a height that is easy to recognise: rod 0 has to take its z from the
    // bone, while its x and y are fixed numbers.
    Pos(m_Bones[10]).z = -3.0f;
    m_Bench->Calls.clear();
    fn_LoadGP13State(m_Puzzle);
    EXPECT_EQ(I("mi_State"), Moon_C_Released);
    EXPECT_EQ(I("mi_Step"), Moon_C_StepFinale);
    EXPECT_NEAR(Pos(O("mo_Rod0")).x, 46.8571f, 1e-4f);
    EXPECT_NEAR(Pos(O("mo_Rod0")).y, 55.8715f, 1e-4f);
    EXPECT_NEAR(Pos(O("mo_Rod0")).z, -3.0f, 1e-4f);
    EXPECT_NEAR(Pos(O("mo_Rod2")).x, 23.1621f, 1e-4f);
    const auto cuts = m_Bench->CallsOf("fn_CutRewindHistory");
    ASSERT_EQ(cuts.size(), 1u);
    // The rewind history is cut by one second after the load.
    EXPECT_EQ(cuts[0].Args[0], 1.0);
    // The rods hang on their bones.
    std::vector<std::pair<OBJ_tdst_GameObject*, double>> hung;
    for (const fix::BuiltinCall& c : m_Bench->CallsOf("AI_OBJSetFather"))
        hung.emplace_back(c.Object, c.Args[0]);
    // The comparison includes the order of the calls, and rod 3 is hung before rod 2.
    EXPECT_EQ(hung, (std::vector<std::pair<OBJ_tdst_GameObject*, double>>{{O("mo_Rod0"), Addr(m_Bones[10])},
                                                                           {O("mo_Rod1"), Addr(m_Bones[11])},
                                                                           {O("mo_Rod3"), Addr(m_Bones[13])},
                                                                           {O("mo_Rod2"), Addr(m_Bones[12])}}));
    // A saved state 3 rebuilds nothing.
    I("mi_State") = Moon_C_Solved;
    fn_SaveGP13State(m_Puzzle);
    // Cleared between the save and the load, so that the empty list speaks for the load alone.
    m_Bench->Calls.clear();
    fn_LoadGP13State(m_Puzzle);
    EXPECT_TRUE(m_Bench->CallsOf("AI_OBJSetFather").empty());
}

TEST_F(MoonRod, TheOpeningRunsToItsEndBlock)
{
    I("mi_State") = Moon_C_Opening;
    I("mi_Step") = 0;
    fix::ScriptBench::SetTrack(m_Puzzle, 2, Level_C_Key_GP13_Opening);
    int frames = 0;
    // Steps of 0.1 seconds with a cap of 3000 allow 300 seconds; the check after the loop tells a
    // finished opening from one that hit the cap.
    while (Track(2) && frames++ < 3000)
        Step(0.1f);
    ASSERT_LT(frames, 3000);
    EXPECT_EQ(I("mi_State"), Moon_C_Playable);
    EXPECT_EQ(I("mi_Dial"), 0);
    EXPECT_EQ(ZoneValue("mo_Socket472"), 12);
    EXPECT_EQ(ZoneValue("mo_Socket400"), 2);
    EXPECT_EQ(ZoneValue("mo_Socket424"), 14);
    for (uint32_t i = 0; i < Moon_C_Rods; i++)
        EXPECT_EQ(I("mi_RodState", i), Moon_C_OnHolderA);
    EXPECT_EQ(Track(3), AI_pst_FunctionOfKey(Level_C_Key_GP13_SpeakerActions));
    // With the dial at 0 lever A can only go up, as in the lever-limit test.
    EXPECT_EQ(LimitsOf("mo_LeverA").back(), (std::vector<double>{double(1.570796f), -1.0}));
    // The pivot went down 10, down 5, up 5 and down 15.
    EXPECT_NEAR(Pos(O("mo_Pivot")).z, -25.0f, 1e-3f);
    // An unlisted step runs the end block at once.
    I("mi_State") = Moon_C_Opening;
    // Step 2 has no case of its own in the opening, so a single frame has to be enough to reach
    // the playable state and empty the track.
    I("mi_Step") = 2;
    fix::ScriptBench::SetTrack(m_Puzzle, 2, Level_C_Key_GP13_Opening);
    Step();
    EXPECT_EQ(I("mi_State"), Moon_C_Playable);
    EXPECT_EQ(Track(2), nullptr);
}

TEST_F(MoonRod, SkippingTheFinaleLeavesTheLayoutOfItsEnd)
{
    // The beams' ends, the socket layers and the state once the finale is
    // over, played out or skipped from a step.
    const auto layout = [this] {
        std::vector<double> out;
        // Adds six numbers per beam, the x, y and z of both ends, and the state goes in last. Two
        // layouts can then be compared with a plain ==.
        for (uint32_t k = 0; k < Moon_C_Beams; k++)
        {
            const int32_t id = I("mi_BeamId", k);
            const MATH_tdst_Vector* end = GFX_GetVectorParam(AI_GFXListOf(id), id, 1201);
            const MATH_tdst_Vector* start = GFX_GetVectorParam(AI_GFXListOf(id), id, 1200);
            // A line is the same whichever end it is drawn from.
            std::vector<std::vector<double>> ends;
            for (const MATH_tdst_Vector* p : {start, end})
            {
                ends.emplace_back();
                // A missing parameter gives -999 in each coordinate, so it shows up as a
                // difference and is not read through a null pointer. Rounding to three decimals
                // hides small float errors between the two ways of reaching the end.
                for (float c : {p ? p->x : -999.0f, p ? p->y : -999.0f, p ? p->z : -999.0f})
                    ends.back().push_back(std::round(c * 1000.0) / 1000.0);
            }
            // Sorting the two ends makes a beam from P to Q equal to one from Q to P.
            std::sort(ends.begin(), ends.end());
            for (const auto& e : ends)
                out.insert(out.end(), e.begin(), e.end());
        }
        out.push_back(I("mi_State"));
        return out;
    };
    // Puts the finale back at its start, so that each skipped run begins from the same positions,
    // rates and step as the one played out.
    const auto place = [this] {
        Pos(O("mo_Core")) = {0, 0, 0};
        const char* hubs[4] = {"mo_Anchor0", "mo_Anchor1", "mo_Anchor2", "mo_Anchor3"};
        for (int k = 0; k < 4; k++)
        {
            // Index 0 is at (-8, 8), 1 at (8, 8), 2 at (-8, -8) and 3 at (8, -8). The lit sockets
            // use the same corners at 20 units, so no two beams share both ends by accident.
            Pos(O(hubs[k])) = {k % 2 ? 8.0f : -8.0f, k < 2 ? 8.0f : -8.0f, 10.0f};
            Pos(O(k == 0 ? "mo_LitSocket0" : k == 1 ? "mo_LitSocket1" : k == 2 ? "mo_LitSocket2" : "mo_LitSocket3")) =
                {k % 2 ? 20.0f : -20.0f, k < 2 ? 20.0f : -20.0f, 5.0f};
            Pos(m_Bones[10 + k]) = {float(k), 30.0f, 3.0f};
        }
        I("mi_CoreLayerSolved") = 200;
        F("mf_OrbGlowRate") = 400.0f;
        F("mf_FinaleEndWait") = 1.0f;
        I("mi_State") = Moon_C_Released;
        I("mi_Step") = Moon_C_StepFinale;
        fix::ScriptBench::SetTrack(m_Puzzle, 2, Level_C_Key_GP13_FinaleBeams);
    };
    place();
    int frames = 0;
    while (Track(2) && frames++ < 2000)
        Step(0.05f);
    ASSERT_LT(frames, 2000);
    // The finale played to its end is the reference for every skip below.
    const std::vector<double> played = layout();
    EXPECT_EQ(played.back(), Moon_C_Finished);
    const auto sends = fix::ScriptBench::Messages(O("mo_FinaleEndA"));
    ASSERT_EQ(sends.size(), 1u);

    // Each value is a step in which the finale is interrupted, so the skip is tried from early and
    // late stages.
    for (int32_t skipAt : {41, 44, 46, 47, 49})
    {
        SCOPED_TRACE(skipAt);
        place();
        // Not part of place(), and the previous run may have left it changed. The hero's flag
        // below is cleared so that he starts without control; byte 1796 is word 449 of the 500 in
        // his buffer.
        I("mi_HubLayerValue") = 0;
        *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_Hero) + 1796) = 0;
        frames = 0;
        // Plays normally until the wanted step is reached; the comparison with < also stops if a
        // frame moves past it.
        while (I("mi_Step") < skipAt && frames++ < 2000)
            Step(0.05f);
        // The hero has control again: the watcher on track 3 skips.
        *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_Hero) + 1796) = 1;
        // The watcher goes on its track only now, after the flag is set, so it can't act before
        // the chosen step.
        fix::ScriptBench::SetTrack(m_Puzzle, 3, Level_C_Key_GP13_SkipWatcher);
        frames = 0;
        while (Track(2) && frames++ < 2000)
            Step(0.05f);
        EXPECT_EQ(I("mi_Step"), Moon_C_StepFinished);
        // Compares beams and state at once: a skip has to end where the full finale ends, not
        // merely finish.
        EXPECT_EQ(layout(), played);
    }
}
