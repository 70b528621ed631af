/*
 * Reads files out of the open bigfile, where each one is a 4-byte word (length plus a link bit)
 * followed by its data. One path puts the data in a shared buffer that the next read overwrites,
 * the other in a heap block owned by the caller. Both start again at another position when the
 * word marks a link and links are to be followed. They work through the single handle in BIG_gst,
 * so a seek and the reads after it must not be separated by other use of that handle. While a
 * stream runs, BIG_fread takes its bytes from the stream, and a read that fails ends in BIG_Fatal.
 */
#include "BIGread.h"

#include "BIGdefs.h"
#include "BIGfat.h"
#include "BIGfatal.h"
#include "BIGio.h"
#include "BIGprivate.h"
#include "ENGloop.h"
#include "PCLog.h"

#include "memory/Allocator.h"

#include <cstdio>
#include <cstring>

#define BIGREAD_SOURCE BIG_SOURCE_DIR "BIGread.cpp"

namespace
{
// Pointer and capacity change together; the capacity only grows until BIG_FreeReadBuffers resets
// both.
uint8_t* s_puc_ReadBuffer = nullptr;
uint32_t s_ul_ReadBufferSize = 0;

// Links name other files; a link that leads back to itself would be followed
// for ever.
constexpr uint32_t MaxLinkDepth = 16;

void CheckLinkDepth(uint32_t depth)
{
    // Callers pass the depth of the read about to start. The first file is depth 0, so 15 links
    // are followed and the sixteenth, which would start depth 16, is fatal.
    if (depth >= MaxLinkDepth)
        BIG_Fatal(BIGREAD_SOURCE, 290, "ul_LinkDepth < BIG_MaxLinkDepth", "Big file corrupt", "link files form a loop");
}

// The key of the file at a position, 0xFFFFFFFF when the FAT names none.
uint32_t KeyAt(uint32_t position)
{
    // A linear scan is enough here, as only FatalRead asks. A table without pairs skips the loop
    // and gives 0xFFFFFFFF.
    const LOA_tdst_KeyTable& fat = BIG_gst.st_FatKeys;
    for (uint32_t i = 0; fat.p_Pairs && i < fat.ul_Count; ++i)
        if (fat.p_Pairs.Get()[i].ul_Value == position)
            return fat.p_Pairs.Get()[i].ul_Key;
    return 0xFFFFFFFFu;
}

// A read of the file at a position failed: the report's text names neither
// the file nor its key, so the line before it does, in the log and on
// standard error where the report goes.
[[noreturn]] void FatalRead(uint32_t position, int32_t line, const char* expression, const char* message,
                            const char* detail = nullptr)
{
    char text[128];
    const uint32_t key = KeyAt(position);
    if (key != 0xFFFFFFFFu)
        std::snprintf(text, sizeof text, "[Fatal] BIG_ReadFile() - Key %08x at position %08x cannot be read\n", key,
                      position);
    else
        std::snprintf(text, sizeof text,
                      "[Fatal] BIG_ReadFile() - The file at position %08x (no key of the FAT) cannot be read\n",
                      position);
    PCLog_Printf("%s", text);
    std::fputs(text, stderr);
    BIG_Fatal(BIGREAD_SOURCE, line, expression, message, detail);
}

void* ReadFileAt(uint32_t _ul_Pos, uint32_t* _pul_Length, bool followLinks, uint32_t depth)
{
    if (BIG_fseek((BIG_gst.h_CLibFileHandle), _ul_Pos, 0) != 0)
        FatalRead(_ul_Pos, 254, "BIG_fseek((BIG_gst.h_CLibFileHandle), _ul_Pos, 0) == 0", "fseek error");
    // The length word goes through the same shared buffer as the data, so it is copied to a local
    // before the buffer is grown and overwritten.
    uint8_t* p_Buffer = static_cast<uint8_t*>(BIG_GetReadBuffer(4));
    if (BIG_fread(p_Buffer, sizeof(uint32_t), (BIG_gst.h_CLibFileHandle)) != 1)
        FatalRead(_ul_Pos, 260, "BIG_fread(p_Buffer, sizeof(ULONG), (BIG_gst.h_CLibFileHandle)) == 1",
                  "Error while reading file");
    uint32_t word;
    std::memcpy(&word, p_Buffer, 4);
    word = BIG_Swap(word);
    // The mask clears bit 31: a word of 0x80000004 gives a length of 4. The unmasked word is kept
    // for the link test below.
    const uint32_t ul_Length = word & BIG_LengthMask;
    if (_pul_Length)
        *_pul_Length = ul_Length;

    // A length that runs past the end of the file cannot be read: fail as the
    // read would, before the buffer grows to it.
    if (BIG_gi_SpeedMode != BIG_SpeedMode_Streaming && !BIG_InFile(uint64_t(_ul_Pos) + 4, ul_Length))
        FatalRead(_ul_Pos, 285, "BIG_fread((UCHAR *) p_Buffer, ul_Length, (BIG_gst.h_CLibFileHandle)) == 1",
                  "Error while reading file");

    // One byte more than the data, for the closing 0. Growing may move the block, so the pointer
    // must be taken again. An empty file gets a buffer too, but no 0 is written to it.
    p_Buffer = static_cast<uint8_t*>(BIG_GetReadBuffer(ul_Length + 1));
    if (p_Buffer == nullptr)
        FatalRead(_ul_Pos, 280, "p_Buffer != 0L", "Not enough memory");
    if (ul_Length > 0)
    {
        if (BIG_fread((uint8_t*)p_Buffer, ul_Length, (BIG_gst.h_CLibFileHandle)) != 1)
            FatalRead(_ul_Pos, 285, "BIG_fread((UCHAR *) p_Buffer, ul_Length, (BIG_gst.h_CLibFileHandle)) == 1",
                      "Error while reading file");
        p_Buffer[ul_Length] = 0;
    }

    if ((word & BIG_LinkBit) && followLinks)
    {
        // The key has to be taken out of the buffer before the recursive read, which reuses that
        // buffer for the target's data.
        const uint32_t position = BIG_KeyToPos(LOA_PickLinkKey(p_Buffer, ul_Length));
        if (position == BIG_NoPosition)
        {
            // A link to a key without a position is not fatal here: the caller gets length 0 with
            // a non-null buffer.
            if (_pul_Length)
                *_pul_Length = 0;
            return p_Buffer;
        }
        CheckLinkDepth(depth + 1);
        // The nested read overwrites the reported length, so the caller sees the target's length
        // and not the link's.
        return ReadFileAt(position, _pul_Length, true, depth + 1);
    }
    return p_Buffer;
}

void* ReadFileAllocAt(uint32_t _ul_Pos, uint32_t* _pul_Length, bool followLinks, uint32_t depth)
{
    if (BIG_fseek((BIG_gst.h_CLibFileHandle), _ul_Pos, 0) != 0)
        FatalRead(_ul_Pos, 336, "BIG_fseek((BIG_gst.h_CLibFileHandle), _ul_Pos, 0) == 0", "fseek error");
    // The word is read into a local, which leaves the shared read buffer and any data still in it
    // untouched.
    uint32_t ul_Length;
    if (BIG_fread((uint8_t*)&ul_Length, sizeof(uint32_t), (BIG_gst.h_CLibFileHandle)) != 1)
        FatalRead(_ul_Pos, 342,
                  "BIG_fread((UCHAR *) &ul_Length, sizeof(ULONG), (BIG_gst.h_CLibFileHandle)) == 1",
                  "Error while reading file");
    const uint32_t word = BIG_Swap(ul_Length);
    ul_Length = word & BIG_LengthMask;
    if (_pul_Length)
        *_pul_Length = ul_Length;

    // Stays null for an empty file, so null with length 0 is a valid result and not a failure.
    uint8_t* p_Buffer = nullptr;
    if (ul_Length > 0)
    {
        // The sum is 64-bit because a position of 0xFFFFFFFC plus 4 would wrap to 0 in 32 bits and
        // pass the check. In a file of 100 bytes, a position of 90 leaves room for at most 6 bytes
        // of data.
        if (BIG_gi_SpeedMode != BIG_SpeedMode_Streaming && !BIG_InFile(uint64_t(_ul_Pos) + 4, ul_Length))
            FatalRead(_ul_Pos, 361, "BIG_fread((UCHAR *) p_Buffer, ul_Length, (BIG_gst.h_CLibFileHandle)) == 1",
                      "Error while reading file");
        p_Buffer = static_cast<uint8_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), ul_Length + 1));
        if (p_Buffer == nullptr)
            FatalRead(_ul_Pos, 358, "p_Buffer != 0L", "Not enough memory");
        if (BIG_fread((uint8_t*)p_Buffer, ul_Length, (BIG_gst.h_CLibFileHandle)) != 1)
            FatalRead(_ul_Pos, 361, "BIG_fread((UCHAR *) p_Buffer, ul_Length, (BIG_gst.h_CLibFileHandle)) == 1",
                      "Error while reading file");
        p_Buffer[ul_Length] = 0;
    }

    if ((word & BIG_LinkBit) && followLinks)
    {
        // The key is held by value, so the link's own block can be freed before the target is
        // read; the caller only receives the last block.
        const uint32_t key = LOA_PickLinkKey(p_Buffer, ul_Length);
        nok::Free(p_Buffer);
        CheckLinkDepth(depth + 1);
        return ReadFileAllocAt(BIG_KeyToPos(key), _pul_Length, true, depth + 1);
    }
    return p_Buffer;
}
} // namespace

