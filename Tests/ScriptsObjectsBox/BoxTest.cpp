// The pushable box: one push step and its hold, the blocked faces and slide
// dust of a push, a tipping box pushed over an edge until it rests below,
// the landings on soft ground, hard ground and actors, the hold that ends
// at a distance, the grid cost of its footprint, message 106, and the
// position kept across a reload.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "ActorManager.h"
#include "BoxNeighbours.h"
#include "BoxVars.h"
#include "IOManager.h"
#include "IOManagerVars.h"
#include "OBJstruct.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "PCClock.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using boxtest::Contact;
using boxtest::g_Around;

namespace
{
// SetUp makes bench objects under the six keys from here to GlobalKey, so they exist before a box
// script runs.
constexpr uint32_t HeroKey = 0xcc000431;
constexpr uint32_t GameStateKey = 0xcc00008e;
constexpr uint32_t SharedDustKey = 0x870053f4;
constexpr uint32_t DustTemplateKey = 0x2e005b8b;
constexpr uint32_t DebrisKey = 0x33000d47;
constexpr uint32_t GlobalKey = 0x4e000254;
constexpr uint32_t LandSound = 0xf0060047;
// Three zone bits, 1, 2 and 16, expected to be off in the active mask whenever the box is at rest.
constexpr int32_t MovingZones = 19;
// The emitter flag the tests read as "not blowing": set on a new dust copy and again when a slide
// leaves the ground.
constexpr int32_t GeneratorOff = 0x40000;
constexpr float Frame = 1.0f / 60.0f;

// A declaration cut down to a single variable, kept at byte offset 280.
constexpr SCR_tdst_Var StateVars[] = {{"mi_IOManagerPresent", 280, SCR_C_Int}};
// The objects whose messages a test reads are made with Object and this one-variable list, not
// with Plain.
constexpr SCR_tdst_Var HeroVars[] = {{"mi_Unused", 0, SCR_C_Int}};

// The name is looked up in Box_Vars, so the object must have been made with that list and T must
// match the declared type. The reference points into the object's own variables: writing through
// it is how a test sets a box up. The index picks an element of an array variable.
template <class T> T& Var(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(Box_Vars, name), i);
}
int32_t& Int(OBJ_tdst_GameObject* o, std::string_view name)
{
    return Var<int32_t>(o, name);
}
float& Float(OBJ_tdst_GameObject* o, std::string_view name)
{
    return Var<float>(o, name);
}
// Object variables are held as Ptr32, so they are read through that type and turned into a plain
// pointer here.
OBJ_tdst_GameObject* Obj(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
{
    return Var<Ptr32<OBJ_tdst_GameObject>>(o, name, i).Get();
}
MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    return OBJ_pst_GetGlobalMatrix(o)->st_T;
}
// Writes the translation straight into the matrix; no built-in runs, so the call log stays
// untouched.
void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector p)
{
    OBJ_pst_GetGlobalMatrix(o)->st_T = p;
}

