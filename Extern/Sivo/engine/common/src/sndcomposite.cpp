/*
 * Builds and plays resources made of other resources: sequences, switches and randoms. A Describe
 * function turns a descriptor and its element array into a record, which FreeCompositeRecord
 * deletes. A Play function allocates an instance that points to this record and holds the play
 * handle of the running element; the instance's address is the handle returned. Later calls come
 * through the table from GetCompositeTypeOps. An update or alive call that returns 0, like a stop,
 * has deleted the instance, so the handle must not be used again. Records must outlive their
 * instances.
 */
#include "ToolResource.h"
#include "sndcomposite.h"

#include <cmath>
#include <cstring>
#include <new>

#include "sndevent.h"
#include "sndopt.h"
#include "sndwin.h"

// Reads a word at a byte offset that need not be aligned. An offset outside the data reads as 0.
uint32_t SndDataView::Word(uint64_t offset) const
{
    uint32_t v = 0;
    if (Holds(offset, 4))
        std::memcpy(&v, pData + offset, 4);
    return v;
}

namespace
{

void Head(SndCompositeHead* head, const void* descriptor)
{
    head->ulId = SND_fn_ulDescriptorWord(descriptor, 0);
    head->ulType = SND_fn_ulDescriptorWord(descriptor, 4);
    head->rVolume = SndReal(SND_fn_ulDescriptorWord(descriptor, 20));
}

// The element array at a descriptor's offset, when count entries of the
// given size lie inside the data; null otherwise (an empty array is fine).
bool ArrayFits(const SndDataView& data, uint32_t offset, uint32_t count, uint32_t entryBytes)
{
    // The product is 64-bit; 0x40000000 entries of 4 bytes would give 0 in 32 bits and seem to
    // fit.
    return count == 0 || data.Holds(offset, uint64_t(count) * entryBytes);
}

// Null means either no entries or no memory. The callers then set ulCount to 0, so that loops over
// the elements never touch the null array.
template <class T> T* NewArray(uint32_t count)
{
    return count ? new (std::nothrow) T[count]() : nullptr;
}

// Returns a copy with the record's volume added, leaving the caller's parameters alone. The sum is
// made in 64 bits and held between SND_C_VolumeFloor and INT32_MAX, so it cannot wrap.
SndPar WithVolume(const SndPar* par, SndReal offset)
{
    SndPar p = *par;
    const int64_t v = int64_t(p.rVolume) + offset;
    p.rVolume = SndReal(v < SND_C_VolumeFloor ? SND_C_VolumeFloor : v > INT32_MAX ? INT32_MAX : v);
    return p;
}

// Null unless the resource is loaded and has the wanted type. The callers cast the result to the
// full record, which relies on the head being the first member.
const SndCompositeHead* HeadOf(SndResRecord* resource, uint32_t type)
{
    if (!resource || !resource->pLoaded)
        return nullptr;
    const SndCompositeHead* head = static_cast<const SndCompositeHead*>(resource->pLoaded);
    return head->ulType == type ? head : nullptr;
}
} // namespace

// Words of the descriptor are named by byte offset: 12 holds the place of the elements in the data
// and 40 their number. Each element is a 4-byte resource index, turned here into the address of
// its record. Returns null if the array does not fit or memory runs out.
void* DescribeSequence(const void* descriptor, const SndDataView& data)
{
    const uint32_t offset = SND_fn_ulDescriptorWord(descriptor, 12), count = SND_fn_ulDescriptorWord(descriptor, 40);
    if (!ArrayFits(data, offset, count, 4))
        return nullptr;
    SequenceSound* r = new (std::nothrow) SequenceSound{};
    if (!r)
        return nullptr;
    Head(&r->stHead, descriptor);
    r->ulLoop = SND_fn_ulDescriptorWord(descriptor, 24);
    r->ulLoopStart = SND_fn_ulDescriptorWord(descriptor, 28);
    r->ulLoopEnd = SND_fn_ulDescriptorWord(descriptor, 32);
    r->ulLoopCount = SND_fn_ulDescriptorWord(descriptor, 36);
    r->ulElementWord = count;
    r->rDuration = SndReal(SND_fn_ulDescriptorWord(descriptor, 44));
    r->ulRestart = SND_fn_ulDescriptorWord(descriptor, 48);
    r->ppElements = NewArray<SndResRecord*>(count);
    r->ulCount = r->ppElements ? count : 0;
    for (uint32_t i = 0; i < r->ulCount; ++i)
        r->ppElements[i] = SND_fn_pGetBinRes(data.Word(uint64_t(offset) + 4ull * i));
    return r;
}

