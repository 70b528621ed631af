// Filling a DirectSound buffer without a long stall: AsyncBufferWrite locks
// once and copies at most 66688 bytes a step; BufferUploader makes the attack
// and loop buffers of a sample and fills them, one lock or copy per step.
#pragma once

#include <cstdint>

#include "DS3DResource.h"
#include "DSBufferEx.h"

#define SND_C_UploadChunk 66688u

// Status as pollers see it.
enum : int32_t
{
    SND_C_UploadFailed = 1,
    SND_C_UploadBusy = 2,
    SND_C_UploadDone = 3,
};

class AsyncBufferWrite
{
public:
    AsyncBufferWrite(IDirectSoundBuffer8* buffer, const void* data, uint32_t bytes);
    void Step();
    int32_t Status() const;

    const uint8_t* m_pData;
    DWORD m_dwNbBytes;
    DWORD m_dwBytes1 = 0;
    DWORD m_dwBytes2 = 0;
    LPVOID m_lpvPtr1 = nullptr;
    LPVOID m_lpvPtr2 = nullptr;
    uint32_t m_ulCopied1 = 0;
    uint32_t m_ulCopied2 = 0;
    uint32_t m_ulState = 0; // 0 created, 1 copying, 2 unlock pending, 3 failed, 4 done
    IDirectSoundBuffer8* m_lpDSBuffer8;

private:
    void Unlock();
};

// A write as a handle: -1 when none could be made ("Problem while Allocating
// memory.").
typedef intptr_t SND_tdhAsyncWrite;
SND_tdhAsyncWrite StartAsyncBufferWrite(IDirectSoundBuffer8* buffer, const void* data, uint32_t bytes);
// One step and the status; any status but busy ends and frees the write.
int32_t PollAsyncBufferWrite(SND_tdhAsyncWrite write);

class BufferUploader
{
public:
    BufferUploader(IDirectSound8* ds, const DS3DResource* resource);
    ~BufferUploader();
    void Step();
    int32_t Status() const;
    // Both only once done; the caller owns them then.
    void GetBuffers(DSBufferEx** attack, DSBufferEx** loop);
    void Abort();

    SND_tdhAsyncWrite m_hWrite = -1;
    uint32_t m_ulAttackSize = 0;
    uint32_t m_ulLoopSize = 0;
    uint32_t m_b3D = 0;
    IDirectSound8* m_lpDSObject8;
    DSBUFFERDESC m_dsBufferDesc{};
    WAVEFORMATEX m_stWaveFormat{};
    DSBufferEx* m_pAttack = nullptr;
    DSBufferEx* m_pLoop = nullptr;
    const uint8_t* m_pCurrent;
    const DS3DResource* m_pResource;
    uint32_t m_ulState = 0; // 0 prepare ... 6 failed, 7 done

private:
    bool CreateBuffer(DSBufferEx** wrapper, uint32_t bytes, const char* call);
    void ReleaseWrappers();
};

// Whether buffers get the EAX property set (the renderer's EAX state).
int32_t SND_fn_bUploadWithEAX();
