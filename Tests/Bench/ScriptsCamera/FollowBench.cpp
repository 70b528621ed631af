// The camera's follow state in a free-camera zone, one frame per iteration,
// while the hero walks over a partitioned ground mesh of 20 000 triangles:
// with the 20-slot ray cache answering between casts (each slot casts every
// 0.1 s and every fourth request at the least), against the same frame
// casting every ray it asks for (the cache reset before each frame), and
// against the reference: a plain loop making that frame's casts (the down
// ray's one pass, the hidden-hero ray's two) and its vector math, its camera
// (an object of its own) starting where the settled camera stands and held
// at its distance and height. Every case starts from the same settled state;
// after its run the reference checks that it still casts, frame by frame,
// what the frame casting every ray casts.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "CameraKeys.h"
#include "CameraProcs.h"
#include "CameraVars.h"
#include "CameraZoneVars.h"
#include "ColBenchWorld.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "SCRkeys.h"
#include "CameraBenchWorld.h"
#include "ScriptBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr float FollowFrame = 0.02f;
constexpr float FollowWalk = 0.04f;
constexpr uint32_t FollowSlots = 20;

struct FollowWorld : cambench::KeyedWorld
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* camera = nullptr;
    OBJ_tdst_GameObject* hero = nullptr;
    OBJ_tdst_GameObject* zone = nullptr;
    char* vars = nullptr;
    // The reference's camera.
    OBJ_tdst_GameObject* plainCamera = nullptr;
    MATH_tdst_Vector at{60.0f, 100.0f, 0.6f};
    float walk = FollowWalk;
    // Where the follow state settles behind the hero: its distance on the
    // ground and its height above him.
    float distance = 0.0f, height = 0.0f;
    // The state every case starts from.
    struct Start
    {
        std::vector<char> vars;
        MATH_tdst_Matrix camera{}, hero{};
        MATH_tdst_Vector at{};
        float walk = 0.0f, clock = 0.0f;
    } start;

    FollowWorld()
    {
        LOA_Init();
        const SCR_tdst_KeyList list = Camera_KeyList();
        SCR_InstallAtStartUp(&list, 1);
        bench = std::make_unique<fix::ScriptBench>();
        OBJ_tdst_GameObject* ground = OBJ_GameObject_Create(colbench::GroundIdentity);
        ground->pst_World = bench->World();
        WOR_AddObjectToTables(bench->World(), ground, ground->ul_IdentityFlags);
        colbench::GiveGround(bench->World(), ground);

        hero = Keyed(0x0d200000u, bench->Plain(0x0d200000u));
        plainCamera = bench->Plain(0);
        AI_AISetMainActor(hero, 0);
        const MATH_tdst_Vector east{1, 0, 0}, up{0, 0, 1};
        AI_OBJSetSightAndUp(hero, &east, &up);
        zone = Keyed(0x0d200001u, bench->Object(0x0d200001u, CameraZone_Vars));
        char* z = fix::ScriptBench::Vars(zone);
        *SCR_pVar<int32_t>(z, CameraZone_Var("mi_ZoneType")) = 4;
        *SCR_pVar<float>(z, CameraZone_Var("mf_ZoneMinDistance")) = 2.0f;
        *SCR_pVar<float>(z, CameraZone_Var("mf_ZoneMaxDistance")) = 6.0f;
        camera = Keyed(Camera_C_Object, bench->Object(Camera_C_Object, Camera_Vars));
        vars = fix::ScriptBench::Vars(camera);
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(vars, Camera_Var("mg_Zone")) = zone;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(vars, Camera_Var("mg_Target")) = hero;
        *SCR_pVar<int32_t>(vars, Camera_Var("mi_Behaviour")) = 1;
        *SCR_pVar<int32_t>(vars, Camera_Var("mi_RequestedBehaviour")) = 1;
        *SCR_pVar<int32_t>(vars, Camera_Var("mb_FirstZoneFrame")) = 1;
        *SCR_pVar<float>(vars, Camera_Var("mf_PadIdleLimit")) = 5.0f;
        *SCR_pVar<float>(vars, Camera_Var("mf_TurnSpeed")) = 1.5f;
        for (uint32_t i = 0; i < FollowSlots; i++)
        {
            *SCR_pVar<float>(vars, Camera_Var("mf_RayCacheInterval"), i) = 0.1f;
            *SCR_pVar<float>(vars, Camera_Var("mf_RayCacheMinFrames"), i) = 4.0f;
        }
        g_PCClock.m_f_FrameSeconds = FollowFrame;
        world = bench->World();
        mainActor = hero;
        MakeCurrent();
        // Two seconds of walking settle the camera behind the hero.
        AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(Camera_C_Key_Camera_Follow);
        for (int i = 0; i < 100; i++)
        {
            Walk();
            Enter();
            routine();
        }
        MATH_tdst_Vector c{};
        AI_OBJGetPos(camera, &c);
        distance = std::hypot(c.x - at.x, c.y - at.y);
        height = c.z - at.z;
        const size_t size = fix::ScriptBench::Instance(camera)->pst_Model->pst_Vars->ul_BufferSize;
        start.vars.assign(vars, vars + size);
        start.camera = *OBJ_pst_GetGlobalMatrix(camera);
        start.hero = *OBJ_pst_GetGlobalMatrix(hero);
        start.at = at;
        start.walk = walk;
        start.clock = g_PCClock.m_f_TotalSeconds;
    }
    // Back to the settled state, this world current.
    void Restart()
    {
        MakeCurrent();
        std::memcpy(vars, start.vars.data(), start.vars.size());
        *OBJ_pst_GetGlobalMatrix(camera) = start.camera;
        *OBJ_pst_GetGlobalMatrix(hero) = start.hero;
        at = start.at;
        walk = start.walk;
        g_PCClock.m_f_TotalSeconds = start.clock;
        g_PCClock.m_f_FrameSeconds = FollowFrame;
    }
    // The hero walks to and fro along x over the middle of the ground.
    void Walk()
    {
        if (at.x > 140.0f || at.x < 60.0f)
        {
            walk = -walk;
            const MATH_tdst_Vector sight{walk > 0 ? 1.0f : -1.0f, 0, 0}, up{0, 0, 1};
            AI_OBJSetSightAndUp(hero, &sight, &up);
        }
        at.x += walk;
        AI_OBJSetPos(hero, &at);
        *SCR_pVar<MATH_tdst_Vector>(vars, Camera_Var("mv_HeroPos")) = at;
        g_PCClock.m_f_TotalSeconds += FollowFrame;
    }
    void Enter()
    {
        AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = camera;
        AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(camera);
    }
};

