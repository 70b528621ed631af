// The zone-mode scan of the CAM_Manager over 300 registered zones, none of
// which holds the followed actor, against the reference: a plain loop doing
// the same 300 volume tests of the actor against the zones. The ratio is the
// cost of the scan's own bookkeeping.
#include "AIcontext.h"
#include "AIfunctions_col.h"
#include "CamManagerProcs.h"
#include "CamManagerVars.h"
#include "CameraVars.h"
#include "CameraZoneVars.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "ScriptBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Stand-ins of the manager procedures the camera library names; the scan
// calls none of them while no zone holds the actor.
void fn_AddZone(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
void fn_RemoveZone(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
void fn_SetSelectedZone(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
void fno_GetFirstFreecamZone(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out)
{
    *out = nullptr;
}
void fn_ForceZone(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, int32_t) {}
void fn_LeaveForcedZone(OBJ_tdst_GameObject*, int32_t) {}
void fn_OnZoneOn(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, int32_t) {}
void fn_OnZoneOff(OBJ_tdst_GameObject*, int32_t) {}
void fn_StartScriptedPathMode(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
void fni_GetPathExitMode(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = 0;
}

namespace
{
constexpr int NbZones = CamManager_C_MaxZones;

void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at)
{
    OBJ_pst_GetGlobalMatrix(o)->st_T = at;
    o->pst_BV->st_Min = o->pst_BV->st_RefMin = {-1, -1, -1};
    o->pst_BV->st_Max = o->pst_BV->st_RefMax = {1, 1, 1};
}

struct World
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* manager = nullptr;
    OBJ_tdst_GameObject* actor = nullptr;
    std::vector<OBJ_tdst_GameObject*> zones;

    World()
    {
        LOA_Init();
        bench = std::make_unique<fix::ScriptBench>();
        manager = bench->Object(Camera_C_ManagerObject, CamManager_Vars);
        OBJ_tdst_GameObject* camera = bench->Object(Camera_C_Object, Camera_Vars);
        actor = bench->Plain(0x0d0000ff);
        Place(actor, {0, 0, -50});
        char* m = fix::ScriptBench::Vars(manager);
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(m, CamManager_Var("mo_CurrentActor")) = actor;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(m, CamManager_Var("mo_Camera")) = camera;
        for (int i = 0; i < NbZones; i++)
        {
            OBJ_tdst_GameObject* zone = bench->Object(0x0d001000u + static_cast<uint32_t>(i), CameraZone_Vars);
            Place(zone, {static_cast<float>(3 * (i % 20)), static_cast<float>(3 * (i / 20)), 0});
            zones.push_back(zone);
            *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(m, CamManager_Var("mk_Zones"), static_cast<uint32_t>(i)) = zone;
        }
        *SCR_pVar<int32_t>(m, CamManager_Var("mi_ZoneCount")) = NbZones;
    }
};

World& Shared()
{
    static World w;
    return w;
}

void BM_ZoneScan300Zones(benchmark::State& state)
{
    World& w = Shared();
    for (auto _ : state)
        fn_ScanZones(w.manager, 0);
    state.SetItemsProcessed(state.iterations() * NbZones);
}
BENCHMARK(BM_ZoneScan300Zones);

// Reference: the same volume tests in a plain loop.
void BM_PlainLoop300VolumeTests(benchmark::State& state)
{
    World& w = Shared();
    for (auto _ : state)
    {
        int32_t inside = 0;
        for (OBJ_tdst_GameObject* zone : w.zones)
            inside += AI_COLObjectsIntersect(w.actor, zone);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * NbZones);
}
BENCHMARK(BM_PlainLoop300VolumeTests);
} // namespace

BENCHMARK_MAIN();
