// The stepwise bank loader and unloader: one small action per call, so that
// loading a bank spreads over frames. Sample blocks move from the file into
// their memory through two 32 KB buffers, reading one while placing the other.
#include <cstdio>
#include <cstring>

#include "snddir.h"
#include "sndbank_p.h"
#include "snd3d.h"
#include "sndplay.h"
#include "ToolResource.h"
#include "sndproj.h"
#include "sndwin.h"

namespace
{
// Stands in lReadBuffer or lCopyBuffer when nothing is left to read or to place; the real buffer
// indexes are 0 and 1.
constexpr int32_t kNoBuffer = -2;
constexpr uint32_t kTransferTag = 0x5452414Eu;
constexpr uint32_t kJobTag = 0x4A4F4221u;
constexpr uint32_t kFreedTag = 0xDEADu;

// These follow the numbered steps 0 to 18 of SND_fn_vStepBankLoad. kCleanup ends in kFailed once
// the load's memory is released; kFailed and kSucceeded then hold until SND_fn_lBankLoadStatus
// reports them.
enum : int32_t
{
    kCleanup = 19,
    kFailed = 20,
    kSucceeded = 21,
};

// Progress of the one bank load that can run at a time. SND_fn_vStartBankLoad resets it as a
// whole, so a new field needs a default that suits state 0.
struct Loader
{
    bool bIdle = true;
    int32_t lState = 0;
    int32_t lCleanup = 1;
    SndBank* pBank = nullptr;
    uint8_t* pDescriptors = nullptr;
    // Owned here until CheckHeader accepts it and hands it to the bank.
    uint32_t* pHeader = nullptr;
    SND_tdhStreamSnd hStream = SND_C_InvalidStream;
    bool bReadComplete = true;
    // File offset just past the last byte received, which is where the next section starts.
    uint32_t ulPosition = 0;
    uint32_t ulWanted = 0;
    uint32_t ulReceived = 0;
    uint8_t* pWrite = nullptr;
    uint32_t ulFileSize = 0;
    // Buffer being read into; lCopyBuffer is the one being placed. Both alternate between 0 and 1
    // while the block has bytes left for them.
    int32_t lReadBuffer = kNoBuffer;
    int32_t lCopyBuffer = kNoBuffer;
    uint32_t ulBlockSize = 0;
    uint8_t* apBuffer[2] = {nullptr, nullptr};
    // Bytes in each buffer, set when its read starts and not when it ends. Zero means the buffer
    // has been placed and may be read into again.
    uint32_t aulFill[2] = {0, 0};
    bool bReadPending = false;
    bool bBlocksAnnounced = false;
    uint32_t ulBlockRead = 0;
    uint32_t ulBlockPlaced = 0;
    SND_tdhTransfer hTransfer = nullptr;
    uint32_t* pRawBlocks = nullptr;
    uint32_t ulBlock = 0;
    // Next resource to load. After a failure it is also the number of records that StepCleanup
    // unloads.
    uint32_t ulResource = 0;
    uint32_t ulCleanupResource = 0;
    uint32_t ulCleanupBlock = 0;
    intptr_t lPendingLoad = -1;
};

struct Unloader
{
    bool bIdle = true;
    int32_t lState = 0;
    SndBank* pBank = nullptr;
    uint32_t ulBlock = 0;
    uint32_t ulResource = 0;
};

Loader* g_pLoader = nullptr;
Unloader* g_pUnloader = nullptr;

// Word 0 of the header is the version, 1 the event count, 2 the descriptor count, 3 the block
// count and 4 the size of the data block in bytes. Without a header the counts read as zero.
uint32_t HeaderWord(const SndBank* bank, uint32_t i)
{
    return bank->pHeader ? bank->pHeader[i] : 0;
}

void ReportBank(int32_t code, const char* format, const char* bank)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, bank);
    SND_fn_vDisplayError(code, text);
}

void EnterCleanup(Loader& l)
{
    l.lState = kCleanup;
    l.lCleanup = 1;
}

// Only notes the request; PollRead fetches the bytes. A request for zero bytes is complete at once
// and never touches the stream, so the null that Alloc returns for size 0 is a valid destination
// then.
void StartRead(Loader& l, void* destination, uint32_t n)
{
    l.ulWanted = n;
    l.ulReceived = 0;
    l.pWrite = static_cast<uint8_t*>(destination);
    l.bReadComplete = n == 0;
}

