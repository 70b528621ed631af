/*
 * Creates the DirectSound buffers of a sample and copies its data into them in small pieces, so
 * the caller is not held up by one large copy. The caller calls BufferUploader::Step until Status
 * is no longer busy, then takes the buffers with GetBuffers. Inside, a state machine creates the
 * attack buffer, polls its AsyncBufferWrite to the end, and then does the same for the loop
 * buffer. Source data and resource are only pointed to, so both must outlive the upload.
 */
#include "DSUpload.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RDSound3D.h"
#include "sndwin.h"

// Stores the pointers without adding a reference to the buffer; nothing is locked until the first
// Step.
AsyncBufferWrite::AsyncBufferWrite(IDirectSoundBuffer8* buffer, const void* data, uint32_t bytes)
    : m_pData(static_cast<const uint8_t*>(data)), m_dwNbBytes(bytes), m_lpDSBuffer8(buffer)
{
}

// The states fall through, so the first call locks and copies, and the call that copies the last
// piece also unlocks. With 100000 bytes in one region, the first call copies 66688 and the second
// copies 33312 and unlocks.
void AsyncBufferWrite::Step()
{
    if (m_ulState == 0)
    {
        if (!ReportDSResult(
                m_lpDSBuffer8->Lock(0, m_dwNbBytes, &m_lpvPtr1, &m_dwBytes1, &m_lpvPtr2, &m_dwBytes2, 0),
                "m_lpDSBuffer8->Lock(0, m_dwNbBytes, &m_lpvPtr1, &m_dwBytes1, &m_lpvPtr2, &m_dwBytes2, 0)"))
        {
            m_ulState = 3;
            return;
        }
        // Never read past the source, whatever the lock handed out.
        m_dwBytes1 = std::min<DWORD>(m_dwBytes1, m_dwNbBytes);
        // Relies on the first size being capped already; otherwise the unsigned subtraction could
        // wrap around.
        m_dwBytes2 = std::min<DWORD>(m_dwBytes2, m_dwNbBytes - m_dwBytes1);
        m_ulState = 1;
    }
    if (m_ulState == 1)
    {
        if (m_ulCopied1 < m_dwBytes1)
        {
            const uint32_t n = std::min(SND_C_UploadChunk, m_dwBytes1 - m_ulCopied1);
            std::memcpy(static_cast<uint8_t*>(m_lpvPtr1) + m_ulCopied1, m_pData + m_ulCopied1, n);
            m_ulCopied1 += n;
        }
        else if (m_ulCopied2 < m_dwBytes2)
        {
            // The second region continues the source where the first one ended, hence the
            // m_dwBytes1 offset when reading but not when writing.
            const uint32_t n = std::min(SND_C_UploadChunk, m_dwBytes2 - m_ulCopied2);
            std::memcpy(static_cast<uint8_t*>(m_lpvPtr2) + m_ulCopied2, m_pData + m_dwBytes1 + m_ulCopied2, n);
            m_ulCopied2 += n;
        }
        if (m_ulCopied1 >= m_dwBytes1 && m_ulCopied2 >= m_dwBytes2)
            m_ulState = 2;
        else
            return;
    }
    if (m_ulState == 2)
        Unlock();
}

// A failed unlock makes the whole write fail, even though all bytes were copied.
void AsyncBufferWrite::Unlock()
{
    m_ulState = ReportDSResult(m_lpDSBuffer8->Unlock(m_lpvPtr1, m_dwBytes1, m_lpvPtr2, m_dwBytes2),
                               "m_lpDSBuffer8->Unlock(m_lpvPtr1, m_dwBytes1, m_lpvPtr2, m_dwBytes2)")
                    ? 4
                    : 3;
}

int32_t AsyncBufferWrite::Status() const
{
    return m_ulState == 3 ? SND_C_UploadFailed : (m_ulState == 4 ? SND_C_UploadDone : SND_C_UploadBusy);
}

SND_tdhAsyncWrite StartAsyncBufferWrite(IDirectSoundBuffer8* buffer, const void* data, uint32_t bytes)
{
    // Placement new in the engine's heap, so the object has to be ended with an explicit
    // destructor call and SND_fn_vFreeSnd, not with delete.
    void* block = SND_fn_pvMallocSnd_Real(sizeof(AsyncBufferWrite), 0);
    if (block == nullptr)
    {
        SND_fn_vDisplayError(SND_C_DSError, "Problem while Allocating memory.");
        return -1;
    }
    return reinterpret_cast<SND_tdhAsyncWrite>(new (block) AsyncBufferWrite(buffer, data, bytes));
}

