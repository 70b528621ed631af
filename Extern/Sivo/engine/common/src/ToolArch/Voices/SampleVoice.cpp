/*
 * Plays one resource by feeding a source node into a SourceChain and forwarding the voice calls to
 * that chain. A move to another resource takes two steps: ReplaceSource opens the new data ahead
 * of time, and SwitchResource rebinds the source and chain at the join. The voice owns the chain,
 * the current source and a pending one, and a failed switch drops them all, after which the calls
 * find no chain and do nothing or answer with defaults.
 */
#include "Voices.h"
#include "sndwin.h"

namespace
{
// A streamed resource cannot be read faster than it plays.
void ClampStreamPitch(PrivSndPar* priv, const SndToolResource* resource, const char* text)
{
    if (priv->rPitch > SND_C_RealOne)
    {
        SND_fn_vDisplayError(29, SND_fn_szTraceSnd(text, resource->m_ulId));
        priv->rPitch = SND_C_RealOne;
    }
}

SndReal AddVolume(SndReal a, SndReal b)
{
    // The sum is made in 64 bits so that it cannot wrap before it is limited to the range from the
    // volume floor to INT32_MAX.
    const int64_t v = int64_t(a) + b;
    return SndReal(v < SND_C_VolumeFloor ? SND_C_VolumeFloor : v > INT32_MAX ? INT32_MAX : v);
}
} // namespace

int32_t SampleVoice::Create(ToolVoice** out, const SndSourceDesc* desc, const SndFormat* output,
                            SndToolResource* resource, const SndPar* par)
{
    *out = nullptr;
    SampleVoice* voice = new SampleVoice;
    voice->m_pfnRelease = &SampleVoice::Release;
    // The order matters: Build hands the format to the chain, and SetParams needs the chain and
    // resource that Build stores.
    if (!voice->SetFormat(output) || voice->Build(desc, resource) != 0 || voice->SetParams(par) != 0)
    {
        Release(voice);
        return -1;
    }
    *out = voice;
    return 0;
}

void SampleVoice::Release(ToolVoice* voice)
{
    delete static_cast<SampleVoice*>(voice);
}

SampleVoice::~SampleVoice()
{
    Drop();
}

void SampleVoice::Drop()
{
    // The chain goes first, because its decoder may still be connected to the source.
    delete m_pChain;
    m_pChain = nullptr;
    delete m_pSource;
    m_pSource = nullptr;
    delete m_pPending;
    m_pPending = nullptr;
}

int32_t SampleVoice::Build(const SndSourceDesc* desc, SndToolResource* resource)
{
    m_stDesc = *desc;
    m_pResource = resource;
    if (CreateSource(&m_pSource, desc, resource) != 0 || !m_pSource->Open(desc))
        return -1;
    const SndFormat source{SND_C_FormatPCM, 16, resource->m_uwChannels, resource->m_ulRate};
    if (SourceChain::Create(&m_pChain, &source, &m_stFormat, resource->m_ulCodec, resource) != 0)
        return -1;
    m_lSourceKey = m_pChain->Connect(m_pSource);
    return m_lSourceKey < 0 ? -1 : 0;
}

int32_t SampleVoice::SetParams(const SndPar* par)
{
    if (!m_pChain || !par)
        return -1;
    PrivSndPar priv{};
    const SndResourceShape shape{m_pResource->m_ulType, m_pResource->m_uwChannels, m_pResource->m_bFoldPan};
    SND_fn_vBestConvertionForSndParToPrivSndPar(par, &priv, SND_fn_ulGetToolVoiceSpeakerMode(), &shape);
    if (m_stDesc.ulStreamed)
        ClampStreamPitch(&priv, m_pResource,
                         "Pitch factor cannot be greater than 1.0 for streamed resource 0x%x.\nPitch ratio will be "
                         "clamp to 1.0)");
    // Volumes are in dB, so the resource's own level is added, not multiplied: a resource at -6 dB
    // played at -3 dB comes out at -9 dB.
    priv.rVolume = AddVolume(m_pResource->m_rVolume, priv.rVolume);
    m_pChain->SetParams(&priv);
    return 0;
}

int32_t SampleVoice::ReplaceSource(const SndSourceDesc* desc, SndToolResource* resource)
{
    // A source of the same kind, streamed or not, opens the new data itself. A change of kind
    // needs a second source, which waits in m_pPending while the current one stays connected.
    if (m_pSource && desc->ulStreamed == m_stDesc.ulStreamed)
        return m_pSource->Open(desc) ? 0 : -1;
    delete m_pPending;
    m_pPending = nullptr;
    if (CreateSource(&m_pPending, desc, resource) != 0 || !m_pPending->Open(desc))
    {
        delete m_pPending;
        m_pPending = nullptr;
        return -1;
    }
    return 0;
}

int32_t SampleVoice::SwitchResource(const SndSourceDesc* desc, SndToolResource* resource)
{
    if (!m_pChain)
        return -1;
    // The decoder must let go of the old source before that source can be deleted below.
    m_pChain->Disconnect(m_lSourceKey);
    m_lSourceKey = -1;
    if (m_pPending)
    {
        delete m_pSource;
        m_pSource = m_pPending;
        m_pPending = nullptr;
    }
    const SndFormat source{SND_C_FormatPCM, 16, resource->m_uwChannels, resource->m_ulRate};
    if (!m_pSource || !m_pSource->Rebind(desc, resource) ||
        m_pChain->Reconfigure(&source, &m_stFormat, resource->m_ulCodec, resource) != 0)
    {
        Drop();
        return -1;
    }
    // Stored only once the switch has worked. The parameters are not applied here, so SetParams
    // has to follow for the new resource's volume, channels and streaming limit to count;
    // ThemeVoice does this after it reconnects.
    m_stDesc = *desc;
    m_pResource = resource;
    m_lSourceKey = m_pChain->Connect(m_pSource);
    if (m_lSourceKey < 0)
    {
        Drop();
        return -1;
    }
    return 0;
}

void SampleVoice::Pause()
{
    if (m_pSource)
        m_pSource->TryPause();
    if (m_pChain)
        m_pChain->Pause();
}

void SampleVoice::Resume()
{
    if (m_pSource)
        m_pSource->Unpause();
    if (m_pChain)
        m_pChain->Resume();
}

void SampleVoice::SeekTime(SndReal time)
{
    if (m_pChain)
        m_pChain->SeekTime(time);
}

void SampleVoice::FadeTo(SndReal duration, uint32_t curve, SndReal target)
{
    if (m_pChain)
        m_pChain->FadeTo(duration, curve, target);
}

void SampleVoice::SetLevel(SndReal dB)
{
    if (m_pChain)
        m_pChain->SetLevel(dB);
}

SndReal SampleVoice::GetTime()
{
    return m_pChain ? m_pChain->GetTime() : SND_C_UnknownTime;
}

void SampleVoice::GetGains(SndReal* left, SndReal* right)
{
    if (m_pChain)
        m_pChain->GetGains(left, right);
    else
        *left = *right = SND_C_RealOne;
}

ToolNode* SampleVoice::GetOutputNode()
{
    // There is no node after a failed switch, which is why ThemeVoice tests the result of
    // SwitchResource before asking for it.
    return m_pChain ? m_pChain->GetOutputNode() : nullptr;
}

void SampleVoice::GetFadeState(SndFadeState* out)
{
    if (m_pChain)
        m_pChain->GetFadeState(out);
    else
        *out = {};
}

void SampleVoice::SetFadeState(const SndFadeState* state)
{
    if (m_pChain)
        m_pChain->SetFadeState(state);
}
