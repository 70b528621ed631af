// The node interpreter: expressions evaluated on the value stack, control
// codes, and script values kept inside their buffers.
#include "AIcontext.h"
#include "AIdynfunc.h"
#include "AIinterp.h"
#include "AIlinktable.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>

namespace
{
// Translated nodes: categories and parameters by link-table position.
AI_tdst_Node Const(int32_t v)
{
    return {v, 1, 0, 0};
}
AI_tdst_Node ConstF(float f)
{
    AI_tdst_Node n = {0, 2, 0, 0};
    std::memcpy(&n.l_Param, &f, 4);
    return n;
}
AI_tdst_Node Kw(uint32_t id, int32_t value = 0)
{
    return {value, AI_w_IdToIndex(id), 0, 1};
}
// A local of the type position at the frame offset.
AI_tdst_Node Local(int32_t offset, int16_t type)
{
    return {offset, type, 0, 4};
}
AI_tdst_Node LocalElem(int32_t offset, int16_t type)
{
    return {offset, type, 0, 5};
}
AI_tdst_Node InstVar(int32_t offset, int16_t type)
{
    return {offset, type, 0, 8};
}
AI_tdst_Node Field(uint32_t id)
{
    return {0, AI_w_IdToIndex(id), 0, 3};
}
AI_tdst_Node Text(uint32_t key, int16_t index)
{
    return {static_cast<int32_t>(key), index, 0, 12};
}
AI_tdst_Node End()
{
    return {0, 0, 0, AI_C_Category_End};
}

// Node storage in the low address space (addresses go into 4-byte slots).
AI_tdst_Node g_Nodes[2048];

AI_tdst_Node* Nodes(std::initializer_list<AI_tdst_Node> list)
{
    AI_tdst_Node* p = g_Nodes;
    for (const AI_tdst_Node& n : list)
        *p++ = n;
    *p = End();
    return g_Nodes;
}

class InterpTest : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        AI_InitLinkTable();
        AI_ResetContext();
        std::memset(AI_pc_LocalStack(), 0, AI_C_LocalStackSize);
    }
    void TearDown() override
    {
        AI_ResetContext();
        LoaderTest::TearDown();
    }
    int32_t LocalInt(int32_t offset) const
    {
        int32_t v;
        std::memcpy(&v, AI_pc_LocalStack() + offset, 4);
        return v;
    }
};

struct ExprCase
{
    const char* Name;
    std::initializer_list<AI_tdst_Node> Expr;
    int16_t Type;
    int32_t Int;
    float Float;
};

TEST_F(InterpTest, ExpressionsGiveTheirValueAndType)
{
    const int16_t B = AI_C_TypeIdx_Bool, I = AI_C_TypeIdx_Int, F = AI_C_TypeIdx_Float;
    const ExprCase cases[] = {
        {"7/2", {Const(7), Const(2), Kw(2218)}, I, 3, 0},
        {"7/2.0", {Const(7), ConstF(2.0f), Kw(2218)}, F, 0, 3.5f},
        {"-7/2", {Const(-7), Const(2), Kw(2218)}, I, -3, 0},
        {"7-2.5", {Const(7), ConstF(2.5f), Kw(2215)}, F, 0, 4.5f},
        {"3*4", {Const(3), Const(4), Kw(2217)}, I, 12, 0},
        {"not 0", {Const(0), Kw(2207)}, I, 255, 0},
        {"not 5", {Const(5), Kw(2207)}, I, 0, 0},
        {"not 0.0", {ConstF(0.0f), Kw(2207)}, F, 0, 1.0f},
        {"1<<33", {Const(1), Const(33), Kw(2225)}, I, 2, 0},
        {"-8>>1", {Const(-8), Const(1), Kw(2226)}, I, -4, 0},
        {"2.5|1 rounds then floats", {ConstF(2.5f), Const(1), Kw(2222)}, F, 0, 3.0f},
        {"~5", {Const(5), Kw(2229)}, I, ~5, 0},
        {"-(5)", {Const(5), Kw(2208)}, I, -5, 0},
        {"int 3 == float 3.4", {Const(3), ConstF(3.4f), Kw(2209)}, B, 1, 0},
        {"float 3.4 == int 3", {ConstF(3.4f), Const(3), Kw(2209)}, B, 0, 0},
        {"2 < 3", {Const(2), Const(3), Kw(2213)}, B, 1, 0},
        {"2.0 >= 3", {ConstF(2.0f), Const(3), Kw(2210)}, B, 0, 0},
        {"same object", {Const(0x5000), Const(0x5000), Kw(2230)}, I, 1, 0},
        {"other objects", {Const(0x5000), Const(0x6000), Kw(2230)}, I, 0, 0},
        {"no actor, no object", {Const(1), Const(0), Kw(2230)}, I, 1, 0},
        // Faults a script may hold: never undefined, never a stop.
        {"5/0", {Const(5), Const(0), Kw(2218)}, I, 0, 0},
        {"INT_MIN/-1", {Const(INT_MIN), Const(-1), Kw(2218)}, I, INT_MIN, 0},
        {"INT_MAX+1", {Const(INT_MAX), Const(1), Kw(2216)}, I, INT_MIN, 0},
        {"-(INT_MIN)", {Const(INT_MIN), Kw(2208)}, I, INT_MIN, 0},
    };
    for (const ExprCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        AI_ResetContext();
        AI_RunNodeList(Nodes(c.Expr));
        ASSERT_EQ(AI_ul_ValueStackDepth(), 1u);
        const AI_tdst_TypedRef r = AI_PopTypedRef();
        EXPECT_EQ(r.w_Type, c.Type);
        if (c.Type == F)
        {
            float f;
            std::memcpy(&f, r.p_Value.Get(), 4);
            EXPECT_FLOAT_EQ(f, c.Float);
        }
        else
        {
            int32_t i;
            std::memcpy(&i, r.p_Value.Get(), 4);
            EXPECT_EQ(i, c.Int);
        }
    }
}

