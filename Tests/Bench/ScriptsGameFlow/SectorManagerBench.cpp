// The sector manager's test over 75 sectors and 5 actors, every actor
// outside every sector (each sector tests all five), against the
// reference: a plain loop doing the same bounding-volume tests and keeping
// the same inside flags. The ratio is the cost of the manager's own steps.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIhook.h"
#include "AIlog.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "SCRkeys.h"
#include "ScriptBench.h"
#include "SectorKeys.h"
#include "SectorManagerVars.h"
#include "SectorVars.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t NbSectors = 75;
constexpr uint32_t NbActors = 5;

// Both benchmarks share this one set of objects, so they time the same layout.
struct World
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* manager = nullptr;
    std::vector<OBJ_tdst_GameObject*> sectors;
    std::vector<OBJ_tdst_GameObject*> actors;
    // Instances whose model pointer was replaced, each with the model it had before; the
    // destructor puts these back.
    std::vector<std::pair<AI_tdst_Instance*, AI_tdst_Model*>> ownModels;
    int32_t inside[NbSectors] = {};

    World()
    {
        LOA_Init();
        const SCR_tdst_KeyList list = Sector_KeyList();
        SCR_InstallAtStartUp(&list, 1);
        bench = std::make_unique<fix::ScriptBench>();
        // As in the program: the script log and the built-ins report to nobody.
        AI_gpfv_ScriptLogHook = nullptr;
        AI_gpfv_BuiltinHook = nullptr;
        manager = bench->Object(GameFlow_C_SectorManagerKey, SectorManager_Vars);
        AI_tdst_Model* model = nullptr;
        for (uint32_t i = 0; i < NbSectors; i++)
        {
            OBJ_tdst_GameObject* s = bench->Object(0, Sector_Vars);
            s->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
            s->pst_BV->st_Min = {-1, -1, -1};
            s->pst_BV->st_Max = {1, 1, 1};
            // Boxes reach 1 either side of centres 3 apart, so neighbours leave a gap of 1: sector
            // 0 spans x from -1 to 1, sector 1 from 2 to 4.
            OBJ_pst_GetGlobalMatrix(s)->st_T = {3.0f * static_cast<float>(i), 0, 0};
            AI_tdst_Instance* in = fix::ScriptBench::Instance(s);
            // The first sector's model is registered under Sector_C_Model and becomes the model of
            // all 75. The other 74 instances have their own model saved before the pointer is
            // overwritten.
            if (!model)
            {
                model = in->pst_Model;
                LOA_AddAddress(Sector_C_Model, host::Addr32(model));
            }
            else
            {
                ownModels.emplace_back(in, in->pst_Model.Get());
                in->pst_Model = model;
            }
            fn_AddSectorZone(manager, s);
            sectors.push_back(s);
        }
        for (uint32_t i = 0; i < NbActors; i++)
        {
            OBJ_tdst_GameObject* a = bench->Object(0, Hero_Vars);
            a->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
            // Each actor stands in x midway between two sectors and at y = 5, beyond the boxes'
            // upper limit of 1. Actor 0 is at x = 1.5, between sector 0's edge at 1 and sector 1's
            // at 2.
            OBJ_pst_GetGlobalMatrix(a)->st_T = {1.5f + 3.0f * static_cast<float>(i), 5, 0};
            fn_AddSectorActor(manager, a);
            actors.push_back(a);
        }
        AI_AISetMainActor(actors[0], 0);
        AI_AISetMainActor(actors[1], 1);
    }
    ~World()
    {
        // A destructor's body runs before the members are destroyed, so bench still exists while
        // the instances get their own models back.
        for (auto& [instance, model] : ownModels)
            instance->pst_Model = model;
        AI_AIClearMainActor(0);
        AI_AIClearMainActor(1);
    }
};

World& Shared()
{
    // Built on the first call, by whichever benchmark runs first, and kept until the program
    // exits.
    static World w;
    return w;
}

void BM_SectorManagerTest75Sectors5Actors(benchmark::State& state)
{
    World& w = Shared();
    // The lookup and the context are done once, outside the timed loop, so an iteration is just
    // the routine call.
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(Sector_C_Key_SectorManager_Test);
    AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = w.manager;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(w.manager);
    for (auto _ : state)
        benchmark::DoNotOptimize(routine());
    // Counts 75 * 5 = 375 sector-actor pairs per iteration, as the reference does, so the two
    // rates compare directly.
    state.SetItemsProcessed(state.iterations() * NbSectors * NbActors);
}
BENCHMARK(BM_SectorManagerTest75Sectors5Actors);

// Reference: the same volume tests over the same objects, keeping the flags.
void BM_PlainLoop75x5VolumeTests(benchmark::State& state)
{
    World& w = Shared();
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < NbSectors; i++)
        {
            bool found = false;
            for (OBJ_tdst_GameObject* a : w.actors)
                if (AI_COLBVContainsObject(w.sectors[i], a))
                {
                    found = true;
                    // The first actor inside settles the sector; with this layout none is, so all
                    // five are tested.
                    break;
                }
            w.inside[i] = found ? 1 : 0;
        }
        // Makes the compiler treat the flags as used, so their writes stay in the timed work.
        benchmark::DoNotOptimize(w.inside);
    }
    state.SetItemsProcessed(state.iterations() * NbSectors * NbActors);
}
BENCHMARK(BM_PlainLoop75x5VolumeTests);
} // namespace

BENCHMARK_MAIN();
