// The built-in frame and the script control built-ins: arguments taken and
// converted, results pushed, the target reset, the shared stub evaluators,
// the guards against use inside a sub-function, tracks, nested execution,
// main actors, listeners and frame spreading.
#include "AIalloc.h"
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AImain.h"
#include "AIobject.h"
#include "BuiltinTestSupport.h"
#include "OBJstruct.h"

#include <cstring>
#include <string>

namespace
{
using namespace bt;

AI_tdst_Node Keyword(uint32_t id)
{
    return {0, AI_w_IdToIndex(id), 0, 1};
}
// local(offset) := value
Nodes SetLocal(int32_t offset, int32_t value)
{
    return {LocalRef(offset, AI_C_TypeIdx_Int), Int(value), Keyword(2201)};
}
Nodes Fn(const AI_tdst_Function* f)
{
    return {Word(host::Addr32(f), 5)};
}
Nodes Obj(uint32_t w)
{
    return {Word(w, AI_C_TypeIdx_Object)};
}
int32_t Local(int32_t offset)
{
    int32_t v;
    std::memcpy(&v, AI_pc_LocalStack() + offset, 4);
    return v;
}

// Script records in the low address space.
AI_tdst_Model g_Model;
AI_tdst_Instance g_Instance, g_HeroInstance;
OBJ_tdst_Extended g_Extended, g_HeroExtended;
OBJ_tdst_GameObject g_Object, g_Hero;
AI_tdst_Function g_FnA, g_FnB, g_FnC;
AI_tdst_Node g_NodesA[16], g_NodesB[16];

void SetNodes(AI_tdst_Node* storage, const Nodes& nodes)
{
    AI_tdst_Node* p = storage;
    for (const AI_tdst_Node& n : nodes)
        *p++ = n;
    *p = {0, 0, 0, AI_C_Category_End};
}

class BuiltinFrame : public BuiltinTest
{
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        g_Instance = g_HeroInstance = {};
        g_Instance.pst_Model = g_HeroInstance.pst_Model = &g_Model;
        g_Extended = g_HeroExtended = {};
        g_Extended.pst_Ai = &g_Instance;
        g_HeroExtended.pst_Ai = &g_HeroInstance;
        g_Extended.uc_AiPrio = g_HeroExtended.uc_AiPrio = 127;
        g_Object = g_Hero = {};
        g_Object.pst_Extended = &g_Extended;
        g_Hero.pst_Extended = &g_HeroExtended;
        g_FnA = g_FnB = g_FnC = {};
        g_FnA.pst_Nodes = g_NodesA;
        g_FnB.pst_Nodes = g_NodesB;
        AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = &g_Object;
        AI_gpst_CurrentInstance = AI_gpst_TargetInstance = &g_Instance;
        m_ul_CompiledEnable = AI_gul_CompiledScriptsEnable;
        AI_gul_CompiledScriptsEnable = 1;
    }
    void TearDown() override
    {
        AI_gul_CompiledScriptsEnable = m_ul_CompiledEnable;
        g_Instance.pst_Listeners = nullptr;
        AI_gapst_MainActors[0] = AI_gapst_MainActors[1] = nullptr;
        BuiltinTest::TearDown();
    }
    uint32_t m_ul_CompiledEnable = 1;
};

TEST_F(BuiltinFrame, ArgumentsAreConvertedToTheKindTheBuiltinTakes)
{
    // ModInt(x, 1000) hands back the int it was given.
    const struct
    {
        float In;
        int32_t Out;
    } rounding[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2}, {2.4999f, 2}};
    for (const auto& c : rounding)
    {
        RunNodes({{Float(c.In), Int(1000), Builtin(6141)}});
        const Value v = Pop();
        EXPECT_EQ(v.Type, AI_C_TypeIdx_Int);
        EXPECT_EQ(v.Int(), c.Out) << c.In;
    }
    // An int where a float is taken.
    RunNodes({{Int(3), Builtin(6107)}});
    const Value f = Pop();
    EXPECT_EQ(f.Type, AI_C_TypeIdx_Float);
    EXPECT_EQ(f.Float(), 3.0f);
    // Any other type's bytes are read as a float unchanged: a bool holding the
    // bits of -4.0 gives 4.0, not the int those bits make.
    float minusFour = -4.0f;
    uint32_t bits;
    std::memcpy(&bits, &minusFour, 4);
    RunNodes({{Word(bits, AI_C_TypeIdx_Bool), Builtin(6107)}});
    EXPECT_EQ(Pop().Float(), 4.0f);
    // Yes/no answers are ints.
    RunNodes({{Int(5), Int(34), Builtin(6042)}});
    const Value b = Pop();
    EXPECT_EQ(b.Type, AI_C_TypeIdx_Int);
    EXPECT_EQ(b.Int(), 1);
}

