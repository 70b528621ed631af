/*
 * Reads one compressed stream of the bigfile at a time and hands out its decoded bytes in order.
 * Raw bytes enter a window, complete blocks are decoded from it into a second buffer, and a cursor
 * there marks what has been handed out. Two readers share this static state:
 * BIG_SpeedMode_freadStream fills the window from the disk cache, BIG_fdStream_Read from the C
 * file handle. Either one opens its buffers on the first read after BIG_SpeedMode_Start, which
 * sets the stream's position. LOA_FetchFile works on top of the cache reader and walks the stream
 * record by record.
 */
#include "BIGio.h"

#include "BIGcomp.h"
#include "BIGfat.h"
#include "BIGfatal.h"
#include "BIGprivate.h"
#include "BIGread.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "SOUNDbinding.h"
#include "cLoader.h"

#include "memory/Allocator.h"

#include <cstdio>
#include <cstring>

#define BIGIO_SOURCE BIG_SOURCE_DIR "BIGio.cpp"

int32_t BIG_gb_SpeedModeAllowed = 0;
int32_t BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
int32_t BIG_gb_Compressed = 1;
int32_t BIG_gi_ReadSize = BIG_DecodedBufferSize;
// Stream bytes not yet read into the window. A refill that finds 0 here has run off the end of the
// stream.
int32_t BIG_si_BinFileSize = 0;