// True once every wanted byte has arrived; an unexpected answer of the
// stream (a file shorter than its header says) sends the loader to cleanup.
bool PollRead(Loader& l)
{
    if (l.bReadComplete)
        return true;
    uint32_t count = 0;
    const SND_tdeStreamStatus r =
        SND_fn_eSynchStreamAsyncSnd(l.hStream, l.ulWanted - l.ulReceived, l.pWrite + l.ulReceived, &count);
    switch (r)
    {
    case SND_C_StreamMore:
    case SND_C_StreamEnd:
    case SND_C_StreamShortMore:
        // Clamped so that ulReceived cannot pass ulWanted; otherwise the equality test below would
        // miss the end and the remaining size would wrap.
        count = count > l.ulWanted - l.ulReceived ? l.ulWanted - l.ulReceived : count;
        l.ulReceived += count;
        l.ulPosition += count;
        l.bReadComplete = l.ulReceived == l.ulWanted;
        return l.bReadComplete;
    case SND_C_StreamNotReady:
        return false;
    default:
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Unexpected return value %d of SND_fn_eSynchStreamAsyncSnd.", int32_t(r));
        SND_fn_vDisplayError(13, text);
        EnterCleanup(l);
        return false;
    }
    }
}

// Starts a read and moves to next at once when it is already complete.
void ReadThen(Loader& l, void* destination, uint32_t n, int32_t pollState, int32_t next)
{
    StartRead(l, destination, n);
    // Set before polling: PollRead enters kCleanup on an error, and assigning the state afterwards
    // would undo that.
    l.lState = pollState;
    if (PollRead(l))
        l.lState = next;
}

void* Alloc(uint32_t size)
{
    return size ? SND_fn_pvMallocSnd_Real(size, 0) : nullptr;
}

// Releases what the loader needs only while loading, and clears each pointer so that a second call
// finds nothing left. pHeader and hTransfer are not covered; StepCleanup and
// SND_fn_vDestroyBankLoader settle those themselves.
void FreeLoaderBuffers(Loader& l)
{
    for (uint8_t*& b : l.apBuffer)
    {
        SND_fn_vFreeSnd(b);
        b = nullptr;
    }
    SND_fn_vFreeSnd(l.pDescriptors);
    l.pDescriptors = nullptr;
    SND_fn_vFreeSnd(l.pRawBlocks);
    l.pRawBlocks = nullptr;
    if (l.hStream != SND_C_InvalidStream)
        SND_fn_vDestroyStreamAsyncSnd(l.hStream);
    l.hStream = SND_C_InvalidStream;
}

// Opens szName with ".SB0" appended, so a bank named "Menu" is read from "Menu.SB0". The file size
// taken here is the limit for the checks in CheckHeader and BlocksRead.
void OpenBankFile(Loader& l)
{
    char name[SND_C_BankNameBytes + 8];
    // ".SBX" with its last character turned into the version digit.
    char extension[] = ".SBX";
    extension[3] = '0';
    std::snprintf(name, sizeof(name), "%s%s", l.pBank->szName, extension);
    char path[256];
    SND_fn_vResolveFileName(name, path, sizeof(path));
    l.hStream = SND_fn_hCreateStreamAsyncSnd(path, SND_C_StreamBufferDefault);
    if (l.hStream == SND_C_InvalidStream)
    {
        ReportBank(12, "Problem while opening the bank file %s.", name);
        EnterCleanup(l);
        return;
    }
    l.ulFileSize = SND_fn_ulGetStreamFileSizeSnd(l.hStream);
    l.lState = 2;
}

// Version and sizes: every count the header gives must fit the file.
void CheckHeader(Loader& l)
{
    SndBank* bank = l.pBank;
    if (l.pHeader[0] != SND_C_DataVersion)
    {
        ReportBank(9, "The version of the bank %s is incorrect.", bank->szName);
        EnterCleanup(l);
        return;
    }
    // The sum is made in 64 bits, since large counts would wrap: 0x20000000 blocks of 8 bytes give
    // 0 in 32 bits. Once the total fits the file size, the 32-bit products of the same terms in
    // the later steps cannot wrap either.
    const uint64_t e = l.pHeader[1], r = l.pHeader[2], b = l.pHeader[3], d = l.pHeader[4];
    const uint64_t total = SND_C_BankHeaderBytes + e * SND_C_BankEventBytes + r * SND_C_BankDescriptorBytes + d + b * 8;
    // Events left from an earlier load are read over in place, so their number must not have
    // changed.
    if (total > l.ulFileSize || (bank->pEvents && e != bank->ulEventCount))
    {
        ReportBank(13, "The bank %s is corrupted.", bank->szName);
        EnterCleanup(l);
        return;
    }
    SND_fn_vFreeSnd(bank->pHeader);
    bank->pHeader = l.pHeader;
    l.pHeader = nullptr;
    l.lState = 5;
}

