// The rewind recorder with 500 recorded objects (position, rotation,
// hierarchy and dynamics channels): one recorded frame, and one rewind
// frame, against the plainest recorder there is, a copy of the 500 global
// matrices into a ring of frames. A frame of the game has 16.7 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "CVCRManager.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"

namespace
{
constexpr int NbObjects = 500;
constexpr int64_t Frame = 17000;

struct Recorded
{
    std::vector<OBJ_tdst_GameObject*> objects;

    Recorded()
    {
        g_PCClock.m_ll_TotalMicroseconds = 1000000;
        g_PCClock.m_ll_FrameMicroseconds = Frame;
        CVCRManager::Create();
        for (int i = 0; i < NbObjects; i++)
        {
            OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                           OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Dyna);
            o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
            o->pst_Extended->uw_FlagsB = 0x0100 | 0x0200 | 0x2000 | 0x4000;
            objects.push_back(o);
            CVCRManager::AddObjectTrack(o);
        }
        CVCRManager::StartRecording();
    }
    ~Recorded()
    {
        CVCRManager::Destroy();
        for (OBJ_tdst_GameObject* o : objects)
            OBJ_GameObject_Remove(o, 0);
    }
    void Move()
    {
        g_PCClock.m_ll_TotalMicroseconds += Frame;
        const float t = static_cast<float>(g_PCClock.m_ll_TotalMicroseconds) * 1e-6f;
        for (size_t i = 0; i < objects.size(); i++)
        {
            MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(objects[i]);
            m->st_T = {t * float(i % 7), float(i), 0.0f};
        }
    }
    void Record(int frames)
    {
        for (int f = 0; f < frames; f++)
        {
            Move();
            CVCRManager::RecordFrame();
        }
    }
};

void BM_RecordFrame500(benchmark::State& state)
{
    Recorded r;
    r.Record(600); // rings full from here on
    for (auto _ : state)
    {
        r.Move();
        CVCRManager::RecordFrame();
    }
}
BENCHMARK(BM_RecordFrame500)->Unit(benchmark::kMicrosecond);

void BM_RewindFrame500(benchmark::State& state)
{
    Recorded r;
    r.Record(600);
    CVCRManager::StartRewind();
    for (auto _ : state)
    {
        if (!CVCRManager::IsRewinding())
        {
            state.PauseTiming();
            r.Record(600);
            CVCRManager::StartRewind();
            state.ResumeTiming();
        }
        g_PCClock.m_ll_TotalMicroseconds += Frame;
        CVCRManager::RewindFrame();
    }
}
BENCHMARK(BM_RewindFrame500)->Unit(benchmark::kMicrosecond);

// The reference: every frame, the 500 global matrices copied into a ring of
// nine seconds of frames.
void BM_PlainMatrixRingCopy500(benchmark::State& state)
{
    std::vector<MATH_tdst_Matrix> objects(NbObjects);
    for (MATH_tdst_Matrix& m : objects)
        MTX_SetIdentity(&m);
    const size_t frames = 9 * 60;
    std::vector<MATH_tdst_Matrix> ring(frames * NbObjects);
    size_t next = 0;
    for (auto _ : state)
    {
        std::copy(objects.begin(), objects.end(), ring.begin() + static_cast<long>(next * NbObjects));
        next = (next + 1) % frames;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainMatrixRingCopy500)->Unit(benchmark::kMicrosecond);
} // namespace