TEST_F(BuiltinFrame, ActorCodesArriveAsTheMainActors)
{
    AI_gapst_MainActors[0] = &g_Hero;
    // AddListener(listened = code 1, callback 4, function): the hero's
    // instance gets the entry.
    RunNodes({Obj(1), {Int(4)}, Fn(&g_FnA), {Builtin(6033)}});
    ASSERT_EQ(g_HeroInstance.ul_NbListeners, 1u);
    const AI_tdst_Listener& l = g_HeroInstance.pst_Listeners.Get()[0];
    EXPECT_EQ(l.pst_Function.Get(), &g_FnA);
    EXPECT_EQ(l.i_Callback, 4);
    EXPECT_EQ(l.pst_Object.Get(), &g_Object);
    AI_Free(g_HeroInstance.pst_Listeners.Get());
    g_HeroInstance.pst_Listeners = nullptr;
    // A text {-1, 0} read as a string is the empty string.
    const AI_tdst_TextRef none = {AI_C_TextNone, 0};
    AI_PushValue(&none, AI_C_TypeIdx_Text);
    EXPECT_STREQ(AI_PopString(), "");
}

TEST_F(BuiltinFrame, TargetGoesBackToTheRunningObjectAfterABuiltinUsesIt)
{
    g_HeroExtended.uc_AiPrio = 3;
    g_Extended.uc_AiPrio = 9;
    // As after a qualified call on the hero: hero.GetExecOrder(), then
    // GetExecOrder() again.
    AI_gpst_TargetGameObject = &g_Hero;
    AI_gpst_TargetInstance = &g_HeroInstance;
    RunNodes({{Builtin(6029), Builtin(6029)}});
    EXPECT_EQ(Pop().Int(), 9);
    EXPECT_EQ(Pop().Int(), 3);
    EXPECT_EQ(AI_gpst_TargetGameObject, &g_Object);
    EXPECT_EQ(AI_gpst_TargetInstance, &g_Instance);
    // A built-in that does not use the target leaves it alone.
    AI_gpst_TargetGameObject = &g_Hero;
    RunNodes({{Float(1.0f), Builtin(6043)}});
    EXPECT_EQ(AI_gpst_TargetGameObject, &g_Hero);
}

TEST_F(BuiltinFrame, BuiltinsWithoutWorkKeepTheStackBalanced)
{
    const struct
    {
        uint32_t Id;
        int32_t Takes;
        int16_t PushType; // -1: nothing pushed
        int32_t PushWord;
    } cases[] = {
        {12032, 5, AI_C_TypeIdx_Int, 0},    {12013, 0, AI_C_TypeIdx_Float, 0}, {6507, 0, AI_C_TypeIdx_Int, 1},
        {8027, 0, AI_C_TypeIdx_Int, -1},    {7022, 1, AI_C_TypeIdx_Int, 0},    {12029, 2, AI_C_TypeIdx_Int, -1},
        {12076, 2, AI_C_TypeIdx_Float, 0},  {12033, 4, AI_C_TypeIdx_Int, 0},   {16213, 1, AI_C_TypeIdx_String, 0},
        {12000, 1, -1, 0},                  {12069, 4, -1, 0},                 {15421, 3, -1, 0},
        {16204, 0, -1, 0},                  {4118, 3, -1, 0},                  {12054, 1, AI_C_TypeIdx_Int, -1},
    };
    for (const auto& c : cases)
    {
        AI_ResetContext();
        // A marker under the arguments shows that exactly Takes were taken.
        Nodes args = {Int(77)};
        for (int32_t i = 0; i < c.Takes; i++)
            args.push_back(Int(100 + i));
        RunNodes({args, {Builtin(c.Id)}});
        if (c.PushType >= 0)
        {
            ASSERT_EQ(AI_ul_ValueStackDepth(), 2u) << c.Id;
            const Value v = Pop();
            EXPECT_EQ(v.Type, c.PushType) << c.Id;
            EXPECT_EQ(v.Int(), c.PushWord) << c.Id;
        }
        ASSERT_EQ(AI_ul_ValueStackDepth(), 1u) << c.Id;
        EXPECT_EQ(Pop().Int(), 77) << c.Id;
    }
    // The Target ones reset the target first.
    AI_gpst_CurrentGameObject = &g_Object;
    AI_gpst_TargetGameObject = &g_Hero;
    RunNodes({{Int(1), Int(2), Builtin(12061)}});
    EXPECT_EQ(AI_gpst_TargetGameObject, &g_Object);
    EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
}

