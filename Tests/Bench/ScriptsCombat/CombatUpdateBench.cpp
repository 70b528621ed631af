// Combat_Manager_Update in a fight: 20 registered attackers, the hero and
// the companion as main actors with five held slots each. The reference is
// a plain loop over the same lists doing the per-frame checks the routine
// makes: the ring turned, its rays cast, each slot holder's claim tested for
// age. The attackers are SornMen engaged with the hero, standing on a grid,
// as a level's are: the routine walks them twice a frame (each SornMan's
// grid cell given back, then marked again), and the reference makes the same
// cell writes from their variables. The ratio is the cost of the routine
// around that work. The fight stands on a ground of the collision benches' size, as
// a level's fight does: a ray cast into an empty world costs next to nothing
// and would leave the routine's bookkeeping measured against no work.
//
// The routine runs as the game runs it: from its track's function (its
// level references resolved once per world load), with no script log and
// no recorder of built-in calls (the bench's recorders would keep every
// line and call and grow with the iterations).
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIhook.h"
#include "AIlog.h"
#include "AImain.h"
#include "AIobject.h"
#include "AItime.h"
#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "CombatKeys.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "ColBenchWorld.h"
#include "EnemyModels.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "SCRguard.h"
#include "SCRkeys.h"
#include "SCRresolve.h"
#include "BenchGrid.h"
#include "AIfunctions_grid.h"
#include "ScriptBench.h"
#include "SornManActs.h"
#include "SornManVars.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr int NbAttackers = 20;

// A grid of 128 x 128 free cells of a metre from the origin, under the
// fight: the SornMen mark the cells they stand on.
void GiveGrid()
{
    constexpr int Edge = 16, Blocks = 8;
    std::vector<std::vector<fix::GridRun>> records(Blocks * Blocks,
                                                   fix::EncodeGridBlock(std::vector<uint8_t>(Edge * Edge, 0)));
    fix::GridFile file;
    file.BlocksX = file.BlocksY = file.WindowWidth = file.WindowHeight = Blocks;
    file.Edge = Edge;
    const fix::GridCellData data = fix::WriteCellData(records);
    file.BlockTable = data.Offsets;
    if (!benchgrid::Install(file, data))
        std::abort();
}

template <class T> T& SornManVar(OBJ_tdst_GameObject* o, const char* name)
{
    return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(SornMan_Vars, name));
}

