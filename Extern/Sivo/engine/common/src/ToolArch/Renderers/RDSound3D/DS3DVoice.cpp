/*
 * Plays samples through DirectSound buffers, with one voice for each playing instance and the
 * voice's address as its handle. PlayDS3DVoice finds a buffer set, applies the parameters and
 * leaves the voice waiting; DS3D_StartWaitingVoices then starts it, and SwitchAttackToLoop moves
 * it from its attack buffer to its loop buffer. Both walk one shared list of voices. A voice is
 * freed by StopDS3DVoice or by an alive check that finds it ended, and its handle is invalid from
 * then on. Its set returns to the sample's record or to the cache, or is freed.
 */
#include "DS3DVoice.h"

#include <cstdio>
#include <new>

#include "DSUpload.h"
#include "RDSound3D.h"
#include "sndwin.h"

namespace
{
// Every hardware voice, in the order played.
DS3DVoice* g_pHead = nullptr;
DS3DVoice* g_pTail = nullptr;
// Changed only by Link and Unlink, so it matches the length of the list.
uint32_t g_ulCount = 0;

constexpr int32_t kParError = 29;

void Link(DS3DVoice* v)
{
    // The old tail must be read before g_pTail moves to the new voice.
    v->m_pPrev = g_pTail;
    v->m_pNext = nullptr;
    if (g_pTail)
        g_pTail->m_pNext = v;
    else
        g_pHead = v;
    g_pTail = v;
    ++g_ulCount;
}

void Unlink(DS3DVoice* v)
{
    // A voice without a neighbour on one side is the head or the tail, so that global moves
    // instead of a link.
    if (v->m_pPrev)
        v->m_pPrev->m_pNext = v->m_pNext;
    else
        g_pHead = v->m_pNext;
    if (v->m_pNext)
        v->m_pNext->m_pPrev = v->m_pPrev;
    else
        g_pTail = v->m_pPrev;
    --g_ulCount;
}

DS3DVoice* VoiceOf(int32_t handle)
{
    // The step through uint32_t prevents sign extension: a handle with its top bit set is
    // negative, and would otherwise widen to a wrong address where pointers have 64 bits.
    return reinterpret_cast<DS3DVoice*>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
}

int32_t HandleOf(DS3DVoice* v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v)));
}

// 16.16 dB to hundredths of a dB, truncated.
int32_t Hundredths(SndReal dB)
{
    // For example, -6.5 dB is -425984 and gives -650. The product is 64-bit because 32 bits would
    // overflow beyond about 327 dB.
    return static_cast<int32_t>(int64_t(dB) * 100 / 65536);
}

float ToFloat(SndReal v)
{
    return float(v) / 65536.0f;
}

void FreeWrapper(DSBufferEx* w)
{
    if (w != nullptr)
    {
        w->ReleaseDSBufferEx();
        w->~DSBufferEx();
        SND_fn_vFreeSnd(w);
    }
}

// Looks for a set in order of cost: a free pre-allocated one, then one kept in the cache, then a
// new one uploaded before this returns. Null means that all three failed.
DS3DBufferSet* AcquireSet(DS3DResource* r, const SndPar* par)
{
    DS3DBufferSet* set = nullptr;
    for (uint32_t i = 0; i < r->m_ulPreallocatedCount && set == nullptr; ++i)
        if (r->m_ppPreallocated[i] != nullptr && !r->m_ppPreallocated[i]->m_bInUse)
        {
            set = r->m_ppPreallocated[i];
            set->m_bInUse = 1;
        }
    RDSound3D* renderer = GetCurrentRDSound3D();
    if (set == nullptr && renderer != nullptr)
        set = renderer->GetCache().Take(r);
    if (set == nullptr)
        set = DS3D_CreateBufferSet(r);
    if (set == nullptr)
        return nullptr;
    // A set may have served a voice of the other kind before, so the 3D state is set on each use.
    // Buffers made without 3D are left alone.
    const uint32_t active = (par->ulFlags & SND_C_ParFlag2D) ? 0 : 1;
    for (DSBufferEx* b : {set->m_pAttack, set->m_pLoop})
        if (b != nullptr && b->m_b3DCapable)
            b->Set3DActive(active);
    return set;
}

