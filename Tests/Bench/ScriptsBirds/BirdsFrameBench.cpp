// One frame of the flying creatures: a flock of 25 bats in free flight round
// the hero and a swarm of 15 instanced bats. The routines run as the game
// runs them, from their tracks' functions, with no script log and no
// recorder of built-in calls. The reference is a plain loop doing the same
// steering math and collision queries over the same bats: separation over
// the flock, the seek toward the hero with its braking, the three contact
// reports, the speed limits, the bank and the orientation for each flock
// bat; separation, seek, the wall probe and the placement for each swarm
// bat. The ratio is the cost of the routines around that work.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIcontext.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIhook.h"
#include "AIlog.h"
#include "AItime.h"
#include "CreaturesBirds.h"
#include "HeroVars.h"
#include "LOAdefs.h"
#include "PCClock.h"
#include "SCRkeys.h"
#include "SCRguard.h"
#include "ScriptBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The flock is laid out five to a row, so 25 bats fill five rows. Both counts also scale the items
// each case reports, 40 bats per iteration.
constexpr int NbFlock = 25;
constexpr int NbSwarm = 15;

// Gives a reference straight into the object's script variables, so a write through it is what the
// routines read next. T has to match the type the variable is declared with, and i picks the
// element of an array variable.
template <class T> T& Var(OBJ_tdst_GameObject* o, const SCR_tdst_Var& v, uint32_t i = 0)
{
    return *SCR_pVar<T>(fix::ScriptBench::Vars(o), v, i);
}

struct World
{
    // Held by pointer so that it is built in the constructor's body, after LOA_Init and the
    // installation of the key lists, and not during member initialisation.
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* hero = nullptr;
    OBJ_tdst_GameObject* flock = nullptr;
    OBJ_tdst_GameObject* swarm = nullptr;
    std::vector<OBJ_tdst_GameObject*> bats;

    World()
    {
        LOA_Init();
        const SCR_tdst_KeyList lists[] = {FlockBat_KeyList(), FlockManager_KeyList(), BatSwarm_KeyList()};
        // The count has to equal the number of entries in the array above.
        SCR_InstallAtStartUp(lists, 3);
        bench = std::make_unique<fix::ScriptBench>();
        AI_gpfv_ScriptLogHook = nullptr;
        AI_gpfv_BuiltinHook = nullptr;
        // Neither timed loop advances this clock, so their iterations work with the same total
        // time and the same 1/60 s step.
        g_PCClock.m_f_TotalSeconds = 100.0f;
        g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
        hero = bench->Object(Birds_C_HeroKey, Hero_Vars);
        flock = bench->Object(0x0d300000u, FlockManager_Vars);
        Var<int32_t>(flock, Flock_Var("mi_LeaderIndex")) = -1;
        for (int i = 0; i < NbFlock; i++)
        {
            OBJ_tdst_GameObject* b = bench->Object(0x0d310000u + uint32_t(i), FlockBat_Vars);
            // A grid with 0.6 between neighbours: bat 7 stands at (1.2, 0.6, 2). That is wider
            // than the flock radius of 0.5, so no pair starts close enough to separate.
            const MATH_tdst_Vector p{float(i % 5) * 0.6f, float(i / 5) * 0.6f, 2.0f};
            AI_OBJSetPos(b, &p);
            // The place is kept twice, on the object and in the variable. The plain loop reads a
            // bat's own place from the variable and its neighbours' from their objects, so the two
            // have to agree.
            Var<MATH_tdst_Vector>(b, FlockBat_Var("mv_Pos")) = p;
            Var<MATH_tdst_Vector>(b, FlockBat_Var("mv_Speed")) = {1.0f, 0.5f, 0.0f};
            Var<Ptr32<OBJ_tdst_GameObject>>(b, FlockBat_Var("mo_Flock")) = flock;
            Var<float>(b, FlockBat_Var("mf_FlockRadius")) = 0.5f;
            Var<float>(b, FlockBat_Var("mf_FlockSpeedMin")) = 2.0f;
            Var<float>(b, FlockBat_Var("mf_FlockSpeedMax")) = 7.0f;
            Var<float>(b, FlockBat_Var("mf_SteerSpeedMax")) = 7.0f;
            Var<float>(b, FlockBat_Var("mf_BrakeDistance")) = 2.0f;
            Var<float>(b, FlockBat_Var("mf_LeadSpeedMin")) = 1.0f;
            Var<float>(b, FlockBat_Var("mf_TimeScale")) = 1.0f;
            fn_FlockAddMember(flock, b, i == 0 ? 0 : 1);
            bats.push_back(b);
        }
        swarm = bench->Object(0x0d320000u, BatSwarm_Vars);
        Var<float>(swarm, Swarm_Var("mf_SpeedMin")) = 3.0f;
        Var<float>(swarm, Swarm_Var("mf_SpeedMax")) = 10.0f;
        Var<float>(swarm, Swarm_Var("mf_SeparationRadius")) = 9.0f;
        Var<float>(swarm, Swarm_Var("mf_FlightGain")) = 1.0f;
        Var<float>(swarm, Swarm_Var("mf_Damping")) = 0.98f;
        Var<float>(swarm, Swarm_Var("mf_SteerSpeedMax")) = 10.0f;
        Var<float>(swarm, Swarm_Var("mf_BrakeDistance")) = 2.0f;
        Var<float>(swarm, Swarm_Var("mf_SteerSpeedMin")) = 3.0f;
        Var<int32_t>(swarm, Swarm_Var("mi_SwarmFlags")) = Swarm_C_FlagScatter;
        for (int i = 0; i < NbSwarm; i++)
        {
            // A row along x from 0 to 7, flying toward negative y at 4, which lies within the
            // speed limits of 3 and 10.
            Var<MATH_tdst_Vector>(swarm, Swarm_Var("mv_BatPos"), uint32_t(i)) = {float(i) * 0.5f, 3.0f, 2.5f};
            Var<MATH_tdst_Vector>(swarm, Swarm_Var("mv_BatSpeed"), uint32_t(i)) = {0.0f, -4.0f, 0.0f};
        }
        Var<int32_t>(swarm, Swarm_Var("mi_BatCount")) = NbSwarm;
    }
    // The positions as they were: every run starts from the same flight.
    void Rewind()
    {
        for (int i = 0; i < NbSwarm; i++)
            Var<MATH_tdst_Vector>(swarm, Swarm_Var("mv_BatPos"), uint32_t(i)) = {float(i) * 0.5f, 3.0f, 2.5f};
    }
};

