/*
 * Picks the voice class for a resource by its type, holds the fallbacks shared by the voice
 * classes, and implements the voice that plays silence. CreateToolVoice hands out a voice that has
 * to go back through ReleaseToolVoice, which uses the release function the voice carries. A
 * silence voice takes its format first, then builds a source whose frame count depends on that
 * format's rate; pausing, seeking and timing go straight to this source.
 */
#include "Voices.h"
#include "sndopt.h"
#include "sndwin.h"

int32_t Voice::IsFormatSupported(const SndFormat* format)
{
    return format && format->ulKind == SND_C_FormatPCM && format->uwBits == 16 &&
                   (format->uwChannels == 1 || format->uwChannels == 2)
               ? 1
               : 0;
}

int32_t Voice::SetFormat(const SndFormat* format)
{
    if (!IsFormatSupported(format))
        return 0;
    m_stFormat = *format;
    return 1;
}

int32_t Voice::IsFinished()
{
    ToolNode* out = GetOutputNode();
    // A voice without an output node counts as not finished.
    return out ? out->IsFinished() : 0;
}

void Voice::FadeTrack(SndReal, SndReal, uint32_t, uint32_t, uint32_t) {}
void Voice::SetTrackLevel(SndReal, SndReal, uint32_t, uint32_t, uint32_t) {}
void Voice::GetFadeState(SndFadeState* out)
{
    *out = {};
}
void Voice::SetFadeState(const SndFadeState*) {}

int32_t CreateToolVoice(ToolVoice** out, const SndSourceDesc* desc, const SndFormat* output,
                        SndToolResource* resource, const SndPar* par)
{
    *out = nullptr;
    if (!resource)
        return -1;
    switch (resource->m_ulType)
    {
    case TYPE_SAMPLE:
        return SampleVoice::Create(out, desc, output, resource, par);
    case TYPE_MULTITRACK:
        // The track table must exist and hold 2 to 8 tracks, so a count of 1 or 9 gives -1 and no
        // voice.
        if (resource->m_ulTrackCount < 2 || resource->m_ulTrackCount > 8 || !resource->m_pTracks)
            return -1;
        return MultiTrackVoice::Create(out, desc, output, resource, par);
    case TYPE_SILENCE:
        return SilenceVoice::Create(out, output, resource);
    default:
        return -1;
    }
}

void ReleaseToolVoice(ToolVoice** voice)
{
    if (*voice && (*voice)->m_pfnRelease)
        (*voice)->m_pfnRelease(*voice);
    *voice = nullptr;
}

int32_t SND_fn_bStartToolVoices()
{
    if (!SND_fn_bInitMallocSnd())
        return 0;
    // The setting is used as 16.16 fixed point and the cast to int cuts the fraction; the added
    // unit lets 131071, just under 2.0, still give 2.
    const float buffer = float(GetSetting(SND_C_SettingStreamBuffer) + 1) / 65536.0f;
    return SND_fn_bInitStreamAsyncSnd(int32_t(GetSetting(SND_C_SettingParallelStreams)), int32_t(buffer)) ? 1 : 0;
}

void EmptyRoutineThunk() {}

void SND_fn_vStopToolVoices()
{
    SND_fn_vDesInitErrorSnd();
    EmptyRoutineThunk();
}

// Silence
int32_t SilenceVoice::Create(ToolVoice** out, const SndFormat* output, SndToolResource* resource)
{
    *out = nullptr;
    SilenceVoice* voice = new SilenceVoice;
    voice->m_pfnRelease = &SilenceVoice::Release;
    if (!voice->SetFormat(output) || voice->MakeSource(resource) != 0)
    {
        Release(voice);
        return -1;
    }
    *out = voice;
    return 0;
}

void SilenceVoice::Release(ToolVoice* voice)
{
    delete static_cast<SilenceVoice*>(voice);
}

int32_t SilenceVoice::MakeSource(SndToolResource* resource)
{
    // The old source goes before the new one is tried, so a failure leaves the voice with none,
    // and a node fetched earlier from GetOutputNode is no longer valid.
    delete m_pSource;
    m_pSource = new SSilence;
    m_pResource = resource;
    const SndFormat format{SND_C_FormatPCM, 16, m_stFormat.uwChannels, m_stFormat.ulRate};
    // Seconds in 16.16 times the rate need 64 bits: 1.5 s is 98304, times 44100 is 4335206400, and
    // the shift leaves 66150 frames. A duration that comes to no whole frame is refused.
    const int64_t frames = (int64_t(resource->m_rDuration) * m_stFormat.ulRate) >> 16;
    if (frames <= 0 || frames > INT32_MAX || !m_pSource->Init(&format, uint32_t(frames)))
    {
        delete m_pSource;
        m_pSource = nullptr;
        return -1;
    }
    return 0;
}

void SilenceVoice::Pause()
{
    if (m_pSource)
        m_pSource->TryPause();
}

void SilenceVoice::Resume()
{
    if (m_pSource)
        m_pSource->Unpause();
}

void SilenceVoice::SeekTime(SndReal time)
{
    if (m_pSource)
        m_pSource->SeekTime(time);
}

SndReal SilenceVoice::GetTime()
{
    return m_pSource ? m_pSource->GetTime() : SND_C_UnknownTime;
}

void SilenceVoice::GetGains(SndReal* left, SndReal* right)
{
    *left = *right = SND_C_RealOne;
}

int32_t SilenceVoice::SwitchResource(const SndSourceDesc*, SndToolResource* resource)
{
    return MakeSource(resource);
}
