/*
 * Counts out a set length of silence without writing to the block: Render advances a 16.16 time
 * position and answers with frame counts and silence codes.
 */
#include "Sources.h"

bool SSilence::Init(const SndFormat* format, uint32_t frames)
{
    // Render divides by the rate, so 0 is refused here.
    if (frames == 0 || !format || format->ulRate == 0)
        return false;
    m_stFormat = *format;
    m_ulFrames = frames;
    m_ulRate = format->ulRate;
    // Seconds in 16.16: 22050 frames at 44100 make 32768. Anything above INT32_MAX is cut to it.
    const uint64_t length = (uint64_t(frames) << 16) / m_ulRate;
    m_rLength = SndReal(length > INT32_MAX ? INT32_MAX : length);
    m_rPosition = 0;
    m_bNearEnd = 0;
    return true;
}

void SSilence::SeekTime(SndReal time)
{
    m_rPosition = time;
}

SndReal SSilence::GetTime()
{
    return m_ulState == SND_C_NodeFinished ? SND_C_EndedTime : m_rPosition;
}

int32_t SSilence::Render(MixBlock* block, uint32_t* delivered, SndRenderer*)
{
    *delivered = 0;
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    const uint32_t n = block->ulFrames;
    const int64_t t = (int64_t(n) << 16) / m_ulRate;
    const int64_t position = m_rPosition < 0 ? 0 : m_rPosition;
    // A request that fits exactly is not yet the end; a later one ends with 0 frames. At 44100
    // with 32768 left, asking for 30000 frames (44582) delivers 22050.
    if (position + t > m_rLength)
    {
        const int64_t frames = ((int64_t(m_rLength) - position) * m_ulRate) >> 16;
        *delivered = frames > 0 ? uint32_t(frames < n ? frames : n) : 0;
        m_ulState = SND_C_NodeFinished;
        m_rPosition = SND_C_EndedTime;
        m_bNearEnd = 0;
        return SND_C_NodeSilenceEnd;
    }
    m_rPosition = SndReal(position + t);
    *delivered = n;
    if (!m_bNearEnd && m_rLength - m_rPosition < m_rNearEndMark)
    {
        m_bNearEnd = 1;
        return SND_C_NodeSilenceNear;
    }
    return SND_C_NodeCounted;
}