// The world is built on the first call, which both cases make ahead of their timed loop, so its
// construction is not measured. Later calls, including the library's reruns with more iterations,
// get the same world.
World& Shared()
{
    static World w;
    return w;
}

// The compiled routines take no arguments and find their object through these globals, so this has
// to come before each call. The key has to be that of the routine about to run.
void Enter(OBJ_tdst_GameObject* o, uint32_t key)
{
    AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = o;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(o);
    AI_gpst_CurrentFunction = AI_pst_FunctionOfKey(key);
}

void BM_FlockAndSwarmFrame(benchmark::State& state)
{
    World& w = Shared();
    w.Rewind();
    // Both routines are looked up once, outside the timed loop, so the search by key is not part
    // of the frame's cost.
    AI_tdpfni_Compiled flight = AI_pfni_FindCompiledScript(Birds_C_Key_FlockBat_FlockFlight);
    AI_tdpfni_Compiled fly = AI_pfni_FindCompiledScript(Birds_C_Key_BatSwarm_Fly);
    for (auto _ : state)
    {
        for (OBJ_tdst_GameObject* b : w.bats)
        {
            Enter(b, Birds_C_Key_FlockBat_FlockFlight);
            benchmark::DoNotOptimize(flight());
        }
        Enter(w.swarm, Birds_C_Key_BatSwarm_Fly);
        benchmark::DoNotOptimize(fly());
    }
    state.SetItemsProcessed(state.iterations() * (NbFlock + NbSwarm));
}
BENCHMARK(BM_FlockAndSwarmFrame);

