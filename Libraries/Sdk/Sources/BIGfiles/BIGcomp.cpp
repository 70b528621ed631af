/*
 * Measures and decodes the blocks of a bigfile stream, moving the input and output pointers of a
 * state the caller owns. BIGcomp_DecodeBlocks relies on the caller having checked that the blocks
 * are complete and fit, while BIGcomp_DecodeAllAvailableBlocks checks each block itself. Both pass
 * a block to DecodeOne, which copies a stored payload or has BIGcomp_DecodePayload run one or two
 * LZO passes. With BIG_gb_Compressed off the size queries and BIGcomp_DecodeBlocks work on fixed
 * raw chunks instead.
 */
#include "BIGcomp.h"

#include "BIGfatal.h"
#include "BIGio.h"
#include "cLoader.h"

#include "memory/Allocator.h"

#include <lzo/lzo1x.h>

#include <cstring>

#define BIGCOMP_SOURCE BIG_SOURCE_DIR "BIGcomp.cpp"

namespace
{
// Block header words are little-endian on disk whatever the swap switch says.
inline uint32_t ReadLe32(const uint8_t* p)
{
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not shift into the
    // sign bit of an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t StoredSize(uint32_t stored)
{
    return stored & ~BIGcomp_TwiceBit;
}

bool LzoReady()
{
    // The function-local static runs lzo_init once, on first use, and keeps its result for later
    // calls.
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// One LZO1X pass bounded by the output capacity; the length of what decoded
// cleanly, 0 when the data is broken. Trailing input is tolerated.
uint32_t Decompress(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t capacity)
{
    lzo_uint outLength = capacity;
    const int result = lzo1x_decompress_safe(in, inSize, out, &outLength, nullptr);
    if (result != LZO_E_OK && result != LZO_E_INPUT_NOT_CONSUMED)
        return 0;
    return static_cast<uint32_t>(outLength);
}

// Produces the d bytes of one block whose header has been read; returns the
// decoded length (the caller compares it with d). A stored payload gives d
// bytes: only d fit the room the caller checked, and bytes past d are never
// part of the stream.
uint32_t DecodeOne(uint32_t d, uint32_t stored, const uint8_t* payload, uint8_t* out)
{
    const uint32_t s = StoredSize(stored);
    // With d = 100 and s = 120, 100 bytes are copied; the callers still advance the input by all
    // 120.
    if (s >= d)
    {
        std::memcpy(out, payload, d);
        return d;
    }
    // Goes in as the output capacity and comes back as the decoded length, so a short or failed
    // decode shows up as a value other than d.
    uint32_t length = d;
    BIGcomp_DecodePayload(stored, payload, out, &length);
    return length;
}
} // namespace

bool BIGcomp_HasCompleteBlock(const uint8_t* p, uint32_t available)
{
    if (!BIG_gb_Compressed)
        return available >= BIGcomp_RawChunkSize;
    // The tests go from 4 to 8 bytes so that each header word is read only once it is known to be
    // there. The last subtraction cannot wrap for the same reason: with 20 bytes available, a
    // payload of up to 12 is complete.
    if (available < BIGcomp_EndBlockSize)
        return false;
    if (ReadLe32(p) == 0)
        return true;
    if (available < BIGcomp_BlockHeaderSize)
        return false;
    return available - BIGcomp_BlockHeaderSize >= StoredSize(ReadLe32(p + 4));
}

uint32_t BIGcomp_BlockSize(const uint8_t* p)
{
    if (!BIG_gb_Compressed)
        return BIGcomp_RawChunkSize;
    // Reads the second header word, which an end block does not have, so the block must be an
    // ordinary one.
    return StoredSize(ReadLe32(p + 4)) + BIGcomp_BlockHeaderSize;
}

uint32_t BIGcomp_BlockDecodedSize(const uint8_t* p)
{
    if (!BIG_gb_Compressed)
        return BIGcomp_RawChunkSize;
    return ReadLe32(p) & 0x7FFFFFFF;
}

bool BIGcomp_FitsOutput(const uint8_t* p, uint32_t room)
{
    if (!BIG_gb_Compressed)
        return room >= BIGcomp_RawChunkSize;
    return room >= ReadLe32(p);
}

void BIGcomp_DecodePayload(uint32_t stored, const uint8_t* payload, uint8_t* output, uint32_t* length)
{
    // The capacity is saved before the length is zeroed; from then on every early return or failed
    // pass reports 0.
    const uint32_t capacity = *length & 0x7FFFFFFF;
    *length = 0;
    if (!LzoReady())
        return;
    const uint32_t s = StoredSize(stored);
    if (!(stored & BIGcomp_TwiceBit))
    {
        *length = Decompress(payload, s, output, capacity);
        return;
    }
    uint8_t* scratch = static_cast<uint8_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), BIGcomp_ScratchSize));
    // The first pass is bounded by the scratch size, so a payload that expands beyond it fails and
    // the second pass is skipped. The scratch block is freed either way.
    const uint32_t once = Decompress(payload, s, scratch, BIGcomp_ScratchSize);
    if (once != 0)
        *length = Decompress(scratch, once, output, capacity);
    nok::Free(scratch);
}

