// What the software voices read of a resource record: its shape, the source
// descriptor of its coded data and, for MultiTrack resources, the track table.
#pragma once

#include <cstdint>
#include <cstring>

#include "sndmath.h"

// A little-endian word or half-word of a bank's resource descriptor.
inline uint32_t SND_fn_ulDescriptorWord(const void* descriptor, uint32_t offset)
{
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(descriptor) + offset, 4);
    return v;
}

// Whether a sample's or MultiTrack's descriptor names a streamed file: the
// loaders must know before the resource is described.
inline bool SND_fn_bDescriptorStreamed(const void* descriptor)
{
    const uint32_t type = SND_fn_ulDescriptorWord(descriptor, 4);
    if (type == 1)
        return SND_fn_ulDescriptorWord(descriptor, 36) != 0;
    return type == 13 && SND_fn_ulDescriptorWord(descriptor, 44) != 0;
}
inline uint16_t SND_fn_uwDescriptorHalf(const void* descriptor, uint32_t offset)
{
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(descriptor) + offset, 2);
    return v;
}

#ifndef TYPE_SAMPLE
#define TYPE_SAMPLE 1u
#endif
#define TYPE_MULTITRACK 13u
#define TYPE_SILENCE 15u

// Where a sound's coded data lies: a range of a file read as a stream, or a
// block in memory.
struct SndSourceDesc
{
    uint32_t ulStreamed;
    char szFileName[40]; // streamed; otherwise the first bytes hold the data address
    uint32_t ulFileOffset;
    int32_t lStreamBuffer; // bytes; -2 the stream layer's default
    uint32_t ulDataSize;
    uint32_t ulFrames;

    const uint8_t* GetData() const
    {
        const uint8_t* data;
        std::memcpy(&data, szFileName, sizeof(data));
        return data;
    }
    void SetData(const uint8_t* data) { std::memcpy(szFileName, &data, sizeof(data)); }
};
static_assert(sizeof(SndSourceDesc) == 60);

// One track of a MultiTrack resource (20 bytes as stored).
struct SndTrackInfo
{
    uint32_t ulRate;
    uint16_t uwBits;
    uint16_t uwChannels;
    uint32_t ulCodec;
    SndReal rVolume;
    uint32_t ulUnused;
};
static_assert(sizeof(SndTrackInfo) == 20);

struct SndToolResource
{
    uint32_t m_ulId = 0;
    uint32_t m_ulType = 0;
    SndReal m_rVolume = 0; // offset added to every play's volume
    uint32_t m_bFoldPan = 0;
    uint16_t m_uwBits = 16;
    uint16_t m_uwChannels = 1;
    uint32_t m_ulRate = 0;
    uint32_t m_ulCodec = 1; // decoder type
    SndSourceDesc m_stSource{};
    // MultiTrack
    uint32_t m_ulChannelKey = 0; // key of the channel-id list
    uint32_t m_ulTrackCount = 0;
    const SndTrackInfo* m_pTracks = nullptr;
    // Silence
    SndReal m_rDuration = 0;
    // Looping: a sample's intro (attack) part comes first, then its loop part
    // repeats; a looped MultiTrack repeats whole.
    uint32_t m_bLoop = 0;
    uint32_t m_ulAttackBytes = 0;
    uint32_t m_ulAttackFrames = 0;
};