// Rewinds both buffers so that the next voice starts from the beginning, then gives the set back.
// A pre-allocated set stays with its record and is only marked free; any other goes to the cache,
// which may free it at once, so the caller must not touch it afterwards.
void ReleaseSet(DS3DBufferSet* set)
{
    for (DSBufferEx* b : {set->m_pAttack, set->m_pLoop})
        if (b != nullptr)
            b->SetCurrentPosition(0);
    if (set->m_bPreallocated)
    {
        set->m_bInUse = 0;
        return;
    }
    RDSound3D* renderer = GetCurrentRDSound3D();
    if (renderer != nullptr)
        renderer->GetCache().Keep(set, renderer->GetUpdateTick());
    else
        DS3D_FreeBufferSet(set);
}

void SetDistances(DSBufferEx* b, const SndPar* par)
{
    float minimum, maximum;
    if (par->ulFlags & SND_C_ParFlagOwnRollOff)
    {
        minimum = ToFloat(par->stRollOff.rSatDist);
        // Without a fade start the maximum is set so far away that it has no practical effect.
        maximum = par->stRollOff.rFadeStart == SND_C_UnknownTime ? 1e9f : ToFloat(par->stRollOff.rFadeEnd);
    }
    else
    {
        RDSound3D* renderer = GetCurrentRDSound3D();
        minimum = renderer ? renderer->GetMinDistance() : 1.0f;
        maximum = renderer ? renderer->GetMaxDistance() : 1e9f;
    }
    // Deferred settings take effect only when the listener's deferred settings are committed.
    b->m_lpDSBuffer3D8->SetMinDistance(minimum, DS3D_DEFERRED);
    b->m_lpDSBuffer3D8->SetMaxDistance(maximum, DS3D_DEFERRED);
}

// Volume reset, parameters and distances on the given buffers.
void StartBuffers(const DS3DVoice* v, const SndPar* folded, DSBufferEx* only)
{
    DSBufferEx* buffers[2] = {v->m_pSet->m_pAttack, v->m_pSet->m_pLoop};
    // When a single buffer is given, the other one of the set is left untouched; the switch to the
    // loop uses this while the attack still sounds.
    if (only != nullptr)
        buffers[0] = only, buffers[1] = nullptr;
    DSBufferEx* first = nullptr;
    for (DSBufferEx* b : buffers)
    {
        if (b == nullptr)
            continue;
        first = first ? first : b;
        // These are the two ends of DirectSound's volume range; DS3D_ApplyPar sets the real volume
        // right after.
        b->SetVolume(-10000);
        b->SetVolume(0);
        DS3D_ApplyPar(b, folded, v->m_pResource->m_ulFrameRate);
    }
    if (first != nullptr && first->m_b3DActive)
        for (DSBufferEx* b : buffers)
            if (b != nullptr && b->m_lpDSBuffer3D8 != nullptr)
                SetDistances(b, folded);
}

bool PlayBuffer(DSBufferEx* b, uint32_t priority, bool loop)
{
    RDSound3D* renderer = GetCurrentRDSound3D();
    // Buffers that are not in 3D, or all of them when software is forced, are mixed in software;
    // zero leaves the choice to DirectSound. The same flags go to AcquireResources and Play.
    const DWORD dwFlags = (!b->m_b3DActive || RDSound3D_IsForceSoftware()) ? DSBPLAY_LOCSOFTWARE : 0;
    // Acquiring comes before the status query, so that the status already tells whether the buffer
    // got a hardware voice. Only a 3D buffer in hardware receives the EAX room.
    b->AcquireResources(dwFlags);
    DWORD dwStatus = 0;
    ReportDSResult(b->GetStatus(&dwStatus), "lpDSBufferEx->GetStatus(&dwStatus)");
    if (renderer != nullptr && renderer->IsEAXSupported() && (dwStatus & DSBSTATUS_LOCHARDWARE) && b->m_b3DActive)
        b->ApplyEAXRoom();
    const LONG lPrio = static_cast<LONG>(priority);
    return ReportDSResult(b->Play(0, lPrio, dwFlags | (loop ? DSBPLAY_LOOPING : 0)),
                          "lpDSBufferEx->Play(0, lPrio, dwFlags)") != 0;
}