// Not and negate work on the first word of any value; a wider value keeps
// its type, its other words zero (never bytes from beside the word).
TEST_F(InterpTest, NotAndNegateOfAVectorGiveAWholeVector)
{
    const int16_t V = AI_C_TypeIdx_Vector;
    const struct
    {
        uint32_t Keyword;
        int32_t Word, First;
    } cases[] = {{2207, 0, 255}, {2207, 4, 0}, {2208, 6, -6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Keyword);
        AI_ResetContext();
        const int32_t v[3] = {c.Word, 77, 88};
        std::memcpy(AI_pc_LocalStack(), v, sizeof v);
        AI_RunNodeList(Nodes({Local(0, V), Kw(c.Keyword)}));
        ASSERT_EQ(AI_ul_ValueStackDepth(), 1u);
        const AI_tdst_TypedRef r = AI_PopTypedRef();
        EXPECT_EQ(r.w_Type, V);
        int32_t out[3];
        std::memcpy(out, r.p_Value.Get(), sizeof out);
        EXPECT_EQ(out[0], c.First);
        EXPECT_EQ(out[1], 0);
        EXPECT_EQ(out[2], 0);
    }
}

TEST_F(InterpTest, PopIntRoundsTiesToEven)
{
    const std::pair<float, int32_t> cases[] = {{2.5f, 2}, {3.5f, 4}, {-1.5f, -2}, {-2.5f, -2}, {0.49f, 0}, {7.0f, 7}};
    for (auto [f, expected] : cases)
    {
        AI_PushFloat(f);
        EXPECT_EQ(AI_PopInt(), expected) << f;
    }
    AI_PushInt(-9);
    EXPECT_FLOAT_EQ(AI_PopFloat(), -9.0f);
    // A huge float gives the low word, not undefined behaviour.
    AI_PushFloat(1e20f);
    (void)AI_PopInt();
    EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
}

