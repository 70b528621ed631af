// The fight orbit, one frame per iteration: the target list taken from the
// actor registry (eight enemies within six metres), then the fight state's
// frame (the screen tests of the targets on a 640 x 480 screen and the
// probe rays of the orbit)
// while the hero steps to and fro among them over a partitioned ground mesh
// of 20 000 triangles. The reference is a plain loop making the very casts
// and projections the fight frames made (recorded through the linker's
// wrappers over one period of the walk and replayed in turn) and asking the
// registry for the enemies in the world within reach.
//
// Each period of the walk starts from the same state (the camera's place and
// variables, the clock, the frame counter): the camera stays where a fight
// keeps it rather than drifting over thousands of frames, a frame of either
// case is the same frame whatever ran before, and the product's casts are the
// recorded ones (the product's case checks that they still are).
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_view.h"
#include "AImain.h"
#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "CameraKeys.h"
#include "CameraProcs.h"
#include "CameraVars.h"
#include "CameraZoneVars.h"
#include "ColBenchWorld.h"
#include "DISdata.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "SCRkeys.h"
#include "CameraBenchWorld.h"
#include "ScriptBench.h"
#include "VIEWcamera.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using cambench::Cast;
using cambench::Projection;
using cambench::Recorded;
using cambench::g_Recording;
} // namespace

// The wrappers the bench is linked with (--wrap) over the cast and the
// projection, by their mangled names.
extern "C" OBJ_tdst_GameObject* __real__Z19AI_COLRayCastVectorP19OBJ_tdst_GameObjectP16MATH_tdst_VectorS2_iiii(
    OBJ_tdst_GameObject*, MATH_tdst_Vector*, MATH_tdst_Vector*, int32_t, int32_t, int32_t, int32_t);
extern "C" OBJ_tdst_GameObject* __wrap__Z19AI_COLRayCastVectorP19OBJ_tdst_GameObjectP16MATH_tdst_VectorS2_iiii(
    OBJ_tdst_GameObject* o, MATH_tdst_Vector* origin, MATH_tdst_Vector* ray, int32_t a, int32_t b, int32_t c,
    int32_t pass)
{
    if (g_Recording)
        g_Recording->casts.push_back({o, *origin, *ray, a, b, c, pass});
    return __real__Z19AI_COLRayCastVectorP19OBJ_tdst_GameObjectP16MATH_tdst_VectorS2_iiii(o, origin, ray, a, b, c,
                                                                                          pass);
}
extern "C" MATH_tdst_Vector* __real__Z20AI_VIEWWorldToScreeniPK16MATH_tdst_VectorPS_(int32_t, const MATH_tdst_Vector*,
                                                                                     MATH_tdst_Vector*);
extern "C" MATH_tdst_Vector*
__wrap__Z20AI_VIEWWorldToScreeniPK16MATH_tdst_VectorPS_(int32_t n, const MATH_tdst_Vector* point, MATH_tdst_Vector* out)
{
    if (g_Recording)
        g_Recording->projections.push_back({n, *point});
    return __real__Z20AI_VIEWWorldToScreeniPK16MATH_tdst_VectorPS_(n, point, out);
}

namespace
{
constexpr float FightFrame = 0.02f;
constexpr float FightStep = 0.02f;
constexpr int FightTargets = 8;
// Frames of one period of the walk (0.6 m out and back).
constexpr int FightPeriod = 60;
constexpr uint32_t FightEnemyKey = 0x0d210010u;

struct FightWorld : cambench::KeyedWorld
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* camera = nullptr;
    OBJ_tdst_GameObject* hero = nullptr;
    OBJ_tdst_GameObject* zone = nullptr;
    OBJ_tdst_GameObject* registry = nullptr;
    DISP_tdst_DisplayData* display = nullptr;
    char* vars = nullptr;
    // The hero's place as the supervisor hands it to the fight frame.
    MATH_tdst_Vector* heroPos = nullptr;
    MATH_tdst_Vector* targetPoint = nullptr;
    int32_t* offscreen = nullptr;
    MATH_tdst_Vector at{100.0f, 100.0f, 0.6f};
    float step = FightStep;
    int frame = 0;
    std::vector<Recorded> recorded;
    // The state each period of the walk starts from.
    struct Start
    {
        std::vector<std::vector<char>> vars;
        MATH_tdst_Matrix cameraMatrix{};
        MATH_tdst_Vector at{};
        float step = 0.0f, clock = 0.0f;
        uint8_t frameCounter = 0;
    } start;
    std::vector<OBJ_tdst_GameObject*> kept;

