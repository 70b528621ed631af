/*
 * Plays a resource of two to eight tracks as one voice. A source feeds a chunk stream, from which
 * each track's chain decodes its part; the chains run through a fade each into a mixer, and the
 * mix passes a resampler, a gain and the master fade, which is the output node. Build creates
 * missing nodes and reuses present ones, so it serves both a new voice and a switch of resource. A
 * failed switch drops the whole graph, and the other methods therefore test their nodes before
 * use.
 */
#include "Voices.h"
#include "sndchannel.h"
#include "sndwin.h"

namespace
{
SndReal AddVolume(SndReal a, SndReal b)
{
    // The sum is made in 64 bits, so that two extreme volumes are limited to the valid range and
    // do not wrap round.
    const int64_t v = int64_t(a) + b;
    return SndReal(v < SND_C_VolumeFloor ? SND_C_VolumeFloor : v > INT32_MAX ? INT32_MAX : v);
}

template <class T> void FreeNode(T*& node)
{
    delete node;
    node = nullptr;
}
} // namespace

int32_t MultiTrackVoice::Create(ToolVoice** out, const SndSourceDesc* desc, const SndFormat* output,
                                SndToolResource* resource, const SndPar* par)
{
    *out = nullptr;
    MultiTrackVoice* voice = new MultiTrackVoice;
    voice->m_pfnRelease = &MultiTrackVoice::Release;
    if (!voice->SetFormat(output))
    {
        Release(voice);
        return -1;
    }
    voice->m_stDesc = *desc;
    voice->m_pResource = resource;
    voice->m_ulChannelKey = resource->m_ulChannelKey;
    // Build applies these parameters before the caller's are converted, so they need usable
    // values: unchanged pitch and the same pan of 64 that ApplyParams sets for stereo resources.
    voice->m_stPar.rPitch = SND_C_RealOne;
    voice->m_stPar.ulMode = SND_C_PrivModePan;
    voice->m_stPar.uPlace.stPan.ucPan = 64;
    if (voice->Build() != 0)
    {
        Release(voice);
        return -1;
    }
    if (par)
        voice->Convert(par);
    voice->m_pMaster->SetLevel(0);
    *out = voice;
    return 0;
}

void MultiTrackVoice::Release(ToolVoice* voice)
{
    delete static_cast<MultiTrackVoice*>(voice);
}

MultiTrackVoice::~MultiTrackVoice()
{
    Drop();
}

void MultiTrackVoice::Drop()
{
    // Also used when a switch fails, with the voice object living on. Each pointer becomes null
    // and the track list empty, so a later call, the destructor's included, finds nothing to free
    // twice.
    for (Track& t : m_aTracks)
    {
        FreeNode(t.pChain);
        FreeNode(t.pFade);
    }
    m_aTracks.clear();
    FreeNode(m_pMaster);
    FreeNode(m_pGain);
    FreeNode(m_pResampler);
    FreeNode(m_pMixer);
    FreeNode(m_pChunks);
    FreeNode(m_pSource);
    FreeNode(m_pPending);
}