// Gives each test a fresh bench with the manager, the hero and the shared emitters in place. A
// test makes a box with MakeBox, changes its variables, runs Init, sets g_Around and then advances
// the game with Step, reading the results from the box's variables, its track 2, the call log and
// the messages received.
class Box : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        g_Around = boxtest::Surroundings();
        g_PCClock = PCClock();
        // Seconds and microseconds must name the same moment, because Step adds to the
        // microseconds and works the seconds out from them again.
        g_PCClock.m_f_TotalSeconds = 10.0f;
        g_PCClock.m_ll_TotalMicroseconds = 10000000;
        const SCR_tdst_KeyList lists[] = {Objects_KeyList()};
        // The compiled routines have to be installed before the first Run, which finds them by
        // key.
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        m_Bench->Object(GameStateKey, StateVars);
        m_Manager = m_Bench->Object(IO_C_ManagerKey, IOManager_Vars);
        m_Hero = m_Bench->Object(HeroKey, HeroVars);
        m_SharedDust = m_Bench->Plain(SharedDustKey);
        m_Bench->Plain(DustTemplateKey);
        m_Bench->Plain(DebrisKey);
        m_Global = m_Bench->Plain(GlobalKey);
        m_Bench->Plain(Actor_C_ManagerKey);
        // The manager starts before any box, since a box registers with it during its own init.
        Run(m_Manager, Objects_C_Key_IO_Manager_Init);
        // Out of the way of the boxes, which stand near the origin; tests that need the hero's
        // direction move him.
        Place(m_Hero, {100.0f, 100.0f, 0.0f});
    }
    void TearDown() override
    {
        // The reverse of SetUp: the bench and its objects go while the loader is still up, then
        // the installed scripts, the clock and the surroundings, whose pointers no longer lead
        // anywhere.
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        g_PCClock = PCClock();
        g_Around = boxtest::Surroundings();
        LoaderTest::TearDown();
    }

    // Runs a routine outside the frame loop with the object as its context; the guard holds until
    // the routine has returned. -1 means that no routine was found for the key.
    static int32_t Run(OBJ_tdst_GameObject* object, uint32_t key)
    {
        SCR_tdst_ProcGuard guard(object);
        AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(key);
        return routine ? routine() : -1;
    }
    // Sets the whole clock before the frame runs, so the scripts see one consistent time. A frame
    // of 1/60 s counts as 16667 microseconds; the total is summed as an integer and only then
    // turned into float seconds, which keeps rounding from piling up over long loops.
    void Step(float seconds = Frame)
    {
        g_PCClock.m_f_FrameSeconds = seconds;
        g_PCClock.m_ll_FrameMicroseconds = std::llround(seconds * 1e6);
        g_PCClock.m_ll_TotalMicroseconds += g_PCClock.m_ll_FrameMicroseconds;
        g_PCClock.m_f_TotalSeconds = static_cast<float>(static_cast<double>(g_PCClock.m_ll_TotalMicroseconds) / 1e6);
        m_Bench->Frame(seconds);
    }
    // Takes a frame of its own, in which the receiver handles the message; a test that counts
    // frames after a Send has to include it.
    void Send(OBJ_tdst_GameObject* to, int32_t type, int32_t id = 0)
    {
        AI_tdst_Message m{};
        m.i_Type = type;
        m.i_Id = id;
        AI_MSGSend(to, &m);
        Step();
    }
    // A box at (x, 0, 0) under the key, its data set before its init runs.
    OBJ_tdst_GameObject* MakeBox(uint32_t key, bool tipping, float x = 0.0f)
    {
        OBJ_tdst_GameObject* b = m_Bench->Object(key, Box_Vars);
        // The flags the init looks for; the init test takes 0x100 away again to see it reported.
        b->pst_Extended->uw_FlagsA |= 0x1000 | 0x100 | 0x4000 | 0x2000 | 0x200;
        Place(b, {x, 0.0f, 0.0f});
        Int(b, "mi_Tipping") = tipping ? 1 : 0;
        // Two unequal extents, so that a test can tell which of them a result came from.
        Float(b, "mf_ExtentA") = 2.0f;
        Float(b, "mf_ExtentB") = 1.0f;
        Float(b, "mf_FaceExtent") = 2.0f;
        // The low 16 bits of the object key: 0x0E016001 gives owner key 0x6001. Two objects whose
        // keys differ only above those bits share one saved record.
        Int(b, "mk_owner") = static_cast<int32_t>(key & 0xffff);
        // The manager finds the box under this number, and it is also the parameter of the relayed
        // event.
        Int(b, "mi_BoxEvent") = 7;
        Int(b, "mi_GridValue") = 5;
        return b;
    }
    void Init(OBJ_tdst_GameObject* b) { Run(b, Objects_C_Key_IO_Box_Init); }
    // Null when nothing runs on the track; otherwise to be compared with Fn of a routine's key.
    static AI_tdst_Function* Track(OBJ_tdst_GameObject* o, int32_t track)
    {
        return fix::ScriptBench::Instance(o)->apst_Tracks[track].Get();
    }
    static AI_tdst_Function* Fn(uint32_t key) { return AI_pst_FunctionOfKey(key); }
    // Counts lines equal to the text in full, so the numbers inside a message are checked along
    // with it.
    int32_t Reports(const std::string& line) const
    {
        return static_cast<int32_t>(std::count(m_Bench->Log.begin(), m_Bench->Log.end(), line));
    }
    // Takes the direction by value, which lets a test write it in braces while fn_StartPush still
    // gets an address.
    void Push(OBJ_tdst_GameObject* b, MATH_tdst_Vector direction)
    {
        fn_StartPush(b, &direction);
    }

    // Optional, so that it can be built after the loader's SetUp and dropped before its TearDown.
    // The pointers below belong to it.
    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_Manager = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
    OBJ_tdst_GameObject* m_SharedDust = nullptr;
    OBJ_tdst_GameObject* m_Global = nullptr;
};

