/*
 * Shares a limited number of real voices among all those requested. AddVirtualVoice links and
 * sorts a record, then EvaluateVoiceList walks from best to worst, stopping what no longer fits
 * before it starts others through the list's VoiceOps. An update only moves a voice in the order,
 * and the next evaluation acts on it. A voice without a real handle is either waiting or dead, and
 * a dead one stays linked until an update, alive query or stop removes it. An update or query that
 * returns 0 has freed the record. ConfigureVoiceList must come first, as it supplies the ops.
 */
#include "VoicePriorityList.h"

#include <new>

#include "sndwin.h"
#include "sndxdtool.h"

namespace
{
// An unknown loop state counts as a one-shot.
bool Loops(const VirtualVoice* voice)
{
    return GetToolResourceLoopState(voice->m_pResource) == 2;
}

bool Inaudible(const VirtualVoice* voice)
{
    return voice->m_rLevel <= SND_C_InaudibleLevel;
}

// A group number out of range gets a limit of 0, which refuses any voice with a cost.
VoiceGroup* GroupOf(VoicePriorityList* list, const VirtualVoice* voice)
{
    static VoiceGroup s_none{0, 0}; // a list without groups fits nothing
    return voice->m_ulGroup < list->m_ulGroupCount ? &list->m_pGroups[voice->m_ulGroup] : &s_none;
}

void ZeroGroups(VoicePriorityList* list)
{
    for (uint32_t i = 0; i < list->m_ulGroupCount; ++i)
        list->m_pGroups[i].m_ulUsed = 0;
}

// The old groups go first, so a failed allocation leaves the list without groups and nothing with
// a cost fits. A count of 0 is accepted, with the same effect.
bool SetGroups(VoicePriorityList* list, uint32_t total, const uint32_t* limits, uint32_t count)
{
    FreeVoiceListGroups(list);
    if (count != 0)
    {
        list->m_pGroups = static_cast<VoiceGroup*>(SND_fn_pvMallocSnd_Real(count * sizeof(VoiceGroup), 0));
        if (list->m_pGroups == nullptr)
            return false;
        for (uint32_t i = 0; i < count; ++i)
            list->m_pGroups[i] = {limits[i], 0};
    }
    list->m_ulGroupCount = count;
    list->m_ulTotal = total;
    return true;
}
} // namespace

// Lower priority comes later, then the quieter voice, then the older one: at equal priority and
// level, sequence 5 stands behind sequence 9.
bool VirtualVoice::ComesAfter(const VirtualVoice& other) const
{
    if (m_ulPriority != other.m_ulPriority)
        return m_ulPriority < other.m_ulPriority;
    if (m_rLevel != other.m_rLevel)
        return m_rLevel < other.m_rLevel;
    return m_ulSequence < other.m_ulSequence;
}

VoicePriorityList::~VoicePriorityList()
{
    while (m_pHead != nullptr)
        Remove(m_pHead);
    FreeVoiceListGroups(this);
}

void VoicePriorityList::Link(VirtualVoice* voice)
{
    voice->m_pList = this;
    voice->m_pNext = nullptr;
    voice->m_pPrev = m_pTail;
    if (m_pTail)
        m_pTail->m_pNext = voice;
    else
        m_pHead = voice;
    m_pTail = voice;
    ++m_ulCount;
}

void VoicePriorityList::Unlink(VirtualVoice* voice)
{
    if (voice->m_pPrev)
        voice->m_pPrev->m_pNext = voice->m_pNext;
    else
        m_pHead = voice->m_pNext;
    if (voice->m_pNext)
        voice->m_pNext->m_pPrev = voice->m_pPrev;
    else
        m_pTail = voice->m_pPrev;
    voice->m_pNext = voice->m_pPrev = nullptr;
    --m_ulCount;
}

