// What the bank requests share with the stepwise bank loader and unloader.
#pragma once

#include <cstdint>

#include "sndbank.h"
#include "sndres.h"

enum : uint32_t
{
    SND_C_BankHeaderBytes = 28,
    SND_C_BankEventBytes = 100,
    SND_C_BankDescriptorBytes = 128,
    SND_C_BankNameBytes = 12,
    SND_C_BankChunkBytes = 32768,
};

// Bank states.
enum : int32_t
{
    SND_C_BankLoadRequested = 1,
    SND_C_BankLoading = 2,
    SND_C_BankLoaded = 3,
    SND_C_BankLoadFailed = 4,
    SND_C_BankUnloadRequested = 5,
    SND_C_BankUnloading = 6,
    SND_C_BankUnloadingThenLoad = 7,
    SND_C_BankNotLoaded = 8,
};

struct SndBankBlock
{
    uint32_t ulId;
    uint32_t ulSize;
    uint8_t* pAddress;
};

struct SndBank
{
    int32_t lLoaded; // 1 while its events and resources are usable
    int32_t lDelta;
    int32_t lRefCount;
    char szName[SND_C_BankNameBytes];
    uint32_t* pHeader; // E, R, B, D at words 1 to 4
    SndEvent* pEvents; // kept across unloads until the project goes
    uint32_t ulEventCount;
    SndResRecord* pResources;
    uint32_t ulResourceCount;
    SndBankBlock* pBlocks;
    uint32_t ulBlockCount;
    uint8_t* pData;
    uint32_t ulDataSize;
    int32_t lState;
    SndBank* pNext;
};

// The bank of that name (null before its first mention).
SndBank* SND_fn_pGetBank(const char* name);

// Loader: Status 0 idle, 1 running, 2 failed, 3 succeeded.
int32_t SND_fn_bCreateBankLoader();
void SND_fn_vDestroyBankLoader();
void SND_fn_vStartBankLoad(SndBank* bank);
void SND_fn_vStepBankLoad();
int32_t SND_fn_lBankLoadStatus();
void SND_fn_vAbortBankLoad();
SndBank* SND_fn_pGetBankBeingLoaded();
// The loader's state (0-21) and cleanup step, for tests and traces.
int32_t SND_fn_lBankLoaderState();
// Bytes of the current block read from the file and placed in its memory.
void SND_fn_vGetBankLoaderBlockProgress(uint32_t* read, uint32_t* placed);

// Unloader: Status 0 idle, 1 running, 2 done.
void SND_fn_vStartBankUnload(SndBank* bank);
void SND_fn_vStepBankUnload();
int32_t SND_fn_lBankUnloadStatus();

// The sub-block where a resource's data lies, or -1.
int32_t SND_fn_lGetResourceSubBlock(const uint8_t* descriptor);
// Whether a sub-block is freed once the bank's resources are loaded.
int32_t SND_fn_bIsSubBlockTemporary(uint32_t id);

// Sound transfer handles: a copy done when its status is asked.
typedef struct SndTransfer* SND_tdhTransfer;
SND_tdhTransfer SND_fn_hCreateTransfer(const void* source, void* destination, uint32_t length, uint32_t kind);
// 3 done (and the handle freed), 0 for an invalid handle.
int32_t SND_fn_lTransferStatus(SND_tdhTransfer transfer);