TEST_F(Box, InitRestsTheBoxRegistersItAndGivesItADustCopyOfItsOwn)
{
    OBJ_tdst_GameObject* copy = m_Bench->Plain(0x0E016101);
    // Exactly one copy: the first box uses it up, so the second box of this test is refused one
    // without further setup.
    g_Around.Copies = {copy};
    OBJ_tdst_GameObject* b = MakeBox(0x0E016001, true);
    Init(b);
    EXPECT_FALSE(g_Around.DynOn[b]);
    EXPECT_EQ(g_Around.ActiveZones[b] & MovingZones, 0);
    EXPECT_EQ(Obj(b, "mo_DustCopy"), copy);
    EXPECT_EQ(m_Bench->CallsOf("AI_OBJGeneratorClone").size(), 1u);
    EXPECT_EQ(g_Around.GeneratorFlags[copy] & GeneratorOff, GeneratorOff);
    int32_t kind = 0;
    fn_iGetObjectKind(m_Manager, &kind, b);
    EXPECT_EQ(kind, IO_C_KindBox);
    OBJ_tdst_GameObject* keyed = nullptr;
    fn_FindKeyedObject(m_Manager, &keyed, 7);
    EXPECT_EQ(keyed, b);
    EXPECT_EQ(Track(b, 0), Fn(Objects_C_Key_IO_Box_Messages));
    const auto flags = m_Bench->CallsOf("AI_DYNChangeFlags");
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags[0].Args[0], double(0x30004));
    const auto rotation = m_Bench->CallsOf("AI_DYNChangeRotationFlags");
    ASSERT_EQ(rotation.size(), 1u);
    EXPECT_EQ(rotation[0].Args[0], 2.0);

    // The copy goes with the box; without one the box still starts.
    Run(b, Objects_C_Key_IO_Box_Remove);
    ASSERT_EQ(m_Bench->ObjectsDestroyed().size(), 1u);
    EXPECT_EQ(m_Bench->ObjectsDestroyed()[0].Object, copy);
    EXPECT_EQ(Obj(b, "mo_DustCopy"), nullptr);
    fn_iGetObjectKind(m_Manager, &kind, b);
    EXPECT_NE(kind, IO_C_KindBox);
    OBJ_tdst_GameObject* plain = MakeBox(0x0E016002, false, 5.0f);
    // Two faults in the data, a missing flag and an extent below 1. Both are reported, and the box
    // starts its message track all the same.
    plain->pst_Extended->uw_FlagsA &= ~0x100;
    Float(plain, "mf_ExtentB") = 0.5f;
    Init(plain);
    // The log covers both boxes, so a count of 1 also shows that the well-formed one raised no
    // such report.
    EXPECT_EQ(Reports("IO Box: extended flags 0x100 are missing"), 1);
    EXPECT_EQ(Reports("IO Box: extents 2 and 0.5, one below 1"), 1);
    EXPECT_EQ(Obj(plain, "mo_DustCopy"), nullptr);
    EXPECT_EQ(Track(plain, 0), Fn(Objects_C_Key_IO_Box_Messages));
}

TEST_F(Box, OnePushStepCoversThreeTenthsInAFifteenthOfASecondThenHoldsTwoSeconds)
{
    OBJ_tdst_GameObject* b = MakeBox(0x0E016003, false);
    Init(b);
    // The direction is 2 long, yet the speed expected is 2 units a second, the same as for the
    // unit directions of the other tests: its length plays no part.
    Push(b, {2.0f, 0.0f, 0.0f});
    EXPECT_EQ(Track(b, 2), Fn(Objects_C_Key_IO_Box_Push));
    for (int i = 0; i < 8; i++)
        Step();
    // Eight frames at 2 units a second: 8 * 2 / 60 = 0.2667. The ninth makes the full 0.3.
    EXPECT_NEAR(Pos(b).x, 8.0f / 30.0f, 1e-4f);
    Step();
    EXPECT_NEAR(Pos(b).x, 0.3f, 1e-5f) << "2 units a second for 0.15 s";
    // The hold is still whole at the end of the frame that finishes the move, so its 120 frames
    // begin with the next one.
    EXPECT_FLOAT_EQ(Float(b, "mf_PushHold"), 2.0f);
    EXPECT_TRUE(g_Around.DynOn[b]);
    // 119 frames are 1.983 s, just short of the hold.
    for (int i = 0; i < 119; i++)
        Step();
    EXPECT_EQ(Track(b, 2), Fn(Objects_C_Key_IO_Box_Push)) << "still holding just before 2 s";
    // The first of these completes 120 frames; the second leaves room for rounding in the summed
    // frame times.
    Step();
    Step();
    EXPECT_NEAR(Pos(b).x, 0.3f, 1e-5f);
    EXPECT_EQ(Track(b, 2), nullptr);
    EXPECT_FALSE(g_Around.DynOn[b]);
    EXPECT_EQ(g_Around.ActiveZones[b] & MovingZones, 0);
    EXPECT_EQ(Int(b, "mi_BoxState"), IO_C_BoxAtRest);
    EXPECT_EQ(Int(b, "mi_PushActive"), 0);
}

TEST_F(Box, AHoldThatRunsOutExactlyStillEndsTheStep)
{
    OBJ_tdst_GameObject* b = MakeBox(0x0E016004, false);
    Init(b);
    Push(b, {1.0f, 0.0f, 0.0f});
    // At 2 units a second this frame alone would cover 1 unit; the move has to be cut at 0.3.
    Step(0.5f);
    EXPECT_NEAR(Pos(b).x, 0.3f, 1e-6f);
    // 0.5 is exact in binary, so the hold comes down to precisely 0. An end tested as "below zero"
    // would need a fifth frame.
    for (int i = 0; i < 4; i++)
        Step(0.5f);
    EXPECT_EQ(Track(b, 2), nullptr) << "2 s of hold in four frames of 0.5 s";
    EXPECT_NEAR(Pos(b).x, 0.3f, 1e-6f);
}