// Copies the id and type of each descriptor into its record. The descriptors themselves stay in
// pDescriptors, because StepResources reads them again.
void DescriptorsRead(Loader& l)
{
    SndBank* bank = l.pBank;
    for (uint32_t i = 0; i < bank->ulResourceCount; ++i)
    {
        const uint8_t* d = l.pDescriptors + size_t(i) * SND_C_BankDescriptorBytes;
        std::memcpy(&bank->pResources[i].ulId, d, 4);
        std::memcpy(&bank->pResources[i].ulType, d + 4, 4);
        bank->pResources[i].pLoaded = nullptr;
    }
}

// The block table read: it becomes the bank's, once its sizes fit the file.
void BlocksRead(Loader& l)
{
    SndBank* bank = l.pBank;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < bank->ulBlockCount; ++i)
    {
        bank->pBlocks[i].ulId = l.pRawBlocks[2 * i];
        bank->pBlocks[i].ulSize = l.pRawBlocks[2 * i + 1];
        sum += bank->pBlocks[i].ulSize;
    }
    // ulPosition is now just past the block table, so the sizes must add up to no more than the
    // rest of the file.
    if (uint64_t(l.ulPosition) + sum > l.ulFileSize)
    {
        ReportBank(13, "The bank %s is corrupted.", bank->szName);
        EnterCleanup(l);
    }
}

// Begins the next block, or moves on to the resources when none is left. The sample data of the
// blocks lies back to back in the file, so it is announced to the stream once, as a single range.
void StepBlocks(Loader& l)
{
    SndBank* bank = l.pBank;
    if (!l.bBlocksAnnounced)
    {
        l.bBlocksAnnounced = true;
        uint32_t sum = 0;
        for (uint32_t i = 0; i < bank->ulBlockCount; ++i)
            sum += bank->pBlocks[i].ulSize;
        // The 32-bit sum cannot wrap, because BlocksRead has already held it against the file
        // size.
        SND_fn_vStartStreamAsyncSnd(l.hStream, l.ulPosition, sum);
    }
    if (l.ulBlock >= bank->ulBlockCount)
    {
        l.lState = 16;
        return;
    }
    SndBankBlock& block = bank->pBlocks[l.ulBlock];
    // The id is also the kind passed to SND_fn_hCreateTransfer, which takes 0 to 3.
    if (block.ulId > 3)
    {
        ReportBank(10, "Problem while Allocating memory for Bank %s.", bank->szName);
        EnterCleanup(l);
        return;
    }
    block.pAddress = static_cast<uint8_t*>(SND_fn_pvMallocSnd_Real(block.ulSize ? block.ulSize : 1, 0));
    l.ulBlockSize = block.ulSize;
    l.ulBlockRead = 0;
    l.ulBlockPlaced = 0;
    l.aulFill[0] = l.aulFill[1] = 0;
    // An empty block starts with no buffer to read or place, so the next StepChunk does nothing
    // and PollChunk goes on to the following block.
    l.lReadBuffer = block.ulSize > 0 ? 0 : kNoBuffer;
    l.lCopyBuffer = kNoBuffer;
    l.lState = 14;
}

// Starts whatever can start: a read into an empty buffer and the placing of a full one. With 32 KB
// buffers an 80 KB block goes as follows: read 32 into buffer 0; read 32 into 1 while placing 0;
// read 16 into 0 while placing 1; place the last 16 from 0.
void StepChunk(Loader& l)
{
    SndBankBlock& block = l.pBank->pBlocks[l.ulBlock];
    if (l.lReadBuffer != kNoBuffer && !l.bReadPending && l.aulFill[l.lReadBuffer] == 0)
    {
        const uint32_t left = l.ulBlockSize - l.ulBlockRead;
        const uint32_t n = left < SND_C_BankChunkBytes ? left : SND_C_BankChunkBytes;
        l.aulFill[l.lReadBuffer] = n;
        StartRead(l, l.apBuffer[l.lReadBuffer], n);
        l.bReadPending = true;
    }
    if (l.lCopyBuffer != kNoBuffer && !l.hTransfer && l.aulFill[l.lCopyBuffer] > 0)
    {
        l.hTransfer = SND_fn_hCreateTransfer(l.apBuffer[l.lCopyBuffer], block.pAddress + l.ulBlockPlaced,
                                             l.aulFill[l.lCopyBuffer], block.ulId);
        if (!l.hTransfer)
        {
            SND_fn_vDisplayError(10, "Problem while transfering data to memory.");
            EnterCleanup(l);
            return;
        }
    }
    l.lState = 15;
}

