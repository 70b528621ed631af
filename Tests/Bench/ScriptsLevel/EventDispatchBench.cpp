// 100 event objects, each sent one on or off message per frame and running
// its message routine through the event-script engine, against the
// reference: the same sends and box reads with a hand-written handler that
// sets the same bits. The ratio is the engine's cost around the bits.
#include "AIcontext.h"
#include "AIfunctions_msg.h"
#include "AIlog.h"
#include "EventScript.h"
#include "LOAdefs.h"
#include "SCRguard.h"
#include "SCRkeys.h"
#include "ScriptBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int NbObjects = 100;
constexpr int32_t Base = 4200;

constexpr SCR_tdst_Var Area_Vars[] = {
    {"mi_RunBits", 0, SCR_C_Int},       {"mi_OnBits", 4, SCR_C_Int},
    {"mi_DoneBits", 8, SCR_C_Int},      {"mk_owner", 12, SCR_C_Int, 1, 0, 0xFFFFFFFF},
    {"mo_Companion", 16, SCR_C_Object},
};

LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScriptBench";
    l.i_Base = Base;
    l.i_OnCount = 30;
    l.i_RunCount = 10;
    l.st_On = {4};
    l.st_Done = {8};
    l.st_Run = {0};
    l.ul_Owner = 12;
    l.ul_Companion = 16;
    return l;
}
const LEV_tdst_EventLayout Layout = MakeLayout();
const LEV_tdst_OnOffBodies Bodies[30] = {};
const LEV_tdst_EventScript Script = {&Layout, Bodies, nullptr};

struct World
{
    std::unique_ptr<fix::ScriptBench> bench;
    std::vector<OBJ_tdst_GameObject*> objects;

    World()
    {
        LOA_Init();
        bench = std::make_unique<fix::ScriptBench>();
        for (int i = 0; i < NbObjects; i++)
            objects.push_back(bench->Object(0x0d200000u + static_cast<uint32_t>(i), Area_Vars));
        // The running game has no script trace: the bench's recorder would
        // time the recording of the trace lines, not the dispatch.
        AI_gpfv_ScriptLogHook = nullptr;
    }
};

World& TheWorld()
{
    static World w;
    return w;
}

// Frame f switches event (f mod 30) of every object on, or off every other frame.
int32_t MessageId(int64_t frame)
{
    return (frame / 30) % 2 == 0 ? C_Msg_EventOn.i_Id : C_Msg_EventOff.i_Id;
}

// Each frame sends every object its message and runs the handler on it in
// the object's script context.
template <class Handler> void Frames(benchmark::State& state, Handler handle)
{
    World& w = TheWorld();
    int64_t frame = 0;
    for (auto _ : state)
    {
        for (OBJ_tdst_GameObject* o : w.objects)
        {
            AI_MSGSendTypeIdParam(o, 2, MessageId(frame), Base + static_cast<int32_t>(frame % 30));
            SCR_tdst_ProcGuard guard(o);
            handle(o, guard.Vars());
        }
        frame++;
    }
}

void Engine(benchmark::State& state)
{
    Frames(state, [](OBJ_tdst_GameObject*, char*) { benchmark::DoNotOptimize(LEV_i_EventMessages(Script)); });
}

void PlainLoop(benchmark::State& state)
{
    Frames(state,
           [](OBJ_tdst_GameObject* o, char* v)
           {
               while (AI_MSGGetCount(o) > 0)
               {
                   const AI_tdst_Message m = *AI_MSGPop(o);
                   const int32_t n = m.i_Param - Base;
                   if (m.i_Type != 2 || n < 0 || n >= 30)
                       continue;
                   uint32_t* on = reinterpret_cast<uint32_t*>(v + 4);
                   uint32_t* done = reinterpret_cast<uint32_t*>(v + 8);
                   if (m.i_Id == C_Msg_EventOn.i_Id)
                   {
                       *on |= 1u << n;
                       *done |= 1u << n;
                   }
                   else if (m.i_Id == C_Msg_EventOff.i_Id)
                       *on &= ~(1u << n);
               }
               benchmark::DoNotOptimize(v);
           });
}
} // namespace

BENCHMARK(PlainLoop);
BENCHMARK(Engine);
BENCHMARK_MAIN();