TEST_F(Box, APushFreesTheFacesItLeavesRecordsBlockersButNotTheHeroAndCrushesSmallObjects)
{
    struct Case
    {
        float Zone2;
        bool Crushed;
    };
    // The same wall twice, apart only in the size of its zone 2: at 0.5 it is crushed, at 2 it
    // blocks the face.
    for (const Case c : {Case{0.5f, true}, Case{2.0f, false}})
    {
        // Both passes share one bench, so the keys differ by the case.
        OBJ_tdst_GameObject* b = MakeBox(0x0E016010 + (c.Crushed ? 1 : 0), false);
        OBJ_tdst_GameObject* wall = m_Bench->Object(0x0E016110 + (c.Crushed ? 1 : 0), HeroVars);
        OBJ_tdst_GameObject* old = m_Bench->Plain(0x0E016120 + (c.Crushed ? 1 : 0));
        Init(b);
        Step(); // a box made after the first frame runs from the next one
        Var<Ptr32<OBJ_tdst_GameObject>>(b, "mo_BlockedFaces", 0) = old; // +sight
        Var<Ptr32<OBJ_tdst_GameObject>>(b, "mo_BlockedFaces", 3) = old; // -side, behind the push
        // The wall ahead along +X (the side axis), the hero against the sight.
        g_Around.Walls[b] = {Contact{wall, {-1.0f, 0.0f, 0.0f}, 0}, Contact{m_Hero, {0.0f, 1.0f, 0.0f}, 0}};
        g_Around.ZoneSize[{wall, 2}] = c.Zone2;
        Push(b, {1.0f, 0.0f, 0.0f});
        Step();
        EXPECT_EQ(Obj(b, "mo_BlockedFaces", 3), nullptr);
        EXPECT_EQ(Obj(b, "mo_BlockedFaces", 0), nullptr) << "the hero blocks no face";
        // A crushed object is not kept as a blocker; one that is too big to crush fills the face
        // the push goes toward.
        EXPECT_EQ(Obj(b, "mo_BlockedFaces", 2), c.Crushed ? nullptr : wall);
        const auto told = fix::ScriptBench::Messages(wall);
        // The size check comes first because told[0] exists only in the crushing case.
        ASSERT_EQ(told.size(), c.Crushed ? 1u : 0u);
        if (c.Crushed)
        {
            EXPECT_EQ(told[0].i_Type, 1);
            EXPECT_EQ(told[0].i_Id, 20);
            EXPECT_EQ(told[0].pst_Sender.Get(), b);
        }
    }
}

// The hero pushing the box touches it: however small his body zone, the
// push never crushes him; a small object on the next report still is.
TEST_F(Box, APushedBoxNeverCrushesTheHeroAgainstIt)
{
    OBJ_tdst_GameObject* b = MakeBox(0x0E016018, false);
    OBJ_tdst_GameObject* under = m_Bench->Object(0x0E016118, HeroVars);
    Init(b);
    Step();
    // The hero is the wall contact and the small object the ground contact. Their zones are
    // equally small, so only who they are can make the difference, and passing over the hero must
    // not end the search before the ground report.
    g_Around.Walls[b] = {Contact{m_Hero, {0.0f, 1.0f, 0.0f}, 0}};
    g_Around.Ground[b] = {Contact{under, {0.0f, 0.0f, 1.0f}, 0}};
    g_Around.ZoneSize[{m_Hero, 2}] = 0.5f;
    g_Around.ZoneSize[{under, 2}] = 0.5f;
    Push(b, {1.0f, 0.0f, 0.0f});
    Step();
    EXPECT_TRUE(fix::ScriptBench::Messages(m_Hero).empty()) << "the box crushed the hero pushing it";
    const auto told = fix::ScriptBench::Messages(under);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Id, 20);
}

TEST_F(Box, SlideDustTrailsBehindTheBoxOnSoftGround)
{
    struct Case
    {
        MATH_tdst_Vector Hero;
        float Back;  // how far behind the anchor the dust stands
        float Width; // the shared emitter's parameter 1
    };
    // Pushed along the hero's line the trailing extent is B (1) and the
    // other A (2); across it the other way round.
    const Case cases[] = {{{-5.0f, 0.0f, 0.0f}, 0.5f, 0.8f}, {{10.0f, -5.0f, 0.0f}, 1.0f, 0.4f}};
    // Raised twice a pass, for the box and for its floor, so the four objects get separate keys.
    uint32_t key = 0x0E016020;
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* b = MakeBox(key++, false, 10.0f);
        Init(b);
        Step(); // a box made after the first frame runs from the next one
        // Drops what Init and the previous pass logged; the two parameter calls counted below then
        // come from this push.
        m_Bench->Calls.clear();
        // The hero's place decides which extent trails. At (-5, 0) he is in line with a push along
        // x: half of B is 0.5 behind, and the width is 0.4 * 2 = 0.8. At (10, -5) the push runs
        // across his line: half of A is 1 behind, and the width is 0.4 * 1 = 0.4.
        Place(m_Hero, c.Hero);
        OBJ_tdst_GameObject* floor = m_Bench->Plain(key++);
        // Material flag 0x10 is what makes ground soft in these tests; the landing test uses it
        // too.
        g_Around.Ground[b] = {Contact{floor, {0.0f, 0.0f, 1.0f}, 0x10}};
        Push(b, {1.0f, 0.0f, 0.0f});
        Step();
        const float x = Pos(b).x;
        EXPECT_NEAR(Pos(m_SharedDust).x, x - c.Back, 1e-5f);
        EXPECT_NEAR(Pos(m_SharedDust).z, 0.1f, 1e-6f);
        EXPECT_EQ(g_Around.GeneratorFlags[m_SharedDust] & GeneratorOff, 0);
        const auto params = m_Bench->CallsOf("AI_OBJGeneratorSetParam");
        ASSERT_EQ(params.size(), 2u);
        EXPECT_EQ(params[0].Args[0], 1.0);
        EXPECT_NEAR(params[0].Args[1], c.Width, 1e-6);
        // The logged value is a float widened to double, which is not equal to the double 0.1, so
        // the expected one is widened the same way.
        EXPECT_EQ(params[1].Args, (std::vector<double>{2.0, double(0.1f)}));
        // Off the ground the dust stops.
        g_Around.Ground.erase(b);
        Step();
        EXPECT_EQ(g_Around.GeneratorFlags[m_SharedDust] & GeneratorOff, GeneratorOff);
    }
}