// Finishes what StepChunk started, then returns to state 14 for the next pair or to state 13 for
// the next block. While the read is unfinished the loader stays in state 15.
void PollChunk(Loader& l)
{
    if (l.bReadPending)
    {
        if (PollRead(l))
        {
            l.bReadPending = false;
            l.ulBlockRead += l.aulFill[l.lReadBuffer];
            const int32_t justRead = l.lReadBuffer;
            l.lReadBuffer = l.ulBlockRead < l.ulBlockSize ? 1 - justRead : kNoBuffer;
            // Only the first chunk of a block needs this; later the placing side switches buffers
            // by itself, below.
            if (l.lCopyBuffer == kNoBuffer)
                l.lCopyBuffer = justRead;
        }
        else if (l.lState == kCleanup)
            return;
    }
    if (l.hTransfer)
    {
        // This call does the copying and frees the transfer, so the handle must be dropped
        // whatever the result; 3 means done.
        const int32_t r = SND_fn_lTransferStatus(l.hTransfer);
        if (r != 3)
        {
            l.hTransfer = nullptr;
            EnterCleanup(l);
            return;
        }
        l.hTransfer = nullptr;
        l.ulBlockPlaced += l.aulFill[l.lCopyBuffer];
        l.aulFill[l.lCopyBuffer] = 0;
        l.lCopyBuffer = l.ulBlockPlaced < l.ulBlockSize ? 1 - l.lCopyBuffer : kNoBuffer;
    }
    // lCopyBuffer may by now name the buffer still being read, whose aulFill is already set. Going
    // to state 14 here would place bytes that have not arrived.
    if (l.bReadPending)
        return;
    if (l.lReadBuffer == kNoBuffer && l.lCopyBuffer == kNoBuffer)
    {
        ++l.ulBlock;
        l.lState = 13;
    }
    else
        l.lState = 14;
}

// Starts one resource per call, or polls the one still running, so at most one load is pending. A
// load that ends badly does not stop the bank; the next resource follows.
void StepResources(Loader& l)
{
    SndBank* bank = l.pBank;
    if (l.lPendingLoad != -1)
    {
        // 2 means still running; with another answer the load is over and the next call takes the
        // next resource.
        if (PollResourceLoad(l.lPendingLoad) != 2)
            l.lPendingLoad = -1;
        return;
    }
    if (l.ulResource >= bank->ulResourceCount)
    {
        l.lState = 17;
        return;
    }
    const uint32_t i = l.ulResource++;
    const uint8_t* descriptor = l.pDescriptors + size_t(i) * SND_C_BankDescriptorBytes;
    SndResRecord* record = &bank->pResources[i];
    void* block = nullptr;
    // These types get the address of the block whose id SND_fn_lGetResourceSubBlock names. If it
    // returns -1 or no block has that id, block stays null.
    if ((record->ulType == 1 || record->ulType == 13) && !SND_fn_bDescriptorStreamed(descriptor))
    {
        const int32_t sub = SND_fn_lGetResourceSubBlock(descriptor);
        for (uint32_t b = 0; sub >= 0 && b < bank->ulBlockCount; ++b)
            if (bank->pBlocks[b].ulId == uint32_t(sub))
            {
                block = bank->pBlocks[b].pAddress;
                break;
            }
    }
    SND_fn_vSetResourceDataBlock(bank->pData, bank->ulDataSize);
    const intptr_t load = StartResourceLoad(descriptor, record, block, bank->pData);
    if (load != -1 && PollResourceLoad(load) == 2)
        l.lPendingLoad = load;
    // When the last resource finished at once, this saves a call that would find nothing to do.
    if (l.lPendingLoad == -1 && l.ulResource >= bank->ulResourceCount)
        l.lState = 17;
}

// One unit of taking a bank apart: one block freed per call, then the
// table; false once nothing is left.
bool FreeNextBlock(SndBank* bank, uint32_t& index, bool reportInvalid)
{
    if (index < bank->ulBlockCount && bank->pBlocks)
    {
        SndBankBlock& block = bank->pBlocks[index++];
        if (reportInvalid)
            SND_fn_bIsSubBlockTemporary(block.ulId); // reports an invalid id
        // The address may already be null, since state 18 of the loader frees the blocks with id 2
        // early.
        SND_fn_vFreeSnd(block.pAddress);
        block.pAddress = nullptr;
        return true;
    }
    SND_fn_vFreeSnd(bank->pBlocks);
    bank->pBlocks = nullptr;
    bank->ulBlockCount = 0;
    return false;
}