// The attack buffer when there is one, else the loop buffer.
bool PlayCurrent(DS3DVoice* v)
{
    // Only the loop buffer repeats; an attack buffer plays once.
    return PlayBuffer(v->Current(), v->m_ulPriority, v->m_bOnLoop != 0);
}

bool IsPlaying(DSBufferEx* b)
{
    DWORD dwStatus = 0;
    if (!ReportDSResult(b->GetStatus(&dwStatus), "lpDSBufferEx->GetStatus(&dwStatus)"))
        return false;
    // DirectSound sets the terminated flag when its voice management cut the buffer off, and that
    // counts as ended, as does a failed query.
    return !(dwStatus & DSBSTATUS_TERMINATED) && (dwStatus & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
}

// Also used when PlayDS3DVoice found no set, hence the null test. The voice must already be
// linked.
void FreeVoice(DS3DVoice* v)
{
    if (v->m_pSet != nullptr)
        ReleaseSet(v->m_pSet);
    Unlink(v);
    v->~DS3DVoice();
    SND_fn_vFreeSnd(v);
}
} // namespace

// ---------------------------------------------------------------------------
// Sets and the cache

DS3DBufferSet* DS3D_CreateBufferSet(DS3DResource* resource)
{
    RDSound3D* renderer = GetCurrentRDSound3D();
    if (renderer == nullptr || renderer->GetDirectSound() == nullptr)
        return nullptr;
    BufferUploader up(renderer->GetDirectSound(), resource);
    // Runs the whole upload before returning, whereas DS3DLoader spreads the same steps over
    // several polls.
    while (up.Status() == SND_C_UploadBusy)
        up.Step();
    if (up.Status() != SND_C_UploadDone)
        return nullptr;
    void* block = SND_fn_pvMallocSnd_Real(sizeof(DS3DBufferSet), 0);
    if (block == nullptr)
    {
        // The buffers have not been handed over yet, so the uploader is told to drop its work.
        up.Abort();
        return nullptr;
    }
    DS3DBufferSet* set = new (block) DS3DBufferSet();
    up.GetBuffers(&set->m_pAttack, &set->m_pLoop);
    // The cache counts this size against its capacity, so it must not change while the set is
    // kept.
    set->m_ulSize = resource->m_bLoop ? up.m_ulAttackSize + up.m_ulLoopSize : resource->m_ulTotalBytes;
    set->m_pResource = resource;
    return set;
}

void DS3D_FreeBufferSet(DS3DBufferSet* set)
{
    if (set == nullptr)
        return;
    FreeWrapper(set->m_pAttack);
    FreeWrapper(set->m_pLoop);
    set->~DS3DBufferSet();
    SND_fn_vFreeSnd(set);
}

DS3DBufferSet* DS3DBufferCache::Take(const DS3DResource* resource)
{
    for (auto it = m_Sets.begin(); it != m_Sets.end(); ++it)
        if ((*it)->m_pResource == resource)
        {
            // The set leaves the list and now belongs to the caller. Its size comes off m_ulUsed,
            // which stands for the total size of the kept sets.
            DS3DBufferSet* set = *it;
            m_Sets.erase(it);
            m_ulUsed -= set->m_ulSize;
            return set;
        }
    return nullptr;
}