TEST_F(InterpTest, AssignmentsConvertToTheLeftType)
{
    // int local at 0, float local at 4.
    AI_RunNodeList(Nodes({
        Local(0, 1),  ConstF(2.5f), Kw(2200),     Local(8, 1),  ConstF(3.5f), Kw(2200),     Local(4, 2), Const(3),
        Kw(2200),     Local(12, 1), Const(10),    Kw(2201),     Local(12, 1), ConstF(2.6f), Kw(2201), // 10 + 3
        Local(16, 2), Const(1),     Kw(2200),     Local(16, 2), Const(6),     Kw(2219),               // 1.0 | 6 = 7.0
        Local(20, 1), Const(7),     Kw(2200),     Local(20, 1), Const(0),     Kw(2206),               // 7 /= 0
        Local(24, 1), Kw(2203),     Local(24, 1), Kw(2203),     Local(24, 1), Kw(2204),
    }));
    EXPECT_EQ(LocalInt(0), 2);
    EXPECT_EQ(LocalInt(8), 4);
    float f;
    std::memcpy(&f, AI_pc_LocalStack() + 4, 4);
    EXPECT_FLOAT_EQ(f, 3.0f);
    EXPECT_EQ(LocalInt(12), 13);
    std::memcpy(&f, AI_pc_LocalStack() + 16, 4);
    EXPECT_FLOAT_EQ(f, 7.0f);
    EXPECT_EQ(LocalInt(20), 0);
    EXPECT_EQ(LocalInt(24), 1);
    EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
}

TEST_F(InterpTest, FieldOfAVectorWritesOnlyItsComponent)
{
    const MATH_tdst_Vector v = {1.0f, 2.0f, 3.0f};
    std::memcpy(AI_pc_LocalStack() + 32, &v, sizeof v);
    AI_RunNodeList(Nodes({Local(32, 3), Field(513), ConstF(9.0f), Kw(2200),
                          // A vector field on an integer place reaches nothing.
                          Local(0, 1), Field(514), ConstF(5.0f), Kw(2200)}));
    MATH_tdst_Vector out;
    std::memcpy(&out, AI_pc_LocalStack() + 32, sizeof out);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.y, 9.0f);
    EXPECT_FLOAT_EQ(out.z, 3.0f);
    EXPECT_EQ(LocalInt(0), 0);
    EXPECT_EQ(LocalInt(4), 0);
    EXPECT_EQ(LocalInt(8), 0);
}

TEST_F(InterpTest, LoopsAndConditionalJumps)
{
    // i = 0; while (i < 10) i += 1;  then s = (i == 10) ? 100 : 200
    AI_RunNodeList(Nodes({
        Local(0, 1),  Const(0),   Kw(2200),              // 0-2
        Local(0, 1),  Const(10),  Kw(2213), Kw(2304, 5), // 3-6: leave when false
        Local(0, 1),  Const(1),   Kw(2201),              // 7-9
        Kw(2300, -7),                                    // 10: back to 3
        Local(0, 1),  Const(10),  Kw(2209), Kw(2305, 5), // 11-14
        Local(4, 1),  Const(200), Kw(2200), Kw(2300, 4), // 15-18
        Local(4, 1),  Const(100), Kw(2200),              // 19-21
    }));
    EXPECT_EQ(LocalInt(0), 10);
    EXPECT_EQ(LocalInt(4), 100);
    EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
    // A kept test stays as an integer; not 0 (255) counts as true: no jump.
    AI_RunNodeList(Nodes({Const(0), Kw(2207), Kw(2301, 4), Local(8, 1), Const(1), Kw(2200)}));
    EXPECT_EQ(LocalInt(8), 1);
    ASSERT_EQ(AI_ul_ValueStackDepth(), 1u);
    const AI_tdst_TypedRef kept = AI_PopTypedRef();
    EXPECT_EQ(kept.w_Type, AI_C_TypeIdx_Int);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(kept.p_Value.Get()), 255);
    AI_RunNodeList(Nodes({Const(0), Kw(2301, 4), Local(12, 1), Const(1), Kw(2200)}));
    EXPECT_EQ(LocalInt(12), 0);
}