    FightWorld()
    {
        LOA_Init();
        const SCR_tdst_KeyList list = Camera_KeyList();
        SCR_InstallAtStartUp(&list, 1);
        bench = std::make_unique<fix::ScriptBench>();
        WOR_tdst_World* world = bench->World();
        OBJ_tdst_GameObject* ground = OBJ_GameObject_Create(colbench::GroundIdentity);
        ground->pst_World = world;
        WOR_AddObjectToTables(world, ground, ground->ul_IdentityFlags);
        colbench::GiveGround(world, ground);

        // View 0 with its display, whose camera the screen tests project by.
        world->pst_View =
            static_cast<WOR_tdst_View*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(WOR_tdst_View)));
        *world->pst_View = WOR_tdst_View{};
        world->ul_NbViews = 1;
        display = DISP_CreateDisplay();
        world->pst_View->pst_DisplayData = display;
        // A 640 x 480 screen, as the display pass sets it up: without a
        // screen every target would test as off-screen.
        display->l_Width = 640;
        display->l_Height = 480;
        world->pst_View->f_Focal = display->st_Camera.f_FieldOfView;
        VIEW_ComputeProjection(&display->st_Viewport, &display->st_Camera, display->l_Width, display->l_Height);

        kept.push_back(Keyed(GameFlow_C_GameStateKey, bench->Object(GameFlow_C_GameStateKey, GameState_Vars)));
        kept.push_back(Keyed(GameFlow_C_GlobalKey, bench->Object(GameFlow_C_GlobalKey, Global_Vars)));
        registry = Keyed(Actor_C_ManagerKey, bench->Object(Actor_C_ManagerKey, Actor_Vars));
        hero = Keyed(Hero_C_Object, bench->Object(Hero_C_Object, Hero_Vars));
        WOR_AddObjectToTables(world, hero, hero->ul_IdentityFlags);
        KeyedWorld::world = world;
        mainActor = hero;
        MakeCurrent();
        // The hero is fighting.
        const int32_t fighting = 1;
        std::memcpy(fix::ScriptBench::Vars(hero) + 108, &fighting, sizeof fighting);
        AI_OBJSetPos(hero, &at);

        // Eight enemies round him at 3 m, two more beyond the six metres.
        for (int i = 0; i < FightTargets + 2; i++)
        {
            OBJ_tdst_GameObject* e = Keyed(FightEnemyKey + uint32_t(i), bench->Plain(FightEnemyKey + uint32_t(i)));
            WOR_AddObjectToTables(world, e, e->ul_IdentityFlags);
            const float angle = float(i) * 0.785398f, reach = i < FightTargets ? 3.0f : 7.5f;
            const MATH_tdst_Vector p{at.x + reach * std::cos(angle), at.y + reach * std::sin(angle), at.z};
            AI_OBJSetPos(e, &p);
            fn_AddActor(registry, e, 1);
        }

        zone = Keyed(0x0d210001u, bench->Object(0x0d210001u, CameraZone_Vars));
        char* z = fix::ScriptBench::Vars(zone);
        *SCR_pVar<int32_t>(z, CameraZone_Var("mi_ZoneType")) = 4;
        *SCR_pVar<float>(z, CameraZone_Var("mf_ZoneMinDistance")) = 2.0f;
        *SCR_pVar<float>(z, CameraZone_Var("mf_ZoneMaxDistance")) = 6.0f;
        *SCR_pVar<int32_t>(z, CameraZone_Var("mb_ZoneEnabled")) = 1;
        *SCR_pVar<int32_t>(z, CameraZone_Var("mb_HasCombatSettings")) = 1;
        *SCR_pVar<float>(z, CameraZone_Var("mf_Combat_TrajMax")) = 2.5f;
        *SCR_pVar<float>(z, CameraZone_Var("mf_Combat_TrajMin")) = -1.5f;

        camera = Keyed(Camera_C_Object, bench->Object(Camera_C_Object, Camera_Vars));
        vars = fix::ScriptBench::Vars(camera);
        heroPos = SCR_pVar<MATH_tdst_Vector>(vars, Camera_Var("mv_HeroPos"));
        targetPoint = SCR_pVar<MATH_tdst_Vector>(vars, Camera_Var("mv_TargetPoint"));
        offscreen = SCR_pVar<int32_t>(vars, Camera_Var("mi_TargetOffscreen"));
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(vars, Camera_Var("mo_CurrentZone")) = zone;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(vars, Camera_Var("mg_Zone")) = zone;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(vars, Camera_Var("mo_CameraActor")) = hero;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(vars, Camera_Var("mg_Target")) = hero;
        *SCR_pVar<int32_t>(vars, Camera_Var("mi_Behaviour")) = 1;
        *SCR_pVar<float>(vars, Camera_Var("mf_PadTurnSpeed")) = 1.0f;
        for (uint32_t i = 0; i < 20; i++)
        {
            *SCR_pVar<float>(vars, Camera_Var("mf_RayCacheInterval"), i) = 0.1f;
            *SCR_pVar<float>(vars, Camera_Var("mf_RayCacheMinFrames"), i) = 4.0f;
        }
        const MATH_tdst_Vector behind{at.x, at.y - 8.0f, at.z + 2.0f};
        AI_OBJSetPos(camera, &behind);
        *SCR_pVar<MATH_tdst_Vector>(vars, Camera_Var("mv_OrbitPos")) = behind;
        g_PCClock.m_f_FrameSeconds = FightFrame;

        // Settle into the fight, keep the state a period starts from, then
        // record one period of the walk.
        for (int i = 0; i < 2 * FightPeriod; i++)
            Frame();
        kept.insert(kept.end(), {camera, hero, zone, registry});
        Keep();
        recorded = Record();
    }
    static size_t VarsSize(OBJ_tdst_GameObject* o)
    {
        return fix::ScriptBench::Instance(o)->pst_Model->pst_Vars->ul_BufferSize;
    }
    void Keep()
    {
        start.vars.clear();
        for (OBJ_tdst_GameObject* o : kept)
            start.vars.emplace_back(fix::ScriptBench::Vars(o), fix::ScriptBench::Vars(o) + VarsSize(o));
        start.cameraMatrix = *OBJ_pst_GetGlobalMatrix(camera);
        start.at = at;
        start.step = step;
        start.clock = g_PCClock.m_f_TotalSeconds;
        start.frameCounter = AI_gub_FrameCounter;
    }
    void Restore()
    {
        for (size_t i = 0; i < kept.size(); i++)
            std::memcpy(fix::ScriptBench::Vars(kept[i]), start.vars[i].data(), start.vars[i].size());
        *OBJ_pst_GetGlobalMatrix(camera) = start.cameraMatrix;
        at = start.at;
        step = start.step;
        g_PCClock.m_f_TotalSeconds = start.clock;
        AI_gub_FrameCounter = start.frameCounter;
    }
    // The next frame starts a period.
    void Rewind() { frame = 0; }
    // One period of frames with their casts and projections.
    std::vector<Recorded> Record()
    {
        Rewind();
        std::vector<Recorded> period(FightPeriod);
        for (Recorded& r : period)
        {
            g_Recording = &r;
            Frame();
        }
        g_Recording = nullptr;
        return period;
    }
    // Whether a period's casts and projections are the recorded ones.
    [[gnu::noinline]] bool SameAsRecorded()
    {
        const std::vector<Recorded> again = Record();
        for (size_t f = 0; f < again.size(); f++)
        {
            const Recorded &a = again[f], &b = recorded[f];
            if (a.casts.size() != b.casts.size() || a.projections.size() != b.projections.size())
                return false;
            for (size_t i = 0; i < a.casts.size(); i++)
                if (std::memcmp(&a.casts[i], &b.casts[i], sizeof(Cast)) != 0)
                    return false;
            for (size_t i = 0; i < a.projections.size(); i++)
                if (std::memcmp(&a.projections[i], &b.projections[i], sizeof(Projection)) != 0)
                    return false;
        }
        return true;
    }
    ~FightWorld()
    {
        if (bench)
            bench->World()->pst_View->pst_DisplayData = nullptr;
        DISP_DestroyDisplay(display);
    }
    // The hero steps to and fro along x; the view follows the camera. A
    // period starts from the kept state (once it is kept).
    void Walk()
    {
        const int phase = frame++ % FightPeriod;
        if (phase == 0 && !start.vars.empty())
            Restore();
        else if (phase == FightPeriod / 2)
            step = -step;
        at.x += step;
        AI_OBJSetPos(hero, &at);
        *heroPos = *targetPoint = at;
        g_PCClock.m_f_TotalSeconds += FightFrame;
        VIEW_SetCameraMatrix(&display->st_Camera, OBJ_pst_GetGlobalMatrix(camera));
        VIEW_ComputeViewMatrix(&display->st_Camera);
    }
    void Enter()
    {
        AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = camera;
        AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(camera);
    }
    int32_t Frame()
    {
        static AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(Camera_C_Key_Camera_Combat);
        Walk();
        // The supervisor's share of the frame: the target list, and the
        // screen sides cleared.
        fnv_UpdateTargetList(camera);
        std::fill_n(offscreen, FightTargets, 0);
        Enter();
        return routine();
    }
};

