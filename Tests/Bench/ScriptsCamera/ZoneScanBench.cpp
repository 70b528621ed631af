// The CAM_Manager's zone-mode state with 300 registered zones, none
// of which holds the followed actor, against the reference: a plain loop
// doing the same 300 bounding-volume tests between the zones and the actor.
// The ratio of the two is the cost of the scan around its volume tests.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "CamManagerProcs.h"
#include "CamManagerVars.h"
#include "CameraKeys.h"
#include "CameraVars.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "SCRkeys.h"
#include "CameraBenchWorld.h"
#include "ScriptBench.h"
#include "base/memory/Allocator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int NbZones = 300;

constexpr SCR_tdst_Var Zone_Vars[] = {
    {"mi_DetectShape", 28, SCR_C_Int},
    {"mi_ZoneType", 436, SCR_C_Int, 1, 0, 2},
};

void GiveBox(OBJ_tdst_GameObject* o, MATH_tdst_Vector at, float half)
{
    OBJ_pst_GetGlobalMatrix(o)->st_T = at;
    o->pst_BV = static_cast<OBJ_tdst_BV*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(OBJ_tdst_BV)));
    *o->pst_BV = OBJ_tdst_BV{};
    o->pst_BV->st_Min = {-half, -half, -half};
    o->pst_BV->st_Max = {half, half, half};
}

struct World : cambench::KeyedWorld
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* camera = nullptr;
    OBJ_tdst_GameObject* manager = nullptr;
    OBJ_tdst_GameObject* actor = nullptr;
    std::vector<OBJ_tdst_GameObject*> zones;

    World()
    {
        LOA_Init();
        const SCR_tdst_KeyList list = Camera_KeyList();
        SCR_InstallAtStartUp(&list, 1);
        bench = std::make_unique<fix::ScriptBench>();
        actor = Keyed(0x0d100000u, bench->Plain(0x0d100000u));
        GiveBox(actor, {0, 0, 0}, 0.5f);
        AI_AISetMainActor(actor, 0);
        camera = Keyed(Camera_C_Object, bench->Object(Camera_C_Object, Camera_Vars));
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(camera), Camera_Var("mi_RequestedMode")) = 1;
        manager = Keyed(Camera_C_ManagerObject, bench->Object(Camera_C_ManagerObject, CamManager_Vars));
        char* v = fix::ScriptBench::Vars(manager);
        *SCR_pVar<int32_t>(v, CamManager_Var("mi_Mode")) = 1;
        *SCR_pVar<int32_t>(v, CamManager_Var("mi_RequestedMode")) = 1;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, CamManager_Var("mo_Camera")) = camera;
        for (int i = 0; i < NbZones; i++)
        {
            const uint32_t key = 0x0d000000u + static_cast<uint32_t>(i);
            OBJ_tdst_GameObject* zone = Keyed(key, bench->Object(key, Zone_Vars));
            // A row of boxes beside the actor, none reaching it.
            GiveBox(zone, {3.0f + 2.0f * static_cast<float>(i), 0, 0}, 0.9f);
            fn_AddZone(manager, zone);
            zones.push_back(zone);
        }
        world = bench->World();
        mainActor = actor;
    }
};

World& Shared()
{
    static World w;
    w.MakeCurrent();
    return w;
}

// The zone-mode state run as its track runs it, in the manager's context.
void BM_ZoneModeScan300Zones(benchmark::State& state)
{
    World& w = Shared();
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(Camera_C_Key_CAM_Manager_ZoneMode);
    AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = w.manager;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(w.manager);
    for (auto _ : state)
        benchmark::DoNotOptimize(routine());
    state.SetItemsProcessed(state.iterations() * NbZones);
}
BENCHMARK(BM_ZoneModeScan300Zones);
// A fixed count for instruction counts (callgrind, each case filtered alone).
BENCHMARK(BM_ZoneModeScan300Zones)->Iterations(1000);

// Reference: the same zones tested against the same actor, one call each.
void BM_PlainLoop300VolumeTests(benchmark::State& state)
{
    World& w = Shared();
    for (auto _ : state)
    {
        int32_t hits = 0;
        for (OBJ_tdst_GameObject* zone : w.zones)
            hits += AI_COLObjectsIntersect(zone, w.actor);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * NbZones);
}
BENCHMARK(BM_PlainLoop300VolumeTests);
BENCHMARK(BM_PlainLoop300VolumeTests)->Iterations(1000);
} // namespace

BENCHMARK_MAIN();
