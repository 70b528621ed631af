// The dynamics pass of a world of 2 000 moving objects with forces, friction
// and split speed limits, against a plain loop over arrays doing the same
// arithmetic.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "COLstruct.h"
#include "DYNmain.h"
#include "OBJgameobject.h"
#include "PCClock.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

namespace
{
constexpr int NbObjects = 2000;
constexpr float FrameSeconds = 1.0f / 60.0f;

struct Start
{
    MATH_tdst_Vector position, momentum, force;
    float invMass, friction;
};

std::vector<Start> Starts()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<Start> s(NbObjects);
    for (Start& x : s)
        x = {{10 * u(rng), 10 * u(rng), 10 * u(rng)},
             {8 * u(rng), 8 * u(rng), 8 * u(rng)},
             {3 * u(rng), 3 * u(rng), 0.0f},
             1.0f + 0.5f * u(rng),
             0.5f + 0.25f * u(rng)};
    return s;
}

struct BenchWorld
{
    WOR_tdst_World* world;
    std::vector<OBJ_tdst_GameObject*> objects;

    // The registry, the world and its tables come first, because every object is added to those
    // tables as soon as it is filled in.
    BenchWorld()
    {
        TAB_Registry_Init();
        world = WOR_AllocWorld();
        WOR_InitWorld(world, NbObjects, 1);
        WOR_gpst_CurrentWorld = world;
        for (const Start& s : Starts())
        {
            OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0x1000 | 0x4);
            OBJ_pst_GetGlobalMatrix(o)->st_T = s.position;
            DYN_tdst_Dyna* d = o->pst_Base->pst_Dyna;
            // Adds the forces record flag to the flags already set. It has to come before the
            // writes through pst_Forces below.
            DYN_SetFlags(d, d->ul_Flags | DYN_C_ForcesRecord, d->ul_Flags);
            d->st_Momentum = s.momentum;
            d->f_InvMass = s.invMass;
            d->f_MaxSpeed = 5.0f;
            d->f_MaxVerticalSpeed = 20.0f;
            d->pst_Forces->st_Gravity = {0.0f, 0.0f, -9.81f};
            d->pst_Forces->st_Force = s.force;
            d->pst_Forces->f_Friction = s.friction;
            o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
            WOR_AddObjectToTables(world, o, o->ul_IdentityFlags);
            objects.push_back(o);
        }
    }
    // Takes things down in the reverse order: objects first, then the world's tables, then the
    // world's memory, and the registry last. The global pointer is cleared so that it does not
    // outlive the world.
    ~BenchWorld()
    {
        for (OBJ_tdst_GameObject* o : objects)
            OBJ_GameObject_Remove(o, 0);
        WOR_DestroyTables(world);
        nok::Free(world);
        WOR_gpst_CurrentWorld = nullptr;
        TAB_Registry_Free();
    }
};

void BM_DynamicsWorldPass(benchmark::State& state)
{
    BenchWorld w;
    g_PCClock.m_f_FrameSeconds = FrameSeconds;
    for (auto _ : state)
    {
        DYN_WorldPass(w.world);
        benchmark::ClobberMemory();
    }
    // One item is one object stepped once, as in the plain loop, so the two rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * NbObjects);
}
BENCHMARK(BM_DynamicsWorldPass)->Unit(benchmark::kMicrosecond);

// The same step on arrays: exact friction step, split limits, mean-speed move.
void BM_PlainDynamicsLoop(benchmark::State& state)
{
    const std::vector<Start> starts = Starts();
    std::vector<float> px, py, pz, mx, my, mz, fx, fy, invMass, friction, gravity;
    for (const Start& s : starts)
    {
        px.push_back(s.position.x), py.push_back(s.position.y), pz.push_back(s.position.z);
        mx.push_back(s.momentum.x), my.push_back(s.momentum.y), mz.push_back(s.momentum.z);
        fx.push_back(s.force.x), fy.push_back(s.force.y);
        invMass.push_back(s.invMass), friction.push_back(s.friction);
        // Gravity is stored as three consecutive floats per object, hence the 3 * i indexing
        // below.
        gravity.insert(gravity.end(), {0.0f, 0.0f, -9.81f});
    }
    const float dt = FrameSeconds, maxSpeed = 5.0f, maxVertical = 20.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < NbObjects; i++)
        {
            const float gx = gravity[3 * i], gy = gravity[3 * i + 1], gz = gravity[3 * i + 2];
            const float im = invMass[i];
            // Velocities before the step, kept because the move at the end averages them with the
            // new ones.
            const float v0x = mx[i] * im, v0y = my[i] * im, v0z = mz[i] * im;
            const float c = friction[i] * im;
            // Friction makes momentum approach a limit exponentially, at the rate c = friction *
            // inverse mass. The exact solution is used instead of an Euler step.
            const float decay = std::exp(-c * dt);
            // The limit momentum, where friction balances force and weight (gravity / im is mass
            // times gravity). With friction 0.5, inverse mass 1 and no momentum, c is 0.5 and tz
            // is -19.62; one frame's decay is about 0.9917, so mz becomes about -0.163.
            const float tx = (fx[i] + gx / im) / c, ty = (fy[i] + gy / im) / c, tz = (gz / im) / c;
            mx[i] = tx - (tx - mx[i]) * decay;
            my[i] = ty - (ty - my[i]) * decay;
            mz[i] = tz - (tz - mz[i]) * decay;
            // Limits across and along the gravity direction, as the record keeps gravity as a vector.
            const float gl = std::sqrt(gx * gx + gy * gy + gz * gz);
            // The unit gravity direction; the division needs a gravity that is not zero, which the
            // constant -9.81 ensures.
            const float ux = gx / gl, uy = gy / gl, uz = gz / gl;
            const float vx = mx[i] * im, vy = my[i] * im, vz = mz[i] * im;
            // Signed speed along gravity, positive when falling. A fall at 25 gives 25, over the
            // limit of 20, so that part is scaled by 0.8 while the part across gravity has its own
            // limit of 5.
            const float along = vx * ux + vy * uy + vz * uz;
            float ax = ux * along, ay = uy * along, az = uz * along;
            float hx = vx - ax, hy = vy - ay, hz = vz - az;
            const float across = std::sqrt(hx * hx + hy * hy + hz * hz);
            bool changed = false;
            if (across > maxSpeed)
            {
                const float f = maxSpeed / across;
                hx *= f, hy *= f, hz *= f;
                changed = true;
            }
            if (std::fabs(along) > maxVertical)
            {
                const float f = maxVertical / std::fabs(along);
                ax *= f, ay *= f, az *= f;
                changed = true;
            }
            // Momentum is rebuilt from the two parts only when a limit applied; otherwise the
            // integrated value is kept without a round trip through velocity.
            if (changed)
                mx[i] = (hx + ax) / im, my[i] = (hy + ay) / im, mz[i] = (hz + az) / im;
            // Moves by the mean of the old and the new velocity, the new one taken after the
            // limits.
            px[i] += (mx[i] * im + v0x) * 0.5f * dt;
            py[i] += (my[i] * im + v0y) * 0.5f * dt;
            pz[i] += (mz[i] * im + v0z) * 0.5f * dt;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(px.data());
    state.SetItemsProcessed(state.iterations() * NbObjects);
}
BENCHMARK(BM_PlainDynamicsLoop)->Unit(benchmark::kMicrosecond);
} // namespace

// Supplies the program's main. CollisionPassBench.cpp and RayCastBench.cpp register benchmarks but
// define none.
BENCHMARK_MAIN();