struct World
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* manager = nullptr;
    std::vector<OBJ_tdst_GameObject*> attackers;
    // The SornMan's model, one for every SornMan of the program.
    AI_tdst_Model* sornMan = nullptr;
    // Each SornMan's own model, given back before the bench frees them.
    std::vector<std::pair<AI_tdst_Instance*, AI_tdst_Model*>> ownModels;

    // A SornMan of the shared model.
    OBJ_tdst_GameObject* SornMan(uint32_t key)
    {
        OBJ_tdst_GameObject* a = bench->Object(key, SornMan_Vars);
        AI_tdst_Instance* in = fix::ScriptBench::Instance(a);
        if (!sornMan)
            sornMan = in->pst_Model;
        ownModels.emplace_back(in, in->pst_Model);
        in->pst_Model = sornMan;
        return a;
    }
    ~World()
    {
        for (auto& [in, model] : ownModels)
            in->pst_Model = model;
    }

    World()
    {
        LOA_Init();
        // Both families' routines at once, as the game installs them: a
        // second install replaces the table, and whichever case ran first
        // would leave the other's routines unfound.
        const SCR_tdst_KeyList lists[] = {Combat_KeyList(), Actor_KeyList()};
        SCR_InstallAtStartUp(lists, 2);
        bench = std::make_unique<fix::ScriptBench>();
        AI_gpfv_ScriptLogHook = nullptr;
        // The fight stands on ground, as a level's does: the slots' downward
        // rays hit it, the outward ones pass over it.
        OBJ_tdst_GameObject* ground = OBJ_GameObject_Create(colbench::GroundIdentity);
        ground->pst_World = bench->World();
        WOR_AddObjectToTables(bench->World(), ground, ground->ul_IdentityFlags);
        colbench::GiveGround(bench->World(), ground);
        AI_gpfv_BuiltinHook = nullptr;
        manager = bench->Object(Combat_C_ManagerKey, Combat_Vars);
        char* v = fix::ScriptBench::Vars(manager);
        for (int32_t i = 0; i < 2; i++)
        {
            OBJ_tdst_GameObject* main = bench->Plain(0x0d200000u + static_cast<uint32_t>(i));
            const MATH_tdst_Vector at{60.0f + 8.0f * static_cast<float>(i), 100.0f, 0.6f};
            AI_OBJSetPos(main, &at);
            AI_AISetMainActor(main, i);
            fn_RegisterCombatActor(manager, main, Combat_C_KindTarget);
            *SCR_pVar<float>(v, Combat_Var("mf_LayoutRadius"), static_cast<uint32_t>(i)) = 3.0f;
            *SCR_pVar<float>(v, Combat_Var("mf_LayoutSpin"), static_cast<uint32_t>(i)) = 0.1f;
        }
        *SCR_pVar<float>(v, Combat_Var("mf_RingRadius")) = 2.0f;
        *SCR_pVar<float>(v, Combat_Var("mf_RingDepth")) = 1.0f;
        *SCR_pVar<int32_t>(v, Combat_Var("mi_WaveSize")) = Combat_C_SlotsPerRing;
        *SCR_pVar<int32_t>(v, Combat_Var("mi_EngagedCount")) = NbAttackers;
        GiveGrid();
        OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
        for (int i = 0; i < NbAttackers; i++)
        {
            OBJ_tdst_GameObject* a = SornMan(0x0d100000u + static_cast<uint32_t>(i));
            const MATH_tdst_Vector p{60.0f + static_cast<float>(i), 104.0f, 0.6f};
            AI_OBJSetPos(a, &p);
            SornManVar<Ptr32<OBJ_tdst_GameObject>>(a, "mo_Self") = a;
            SornManVar<MATH_tdst_Vector>(a, "mv_Position") = p;
            SornManVar<Ptr32<OBJ_tdst_GameObject>>(a, "mo_Target") = hero;
            SornManVar<int32_t>(a, "mi_Engaged") = 1;
            SornManVar<int32_t>(a, "mi_Presence") = 2;
            SornManVar<int32_t>(a, "mb_UseGrid") = 1;
            fn_UpdateOwnGridCell(a);
            if (!SornManVar<int32_t>(a, "mb_CellMarked"))
                std::abort();
            fn_RegisterCombatActor(manager, a, Combat_C_KindAttacker);
            if (i < 2 * Combat_C_SlotsPerRing)
            {
                // Claims renewed far ahead: the rings stay full every frame.
                *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, Combat_Var("mo_Attacker"), static_cast<uint32_t>(i)) = a;
                *SCR_pVar<float>(v, Combat_Var("mt_SlotTime"), static_cast<uint32_t>(i)) = 1e9f;
            }
            attackers.push_back(a);
        }
        LOA_AddAddress(Enemy_C_ModelSornMan, host::Addr32(sornMan));
        AI_gul_WorldLoadCounter++;
    }
};

World& Shared()
{
    static World w;
    return w;
}

void BM_CombatManagerUpdate20Attackers(benchmark::State& state)
{
    World& w = Shared();
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(Combat_C_Key_Combat_Manager_Update);
    AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = w.manager;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(w.manager);
    AI_gpst_CurrentFunction = AI_pst_FunctionOfKey(Combat_C_Key_Combat_Manager_Update);
    // Each frame of the game counts one on the AI's frame counter (the
    // every-5 and every-11 frame steps follow it); so does each turn here.
    for (auto _ : state)
    {
        AI_gub_FrameCounter++;
        benchmark::DoNotOptimize(routine());
    }
    state.SetItemsProcessed(state.iterations() * NbAttackers);
}
BENCHMARK(BM_CombatManagerUpdate20Attackers);
// A fixed count of frames (whole 16-frame ray cycles and fifth frames) for
// instruction counts (callgrind, each case filtered alone).
BENCHMARK(BM_CombatManagerUpdate20Attackers)->Iterations(3200);

// The attackers' grid cells plainly, from their variables: given back (the
// cost the cell had) or marked (as a SornMan marks it, 32).
void MarkCells(World& w, bool mark)
{
    char* v = fix::ScriptBench::Vars(w.manager);
    const SCR_tdst_Var &list = Combat_Var("mo_AttackerList"), &marked = SCR_Var(SornMan_Vars, "mb_CellMarked"),
                       &useGrid = SCR_Var(SornMan_Vars, "mb_UseGrid"), &cell = SCR_Var(SornMan_Vars, "mv_MarkedCell"),
                       &cost = SCR_Var(SornMan_Vars, "mi_MarkedCellCost");
    for (uint32_t i = 0; i < Combat_C_MaxAttackers; i++)
    {
        OBJ_tdst_GameObject* a = AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, list, i));
        if (!a || !AI_AIHasModel(a, w.sornMan))
            continue;
        char* av = fix::ScriptBench::Vars(a);
        if (*SCR_pVar<int32_t>(av, useGrid) && *SCR_pVar<int32_t>(av, marked) && AI_GRIDGetGridCount(a) > 0)
            AI_GRIDSetCellValue(a, SCR_pVar<MATH_tdst_Vector>(av, cell), mark ? 32 : *SCR_pVar<int32_t>(av, cost));
    }
}