// Sorts a voice in again after its priority or level changed. It must already be linked, because
// it is unlinked first.
void VoicePriorityList::Place(VirtualVoice* voice)
{
    Unlink(voice);
    VirtualVoice* at = m_pHead;
    while (at != nullptr && voice->ComesAfter(*at))
        at = at->m_pNext;
    if (at == nullptr)
    {
        Link(voice);
        return;
    }
    voice->m_pList = this;
    voice->m_pNext = at;
    voice->m_pPrev = at->m_pPrev;
    if (at->m_pPrev)
        at->m_pPrev->m_pNext = voice;
    else
        m_pHead = voice;
    at->m_pPrev = voice;
    ++m_ulCount;
}

// Frees the record without stopping a real voice behind it; StopVirtualVoice does that beforehand.
// The destructor is called by hand because the record was built in a raw block.
void VoicePriorityList::Remove(VirtualVoice* voice)
{
    Unlink(voice);
    voice->~VirtualVoice();
    SND_fn_vFreeSnd(voice);
}

int32_t ConfigureVoiceList(VoicePriorityList* list, const VoiceOps* ops, uint32_t total, const uint32_t* limits,
                           uint32_t count)
{
    if (ops == nullptr || !ops->Play || !ops->Update || !ops->Pause || !ops->Resume || !ops->Stop ||
        !ops->GetPosition || !ops->IsAlive)
        return 0;
    if (!SetGroups(list, total, limits, count))
        return 0;
    list->m_stOps = *ops;
    list->m_bConfigured = 1;
    return 1;
}

// Refused while any voice is listed.
int32_t ReconfigureVoiceList(VoicePriorityList* list, uint32_t total, const uint32_t* limits, uint32_t count)
{
    if (list->m_ulCount != 0)
        return 0;
    return SetGroups(list, total, limits, count) ? 1 : 0;
}

void FreeVoiceListGroups(VoicePriorityList* list)
{
    if (list->m_pGroups != nullptr)
        SND_fn_vFreeSnd(list->m_pGroups);
    list->m_pGroups = nullptr;
    list->m_ulGroupCount = 0;
}

VirtualVoice* AddVirtualVoice(VoicePriorityList* list, void* resource, const SndPar* par, uint32_t priority)
{
    void* block = SND_fn_pvMallocSnd_Real(sizeof(VirtualVoice), 0);
    if (block == nullptr)
        return SND_C_NoVirtualVoice;
    VirtualVoice* voice = new (block) VirtualVoice();
    // Linked at the tail first, because Place() begins by unlinking.
    list->Link(voice);
    voice->m_lHandle = -1;
    voice->m_ulCost = static_cast<uint32_t>(GetResourceVoiceCost(resource));
    voice->m_rLevel = SND_fn_rGetNormeSxd(par);
    // Keeps the counter from overflowing without changing the order of recent voices: 0x0A000000
    // becomes 0x02000000, and anything up to 0x08000000 becomes 0. The counter restarts at
    // 0x08000000, above the highest lowered number, 0x07FFFFFF.
    if (list->m_ulSequence > SND_C_VoiceSequenceMax)
    {
        for (VirtualVoice* v = list->m_pHead; v != nullptr; v = v->m_pNext)
            v->m_ulSequence =
                v->m_ulSequence > SND_C_VoiceSequenceLowering ? v->m_ulSequence - SND_C_VoiceSequenceLowering : 0;
        list->m_ulSequence = SND_C_VoiceSequenceLowering;
    }
    voice->m_ulSequence = list->m_ulSequence++;
    voice->m_ulPriority = priority;
    voice->m_pResource = resource;
    voice->m_stPar = *par;
    voice->m_ulGroup = list->m_stOps.GroupOf ? list->m_stOps.GroupOf(resource) : 0;
    list->Place(voice);
    EvaluateVoiceList(list);
    // A one-shot that got no real voice does not wait for one. If starting it failed, it is
    // removed now; otherwise it is marked dead and the caller's next update or query frees it.
    if (voice->m_lHandle == -1 && !Loops(voice))
    {
        if (voice->m_bDead)
        {
            list->Remove(voice);
            return SND_C_NoVirtualVoice;
        }
        voice->m_bDead = 1;
    }
    return voice;
}