namespace
{
constexpr uint32_t SectorSize = 2048;
// BIG_WindowSize plus three sectors; the reads themselves stop at BIG_WindowSize.
constexpr uint32_t FdWindowSize = 0x41800;

// Its low 20 bits are reused to build the raw and extra stream keys; 0 means that no stream has
// been asked for yet.
uint32_t s_ul_LastStreamKey = 0;
uint32_t s_ul_StreamPos = 0;
uint32_t s_ul_StreamSize = 0xFFFFFFFF; // from the stream table, -1 when absent

alignas(64) uint8_t s_auc_Decoded[BIG_DecodedBufferSize];
alignas(64) uint8_t s_auc_Window[BIG_WindowSize];

// Decoded bytes: [0, count) valid, [0, cursor) handed out.
uint8_t* s_puc_Decoded = nullptr;
uint32_t s_ul_DecodedCapacity = 0;
uint32_t s_ul_Cursor = 0;
uint32_t s_ul_DecodedCount = 0;
bool s_b_DecodedOnHeap = false;

// Raw stream bytes: [window, end) valid, next = first undecoded byte.
uint8_t* s_puc_Window = nullptr;
bool s_b_WindowOnHeap = false;
uint8_t* s_puc_WindowEnd = nullptr;
const uint8_t* s_puc_WindowNext = nullptr;
// FdRefill needs this to work out where in the file to read on.
uint32_t s_ul_WindowOffset = 0; // stream offset of the window's first byte

// 0xFFFFFFFF makes LOA_FetchFile expect LOA_GetCurrentKey() instead.
uint32_t s_ul_FetchKey = 0xFFFFFFFF;
bool s_b_FetchAny = false;
// Key named when the stream runs out; the fetched key while a fetch runs.
uint32_t s_ul_SearchedKey = 0xFFFFFFFF;

// Only heap buffers are freed; the cache reader's static arrays are just let go. The null
// s_puc_Decoded is what makes the next read open the stream afresh.
void ForgetBuffers()
{
    if (s_b_DecodedOnHeap)
        nok::Free(s_puc_Decoded);
    if (s_b_WindowOnHeap)
        nok::Free(s_puc_Window);
    s_puc_Decoded = nullptr;
    s_b_DecodedOnHeap = false;
    s_puc_Window = nullptr;
    s_b_WindowOnHeap = false;
    s_puc_WindowEnd = nullptr;
    s_puc_WindowNext = nullptr;
    s_ul_Cursor = 0;
    s_ul_DecodedCount = 0;
    s_ul_DecodedCapacity = 0;
}

uint32_t ReadWord(const void* p)
{
    uint32_t word;
    std::memcpy(&word, p, 4);
    return BIG_Swap(word);
}

uint32_t ClampRemaining(int64_t value)
{
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}

// Outside a fetch no key is being searched for, so the current key is named instead.
[[noreturn]] void FatalEndOfStream()
{
    const uint32_t key = s_ul_SearchedKey != 0xFFFFFFFF ? s_ul_SearchedKey : LOA_GetCurrentKey();
    char message[128];
    std::snprintf(message, sizeof message,
                  "\nReached End Of Stream. Looks like a key[%08x] was not found in the stream.\n", key);
    BIG_Fatal(BIGIO_SOURCE, 923, "BIG_si_BinFileSize != 0", message);
}

[[noreturn]] void FatalReadBuffer(uint32_t need)
{
    char message[96];
    std::snprintf(message, sizeof message, "Read Buffer not big enough. Need %d bytes..", int32_t(need));
    BIG_Fatal(BIGIO_SOURCE, 963, "0", message);
}

// A request is handed out as one contiguous piece of the decoded buffer, so it can't be larger
// than that buffer.
void CheckRequestSize(uint32_t n)
{
    if (n > uint32_t(BIG_gi_ReadSize))
    {
        char message[128];
        std::snprintf(message, sizeof message,
                      "Decompression Buffer not big enough. Need %d bytes to go through decompression.", int32_t(n));
        BIG_Fatal(BIGIO_SOURCE, 896, "_i_Size <= BIG_gi_ReadSize", message);
    }
}

// A block that does not fit the whole window can never become complete.
void CheckBlockFitsWindow(uint32_t kept)
{
    // At this size the refill would have room for 0 new bytes, and the loop waiting for a complete
    // block would never end.
    if (kept >= BIG_WindowSize)
        BIG_Fatal(BIGIO_SOURCE, 930, "BIGcomp_BlockSize(p) <= window size", "Big file corrupt",
                  "a stream block is larger than the read window");
}

// Decodes everything complete in the window into the decoded buffer.
void DecodeWindow()
{
    // Appends behind the bytes already decoded. The pointer that comes back is the start of the
    // raw bytes still to be decoded.
    BIGcomp_tdst_State state{s_puc_WindowNext, s_puc_Decoded + s_ul_DecodedCount, 0};
    s_puc_WindowNext =
        BIGcomp_DecodeAllAvailableBlocks(&state, s_puc_WindowEnd, int32_t(s_ul_DecodedCapacity - s_ul_DecodedCount));
    s_ul_DecodedCount += state.ul_Produced;
}

// Moves the undecoded tail to the window's base and fills up behind it from
// the disk cache.
void RefillWindowFromCache()
{
    if (BIG_si_BinFileSize == 0)
        FatalEndOfStream();
    const uint32_t tail = uint32_t(s_puc_WindowEnd - s_puc_WindowNext);
    CheckBlockFitsWindow(tail);
    // Has to happen before s_puc_WindowNext is reset below. With a tail of 1000 bytes the room is
    // 262144 - 1000 = 261144; if 50000 bytes of the stream remain, the chunk is 50000 and the next
    // refill is fatal.
    s_ul_WindowOffset += uint32_t(s_puc_WindowNext - s_puc_Window);
    std::memmove(s_puc_Window, s_puc_WindowNext, tail);
    const uint32_t room = BIG_WindowSize - tail;
    const uint32_t chunk = uint32_t(BIG_si_BinFileSize) < room ? uint32_t(BIG_si_BinFileSize) : room;
    // Need and most are equal, so this returns only once the whole chunk has arrived.
    GetDataFromStreamingBuffer(chunk, s_puc_Window + tail, chunk);
    BIG_si_BinFileSize = int32_t(ClampRemaining(int64_t(BIG_si_BinFileSize) - chunk));
    s_puc_WindowNext = s_puc_Window;
    s_puc_WindowEnd = s_puc_Window + tail + chunk;
}

// First read of a disk-cache stream: the length word and the first blocks.
void OpenCacheStream()
{
    // These are static arrays, so the heap flags must stay false or ForgetBuffers would free them.
    s_puc_Decoded = s_auc_Decoded;
    s_ul_DecodedCapacity = BIG_DecodedBufferSize;
    s_puc_Window = s_auc_Window;
    s_ul_Cursor = 0;
    s_ul_DecodedCount = 0;
    s_ul_WindowOffset = 0;

    // Waits only for the 4-byte length word but takes whatever else has already arrived, up to
    // BIG_FirstFillSize.
    const uint32_t copied = GetDataFromStreamingBuffer(4, s_puc_Window, BIG_FirstFillSize);
    uint32_t size = ReadWord(s_puc_Window);
    // A size from the stream table wins over the length word in the stream.
    if (s_ul_StreamSize != 0xFFFFFFFF)
        size = s_ul_StreamSize;
    const uint64_t end = uint64_t(s_ul_StreamPos) + size;
    BIG_Cache_SetEnd(end > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(end));

    // The size includes the length word itself. A size of 0x50000 fills 0x20000 now and leaves
    // 0x30000 for later refills.
    const uint32_t fill = size < BIG_FirstFillSize ? size : BIG_FirstFillSize;
    BIG_si_BinFileSize = int32_t(ClampRemaining(int64_t(size) - fill) & 0x7FFFFFFF);
    // For a short stream, copied can exceed fill; the surplus belongs to what follows in the file
    // and is cut off by s_puc_WindowEnd.
    if (copied < fill)
        GetDataFromStreamingBuffer(fill - copied, s_puc_Window + copied, fill - copied);
    s_puc_WindowEnd = s_puc_Window + fill;
    // The first block starts behind the length word.
    s_puc_WindowNext = s_puc_Window + (fill < 4 ? fill : 4);

    cLoader::CheckTimeSlice("BIG_SpeedMode_freadStream", 0);
    DecodeWindow();
    cLoader::CheckTimeSlice("BIG_SpeedMode_freadStream", 1);
}

// --- the file-descriptor stream reader ------------------------------------

void FdSeek(uint32_t position)
{
    if (BIG_fseek(BIG_gst.h_CLibFileHandle, position, 0) != 0)
        BIG_Fatal(BIGIO_SOURCE, 1012, "BIG_fseek((BIG_gst.h_CLibFileHandle), ul_Pos, 0) == 0", "fseek error");
}

// Calls fread directly, because BIG_fread is itself served by BIG_fdStream_Read while a stream
// runs. The count may be short at the end of the file, and callers go by it.
uint32_t FdRead(void* buffer, uint32_t n)
{
    return n == 0 ? 0 : uint32_t(std::fread(buffer, 1, n, BIG_gst.h_CLibFileHandle));
}

// Reads the first sector into the still empty decoded buffer just to learn the length, then seeks
// back and fills the window from the stream's start. Nothing is decoded here; BIG_fdStream_Read
// does that block by block.
void FdOpen()
{
    s_puc_Decoded = static_cast<uint8_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), BIG_gi_ReadSize));
    s_b_DecodedOnHeap = true;
    s_ul_DecodedCapacity = uint32_t(BIG_gi_ReadSize);
    s_puc_Window = static_cast<uint8_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), FdWindowSize));
    s_b_WindowOnHeap = true;
    s_ul_Cursor = 0;
    s_ul_DecodedCount = 0;

    FdSeek(s_ul_StreamPos);
    if (FdRead(s_puc_Decoded, SectorSize) < 4)
        BIG_Fatal(BIGIO_SOURCE, 1020, "BIG_fread(p_Buffer, 2048, (BIG_gst.h_CLibFileHandle)) == 1",
                  "Error while reading file");
    const uint32_t length = ReadWord(s_puc_Decoded);
    const uint32_t fill = length < BIG_WindowSize ? length : BIG_WindowSize;
    FdSeek(s_ul_StreamPos);
    const uint32_t got = FdRead(s_puc_Window, fill);
    BIG_si_BinFileSize = int32_t(ClampRemaining(int64_t(length) - fill) & 0x7FFFFFFF);
    s_ul_WindowOffset = 0;
    s_puc_WindowEnd = s_puc_Window + got;
    s_puc_WindowNext = s_puc_Window + (got < 4 ? got : 4);
}