TEST_F(Box, ATippingBoxPushedOverAnEdgeFiresItsEventTipsFallsLandsAndRests)
{
    OBJ_tdst_GameObject* a = m_Bench->Object(0x0E016130, HeroVars);
    OBJ_tdst_GameObject* c = m_Bench->Object(0x0E016131, HeroVars);
    OBJ_tdst_GameObject* linked = m_Bench->Object(0x0E016132, HeroVars);
    OBJ_tdst_GameObject* burst = m_Bench->Plain(0x0E016133);
    OBJ_tdst_GameObject* floor = m_Bench->Plain(0x0E016134);
    // Linked to the manager rather than to the box: it gets the event as a relay, while the two
    // targets are told by the box directly.
    fn_LinkObject(m_Manager, linked);
    OBJ_tdst_GameObject* b = MakeBox(0x0E016030, true);
    Var<Ptr32<OBJ_tdst_GameObject>>(b, "mo_EventTargets", 0) = a;
    Var<Ptr32<OBJ_tdst_GameObject>>(b, "mo_EventTargets", 1) = c;
    Init(b);
    // The hero holds the box, so there is someone to release when it starts to tip.
    g_Around.Father[b] = m_Hero;
    Push(b, {1.0f, 0.0f, 0.0f});
    // As long as the step does not tip, the box stays at rest and in the hero's hands, and no
    // event goes out.
    Step();
    EXPECT_EQ(Int(b, "mi_BoxState"), IO_C_BoxAtRest);
    EXPECT_TRUE(m_Bench->CallsOf("fn_ReleaseHeldObject").empty());

    g_Around.Tips[b] = true;
    Step();
    const auto steps = m_Bench->CallsOf("AI_COLBoxStep");
    ASSERT_FALSE(steps.empty());
    // The amounts of one frame, 0.08 and 1.7, are passed as rates by dividing by the frame time:
    // at 1/60 s they become 4.8 and 102.
    EXPECT_NEAR(steps.back().Args[0], 0.08 * 60.0, 1e-3);
    EXPECT_NEAR(steps.back().Args[1], 1.7 * 60.0, 1e-3);
    for (OBJ_tdst_GameObject* target : {a, c})
    {
        const auto told = fix::ScriptBench::Messages(target);
        // One message each, although the push had already run for a frame before the tip.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].i_Type, 2);
        EXPECT_EQ(told[0].i_Id, IO_C_MsgBoxEvent);
        EXPECT_EQ(told[0].pst_Sender.Get(), b);
    }
    const auto relayed = fix::ScriptBench::Messages(linked);
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0].i_Type, C_Msg_EventRun.i_Type);
    EXPECT_EQ(relayed[0].i_Id, C_Msg_EventRun.i_Id);
    EXPECT_EQ(relayed[0].i_Param, 7);
    ASSERT_EQ(m_Bench->CallsOf("fn_ReleaseHeldObject").size(), 1u);
    EXPECT_EQ(m_Bench->CallsOf("fn_ReleaseHeldObject")[0].Object, m_Hero);
    EXPECT_EQ(Int(b, "mi_BoxState"), IO_C_BoxTipping);
    // The response factor is 1 while the box tips on the edge and 0 once it falls.
    EXPECT_EQ(g_Around.Response[b], 1.0f);
    EXPECT_EQ(Track(b, 2), Fn(Objects_C_Key_IO_Box_Fall));

    // Over the edge: no ground, it falls.
    g_Around.Tips[b] = false;
    g_Around.Father.erase(b);
    Step();
    EXPECT_EQ(Int(b, "mi_BoxState"), IO_C_BoxFalling);
    EXPECT_EQ(g_Around.Response[b], 0.0f);

    // Soft ground below: it aligns, lands with a doubled burst and the sound.
    Place(b, {1.0f, 0.0f, -3.0f});
    g_Around.Copies = {burst};
    g_Around.Ground[b] = {Contact{floor, {0.0f, 0.0f, 1.0f}, 0x10}};
    // The frame that meets the ground aligns the box and hands track 2 to the landing; the dust
    // and the sound come with the landing's first frame, the next one.
    Step();
    EXPECT_FALSE(m_Bench->CallsOf("AI_COLBoxAlign").empty());
    EXPECT_EQ(Track(b, 2), Fn(Objects_C_Key_IO_Box_Land));
    Step();
    const auto made = m_Bench->CallsOf("AI_OBJCreateCopy");
    ASSERT_FALSE(made.empty());
    // The last request is the one to check, as the init asked for a dust copy too and was refused.
    // The burst stands 0.25 above the box: -3 + 0.25 = -2.75.
    EXPECT_EQ(made.back().Args, (std::vector<double>{1.0, 0.0, -2.75}));
    const auto scaled = m_Bench->CallsOf("fn_ScaleBurstKeys");
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].Object, burst);
    EXPECT_EQ(scaled[0].Args, (std::vector<double>{2.0}));
    const auto sounds = m_Bench->SoundsStarted();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].Object, b);
    EXPECT_EQ(sounds[0].Group, 2);
    EXPECT_EQ(sounds[0].Event, LandSound);
    EXPECT_EQ(Int(b, "mi_BoxState"), IO_C_BoxLanded);
    Step();
    // The landing goes on running until the box is still, so its sound must not start again with
    // every frame.
    EXPECT_EQ(m_Bench->SoundsStarted().size(), 1u) << "one landing sound";
    // Stillness is what ends the landing: dynamics off, track 2 empty, state at rest.
    g_Around.Still[b] = true;
    Step();
    EXPECT_EQ(Int(b, "mi_BoxState"), IO_C_BoxAtRest);
    EXPECT_FALSE(g_Around.DynOn[b]);
    EXPECT_EQ(Track(b, 2), nullptr);
}