const uint8_t* BIGcomp_DecodeBlocks(BIGcomp_tdst_State* state, uint32_t count)
{
    state->ul_Produced = 0;
    if (!BIG_gb_Compressed)
    {
        const uint32_t bytes = count * BIGcomp_RawChunkSize;
        std::memcpy(state->puc_Out, state->puc_In, bytes);
        state->ul_Produced = bytes;
        state->puc_In += bytes;
        state->puc_Out += bytes;
        return state->puc_In;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t d = ReadLe32(state->puc_In);
        // An end block finishes the call even when fewer than count blocks were decoded.
        if (d == 0)
        {
            state->puc_In += BIGcomp_EndBlockSize;
            return state->puc_In;
        }
        const uint32_t stored = ReadLe32(state->puc_In + 4);
        state->puc_In += BIGcomp_BlockHeaderSize;
        if (DecodeOne(d, stored, state->puc_In, state->puc_Out) != d)
            BIG_Fatal(BIGCOMP_SOURCE, 301, "0", "Decode error");
        state->ul_Produced += d;
        state->puc_Out += d;
        state->puc_In += StoredSize(stored);
    }
    return state->puc_In;
}

const uint8_t* BIGcomp_DecodeAllAvailableBlocks(BIGcomp_tdst_State* state, const uint8_t* end, int32_t room)
{
    if (!BIG_gb_Compressed)
        BIG_Fatal(BIGCOMP_SOURCE, 401, "0", "Code not done yet!!!!");
    state->ul_Produced = 0;
    while (state->puc_In < end)
    {
        const uint32_t available = static_cast<uint32_t>(end - state->puc_In);
        // An incomplete block stays unread with the state still at its header, so a later call can
        // resume there once more input has arrived.
        if (!BIGcomp_HasCompleteBlock(state->puc_In, available))
            break;
        const uint32_t d = ReadLe32(state->puc_In);
        // Masking bit 31 keeps the signed comparison from seeing a negative size. With room for
        // 1000 bytes and two blocks of 600, the first is decoded, room drops to 400 and the second
        // waits. An end block passes even with room 0.
        if (static_cast<int32_t>(d & 0x7FFFFFFF) > room)
            break;
        if (d == 0)
        {
            state->puc_In += BIGcomp_EndBlockSize;
            break;
        }
        const uint32_t stored = ReadLe32(state->puc_In + 4);
        state->puc_In += BIGcomp_BlockHeaderSize;
        if (DecodeOne(d, stored, state->puc_In, state->puc_Out) != d)
            BIG_Fatal(BIGCOMP_SOURCE, 375, "0", "Decode error");
        state->ul_Produced += d;
        if (BIG_gb_SpeedModeAllowed)
            cLoader::CheckTimeSlice("BIGcomp_DecodeAllAvailableBlocks", 0);
        state->puc_Out += d;
        state->puc_In += StoredSize(stored);
        room -= static_cast<int32_t>(d);
    }
    return state->puc_In;
}
