// Looking up texture indices in a list of 300 textures: indices whose slot
// is free (a layer naming a texture that is gone) against indices in use
// (the reference).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "TEXlist.h"

namespace
{
constexpr int32_t kTextures = 300;
constexpr int32_t kLookups = 64;

// Every third texture released: free slots spread through the list.
void FillList()
{
    TEX_CloseGlobalList();
    TEX_InitGlobalList();
    for (int32_t i = 0; i < kTextures; i++)
        TEX_AddTextureRef(TEX_AddTexture(0x10000000u + static_cast<uint32_t>(i), 0, 1));
    for (int32_t i = 0; i < kTextures; i += 3)
        TEX_ReleaseTexture(i);
}

void Lookups(benchmark::State& state, int32_t first)
{
    FillList();
    for (auto _ : state)
        for (int32_t n = 0; n < kLookups; n++)
            benchmark::DoNotOptimize(TEX_GetTexture(first + (n % (kTextures / 3)) * 3));
    state.SetItemsProcessed(state.iterations() * kLookups);
    TEX_CloseGlobalList();
}

void BM_GetTextureFreeSlot(benchmark::State& state)
{
    Lookups(state, 0);
}

// The reference: the same number of lookups of textures in use.
void BM_GetTextureInUse(benchmark::State& state)
{
    Lookups(state, 1);
}
} // namespace

BENCHMARK(BM_GetTextureFreeSlot);
BENCHMARK(BM_GetTextureInUse);