TEST_F(InterpTest, ControlCodesAndTheResumeNode)
{
    AI_tdst_Function f = {};
    AI_tdst_Node* nodes = Nodes({Local(0, 1), Const(1), Kw(2201), Kw(2053, 1), Local(0, 1), Const(10), Kw(2201),
                                 Kw(2106), Local(0, 1), Const(1000), Kw(2201)});
    f.pst_Nodes = nodes;
    Ptr32<AI_tdst_Node> slot = nodes;
    // Wait: code 0, the slot holds the node after it.
    EXPECT_EQ(AI_RunFunction(&f, &slot, 0, 0), AI_C_Code_Wait);
    EXPECT_EQ(slot.Get(), nodes + 4);
    EXPECT_EQ(LocalInt(0), 1);
    // Resumes there; stop clears the slot.
    EXPECT_EQ(AI_RunFunction(&f, &slot, 0, 0), AI_C_Code_Stop);
    EXPECT_TRUE(slot.IsNull());
    EXPECT_EQ(LocalInt(0), 11);
    // A track without a node returns at once.
    EXPECT_EQ(AI_RunFunction(&f, &slot, 0, 0), 0u);
    EXPECT_EQ(LocalInt(0), 11);
    // Running to the end gives the end node; return gives 2; the value stack
    // offset given is restored.
    AI_tdst_Node* plain = Nodes({Const(4), Const(5)});
    slot = plain;
    EXPECT_EQ(AI_RunFunction(&f, &slot, 0, 64), host::Addr32(plain + 2));
    EXPECT_EQ(AI_ul_ValueStackOffset(), 64u);
    AI_tdst_Node* ret = Nodes({Kw(2100), Const(5)});
    slot = ret;
    EXPECT_EQ(AI_RunFunction(&f, &slot, 0, 0), AI_C_Code_Return);
    // A slot at -1 whose routine no longer runs starts the function's nodes.
    f.pst_Nodes = Nodes({Kw(2100)});
    slot = Ptr32<AI_tdst_Node>::FromRaw(AI_C_TrackCompiled);
    EXPECT_EQ(AI_RunFunction(&f, &slot, 0, 0), AI_C_Code_Return);
    AI_tdst_Node* rt = Nodes({Kw(2107)});
    slot = rt;
    EXPECT_EQ(AI_RunFunction(&f, &slot, 0, 0), AI_C_Code_ReturnTrack);
}

TEST_F(InterpTest, ReturnTrackInsideAFunctionIsFatal)
{
    AI_gi_FunctionStackLevel = 1;
    try
    {
        AI_RunNodeList(Nodes({Kw(2107)}));
        FAIL() << "no fatal error";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "The function [ReturnTrack] cannot be use inside a function");
        EXPECT_EQ(e.Expression, "AI_gi_FunctionStackLevel == 0");
    }
    AI_gi_FunctionStackLevel = 0;
}

TEST_F(InterpTest, EventListSkipsItsLeadingQualifier)
{
    // "0 qualifier" would clear the target; the list runs from its third node.
    AI_tdst_Instance in = {};
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = &in;
    AI_RunNodeList(Nodes({Const(0), Kw(2054), Const(42)}));
    EXPECT_EQ(AI_gpst_TargetInstance, &in);
    EXPECT_EQ(AI_PopInt(), 42);
    EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
}

TEST_F(InterpTest, ParameterStack)
{
    AI_RunNodeList(Nodes(
        {Const(7), Kw(2102), ConstF(1.5f), Kw(2108), Const(1), Kw(2104), Kw(2103), Const(1), Kw(2105), Kw(2103)}));
    // Copy of parameter 1 below the top (7), then the top (1.5) moved, then
    // none left after dropping one: an integer 0.
    ASSERT_EQ(AI_ul_ValueStackDepth(), 3u);
    EXPECT_EQ(AI_PopInt(), 0);
    EXPECT_FLOAT_EQ(AI_PopFloat(), 1.5f);
    EXPECT_EQ(AI_PopInt(), 7);
}

TEST_F(InterpTest, TextReferences)
{
    AI_RunNodeList(Nodes({Text(AI_C_TextNone, 0), Text(0x1234, 3)}));
    // No text table is loaded: null; the empty key gives "".
    EXPECT_EQ(AI_PopString(), nullptr);
    const char* s = AI_PopString();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "");
    const AI_tdst_TextRef none = {AI_C_TextNone, 0}, unloaded = {0x1234, 0};
    EXPECT_EQ(AI_GetTextRefRemaining(&none), 0);
    EXPECT_EQ(AI_GetTextRefRemaining(&unloaded), 0);
    AI_tdst_TextRef made = {1, 1};
    AI_MakeTextRef(0x1234, 2, &made);
    EXPECT_EQ(made.ul_Key, AI_C_TextNone);
    EXPECT_EQ(made.i_Index, 0);
}