MATH_tdst_Vector Add(MATH_tdst_Vector a, MATH_tdst_Vector b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
MATH_tdst_Vector Sub(MATH_tdst_Vector a, MATH_tdst_Vector b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
MATH_tdst_Vector Scale(MATH_tdst_Vector a, float f)
{
    return {a.x * f, a.y * f, a.z * f};
}
float Length(MATH_tdst_Vector a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
// Scales by l / n, so (3, 4, 0) brought to length 10 becomes (6, 8, 0). A zero vector has no
// direction and comes back unchanged, which also avoids dividing by zero.
MATH_tdst_Vector WithLength(MATH_tdst_Vector a, float l)
{
    const float n = Length(a);
    return n > 0.0f ? Scale(a, l / n) : a;
}
// Only shortens: with a limit of 0.25, a length of 2 becomes 0.25 and a length of 0.1 stays.
MATH_tdst_Vector Capped(MATH_tdst_Vector a, float l)
{
    return Length(a) > l ? WithLength(a, l) : a;
}

// The limits and radii written as numbers below repeat the values World stores in the script
// variables. Change them together, or the two cases no longer do the same work.
void BM_PlainLoopOfTheSameWork(benchmark::State& state)
{
    World& w = Shared();
    w.Rewind();
    const SCR_tdst_Var &pos = FlockBat_Var("mv_Pos"), &speedVar = FlockBat_Var("mv_Speed"),
                       &bank = FlockBat_Var("mf_Bank"), &batPos = Swarm_Var("mv_BatPos"),
                       &batSpeed = Swarm_Var("mv_BatSpeed");
    const MATH_tdst_Vector up{0, 0, 1};
    for (auto _ : state)
    {
        // Makes the compiler assume memory has changed, so it can't carry values loaded in one
        // iteration over to the next.
        benchmark::ClobberMemory();
        const float dt = AI_TIMEGetObjectFrameTime();
        MATH_tdst_Vector h{};
        AI_OBJGetPos(w.hero, &h);
        for (OBJ_tdst_GameObject* b : w.bats)
        {
            const MATH_tdst_Vector at = Var<MATH_tdst_Vector>(b, pos);
            MATH_tdst_Vector& speed = Var<MATH_tdst_Vector>(b, speedVar);
            // Copied because speed refers to the variable itself and is overwritten below; the
            // bank needs the direction from before the steering.
            const MATH_tdst_Vector previous = speed;
            MATH_tdst_Vector normal{}, sum{};
            for (int32_t report : {0x40, 0x80, 0x100000})
                if (AI_COLGetReportMeanNormal(b, report, &normal))
                    sum = Add(sum, normal);
            MATH_tdst_Vector sep{};
            for (OBJ_tdst_GameObject* m : w.bats)
            {
                MATH_tdst_Vector there{};
                AI_OBJGetPos(AI_ActorCodeToObject(m), &there);
                const MATH_tdst_Vector d = Sub(at, there);
                // Compares squares to spare a root: 0.25 is the radius 0.5 squared, so a bat 0.4
                // away counts (0.16) and one 0.6 away doesn't (0.36). The difference points away
                // from the neighbour, so the sum pushes the bats apart.
                if (m != b && d.x * d.x + d.y * d.y + d.z * d.z < 0.25f)
                    sep = Add(sep, d);
            }
            // The push is capped at 0.25 per 1/60 s step; the factor is 1 at that step and 2 at
            // 1/30 s.
            speed = Add(speed, Scale(Capped(sep, 0.25f), dt * 60.0f));
            const MATH_tdst_Vector to = Sub(Add(h, up), at);
            const float dist = Length(to);
            speed = Add(speed, Scale(Capped(to, 0.25f), dt * 60.0f));
            // The braking limit grows with distance: 3.5 at 1 from the goal, and 7 or more from 2
            // onward, where it no longer bites. A speed of 5 at distance 1 thus drops to 3.5.
            const float s = std::fmin(Length(speed), 7.0f), brake = dist / 2.0f * 7.0f;
            speed = WithLength(speed, s > brake ? brake : std::fmax(s, 1.0f));
            // Applied after the braking, so it wins: at distance 0.4 the brake asks for 1.4 and
            // this lifts it back to 2.
            speed = WithLength(speed, std::fmin(std::fmax(Length(speed), 2.0f), 7.0f));
            AI_DYNSetSpeed(b, &speed);
            float& roll = Var<float>(b, bank);
            // The bank aims at 20 times the turn made this frame, held within 45 degrees either
            // way: a turn of 0.02 rad asks for 0.4, while 0.05 asks for 1.0 and gets 0.785. At
            // 1/60 s it covers a sixth of the remaining way.
            roll = AI_MATHLerp(
                roll,
                std::fmax(-0.785398f, std::fmin(0.785398f, 20.0f * AI_MATHVecAngleSigned(&speed, &previous, &up))),
                dt * 10.0f);
            MATH_tdst_Vector turned{};
            AI_MATHVecRotateAxis(&up, &speed, roll, &turned);
            AI_OBJSetSightAndUp(b, &speed, &turned);
            // The wings: the flap's rate follows the climb.
            MATH_tdst_Vector given{};
            AI_DYNGetSpeed(b, &given);
            // The steeper fall is tested first: a vertical speed of -5 picks 4, -3 picks 3, and -2
            // or above picks 2.
            if (AI_ANIIsMainPlayerDone(b))
                AI_ACTSetAction(b, given.z < -4.0f ? 4 : given.z < -2.0f ? 3 : 2);
            // The climb is held within -1 and 4, which maps to a rate from 60 to 80; level flight
            // gives 64.
            if (AI_ACTGetCurrentAction(b) == 2)
                AI_ACTSetPlayerFrequency(b, 0, (std::fmin(std::fmax(given.z, -1.0f), 4.0f) + 1.0f) * 4.0f + 60.0f);
        }
        for (uint32_t i = 0; i < uint32_t(NbSwarm); i++)
        {
            // Both are references into the swarm's arrays, so a bat later in the pass measures its
            // separation from the already moved places of those before it.
            MATH_tdst_Vector& p = Var<MATH_tdst_Vector>(w.swarm, batPos, i);
            MATH_tdst_Vector& v = Var<MATH_tdst_Vector>(w.swarm, batSpeed, i);
            MATH_tdst_Vector sep{};
            for (uint32_t j = 0; j < uint32_t(NbSwarm); j++)
            {
                const MATH_tdst_Vector d = Sub(p, Var<MATH_tdst_Vector>(w.swarm, batPos, j));
                // Here the squared limit 9 means a radius of 3. In the starting row, 0.5 apart,
                // the first bat counts the next five and not the sixth, which is exactly 3 away.
                if (j != i && d.x * d.x + d.y * d.y + d.z * d.z < 9.0f)
                    sep = Add(sep, d);
            }
            v = Add(v, Scale(Capped(sep, 0.25f), dt * 60.0f));
            const MATH_tdst_Vector to = Sub(Add(h, up), p);
            v = Add(v, Scale(Capped(to, 0.25f), dt * 60.0f));
            v = WithLength(v, std::fmin(std::fmax(Length(v), 3.0f), 10.0f));
            // The probe reaches about 0.52 ahead along the velocity. The cast takes pointers it
            // may write through, so it gets a copy of the place and not the stored one.
            MATH_tdst_Vector probe = WithLength(v, dt + 0.5f), from = p;
            if (AI_COLRayCastVector(w.swarm, &from, &probe, -1, 0, 1, 1))
                v = Scale(v, 0.7f);
            // Damping follows the speed limits, so a bat at 10 goes on at 9.8, or at 6.86 after a
            // wall hit, and one at 3 falls to 2.94 until the next frame's limit raises it.
            v = Scale(v, 0.98f);
            p = Add(p, Scale(v, dt));
            // The climb is dropped so that the bat stays upright, and side is sight turned a
            // quarter in the plane: a velocity of (0, -4, 0) gives sight (0, -1, 0) and side (-1,
            // 0, 0).
            MATH_tdst_Vector sight = WithLength({v.x, v.y, 0.0f}, 1.0f), side{sight.y, -sight.x, 0.0f}, zUp = up;
            AI_MDFInstancerSetPlacement(w.swarm, int32_t(i), &p, &side, &sight, &zUp);
        }
        benchmark::DoNotOptimize(h);
    }
    // Counted per bat as in the routines' case, so the two item rates can be divided directly.
    state.SetItemsProcessed(state.iterations() * (NbFlock + NbSwarm));
}
BENCHMARK(BM_PlainLoopOfTheSameWork);
} // namespace

// Supplies main, which reads the benchmark flags and runs the registered cases; the world is built
// only once a case asks for it.
BENCHMARK_MAIN();