int32_t BIG_fseek(FILE* stream, uint32_t position, int32_t origin)
{
    // The position is unsigned and goes through off_t, so where off_t has 64 bits, positions from
    // 2 GB up do not turn negative.
    return fseeko(stream, off_t(position), origin) == 0 ? 0 : -1;
}

int32_t BIG_fread(void* buffer, uint32_t n, FILE* stream)
{
    if (BIG_gi_SpeedMode == BIG_SpeedMode_Streaming)
        return BIG_fdStream_Read(buffer, n);
    // Zero must be caught before the division below. It returns 0, which callers take for a
    // failure, so they test for empty data first.
    if (n == 0 || stream == nullptr)
        return 0;
    // Counts whole blocks of n: 4 of 4 bytes give 1, while 3 of 4 give 0, so a partial read counts
    // as failed.
    return static_cast<int32_t>(std::fread(buffer, 1, n, stream) / n);
}

void BIG_ReadDataAt(uint32_t _ul_Pos, void* _p_Buffer, uint32_t _ul_Length)
{
    // Without this, BIG_fread would return 0 for the empty read and end in the fatal error below.
    if (_ul_Length == 0)
        return;
    if (BIG_fseek((BIG_gst.h_CLibFileHandle), _ul_Pos, 0) != 0)
        BIG_Fatal(BIGREAD_SOURCE, 141, "BIG_fseek((BIG_gst.h_CLibFileHandle), _ul_Pos, 0) == 0", "fseek error");
    if (BIG_fread((uint8_t*)_p_Buffer, _ul_Length, (BIG_gst.h_CLibFileHandle)) != 1)
        BIG_Fatal(BIGREAD_SOURCE, 144, "BIG_fread((UCHAR *) _p_Buffer, _ul_Length, (BIG_gst.h_CLibFileHandle)) == 1",
                  "Error while reading file");
}

