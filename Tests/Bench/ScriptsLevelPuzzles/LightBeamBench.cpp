// Fourteen carriers in a staircase, each a box with the mirror material:
// the source's beam runs along +X to carrier 1, whose mirror sends it
// along +Y to carrier 2, and so on, every carrier lit and casting each
// frame. The puzzle's frame (its main routine in the puzzle's script
// context) against the reference: a plain loop of the same fourteen ray
// casts, hit points and reflections. The ratio is the puzzle's cost around
// the casts.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIlog.h"
#include "COLbroadphase.h"
#include "COLinit.h"
#include "COLstruct.h"
#include "GEOcollision.h"
#include "LOAdefs.h"
#include "Puzzles/LightBeamPuzzle.h"
#include "OBJgameobject.h"
#include "LevelKeys.h"
#include "SCRguard.h"
#include "SCRkeys.h"
#include "ScriptBench.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int NbCarriers = Beam_C_Carriers;
constexpr float Spacing = 3.0f, Half = 0.5f, Pi = 3.14159265f;
constexpr uint32_t MirrorMaterial = 1;
constexpr uint32_t CarrierIdentity = 0x1000 | 0x2000 | 0x100;

template <class T> T* HeapNew(uint32_t count = 1)
{
    auto* p = static_cast<T*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), count * sizeof(T)));
    for (uint32_t i = 0; i < count; i++)
        p[i] = T{};
    return p;
}

// Carrier i: along +X from the even ones, along +Y from the odd ones.
MATH_tdst_Vector CarrierAt(int i)
{
    return {Spacing * static_cast<float>((i + 1) / 2), Spacing * static_cast<float>(i / 2), 0.0f};
}
MATH_tdst_Vector BeamOut(int i)
{
    return i % 2 == 0 ? MATH_tdst_Vector{1, 0, 0} : MATH_tdst_Vector{0, 1, 0};
}

// A box of the mirror material round the carrier's origin, in the broad
// phase of the world.
void GiveBox(WOR_tdst_World* world, OBJ_tdst_GameObject* o, COL_tdst_GameMaterialTable* table)
{
    static std::array<MATH_tdst_Vector, 8> points;
    static const std::array<uint16_t, 36> triangles = {0, 1, 4, 4, 1, 5, 1, 3, 5, 5, 3, 7, 3, 2, 7, 7, 2, 6,
                                                       2, 0, 6, 6, 0, 4, 4, 5, 6, 6, 5, 7, 0, 2, 1, 1, 2, 3};
    for (int c = 0; c < 8; c++)
        points[c] = {c & 1 ? Half : -Half, c & 2 ? Half : -Half, c & 4 ? Half : -Half};
    GEO_tdst_CollisionElement element = {12, MirrorMaterial, triangles.data(), 3};
    GEO_tdst_CollisionSource source = {8, points.data(), 1, &element};
    auto* cob = HeapNew<COL_tdst_Cob>();
    COL_SetMeshCobFromSource(cob, &source, nullptr);
    COL_Mesh_ComputeNeighbours(cob);
    if (COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob))
        for (uint32_t e = 0; e < mesh->ul_NbElements; e++)
            mesh->pst_Elements.Get()[e].ul_MaterialId = MirrorMaterial;
    cob->pst_MaterialTable = table;
    COL_tdst_ColMap* map = COL_AllocColMap(o);
    map->uc_NbCobs = 1;
    map->uc_ActiveMask = 0xFF;
    map->ppst_Cobs = HeapNew<Ptr32<COL_tdst_Cob>>();
    map->ppst_Cobs.Get()[0] = cob;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Present | OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Detection;
    // The bounding volume is in the object's axes.
    o->pst_BV->st_Min = o->pst_BV->st_RefMin = {-Half, -Half, -Half};
    o->pst_BV->st_Max = o->pst_BV->st_RefMax = {Half, Half, Half};
    COL_BroadPhase_Add(world->pst_BroadPhase, o);
}