// Keeps the whole sectors of the undecoded tail and reads on behind them;
// the partial sector is read again with the rest, on sector boundaries.
void FdRefill()
{
    if (BIG_si_BinFileSize == 0)
        FatalEndOfStream();
    // A tail of 5000 bytes splits into 4096 kept and 904 to be read again.
    const uint32_t tail = uint32_t(s_puc_WindowEnd - s_puc_WindowNext);
    const uint32_t kept = tail & ~(SectorSize - 1);
    CheckBlockFitsWindow(kept);
    const uint32_t partial = tail - kept;
    s_ul_WindowOffset += uint32_t(s_puc_WindowNext - s_puc_Window);
    std::memmove(s_puc_Window, s_puc_WindowNext, kept);

    // The bytes read twice are added before rounding up: with 10000 left and a partial of 904,
    // 10904 becomes six sectors, 12288.
    const uint64_t wanted =
        (uint64_t(uint32_t(BIG_si_BinFileSize)) + partial + SectorSize - 1) & ~uint64_t(SectorSize - 1);
    const uint32_t room = BIG_WindowSize - kept;
    const uint32_t toRead = wanted < room ? uint32_t(wanted) : room;
    FdSeek(s_ul_StreamPos + s_ul_WindowOffset + kept);
    // The first partial bytes of this read were in the window before, so only what lies beyond
    // them is progress.
    const uint32_t got = FdRead(s_puc_Window + kept, toRead);
    BIG_si_BinFileSize = int32_t(ClampRemaining(int64_t(wanted) - toRead) & 0x7FFFFFFF);
    s_puc_WindowNext = s_puc_Window;
    s_puc_WindowEnd = s_puc_Window + kept + got;
    // The file ended before the stream did.
    if (got <= partial)
        FatalEndOfStream();
}
} // namespace