// Stopping comes before starting so that real voices are free when better ones need them. With a
// total of 2, costs of 1, B and C playing and a new A ahead of them, the first pass stops C and
// the second starts A.
void EvaluateVoiceList(VoicePriorityList* list)
{
    const VoiceOps& ops = list->m_stOps;
    ZeroGroups(list);
    uint32_t sum = 0;
    for (VirtualVoice* v = list->m_pHead; v != nullptr; v = v->m_pNext)
    {
        if (v->m_bDead)
            continue;
        VoiceGroup* group = GroupOf(list, v);
        if (list->m_ulTotal < sum + v->m_ulCost || group->m_ulLimit < group->m_ulUsed + v->m_ulCost || Inaudible(v))
        {
            if (v->m_lHandle != -1)
            {
                ops.Stop(v->m_lHandle);
                v->m_lHandle = -1;
                // A loop can start again later; a one-shot cannot resume, so it is over.
                if (!Loops(v))
                    v->m_bDead = 1;
            }
            continue;
        }
        group->m_ulUsed += v->m_ulCost;
        sum += v->m_ulCost;
    }

    ZeroGroups(list);
    sum = 0;
    for (VirtualVoice* v = list->m_pHead; v != nullptr; v = v->m_pNext)
    {
        if (v->m_bDead)
            continue;
        // A full total ends the walk, so no cheaper voice further down slips in; a full group only
        // skips the voice.
        if (list->m_ulTotal < sum + v->m_ulCost)
            break;
        VoiceGroup* group = GroupOf(list, v);
        if (group->m_ulLimit < group->m_ulUsed + v->m_ulCost || Inaudible(v))
            continue;
        if (v->m_lHandle == -1 && !v->m_bPaused)
        {
            v->m_lHandle = ops.Play(v->m_pResource, &v->m_stPar, static_cast<int32_t>(v->m_ulPriority));
            if (v->m_lHandle == -1)
                v->m_bDead = 1;
        }
        // Paused or failed voices without a handle use up none of the budget.
        if (v->m_lHandle == -1)
            continue;
        group->m_ulUsed += v->m_ulCost;
        sum += v->m_ulCost;
    }
}

int32_t UpdateVirtualVoice(VirtualVoice* voice, const SndPar* par)
{
    VoicePriorityList* list = voice->m_pList;
    if (voice->m_bDead)
    {
        list->Remove(voice);
        return 0;
    }
    if (voice->m_lHandle != -1 && list->m_stOps.Update(voice->m_lHandle, par) == 0)
    {
        voice->m_lHandle = -1;
        list->Remove(voice);
        return 0;
    }
    voice->m_stPar = *par;
    voice->m_rLevel = SND_fn_rGetNormeSxd(par);
    list->Place(voice);
    return 1;
}

// A voice waiting for a real one counts as alive.
int32_t IsVirtualVoiceAlive(VirtualVoice* voice)
{
    VoicePriorityList* list = voice->m_pList;
    if (!voice->m_bDead && (voice->m_lHandle == -1 || list->m_stOps.IsAlive(voice->m_lHandle) != 0))
        return 1;
    voice->m_lHandle = -1;
    list->Remove(voice);
    return 0;
}

// The flag also keeps a waiting voice from being started by EvaluateVoiceList.
void PauseVirtualVoice(VirtualVoice* voice)
{
    voice->m_bPaused = 1;
    if (voice->m_lHandle != -1)
        voice->m_pList->m_stOps.Pause(voice->m_lHandle);
}

// Without a real voice the result is -1, and a later evaluation may start it.
int32_t ResumeVirtualVoice(VirtualVoice* voice)
{
    voice->m_bPaused = 0;
    return voice->m_lHandle != -1 ? voice->m_pList->m_stOps.Resume(voice->m_lHandle) : -1;
}

void StopVirtualVoice(VirtualVoice* voice)
{
    if (voice->m_lHandle != -1)
        voice->m_pList->m_stOps.Stop(voice->m_lHandle);
    voice->m_pList->Remove(voice);
}

SndReal GetVirtualVoicePosition(VirtualVoice* voice)
{
    return voice->m_lHandle != -1 ? voice->m_pList->m_stOps.GetPosition(voice->m_lHandle) : SND_C_UnknownTime;
}
