// The particle pool: one static array handed out in runs of 32-particle blocks.
#include <cstring>

#include "PRTprivate.h"

// Hands out particle storage from a fixed array: a first-fit search over a bitmap finds enough
// neighbouring free blocks, marks them and returns their first particle. Freeing clears the same
// bits. A run's length is not stored, so PRT_FreeBlocks needs the count given to PRT_AllocBlocks.
PRT_tdst_Particle PRT_gast_Pool[PRT_C_PoolSize];
// One bit per block: block 37 is bit 5 of word 1.
uint32_t PRT_gaul_UseMask[PRT_C_NbBlocks / 32];

namespace
{
bool PRT_BlockUsed(uint32_t b)
{
    return (PRT_gaul_UseMask[b >> 5] >> (b & 31)) & 1u;
}

void PRT_MarkBlocks(uint32_t first, uint32_t n, bool used)
{
    for (uint32_t b = first; b < first + n && b < PRT_C_NbBlocks; b++)
    {
        if (used)
            PRT_gaul_UseMask[b >> 5] |= 1u << (b & 31);
        else
            PRT_gaul_UseMask[b >> 5] &= ~(1u << (b & 31));
    }
}

uint32_t PRT_BlocksFor(uint32_t count)
{
    return (count + PRT_C_BlockSize - 1) / PRT_C_BlockSize;
}
} // namespace

void PRT_ClearPool()
{
    std::memset(PRT_gaul_UseMask, 0, sizeof(PRT_gaul_UseMask));
}

// Null for a count of 0, or when no single run is long enough, however many blocks are free in
// total.
PRT_tdst_Particle* PRT_AllocBlocks(uint32_t count)
{
    const uint32_t n = PRT_BlocksFor(count);
    if (!n || n > PRT_C_NbBlocks)
        return nullptr;
    uint32_t run = 0;
    for (uint32_t b = 0; b < PRT_C_NbBlocks; b++)
    {
        // A used block ends a run.
        run = PRT_BlockUsed(b) ? 0 : run + 1;
        if (run == n)
        {
            const uint32_t first = b + 1 - n;
            PRT_MarkBlocks(first, n, true);
            return &PRT_gast_Pool[first * PRT_C_BlockSize];
        }
    }
    return nullptr;
}

void PRT_FreeBlocks(PRT_tdst_Particle* first, uint32_t count)
{
    if (first < PRT_gast_Pool || first >= PRT_gast_Pool + PRT_C_PoolSize)
        return;
    const auto index = static_cast<uint32_t>(first - PRT_gast_Pool);
    PRT_MarkBlocks(index / PRT_C_BlockSize, PRT_BlocksFor(count), false);
}