struct World
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* puzzle = nullptr;
    OBJ_tdst_GameObject* hero = nullptr;
    std::vector<OBJ_tdst_GameObject*> carriers;
    std::vector<MATH_tdst_Vector> starts;

    World()
    {
        LOA_Init();
        const SCR_tdst_KeyList lists[] = {Level_KeyList()};
        SCR_b_InstallKeyLists(lists, 1);
        bench = std::make_unique<fix::ScriptBench>();
        WOR_tdst_World* world = WOR_gpst_CurrentWorld;
        auto* table = HeapNew<COL_tdst_GameMaterialTable>();
        table->ul_NbMaterials = 1;
        table->pul_Ids = HeapNew<uint32_t>();
        table->pul_Ids.Get()[0] = MirrorMaterial;
        table->pst_Materials = HeapNew<COL_tdst_GameMaterial>();
        table->pst_Materials.Get()[0].ul_Flags = Beam_C_MirrorFace;
        hero = bench->Plain(0x0d300001);
        OBJ_pst_GetGlobalMatrix(hero)->st_T = {-50, -50, 0};
        AI_AISetMainActor(hero, 0);
        puzzle = bench->Object(0x0d300000, LightBeam_Vars);
        char* v = fix::ScriptBench::Vars(puzzle);
        for (int i = 0; i < NbCarriers; i++)
        {
            OBJ_tdst_GameObject* o = OBJ_GameObject_Create(CarrierIdentity);
            o->pst_World = world;
            OBJ_pst_GetGlobalMatrix(o)->st_T = CarrierAt(i);
            WOR_AddObjectToTables(world, o, o->ul_IdentityFlags);
            GiveBox(world, o, table);
            carriers.push_back(o);
            const uint32_t u = static_cast<uint32_t>(i);
            *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, BeamVar("mo_Carrier"), u) = o;
            // Sight -Y turned about Z: the source aims +X; the odd ones
            // face back down -X and +Y, the even ones down -Y and +X.
            const float angle = i == 0 ? Pi / 2 : i % 2 ? -3 * Pi / 4 : Pi / 4;
            *SCR_pVar<float>(v, BeamVar("mf_AimAngle"), u) = angle;
            // The beam leaves from just outside the box, on its way out.
            const MATH_tdst_Vector out = BeamOut(i);
            *SCR_pVar<MATH_tdst_Vector>(v, BeamVar("mv_StartOffset"), u) = {out.x * 0.6f, out.y * 0.6f, 0.0f};
            const MATH_tdst_Vector at = CarrierAt(i);
            starts.push_back({at.x + out.x * 0.6f, at.y + out.y * 0.6f, 0.0f});
        }
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, BeamVar("mo_Source")) = carriers[0];
        *SCR_pVar<float>(v, BeamVar("mf_BeamWidth")) = 0.1f;
        Run(Level_C_Key_LightBeam_Init);
        for (int f = 0; f < NbCarriers + 1; f++)
            Run(Level_C_Key_LightBeam_Main);
        // The running game has no script trace.
        AI_gpfv_ScriptLogHook = nullptr;
    }
    void Run(uint32_t key)
    {
        SCR_tdst_ProcGuard guard(puzzle);
        AI_pfni_FindCompiledScript(key)();
    }
    int Lit()
    {
        int n = 0;
        char* v = fix::ScriptBench::Vars(puzzle);
        for (uint32_t i = 0; i < NbCarriers; i++)
            n += *SCR_pVar<int32_t>(v, BeamVar("mi_Lit"), i);
        return n;
    }
};

World& TheWorld()
{
    static World w;
    return w;
}

void BM_LightBeamFrame(benchmark::State& state)
{
    World& w = TheWorld();
    if (w.Lit() != NbCarriers)
    {
        state.SkipWithError("not every carrier is lit: the staircase is broken");
        return;
    }
    SCR_tdst_ProcGuard guard(w.puzzle);
    const auto main = AI_pfni_FindCompiledScript(Level_C_Key_LightBeam_Main);
    for (auto _ : state)
        benchmark::DoNotOptimize(main());
    state.counters["lit"] = w.Lit();
}

// The same casts from the same starts, each hit point taken and the
// direction reflected about the next carrier's aim.
void BM_PlainCasts(benchmark::State& state)
{
    World& w = TheWorld();
    std::vector<MATH_tdst_Vector> aims;
    for (int i = 0; i < NbCarriers; i++)
    {
        const MATH_tdst_Vector out = BeamOut(i);
        aims.push_back(out);
    }
    int hits = 0;
    for (auto _ : state)
    {
        MATH_tdst_Vector d = aims[0];
        for (int i = 0; i < NbCarriers; i++)
        {
            MATH_tdst_Vector from = w.starts[static_cast<size_t>(i)], along = d;
            OBJ_tdst_GameObject* hit = AI_COLRayCast(w.hero, &from, &along, Beam_C_CastLength, -1, 0, 0, 1);
            MATH_tdst_Vector point;
            AI_COLGetRayHitPoint(w.hero, &point);
            hits += hit != nullptr;
            // Reflected about the normal that turns the beam onto the next
            // leg of the staircase.
            const MATH_tdst_Vector next = BeamOut(i + 1);
            MATH_tdst_Vector n = {next.x - d.x, next.y - d.y, next.z - d.z};
            const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            n = {n.x / l, n.y / l, n.z / l};
            const float k = 2.0f * (d.x * n.x + d.y * n.y + d.z * n.z);
            d = {d.x - k * n.x, d.y - k * n.y, d.z - k * n.z};
            benchmark::DoNotOptimize(point);
        }
    }
    state.counters["hits/frame"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK(BM_LightBeamFrame);
BENCHMARK(BM_PlainCasts);
BENCHMARK_MAIN();