bool BIG_IsStreaming()
{
    return BIG_gb_SpeedModeAllowed && BIG_gi_SpeedMode == BIG_SpeedMode_Streaming;
}

// Moves bits 24 to 27 down to bits 16 to 19 and keeps the low 16: 0x3D001234 gives 0xD1234. The
// other bits are dropped, so keys that differ only there share a stream.
uint32_t BIG_StreamKeyBits(uint32_t key)
{
    return ((key >> 8) & 0xF0000) | (key & 0xFFFF);
}

// Turns a key into a stream key, drops the running stream and starts the disk cache on the new
// one. World key 0x3D001234 with the alternative bit becomes 0xFF1D1234; a following
// BIG_StreamRawKey becomes 0xFF4D1234, because the mask 0xFFFFF strips the alternative bit.
void BIG_SpeedMode_Start(uint32_t key, bool alternative)
{
    if (!BIG_gb_SpeedModeAllowed)
        return;
    const uint32_t top = key >> 24;
    // The raw and extra keys are built from the previous stream key, so without one there is
    // nothing to start.
    if (s_ul_LastStreamKey == 0 && (key == BIG_StreamRawKey || key == BIG_StreamExtraKey || top == 0xFE))
        return;

    uint32_t streamKey;
    if (key == BIG_StreamRawKey)
    {
        streamKey = (s_ul_LastStreamKey & 0xFFFFF) | BIG_StreamRawKey;
        BIG_gb_Compressed = 0;
    }
    else if (key == BIG_StreamExtraKey)
    {
        streamKey = (s_ul_LastStreamKey & 0xFFFFF) | BIG_StreamExtraKey;
        BIG_gb_Compressed = 1;
    }
    else if (top == 0xFE || top == 0xFD)
    {
        // Keys with these top bytes are complete stream keys already.
        streamKey = key;
        BIG_gb_Compressed = 1;
    }
    else
    {
        streamKey = BIG_StreamWorldBase | BIG_StreamKeyBits(key) | (alternative ? BIG_StreamAlternativeBit : 0);
        BIG_gb_Compressed = 1;
    }

    // Recorded before the FAT lookup, so a world without a stream of its own still names the raw
    // and extra streams that follow it.
    s_ul_LastStreamKey = streamKey;
    if (BIG_gi_SpeedMode == BIG_SpeedMode_Streaming)
        BIG_Cache_Cancel();
    ForgetBuffers();
    // Idle before the lookup: if the stream is missing, the early return leaves BIG_IsStreaming
    // false.
    BIG_gi_SpeedMode = BIG_SpeedMode_Idle;

    // A stream must be in the FAT: a missing key would otherwise stand for
    // itself as a position far beyond the file.
    if (LOA_KeyTable_Find(streamKey, &BIG_gst.st_FatKeys) == LOA_KeyTable_NotFound || !BIG_Cache_IsOpen())
        return;
    const uint32_t position = BIG_KeyToPos(streamKey);

    BIG_gi_SpeedMode = BIG_SpeedMode_Streaming;
    s_ul_StreamPos = position;
    BIG_gi_ReadSize = BIG_DecodedBufferSize;
    s_ul_Cursor = 0;
    s_ul_WindowOffset = 0;
    s_ul_StreamSize = LOA_KeyTable_Find(streamKey, &BIG_gst_StreamTable);

    // Without a size the stream may run to the end of the file, no further.
    uint32_t length = s_ul_StreamSize;
    // A listed size that runs past the end of the file is treated like a missing one.
    if (length == 0xFFFFFFFF || !BIG_InFile(position, length))
        length = BIG_InFile(position, 0) ? uint32_t(BIG_gull_FileSize - position) : 0;
    // This end is provisional; OpenCacheStream sets it again on the first read, when the length
    // word is known.
    BIG_Cache_Start(position, length);
    BIG_Cache_Tick();

    SOUND_gb_EditorIdMode = 1;
}

