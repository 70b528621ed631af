/*
 * Plays queued elements back to back, driven by the events of its play control node. Near an
 * element's end the next one is prepared and the player is asked, by a deferred callback, for
 * another; at the end of the data the inner voice is switched or replaced and connected again
 * inside the same Render call. QueueNext brings in the player's answer, and m_bNearEndPassed
 * decides whether it becomes the next element or the one after it. The queue is m_pCurrent,
 * m_pNext and m_pAfter.
 */
#include "Managers/sndmanager.h"
#include "PlayControl.h"

namespace
{
// Shared by the theme voices: entry 0 is called near an element's end, entry 1 when its data has
// been played out.
SND_tdfnThemeCallback g_apfnTheme[2] = {nullptr, nullptr};
}

void SND_fn_vSetThemeCallback(uint32_t which, SND_tdfnThemeCallback callback)
{
    if (which < 2)
        g_apfnTheme[which] = callback;
}

SND_tdfnThemeCallback SND_fn_pfnGetThemeCallback(uint32_t which)
{
    return which < 2 ? g_apfnTheme[which] : nullptr;
}

int32_t CreateThemeVoice(ThemeVoice** out, const SndFormat* output, SndToolResource* first, SndToolResource* next,
                         const SndPar* par)
{
    *out = nullptr;
    if (!first || !par)
        return -1;
    ThemeVoice* v = new ThemeVoice;
    v->m_stPar = *par;
    bool ok = v->SetFormat(output) && CreatePlayControl(&v->m_pControl, output) == 0;
    if (ok)
    {
        // The node keeps a bare pointer to the voice, which holds because the voice owns the node
        // and deletes it in its destructor.
        v->m_pControl->SetCallbacks(PlayControlNode::EndNear, &ThemeVoice::OnEndNear, v);
        v->m_pControl->SetCallbacks(PlayControlNode::EndOfData, &ThemeVoice::OnEndOfData, v);
        v->m_pControl->SetCallbacks(PlayControlNode::StopTimeReached, &ThemeVoice::OnStopTime, v);
        v->m_pControl->SetCallbacks(PlayControlNode::PlayedOut, &ThemeVoice::OnPlayedOut, v);
        ok = v->MakeInner(&v->m_pInner, first) == 0 &&
             (v->m_lControlKey = v->m_pControl->Connect(v->m_pInner->GetOutputNode())) >= 0;
    }
    if (!ok)
    {
        ReleaseThemeVoice(&v);
        return -1;
    }
    v->m_pCurrent = first;
    v->m_pNext = next;
    v->SetParams(par);
    *out = v;
    return 0;
}

void ReleaseThemeVoice(ThemeVoice** voice)
{
    delete *voice;
    *voice = nullptr;
}

ThemeVoice::~ThemeVoice()
{
    ReleaseInner();
    delete m_pControl;
}

void ThemeVoice::ReleaseInner()
{
    // The node must lose its input before the inner voice that owns that input is released. The
    // test is for a voice whose creation failed before it had a node.
    if (m_pControl)
    {
        m_pControl->Disconnect(0);
        m_pControl->Reset();
    }
    ReleaseToolVoice(&m_pInner);
    ReleaseToolVoice(&m_pPrepared);
}

int32_t ThemeVoice::MakeInner(ToolVoice** out, SndToolResource* element)
{
    return CreateToolVoice(out, &element->m_stSource, &m_stFormat, element, &m_stPar);
}

int32_t ThemeVoice::Prepare(SndToolResource* element)
{
    // An element of the same type is played by the inner voice itself, which only opens the new
    // data now. Another type needs a voice of its own, kept in m_pPrepared until the join.
    if (m_pInner && m_pCurrent && element->m_ulType == m_pCurrent->m_ulType)
        return m_pInner->ReplaceSource(&element->m_stSource, element);
    ReleaseToolVoice(&m_pPrepared);
    return MakeInner(&m_pPrepared, element);
}

int32_t ThemeVoice::QueueNext(SndToolResource* next)
{
    // Any answer ends the wait for the player: a voice held open for it may
    // now end if nothing was given.
    m_bAwaiting = 0;
    const int32_t accepted = next ? Accept(next) : 0;
    // The hold is lifted last, so that an accepted element is connected before the node may end
    // for want of an input.
    m_pControl->SetHold(0);
    return accepted;
}

int32_t ThemeVoice::Accept(SndToolResource* next)
{
    // With A playing and B next, B is prepared at A's near end, so an answer C waits in m_pAfter
    // and becomes m_pNext when B starts. Only one element can wait there; a later one takes its
    // place.
    if (m_bNearEndPassed)
    {
        if (m_pNext)
        {
            m_pAfter = next;
            return 1;
        }
        m_pNext = next;
        // OnEndNear has already run with nothing to prepare, so it is done here.
        return Prepare(next) == 0 ? 1 : 0;
    }
    // The voice has run dry, perhaps held open for this answer, and the element starts at once.
    if (!m_pCurrent)
    {
        ReleaseInner();
        if (MakeInner(&m_pInner, next) != 0 || (m_lControlKey = m_pControl->Connect(m_pInner->GetOutputNode())) < 0)
        {
            ReleaseInner();
            return 0;
        }
        m_pCurrent = next;
        return 1;
    }
    // Before the near end this only replaces the choice; OnEndNear prepares whatever stands here
    // then.
    m_pNext = next;
    return 1;
}