// Reference: the frame's work done plainly over the same lists. For each
// main actor the ring turned on, its slot directions and sector middles, the
// slot rays cast on their turn of the 16-frame cycle (with the main actor's
// zones marked busy), each slot holder resolved and its claim tested for
// age; the attack timers tested; the frame counter advanced.
void BM_PlainLoopOverTheLists(benchmark::State& state)
{
    World& w = Shared();
    char* v = fix::ScriptBench::Vars(w.manager);
    // The variables, looked up once.
    const SCR_tdst_Var &mains = Combat_Var("mo_MainActor"), &phases = Combat_Var("mf_LayoutPhase"),
                       &spins = Combat_Var("mf_LayoutSpin"), &directions = Combat_Var("mv_SlotDirection"),
                       &hits = Combat_Var("mo_SlotRayHit"), &holders = Combat_Var("mo_Attacker"), &times = Combat_Var("mt_SlotTime"),
                       &tokens = Combat_Var("mf_AttackTokenTimes"), &duration = Combat_Var("mf_AttackTokenDuration");
    auto obj = [v](const SCR_tdst_Var& var, uint32_t i = 0) -> Ptr32<OBJ_tdst_GameObject>& {
        return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, var, i);
    };
    auto real = [v](const SCR_tdst_Var& var, uint32_t i = 0) -> float& { return *SCR_pVar<float>(v, var, i); };
    int32_t& cycle = *SCR_pVar<int32_t>(v, Combat_Var("mi_FrameCount16"));
    const SCR_tdst_Var& mainCost = Combat_Var("mi_MainCellCost");
    constexpr float TwoPi = 6.283185f;
    const float reach = real(Combat_Var("mf_RingDepth")) / 4.0f + real(Combat_Var("mf_RingRadius"));
    const float halfSector = TwoPi / (2.0f * Combat_C_SlotsPerRing);
    const MATH_tdst_Vector half{std::cos(halfSector), std::sin(halfSector), 0.0f};
    auto turned = [](const MATH_tdst_Vector& d, const MATH_tdst_Vector& t) {
        return MATH_tdst_Vector{d.x * t.x - d.y * t.y, d.x * t.y + d.y * t.x, 0.0f};
    };
    for (auto _ : state)
    {
        // The lists are read afresh each time, as the routine reads them;
        // the frame counted as the routine's bench counts it.
        benchmark::ClobberMemory();
        AI_gub_FrameCounter++;
        int32_t active = 0;
        const float dt = AI_TIMEGetObjectFrameTime();
        // Each SornMan attacker's cell given back, the rings laid out, then
        // the cells marked again.
        MarkCells(w, false);
        for (int32_t m = 0; m < Combat_C_MainActors; m++)
        {
            OBJ_tdst_GameObject* main = AI_ActorCodeToObject(obj(mains, static_cast<uint32_t>(m)));
            if (!main || !(AI_OBJGetStatusFlags(main) & 0x40000))
                continue;
            // Every fifth frame the main actor's cell is found and its cost
            // read (he stands still: his mark stays).
            if (AI_AIEvery5Frames(w.manager))
            {
                MATH_tdst_Vector at{}, cell{};
                AI_OBJGetPos(main, &at);
                if (AI_GRIDIsOnGrid(w.manager, &at))
                {
                    AI_GRIDSnapToCellCenter(w.manager, &at, &cell);
                    *SCR_pVar<int32_t>(v, mainCost, static_cast<uint32_t>(m)) = AI_GRIDGetCellCost(w.manager, &cell);
                }
            }
            float& phase = real(phases, static_cast<uint32_t>(m));
            phase = std::fmod(phase + real(spins, static_cast<uint32_t>(m)) * TwoPi * dt, TwoPi);
            MATH_tdst_Vector centre{};
            AI_OBJGetPos(main, &centre);
            centre.z += 1.0f;
            MATH_tdst_Vector d{std::cos(phase), std::sin(phase), 0.0f};
            for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
            {
                const uint32_t e = Combat_ul_Slot(j, m);
                *SCR_pVar<MATH_tdst_Vector>(v, directions, e) = d;
                const MATH_tdst_Vector mid = turned(d, half);
                d = turned(mid, half);
                const int32_t turn = m * Combat_C_MainActors + j * Combat_C_SlotsPerRing;
                for (int32_t ray = 0; ray < 2; ray++)
                {
                    if (cycle != turn + ray)
                        continue;
                    const int32_t zones = AI_COLGetZoneFlags(main);
                    AI_COLSetZoneFlags(main, zones | 32);
                    MATH_tdst_Vector from = centre, along{mid.x * reach, mid.y * reach, 0.0f};
                    if (ray == 1)
                    {
                        from = {centre.x + along.x, centre.y + along.y, centre.z};
                        along = {0.0f, 0.0f, -2.0f};
                    }
                    obj(hits, Combat_ul_SlotRay(ray, j, m)) =
                        AI_COLRayCastVector(main, &from, &along, -1, 0, 0, 1);
                    AI_COLSetZoneFlags(main, zones);
                }
                OBJ_tdst_GameObject* h = AI_ActorCodeToObject(obj(holders, e));
                active += h && AI_TIMEIsElapsed(real(times, e), 5.0f) ? 1 : 0;
            }
        }
        for (uint32_t k = 0; k < 8; k++)
        {
            const float t = real(tokens, k);
            active += t != 0.0f && AI_TIMEIsElapsed(t, real(duration)) ? 1 : 0;
        }
        MarkCells(w, true);
        cycle = (cycle + 1) % 16;
        benchmark::DoNotOptimize(active);
    }
    state.SetItemsProcessed(state.iterations() * NbAttackers);
}
BENCHMARK(BM_PlainLoopOverTheLists);
BENCHMARK(BM_PlainLoopOverTheLists)->Iterations(3200);