TEST_F(Box, HardGroundRaisesFourDustBurstsAndAnActorBelowIsPushedAside)
{
    OBJ_tdst_GameObject* b = MakeBox(0x0E016040, true);
    Init(b);
    // The init's own request for a copy must be gone from the log, as the end of this test wants
    // no soft-ground burst at all.
    m_Bench->Calls.clear();
    // State and track are set by hand to start in mid-fall, without a push and a tip first.
    Int(b, "mi_BoxState") = IO_C_BoxFalling;
    OBJ_tdst_GameObject* actor = m_Bench->Plain(0x0E016140);
    // Type bit 2 is what makes this ground contact an actor to the box.
    AI_OBJSetTypeBits(actor, 2, 0);
    g_Around.Ground[b] = {Contact{actor, {0.0f, 0.0f, 1.0f}, 0}};
    fix::ScriptBench::SetTrack(b, 2, Objects_C_Key_IO_Box_Fall);
    Step();
    ASSERT_EQ(g_Around.Repulses.size(), 1u);
    const boxtest::Repulse& r = g_Around.Repulses[0];
    EXPECT_EQ(r.Excluded, m_Hero) << "the hero is spared";
    EXPECT_EQ(r.Point.x, 0.0f);
    EXPECT_EQ(r.Values, (std::vector<float>{1.3f, 0.1f, 100.0f, -3.0f, 3.0f}));
    EXPECT_EQ(Track(b, 2), Fn(Objects_C_Key_IO_Box_Fall)) << "it does not settle on an actor";

    OBJ_tdst_GameObject* rock = m_Bench->Plain(0x0E016141);
    g_Around.Ground[b] = {Contact{rock, {0.0f, 0.0f, 1.0f}, 0}};
    // One frame to settle on the rock and hand over to the landing, one for the landing to raise
    // its dust.
    Step();
    Step();
    const auto bursts = m_Bench->CallsOf("fn_GenerateEnvironmentParticles");
    ASSERT_EQ(bursts.size(), 4u);
    for (const auto& c : bursts)
    {
        EXPECT_EQ(c.Object, m_Global);
        EXPECT_EQ(c.Args[0], 0.0);
        EXPECT_EQ(c.Args[1], 1.0);
        // The box stands at x = y = 0, so these are the distances of each burst from its middle.
        EXPECT_LE(std::fabs(c.Args[2]), 1.2);
        EXPECT_LE(std::fabs(c.Args[3]), 1.2);
        EXPECT_EQ(c.Args[5], -1.0);
    }
    EXPECT_TRUE(m_Bench->CallsOf("AI_OBJCreateCopy").empty());
    EXPECT_EQ(m_Bench->SoundsStarted().size(), 1u);
}