// Likewise one resource unloaded per call (the first count ones), then the records.
bool UnloadNextResource(SndBank* bank, uint32_t& index, uint32_t count)
{
    // Returns true for each record unloaded; the call after the last one frees the table. The
    // caller keeps index between calls and passes as count how many records were started.
    if (index < count && bank->pResources)
    {
        SND_fn_vUnLoadResBinarySnd(&bank->pResources[index++]);
        return true;
    }
    SND_fn_vFreeSnd(bank->pResources);
    bank->pResources = nullptr;
    bank->ulResourceCount = 0;
    return false;
}

// Undoes a load from whichever state it had reached, one stage or one item per call. Pointers and
// handles are cleared as they go, so entering again at stage 1 releases nothing twice. The events
// array is left with the bank.
void StepCleanup(Loader& l)
{
    SndBank* bank = l.pBank;
    switch (l.lCleanup)
    {
    case 1:
        // The stream is closed first, before the memory its reads were meant for is released.
        if (l.hStream != SND_C_InvalidStream)
        {
            SND_fn_vAbortLastStreamAsyncSnd(l.hStream);
            SND_fn_vDestroyStreamAsyncSnd(l.hStream);
            l.hStream = SND_C_InvalidStream;
        }
        l.bReadPending = false;
        l.lCleanup = 2;
        break;
    case 2:
        // Asking for the status completes the copy and frees the transfer. That has to come before
        // stages 5 and 6, which free the block it writes to and the buffer it reads from.
        if (l.hTransfer)
        {
            SND_fn_lTransferStatus(l.hTransfer);
            l.hTransfer = nullptr;
        }
        l.lCleanup = bank ? 3 : 6;
        break;
    case 3:
        // Word 18 is the ready mark set by SND_fn_vInitBinEvent; the resources these events point
        // to are about to go.
        for (uint32_t i = 0; bank->pEvents && i < bank->ulEventCount; ++i)
            bank->pEvents[i].aulWord[18] = 0;
        l.lCleanup = 4;
        break;
    case 4:
        // Records from ulResource on were never started, so they are not unloaded, only freed with
        // the table.
        if (!UnloadNextResource(bank, l.ulCleanupResource, l.ulResource))
            l.lCleanup = 5;
        break;
    case 5:
        if (!FreeNextBlock(bank, l.ulCleanupBlock, false))
            l.lCleanup = 6;
        break;
    case 6:
        FreeLoaderBuffers(l);
        SND_fn_vFreeSnd(l.pHeader);
        l.pHeader = nullptr;
        if (bank)
        {
            SND_fn_vFreeSnd(bank->pHeader);
            bank->pHeader = nullptr;
            SND_fn_vFreeSnd(bank->pData);
            bank->pData = nullptr;
            bank->ulDataSize = 0;
        }
        l.lState = kFailed;
        l.lCleanup = 7;
        l.pBank = nullptr;
        break;
    default:
        l.lState = kFailed;
        l.pBank = nullptr;
        break;
    }
}

void FreeTransfer(SndTransfer* t);
} // namespace

struct SndTransferJob
{
    uint32_t ulTag;
    const void* pSource;
    void* pDestination;
    uint32_t ulLength;
};

// A pending copy. Kind 1 uses the job stored inside; the other kinds use a separately allocated
// one, so pInner is null exactly for kind 1.
struct SndTransfer
{
    uint32_t ulTag;
    uint32_t ulKind;
    SndTransferJob stJob;   // kind 1
    SndTransferJob* pInner; // kinds 0, 2 and 3
};

namespace
{
void FreeTransfer(SndTransfer* t)
{
    if (t->pInner)
    {
        // The tags are overwritten before the memory goes back, so the record no longer carries
        // the marks that SND_fn_lTransferStatus accepts.
        t->pInner->ulTag = kFreedTag;
        SND_fn_vFreeSnd(t->pInner);
    }
    t->ulTag = kFreedTag;
    SND_fn_vFreeSnd(t);
}
} // namespace

// Only records the copy; the bytes move when SND_fn_lTransferStatus is called. Source and
// destination must stay valid until then. Returns null for a kind above 3 or when memory runs out.
SND_tdhTransfer SND_fn_hCreateTransfer(const void* source, void* destination, uint32_t length, uint32_t kind)
{
    if (kind > 3)
        return nullptr;
    SndTransfer* t = static_cast<SndTransfer*>(SND_fn_pvMallocSnd_Real(sizeof(SndTransfer), 0));
    if (!t)
    {
        SND_fn_vDisplayError(10, "Problem while Allocating memory.");
        return nullptr;
    }
    *t = SndTransfer{kTransferTag, kind, {kJobTag, source, destination, length}, nullptr};
    if (kind != 1)
    {
        t->pInner = static_cast<SndTransferJob*>(SND_fn_pvMallocSnd_Real(sizeof(SndTransferJob), 0));
        if (!t->pInner)
        {
            SND_fn_vFreeSnd(t);
            SND_fn_vDisplayError(10, "Problem while Allocating memory.");
            return nullptr;
        }
        *t->pInner = t->stJob;
    }
    return t;
}