// An invalid handle answers 0, which is none of the three status values; BufferUploader treats it
// as a failure. After any answer but busy the handle is dead and must not be polled again.
int32_t PollAsyncBufferWrite(SND_tdhAsyncWrite write)
{
    if (write == 0 || write == -1)
    {
        SND_fn_vDisplayError(SND_C_DSError, "Invalid async DirectSound buffer write data handle.");
        return 0;
    }
    AsyncBufferWrite* w = reinterpret_cast<AsyncBufferWrite*>(write);
    w->Step();
    const int32_t status = w->Status();
    if (status != SND_C_UploadBusy)
    {
        w->~AsyncBufferWrite();
        SND_fn_vFreeSnd(w);
    }
    return status;
}

BufferUploader::BufferUploader(IDirectSound8* ds, const DS3DResource* resource)
    : m_lpDSObject8(ds), m_pCurrent(resource->m_pData), m_pResource(resource)
{
}

// Frees what is still held when an upload is dropped midway. Buffers handed out by GetBuffers are
// no longer referenced here and survive.
BufferUploader::~BufferUploader()
{
    if (m_hWrite != -1)
    {
        AsyncBufferWrite* w = reinterpret_cast<AsyncBufferWrite*>(m_hWrite);
        w->~AsyncBufferWrite();
        SND_fn_vFreeSnd(w);
    }
    ReleaseWrappers();
}

void BufferUploader::ReleaseWrappers()
{
    for (DSBufferEx** w : {&m_pAttack, &m_pLoop})
        if (*w != nullptr)
        {
            (*w)->ReleaseDSBufferEx();
            (*w)->~DSBufferEx();
            SND_fn_vFreeSnd(*w);
            *w = nullptr;
        }
}

// On failure the wrapper may stay in *wrapper, partly set up; the caller goes to state 6, where
// ReleaseWrappers frees it. On success m_hWrite is a started write that reads from m_pCurrent.
bool BufferUploader::CreateBuffer(DSBufferEx** wrapper, uint32_t bytes, const char* call)
{
    void* block = SND_fn_pvMallocSnd_Real(sizeof(DSBufferEx), 0);
    if (block == nullptr)
        return false;
    *wrapper = new (block) DSBufferEx();
    m_dsBufferDesc.dwBufferBytes = bytes;
    IDirectSoundBuffer* created = nullptr;
    if (!ReportDSResult(m_lpDSObject8->CreateSoundBuffer(&m_dsBufferDesc, &created, NULL), call))
        return false;
    const int32_t ok = (*wrapper)->InitDSBufferEx(created, m_b3D, SND_fn_bUploadWithEAX());
    // Drops the reference from CreateSoundBuffer; the wrapper holds its own by now, and after a
    // failed init this frees the buffer.
    created->Release();
    if (!ok)
        return false;
    if (m_b3D)
        (*wrapper)->m_bEAXRoom = m_pResource->m_ul3DMode;
    m_hWrite = StartAsyncBufferWrite((*wrapper)->m_lpDSBuffer8, m_pCurrent, bytes);
    return m_hWrite != -1;
}

