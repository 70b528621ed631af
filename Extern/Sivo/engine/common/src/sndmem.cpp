// Sound engine memory: the main heap, and aligned blocks that remember their
// size and their heap block in the two words before them.
#include <cstring>

#include "base/memory/Allocator.h"
#include "sndwin.h"

namespace
{
struct AlignedPrefix
{
    uint32_t ulSize;
    uint32_t ulBlock; // the heap block, below 4 GB like every engine address
};
// PrefixOf steps back by this size and SND_fn_pvMallocSndAligned reserves a literal 8 bytes for
// it, so the two must agree.
static_assert(sizeof(AlignedPrefix) == 8);

AlignedPrefix* PrefixOf(void* block)
{
    return static_cast<AlignedPrefix*>(block) - 1;
}
} // namespace

void* SND_fn_pvMallocSnd_Real(uint32_t size, uint32_t)
{
    return Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
}

void* SND_fn_pvReAllocSnd(void* block, uint32_t size)
{
    return Allocator::ReallocOrThrow(nok::GetMainAllocator(), block, size);
}

void SND_fn_vFreeSnd(void* block)
{
    nok::Free(block);
}

void* SND_fn_pvMallocSndAligned(uint32_t size, uint32_t alignment)
{
    if (size == 0)
        return nullptr;
    // The alignment is rounded up to a multiple of 4, which also keeps the two prefix words
    // aligned.
    const uint32_t a = alignment < 4 ? 4 : (alignment + 3u) & ~3u;
    // The extra bytes hold the 8-byte prefix and the padding, at most a - 1, needed to reach the
    // boundary.
    uint8_t* block = static_cast<uint8_t*>(SND_fn_pvMallocSnd_Real(size + a + 8, 0));
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) + 8;
    // Division is used rather than a mask because a may not be a power of two, such as 12. With a
    // block at 0x1000 and a = 16, start is 0x1008, the result 0x1010 and the prefix lies at
    // 0x1008.
    const uintptr_t aligned = (start + a - 1) / a * a;
    void* result = reinterpret_cast<void*>(aligned);
    PrefixOf(result)->ulSize = size;
    PrefixOf(result)->ulBlock = uint32_t(reinterpret_cast<uintptr_t>(block));
    return result;
}

void SND_fn_vFreeSndAligned(void* block, uint32_t)
{
    // The heap knows only the original block, so its address is read back from the prefix; the
    // pointer must come from SND_fn_pvMallocSndAligned.
    if (block)
        nok::Free(reinterpret_cast<void*>(uintptr_t(PrefixOf(block)->ulBlock)));
}

void* SND_fn_pvReAllocSndAligned(void* block, uint32_t size, uint32_t alignment)
{
    if (size == 0)
    {
        SND_fn_vFreeSndAligned(block, 0);
        return nullptr;
    }
    // The data always moves to a new block, since the alignment may differ; the smaller of the two
    // sizes is copied before the old block is freed.
    void* fresh = SND_fn_pvMallocSndAligned(size, alignment);
    if (block)
    {
        const uint32_t old = PrefixOf(block)->ulSize;
        std::memcpy(fresh, block, old < size ? old : size);
        SND_fn_vFreeSndAligned(block, 0);
    }
    return fresh;
}

uint32_t SND_fn_vMemCopySnd(void* destination, const void* source, uint32_t n)
{
    std::memcpy(destination, source, n);
    return n;
}

void SND_fn_vMemsetSnd(void* destination, int32_t byte, uint32_t n)
{
    std::memset(destination, byte, n);
}

void SND_fn_vMemMoveSnd(void* destination, const void* source, uint32_t n)
{
    std::memmove(destination, source, n);
}

int32_t SND_fn_bInitMallocSnd()
{
    return 1;
}

void SND_fn_vDesInitMallocSnd() {}