// The actor registry with 50 actors of each type round an asker, all of
// them standing on the fight's ground as a level's actors do: each ray
// crosses the ground's partition and ends just above it, meeting nobody
// (the stand-ins carry no collision of their own), so none is in sight. The
// actors are SornMen in the fight, as the level's are: each answers the
// state flags query with 0, so every actor nearer than the best so far is
// tested with a ray, and each query casts a ray at each of the 50.
// The middle of the ground, just above its highest point (0.4).
constexpr MATH_tdst_Vector Centre{100.0f, 100.0f, 0.5f};

struct Registry
{
    OBJ_tdst_GameObject* registry = nullptr;
    OBJ_tdst_GameObject* asker = nullptr;
    std::vector<OBJ_tdst_GameObject*> actors[Actor_C_Types];
    // Each actor's own model, given back before the bench frees them.
    std::vector<std::pair<AI_tdst_Instance*, AI_tdst_Model*>> ownModels;

    Registry()
    {
        World& w = Shared();
        registry = w.bench->Object(0x080003b6, Actor_Vars);
        asker = w.bench->Plain(0x0d300000u);
        AI_OBJSetPos(asker, &Centre);
        AI_tdst_Model* sornMan = w.sornMan;
        for (int32_t type = 0; type < Actor_C_Types; type++)
            for (int32_t i = 0; i < Actor_C_PerType; i++)
            {
                OBJ_tdst_GameObject* a =
                    w.bench->Object(0x0d400000u + static_cast<uint32_t>(type * 100 + i), SornMan_Vars);
                // One model for all, found under the SornMan's key.
                AI_tdst_Instance* in = fix::ScriptBench::Instance(a);
                ownModels.emplace_back(in, in->pst_Model);
                in->pst_Model = sornMan;
                SornManVar<Ptr32<OBJ_tdst_GameObject>>(a, "mo_Spawner") = registry;
                SornManVar<int32_t>(a, "mb_WeaponsOut") = 1;
                SornManVar<int32_t>(a, "mb_WeaponsSpawned") = 1;
                SornManVar<int32_t>(a, "mi_Presence") = 2;
                const float r = 2.0f + 0.2f * static_cast<float>(i), t = 0.7f * static_cast<float>(i);
                const MATH_tdst_Vector p{Centre.x + r * std::cos(t), Centre.y + r * std::sin(t), Centre.z};
                AI_OBJSetPos(a, &p);
                fn_AddActor(registry, a, type);
                actors[type].push_back(a);
            }
        AI_gul_WorldLoadCounter++;
        // The SornMan's key finds the model and each actor answers flags 0:
        // a query that skipped them or asked an unknown model would not be
        // the one measured.
        if (SCR_pst_ModelOfKey(Enemy_C_ModelSornMan) != sornMan)
            std::abort();
        for (int32_t type = 0; type < Actor_C_Types; type++)
            for (OBJ_tdst_GameObject* a : actors[type])
                if (fn_iGetActorStateFlags(w.manager, a) != 0)
                    std::abort();
    }
    ~Registry()
    {
        for (auto& [in, model] : ownModels)
            in->pst_Model = model;
    }
};