// Performs the copy, frees the transfer and returns 3, so a handle is good for one call. A null or
// wrongly tagged handle gives an error and 0, and nothing is freed.
int32_t SND_fn_lTransferStatus(SND_tdhTransfer transfer)
{
    if (!transfer || transfer->ulTag != kTransferTag || (transfer->pInner && transfer->pInner->ulTag != kJobTag))
    {
        SND_fn_vDisplayError(8, "Invalid sound transfer handle.");
        return 0;
    }
    const SndTransferJob& job = transfer->pInner ? *transfer->pInner : transfer->stJob;
    if (job.ulLength > 0)
        std::memcpy(job.pDestination, job.pSource, job.ulLength);
    FreeTransfer(transfer);
    return 3;
}

// Tells which block id holds a resource's samples, or -1 with an error. Reads 32 words, so the
// descriptor must be at least 128 bytes long.
int32_t SND_fn_lGetResourceSubBlock(const uint8_t* descriptor)
{
    uint32_t w[32];
    std::memcpy(w, descriptor, sizeof(w));
    const uint32_t type = w[1];
    if (type == 1)
    {
        if (w[9] != 0)
        {
            SND_fn_vDisplayError(8, "\nResource must not be streamed!\n");
            return -1;
        }
        if (w[11] != 0)
            return 1;
        // With w[30] = 4, a w[31] of 4 or 1 gives block 2, and a w[31] of 2 gives block 0.
        return w[31] == w[30] || w[31] == 1 ? 2 : 0;
    }
    if (type == 13)
    {
        if (w[11] == 0)
            return 1;
        SND_fn_vDisplayError(8, "\nResource must not be streamed!\n");
        return -1;
    }
    SND_fn_vDisplayError(24, "Invalid resource type.");
    return -1;
}

// Blocks with id 2 are needed only while the resources load; state 18 of the loader frees them. Id
// 3 is reported as an error but still answered with 0.
int32_t SND_fn_bIsSubBlockTemporary(uint32_t id)
{
    if (id == 3)
        SND_fn_vDisplayError(8, "ERROR: Invalid SubBlock Id.");
    return id == 2 ? 1 : 0;
}

int32_t SND_fn_bCreateBankLoader()
{
    if (!g_pLoader)
        g_pLoader = new Loader;
    if (!g_pUnloader)
        g_pUnloader = new Unloader;
    return 1;
}

void SND_fn_vDestroyBankLoader()
{
    if (g_pLoader)
    {
        Loader& l = *g_pLoader;
        // Settled before the buffers are freed, since the copy reads from one of them.
        if (l.hTransfer)
            SND_fn_lTransferStatus(l.hTransfer);
        FreeLoaderBuffers(l);
        SND_fn_vFreeSnd(l.pHeader);
    }
    delete g_pLoader;
    delete g_pUnloader;
    g_pLoader = nullptr;
    g_pUnloader = nullptr;
}

// Prepares the load; the work is done by calls of SND_fn_vStepBankLoad, with
// SND_fn_lBankLoadStatus telling when it is over. Does nothing before SND_fn_bCreateBankLoader.
void SND_fn_vStartBankLoad(SndBank* bank)
{
    if (!g_pLoader)
        return;
    Loader& l = *g_pLoader;
    // Must precede the reset below, which overwrites the pointers to the old buffers.
    FreeLoaderBuffers(l);
    l = Loader{};
    l.bIdle = false;
    l.pBank = bank;
    for (uint8_t*& b : l.apBuffer)
        b = static_cast<uint8_t*>(SND_fn_pvMallocSnd_Real(SND_C_BankChunkBytes, 0));
    if (!l.apBuffer[0] || !l.apBuffer[1])
    {
        SND_fn_vDisplayError(10, "Problem while Allocating memory.");
        EnterCleanup(l);
    }
}