FightWorld& FightShared()
{
    static FightWorld w;
    w.MakeCurrent();
    g_PCClock.m_f_FrameSeconds = FightFrame;
    return w;
}

void BM_FightOrbitFrame8Targets(benchmark::State& state)
{
    FightWorld& w = FightShared();
    w.Rewind();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.Frame());
    state.counters["targets"] = float(*SCR_pVar<int32_t>(w.vars, Camera_Var("mi_TargetCount")));
    state.counters["off-screen"] = float(FightTargets - std::count(w.offscreen, w.offscreen + FightTargets, 0));
    state.counters["camera z"] = OBJ_pst_GetGlobalMatrix(w.camera)->st_T.z;
    if (!w.SameAsRecorded())
        state.SkipWithError("the frames no longer cast what the reference replays");
}
BENCHMARK(BM_FightOrbitFrame8Targets);
// A fixed count of frames (50 periods of the walk) for instruction counts
// (callgrind, each case filtered alone).
BENCHMARK(BM_FightOrbitFrame8Targets)->Iterations(3000);

// The registry's enemies in the world and within reach of the hero, asked
// plainly: the reference's share of the target list (the list, too, leaves
// out an enemy whose object is no longer in the world).
int32_t PlainTargets(FightWorld& w)
{
    int32_t near = 0;
    const int32_t enemies = fn_iGetActiveActorCount(w.registry, 1);
    for (int32_t i = 0; i < enemies; i++)
    {
        OBJ_tdst_GameObject* e = fn_pst_GetActiveActor(w.registry, 1, i);
        if (!AI_OBJIsInCurrentWorld(e))
            continue;
        MATH_tdst_Vector p{};
        AI_OBJGetPos(e, &p);
        near += std::hypot(p.x - w.at.x, p.y - w.at.y) < 6.0f;
    }
    return near;
}

