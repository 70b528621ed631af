/*
 * Applies gain to 16-bit samples pulled from one input node, and widens a mono input when the
 * node's own format is stereo. The setters only store the master, left and right gains; Render
 * combines them on each call, so a change takes effect with the next block. OnConnect records the
 * input's channel count, which Render needs to size its scratch buffer and to choose between a
 * plain copy and a gain kernel.
 */
#include "VolumePan.h"

#include <cstring>

#include "MixKernels.h"

int32_t CreateVolumePan(VolumePanFilter** out, const SndFormat* format)
{
    *out = nullptr;
    VolumePanFilter* node = new VolumePanFilter;
    if (!node->SetFormat(format))
    {
        delete node;
        return -1;
    }
    *out = node;
    return 0;
}

int32_t VolumePanFilter::AcceptsFormat(const SndFormat* format)
{
    return format && format->ulKind == m_stFormat.ulKind && format->uwBits == m_stFormat.uwBits &&
                   format->ulRate == m_stFormat.ulRate &&
                   (format->uwChannels == m_stFormat.uwChannels ||
                    (format->uwChannels == 1 && m_stFormat.uwChannels == 2))
               ? 1
               : 0;
}

int32_t VolumePanFilter::SetFormat(const SndFormat* format)
{
    // Render reads and writes int16_t samples, so any other width is refused before the base class
    // sees the format.
    if (!format || format->uwBits != 16)
        return 0;
    return ToolNode::SetFormat(format);
}

int32_t VolumePanFilter::OnConnect(const SndFormat& input)
{
    m_ulInputChannels = input.uwChannels;
    m_ulInputBytesPerFrame = m_ulInputChannels * 2;
    return 0;
}

void VolumePanFilter::SetVolume(SndReal dB)
{
    m_rMaster = DbToLinear(dB);
}

void VolumePanFilter::SetGains(SndReal left, SndReal right)
{
    m_rLeft = left;
    m_rRight = right;
}

void VolumePanFilter::GetGains(SndReal* left, SndReal* right)
{
    *left = m_rLeft;
    *right = m_rRight;
}

void VolumePanFilter::GetEffectiveGains(SndReal* left, SndReal* right)
{
    *left = m_rEffectiveLeft;
    *right = m_rEffectiveRight;
}

int32_t VolumePanFilter::Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller)
{
    *delivered = 0;
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    if (!m_pInput)
        return SND_C_NodeError;
    if (m_rMaster == SND_C_RealOne)
    {
        m_rEffectiveLeft = m_rLeft;
        m_rEffectiveRight = m_rRight;
    }
    else
    {
        m_rEffectiveLeft = SND_fn_rMulRealRealSnd(m_rMaster, m_rLeft);
        m_rEffectiveRight = SND_fn_rMulRealRealSnd(m_rMaster, m_rRight);
    }
    // Gains are 16.16 and the kernels take 2.14: one, 0x10000, becomes 0x4000, and a half, 0x8000,
    // becomes 0x2000.
    m_lLeftQ14 = m_rEffectiveLeft >> 2;
    m_lRightQ14 = m_rEffectiveRight >> 2;

    const uint32_t n = block->ulFrames;
    // The scratch buffer only grows, so blocks of the same or smaller size allocate nothing.
    if (m_aTemp.size() < size_t(n) * m_ulInputChannels)
        m_aTemp.resize(size_t(n) * m_ulInputChannels);
    MixBlock in{n, m_aTemp.data()};
    uint32_t got = 0;
    const int32_t r = m_pInput->Render(&in, &got, caller);
    // Frames that come with the end are still processed below; the next call returns finished
    // without pulling the input.
    if (r == SND_C_NodeEndReached || r == SND_C_NodeEnded)
        m_ulState = SND_C_NodeFinished;
    if (got > n)
        got = n;
    // With these results the output samples are left unwritten, and the caller must act on the
    // returned code. An error also reports zero frames.
    if (got == 0 || r == SND_C_NodeCounted || r == SND_C_NodeSilenceEnd || r == SND_C_NodeSilenceNear ||
        r == SND_C_NodeError)
    {
        *delivered = r == SND_C_NodeError ? 0 : got;
        return r;
    }
    int16_t* out = static_cast<int16_t*>(block->pvData);
    const int16_t* src = m_aTemp.data();
    const bool unity = m_lLeftQ14 == 0x4000 && m_lRightQ14 == 0x4000;
    if (m_ulInputChannels == 1 && m_stFormat.uwChannels == 2)
    {
        if (unity)
            for (uint32_t i = 0; i < got; ++i)
                out[2 * i] = out[2 * i + 1] = src[i];
        else
            SND_fn_vGainMonoToStereo(out, src, got, m_lLeftQ14, m_lRightQ14);
    }
    else if (m_ulInputChannels == 2)
    {
        if (unity)
            std::memcpy(out, src, size_t(got) * 4);
        else
            SND_fn_vGainStereo(out, src, got, m_lLeftQ14, m_lRightQ14);
    }
    else
    {
        if (unity)
            std::memcpy(out, src, size_t(got) * 2);
        else
            SND_fn_vGainMono(out, src, got, m_lLeftQ14);
    }
    *delivered = got;
    return r;
}