int32_t MultiTrackVoice::Build()
{
    // On failure the graph may be half built; the callers then release the voice or call Drop.
    const SndToolResource* r = m_pResource;
    m_ulTrackCount = r->m_ulTrackCount;
    if (m_ulTrackCount < 2 || m_ulTrackCount > 8 || !r->m_pTracks)
        return -1;
    // The tracks are mixed at the highest of their rates: 22050 and 44100 Hz meet at 44100, and
    // the resampler after the mixer brings the mix to the output rate.
    m_ulHighestRate = 0;
    for (uint32_t i = 0; i < m_ulTrackCount; ++i)
        if (r->m_pTracks[i].ulRate > m_ulHighestRate)
            m_ulHighestRate = r->m_pTracks[i].ulRate;
    // Added entries start without nodes, unconnected and dirty; entries kept from before a switch
    // are not touched.
    m_aTracks.resize(m_ulTrackCount, Track{nullptr, nullptr, -1, -1, -1, 1});

    // After a switch the source is already bound to the new data, so it is opened here just for a
    // new voice.
    if (!m_pSource && (CreateSource(&m_pSource, &m_stDesc, m_pResource) != 0 || !m_pSource->Open(&m_stDesc)))
        return -1;
    if (!m_pChunks && CreateChunkStream(&m_pChunks, m_ulTrackCount) != 0)
        return -1;
    m_lChunkKey = m_pChunks->Connect(m_pSource);
    if (m_lChunkKey != 0)
        return -1;

    uint32_t readAhead = 0;
    const SndFormat mixFormat{SND_C_FormatPCM, 16, m_stFormat.uwChannels, m_ulHighestRate};
    for (uint32_t i = 0; i < m_ulTrackCount; ++i)
    {
        const SndTrackInfo& info = r->m_pTracks[i];
        Track& t = m_aTracks[i];
        const SndFormat source{SND_C_FormatPCM, info.uwBits, info.uwChannels, info.ulRate};
        // The chain brings its track to the common rate and the output's channel count, but keeps
        // the track's own sample width.
        const SndFormat output{SND_C_FormatPCM, info.uwBits, m_stFormat.uwChannels, m_ulHighestRate};
        if (!t.pChain && SourceChain::Create(&t.pChain, &source, &output, info.ulCodec, m_pResource) != 0)
            return -1;
        t.lKeyChain = t.pChain->Connect(m_pChunks);
        if (t.lKeyChain < 0)
            return -1;
        SndFormat chainOut;
        t.pChain->GetOutputNode()->GetFormat(&chainOut);
        // The two calls report success in opposite ways: SetFormat returns non-zero and CreateFade
        // returns 0. The same pattern is used for the shared nodes below.
        if (t.pFade ? !t.pFade->SetFormat(&chainOut) : CreateFade(&t.pFade, &chainOut) != 0)
            return -1;
        t.lKeyFade = t.pFade->Connect(t.pChain->GetOutputNode());
        if (t.lKeyFade != 0)
            return -1;
        // The chunk stream serves all the decoders, so it must read ahead as far as the most
        // demanding one: needs of 16 and 40 give 40, and 48 with the margin added below.
        const uint32_t need = t.pChain->GetDecoder()->GetReadAhead();
        readAhead = need > readAhead ? need : readAhead;
    }
    m_pChunks->SetReadAhead(readAhead + 8);

    if (m_pMixer ? !m_pMixer->SetFormat(&mixFormat) : CreateMixer(&m_pMixer, &mixFormat) != 0)
        return -1;
    for (Track& t : m_aTracks)
    {
        t.lKeyMixer = m_pMixer->Connect(t.pFade);
        // A valid mixer key is 1 or more, whereas a chain's key may be 0 and the single-input
        // nodes must return exactly 0.
        if (t.lKeyMixer < 1)
            return -1;
    }
    if (m_pResampler ? !m_pResampler->SetFormat(&m_stFormat) : CreateResampler(&m_pResampler, &m_stFormat) != 0)
        return -1;
    if (m_pGain ? !m_pGain->SetFormat(&m_stFormat) : CreateVolumePan(&m_pGain, &m_stFormat) != 0)
        return -1;
    if (m_pMaster ? !m_pMaster->SetFormat(&m_stFormat) : CreateFade(&m_pMaster, &m_stFormat) != 0)
        return -1;
    m_lKeyResampler = m_pResampler->Connect(m_pMixer);
    m_lKeyGain = m_pGain->Connect(m_pResampler);
    m_lKeyMaster = m_pMaster->Connect(m_pGain);
    if (m_lKeyResampler != 0 || m_lKeyGain != 0 || m_lKeyMaster != 0)
        return -1;
    // The index ties each decoder to its track in the chunk stream. A switch clears these ties
    // before it frees or reconfigures chains.
    for (uint32_t i = 0; i < m_ulTrackCount; ++i)
        if (m_pChunks->RegisterTrack(m_aTracks[i].pChain->GetDecoder(), i) != 0)
            return -1;

    ApplyParams();
    const SndChannelValues* values = FindChannelValues(m_ulChannelKey);
    for (uint32_t i = 0; i < m_ulTrackCount; ++i)
    {
        Track& t = m_aTracks[i];
        // Dirty tracks are the new ones and those a switch has reset; just these get starting
        // levels.
        if (!t.bDirty)
            continue;
        // The channel list may be missing or shorter than the track table: with two values for
        // four tracks, the last two start at level 0.
        const bool has = values && values->plValues && i < values->ulCount;
        t.pChain->SetLevel(has ? values->plValues[i] : 0);
        t.pFade->SetLevel(0);
        // A track carries just its own volume here. Pitch and placement are neutral, because the
        // voice applies them once, behind the mixer.
        PrivSndPar track{};
        track.rPitch = SND_C_RealOne;
        track.rVolume = r->m_pTracks[i].rVolume;
        track.ulMode = SND_C_PrivModePan;
        track.uPlace.stPan.ucPan = 64;
        t.pChain->SetParams(&track);
        t.bDirty = 0;
    }
    return 0;
}

