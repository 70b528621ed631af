/*
 * Builds the nodes that one resource's data runs through and shares the voice's calls out among
 * them: volume and place become left and right gains, pitch goes to the resampler, seeks and time
 * to the decoder, fades to the fade node. Init serves new and reused chains alike, creating a node
 * only where its pointer is null. Reconfigure depends on this: it undoes the connections, drops
 * the nodes that no longer fit and calls Init again.
 */
#include "SourceChain.h"

namespace
{
// Borrowed, not owned. Its latency is read when a chain is initialised, so a renderer set later
// does not change chains that already exist.
SndRenderer* g_pRenderer = nullptr;
uint32_t g_ulSpeakerMode = SND_C_PrivModePan;

bool ChainFormat(const SndFormat* f)
{
    return f && f->ulKind == SND_C_FormatPCM && f->uwBits == 16 && (f->uwChannels == 1 || f->uwChannels == 2);
}

template <class T> void Drop(T*& node)
{
    // The pointer must become null, because Init takes a pointer that is set as a node to reuse.
    delete node;
    node = nullptr;
}
} // namespace

void SND_fn_vSetToolVoiceRenderer(SndRenderer* renderer, uint32_t speakerMode)
{
    g_pRenderer = renderer;
    g_ulSpeakerMode = speakerMode;
}

SndRenderer* SND_fn_pGetToolVoiceRenderer()
{
    return g_pRenderer;
}

uint32_t SND_fn_ulGetToolVoiceSpeakerMode()
{
    return g_ulSpeakerMode;
}

int32_t SourceChain::Create(SourceChain** out, const SndFormat* source, const SndFormat* output, uint32_t codec,
                            SndToolResource* resource)
{
    *out = nullptr;
    SourceChain* chain = new SourceChain;
    if (chain->Init(source, output, codec, resource) != 0)
    {
        delete chain;
        return -1;
    }
    *out = chain;
    return 0;
}

int32_t SourceChain::Init(const SndFormat* source, const SndFormat* output, uint32_t codec, SndToolResource* resource)
{
    if (!ChainFormat(source) || !ChainFormat(output))
        return -1;
    m_stSource = *source;
    m_stOutput = *output;
    m_ulCodec = codec;
    m_pResource = resource;
    m_rLatency = g_pRenderer ? g_pRenderer->GetLatency() : 0;
    const auto fail = [this] {
        Release();
        return int32_t(-1);
    };
    if (m_pDecoder ? !m_pDecoder->SetFormat(source) : Create_TDecoder(&m_pDecoder, source, codec, resource) != 0)
        return fail();
    SndFormat resampled = *output;
    // The resampler changes the rate and keeps the source's channels: a mono 22050 Hz source for
    // stereo 48000 Hz output becomes mono 48000 Hz here, and the gain node, set to the output
    // format, makes it stereo.
    resampled.uwChannels = source->uwChannels;
    if (m_pResampler ? !m_pResampler->SetFormat(&resampled) : CreateResampler(&m_pResampler, &resampled) != 0)
        return fail();
    if (m_pGain ? !m_pGain->SetFormat(output) : CreateVolumePan(&m_pGain, output) != 0)
        return fail();
    if (m_pFade ? !m_pFade->SetFormat(output) : CreateFade(&m_pFade, output) != 0)
        return fail();
    m_lKeyFade = m_pFade->Connect(m_pGain);
    // Without a resampler the gain node reads straight from the decoder.
    if (m_pResampler)
    {
        m_lKeyGain = m_pGain->Connect(m_pResampler);
        m_lKeyResampler = m_pResampler->Connect(m_pDecoder);
    }
    else
        m_lKeyGain = m_pGain->Connect(m_pDecoder);
    // Each node here has a single input, so a key other than 0 counts as a failure.
    if (m_lKeyFade != 0 || m_lKeyGain != 0 || (m_pResampler && m_lKeyResampler != 0))
        return fail();
    return 0;
}

int32_t SourceChain::Reconfigure(const SndFormat* source, const SndFormat* output, uint32_t codec,
                                 SndToolResource* resource)
{
    // A key of -1 means never connected and is skipped; a Disconnect that answers 0 gives up the
    // whole chain.
    if ((m_pFade && m_lKeyFade >= 0 && !m_pFade->Disconnect(m_lKeyFade)) ||
        (m_pGain && m_lKeyGain >= 0 && !m_pGain->Disconnect(m_lKeyGain)) ||
        (m_pResampler && m_lKeyResampler >= 0 && !m_pResampler->Disconnect(m_lKeyResampler)))
    {
        Release();
        return -1;
    }
    m_lKeyFade = m_lKeyGain = m_lKeyResampler = -1;
    for (ToolNode* node : {static_cast<ToolNode*>(m_pDecoder), static_cast<ToolNode*>(m_pResampler),
                           static_cast<ToolNode*>(m_pGain), static_cast<ToolNode*>(m_pFade)})
        if (node)
            node->Reset();
    // A decoder that is kept has to be told of the new resource, since Init only sets its format.
    if (m_pDecoder)
        m_pDecoder->SetOwner(resource);
    // This compares with the codec of the resource before, so it must come ahead of Init, which
    // overwrites m_ulCodec. The channel test below needs the old m_stSource in the same way. A
    // change of rate alone drops neither node.
    if (codec != m_ulCodec)
        Drop(m_pDecoder);
    if (source && source->uwChannels != m_stSource.uwChannels)
        Drop(m_pResampler);
    if (!ChainFormat(output))
    {
        Release();
        return -1;
    }
    return Init(source, output, codec, resource);
}