uint32_t BIG_ReadFileLength(uint32_t _ul_Pos)
{
    uint32_t ul_Length;
    if (BIG_IsStreaming())
    {
        // The position plays no part here: the result depends on where the stream stands, so calls
        // must follow the stream's order.
        std::memcpy(&ul_Length, BIG_SpeedMode_GetNext(sizeof(uint32_t)), 4);
        return BIG_Swap(ul_Length) & BIG_LengthMask;
    }
    if (BIG_fseek((BIG_gst.h_CLibFileHandle), _ul_Pos, 0) != 0)
        BIG_Fatal(BIGREAD_SOURCE, 87, "BIG_fseek((BIG_gst.h_CLibFileHandle), _ul_Pos, 0) == 0", "fseek error");
    if (BIG_fread((uint8_t*)&ul_Length, sizeof(uint32_t), (BIG_gst.h_CLibFileHandle)) != 1)
        BIG_Fatal(BIGREAD_SOURCE, 98, "BIG_fread((UCHAR *) &ul_Length, sizeof(ULONG), (BIG_gst.h_CLibFileHandle)) == 1",
                  "Error while reading file");
    return BIG_Swap(ul_Length) & BIG_LengthMask;
}

void* BIG_ReadFileAlloc(uint32_t position, uint32_t* length, bool followLinks)
{
    return ReadFileAllocAt(position, length, followLinks, 0);
}

void* BIG_ReadFile(uint32_t position, uint32_t* length, bool followLinks)
{
    // A stream has its own order, so position and followLinks are ignored.
    if (BIG_IsStreaming())
        return LOA_FetchFile(length);
    return ReadFileAt(position, length, followLinks, 0);
}

void* BIG_GetReadBuffer(uint32_t size)
{
    // A smaller request returns the same block unchanged. A larger one may move it, which makes
    // pointers from earlier calls stale, though the old contents are carried over.
    if (size > s_ul_ReadBufferSize)
    {
        s_puc_ReadBuffer = static_cast<uint8_t*>(
            s_puc_ReadBuffer ? Allocator::ReallocOrThrow(nok::GetMainAllocator(), s_puc_ReadBuffer, size)
                             : Allocator::MallocOrThrow(nok::GetMainAllocator(), size));
        s_ul_ReadBufferSize = size;
    }
    return s_puc_ReadBuffer;
}

void BIG_FreeReadBuffers()
{
    // LOA_Resolve calls this after every pass; until a quit is requested the buffer is kept for
    // reuse.
    if (ENG_gi_QuitRequest == 0)
        return;
    nok::Free(s_puc_ReadBuffer);
    // Resetting both lets a later BIG_GetReadBuffer allocate afresh.
    s_puc_ReadBuffer = nullptr;
    s_ul_ReadBufferSize = 0;
}