void MultiTrackVoice::Convert(const SndPar* par)
{
    // This only fills m_stPar; the resampler and the gain change when ApplyParams runs.
    const SndResourceShape shape{TYPE_MULTITRACK, m_pResource->m_uwChannels, m_pResource->m_bFoldPan};
    SND_fn_vBestConvertionForSndParToPrivSndPar(par, &m_stPar, SND_fn_ulGetToolVoiceSpeakerMode(), &shape);
    if (m_stPar.rPitch > SND_C_RealOne)
    {
        SND_fn_vDisplayError(29, "Pitch factor cannot be greater than 1.0 for MultiTrack resources.\nPitch ratio will "
                                 "be clamp to 1.0)");
        m_stPar.rPitch = SND_C_RealOne;
    }
}

void MultiTrackVoice::ApplyParams()
{
    m_pResampler->SetDynamicPitch(m_stPar.rPitch);
    // Works on a copy, because m_stPar must keep the caller's volume and pan: the resource's
    // volume offset would otherwise be added again at each call.
    PrivSndPar master = m_stPar;
    master.rVolume = AddVolume(m_pResource->m_rVolume, m_stPar.rVolume);
    if (master.ulMode == SND_C_PrivModePan && m_pResource->m_uwChannels >= 2)
        master.uPlace.stPan.ucPan = 64;
    SndReal left = 0, right = 0;
    if (master.ulMode == SND_C_PrivModePan)
    {
        // The split yields left and right volumes in decibels, which the gain node needs as linear
        // factors.
        SND_fn_vVolPanToVolLR(master.rVolume, master.uPlace.stPan.ucPan, 0, &left, &right);
        left = DbToLinear(left);
        right = DbToLinear(right);
    }
    else if (master.ulMode == SND_C_PrivModeAngle)
    {
        const SndReal gain = DbToLinear(master.rVolume);
        // The coefficient is scaled to 16.16 before the multiplication, so 0.5 becomes 32768. A
        // mode that is neither pan nor angle leaves both gains at 0.
        left = SND_fn_rMulRealRealSnd(SndReal(SND_fn_fGetDolbyLtCoef(master.uPlace.lAngle) * 65536.0f), gain);
        right = SND_fn_rMulRealRealSnd(SndReal(SND_fn_fGetDolbyRtCoef(master.uPlace.lAngle) * 65536.0f), gain);
    }
    m_pGain->SetGains(left, right);
}

int32_t MultiTrackVoice::SetParams(const SndPar* par)
{
    if (!par || !m_pGain)
        return -1;
    Convert(par);
    ApplyParams();
    return 0;
}