Registry& SharedRegistry()
{
    static Registry r;
    return r;
}

constexpr float QueryRange = 20.0f;

void BM_RegistryBestInRange50PerType(benchmark::State& state)
{
    Registry& r = SharedRegistry();
    for (auto _ : state)
        for (int32_t type = 0; type < Actor_C_Types; type++)
            benchmark::DoNotOptimize(fn_GetBestActorInRange(r.registry, type, r.asker, QueryRange));
    state.SetItemsProcessed(state.iterations() * Actor_C_Types * Actor_C_PerType);
}
BENCHMARK(BM_RegistryBestInRange50PerType);
BENCHMARK(BM_RegistryBestInRange50PerType)->Iterations(1000);

// Reference: the same lists walked plainly, each actor's squared distance
// tested against the best so far; for each nearer one its state flags read
// straight from its variables (as the SornMan answers them) and tested as
// the query tests them, and a ray cast at eye height.
void BM_PlainLoopOverTheRegistry(benchmark::State& state)
{
    Registry& r = SharedRegistry();
    char* v = fix::ScriptBench::Vars(r.registry);
    const SCR_tdst_Var &active = SCR_Var(Actor_Vars, "mo_ActiveActors"), &counts = SCR_Var(Actor_Vars, "mi_ActiveCount");
    const SCR_tdst_Var &spawner = SCR_Var(SornMan_Vars, "mo_Spawner"), &out = SCR_Var(SornMan_Vars, "mb_WeaponsOut"),
                       &spawned = SCR_Var(SornMan_Vars, "mb_WeaponsSpawned"),
                       &presence = SCR_Var(SornMan_Vars, "mi_Presence"), &bit = SCR_Var(SornMan_Vars, "mi_BehaviorBit"),
                       &frozen = SCR_Var(SornMan_Vars, "mb_Frozen"), &kind = SCR_Var(SornMan_Vars, "mi_BehaviorClass");
    auto flagsOf = [&](OBJ_tdst_GameObject* c) -> int32_t {
        char* cv = fix::ScriptBench::Vars(c);
        if (!*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(cv, spawner) || !*SCR_pVar<int32_t>(cv, out) ||
            !*SCR_pVar<int32_t>(cv, spawned) || *SCR_pVar<int32_t>(cv, presence) != 2)
            return 64;
        const int32_t f = *SCR_pVar<int32_t>(cv, bit);
        if (f == 256 && !*SCR_pVar<int32_t>(cv, frozen))
            return 2;
        return f != 512 && *SCR_pVar<int32_t>(cv, kind) == 80 ? 512 : f;
    };
    for (auto _ : state)
    {
        benchmark::ClobberMemory();
        for (int32_t type = 0; type < Actor_C_Types; type++)
        {
            MATH_tdst_Vector at{};
            AI_OBJGetPos(r.asker, &at);
            OBJ_tdst_GameObject* best = nullptr;
            float bestDist = QueryRange * QueryRange;
            int32_t bestFlags = 0x44;
            const int32_t n = *SCR_pVar<int32_t>(v, counts, static_cast<uint32_t>(type));
            for (int32_t i = 0; i < n && i < Actor_C_PerType; i++)
            {
                OBJ_tdst_GameObject* c = AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(
                    v, active, static_cast<uint32_t>(type * Actor_C_PerType + i)));
                if (!c || c == r.asker)
                    continue;
                MATH_tdst_Vector p{};
                AI_OBJGetPos(c, &p);
                const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
                const float d = dx * dx + dy * dy + dz * dz;
                if (d >= bestDist)
                    continue;
                const int32_t flags = flagsOf(c);
                if ((flags & 0x44) || (!(bestFlags & 0x46) && (flags & 0x02)))
                    continue;
                MATH_tdst_Vector origin{at.x, at.y, at.z + 1.2f}, ray{dx, dy, dz};
                if (AI_ActorCodeToObject(AI_COLRayCastVector(r.asker, &origin, &ray, -1, 0, 0, 1)) == c)
                {
                    best = c;
                    bestDist = d;
                    bestFlags = flags;
                }
            }
            benchmark::DoNotOptimize(best);
        }
    }
    state.SetItemsProcessed(state.iterations() * Actor_C_Types * Actor_C_PerType);
}
BENCHMARK(BM_PlainLoopOverTheRegistry);
BENCHMARK(BM_PlainLoopOverTheRegistry)->Iterations(1000);
} // namespace

BENCHMARK_MAIN();