// States: 0 prepares the format, 1 creates the attack buffer, 2 fills it, 3 creates the loop
// buffer, 4 fills it, 6 is failed and 7 done. A short attack can be finished and the loop buffer
// started within a single call.
void BufferUploader::Step()
{
    const DS3DResource& r = *m_pResource;
    for (;;)
    {
        const uint32_t before = m_ulState;
        switch (m_ulState)
        {
        case 0:
        {
            WAVEFORMATEX& wf = m_stWaveFormat;
            wf.wFormatTag = WAVE_FORMAT_PCM;
            wf.nChannels = r.m_uwChannels;
            wf.nSamplesPerSec = r.m_ulFrameRate;
            wf.wBitsPerSample = r.m_uwBits;
            // Bytes per frame: 16-bit stereo gives 2 * (16 / 8) = 4, and at 44100 Hz that is
            // 176400 bytes a second.
            wf.nBlockAlign = static_cast<WORD>(r.m_uwChannels * (r.m_uwBits / 8));
            wf.nAvgBytesPerSec = r.m_ulFrameRate * wf.nBlockAlign;
            wf.cbSize = 0;
            m_dsBufferDesc = DSBUFFERDESC{};
            m_dsBufferDesc.dwSize = 36;
            // DirectSound accepts 3D control for mono buffers only and does not allow it together
            // with pan control, so the two flag sets exclude each other.
            if (r.m_uwChannels == 1 && r.m_ul3DMode != 0)
            {
                m_dsBufferDesc.dwFlags = DSBCAPS_LOCDEFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRL3D;
                GetCurrent3DAlgorithm(&m_dsBufferDesc.guid3DAlgorithm);
                m_b3D = 1;
            }
            else
            {
                m_dsBufferDesc.dwFlags =
                    DSBCAPS_LOCDEFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
                m_b3D = 0;
            }
            // Keeps the buffer audible when the application loses the focus.
            m_dsBufferDesc.dwFlags |= DSBCAPS_GLOBALFOCUS;
            // Points into this object and is used again when the loop buffer is created, so the
            // uploader must not be moved or copied in between.
            m_dsBufferDesc.lpwfxFormat = &m_stWaveFormat;
            if (r.m_bLoop)
            {
                // The cap keeps the loop size from wrapping below zero. An attack as long as the
                // sample leaves a loop of 0, and no loop buffer is made.
                m_ulAttackSize = std::min(r.m_ulAttackBytes, r.m_ulTotalBytes);
                m_ulLoopSize = r.m_ulTotalBytes - m_ulAttackSize;
            }
            else
            {
                m_ulAttackSize = r.m_ulTotalBytes;
                m_ulLoopSize = 0;
            }
            m_ulState = 1;
            break;
        }
        case 1:
        {
            if (m_ulAttackSize == 0)
            {
                m_ulState = 3;
                break;
            }
            uint32_t bytes = m_ulAttackSize;
            // A looped sample's attack buffer also holds the start of the loop, a fifth of
            // m_ulStreamBuffer, limited to the data there is. Attack 40000, loop 100000 and stream
            // buffer 50000 give 50000 bytes.
            if (r.m_bLoop)
                bytes = std::min(bytes + r.m_ulStreamBuffer / 5, m_ulAttackSize + m_ulLoopSize);
            m_ulState = CreateBuffer(&m_pAttack, bytes,
                                     "m_lpDSObject8->CreateSoundBuffer(&m_dsBufferDesc, &lpAttackDSBuffer, NULL)")
                            ? 2
                            : 6;
            break;
        }
        case 2:
        case 4:
        {
            const int32_t status = PollAsyncBufferWrite(m_hWrite);
            if (status == SND_C_UploadBusy)
                break;
            // The poll has freed the write; forgetting the handle prevents a second free in the
            // failure path or the destructor.
            m_hWrite = -1;
            m_ulState = status != SND_C_UploadDone ? 6 : (m_ulState == 2 ? 3 : 7);
            break;
        }
        case 3:
        {
            if (m_ulLoopSize == 0)
            {
                m_ulState = 7;
                break;
            }
            // Advances by the attack alone, not by the extra bytes in its buffer, so the loop
            // buffer begins at the loop's first byte.
            m_pCurrent += m_ulAttackSize;
            m_ulState = CreateBuffer(&m_pLoop, m_ulLoopSize,
                                     "m_lpDSObject8->CreateSoundBuffer(&m_dsBufferDesc, &lpLoopDSBuffer, NULL)")
                            ? 4
                            : 6;
            break;
        }
        default:
            break;
        }
        if (m_ulState == 6)
        {
            // A write can still be pending here after Abort, which leaves it for the next Step or
            // the destructor.
            if (m_hWrite != -1)
            {
                AsyncBufferWrite* w = reinterpret_cast<AsyncBufferWrite*>(m_hWrite);
                w->~AsyncBufferWrite();
                SND_fn_vFreeSnd(w);
                m_hWrite = -1;
            }
            ReleaseWrappers();
            return;
        }
        // A state that changed leads straight into the next one, up to the
        // end; a write still busy waits for the next call.
        if (m_ulState == before || m_ulState == 7)
            return;
    }
}

int32_t BufferUploader::Status() const
{
    return m_ulState == 6 ? SND_C_UploadFailed : (m_ulState == 7 ? SND_C_UploadDone : SND_C_UploadBusy);
}

// Either pointer may be null even when done: the loop for a sample without one, the attack when it
// has no bytes. A second call returns two nulls, since ownership has passed on.
void BufferUploader::GetBuffers(DSBufferEx** attack, DSBufferEx** loop)
{
    if (m_ulState != 7)
    {
        *attack = *loop = nullptr;
        return;
    }
    *attack = m_pAttack;
    *loop = m_pLoop;
    m_pAttack = m_pLoop = nullptr;
}

void BufferUploader::Abort()
{
    m_ulState = 6;
    ReleaseWrappers();
}

int32_t SND_fn_bUploadWithEAX()
{
    // Without a current renderer the buffers are made without EAX.
    RDSound3D* r = GetCurrentRDSound3D();
    return r != nullptr && r->IsEAXSupported() ? 1 : 0;
}