TEST_F(Box, AHeldBoxEndsTheHoldAtItsDistanceAndFiresItsTargetEventOnce)
{
    OBJ_tdst_GameObject* linked = m_Bench->Object(0x0E016150, HeroVars);
    OBJ_tdst_GameObject* target = m_Bench->Plain(0x0E016151);
    fn_LinkObject(m_Manager, linked);
    OBJ_tdst_GameObject* b = MakeBox(0x0E016050, false);
    Int(b, "mi_CheckStartDistance") = 1;
    // Between the fifth and the sixth frame of a push: 5 / 30 = 0.167 and 6 / 30 = 0.2.
    Float(b, "mf_StartDistance") = 0.19f;
    Var<Ptr32<OBJ_tdst_GameObject>>(b, "mo_Target") = target;
    Float(b, "mf_TargetDistance") = 1.0f;
    // After five frames the target is 1.013 away, after six 0.98, so this distance too is reached
    // in the sixth frame and both events fall together.
    Place(target, {1.18f, 0.0f, 0.0f});
    Init(b);
    g_Around.Father[b] = m_Hero;
    Push(b, {1.0f, 0.0f, 0.0f});
    for (int i = 0; i < 5; i++)
        Step();
    EXPECT_TRUE(fix::ScriptBench::Messages(m_Hero).empty());
    EXPECT_EQ(fix::ScriptBench::Messages(linked).size(), 0u);
    Step();
    // 0.19 passed: the holder is told, the box comes off him.
    const auto told = fix::ScriptBench::Messages(m_Hero);
    // The message names the hero as its sender and carries the box as its object, unlike the box
    // events, which the box sends itself.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Type, 2);
    EXPECT_EQ(told[0].i_Id, IO_C_MsgHoldEnds);
    EXPECT_EQ(told[0].pst_Sender.Get(), m_Hero);
    EXPECT_EQ(told[0].pst_Object.Get(), b);
    EXPECT_EQ(m_Bench->CallsOf("AI_OBJDetachFromFather").size(), 1u);
    // The push ends at once here, without the two seconds of hold.
    EXPECT_EQ(Track(b, 2), nullptr);
    // Within 1 of the target as well (0.98 away): the event fires a second
    // time, then never again.
    EXPECT_EQ(fix::ScriptBench::Messages(linked).size(), 2u);
    // Clearing the target is what keeps its event from firing again on later frames.
    EXPECT_EQ(Obj(b, "mo_Target"), nullptr);
}

TEST_F(Box, TheFootprintCostMovesWithTheBoxAndIsStampedAgainEveryElevenFrames)
{
    g_Around.Grid = true;
    // Cells from x = 8 to 13 and y = -2 to 1, enough for the footprint at both places the box will
    // stand.
    for (int x = 8; x < 14; x++)
        for (int y = -2; y < 2; y++)
            g_Around.Cells[{x, y}] = 0;
    OBJ_tdst_GameObject* b = MakeBox(0x0E016060, false, 10.5f);
    Int(b, "mi_GridCost") = 1;
    Int(b, "mi_GridMode") = 3;
    Init(b);
    Step();
    auto rects = m_Bench->CallsOf("AI_GRIDAddCostInRect");
    ASSERT_EQ(rects.size(), 1u);
    // The rectangle reaches 0.75 to each side of the box: 10.5 - 0.75 = 9.75 and 10.5 + 0.75 =
    // 11.25. The last number is mi_GridValue.
    EXPECT_EQ(rects[0].Args, (std::vector<double>{9.75, -0.75, 11.25, 0.75, 5.0}));

    Place(b, {12.0f, 0.0f, 0.0f});
    Step();
    rects = m_Bench->CallsOf("AI_GRIDAddCostInRect");
    // Three in all: the first stamp, then a removal at the old place and a new cost at the new
    // one. Without the removal, costs would pile up along the box's path.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[1].Args, (std::vector<double>{9.75, -0.75, 11.25, 0.75, -5.0})) << "the old cost first";
    EXPECT_EQ(rects[2].Args, (std::vector<double>{11.25, -0.75, 12.75, 0.75, 5.0}));

    // Standing still, the cells are written back to 5 every 11th frame only.
    int stamps = 0;
    // Any 22 frames in a row hold exactly two stamps that are 11 frames apart, so the count does
    // not depend on where the interval stood. The cell is wiped before each frame to make every
    // stamp show.
    for (int i = 0; i < 22; i++)
    {
        g_Around.Cells[{11, 0}] = 0;
        Step();
        stamps += g_Around.Cells[{11, 0}] == 5 ? 1 : 0;
    }
    EXPECT_EQ(stamps, 2);
    EXPECT_EQ(m_Bench->CallsOf("AI_GRIDAddCostInRect").size(), 3u);

    // Without a grid nothing is touched.
    g_Around.Grid = false;
    // Moving the box would normally give two more rectangles; without a grid not even the old cost
    // is taken back.
    Place(b, {2.0f, 0.0f, 0.0f});
    Step();
    EXPECT_EQ(m_Bench->CallsOf("AI_GRIDAddCostInRect").size(), 3u);
}