void DS3DBufferCache::Keep(DS3DBufferSet* set, uint32_t tick)
{
    // A set larger than half the capacity is not kept, so it cannot push out nearly everything
    // else. With a capacity of 1000, a set of 600 is freed and one of 500 is kept.
    if (!m_ulEnabled || set->m_ulSize > m_ulCapacity / 2)
    {
        DS3D_FreeBufferSet(set);
        return;
    }
    // New sets enter at the front, so the back holds the one kept longest ago. With 1000 of
    // capacity and 800 used, a set of 300 finds only 200 free, and sets are dropped from the back
    // until it fits.
    while (!m_Sets.empty() && m_ulCapacity - m_ulUsed < set->m_ulSize)
    {
        DS3DBufferSet* oldest = m_Sets.back();
        m_Sets.pop_back();
        m_ulUsed -= oldest->m_ulSize;
        DS3D_FreeBufferSet(oldest);
    }
    set->m_ulLastUse = tick;
    m_Sets.push_front(set);
    m_ulUsed += set->m_ulSize;
}

void DS3DBufferCache::RemoveResource(const DS3DResource* resource)
{
    // A sample may have several sets in the cache, so this repeats until Take finds none.
    while (DS3DBufferSet* set = Take(resource))
        DS3D_FreeBufferSet(set);
}

void DS3DBufferCache::Empty()
{
    for (DS3DBufferSet* set : m_Sets)
        DS3D_FreeBufferSet(set);
    m_Sets.clear();
    m_ulUsed = 0;
}

// ---------------------------------------------------------------------------
// Parameters

void DS3D_FoldPar(const DS3DResource* r, const SndPar* par, SndPar* out)
{
    *out = *par;
    // A sample with more than one channel is not placed in 3D: its position is turned into volume,
    // pitch and pan, and the pan is fixed at 64 unless the record asks for folding.
    if (!(par->ulFlags & SND_C_ParFlag2D) && r->m_ulType == TYPE_SAMPLE && r->m_uwChannels > 1)
    {
        PrivSndPar priv{};
        SND_fn_vSndParToPrivSndPar(par, &priv, SND_C_PrivModePan);
        out->rPitch = priv.rPitch;
        out->rVolume = priv.rVolume;
        out->ucPan = r->m_bFoldPan ? priv.uPlace.stPan.ucPan : 64;
    }
    // The sample's own volume is added here, in 64 bits so that the sum cannot wrap before it is
    // held at the floor. Folding an already folded parameter would add it twice.
    const int64_t volume = int64_t(out->rVolume) + r->m_rVolume;
    out->rVolume = static_cast<SndReal>(volume < SND_C_VolumeFloor ? SND_C_VolumeFloor : volume);
}