// Runs one state per call. States 2 to 12 read the header, events, descriptors, data and block
// table in file order, where a section's second state polls a read that did not finish at once.
// States 13 to 15 load the blocks, 16 the resources, 17 readies the events and 18 frees temporary
// blocks.
void SND_fn_vStepBankLoad()
{
    if (!g_pLoader || g_pLoader->bIdle)
        return;
    Loader& l = *g_pLoader;
    SndBank* bank = l.pBank;
    switch (l.lState)
    {
    case 0:
        l.lState = bank->lLoaded ? int32_t(kSucceeded) : 1;
        break;
    case 1:
        OpenBankFile(l);
        break;
    case 2:
        l.pHeader = static_cast<uint32_t*>(SND_fn_pvMallocSnd_Real(SND_C_BankHeaderBytes, 0));
        SND_fn_vStartStreamAsyncSnd(l.hStream, 0, SND_C_BankHeaderBytes);
        l.ulPosition = 0;
        ReadThen(l, l.pHeader, SND_C_BankHeaderBytes, 3, 4);
        break;
    case 3:
        if (PollRead(l))
            l.lState = 4;
        break;
    case 4:
        CheckHeader(l);
        break;
    case 5:
    {
        const uint32_t e = HeaderWord(bank, 1);
        // An array kept from an earlier load is reused, so event handles, which are the addresses
        // of these records, stay the same when a bank is loaded again.
        if (!bank->pEvents && e > 0)
        {
            bank->pEvents = static_cast<SndEvent*>(Alloc(e * SND_C_BankEventBytes));
            bank->ulEventCount = e;
        }
        const uint32_t rest = e * SND_C_BankEventBytes + HeaderWord(bank, 2) * SND_C_BankDescriptorBytes +
                              HeaderWord(bank, 4) + HeaderWord(bank, 3) * 8;
        // One range covers the four sections that follow the header; the sample blocks get their
        // own in StepBlocks.
        SND_fn_vStartStreamAsyncSnd(l.hStream, l.ulPosition, rest);
        ReadThen(l, bank->pEvents, e * SND_C_BankEventBytes, 6, 7);
        break;
    }
    case 6:
        if (PollRead(l))
            l.lState = 7;
        break;
    case 7:
    {
        const uint32_t r = HeaderWord(bank, 2);
        if (r < 1)
        {
            l.lState = 9;
            break;
        }
        bank->pResources = static_cast<SndResRecord*>(Alloc(r * uint32_t(sizeof(SndResRecord))));
        std::memset(static_cast<void*>(bank->pResources), 0, r * sizeof(SndResRecord));
        bank->ulResourceCount = r;
        l.pDescriptors = static_cast<uint8_t*>(Alloc(r * SND_C_BankDescriptorBytes));
        ReadThen(l, l.pDescriptors, r * SND_C_BankDescriptorBytes, 8, 9);
        // ReadThen skipped state 8 because the read was complete, so the copying state 8 would do
        // happens here.
        if (l.lState == 9)
            DescriptorsRead(l);
        break;
    }
    case 8:
        if (PollRead(l))
        {
            DescriptorsRead(l);
            l.lState = 9;
        }
        break;
    case 9:
    {
        const uint32_t d = HeaderWord(bank, 4);
        if (d == 0)
        {
            l.lState = 11;
            break;
        }
        bank->pData = static_cast<uint8_t*>(Alloc(d));
        bank->ulDataSize = d;
        ReadThen(l, bank->pData, d, 10, 11);
        break;
    }
    case 10:
        if (PollRead(l))
            l.lState = 11;
        break;
    case 11:
    {
        const uint32_t b = HeaderWord(bank, 3);
        if (b == 0)
        {
            l.lState = 13;
            break;
        }
        bank->pBlocks = static_cast<SndBankBlock*>(Alloc(b * uint32_t(sizeof(SndBankBlock))));
        std::memset(static_cast<void*>(bank->pBlocks), 0, b * sizeof(SndBankBlock));
        bank->ulBlockCount = b;
        l.pRawBlocks = static_cast<uint32_t*>(Alloc(b * 8));
        ReadThen(l, l.pRawBlocks, b * 8, 12, 13);
        if (l.lState == 13)
            BlocksRead(l);
        break;
    }
    case 12:
        if (PollRead(l))
        {
            // The state is set first, because BlocksRead may replace it with kCleanup.
            l.lState = 13;
            BlocksRead(l);
        }
        break;
    case 13:
        StepBlocks(l);
        break;
    case 14:
        StepChunk(l);
        break;
    case 15:
        PollChunk(l);
        break;
    case 16:
        StepResources(l);
        break;
    case 17:
        // Turns the indexes in the events into addresses. It may run once per read from the file,
        // as a second pass would take the addresses for indexes.
        for (uint32_t i = 0; bank->pEvents && i < bank->ulEventCount; ++i)
            SND_fn_vInitBinEvent(&bank->pEvents[i], bank->pData, bank->ulDataSize);
        l.lState = 18;
        break;
    case 18:
        for (uint32_t i = 0; i < bank->ulBlockCount; ++i)
            if (SND_fn_bIsSubBlockTemporary(bank->pBlocks[i].ulId))
            {
                SND_fn_vFreeSnd(bank->pBlocks[i].pAddress);
                bank->pBlocks[i].pAddress = nullptr;
            }
        l.lState = kSucceeded;
        break;
    case kCleanup:
        StepCleanup(l);
        break;
    default:
        break;
    }
    if (l.lState == kSucceeded)
        FreeLoaderBuffers(l);
}