TEST_F(Box, Message106StandsATippingBoxUprightAndDropsItLeavingASlidingBoxAloneAnd107StartsItOver)
{
    OBJ_tdst_GameObject* sliding = MakeBox(0x0E016070, false);
    OBJ_tdst_GameObject* b = MakeBox(0x0E016071, true, 4.0f);
    // Half a second, 30 frames of 1/60 s.
    Float(b, "mf_FallDelay") = 0.5f;
    Init(sliding);
    Init(b);
    // To a sliding box the message means nothing: no realignment, no state change, no routine on
    // track 2.
    Send(sliding, 106);
    EXPECT_EQ(Int(sliding, "mi_BoxState"), IO_C_BoxAtRest);
    EXPECT_EQ(Track(sliding, 2), nullptr);
    EXPECT_TRUE(m_Bench->CallsOf("AI_COLBoxRealign").empty());

    // Leftover motion that must be gone before the drop, or the upright box would carry on turning
    // and drifting.
    g_Around.Spin[b] = {1.0f, 0.0f, 0.0f};
    g_Around.Speed[b] = {0.0f, 2.0f, 0.0f};
    Send(b, 106);
    EXPECT_EQ(m_Bench->CallsOf("AI_COLBoxRealign").size(), 1u);
    EXPECT_EQ(g_Around.Spin[b].x, 0.0f);
    EXPECT_EQ(g_Around.Speed[b].y, 0.0f);
    EXPECT_EQ(Int(b, "mi_BoxState"), IO_C_BoxFalling);
    EXPECT_FALSE(g_Around.DynOn[b]);
    EXPECT_EQ(Track(b, 2), Fn(Objects_C_Key_IO_Box_WaitFall));
    // With the frame inside Send this makes 29 frames, 0.483 s: still waiting, with dynamics off.
    for (int i = 0; i < 28; i++)
        Step();
    EXPECT_EQ(Track(b, 2), Fn(Objects_C_Key_IO_Box_WaitFall));
    // Past the half second: dynamics come on and the landing takes over track 2, though no ground
    // contact was given.
    for (int i = 0; i < 4; i++)
        Step();
    EXPECT_TRUE(g_Around.DynOn[b]);
    EXPECT_EQ(Track(b, 2), Fn(Objects_C_Key_IO_Box_Land));

    // Message 107 starts the box over: at rest, nothing on track 2.
    Send(b, 107);
    Step();
    EXPECT_EQ(Int(b, "mi_BoxState"), IO_C_BoxAtRest);
    EXPECT_FALSE(g_Around.DynOn[b]);
    EXPECT_EQ(Track(b, 2), nullptr);
    EXPECT_EQ(Track(b, 0), Fn(Objects_C_Key_IO_Box_Messages));
}

TEST_F(Box, AReloadedTippingBoxStandsWhereItWasToBeUprightAndAKeylessBoxIsReported)
{
    OBJ_tdst_GameObject* b = MakeBox(0x0E016080, true, 3.3f);
    Init(b);
    // The upright place differs from where the box stands (3.3, 0), which shows that the save
    // takes the former.
    g_Around.Upright[b] = {3.0f, 4.0f, 0.0f};
    Send(b, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id);

    // A second object stands for the box after a reload: another key, but the same owner key and
    // so the same record.
    OBJ_tdst_GameObject* again = MakeBox(0x0E016080 + 0x10000, true, 9.0f);
    Int(again, "mk_owner") = Int(b, "mk_owner");
    Init(again);
    EXPECT_EQ(Pos(again).x, 3.0f);
    EXPECT_EQ(Pos(again).y, 4.0f);
    const auto prev = m_Bench->CallsOf("AI_COLSetZonePrevPosition");
    // One call in all: the first box had no record to restore, so only the second moved its zones'
    // previous position along with itself.
    ASSERT_EQ(prev.size(), 1u);
    EXPECT_EQ(prev[0].Args, (std::vector<double>{3.0, 4.0, 0.0}));
    EXPECT_EQ(Var<MATH_tdst_Vector>(again, "mv_StartPos").x, 3.0f) << "the start is where it stands";

    OBJ_tdst_GameObject* keyless = MakeBox(0x0E016081, false, 6.0f);
    // -1 means no owner key: the box is reported, nothing is restored and it stays where it was
    // placed.
    Int(keyless, "mk_owner") = -1;
    Init(keyless);
    EXPECT_EQ(Reports("IO Box: Object has no mk_owner to use to save it's data"), 1);
    EXPECT_EQ(Pos(keyless).x, 6.0f);
}
// The grab gate refuses a box only while it tips and is busy at once.
TEST_F(Box, TheGrabGateRefusesATippingBoxOnlyWhileItIsBusy)
{
    struct Case
    {
        bool Tipping;
        int32_t State;
        int32_t Allowed;
    };
    // Both conditions are needed to refuse: a box that does not tip may be grabbed even in state
    // 2, and a tipping one may be while its state is 0.
    const Case cases[] = {{false, 0, 1}, {true, 0, 1}, {false, 2, 1}, {true, 1, 0}, {true, 2, 0}};
    uint32_t key = 0x0E016150;
    for (const Case& c : cases)
    {
        // No init is run; the gate answers from the box's variables alone.
        OBJ_tdst_GameObject* b = MakeBox(key++, c.Tipping);
        Int(b, "mi_BoxState") = c.State;
        // Neither possible answer, so a call that left the result unwritten would fail the check.
        int32_t allowed = -1;
        fn_bIsGrabAllowed(b, &allowed);
        EXPECT_EQ(allowed, c.Allowed) << "tipping " << c.Tipping << " state " << c.State;
    }
    int32_t none = -1;
    fn_bIsGrabAllowed(nullptr, &none);
    EXPECT_EQ(none, 1) << "no box: nothing holds the grab back";
}
} // namespace
