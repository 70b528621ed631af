// The cost of one built-in call through the interpreter (argument nodes,
// the call node, the result left on the value stack) against the direct form
// a compiled script calls, for ten built-ins scripts use often. Each
// iteration makes 100 calls of one built-in.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "AIcontext.h"
#include "AIdynfunc.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_txt.h"
#include "AIinterp.h"
#include "AIlinktable.h"
#include "Math/TABles.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"

namespace
{
constexpr int32_t Calls = 100;

// Locals the argument nodes refer to: two vectors, then an int array.
constexpr int32_t VecA = 0, VecB = 12, Words = 64;
char g_String[16] = "thirteen chars";
AI_tdst_Node g_Nodes[8];

AI_tdst_Node Builtin(uint32_t id)
{
    return {0, AI_w_IdToIndex(id), 0, 2};
}
AI_tdst_Node Int(int32_t v)
{
    return {v, AI_C_TypeIdx_Int, 0, 0};
}
AI_tdst_Node Float(float f)
{
    AI_tdst_Node n = {0, AI_C_TypeIdx_Float, 0, 0};
    std::memcpy(&n.l_Param, &f, 4);
    return n;
}
AI_tdst_Node Local(int32_t offset, int16_t type)
{
    return {offset, type, 0, 4};
}

OBJ_tdst_GameObject* Object()
{
    static OBJ_tdst_GameObject* o = [] {
        TAB_Registry_Init();
        return OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    }();
    return o;
}

struct Case
{
    uint32_t Id;
    std::vector<AI_tdst_Node> Args;
    bool UsesTarget;
};

// The ten built-ins, in the order of the direct loop below.
std::vector<Case> Cases()
{
    const int16_t vec = AI_C_TypeIdx_Vector;
    return {
        {6117, {Float(1.5f), Float(0.0f), Float(1.0f)}, false},                          // clamp
        {6133, {Float(1.0f), Float(3.0f), Float(0.25f)}, false},                         // lerp
        {6126, {Float(2.37f), Float(0.5f)}, false},                                      // round to a step
        {6104, {Local(VecA, vec), Local(VecB, vec)}, false},                             // cross product
        {6101, {Local(VecA, vec)}, false},                                               // normalise
        {6046, {Int(0), Int(100)}, false},                                               // random int
        {8101, {}, true},                                                                // object position
        {8102, {Local(VecA, vec)}, true},                                                // place an object
        {10523, {Local(Words, AI_C_TypeIdx_Int), Int(8), Int(7)}, false},                // find in an array
        {13601, {{static_cast<int32_t>(host::Addr32(g_String)), AI_C_TypeIdx_String, 0, 0}}, false}, // length
    };
}

void Prepare()
{
    AI_InitLinkTable();
    AI_ResetContext();
    char* locals = AI_pc_LocalStack();
    const MATH_tdst_Vector a = {1.0f, 2.0f, 0.5f}, b = {-0.5f, 2.0f, 3.0f};
    std::memcpy(locals + VecA, &a, sizeof a);
    std::memcpy(locals + VecB, &b, sizeof b);
    for (int32_t i = 0; i < 8; i++)
    {
        const int32_t w = i * 3;
        std::memcpy(locals + Words + 4 * i, &w, 4);
    }
}

void BM_Interpreted(benchmark::State& state)
{
    Prepare();
    const Case c = Cases()[static_cast<size_t>(state.range(0))];
    // One call: its argument nodes, the call node, the end.
    AI_tdst_Node* p = g_Nodes;
    for (const AI_tdst_Node& n : c.Args)
        *p++ = n;
    *p++ = Builtin(c.Id);
    *p = {0, 0, 0, AI_C_Category_End};
    for (auto _ : state)
    {
        for (int32_t i = 0; i < Calls; i++)
        {
            if (c.UsesTarget)
                AI_gpst_TargetGameObject = Object();
            benchmark::DoNotOptimize(AI_RunNodeList(g_Nodes));
            // The result is taken as the script's next node would take it.
            if (AI_ul_ValueStackDepth() != 0)
                benchmark::DoNotOptimize(AI_PopTypedRef());
        }
    }
    state.SetItemsProcessed(state.iterations() * Calls);
}

// A value the compiler cannot see through: read anew at each call, as the
// interpreted form reads its argument nodes, so no direct form folds.
template <class T> T Opaque(T v)
{
    benchmark::DoNotOptimize(v);
    return v;
}

void BM_Direct(benchmark::State& state)
{
    Prepare();
    const int64_t which = state.range(0);
    OBJ_tdst_GameObject* o = Object();
    char* locals = AI_pc_LocalStack();
    MATH_tdst_Vector* a = reinterpret_cast<MATH_tdst_Vector*>(locals + VecA);
    MATH_tdst_Vector* b = reinterpret_cast<MATH_tdst_Vector*>(locals + VecB);
    uint32_t* words = reinterpret_cast<uint32_t*>(locals + Words);
    MATH_tdst_Vector out;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < Calls; i++)
        {
            switch (which)
            {
            case 0:
                benchmark::DoNotOptimize(AI_MATHClamp(Opaque(1.5f), Opaque(0.0f), Opaque(1.0f)));
                break;
            case 1:
                benchmark::DoNotOptimize(AI_MATHLerp(Opaque(1.0f), Opaque(3.0f), Opaque(0.25f)));
                break;
            case 2:
                benchmark::DoNotOptimize(AI_MATHRoundTo(Opaque(2.37f), Opaque(0.5f)));
                break;
            case 3:
                benchmark::DoNotOptimize(AI_MATHVecCross(a, b, &out));
                break;
            case 4:
                benchmark::DoNotOptimize(AI_MATHVecNormalize(a, &out));
                break;
            case 5:
                benchmark::DoNotOptimize(AI_MATHRandomInt(Opaque(0), Opaque(100)));
                break;
            case 6:
                benchmark::DoNotOptimize(AI_OBJGetPos(o, &out));
                break;
            case 7:
                AI_OBJSetPos(o, a);
                break;
            case 8:
                benchmark::DoNotOptimize(AI_ARRFind(words, Opaque(8), Opaque(7)));
                break;
            default:
                benchmark::DoNotOptimize(AI_TXTStringLength(g_String));
                break;
            }
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * Calls);
}
} // namespace

BENCHMARK(BM_Interpreted)->DenseRange(0, 9);
BENCHMARK(BM_Direct)->DenseRange(0, 9);
