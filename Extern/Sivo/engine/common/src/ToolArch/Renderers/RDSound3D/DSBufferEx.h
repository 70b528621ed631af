// One DirectSound secondary buffer as the renderer drives it: the buffer, its
// 3D interface (3D buffers only) and its property set (with EAX only).
#pragma once

#include <cstdint>

#include "DSound.h"

// The buffer property of the reverb room (EAX 3.0 buffer set).
inline constexpr GUID DSPROPSETID_EAX_BufferProperties = {
    0xA8FA6881, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
#define DSPROPERTY_EAXBUFFER_ROOM 7u
#define DSPROPERTY_EAXBUFFER_IMMEDIATE 0x00000000u

class DSBufferEx
{
public:
    // 1 with every interface obtained; 0 with none kept.
    int32_t InitDSBufferEx(IDirectSoundBuffer* buffer, int32_t is3D, int32_t withEAX);
    void ReleaseDSBufferEx();
    void Set3DActive(uint32_t flag);
    int32_t ApplyEAXRoom();

    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    HRESULT Stop();
    HRESULT SetVolume(LONG volume);
    HRESULT SetPan(LONG pan);
    HRESULT SetFrequency(DWORD frequency);
    HRESULT SetCurrentPosition(DWORD position);
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
    HRESULT GetStatus(DWORD* status);
    HRESULT AcquireResources(DWORD flags);

    uint32_t m_b3DCapable = 0;
    uint32_t m_b3DActive = 0;
    uint32_t m_bEAXRoom = 0;
    IDirectSoundBuffer8* m_lpDSBuffer8 = nullptr;
    IDirectSound3DBuffer8* m_lpDSBuffer3D8 = nullptr;
    IKsPropertySet* m_lpEAXBuffer = nullptr;
};

// 1 for DS_OK and DS_NO_VIRTUALIZATION; else reports the result's text with
// the call as error 8 and answers 0.
int32_t ReportDSResult(HRESULT result, const char* call);
// The text of a result ("Direct Sound : ...").
void SND_fn_vDSResultText(HRESULT result, char* out, uint32_t size);

#define SND_C_DSError 8