TEST_F(InterpTest, ScriptValuesStayInsideTheirBuffers)
{
    // A local array {count 4, elements}: indices past any buffer read 0 and
    // write nowhere.
    const int32_t header = 4;
    std::memcpy(AI_pc_LocalStack() + 100, &header, 4);
    std::memset(AI_pc_LocalStack() + AI_C_LocalStackSize - 16, 0x5A, 16);
    AI_RunNodeList(Nodes({Const(2), LocalElem(100, 1), Const(77), Kw(2200),       // in range
                          Const(100000), LocalElem(100, 1), Const(66), Kw(2200),  // past the stack
                          Const(-100000), LocalElem(100, 1), Const(66), Kw(2200), // before it
                          Const(3000000), LocalElem(100, 1)}));
    EXPECT_EQ(LocalInt(100 + 4 + 2 * 4), 77);
    EXPECT_EQ(AI_PopInt(), 0);
    for (uint32_t i = AI_C_LocalStackSize - 16; i < AI_C_LocalStackSize; i++)
        EXPECT_EQ(AI_pc_LocalStack()[i], 0x5A);
    // A local whose offset leaves the stack.
    AI_RunNodeList(Nodes({Local(AI_C_LocalStackSize - 2, 1), Const(9), Kw(2200), Local(-50, 1), Const(9), Kw(2200)}));
    for (uint32_t i = AI_C_LocalStackSize - 16; i < AI_C_LocalStackSize; i++)
        EXPECT_EQ(AI_pc_LocalStack()[i], 0x5A);

    // Instance variables: an offset past the model's buffer reaches nothing.
    static char buffer[16];
    static AI_tdst_Vars vars;
    static AI_tdst_Model model;
    std::memset(buffer, 0, sizeof buffer);
    vars.ul_BufferSize = 8;
    model.pst_Vars = &vars;
    AI_tdst_Instance in = {};
    in.pst_Model = &model;
    in.pc_VarsBuffer = buffer;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = &in;
    AI_RunNodeList(Nodes(
        {InstVar(4, 1), Const(5), Kw(2200), InstVar(8, 1), Const(6), Kw(2200), InstVar(6, 1), Const(6), Kw(2200)}));
    int32_t v;
    std::memcpy(&v, buffer + 4, 4);
    EXPECT_EQ(v, 5);
    for (int i = 8; i < 16; i++)
        EXPECT_EQ(buffer[i], 0) << i;
    // No instance: the reference is to a scratch place.
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = nullptr;
    AI_RunNodeList(Nodes({InstVar(0, 1), Const(5), Kw(2200)}));
}

TEST_F(InterpTest, ValueStackOverflowLosesValuesOnly)
{
    std::initializer_list<AI_tdst_Node> none = {};
    AI_tdst_Node* n = Nodes(none);
    for (uint32_t i = 0; i < AI_C_NumValueSlots + 40; i++)
        n[i] = Const(static_cast<int32_t>(i));
    n[AI_C_NumValueSlots + 40] = End();
    AI_RunNodeList(n);
    EXPECT_EQ(AI_ul_ValueStackDepth(), AI_C_NumValueSlots);
    EXPECT_EQ(AI_PopInt(), static_cast<int32_t>(AI_C_NumValueSlots - 1));
    // Popping an empty stack gives zero.
    AI_ResetContext();
    AI_RunNodeList(Nodes({Kw(2216), Kw(2200), Kw(2400), Kw(2500)}));
    EXPECT_EQ(AI_PopInt(), 0);
}

TEST_F(InterpTest, DebugBuiltinsTakeTheirArguments)
{
    // Positions 0.. of the built-in section are 4096..; 4122 drops four.
    AI_tdst_Node call = {0, AI_w_IdToIndex(4122), 0, 2};
    AI_tdst_Node zeroVec = {0, AI_w_IdToIndex(4106), 0, 2};
    AI_RunNodeList(Nodes({Const(1), Const(2), Const(3), Const(4), Const(5), call, zeroVec}));
    ASSERT_EQ(AI_ul_ValueStackDepth(), 2u);
    EXPECT_EQ(AI_pst_LinkSection(AI_C_Section_Functions)[AI_w_IdToIndex(4122)].ul_Id, 4122u);
    const AI_tdst_TypedRef v = AI_PopTypedRef();
    EXPECT_EQ(v.w_Type, AI_C_TypeIdx_Vector);
    EXPECT_EQ(AI_PopInt(), 1);
}
} // namespace