void MultiTrackVoice::GetGains(SndReal* left, SndReal* right)
{
    // The result is the mean over the tracks of track gain times voice gain. Two tracks at 65536
    // and 32768 under a voice gain of 65536 give 49152. The sums are 64-bit so that eight large
    // gains fit.
    int64_t l = 0, r = 0;
    SndReal ml = SND_C_RealOne, mr = SND_C_RealOne;
    if (m_pGain)
        m_pGain->GetGains(&ml, &mr);
    for (const Track& t : m_aTracks)
    {
        if (!t.pChain)
        {
            *left = *right = 0;
            return;
        }
        SndReal tl, tr;
        t.pChain->GetGains(&tl, &tr);
        l += SND_fn_rMulRealRealSnd(tl, ml);
        r += SND_fn_rMulRealRealSnd(tr, mr);
    }
    // With an empty track list the divisor is 1, which avoids a division by zero and returns 0 for
    // both sides.
    const int64_t n = m_aTracks.empty() ? 1 : int64_t(m_aTracks.size());
    *left = SndReal(l / n);
    *right = SndReal(r / n);
}

SndReal MultiTrackVoice::GetTime()
{
    // The first track's clock stands for the whole voice.
    return !m_aTracks.empty() && m_aTracks[0].pChain ? m_aTracks[0].pChain->GetTime() : SND_C_UnknownTime;
}

void MultiTrackVoice::FadeTrack(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key)
{
    // The key must match the voice's channel list, so a request made for another list is ignored.
    // The fade acts on the chain's level, while SetTrackLevel acts on the separate fade node, so
    // the two can run at once without overwriting each other.
    if (track < m_aTracks.size() && key == m_ulChannelKey && m_aTracks[track].pChain)
        m_aTracks[track].pChain->FadeTo(duration, curve, target);
}

void MultiTrackVoice::SetTrackLevel(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key)
{
    if (track < m_aTracks.size() && key == m_ulChannelKey && m_aTracks[track].pFade)
        m_aTracks[track].pFade->FadeTo(duration, curve, target);
}

void MultiTrackVoice::FadeTo(SndReal duration, uint32_t curve, SndReal target)
{
    if (m_pMaster)
        m_pMaster->FadeTo(duration, curve, target);
}

void MultiTrackVoice::SetLevel(SndReal dB)
{
    if (m_pMaster)
        m_pMaster->SetLevel(dB);
}

void MultiTrackVoice::GetFadeState(SndFadeState* out)
{
    if (m_pMaster)
        m_pMaster->GetFadeState(out);
    else
        *out = {};
}

void MultiTrackVoice::SetFadeState(const SndFadeState* state)
{
    if (m_pMaster)
        m_pMaster->SetFadeState(state);
}

ToolNode* MultiTrackVoice::GetOutputNode()
{
    return m_pMaster;
}

void MultiTrackVoice::SeekTime(SndReal time)
{
    if (m_pMaster)
        m_pMaster->SeekTime(time);
}

void MultiTrackVoice::ForEachNode(void (*action)(ToolNode*))
{
    // The track chains are not covered here; Pause and Resume call them separately.
    for (ToolNode* node : {static_cast<ToolNode*>(m_pSource), static_cast<ToolNode*>(m_pChunks),
                           static_cast<ToolNode*>(m_pMixer), static_cast<ToolNode*>(m_pResampler),
                           static_cast<ToolNode*>(m_pGain), static_cast<ToolNode*>(m_pMaster)})
        if (node)
            action(node);
    for (Track& t : m_aTracks)
        if (t.pFade)
            action(t.pFade);
}

void MultiTrackVoice::Pause()
{
    ForEachNode([](ToolNode* node) { node->TryPause(); });
    for (Track& t : m_aTracks)
        if (t.pChain)
            t.pChain->Pause();
}

void MultiTrackVoice::Resume()
{
    ForEachNode([](ToolNode* node) { node->Unpause(); });
    for (Track& t : m_aTracks)
        if (t.pChain)
            t.pChain->Resume();
}

int32_t MultiTrackVoice::ReplaceSource(const SndSourceDesc* desc, SndToolResource* resource)
{
    // A source of the same kind is reopened on the new data in place. Going from a stream to
    // memory, or back, needs another source object, which waits in m_pPending until SwitchResource
    // puts it in, while the present one stays connected.
    if (m_pSource && desc->ulStreamed == m_stDesc.ulStreamed)
        return m_pSource->Open(desc) ? 0 : -1;
    FreeNode(m_pPending);
    if (CreateSource(&m_pPending, desc, resource) != 0 || !m_pPending->Open(desc))
    {
        FreeNode(m_pPending);
        return -1;
    }
    return 0;
}