// 0 is idle, 1 loading, 2 failed, 3 succeeded. A result is given once: reading it makes the loader
// idle, and the next call returns 0.
int32_t SND_fn_lBankLoadStatus()
{
    if (!g_pLoader || g_pLoader->bIdle)
        return 0;
    if (g_pLoader->lState == kFailed || g_pLoader->lState == kSucceeded)
    {
        g_pLoader->bIdle = true;
        return g_pLoader->lState == kFailed ? 2 : 3;
    }
    return 1;
}

// Only redirects the loader to cleanup; further calls of SND_fn_vStepBankLoad do the releasing,
// after which the status is 2.
void SND_fn_vAbortBankLoad()
{
    if (g_pLoader && !g_pLoader->bIdle && g_pLoader->lState != kFailed)
        EnterCleanup(*g_pLoader);
}

SndBank* SND_fn_pGetBankBeingLoaded()
{
    return g_pLoader && !g_pLoader->bIdle ? g_pLoader->pBank : nullptr;
}

int32_t SND_fn_lBankLoaderState()
{
    return g_pLoader ? g_pLoader->lState : -1;
}

// Byte counts within the current block, not the whole bank; both return to zero when the next
// block begins.
void SND_fn_vGetBankLoaderBlockProgress(uint32_t* read, uint32_t* placed)
{
    *read = g_pLoader ? g_pLoader->ulBlockRead : 0;
    *placed = g_pLoader ? g_pLoader->ulBlockPlaced : 0;
}

void SND_fn_vStartBankUnload(SndBank* bank)
{
    if (!g_pUnloader)
        return;
    *g_pUnloader = Unloader{};
    g_pUnloader->bIdle = false;
    g_pUnloader->pBank = bank;
}

// Stops the plays, then frees resources, data, blocks and header over several calls. The events
// array and its count stay with the bank for the next load.
void SND_fn_vStepBankUnload()
{
    if (!g_pUnloader || g_pUnloader->bIdle || g_pUnloader->lState >= 5)
        return;
    Unloader& u = *g_pUnloader;
    SndBank* bank = u.pBank;
    switch (u.lState)
    {
    case 0:
        bank->lLoaded = 0;
        u.lState = 1;
        break;
    case 1:
        // Plays are stopped and the sound side synchronised before state 2 starts freeing the
        // memory they use.
        for (uint32_t i = 0; bank->pEvents && i < bank->ulEventCount; ++i)
        {
            SND_fn_vStopPlaysOfUnloadedEvent(static_cast<SoundEventHandle>(reinterpret_cast<uintptr_t>(&bank->pEvents[i])));
            bank->pEvents[i].aulWord[18] = 0;
        }
        for (uint32_t i = 0; bank->pResources && i < bank->ulResourceCount; ++i)
            SND_fn_vStopBeforeUnLoadResSnd(&bank->pResources[i]);
        SND_fn_vSynchroSound();
        u.lState = 2;
        break;
    case 2:
        if (!UnloadNextResource(bank, u.ulResource, bank->ulResourceCount))
        {
            // The data block goes after the last resource, since the resources were loaded with a
            // pointer to it.
            SND_fn_vFreeSnd(bank->pData);
            bank->pData = nullptr;
            bank->ulDataSize = 0;
            u.lState = 3;
        }
        break;
    case 3:
        if (!FreeNextBlock(bank, u.ulBlock, true))
            u.lState = 4;
        break;
    case 4:
        SND_fn_vFreeSnd(bank->pHeader);
        bank->pHeader = nullptr;
        u.pBank = nullptr;
        u.lState = 5;
        break;
    default:
        break;
    }
}

// 0 is idle, 1 unloading, 2 done. Unlike in SND_fn_lBankLoadStatus, 2 is the good result here; it
// too is given once.
int32_t SND_fn_lBankUnloadStatus()
{
    if (!g_pUnloader || g_pUnloader->bIdle)
        return 0;
    if (g_pUnloader->lState >= 5)
    {
        g_pUnloader->bIdle = true;
        return 2;
    }
    return 1;
}