void ThemeVoice::OnEndNear(void* self)
{
    ThemeVoice* v = static_cast<ThemeVoice*>(self);
    // One request per element: the flag stays set until OnEndOfData clears it for the next.
    if (v->m_bNearEndPassed)
        return;
    if (v->m_pNext)
        v->Prepare(v->m_pNext);
    if (g_apfnTheme[0])
    {
        QueueDeferredCallback(g_apfnTheme[0], v->m_pPlayer);
        // Only a player answers.
        v->m_bAwaiting = v->m_pPlayer ? 1 : 0;
    }
    v->m_bNearEndPassed = 1;
}

void ThemeVoice::OnEndOfData(void* self)
{
    ThemeVoice* v = static_cast<ThemeVoice*>(self);
    // Data that never said its end was near: the player is asked now.
    if (!v->m_bNearEndPassed)
        OnEndNear(self);
    v->m_bNearEndPassed = 0;
    if (!v->m_pNext)
    {
        v->ReleaseInner();
        v->m_pCurrent = nullptr;
        // The player's answer runs on the game side after this mix: until it
        // comes the voice stays open, so that the element it names is heard.
        if (v->m_bAwaiting)
            v->m_pControl->SetHold(1);
        return;
    }
    // Comes before the inner voice is switched or released, so the node is never left with a node
    // that is gone.
    v->m_pControl->Disconnect(0);
    v->m_pControl->Reset();
    SndToolResource* current = v->m_pNext;
    v->m_pNext = v->m_pAfter;
    v->m_pAfter = nullptr;
    int32_t result = 0;
    if (v->m_pPrepared)
    {
        // The fade state has to be read while the old inner voice still exists.
        if (v->m_bCarryFade && v->m_pInner)
        {
            SndFadeState state;
            v->m_pInner->GetFadeState(&state);
            v->m_pPrepared->SetFadeState(&state);
        }
        ReleaseToolVoice(&v->m_pInner);
        v->m_pInner = v->m_pPrepared;
        v->m_pPrepared = nullptr;
    }
    else
        result = v->m_pInner ? v->m_pInner->SwitchResource(&current->m_stSource, current) : -1;
    if (result != 0 || (v->m_lControlKey = v->m_pControl->Connect(v->m_pInner->GetOutputNode())) < 0)
    {
        // With no current element and no input, a later QueueNext starts afresh through Accept.
        v->ReleaseInner();
        v->m_pCurrent = v->m_pNext = nullptr;
        return;
    }
    v->m_pCurrent = current;
    // Applies the stored parameters again, since the new resource has its own volume and channels
    // and SwitchResource does not do it.
    v->m_pInner->SetParams(&v->m_stPar);
}

void ThemeVoice::OnStopTime(void* self)
{
    ThemeVoice* v = static_cast<ThemeVoice*>(self);
    // The voice is emptied and the hold lifted before the stop callback runs, so the node finishes
    // on its next Render unless something new is queued.
    v->ReleaseInner();
    v->m_pCurrent = v->m_pNext = v->m_pAfter = nullptr;
    v->m_bAwaiting = 0;
    v->m_pControl->SetHold(0);
    if (v->m_pfnStop)
        v->m_pfnStop(v->m_pStopArgument);
}

void ThemeVoice::OnPlayedOut(void* self)
{
    ThemeVoice* v = static_cast<ThemeVoice*>(self);
    if (g_apfnTheme[1])
        QueueDeferredCallback(g_apfnTheme[1], v->m_pPlayer);
}

void ThemeVoice::Pause()
{
    if (m_pInner)
        m_pInner->Pause();
}

void ThemeVoice::Resume()
{
    if (m_pInner)
        m_pInner->Resume();
}

void ThemeVoice::SeekTime(SndReal time)
{
    if (m_pInner)
        m_pInner->SeekTime(time);
}

void ThemeVoice::FadeTo(SndReal duration, uint32_t curve, SndReal target)
{
    FadeTo(duration, curve, target, nullptr, nullptr);
}

void ThemeVoice::FadeTo(SndReal duration, uint32_t curve, SndReal target, PlayControlNode::Callback stop,
                        void* argument)
{
    if (m_pInner)
        m_pInner->FadeTo(duration, curve, target);
    m_pfnStop = stop;
    m_pStopArgument = argument;
    // Each fade with a stop callback starts the count again from zero.
    if (stop)
        m_pControl->ArmStopAfter(duration, 0);
}

void ThemeVoice::SetLevel(SndReal dB)
{
    if (m_pInner)
        m_pInner->SetLevel(dB);
}

SndReal ThemeVoice::GetTime()
{
    return m_pInner ? m_pInner->GetTime() : SND_C_UnknownTime;
}

void ThemeVoice::GetGains(SndReal* left, SndReal* right)
{
    if (m_pInner)
        m_pInner->GetGains(left, right);
    else
        *left = *right = 0;
}

int32_t ThemeVoice::IsFinished()
{
    // The node is asked, not the inner voice, because it also covers the tail and the wait for the
    // player.
    return m_pControl->IsFinished();
}

int32_t ThemeVoice::SetParams(const SndPar* par)
{
    if (!par)
        return -1;
    // Kept even without an inner voice, as MakeInner passes these to the next one.
    m_stPar = *par;
    return m_pInner ? m_pInner->SetParams(par) : 0;
}

void ThemeVoice::FadeTrack(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key)
{
    // The prepared voice gets the change too, so a fade begun between near end and join is not
    // lost when it takes over.
    for (ToolVoice* v : {m_pInner, m_pPrepared})
        if (v)
            v->FadeTrack(target, duration, curve, track, key);
}

void ThemeVoice::SetTrackLevel(SndReal target, SndReal duration, uint32_t curve, uint32_t track, uint32_t key)
{
    for (ToolVoice* v : {m_pInner, m_pPrepared})
        if (v)
            v->SetTrackLevel(target, duration, curve, track, key);
}