// A recorded frame's casts and projections made again: the hits, and the
// screen points' sum kept from the optimiser.
int32_t Replay(const Recorded& r)
{
    int32_t hits = 0;
    for (Cast c : r.casts)
        hits += AI_COLRayCastVector(c.object, &c.origin, &c.ray, c.a, c.b, c.c, c.pass) != nullptr;
    float sum = 0.0f;
    for (const Projection& p : r.projections)
    {
        MATH_tdst_Vector screen{};
        AI_VIEWWorldToScreen(p.view, &p.point, &screen);
        sum += screen.x + screen.y;
    }
    benchmark::DoNotOptimize(sum);
    return hits;
}

// Reference: the recorded frames' casts and projections, one frame's worth
// per iteration, with the same walk and view update and the same question
// to the registry, every result kept.
void BM_PlainFightCastsAndProjections(benchmark::State& state)
{
    FightWorld& w = FightShared();
    size_t casts = 0, projections = 0;
    for (const Recorded& r : w.recorded)
    {
        casts += r.casts.size();
        projections += r.projections.size();
    }
    w.Rewind();
    for (auto _ : state)
    {
        const Recorded& r = w.recorded[size_t(w.frame % FightPeriod)];
        w.Walk();
        int32_t hits = PlainTargets(w);
        hits += Replay(r);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["casts/frame"] = float(casts) / FightPeriod;
    state.counters["projections/frame"] = float(projections) / FightPeriod;
}
BENCHMARK(BM_PlainFightCastsAndProjections);
BENCHMARK(BM_PlainFightCastsAndProjections)->Iterations(3000);

// What both sides share: the walk and the recorded casts and projections.
// Taken from both, it leaves the product's own frame against the
// reference's own share (its registry question).
void BM_SharedFightCastsAndProjections(benchmark::State& state)
{
    FightWorld& w = FightShared();
    w.Rewind();
    for (auto _ : state)
    {
        const Recorded& r = w.recorded[size_t(w.frame % FightPeriod)];
        w.Walk();
        int32_t hits = Replay(r);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_SharedFightCastsAndProjections);
BENCHMARK(BM_SharedFightCastsAndProjections)->Iterations(3000);
} // namespace
