/*
 * Plays its input at a volume in dB that moves along a curve, worked out once per rendered block.
 * Render turns the frames left into a curve position, adds the SetVolume offset and hands the sum
 * to the input before rendering it, so the samples themselves are not touched here.
 */
#include "FadeFilter.h"

namespace
{
// Frames in a 16.16 time at a rate.
int64_t FramesOf(SndReal time, uint32_t rate)
{
    return (int64_t(time) * rate) >> 16;
}
} // namespace

int32_t CreateFade(FadeFilter** out, const SndFormat* format)
{
    *out = nullptr;
    FadeFilter* node = new FadeFilter;
    if (!node->SetFormat(format))
    {
        delete node;
        return -1;
    }
    *out = node;
    return 0;
}

int32_t FadeFilter::AcceptsFormat(const SndFormat*)
{
    return 1;
}

void FadeFilter::SetVolume(SndReal dB)
{
    m_rOffset = dB;
}

void FadeFilter::FadeTo(SndReal duration, uint32_t curve, SndReal target)
{
    if (duration == 0)
    {
        m_bFading = 0;
        m_rLevel = target;
        return;
    }
    m_ulCurve = curve;
    m_rDuration = duration;
    // A fade that interrupts another starts from the level last played, because m_rLevel already
    // holds the old target.
    if (!m_bFading)
        m_rLastLevel = m_rLevel;
    m_rStart = m_rLastLevel;
    const int64_t frames = FramesOf(duration, m_stFormat.ulRate);
    m_lFramesLeft = int32_t(frames > INT32_MAX ? INT32_MAX : frames < 0 ? 0 : frames);
    m_rLevel = target;
    m_bFading = 1;
}

void FadeFilter::SetLevel(SndReal dB)
{
    m_rLevel = dB;
    m_bFading = 0;
}

void FadeFilter::GetFadeState(SndFadeState* out) const
{
    *out = {m_lFramesLeft, m_rLevel, m_bFading, m_rLastLevel};
}

void FadeFilter::SetFadeState(const SndFadeState* state)
{
    m_lFramesLeft = state->lFramesLeft;
    m_rLevel = state->rLevel;
    m_bFading = state->bFading;
    m_rLastLevel = state->rLastLevel;
}

int32_t FadeFilter::Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller)
{
    *delivered = 0;
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    if (!m_pInput)
        return SND_C_NodeError;
    SndReal current = m_rLevel;
    if (m_bFading)
    {
        const int64_t total = FramesOf(m_rDuration, m_stFormat.ulRate);
        SndReal remaining = 0;
        // With 480 frames in total and 120 left, remaining is 0x4000 and the curve is read at
        // 0xC000.
        if (total > 0 && m_lFramesLeft > 0)
            remaining = SndReal(m_lFramesLeft >= total ? SND_C_RealOne : (int64_t(m_lFramesLeft) << 16) / total);
        current = FadeLevel(SND_C_RealOne - remaining, m_ulCurve, m_rStart, m_rLevel);
        m_rLastLevel = current;
        // Counted down after the level is taken, so a block plays the level of its start. A count
        // of exactly 0 still gets one block at the end of the curve.
        m_lFramesLeft -= int32_t(block->ulFrames);
        if (m_lFramesLeft < 0)
            m_bFading = 0;
    }
    const int64_t volume = int64_t(current) + m_rOffset;
    m_pInput->SetVolume(SndReal(volume < SND_C_VolumeFloor ? SND_C_VolumeFloor : volume));
    const int32_t r = m_pInput->Render(block, delivered, caller);
    // Later calls then answer finished without asking the input again.
    if (r == SND_C_NodeEndReached || r == SND_C_NodeEnded)
        m_ulState = SND_C_NodeFinished;
    return r;
}