void DS3D_ApplyPar(DSBufferEx* b, const SndPar* par, uint32_t frameRate)
{
    // Out of DirectSound's range the value is refused by the device anyway:
    // report it and leave the buffer's frequency as it was.
    const int64_t frequency = (int64_t(par->rPitch) * frameRate) >> 16;
    // With a frame rate of 44100, a pitch of 1.5 gives 66150 and is set, while a pitch of 3 gives
    // 132300 and is reported.
    const bool frequencyOk = frequency >= 100 && frequency <= 100000;
    if (!frequencyOk)
        SND_fn_vDisplayError(kParError,
                             SND_fn_szTraceSnd("frequency: %.0f out of range for Direct Sound", double(frequency)));
    if (!b->m_b3DActive)
    {
        PrivSndPar priv{};
        SND_fn_vSndParToPrivSndPar(par, &priv, SND_C_PrivModePan);
        if (frequencyOk)
            b->SetFrequency(static_cast<DWORD>(frequency));
        // DirectSound does not allow pan control on a buffer created with 3D control, even while
        // its 3D processing is off.
        if (!b->m_b3DCapable)
            b->SetPan(SND_fn_lPanToDirectSoundPan(priv.uPlace.stPan.ucPan));
        const int32_t volume = Hundredths(priv.rVolume);
        b->SetVolume(volume < -10000 ? -10000 : volume);
        return;
    }
    if (frequencyOk)
        b->SetFrequency(static_cast<DWORD>(frequency));
    RDSound3D* renderer = GetCurrentRDSound3D();
    SndVector listener{0, 0, 0};
    if (renderer != nullptr)
        listener = renderer->GetListenerParams().stPosition;
    const SndVector offset{par->stPosition.x - listener.x, par->stPosition.y - listener.y,
                           par->stPosition.z - listener.z};
    const SndReal d = SND_fn_rPseudoNormeVectorSnd(&offset);
    const SndReal f = SND_fn_rDistanceToVolumeEx(d, &par->stRollOff);
    SndRollOff noFade = par->stRollOff;
    noFade.rFadeStart = SND_C_UnknownTime;
    noFade.rFadeEnd = SND_C_UnknownTime;
    // The same distance is measured with and without the fade. The device applies its own
    // roll-off, so only the extra loss from the fade is added: with f at -30 dB and e at -20 dB, a
    // volume of -500 becomes -1500.
    const SndReal e = SND_fn_rDistanceToVolumeEx(d, &noFade);
    int32_t volume = Hundredths(par->rVolume);
    if (f < e)
        volume += Hundredths(f) - Hundredths(e);
    b->SetVolume(volume < -10000 ? -10000 : volume);
    // Volume and frequency are already set by now; only the position and velocity are skipped.
    if (par->ulFlags & SND_C_ParFlag2D)
    {
        SND_fn_vDisplayError(kParError, "\nSetParam : No position specified for a 3D buffer.  Position requested for "
                                        "3D buffers.\n)");
        return;
    }
    IDirectSound3DBuffer8* b3 = b->m_lpDSBuffer3D8;
    // DirectSound's axes are left-handed, so z changes sign here and in the velocity below.
    b3->SetPosition(ToFloat(par->stPosition.x), ToFloat(par->stPosition.y), -ToFloat(par->stPosition.z),
                    DS3D_DEFERRED);
    // The Doppler shift follows from velocity, so a voice with this flag gets the renderer's value
    // in place of its own.
    if ((par->ulFlags & SND_C_ParFlagNoDoppler) && renderer != nullptr)
    {
        const float* v = renderer->GetNoDopplerVelocity();
        b3->SetVelocity(v[0], v[1], v[2], DS3D_DEFERRED);
    }
    else
        b3->SetVelocity(ToFloat(par->stVelocity.x), ToFloat(par->stVelocity.y), -ToFloat(par->stVelocity.z),
                        DS3D_DEFERRED);
}

// ---------------------------------------------------------------------------
// Voices

int32_t PlayDS3DVoice(void* resource, const SndPar* par, int32_t priority)
{
    DS3DResource* r = static_cast<DS3DResource*>(resource);
    void* block = SND_fn_pvMallocSnd_Real(sizeof(DS3DVoice), 0);
    if (block == nullptr)
    {
        SND_fn_vDisplayError(10, "Out of Memory!");
        return -1;
    }
    DS3DVoice* v = new (block) DS3DVoice();
    v->m_ulPriority = static_cast<uint32_t>(priority);
    // Linked before the set is acquired, because FreeVoice unlinks the voice on the failure path.
    Link(v);
    v->m_pSet = AcquireSet(r, par);
    if (v->m_pSet == nullptr)
    {
        FreeVoice(v);
        return -1;
    }
    // A sample without an attack part starts directly on its loop buffer.
    v->m_bOnLoop = v->m_pSet->m_pAttack == nullptr ? 1 : 0;
    // The parameters are kept unfolded, since the loop switch and the resume fold them again.
    v->m_stPar = *par;
    v->m_pResource = r;
    SndPar folded;
    DS3D_FoldPar(r, par, &folded);
    StartBuffers(v, &folded, nullptr);
    // Nothing sounds yet; the buffers play at the next DS3D_StartWaitingVoices.
    v->m_ulState = DS3D_C_Waiting;
    return HandleOf(v);
}

