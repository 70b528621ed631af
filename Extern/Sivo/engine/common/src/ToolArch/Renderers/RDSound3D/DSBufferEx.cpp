/*
 * Wraps one DirectSound buffer and the optional 3D and EAX interfaces queried from it, and turns
 * DirectSound results into readable error reports. InitDSBufferEx must succeed before the other
 * calls have an effect, and ReleaseDSBufferEx gives the interfaces back. The thin playback calls
 * hand their HRESULT to the caller unreported, while the setup and EAX calls go through
 * ReportDSResult, which reduces a result to 1 or 0 and displays the failures.
 */
#include "DSBufferEx.h"

#include <cstdio>

#include "sndwin.h"

// QueryInterface takes a reference of its own for each interface, so the caller still has to
// release pDSBuffer afterwards, whatever is returned here. withEAX counts only for 3D buffers,
// because the plain path returns before it is looked at.
int32_t DSBufferEx::InitDSBufferEx(IDirectSoundBuffer* pDSBuffer, int32_t is3D, int32_t withEAX)
{
    if (!ReportDSResult(pDSBuffer->QueryInterface(IID_IDirectSoundBuffer8, (LPVOID*)&m_lpDSBuffer8),
                        "pDSBuffer->QueryInterface(IID_IDirectSoundBuffer8, (LPVOID*)&m_lpDSBuffer8)"))
    {
        m_lpDSBuffer8 = nullptr;
        return 0;
    }
    if (!is3D)
    {
        m_b3DCapable = 0;
        m_b3DActive = 0;
        return 1;
    }
    bool ok = ReportDSResult(pDSBuffer->QueryInterface(IID_IDirectSound3DBuffer8, (LPVOID*)&m_lpDSBuffer3D8),
                             "pDSBuffer->QueryInterface(IID_IDirectSound3DBuffer8, (LPVOID*)&m_lpDSBuffer3D8)");
    if (!ok)
        m_lpDSBuffer3D8 = nullptr;
    // The short circuit on ok keeps a null 3D interface from being used. DS3D_DEFERRED means the
    // mode takes effect only when the listener's deferred settings are committed.
    ok = ok && ReportDSResult(m_lpDSBuffer3D8->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED),
                              "m_lpDSBuffer3D8->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED)");
    if (ok && withEAX)
    {
        ok = ReportDSResult(m_lpDSBuffer8->QueryInterface(IID_IKsPropertySet, (void**)&m_lpEAXBuffer),
                            "m_lpDSBuffer8->QueryInterface( IID_IKsPropertySet,(void **)&m_lpEAXBuffer)");
        if (!ok)
            m_lpEAXBuffer = nullptr;
    }
    // Any interface obtained so far is given back here, so a failed 3D or EAX step does not leave
    // a half-usable 2D buffer behind.
    if (!ok)
    {
        ReleaseDSBufferEx();
        return 0;
    }
    m_b3DCapable = 1;
    m_b3DActive = 1;
    return 1;
}

// The class has no destructor that does this, so it must be called before the object is destroyed
// or the COM references leak. Pointers are cleared afterwards, which makes a second call harmless.
void DSBufferEx::ReleaseDSBufferEx()
{
    if (m_lpDSBuffer3D8 != nullptr)
        m_lpDSBuffer3D8->Release();
    if (m_lpDSBuffer8 != nullptr)
        m_lpDSBuffer8->Release();
    if (m_lpEAXBuffer != nullptr)
        m_lpEAXBuffer->Release();
    m_lpDSBuffer3D8 = nullptr;
    m_lpDSBuffer8 = nullptr;
    m_lpEAXBuffer = nullptr;
}

// The flag is remembered even without a 3D interface; SetMode is skipped then. The early return
// saves a driver call when nothing changes.
void DSBufferEx::Set3DActive(uint32_t flag)
{
    if (flag == m_b3DActive)
        return;
    m_b3DActive = flag;
    if (m_lpDSBuffer3D8 != nullptr)
        m_lpDSBuffer3D8->SetMode(flag ? DS3DMODE_NORMAL : DS3DMODE_DISABLE, DS3D_DEFERRED);
}

// Sends m_bEAXRoom to the card; setting the field alone changes nothing audible. A buffer without
// the property set counts as success.
int32_t DSBufferEx::ApplyEAXRoom()
{
    if (m_lpEAXBuffer == nullptr)
        return 1;
    // The level is in hundredths of a decibel: 0 leaves the room effect at full level, -10000 is
    // -100 dB and silences it for this buffer.
    LONG lRoom = m_bEAXRoom ? 0 : -10000;
    return ReportDSResult(m_lpEAXBuffer->Set(DSPROPSETID_EAX_BufferProperties,
                                             DSPROPERTY_EAXBUFFER_ROOM | DSPROPERTY_EAXBUFFER_IMMEDIATE, NULL, 0,
                                             &lRoom, sizeof(LONG)),
                          "m_lpEAXBuffer->Set(DSPROPSETID_EAX_BufferProperties, "
                          "DSPROPERTY_EAXBUFFER_ROOM|DSPROPERTY_EAXBUFFER_IMMEDIATE, NULL,0,&lRoom,sizeof(long))");
}