void MultiTrackVoice::DisconnectAll()
{
    for (Track& t : m_aTracks)
    {
        if (t.pChain && t.lKeyChain >= 0)
            t.pChain->Disconnect(t.lKeyChain);
        if (t.pFade && t.lKeyFade >= 0)
            t.pFade->Disconnect(t.lKeyFade);
        if (m_pMixer && t.lKeyMixer >= 0)
            m_pMixer->Disconnect(t.lKeyMixer);
        // A key of -1 means unconnected, so a second call skips every node.
        t.lKeyChain = t.lKeyFade = t.lKeyMixer = -1;
    }
    if (m_pResampler && m_lKeyResampler >= 0)
        m_pResampler->Disconnect(m_lKeyResampler);
    if (m_pGain && m_lKeyGain >= 0)
        m_pGain->Disconnect(m_lKeyGain);
    if (m_pMaster && m_lKeyMaster >= 0)
        m_pMaster->Disconnect(m_lKeyMaster);
    if (m_pChunks && m_lChunkKey >= 0)
        m_pChunks->Disconnect(m_lChunkKey);
    m_lKeyResampler = m_lKeyGain = m_lKeyMaster = m_lChunkKey = -1;
}

int32_t MultiTrackVoice::SwitchResource(const SndSourceDesc* desc, SndToolResource* resource)
{
    if (!resource || resource->m_ulTrackCount < 2 || resource->m_ulTrackCount > 8 || !resource->m_pTracks ||
        !m_pChunks)
    {
        Drop();
        return -1;
    }
    // The order matters: links are cut while the nodes still exist, then the nodes are reset, and
    // the decoders are unregistered before surplus chains are deleted.
    DisconnectAll();
    for (ToolNode* node : {static_cast<ToolNode*>(m_pChunks), static_cast<ToolNode*>(m_pMixer),
                           static_cast<ToolNode*>(m_pResampler), static_cast<ToolNode*>(m_pGain),
                           static_cast<ToolNode*>(m_pMaster)})
        if (node)
            node->Reset();
    m_pChunks->ClearTracks();
    if (m_pPending)
    {
        FreeNode(m_pSource);
        m_pSource = m_pPending;
        m_pPending = nullptr;
    }
    const uint32_t count = resource->m_ulTrackCount;
    if (!m_pSource || !m_pSource->Rebind(desc, resource) || m_pChunks->SetTrackCount(count) != 0)
    {
        Drop();
        return -1;
    }
    uint32_t highest = 0;
    for (uint32_t i = 0; i < count; ++i)
        highest = resource->m_pTracks[i].ulRate > highest ? resource->m_pTracks[i].ulRate : highest;
    // Going from four tracks to two frees the last two; going from two to four leaves the growth
    // to the resize in Build.
    while (m_aTracks.size() > count)
    {
        FreeNode(m_aTracks.back().pChain);
        FreeNode(m_aTracks.back().pFade);
        m_aTracks.pop_back();
    }
    for (uint32_t i = 0; i < m_aTracks.size(); ++i)
    {
        Track& t = m_aTracks[i];
        const SndTrackInfo& info = resource->m_pTracks[i];
        const SndFormat source{SND_C_FormatPCM, info.uwBits, info.uwChannels, info.ulRate};
        // This must follow the same rule as the output format in Build, which leaves an existing
        // chain's format alone.
        const SndFormat output{SND_C_FormatPCM, info.uwBits, m_stFormat.uwChannels, highest};
        if (t.pChain && t.pChain->Reconfigure(&source, &output, info.ulCodec, resource) != 0)
        {
            Drop();
            return -1;
        }
        if (t.pFade)
            t.pFade->Reset();
        // Makes Build set the starting levels again from the new resource.
        t.bDirty = 1;
    }
    // Build reads the descriptor and the resource from these members, so they are replaced before
    // it runs.
    m_stDesc = *desc;
    m_pResource = resource;
    if (Build() != 0)
    {
        Drop();
        return -1;
    }
    return 0;
}
