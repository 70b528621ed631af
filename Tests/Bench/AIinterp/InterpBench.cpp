// A loop-heavy script function interpreted node by node against the same
// function written as a compiled routine; one frame's script pass over 1 000
// scripted objects with an empty track against a plain loop calling an empty
// routine per object.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIlinktable.h"
#include "AImain.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "WORstruct.h"

namespace
{
constexpr int32_t Loops = 1000;
// Nodes run: 6 before the loop, 15 a turn, 4 for the last test.
constexpr int64_t NodesPerRun = 6 + 15 * int64_t(Loops) + 4;

AI_tdst_Node g_Nodes[32];
AI_tdst_Node g_Empty[1];

AI_tdst_Node Const(int32_t v)
{
    return {v, 1, 0, 0};
}
AI_tdst_Node Kw(uint32_t id, int32_t value = 0)
{
    return {value, AI_w_IdToIndex(id), 0, 1};
}
AI_tdst_Node Local(int32_t offset)
{
    return {offset, 1, 0, 4};
}

// i = 0; s = 0; while (i < Loops) { s += (i * 3) ^ 5; i += 1; }
AI_tdst_Node* BuildLoop()
{
    AI_InitLinkTable();
    const AI_tdst_Node nodes[] = {
        Local(0),      Const(0),
        Kw(2200),      Local(4),
        Const(0),      Kw(2200),
        Local(0),      Const(Loops),
        Kw(2213),      Kw(2304, 12),
        Local(4),      Local(0),
        Const(3),      Kw(2217),
        Const(5),      Kw(2224),
        Kw(2201),      Local(0),
        Const(1),      Kw(2201),
        Kw(2300, -14), {0, 0, 0, AI_C_Category_End},
    };
    std::memcpy(g_Nodes, nodes, sizeof nodes);
    return g_Nodes;
}

int32_t LocalInt(int32_t offset)
{
    int32_t v;
    std::memcpy(&v, AI_pc_LocalStack() + offset, 4);
    return v;
}

// The same function as a compiled routine: its locals in the local stack.
int32_t CompiledLoop()
{
    char* locals = AI_pc_LocalStack();
    int32_t i = 0, s = 0;
    std::memcpy(locals, &i, 4);
    std::memcpy(locals + 4, &s, 4);
    for (;;)
    {
        std::memcpy(&i, locals, 4);
        if (!(i < Loops))
            break;
        std::memcpy(&s, locals + 4, 4);
        s += (i * 3) ^ 5;
        std::memcpy(locals + 4, &s, 4);
        i += 1;
        std::memcpy(locals, &i, 4);
        benchmark::ClobberMemory();
    }
    return 1000;
}

void BM_InterpretedLoop(benchmark::State& state)
{
    AI_tdst_Function f = {};
    f.pst_Nodes = BuildLoop();
    AI_ResetContext();
    for (auto _ : state)
    {
        Ptr32<AI_tdst_Node> slot = f.pst_Nodes;
        benchmark::DoNotOptimize(AI_RunFunction(&f, &slot, 0, 0));
    }
    if (LocalInt(0) != Loops)
        state.SkipWithError("the loop did not run to its end");
    state.SetItemsProcessed(state.iterations() * NodesPerRun);
}
BENCHMARK(BM_InterpretedLoop);

void BM_CompiledLoop(benchmark::State& state)
{
    AI_ResetContext();
    for (auto _ : state)
        benchmark::DoNotOptimize(CompiledLoop());
    // Items: the nodes the interpreted form runs, for a like-for-like rate.
    state.SetItemsProcessed(state.iterations() * NodesPerRun);
}
BENCHMARK(BM_CompiledLoop);

constexpr int NbObjects = 1000;

struct ScriptWorld
{
    WOR_tdst_World* world;
    std::vector<OBJ_tdst_GameObject*> objects;
    AI_tdst_Model model = {};
    AI_tdst_Function empty = {};

    ScriptWorld()
    {
        AI_InitLinkTable();
        TAB_Registry_Init();
        world = WOR_AllocWorld();
        WOR_InitWorld(world, NbObjects, 1);
        WOR_gpst_CurrentWorld = world;
        g_Empty[0] = {0, 0, 0, AI_C_Category_End};
        empty.pst_Nodes = g_Empty;
        for (int i = 0; i < NbObjects; i++)
        {
            OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI);
            o->pst_World = world;
            o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
            auto* in = new AI_tdst_Instance{};
            in->pst_Model = &model;
            in->apst_Tracks[0] = &empty;
            in->apst_CurrentNode[0] = g_Empty;
            o->pst_Extended->pst_Ai = in;
            OBJ_TableJoin(&world->st_AITable, o);
            objects.push_back(o);
        }
    }
};

void BM_ScriptPass1000Objects(benchmark::State& state)
{
    static ScriptWorld w;
    AI_gf_FrameTime = 0.02f;
    for (auto _ : state)
        benchmark::DoNotOptimize(AI_MainCall(w.world));
    state.SetItemsProcessed(state.iterations() * NbObjects);
}
BENCHMARK(BM_ScriptPass1000Objects);

int32_t EmptyRoutine()
{
    benchmark::ClobberMemory();
    return 1000;
}

// Reference: a plain loop over the same objects calling an empty routine,
// with the switch to each object's context a routine needs (its object and
// script instance, current and target).
void BM_PlainLoop1000Calls(benchmark::State& state)
{
    static ScriptWorld w;
    AI_tdpfni_Compiled routine = EmptyRoutine;
    benchmark::DoNotOptimize(routine);
    for (auto _ : state)
        for (OBJ_tdst_GameObject* o : w.objects)
        {
            benchmark::DoNotOptimize(o->ul_StatusFlags);
            AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = o;
            AI_gpst_CurrentInstance = AI_gpst_TargetInstance = o->pst_Extended->pst_Ai;
            benchmark::DoNotOptimize(routine());
        }
    state.SetItemsProcessed(state.iterations() * NbObjects);
}
BENCHMARK(BM_PlainLoop1000Calls);
} // namespace

BENCHMARK_MAIN();