TEST_F(BuiltinFrame, GuardedBuiltinsAreFatalInsideASubFunction)
{
    const struct
    {
        uint32_t Id;
        const char* Message;
    } cases[] = {{6020, "The function [AIExecute] cannot be use inside a function"},
                 {6025, "The function [AITrackCurChangeNow] cannot be use inside a function"}};
    for (const auto& c : cases)
    {
        AI_gi_FunctionStackLevel = 1;
        try
        {
            RunNodes({Fn(&g_FnA), {Builtin(c.Id)}});
            ADD_FAILURE() << "no fatal error for " << c.Id;
        }
        catch (const FatalError& e)
        {
            EXPECT_EQ(e.Message, c.Message);
            EXPECT_EQ(e.Expression, "AI_gi_FunctionStackLevel == 0");
        }
        AI_gi_FunctionStackLevel = 0;
    }
}

TEST_F(BuiltinFrame, TrackCurChangeNowRunsTheNewFunctionInTheSameFrame)
{
    // Track 0 runs A: switch to B at once, then a write that must not run.
    SetNodes(g_NodesA, [] {
        Nodes n = Fn(&g_FnB);
        n.push_back(Builtin(6025));
        for (const AI_tdst_Node& x : SetLocal(4, 9))
            n.push_back(x);
        return n;
    }());
    SetNodes(g_NodesB, SetLocal(0, 7));
    g_Instance.apst_Tracks[0] = &g_FnA;
    g_Instance.apst_CurrentNode[0] = g_NodesA;
    EXPECT_EQ(AI_ExecuteInstance(&g_Instance), 1);
    EXPECT_EQ(Local(0), 7);
    EXPECT_EQ(Local(4), 0);
    EXPECT_EQ(g_Instance.apst_Tracks[0].Get(), &g_FnB);
    EXPECT_EQ(g_Instance.apst_CurrentNode[0].Get(), g_NodesB);

    // Changing to the running function goes on and changes nothing.
    AI_gpst_CurrentFunction = &g_FnB;
    AI_gi_CurrentTrack = 0;
    Ptr32<AI_tdst_Node> slot = g_NodesB;
    AI_gp_CurrentTrackNode = &slot;
    EXPECT_EQ(AI_AITrackCurChangeNow(&g_FnB), 1000);
    EXPECT_EQ(RunNodes({Fn(&g_FnB), {Builtin(6025), Int(1)}}), host::Addr32(g_Nodes + 3));
    EXPECT_EQ(Pop().Int(), 1);
    EXPECT_EQ(g_Instance.apst_Tracks[0].Get(), &g_FnB);
}

int32_t ReturnsTwo()
{
    return 2;
}
int32_t ReturnsFive()
{
    return 5;
}

