/*
 * Plays a resource's intro once and then repeats its loop part, using one inner voice behind a
 * play control node. The control calls back twice per pass: near the end, to ready the loop
 * source, and at the end of data, to switch the inner voice to it. Parameters are kept here so
 * that each switch can hand them on again. If a switch fails, the inner voice is released and the
 * voice reports itself finished.
 */
#include "PlayControl.h"
#include "sndwin.h"

int32_t CreateLoopVoice(LoopVoice** out, const SndSourceDesc* desc, const SndFormat* output,
                        SndToolResource* resource, const SndPar* par)
{
    *out = nullptr;
    if (!desc || !resource || !par)
        return -1;
    LoopVoice* v = new LoopVoice;
    v->m_pResource = resource;
    v->m_stIntro = *desc;
    v->m_stLoop = *desc;
    if (resource->m_ulType == TYPE_SAMPLE)
    {
        // An attack larger than the data counts as none, which keeps the subtractions below from
        // wrapping. With 5000 bytes and an attack of 1000, the intro gets 1000 bytes and the loop
        // the 4000 that start at offset 1000.
        const uint32_t attack = resource->m_ulAttackBytes <= desc->ulDataSize ? resource->m_ulAttackBytes : 0;
        const uint32_t attackFrames = resource->m_ulAttackFrames <= desc->ulFrames ? resource->m_ulAttackFrames : 0;
        v->m_stIntro.ulDataSize = attack;
        v->m_stIntro.ulFrames = attackFrames;
        if (desc->ulStreamed)
            v->m_stLoop.ulFileOffset += attack;
        else
            v->m_stLoop.SetData(desc->GetData() + attack);
        v->m_stLoop.ulDataSize = desc->ulDataSize - attack;
        v->m_stLoop.ulFrames = desc->ulFrames - attackFrames;
        // Seconds in 16.16 fixed point: 22050 attack frames at 44100 Hz give 32768, half a second.
        // The shift is done in 64 bits because a long attack would overflow 32.
        v->m_rLoopStart = resource->m_ulRate ? SndReal((uint64_t(attackFrames) << 16) / resource->m_ulRate) : 0;
    }
    else
        v->m_stIntro.ulDataSize = 0;
    bool ok = v->SetFormat(output) && CreatePlayControl(&v->m_pControl, output) == 0;
    if (ok)
    {
        v->m_pControl->SetCallbacks(PlayControlNode::EndNear, &LoopVoice::PrepareLoop, v);
        v->m_pControl->SetCallbacks(PlayControlNode::EndOfData, &LoopVoice::SwitchToLoop, v);
        v->m_pControl->SetLooping(1);
        // Without an intro the loop part is played from the start.
        const SndSourceDesc* first = v->m_stIntro.ulDataSize != 0 ? &v->m_stIntro : &v->m_stLoop;
        ok = CreateToolVoice(&v->m_pInner, first, output, resource, par) == 0 &&
             (v->m_lControlKey = v->m_pControl->Connect(v->m_pInner->GetOutputNode())) >= 0 && v->SetParams(par) == 0;
    }
    if (!ok)
    {
        ReleaseLoopVoice(&v);
        return -1;
    }
    *out = v;
    return 0;
}

void ReleaseLoopVoice(LoopVoice** voice)
{
    delete *voice;
    *voice = nullptr;
}

LoopVoice::~LoopVoice()
{
    // The control lets go of the inner voice's output node before that voice is released.
    if (m_pControl)
        m_pControl->Disconnect(0);
    ReleaseToolVoice(&m_pInner);
    delete m_pControl;
}

void LoopVoice::PrepareLoop(void* self)
{
    LoopVoice* v = static_cast<LoopVoice*>(self);
    // The flag makes a repeated call within one pass do nothing; SwitchToLoop clears it for the
    // next pass.
    if (v->m_bPrepared || !v->m_pInner)
        return;
    // A stream starts reading the loop part now, so that it is there when
    // the intro ends.
    v->m_pInner->ReplaceSource(&v->m_stLoop, v->m_pResource);
    v->m_bPrepared = 1;
}

void LoopVoice::SwitchToLoop(void* self)
{
    LoopVoice* v = static_cast<LoopVoice*>(self);
    // The control is detached first because SwitchResource may rebuild or drop the nodes behind
    // the output; the node is fetched afresh when connecting again.
    v->m_pControl->Disconnect(0);
    v->m_pControl->Reset();
    if (!v->m_pInner || v->m_pInner->SwitchResource(&v->m_stLoop, v->m_pResource) != 0)
    {
        ReleaseToolVoice(&v->m_pInner);
        return;
    }
    v->m_lControlKey = v->m_pControl->Connect(v->m_pInner->GetOutputNode());
    v->m_pInner->SetParams(&v->m_stPar);
    v->m_bPrepared = 0;
    v->m_bLoopOffset = 1;
}

void LoopVoice::Pause()
{
    if (m_pInner)
        m_pInner->Pause();
}

void LoopVoice::Resume()
{
    if (m_pInner)
        m_pInner->Resume();
}

void LoopVoice::SeekTime(SndReal time)
{
    // Callers count time from the start of the intro, the inner voice from the start of its
    // current part. With a loop start of 0.5 s, a seek to 2 s reaches it as 1.5 s.
    if (m_pInner)
        m_pInner->SeekTime(m_bLoopOffset ? time - m_rLoopStart : time);
}

void LoopVoice::FadeTo(SndReal duration, uint32_t curve, SndReal target)
{
    if (m_pInner)
        m_pInner->FadeTo(duration, curve, target);
}

void LoopVoice::SetLevel(SndReal dB)
{
    if (m_pInner)
        m_pInner->SetLevel(dB);
}

SndReal LoopVoice::GetTime()
{
    if (!m_pInner)
        return SND_C_UnknownTime;
    const SndReal t = m_pInner->GetTime();
    // The two special values must pass unchanged, since adding the loop start would turn them into
    // ordinary times.
    if (t == SND_C_UnknownTime || t == SND_C_EndedTime || !m_bLoopOffset)
        return t;
    return t + m_rLoopStart;
}

void LoopVoice::GetGains(SndReal* left, SndReal* right)
{
    if (m_pInner)
        m_pInner->GetGains(left, right);
    else
        *left = *right = 0;
}

int32_t LoopVoice::IsFinished()
{
    return !m_pInner || m_pControl->IsFinished() ? 1 : 0;
}

int32_t LoopVoice::SetParams(const SndPar* par)
{
    if (!par || !m_pInner)
        return -1;
    // The clamp below works on the stored copy, so the caller's parameters stay as they were and
    // the next switch reuses the limited pitch.
    m_stPar = *par;
    if (m_pResource->m_stSource.ulStreamed && m_stPar.rPitch > SND_C_RealOne)
    {
        SND_fn_vDisplayError(29, SND_fn_szTraceSnd("Pitch factor cannot be greater than 1.0 for streamed resources "
                                                   "0x%x.\nPitch ratio will be clamp to 1.0)",
                                                   m_pResource->m_ulId));
        m_stPar.rPitch = SND_C_RealOne;
    }
    return m_pInner->SetParams(&m_stPar);
}

void LoopVoice::FadeTrack(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key)
{
    if (m_pInner && m_pResource->m_ulType == TYPE_MULTITRACK)
        m_pInner->FadeTrack(target, duration, curve, track, key);
}

void LoopVoice::SetTrackLevel(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key)
{
    if (m_pInner && m_pResource->m_ulType == TYPE_MULTITRACK)
        m_pInner->SetTrackLevel(target, duration, curve, track, key);
}