void* DescribeSwitch(const void* descriptor, const SndDataView& data)
{
    const uint32_t offset = SND_fn_ulDescriptorWord(descriptor, 12), count = SND_fn_ulDescriptorWord(descriptor, 24);
    if (!ArrayFits(data, offset, count, 8))
        return nullptr;
    SwitchSound* r = new (std::nothrow) SwitchSound{};
    if (!r)
        return nullptr;
    Head(&r->stHead, descriptor);
    r->ulParameter = SND_fn_ulDescriptorWord(descriptor, 28);
    r->lDefaultKey = int32_t(SND_fn_ulDescriptorWord(descriptor, 32));
    r->ulFollow = SND_fn_ulDescriptorWord(descriptor, 36);
    r->pElements = NewArray<SndSwitchElement>(count);
    r->ulCount = r->pElements ? count : 0;
    for (uint32_t i = 0; i < r->ulCount; ++i)
    {
        // An entry is 8 bytes, a resource index followed by the key that selects it; entry 2 of an
        // array at offset 100 starts at 116.
        const uint64_t at = uint64_t(offset) + 8ull * i;
        r->pElements[i] = {SND_fn_pGetBinRes(data.Word(at)), int32_t(data.Word(at + 4))};
    }
    return r;
}

void* DescribeRandom(const void* descriptor, const SndDataView& data)
{
    const uint32_t offset = SND_fn_ulDescriptorWord(descriptor, 12), count = SND_fn_ulDescriptorWord(descriptor, 24);
    if (!ArrayFits(data, offset, count, 12))
        return nullptr;
    RandomSound* r = new (std::nothrow) RandomSound{};
    if (!r)
        return nullptr;
    Head(&r->stHead, descriptor);
    r->ulSilenceWeight = SND_fn_ulDescriptorWord(descriptor, 28);
    r->ulSilenceMayRepeat = SND_fn_ulDescriptorWord(descriptor, 32);
    // -2 means that nothing was chosen yet; -1 would mean silence.
    r->lLastResult = -2;
    r->lLastPicked = -2;
    r->pElements = NewArray<SndRandomElement>(count);
    r->ulCount = r->pElements ? count : 0;
    for (uint32_t i = 0; i < r->ulCount; ++i)
    {
        const uint64_t at = uint64_t(offset) + 12ull * i;
        r->pElements[i] = {SND_fn_pGetBinRes(data.Word(at)), data.Word(at + 4), data.Word(at + 8)};
    }
    return r;
}