FollowWorld& FollowShared()
{
    static FollowWorld w;
    w.Restart();
    return w;
}

void RunFollow(benchmark::State& state, bool cached)
{
    FollowWorld& w = FollowShared();
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(Camera_C_Key_Camera_Follow);
    for (auto _ : state)
    {
        w.Walk();
        if (!cached)
            fn_ResetCameraRayCache(w.camera);
        w.Enter();
        benchmark::DoNotOptimize(routine());
    }
    MATH_tdst_Vector c{};
    AI_OBJGetPos(w.camera, &c);
    state.counters["distance"] = std::hypot(c.x - w.at.x, c.y - w.at.y);
    state.counters["height"] = c.z - w.at.z;
}

void BM_FollowFrameRayCache(benchmark::State& state)
{
    RunFollow(state, true);
}
BENCHMARK(BM_FollowFrameRayCache);
// A fixed count of frames for instruction counts (callgrind, each case
// filtered alone).
BENCHMARK(BM_FollowFrameRayCache)->Iterations(3000);

void BM_FollowFrameEveryRayCast(benchmark::State& state)
{
    RunFollow(state, false);
}
BENCHMARK(BM_FollowFrameEveryRayCast);
BENCHMARK(BM_FollowFrameEveryRayCast)->Iterations(3000);

// Reference: the frame's two rays (the camera's down ray and the hidden-hero
// ray with its second pass), its two screen projections, the rescale of the
// wanted position and the sight, written as a plain loop. Its camera starts
// where the product's settled camera stands and is held on the same leash.
struct PlainFollow
{
    FollowWorld& w;
    MATH_tdst_Vector wanted;