TEST_F(BuiltinFrame, ExecutePassesUpOnlyTheCodesThatEndTheTrack)
{
    g_FnA.pst_Nodes = nullptr;
    g_FnA.pfni_Compiled = ReturnsTwo;
    g_FnB.pst_Nodes = nullptr;
    g_FnB.pfni_Compiled = ReturnsFive;
    EXPECT_EQ(AI_AIExecute(&g_FnA), 1000);
    EXPECT_EQ(AI_AIExecute(&g_FnB), 5);
    EXPECT_EQ(AI_AIExecute(nullptr), 1000);
    EXPECT_EQ(AI_AIExecute(Ptr32<AI_tdst_Function>::FromRaw(0xFFFFFFFF).Get()), 1000);
    // The evaluator goes on after 1000 and ends the run with 5.
    EXPECT_EQ(RunNodes({Fn(&g_FnA), {Builtin(6020)}}), host::Addr32(g_Nodes + 2));
    EXPECT_EQ(RunNodes({Fn(&g_FnB), {Builtin(6020), Int(3)}}), 5u);
    EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);

    // An interpreted function runs with its own node slot and frame; the
    // running function, slot and frame come back afterwards.
    SetNodes(g_NodesA, SetLocal(0, 42));
    g_FnC.pst_Nodes = g_NodesA;
    g_FnC.ul_SizeLocal = 8;
    AI_gpst_CurrentFunction = &g_FnC;
    Ptr32<AI_tdst_Node> slot = g_NodesB;
    AI_gp_CurrentTrackNode = &slot;
    EXPECT_EQ(AI_AIExecute(&g_FnC), 1000);
    EXPECT_EQ(Local(8), 42); // above the running function's 8 bytes of locals
    EXPECT_EQ(Local(0), 0);
    EXPECT_EQ(AI_gpst_CurrentFunction, &g_FnC);
    EXPECT_EQ(AI_gp_CurrentTrackNode, &slot);
    EXPECT_EQ(slot.Get(), g_NodesB);
}

TEST_F(BuiltinFrame, ExecutingItselfEndsInsteadOfExhaustingTheStack)
{
    // A function that executes itself.
    SetNodes(g_NodesA, [] {
        Nodes n = Fn(&g_FnA);
        n.push_back(Builtin(6020));
        return n;
    }());
    EXPECT_EQ(AI_AIExecute(&g_FnA), 1000);
}

TEST_F(BuiltinFrame, TracksAreSetStoppedAndRead)
{
    static AI_tdst_Node half[2] = {};
    g_Instance.apst_Tracks[1] = &g_FnA;
    g_Instance.apst_CurrentNode[1] = half;
    g_Instance.af_Wait[2] = 0.5f;
    // Setting the function a track runs keeps its place; another starts it
    // from its first node and keeps the wait.
    RunNodes({{Int(1)}, Fn(&g_FnA), {Builtin(6021), Int(2)}, Fn(&g_FnB), {Builtin(6021)}});
    EXPECT_EQ(g_Instance.apst_CurrentNode[1].Get(), half);
    EXPECT_EQ(g_Instance.apst_Tracks[2].Get(), &g_FnB);
    EXPECT_EQ(g_Instance.apst_CurrentNode[2].Get(), g_NodesB);
    EXPECT_EQ(g_Instance.af_Wait[2], 0.5f);
    // A function kept only as compiled code starts at -1.
    g_FnC.pfni_Compiled = ReturnsTwo;
    AI_AITrackSet(3, &g_FnC);
    EXPECT_EQ(g_Instance.apst_CurrentNode[3].Raw(), AI_C_TrackCompiled);

    RunNodes({{Int(2)}, Fn(&g_FnB), {Builtin(6019), Int(1), Builtin(6026)}});
    const Value fn = Pop();
    EXPECT_EQ(fn.Type, 5);
    EXPECT_EQ(static_cast<uint32_t>(fn.Int()), host::Addr32(&g_FnA));
    EXPECT_EQ(Pop().Int(), 1);

    RunNodes({{Int(2), Builtin(6022)}});
    EXPECT_TRUE(g_Instance.apst_Tracks[2].IsNull());
    EXPECT_TRUE(g_Instance.apst_CurrentNode[2].IsNull());
    EXPECT_EQ(g_Instance.af_Wait[2], 0.5f);
    // Track numbers outside 0-4 touch nothing.
    AI_AITrackSet(5, &g_FnA);
    AI_AITrackStop(-1);
    EXPECT_EQ(AI_AITrackGet(7), nullptr);

    // The current track: changed from its next run on, or stopped.
    AI_gi_CurrentTrack = 1;
    RunNodes({Fn(&g_FnB), {Builtin(6023), Builtin(6027), Builtin(6035)}});
    EXPECT_EQ(Pop().Int(), 1);
    EXPECT_EQ(static_cast<uint32_t>(Pop().Int()), host::Addr32(&g_FnB));
    EXPECT_EQ(g_Instance.apst_CurrentNode[1].Get(), g_NodesB);
    EXPECT_EQ(AI_AITrackCurStop(), 0);
    EXPECT_TRUE(g_Instance.apst_Tracks[1].IsNull());
}

