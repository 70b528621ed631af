/*
 * Turns a sample's stored descriptor into the record the software voices read, and finds that
 * record again from a loaded pointer. The describing step resets the record, copies the shape and
 * loop fields, derives total size and frame count, and then notes where the data lies: a named
 * file or a block in memory.
 */
#include "ToolSample.h"

#include <cstring>


void SND_fn_vDescribeToolSample(SndSampleResource* sample, const void* d, const void* data)
{
    SndToolResource& t = sample->stTool;
    t = SndToolResource{};
    t.m_ulId = SND_fn_ulDescriptorWord(d, 0);
    t.m_ulType = TYPE_SAMPLE;
    t.m_rVolume = SndReal(SND_fn_ulDescriptorWord(d, 20));
    t.m_bFoldPan = SND_fn_ulDescriptorWord(d, 24);
    t.m_uwBits = SND_fn_uwDescriptorHalf(d, 72);
    t.m_uwChannels = SND_fn_uwDescriptorHalf(d, 74);
    t.m_ulRate = SND_fn_ulDescriptorWord(d, 68);
    t.m_ulCodec = SND_fn_ulDescriptorWord(d, 76) ? SND_fn_ulDescriptorWord(d, 76) : 1;
    t.m_bLoop = SND_fn_ulDescriptorWord(d, 40);
    t.m_ulAttackFrames = SND_fn_ulDescriptorWord(d, 48);
    t.m_ulAttackBytes = SND_fn_ulDescriptorWord(d, 52);
    // The sizes as the renderer counts them: the loop part follows the
    // attack only for looped samples.
    const uint64_t bytes = uint64_t(t.m_ulAttackBytes) + (t.m_bLoop ? SND_fn_ulDescriptorWord(d, 60) : 0);
    uint64_t frames = uint64_t(t.m_ulAttackFrames) + (t.m_bLoop ? SND_fn_ulDescriptorWord(d, 56) : 0);
    // Here the frame count comes from the byte count, with the channel count as the shift: 4000
    // bytes give 2000 frames for one channel and 1000 for two. The test reads the stored word, so
    // a stored 0, recorded as 1 above, keeps the descriptor's own frame counts.
    if (SND_fn_ulDescriptorWord(d, 76) == 1 && t.m_uwChannels < 32)
        frames = bytes >> t.m_uwChannels;
    SndSourceDesc& s = t.m_stSource;
    s.ulDataSize = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bytes);
    s.ulFrames = frames > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(frames);
    s.lStreamBuffer = SND_fn_ulDescriptorWord(d, 32) ? int32_t(SND_fn_ulDescriptorWord(d, 32)) : -2;
    if (SND_fn_ulDescriptorWord(d, 36))
    {
        s.ulStreamed = 1;
        std::memcpy(s.szFileName, static_cast<const uint8_t*>(d) + 80, 37);
        s.szFileName[37] = 0;
        s.ulFileOffset = SND_fn_ulDescriptorWord(d, 16);
    }
    else
        s.SetData(static_cast<const uint8_t*>(data));
}

SndToolResource* SND_fn_pGetToolRecord(void* loaded)
{
    const uint32_t type = loaded ? static_cast<const uint32_t*>(loaded)[1] : 0;
    if (type == TYPE_SAMPLE)
        return &static_cast<SndSampleResource*>(loaded)->stTool;
    // These types are loaded as a bare SndToolResource, so the pointer itself is the record.
    if (type == TYPE_MULTITRACK || type == TYPE_SILENCE)
        return static_cast<SndToolResource*>(loaded);
    return nullptr;
}