void BIG_SpeedMode_Stop()
{
    if (!BIG_gb_SpeedModeAllowed)
        return;
    if (s_puc_Decoded != nullptr && BIG_gi_SpeedMode == BIG_SpeedMode_Streaming)
    {
        ForgetBuffers();
        BIG_Cache_Cancel();
    }
    BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
}

// Polls the disk cache until need bytes are in, and takes up to most if they are there. Need must
// not exceed most, or the loop could never finish.
uint32_t GetDataFromStreamingBuffer(uint32_t need, void* destination, uint32_t most)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t copied = 0;
    while (copied < need)
    {
        if (BIG_gb_SpeedModeAllowed)
            cLoader::CheckTimeSlice("GetDataFromStreamingBuffer", 0);
        // Sampled before the read on purpose. Sampled afterwards, data arriving in between would
        // look like a cache with nothing in flight and nothing delivered, and raise the error
        // below.
        const bool dry = BIG_Cache_IsDry();
        const uint32_t got = BIG_Cache_Read(out + copied, most - copied);
        BIG_Cache_Tick();
        copied += got;
        // Nothing in flight and nothing copied: the file ended before the
        // stream did, and waiting would never end.
        if (got == 0 && dry && copied < need)
            BIG_Fatal(BIGIO_SOURCE, 862, "copied >= need", "Big file corrupt",
                      "a stream runs past the end of the file");
    }
    return copied;
}