// Like the calls below, answers DSERR_INVALIDCALL when no buffer is held, so callers need no null
// check of their own.
HRESULT DSBufferEx::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    return m_lpDSBuffer8 ? m_lpDSBuffer8->Play(reserved, priority, flags) : DSERR_INVALIDCALL;
}
HRESULT DSBufferEx::Stop()
{
    return m_lpDSBuffer8 ? m_lpDSBuffer8->Stop() : DSERR_INVALIDCALL;
}
HRESULT DSBufferEx::SetVolume(LONG volume)
{
    return m_lpDSBuffer8 ? m_lpDSBuffer8->SetVolume(volume) : DSERR_INVALIDCALL;
}
HRESULT DSBufferEx::SetPan(LONG pan)
{
    return m_lpDSBuffer8 ? m_lpDSBuffer8->SetPan(pan) : DSERR_INVALIDCALL;
}
HRESULT DSBufferEx::SetFrequency(DWORD frequency)
{
    return m_lpDSBuffer8 ? m_lpDSBuffer8->SetFrequency(frequency) : DSERR_INVALIDCALL;
}
HRESULT DSBufferEx::SetCurrentPosition(DWORD position)
{
    return m_lpDSBuffer8 ? m_lpDSBuffer8->SetCurrentPosition(position) : DSERR_INVALIDCALL;
}
HRESULT DSBufferEx::GetCurrentPosition(DWORD* play, DWORD* write)
{
    return m_lpDSBuffer8 ? m_lpDSBuffer8->GetCurrentPosition(play, write) : DSERR_INVALIDCALL;
}
HRESULT DSBufferEx::GetStatus(DWORD* status)
{
    return m_lpDSBuffer8 ? m_lpDSBuffer8->GetStatus(status) : DSERR_INVALIDCALL;
}
HRESULT DSBufferEx::AcquireResources(DWORD flags)
{
    return m_lpDSBuffer8 ? m_lpDSBuffer8->AcquireResources(flags, 0, nullptr) : DSERR_INVALIDCALL;
}

namespace
{
struct DSResultText
{
    // Unsigned, because failure HRESULTs have the top bit set; the lookup casts the result to the
    // same type before comparing.
    uint32_t ulResult;
    const char* szText;
};
const DSResultText s_aResultTexts[] = {
    {0x80004001u, "Direct Sound : Unsupported function called"},
    {0x80004002u, "Direct Sound : The requested COM interface is not available. "},
    {0x80004005u, "Direct Sound : Undetermined error"},
    {0x80040110u, "Direct Sound : Object does not support aggregation"},
    {0x8007000Eu, "Direct Sound : Out of memory"},
    {0x80070057u, "Direct Sound : Invalid parameters passed to object"},
    {0x8878000Au, "Direct Sound : Requested resources already in use"},
    {0x8878001Eu, "Direct Sound : Control requested not available"},
    {0x88780032u, "Direct Sound : Invalid call for object's current state"},
    {0x88780046u, "Direct Sound : Caller does not have required priority level"},
    {0x88780064u, "Direct Sound : Wave format not supported"},
    {0x88780078u, "Direct Sound : No sound driver available"},
    {0x88780082u, "Direct Sound : Object already initialized"},
    {0x88780096u, "Direct Sound : Buffer lost and must be restored"},
    {0x887800A0u, "Direct Sound : Another application has a higher priority level, preventing this call from "
                  "succeeding."},
    {0x887800AAu, "Direct Sound : The IDirectSound::Initialize method has not been called or has not been called "
                  "successfully before other methods were called."},
};
} // namespace

void SND_fn_vDSResultText(HRESULT result, char* out, uint32_t size)
{
    for (const DSResultText& row : s_aResultTexts)
        if (row.ulResult == static_cast<uint32_t>(result))
        {
            std::snprintf(out, size, "%s", row.szText);
            return;
        }
    // Codes outside the table are printed as signed decimals: 0x887800B4 comes out as -2005401420.
    std::snprintf(out, size, "Direct Sound : Undetermined error (%d)", static_cast<int32_t>(result));
}

int32_t ReportDSResult(HRESULT result, const char* call)
{
    // DS_NO_VIRTUALIZATION is a success code other than DS_OK: the buffer exists, but with another
    // 3D algorithm than the one asked for.
    if (result == DS_OK || result == DS_NO_VIRTUALIZATION)
        return 1;
    char text[512];
    SND_fn_vDSResultText(result, text, sizeof(text));
    char report[768];
    std::snprintf(report, sizeof(report), "%s\non calling\n%s", text, call);
    SND_fn_vDisplayError(SND_C_DSError, report);
    return 0;
}