void DS3D_StartWaitingVoices(RDSound3D*)
{
    for (DS3DVoice* v = g_pHead; v != nullptr; v = v->m_pNext)
        if (v->m_ulState == DS3D_C_Waiting && !v->m_bPaused)
            v->m_ulState = PlayCurrent(v) ? DS3D_C_Playing : DS3D_C_Stopped;
}

void SwitchAttackToLoop(RDSound3D*)
{
    for (DS3DVoice* v = g_pHead; v != nullptr; v = v->m_pNext)
    {
        DSBufferEx* attack = v->m_pSet ? v->m_pSet->m_pAttack : nullptr;
        DSBufferEx* loop = v->m_pSet ? v->m_pSet->m_pLoop : nullptr;
        // Only a voice now sounding its attack, with a loop to follow, can switch.
        if (attack == nullptr || loop == nullptr || v->m_bOnLoop || v->m_ulState != DS3D_C_Playing || v->m_bPaused)
            continue;
        DWORD dwCurPos = 0, dwWriteCurPos = 0;
        if (!ReportDSResult(attack->GetCurrentPosition(&dwCurPos, &dwWriteCurPos),
                            "lpDSAttackBufferEx->GetCurrentPosition(&dwCurPos, &dwWriteCurPos)"))
            continue;
        const uint32_t attackBytes = v->m_pResource->m_ulAttackBytes;
        // An attack buffer that stopped by itself has ended too, whatever its
        // cursor says.
        if (dwCurPos < attackBytes && IsPlaying(attack))
            continue;
        SndPar folded;
        DS3D_FoldPar(v->m_pResource, &v->m_stPar, &folded);
        // Marked stopped first, so that a failed start of the loop leaves the voice ready to be
        // freed.
        v->m_ulState = DS3D_C_Stopped;
        v->m_bOnLoop = 1;
        // The loop starts as far in as the cursor has run past the attack, which keeps the timing:
        // with 8000 attack bytes and a cursor at 8200, it starts at byte 200.
        const DWORD dwPos = dwCurPos > attackBytes ? dwCurPos - attackBytes : 0;
        ReportDSResult(loop->SetCurrentPosition(dwPos), "lpDSLoopBufferEx->SetCurrentPosition(dwPos)");
        StartBuffers(v, &folded, loop);
        if (PlayBuffer(loop, v->m_ulPriority, true))
            v->m_ulState = DS3D_C_Playing;
        // The attack is stopped only after the loop has been started, so no gap opens between
        // them.
        ReportDSResult(attack->Stop(), "lpDSAttackBufferEx->Stop()");
        ReportDSResult(attack->SetCurrentPosition(0), "lpDSAttackBufferEx->SetCurrentPosition(0)");
    }
}

// Not a plain query: a voice found ended is freed here, so after a zero the handle must not be
// used again.
int32_t IsDS3DVoiceAlive(int32_t handle)
{
    DS3DVoice* v = VoiceOf(handle);
    if (v->m_ulState == DS3D_C_Waiting)
        return 1;
    // A paused voice has its buffer stopped, so the pause flag is tested before the device is
    // asked.
    if (v->m_ulState == DS3D_C_Playing && (v->m_bPaused || IsPlaying(v->Current())))
        return 1;
    FreeVoice(v);
    return 0;
}

int32_t UpdateDS3DVoice(int32_t handle, const SndPar* par)
{
    // The check may free the voice, so it must come before any use of the pointer.
    if (!IsDS3DVoiceAlive(handle))
        return 0;
    DS3DVoice* v = VoiceOf(handle);
    v->m_stPar = *par;
    SndPar folded;
    DS3D_FoldPar(v->m_pResource, par, &folded);
    // Both buffers get the new values, though only one of them is sounding.
    for (DSBufferEx* b : {v->m_pSet->m_pAttack, v->m_pSet->m_pLoop})
        if (b != nullptr)
            DS3D_ApplyPar(b, &folded, v->m_pResource->m_ulFrameRate);
    return 1;
}