void SourceChain::SetParams(const PrivSndPar* par)
{
    if (m_pGain)
    {
        // A mode other than the two below leaves both gains at 0, which is silence.
        SndReal left = 0, right = 0;
        if (par->ulMode == SND_C_PrivModePan)
        {
            SND_fn_vVolPanToVolLR(par->rVolume, par->uPlace.stPan.ucPan, m_stSource.uwChannels == 1 ? 1 : 0, &left,
                                  &right);
            left = DbToLinear(left);
            right = DbToLinear(right);
        }
        else if (par->ulMode == SND_C_PrivModeAngle)
        {
            // The new angle is worked out from the last one, so m_lLastAngle has to survive
            // between calls; Reconfigure leaves it alone too.
            m_lLastAngle = SND_fn_lSoundAngleToDolbyAngle(m_lLastAngle, par->uPlace.lAngle);
            const SndReal gain = DbToLinear(par->rVolume);
            // The float coefficient becomes 16.16 fixed point before the multiplication: 0.5 turns
            // into 32768.
            left = SND_fn_rMulRealRealSnd(SndReal(SND_fn_fGetDolbyLtCoef(m_lLastAngle) * 65536.0f), gain);
            right = SND_fn_rMulRealRealSnd(SndReal(SND_fn_fGetDolbyRtCoef(m_lLastAngle) * 65536.0f), gain);
        }
        m_pGain->SetGains(left, right);
    }
    if (m_pResampler)
        m_pResampler->SetDynamicPitch(par->rPitch);
}

int32_t SourceChain::Connect(ToolNode* source)
{
    return m_pDecoder ? m_pDecoder->Connect(source) : -1;
}

int32_t SourceChain::Disconnect(int32_t key)
{
    return m_pDecoder ? m_pDecoder->Disconnect(key) : 0;
}

SndReal SourceChain::GetTime()
{
    if (!m_pDecoder)
        return SND_C_UnknownTime;
    const SndReal t = m_pDecoder->GetTime();
    // These two are markers, not times, and must get out before the latency is subtracted.
    if (t == SND_C_UnknownTime || t == SND_C_EndedTime)
        return t;
    // The decoder runs ahead of what is heard by the latency: at 65536 (1 s) with a latency of
    // 6554 the answer is 58982, and a decoder still at 3000 gives 0.
    const int64_t played = int64_t(t) - m_rLatency;
    return played < 0 ? 0 : SndReal(played);
}

void SourceChain::SeekTime(SndReal time)
{
    if (m_pDecoder)
        m_pDecoder->SeekTime(time);
}

void SourceChain::GetGains(SndReal* left, SndReal* right)
{
    if (m_pGain)
        m_pGain->GetGains(left, right);
    else
        *left = *right = SND_C_RealOne;
}

void SourceChain::FadeTo(SndReal duration, uint32_t curve, SndReal target)
{
    if (m_pFade)
        m_pFade->FadeTo(duration, curve, target);
}

void SourceChain::SetLevel(SndReal dB)
{
    if (m_pFade)
        m_pFade->SetLevel(dB);
}

void SourceChain::GetFadeState(SndFadeState* out)
{
    if (m_pFade)
        m_pFade->GetFadeState(out);
    else
        *out = {};
}

void SourceChain::SetFadeState(const SndFadeState* state)
{
    if (m_pFade)
        m_pFade->SetFadeState(state);
}

void SourceChain::Pause()
{
    for (ToolNode* node : {static_cast<ToolNode*>(m_pDecoder), static_cast<ToolNode*>(m_pResampler),
                           static_cast<ToolNode*>(m_pGain), static_cast<ToolNode*>(m_pFade)})
        if (node)
            node->TryPause();
}

void SourceChain::Resume()
{
    for (ToolNode* node : {static_cast<ToolNode*>(m_pDecoder), static_cast<ToolNode*>(m_pResampler),
                           static_cast<ToolNode*>(m_pGain), static_cast<ToolNode*>(m_pFade)})
        if (node)
            node->Unpause();
}

void SourceChain::Release()
{
    // Nodes go from the output end back to the decoder, so a node is deleted before the one it
    // reads from. Calling this twice does no harm, as the pointers are null by then.
    Drop(m_pFade);
    Drop(m_pGain);
    Drop(m_pResampler);
    Drop(m_pDecoder);
    m_lKeyFade = m_lKeyGain = m_lKeyResampler = -1;
}

ToolNode* SourceChain::GetOutputNode() const
{
    if (m_pFade)
        return m_pFade;
    if (m_pGain)
        return m_pGain;
    return m_pDecoder;
}