TEST_F(BuiltinFrame, MainActorsListenersAndExecutionOrder)
{
    RunNodes({{Int(0), Builtin(6031), Int(0), Builtin(6032)}});
    const Value hero = Pop();
    EXPECT_EQ(hero.Type, AI_C_TypeIdx_Object);
    EXPECT_EQ(static_cast<uint32_t>(hero.Int()), host::Addr32(&g_Object));
    AI_AIClearMainActor(0);
    EXPECT_EQ(AI_AIGetMainActor(0), nullptr);
    // Only slots 0 and 1 exist.
    AI_AISetMainActor(&g_Object, 2);
    EXPECT_EQ(AI_AIGetMainActor(2), nullptr);

    // Removing what was never added changes nothing; adding after a removal
    // takes the freed entry; a full array grows by one.
    AI_AIRemoveListener(&g_Object, &g_Hero, 1, &g_FnA);
    EXPECT_EQ(g_HeroInstance.ul_NbListeners, 0u);
    AI_AIAddListener(&g_Object, &g_Hero, 1, &g_FnA);
    AI_AIAddListener(&g_Object, &g_Hero, 2, &g_FnB);
    AI_AIRemoveListener(&g_Object, &g_Hero, 1, &g_FnA);
    EXPECT_TRUE(g_HeroInstance.pst_Listeners.Get()[0].pst_Function.IsNull());
    AI_AIAddListener(&g_Hero, &g_Hero, 3, &g_FnC);
    ASSERT_EQ(g_HeroInstance.ul_NbListeners, 2u);
    EXPECT_EQ(g_HeroInstance.pst_Listeners.Get()[0].pst_Function.Get(), &g_FnC);
    EXPECT_EQ(g_HeroInstance.pst_Listeners.Get()[0].pst_Object.Get(), &g_Hero);
    AI_AIAddListener(&g_Object, &g_Hero, 4, &g_FnA);
    EXPECT_EQ(g_HeroInstance.ul_NbListeners, 3u);
    EXPECT_EQ(g_HeroInstance.pst_Listeners.Get()[1].pst_Function.Get(), &g_FnB);
    AI_Free(g_HeroInstance.pst_Listeners.Get());
    g_HeroInstance.pst_Listeners = nullptr;

    // The execution order keeps its low 8 bits; the model test.
    RunNodes({{Float(300.0f), Builtin(6030), Builtin(6029)}});
    EXPECT_EQ(Pop().Int(), 44);
    EXPECT_EQ(AI_AIHasModel(&g_Object, &g_Model), 1);
    EXPECT_EQ(AI_AIHasModel(&g_Object, nullptr), 0);
    OBJ_tdst_GameObject bare = {};
    EXPECT_EQ(AI_AIHasModel(&bare, &g_Model), 0);
}

TEST_F(BuiltinFrame, FrameSpreadingAndTheVectorConstructor)
{
    // Two objects whose phases differ by one: every frame exactly one of them.
    alignas(8) static char objects[8];
    auto* a = reinterpret_cast<OBJ_tdst_GameObject*>(objects);
    auto* b = reinterpret_cast<OBJ_tdst_GameObject*>(objects + 4);
    for (int k = 0; k < 256; k++)
    {
        AI_gub_FrameCounter = static_cast<uint8_t>(k);
        EXPECT_EQ(AI_AIEveryOtherFrame(a) + AI_AIEveryOtherFrame(b), 1) << k;
        EXPECT_EQ(AI_AIEvery5Frames(a), (k + host::Addr32(a) / 4) % 5 == 0 ? 1 : 0);
        EXPECT_EQ(AI_AIEvery11Frames(a), (k + host::Addr32(a) / 4) % 11 == 0 ? 1 : 0);
    }

    RunNodes({{Int(1), Int(2), Int(3), Builtin(6000)}});
    const Value v = Pop();
    EXPECT_EQ(v.Type, AI_C_TypeIdx_Vector);
    EXPECT_VEC_NEAR(v.Vector(), 1.0f, 2.0f, 3.0f, 0.0f);
}
} // namespace