void PauseDS3DVoice(int32_t handle)
{
    DS3DVoice* v = VoiceOf(handle);
    if (v->m_ulState == DS3D_C_Playing && !v->m_bPaused)
    {
        // Read before m_bPaused is set, because GetDS3DVoicePosition returns the stored value once
        // the flag is on.
        v->m_rPausedPosition = GetDS3DVoicePosition(handle);
        // Stopped without a rewind, so that playing again continues from the same place.
        v->Current()->Stop();
    }
    v->m_bPaused = 1;
}

int32_t ResumeDS3DVoice(int32_t handle)
{
    DS3DVoice* v = VoiceOf(handle);
    v->m_bPaused = 0;
    // A voice paused while waiting only loses its pause flag; it returns zero here and starts with
    // the next DS3D_StartWaitingVoices.
    if (v->m_ulState != DS3D_C_Playing)
        return 0;
    SndPar folded;
    DS3D_FoldPar(v->m_pResource, &v->m_stPar, &folded);
    // Playing is restored only if the buffer really starts; otherwise the next alive check frees
    // the voice.
    v->m_ulState = DS3D_C_Stopped;
    StartBuffers(v, &folded, nullptr);
    if (PlayCurrent(v))
        v->m_ulState = DS3D_C_Playing;
    return v->m_ulState == DS3D_C_Playing ? 1 : 0;
}

void StopDS3DVoice(int32_t handle)
{
    DS3DVoice* v = VoiceOf(handle);
    if (v->m_ulState == DS3D_C_Playing)
    {
        ReportDSResult(v->Current()->Stop(), "lpDSBufferEx->Stop()");
        ReportDSResult(v->Current()->SetCurrentPosition(0), "lpDSBufferEx->SetCurrentPosition(0)");
    }
    // Frees the voice in any state, including waiting and paused.
    FreeVoice(v);
}

SndReal GetDS3DVoicePosition(int32_t handle)
{
    DS3DVoice* v = VoiceOf(handle);
    if (v->m_bPaused)
        return v->m_rPausedPosition;
    uint64_t bytes = 0;
    if (v->m_ulState == DS3D_C_Playing)
    {
        DWORD dwCurPos = 0, dwWriteCurPos = 0;
        if (ReportDSResult(v->Current()->GetCurrentPosition(&dwCurPos, &dwWriteCurPos),
                           "lpDSBufferEx->GetCurrentPosition(&dwCurPos, &dwWriteCurPos)"))
        {
            // The cursor counts from the start of the current buffer, so the attack's length is
            // added on the loop. The cursor returns to zero on each turn of the loop, and the
            // reported position falls back with it.
            bytes = dwCurPos;
            if (v->m_bOnLoop && v->m_pSet->m_pAttack != nullptr)
                bytes += v->m_pResource->m_ulAttackBytes;
        }
    }
    const uint32_t perSecond = v->m_pResource->m_ulBytesPerSecond;
    // Gives seconds in 16.16: 88200 bytes at 176400 bytes per second give 0x8000, half a second. A
    // rate of zero gives position zero instead of a division by zero.
    return perSecond ? static_cast<SndReal>((bytes << 16) / perSecond) : 0;
}

const VoiceOps* DS3D_GetVoiceOps()
{
    // The instance lists set up in Describe receive this table. It is static, so the pointer stays
    // valid for the whole run.
    static const VoiceOps s_ops = {&PlayDS3DVoice,  &UpdateDS3DVoice,      &PauseDS3DVoice,   &ResumeDS3DVoice,
                                   &StopDS3DVoice,  &GetDS3DVoicePosition, &IsDS3DVoiceAlive, nullptr};
    return &s_ops;
}

uint32_t DS3D_GetVoiceCount()
{
    return g_ulCount;
}