    explicit PlainFollow(FollowWorld& world) : w(world), wanted(world.start.camera.st_T)
    {
        AI_OBJSetPos(w.plainCamera, &wanted);
    }
    int32_t Frame()
    {
        w.Walk();
        w.Enter();
        MATH_tdst_Vector camera{}, down{0, 0, -1}, screen{};
        AI_OBJGetPos(w.plainCamera, &camera);
        MATH_tdst_Vector raised{w.at.x, w.at.y, w.at.z + 0.5f};
        MATH_tdst_Vector toCamera{camera.x - w.at.x, camera.y - w.at.y, camera.z - w.at.z};
        int32_t hits = 0;
        // The down ray's flags (0x6f) skip the second pass.
        hits += AI_COLRayCastVector(w.plainCamera, &camera, &down, -1, 0, 0, 1) != nullptr;
        for (int pass : {1, 2})
            hits += AI_COLRayCastVector(w.plainCamera, &raised, &toCamera, -1, 0, 0, pass) != nullptr;
        for (float lift : {0.75f, 1.5f})
        {
            MATH_tdst_Vector p{w.at.x, w.at.y, w.at.z + lift};
            AI_VIEWWorldToScreen(0, &p, &screen);
        }
        MATH_tdst_Vector flat{wanted.x - w.at.x, wanted.y - w.at.y, 0}, unit{};
        AI_MATHVecNormalize(&flat, &unit);
        wanted = {w.at.x + unit.x * w.distance, w.at.y + unit.y * w.distance, w.at.z + w.height};
        AI_OBJSetPos(w.plainCamera, &wanted);
        MATH_tdst_Vector look{w.at.x - wanted.x, w.at.y - wanted.y, w.at.z - wanted.z}, sight{}, up{0, 0, 1};
        AI_MATHVecNormalize(&look, &sight);
        AI_OBJSetSightAndUp(w.plainCamera, &sight, &up);
        benchmark::DoNotOptimize(screen);
        return hits;
    }
};

// Whether two frames' casts go from the same places the same ways (within a
// centimetre: the two sides work the camera's place out apart).
bool SameCasts(const cambench::Recorded& a, const cambench::Recorded& b)
{
    auto near = [](const MATH_tdst_Vector& p, const MATH_tdst_Vector& q)
    { return std::fabs(p.x - q.x) < 0.01f && std::fabs(p.y - q.y) < 0.01f && std::fabs(p.z - q.z) < 0.01f; };
    if (a.casts.size() != b.casts.size())
        return false;
    for (size_t i = 0; i < a.casts.size(); i++)
        if (!near(a.casts[i].origin, b.casts[i].origin) || !near(a.casts[i].ray, b.casts[i].ray) ||
            a.casts[i].pass != b.casts[i].pass)
            return false;
    return true;
}

// The first frames from the settled state, both ways: the reference casts
// what the frame casting every ray casts. Leaves the world settled again.
[[gnu::noinline]] bool ReferenceCastsAsProduct(FollowWorld& w, int frames)
{
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(Camera_C_Key_Camera_Follow);
    const size_t count = static_cast<size_t>(frames);
    std::vector<cambench::Recorded> product(count), plain(count);
    w.Restart();
    for (cambench::Recorded& r : product)
    {
        cambench::g_Recording = &r;
        w.Walk();
        fn_ResetCameraRayCache(w.camera);
        w.Enter();
        routine();
    }
    w.Restart();
    PlainFollow reference(w);
    for (cambench::Recorded& r : plain)
    {
        cambench::g_Recording = &r;
        reference.Frame();
    }
    cambench::g_Recording = nullptr;
    w.Restart();
    for (size_t f = 0; f < product.size(); f++)
        if (!SameCasts(product[f], plain[f]))
            return false;
    return true;
}

void BM_PlainFollowCastsAndMath(benchmark::State& state)
{
    FollowWorld& w = FollowShared();
    PlainFollow reference(w);
    for (auto _ : state)
        benchmark::DoNotOptimize(reference.Frame());
    MATH_tdst_Vector c{};
    AI_OBJGetPos(w.plainCamera, &c);
    state.counters["distance"] = std::hypot(c.x - w.at.x, c.y - w.at.y);
    state.counters["height"] = c.z - w.at.z;
    if (!ReferenceCastsAsProduct(w, 500))
        state.SkipWithError("the reference no longer casts what the frame casts");
}
BENCHMARK(BM_PlainFollowCastsAndMath);
BENCHMARK(BM_PlainFollowCastsAndMath)->Iterations(3000);
} // namespace