// Hands out a pointer into the decoded buffer instead of copying. The pointer holds only until a
// later call, which may shift or overwrite the buffer.
int32_t BIG_SpeedMode_freadStream(void** out, uint32_t n, FILE*)
{
    if (s_puc_Decoded == nullptr)
        OpenCacheStream();

    // The 64-bit sum keeps a huge n from wrapping round and passing the test.
    if (s_ul_Cursor + uint64_t(n) <= s_ul_DecodedCount)
    {
        *out = s_puc_Decoded + s_ul_Cursor;
        s_ul_Cursor += n;
        return 1;
    }

    // Moves the unread bytes to the front so that the request can become contiguous. With 1000
    // decoded, the cursor at 900 and n = 300, 100 bytes move and at least 200 more must be
    // decoded.
    s_ul_DecodedCount -= s_ul_Cursor;
    std::memmove(s_puc_Decoded, s_puc_Decoded + s_ul_Cursor, s_ul_DecodedCount);
    s_ul_Cursor = 0;
    CheckRequestSize(n);

    while (s_ul_DecodedCount < n)
    {
        if (!BIGcomp_HasCompleteBlock(s_puc_WindowNext, uint32_t(s_puc_WindowEnd - s_puc_WindowNext)))
        {
            RefillWindowFromCache();
            continue;
        }
        const uint32_t room = s_ul_DecodedCapacity - s_ul_DecodedCount;
        // The unread bytes are already at the front, so no more room can be made; a block that
        // does not fit now is fatal.
        if (!BIGcomp_FitsOutput(s_puc_WindowNext, room))
            FatalReadBuffer(BIGcomp_BlockDecodedSize(s_puc_WindowNext) + s_ul_DecodedCount);
        cLoader::CheckTimeSlice("BIG_SpeedMode_freadStream", 2);
        DecodeWindow();
    }
    *out = s_puc_Decoded;
    s_ul_Cursor = n;
    return 1;
}

void* BIG_SpeedMode_GetNext(uint32_t n)
{
    if (!BIG_IsStreaming())
        return nullptr;
    void* p = nullptr;
    BIG_SpeedMode_freadStream(&p, n, BIG_gst.h_CLibFileHandle);
    return p;
}

// Copies into the caller's buffer, so unlike the cache reader it can serve a request larger than
// its decoded buffer.
int32_t BIG_fdStream_Read(void* buffer, uint32_t n)
{
    uint8_t* dst = static_cast<uint8_t*>(buffer);
    if (s_puc_Decoded == nullptr)
        FdOpen();

    if (s_ul_Cursor + uint64_t(n) <= s_ul_DecodedCount)
    {
        std::memcpy(dst, s_puc_Decoded + s_ul_Cursor, n);
        s_ul_Cursor += n;
        return 1;
    }

    // Hand out what is decoded; the rest of the request is still to come.
    const uint32_t ready = s_ul_DecodedCount - s_ul_Cursor;
    std::memcpy(dst, s_puc_Decoded + s_ul_Cursor, ready);
    dst += ready;
    uint32_t rest = n - ready;
    // Makes room for the rest: a larger buffer if it exceeds the capacity, a restart at the front
    // if it does not fit behind the decoded bytes, else appending. Restarting loses nothing, since
    // the ready bytes have been copied out. With a capacity of 0x100000, a request of 0x180000 and
    // 0x20000 ready, the buffer grows to 0x160000.
    if (rest > s_ul_DecodedCapacity)
    {
        uint8_t* bigger = static_cast<uint8_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), rest));
        std::memcpy(bigger, s_puc_Decoded, s_ul_DecodedCapacity);
        if (s_b_DecodedOnHeap)
            nok::Free(s_puc_Decoded);
        s_puc_Decoded = bigger;
        s_b_DecodedOnHeap = true;
        s_ul_DecodedCapacity = rest;
        s_ul_Cursor = s_ul_DecodedCount = 0;
    }
    else if (uint64_t(s_ul_DecodedCount) + rest > s_ul_DecodedCapacity)
        s_ul_Cursor = s_ul_DecodedCount = 0;
    else
        s_ul_Cursor = s_ul_DecodedCount;

    while (s_ul_DecodedCount - s_ul_Cursor < rest)
    {
        if (!BIGcomp_HasCompleteBlock(s_puc_WindowNext, uint32_t(s_puc_WindowEnd - s_puc_WindowNext)))
        {
            FdRefill();
            continue;
        }
        // Passes what is decoded on to the caller and starts again at the front. Only a block too
        // large for the empty buffer is fatal.
        if (!BIGcomp_FitsOutput(s_puc_WindowNext, s_ul_DecodedCapacity - s_ul_DecodedCount))
        {
            const uint32_t part = s_ul_DecodedCount - s_ul_Cursor;
            std::memcpy(dst, s_puc_Decoded + s_ul_Cursor, part);
            dst += part;
            rest -= part;
            s_ul_Cursor = s_ul_DecodedCount = 0;
            if (!BIGcomp_FitsOutput(s_puc_WindowNext, s_ul_DecodedCapacity))
                FatalReadBuffer(BIGcomp_BlockDecodedSize(s_puc_WindowNext));
        }
        // One block at a time, so that each is checked for room first and decoding stops as soon
        // as the request is covered.
        BIGcomp_tdst_State state{s_puc_WindowNext, s_puc_Decoded + s_ul_DecodedCount, 0};
        s_puc_WindowNext = BIGcomp_DecodeBlocks(&state, 1);
        s_ul_DecodedCount += state.ul_Produced;
    }
    // Decoded bytes beyond the request stay behind the cursor for the next call.
    std::memcpy(dst, s_puc_Decoded + s_ul_Cursor, rest);
    s_ul_Cursor += rest;
    return 1;
}

