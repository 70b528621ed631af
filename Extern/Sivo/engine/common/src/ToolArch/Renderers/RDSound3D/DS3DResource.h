// The loaded record of a sample that the card plays in its own DirectSound
// buffers (and of software and streamed samples, which keep only their data).
#pragma once

#include <cstdint>

#include "sndmath.h"

// The resource type of samples.
#ifndef TYPE_SAMPLE
#define TYPE_SAMPLE 1u
#endif

class VoicePriorityList;
struct DS3DBufferSet;

struct DS3DResource
{
    uint32_t m_ulId = 0;
    uint32_t m_ulType = 0;
    SndReal m_rVolume = 0;
    void* m_pLoaded = nullptr;
    uint32_t m_bFoldPan = 0;
    uint32_t m_ul3DMode = 0;       // descriptor word 28: non-zero asks for 3D (and the EAX room)
    uint32_t m_ulStreamBuffer = 0; // descriptor word 32: the stream buffer size value
    uint32_t m_bLoop = 0;
    uint32_t m_bSoftware = 0;
    uint32_t m_ulAttackBytes = 0;
    uint32_t m_ulAttackFrames = 0;
    uint32_t m_ulFrameRate = 0;
    uint16_t m_uwBits = 0;
    uint16_t m_uwChannels = 0;
    uint32_t m_bStreamed = 0;
    void* m_pSoftwareData = nullptr;
    uint32_t m_ulBytesPerSecond = 0;
    uint32_t m_ulTotalBytes = 0;
    uint32_t m_ulTotalFrames = 0;
    uint32_t m_ulDecoderKind = 0;
    const uint8_t* m_pData = nullptr;
    DS3DBufferSet** m_ppPreallocated = nullptr;
    uint32_t m_ulPreallocatedCount = 0;
    int32_t m_lInstanceLimit = -1;
    VoicePriorityList* m_pInstances = nullptr;
};