// Frees a record by the type in its head, because delete needs the real type behind the pointer.
// Arrays inside go before the record that points to them, and a record of an unknown type is left
// alone.
void FreeCompositeRecord(void* record)
{
    if (!record)
        return;
    switch (static_cast<const SndCompositeHead*>(record)->ulType)
    {
    case SND_C_TypeSequence:
        delete[] static_cast<SequenceSound*>(record)->ppElements;
        delete static_cast<SequenceSound*>(record);
        break;
    case SND_C_TypeSwitch:
        delete[] static_cast<SwitchSound*>(record)->pElements;
        delete static_cast<SwitchSound*>(record);
        break;
    case SND_C_TypeRandom:
        delete[] static_cast<RandomSound*>(record)->pElements;
        delete static_cast<RandomSound*>(record);
        break;
    case SND_C_TypeMultiLayer:
    {
        SndMultiLayerRecord* m = static_cast<SndMultiLayerRecord*>(record);
        for (uint32_t i = 0; i < m->ulCount; ++i)
        {
            for (uint32_t c = 0; c < m->pLayers[i].ulCurveCount; ++c)
                delete[] m->pLayers[i].pCurves[c].pPoints;
            delete[] m->pLayers[i].pCurves;
        }
        delete[] m->pLayers;
        delete m;
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Sequence

namespace
{
// One playing sequence. stPar keeps the latest parameters, with the sequence's volume already
// added, because Advance starts further elements between updates.
struct SequenceInstance
{
    const SequenceSound* pRecord;
    int32_t lOwner;
    ResourcePlayHandle hChild;
    uint32_t ulIndex;
    uint32_t ulLoops;
    uint32_t bLoopFinished;
    uint32_t bAlive;
    SndPar stPar;
    SequenceInstance* pNext;
    SequenceInstance* pPrevious;
};
SequenceInstance* g_pSequences = nullptr;

// Takes s out of the list. The conditional picks the pointer that leads to s: the previous entry's
// pNext, or the list head if s is first.
void Unlink(SequenceInstance* s)
{
    (s->pPrevious ? s->pPrevious->pNext : g_pSequences) = s->pNext;
    if (s->pNext)
        s->pNext->pPrevious = s->pPrevious;
}

void EndSequence(SequenceInstance* s)
{
    s->bAlive = 0;
    s->hChild = SND_C_NoResourcePlay;
}

// Starts the element after the one that ended, going back to ulLoopStart at the end of the loop. A
// ulLoopCount of n plays the loop n + 1 times: with start 1, end 2 and count 1 the order is 0, 1,
// 2, 1, 2, 3. A count of 0 leaves ulLoops at 0, so the loop never finishes. The sequence ends
// after the last element or when one cannot start.
void Advance(SequenceInstance* s)
{
    const SequenceSound* r = s->pRecord;
    const uint32_t ended = s->ulIndex;
    s->ulIndex = ended + 1;
    if (r->ulLoop && !s->bLoopFinished && ended == r->ulLoopEnd)
    {
        if (r->ulLoopCount > 0)
            ++s->ulLoops;
        if (s->ulLoops != r->ulLoopCount + 1)
            s->ulIndex = r->ulLoopStart;
        else
            s->bLoopFinished = 1;
    }
    if (s->ulIndex >= r->ulCount)
    {
        EndSequence(s);
        return;
    }
    s->hChild = PlayResource(r->ppElements[s->ulIndex], -1, &s->stPar, s->lOwner, nullptr);
    if (s->hChild == SND_C_NoResourcePlay)
        EndSequence(s);
}

SequenceInstance* Seq(intptr_t h)
{
    return reinterpret_cast<SequenceInstance*>(h);
}

void FreeSequence(SequenceInstance* s)
{
    Unlink(s);
    delete s;
}

// Moves on when the current element has ended. Frees the instance and returns 0 once the sequence
// is over.
int32_t SequenceAlive(intptr_t h)
{
    SequenceInstance* s = Seq(h);
    // Elements that end as soon as they start (silent switches, empty
    // randoms) would make a looping sequence spin here for ever: one pass
    // over the elements per call, then the next call goes on.
    for (uint32_t advances = 0; s->bAlive; ++advances)
    {
        if (IsPlayAlive(s->hChild) || advances > s->pRecord->ulCount)
            return 1;
        Advance(s);
    }
    FreeSequence(s);
    return 0;
}

int32_t SequenceUpdate(intptr_t h, const SndPar* par, void*)
{
    SequenceInstance* s = Seq(h);
    if (s->bAlive && par)
    {
        SndPar p = WithVolume(par, s->pRecord->stHead.rVolume);
        // If the new parameters bring no voice words, recognised by a zero first word, the ones
        // received earlier are kept. Switches among the elements choose by these words.
        if (s->stPar.aulVoiceWords[0] && !p.aulVoiceWords[0])
            std::memcpy(p.aulVoiceWords, s->stPar.aulVoiceWords, sizeof(p.aulVoiceWords));
        s->stPar = p;
        // 0 from UpdatePlay means the element has ended, so the next one is started at once and
        // SequenceAlive gives the answer.
        if (UpdatePlay(s->hChild, &s->stPar, nullptr))
            return 1;
        Advance(s);
    }
    return SequenceAlive(h);
}

void SequenceStop(intptr_t h)
{
    SequenceInstance* s = Seq(h);
    s->bAlive = 0;
    StopPlay(s->hChild);
    FreeSequence(s);
}

void SequencePause(intptr_t h)
{
    PausePlay(Seq(h)->hChild);
}

void SequenceResume(intptr_t h)
{
    ResumePlay(Seq(h)->hChild);
}

SndReal SequencePosition(intptr_t)
{
    return SND_C_UnknownTime;
}
} // namespace

// Starts the first element and returns the instance as the handle, or -1 if there is no usable
// record, no element, no memory, or the first element does not start.
intptr_t PlaySequence(SndResRecord* resource, const SndPar* par, int32_t playParam)
{
    const SequenceSound* r = reinterpret_cast<const SequenceSound*>(HeadOf(resource, SND_C_TypeSequence));
    if (!r || !par || r->ulCount == 0)
        return -1;
    SequenceInstance* s = new (std::nothrow) SequenceInstance{};
    if (!s)
        return -1;
    s->pRecord = r;
    s->lOwner = playParam;
    s->hChild = SND_C_NoResourcePlay;
    s->pNext = g_pSequences;
    if (g_pSequences)
        g_pSequences->pPrevious = s;
    // In the list before the element is started, because FreeSequence, used on failure, unlinks
    // it.
    g_pSequences = s;
    s->stPar = WithVolume(par, r->stHead.rVolume);
    s->hChild = PlayResource(r->ppElements[0], -1, &s->stPar, playParam, nullptr);
    if (s->hChild == SND_C_NoResourcePlay)
    {
        FreeSequence(s);
        return -1;
    }
    s->bAlive = 1;
    return reinterpret_cast<intptr_t>(s);
}

// Only clears the list head and frees no instance, so it belongs before the first play.
void InitCompositeTypes()
{
    g_pSequences = nullptr;
}

// ---------------------------------------------------------------------------
// Switch

namespace
{
// One playing switch. pElement is the resource selected last, which SwitchUpdate compares with a
// new selection; bSilent is set when no child was started.
struct SwitchInstance
{
    ResourcePlayHandle hChild;
    SndResRecord* pElement;
    const SwitchSound* pRecord;
    int32_t lOwner;
    int32_t lPlayKey;
    uint32_t bSilent;
};

SwitchInstance* Swi(intptr_t h)
{
    return reinterpret_cast<SwitchInstance*>(h);
}

// Finds the resource for the game's current value. ulParameter 0 or 1 reads voice word 1 or 2;
// with another number only the default key counts. If no key matches, the default key is tried,
// where -1 means there is none. Null stands for silence, also when the matching entry itself has
// no resource.
SndResRecord* Select(const SwitchSound* r, const SndPar* par)
{
    // The game's value travels in the parameters' trailing words.
    const bool known = r->ulParameter < 2;
    const int32_t value = known ? int32_t(par->aulVoiceWords[1 + r->ulParameter]) : -1;
    for (uint32_t i = 0; known && i < r->ulCount; ++i)
        if (r->pElements[i].lKey == value)
            return r->pElements[i].pResource;
    if (r->lDefaultKey != -1)
        for (uint32_t i = 0; i < r->ulCount; ++i)
            if (r->pElements[i].lKey == r->lDefaultKey)
                return r->pElements[i].pResource;
    return nullptr;
}

int32_t SwitchUpdate(intptr_t h, const SndPar* par, void* context)
{
    SwitchInstance* s = Swi(h);
    int32_t alive = 0;
    if (!s->bSilent && par)
    {
        const SndPar p = WithVolume(par, s->pRecord->stHead.rVolume);
        // With ulFollow set the choice is made anew on each update, otherwise the first one stays.
        // Resources are compared, not keys, so two values that lead to the same resource let it
        // play on.
        SndResRecord* element = s->pRecord->ulFollow ? Select(s->pRecord, par) : s->pElement;
        if (element == s->pElement)
            alive = UpdatePlay(s->hChild, &p, context);
        else
        {
            StopPlay(s->hChild);
            s->pElement = element;
            s->hChild = element ? PlayResource(element, s->lPlayKey, &p, s->lOwner, context) : SND_C_NoResourcePlay;
            alive = s->hChild != SND_C_NoResourcePlay;
        }
    }
    // Also reached by a silent switch, or without parameters: the instance is freed and the handle
    // is spent.
    if (!alive)
        delete s;
    return alive;
}

int32_t SwitchAlive(intptr_t h)
{
    SwitchInstance* s = Swi(h);
    if (!s->bSilent && IsPlayAlive(s->hChild))
        return 1;
    delete s;
    return 0;
}

void SwitchStop(intptr_t h)
{
    StopPlay(Swi(h)->hChild);
    delete Swi(h);
}

void SwitchPause(intptr_t h)
{
    PausePlay(Swi(h)->hChild);
}

void SwitchResume(intptr_t h)
{
    ResumePlay(Swi(h)->hChild);
}

SndReal SwitchPosition(intptr_t h)
{
    return Swi(h)->bSilent ? SND_C_UnknownTime : GetPlayPosition(Swi(h)->hChild);
}
} // namespace

// Unlike PlaySequence this returns a valid handle even when nothing is selected or the element
// does not start. Such a silent instance ends at the next update or alive call.
intptr_t PlaySwitch(int32_t playKey, SndResRecord* resource, const SndPar* par, int32_t playParam, void* context)
{
    const SwitchSound* r = reinterpret_cast<const SwitchSound*>(HeadOf(resource, SND_C_TypeSwitch));
    if (!r || !par)
        return -1;
    SwitchInstance* s = new (std::nothrow) SwitchInstance{SND_C_NoResourcePlay, nullptr, r, playParam, playKey, 1};
    if (!s)
        return -1;
    s->pElement = Select(r, par);
    if (s->pElement)
    {
        const SndPar p = WithVolume(par, r->stHead.rVolume);
        s->hChild = PlayResource(s->pElement, playKey, &p, playParam, context);
        s->bSilent = s->hChild == SND_C_NoResourcePlay;
    }
    return reinterpret_cast<intptr_t>(s);
}

// ---------------------------------------------------------------------------
// Random

namespace
{
// One playing random. The choice is made once, in PlayRandom; updates only pass the parameters to
// the child.
struct RandomInstance
{
    ResourcePlayHandle hChild;
    RandomSound* pRecord;
    uint32_t bSilent;
};

RandomInstance* Rnd(intptr_t h)
{
    return reinterpret_cast<RandomInstance*>(h);
}

// The index picked, or -1 for silence; remembered for the next choice.
int32_t Choose(RandomSound* r)
{
    // lLastPicked survives a silence, so an element that may not repeat is also barred when only
    // silence came in between.
    const int32_t last = r->lLastPicked;
    const int32_t excluded =
        last >= 0 && uint32_t(last) < r->ulCount && !r->pElements[last].ulMayRepeat ? last : -2;
    int32_t previous = r->lLastResult;
    // From here on previous matters only if the last result may not repeat; otherwise it becomes
    // -2.
    if (previous == -1 && r->ulSilenceMayRepeat)
        previous = -2;
    if (previous >= 0 && (uint32_t(previous) >= r->ulCount || r->pElements[previous].ulMayRepeat))
        previous = -2;
    int64_t value = RandomUpTo(0x10000);
    int32_t picked = -1;
    // Values below the silence weight give silence, unless silence came last and may not repeat.
    if (value >= int64_t(r->ulSilenceWeight) || previous == -1)
    {
        value -= r->ulSilenceWeight;
        // Walks the weights, subtracting each until the rest falls within one. With silence 16384
        // and two weights of 24576, a value of 30000 leaves 13616 and picks element 0. If 0 is
        // barred, 13616 - 24576 is negative and element 1 is taken.
        for (uint32_t i = 0; i < r->ulCount && picked < 0; ++i)
        {
            if (int64_t(r->pElements[i].ulWeight) >= value && int32_t(i) != excluded)
                picked = int32_t(i);
            else
                value -= r->pElements[i].ulWeight;
        }
        // Nothing was found, for example because the value fell on a barred last element. Element
        // 0 steps in, unless it was the last result and may not repeat; then silence remains.
        if (picked < 0 && r->ulCount && previous != 0)
            picked = 0;
    }
    // Kept in the record, not the instance, so the plays of one resource share this memory.
    r->lLastResult = picked;
    if (picked >= 0)
        r->lLastPicked = picked;
    return picked;
}

int32_t RandomUpdate(intptr_t h, const SndPar* par, void* context)
{
    RandomInstance* s = Rnd(h);
    int32_t alive = 0;
    if (!s->bSilent && par)
    {
        const SndPar p = WithVolume(par, s->pRecord->stHead.rVolume);
        alive = UpdatePlay(s->hChild, &p, context);
    }
    if (!alive)
        delete s;
    return alive;
}

int32_t RandomAlive(intptr_t h)
{
    RandomInstance* s = Rnd(h);
    if (!s->bSilent && IsPlayAlive(s->hChild))
        return 1;
    delete s;
    return 0;
}

void RandomStop(intptr_t h)
{
    StopPlay(Rnd(h)->hChild);
    delete Rnd(h);
}

void RandomPause(intptr_t h)
{
    PausePlay(Rnd(h)->hChild);
}

void RandomResume(intptr_t h)
{
    ResumePlay(Rnd(h)->hChild);
}

SndReal RandomPosition(intptr_t h)
{
    return Rnd(h)->bSilent ? SND_C_UnknownTime : GetPlayPosition(Rnd(h)->hChild);
}
} // namespace

// A choice of silence still gives a valid handle, which ends at the next update or alive call. The
// const is cast away because Choose writes its memory into the record.
intptr_t PlayRandom(int32_t playKey, SndResRecord* resource, const SndPar* par, int32_t playParam, void* context)
{
    RandomSound* r =
        const_cast<RandomSound*>(reinterpret_cast<const RandomSound*>(HeadOf(resource, SND_C_TypeRandom)));
    if (!r || !par)
        return -1;
    RandomInstance* s = new (std::nothrow) RandomInstance{SND_C_NoResourcePlay, r, 1};
    if (!s)
        return -1;
    const int32_t picked = Choose(r);
    if (picked >= 0)
    {
        const SndPar p = WithVolume(par, r->stHead.rVolume);
        s->hChild = PlayResource(r->pElements[picked].pResource, playKey, &p, playParam, context);
        s->bSilent = s->hChild == SND_C_NoResourcePlay;
    }
    return reinterpret_cast<intptr_t>(s);
}

// ---------------------------------------------------------------------------

int32_t GetCompositeLoopState(const void* record)
{
    const SndCompositeHead* head = static_cast<const SndCompositeHead*>(record);
    if (!head)
        return 0;
    if (head->ulType == SND_C_TypeSequence)
        return static_cast<const SequenceSound*>(record)->ulLoop ? 2 : 1;
    bool loops = false, mixed = false;
    auto hear = [&](SndResRecord* element) {
        const int32_t state = GetResourceLoopState(element);
        loops = loops || state == 2;
        mixed = mixed || state != 1;
    };
    if (head->ulType == SND_C_TypeSwitch)
    {
        const SwitchSound* r = static_cast<const SwitchSound*>(record);
        for (uint32_t i = 0; i < r->ulCount; ++i)
            hear(r->pElements[i].pResource);
    }
    else if (head->ulType == SND_C_TypeRandom)
    {
        const RandomSound* r = static_cast<const RandomSound*>(record);
        for (uint32_t i = 0; i < r->ulCount; ++i)
            hear(r->pElements[i].pResource);
    }
    else
        return 0;
    // One looping element decides for 2. Without one, an element of uncertain state gives 0:
    // states 1, 0, 2 yield 2, states 1, 0 yield 0 and states 1, 1 yield 1. With no elements the
    // result is 1.
    return loops ? 2 : mixed ? 0 : 1;
}

// Hands the same flags to each element in turn without clearing them first, so the caller must set
// their starting value. Other types leave them untouched.
void GetCompositeFlags(const void* record, uint32_t* flags)
{
    const SndCompositeHead* head = static_cast<const SndCompositeHead*>(record);
    if (!head || !flags)
        return;
    if (head->ulType == SND_C_TypeSequence)
    {
        const SequenceSound* r = static_cast<const SequenceSound*>(record);
        for (uint32_t i = 0; i < r->ulCount; ++i)
            GetResourceFlags(r->ppElements[i], flags);
    }
    else if (head->ulType == SND_C_TypeSwitch)
    {
        const SwitchSound* r = static_cast<const SwitchSound*>(record);
        for (uint32_t i = 0; i < r->ulCount; ++i)
            GetResourceFlags(r->pElements[i].pResource, flags);
    }
    else if (head->ulType == SND_C_TypeRandom)
    {
        const RandomSound* r = static_cast<const RandomSound*>(record);
        for (uint32_t i = 0; i < r->ulCount; ++i)
            GetResourceFlags(r->pElements[i].pResource, flags);
    }
}

// ---------------------------------------------------------------------------

SndReal AtanTurns(SndReal x)
{
    struct Entry
    {
        SndReal rTurns;
        int64_t lTan;
    };
    static Entry s_table[91];
    static bool s_made = false;
    if (!s_made)
    {
        // The tangent of 90 degrees has no finite value, so the last entry holds INT32_MAX
        // instead.
        for (int i = 0; i <= 90; ++i)
            s_table[i] = {SndReal(i * 65536 / 360),
                          i == 90 ? int64_t(INT32_MAX) : std::llround(std::tan(i * M_PI / 180.0) * 65536.0)};
        s_made = true;
    }
    // Widened before negating, since the lowest 32-bit value has no positive counterpart.
    const int64_t a = x < 0 ? -int64_t(x) : int64_t(x);
    if (a <= s_table[0].lTan)
        return 0;
    SndReal turns;
    if (a >= s_table[90].lTan)
        turns = s_table[90].rTurns;
    else
    {
        int low = 0, high = 90, last = -1;
        // Halves the range while the entry at low stays below a and the one at high does not. When
        // the middle repeats, the two are neighbours and high is the first entry that reaches a.
        for (;;)
        {
            const int mid = (low + high) / 2;
            if (mid == last)
                break;
            last = mid;
            if (a > s_table[mid].lTan)
                low = mid;
            else
                high = mid;
        }
        turns = s_table[high].rTurns;
    }
    return x < 0 ? -turns : turns;
}

// The entries must keep the order pause, resume, update, stop, position, alive. Types that are not
// composite give null.
const SoundResourceTypeOps* GetCompositeTypeOps(uint32_t type)
{
    static const SoundResourceTypeOps s_sequence = {&SequencePause, &SequenceResume,   &SequenceUpdate,
                                                    &SequenceStop,  &SequencePosition, &SequenceAlive};
    static const SoundResourceTypeOps s_switch = {&SwitchPause, &SwitchResume,   &SwitchUpdate,
                                                  &SwitchStop,  &SwitchPosition, &SwitchAlive};
    static const SoundResourceTypeOps s_random = {&RandomPause, &RandomResume,   &RandomUpdate,
                                                  &RandomStop,  &RandomPosition, &RandomAlive};
    switch (type)
    {
    case SND_C_TypeSequence:
        return &s_sequence;
    case SND_C_TypeSwitch:
        return &s_switch;
    case SND_C_TypeRandom:
        return &s_random;
    case SND_C_TypeMultiLayer:
        return GetMultiLayerOps();
    default:
        return nullptr;
    }
}