void LOA_ReadStreamRecord(char** cursor, BIG_tdst_StreamRecord* record, uint32_t flags)
{
    // The raw copy is for records whose words need no conversion; otherwise the three reads below
    // must keep the order of the fields.
    if (BIG_IsStreaming() && !LOA_gb_BigEndian)
    {
        std::memcpy(record, *cursor, sizeof *record);
        *cursor += sizeof *record;
        return;
    }
    record->ul_Length = uint32_t(LOA_ReadLong(cursor, flags));
    record->ul_Unused = uint32_t(LOA_ReadLong(cursor, flags));
    record->ul_Key = uint32_t(LOA_ReadLong(cursor, flags));
}

// The data stays in the decoded buffer: the caller must not free it and has to use it before the
// next stream read. If the key never turns up, the skipping runs to the end of the stream and ends
// in the fatal error that names it.
void* LOA_FetchFile(uint32_t* length)
{
    if (!BIG_IsStreaming())
        return nullptr;
    const uint32_t expected = s_ul_FetchKey == 0xFFFFFFFF ? LOA_GetCurrentKey() : s_ul_FetchKey;
    s_ul_SearchedKey = expected;
    void* data;
    BIG_tdst_StreamRecord record;
    do
    {
        char* head = static_cast<char*>(BIG_SpeedMode_GetNext(sizeof record));
        // The head must be copied out before the data is requested, as that call may move the
        // buffer under it.
        LOA_ReadStreamRecord(&head, &record, 0);
        if (length)
            *length = record.ul_Length;
        data = BIG_SpeedMode_GetNext(record.ul_Length);
        cLoader::CheckTimeSlice("LOA_FetchFile", expected);
    } while (record.ul_Key != expected && !s_b_FetchAny);
    s_ul_SearchedKey = 0xFFFFFFFF;
    return data;
}

// Stays in force for later fetches until 0xFFFFFFFF is set again.
void LOA_SetFetchKey(uint32_t key)
{
    s_ul_FetchKey = key;
}

// While set, LOA_FetchFile takes the very next record, whatever its key.
void LOA_SetFetchAnyKey(bool any)
{
    s_b_FetchAny = any;
}
