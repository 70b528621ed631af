// The resource layer: the play list whose entries are the play ids handed to
// the engine's front end, the dispatch of every request by resource type, the
// loading of resource records and the MultiTrack channel list.
#include "sndres.h"

#include <cstring>
#include <new>

#include "Managers/VoicePriorityList.h"
#include "Managers/sndtheme.h"
#include "ToolSample.h"
#include "ToolResource.h"
#include "sndcomposite.h"
#include "sndopt.h"
#include "sndwin.h"
#include "sndxdtool.h"

namespace
{
// The array never moves, so an entry's address can serve as its play handle. An entry is free
// (ulFree 1), playing (ulAlive 1), or stopped but still held (both 0).
// SND_fn_vStopBeforeUnLoadResSnd makes the last state, and it keeps the slot from being handed out
// again until the holder of the handle next updates, checks or stops the play.
SndPlayEntry g_aEntries[SND_C_PlayListSize];
uint32_t g_bInitialised = 0;
// The answer of InitToolManager, kept so that DesInitResourceLayer shuts the tool manager down
// only if it came up.
uint32_t g_bToolManager = 0;
// A view, not a copy: the declared block has to stay in memory for as long as resources are being
// described from it.
SndDataView g_stBlock = {nullptr, 0};

// Composites name other resources, and data may make them name themselves
// or fan out: one request follows at most so many levels and so many
// resources in all, rather than for ever.
constexpr uint32_t kMaxNesting = 16;
// Depth alone does not bound the work: with two children per resource, 16 levels already make
// 65535 visits, so the total is capped as well.
constexpr uint32_t kMaxWork = 4096;
uint32_t g_ulNesting = 0;
uint32_t g_ulWork = 0;

// A scope guard for the two counters: each function that may recurse through composites holds one
// on its stack, and every return path lowers the depth again.
struct Nested
{
    Nested()
    {
        // Only the outermost guard sees a depth of 0, so the work count restarts with each new
        // request and keeps growing across siblings within one.
        if (g_ulNesting++ == 0)
            g_ulWork = 0;
        ++g_ulWork;
    }
    ~Nested() { --g_ulNesting; }
    // The guard has already counted itself, so level 16 and resource 4096 still pass, while level
    // 17 or resource 4097 is refused.
    bool TooDeep() const { return g_ulNesting > kMaxNesting || g_ulWork > kMaxWork; }
};

void ReportType()
{
    SND_fn_vDisplayError(24, "");
}

// Leaf types: the tool facade's rows, whose handles are 32-bit.
template <uint32_t kType> struct LeafOps
{
    // The row is looked up at each call, not stored. The adapters below only narrow the handle to
    // 32 bits; the update context is dropped, as leaf voices take none.
    static const SND_tdstResourceTypeRow* Row() { return GetToolResourceTypeRow(kType); }
    static void Pause(intptr_t h) { Row()->Pause(int32_t(h)); }
    static void Resume(intptr_t h) { Row()->Resume(int32_t(h)); }
    static int32_t Update(intptr_t h, const SndPar* par, void*) { return Row()->Update(int32_t(h), par, 0); }
    static void Stop(intptr_t h) { Row()->Stop(int32_t(h)); }
    static SndReal Position(intptr_t h) { return Row()->GetPosition(int32_t(h)); }
    static int32_t Alive(intptr_t h) { return Row()->IsAlive(int32_t(h)); }
    static constexpr SoundResourceTypeOps kOps = {&Pause, &Resume, &Update, &Stop, &Position, &Alive};
};

// Turns a handle back into an entry without trusting it: the address must lie inside the array and
// on an entry boundary. With 40-byte entries, base + 80 is entry 2, while base + 84 gives null. It
// does not tell whether the entry is in use, so callers test ulFree themselves.
SndPlayEntry* EntryOf(ResourcePlayHandle play)
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(g_aEntries), at = uintptr_t(play);
    if (play == SND_C_NoResourcePlay || at < base || at >= base + sizeof(g_aEntries) ||
        (at - base) % sizeof(SndPlayEntry) != 0)
        return nullptr;
    return reinterpret_cast<SndPlayEntry*>(at);
}

// lHandle and pResource keep their old values, which is why ulFree has to be tested before they
// are read. AllocateEntry rewrites every field.
void FreeEntry(SndPlayEntry* e)
{
    e->ulFree = 1;
    e->ulValidity = 0;
    e->ulAlive = 0;
}

SndPlayEntry* AllocateEntry()
{
    for (SndPlayEntry& e : g_aEntries)
        if (e.ulFree)
        {
            // The entry is marked taken and alive at once, before any voice exists, so a play
            // started while this one is being set up gets a different slot. Until the caller fills
            // it in, the handle is -1 and the resource null.
            e = {0, 1, 0, SND_C_PlayEntryValid, -1, nullptr, 0};
            return &e;
        }
    // Reached when all 256 entries are taken; finished plays give their slot back only when
    // someone updates, checks or stops them.
    SND_fn_vDisplayErrorEx(23, "", 1);
    return nullptr;
}

// An entry that still holds a play, or null (freed entries stay so).
SndPlayEntry* Live(ResourcePlayHandle play)
{
    SndPlayEntry* e = EntryOf(play);
    if (!e || e->ulFree)
        return nullptr;
    // The play was stopped from under its holder, who learns of it now through the null answer,
    // and the slot is released.
    if (!e->ulAlive)
    {
        FreeEntry(e);
        return nullptr;
    }
    return e;
}

// The type is read from the resource record at the time of the call, not remembered at play time.
// Unloading sets that type to 0, so plays have to be stopped before their resource is unloaded.
const SoundResourceTypeOps* OpsOf(const SndPlayEntry* e)
{
    return e->pResource ? GetResourceTypeOps(e->pResource->ulType) : nullptr;
}

// The types played by a single tool voice, and so the only ones a transition play can start with.
bool IsLeafType(uint32_t type)
{
    return type == SND_C_TypeSample || type == SND_C_TypeMultiTrack || type == SND_C_TypeSilence;
}


// A stepwise load: a sample's renderer loader, or a description made at once.
struct ResourceLoader
{
    // The record that receives the finished sample; it must outlive the loader.
    SndResRecord* pRecord;
    // -1 until the renderer's loader has been created, which is how StartResourceLoad recognises a
    // failure.
    int32_t lRendererLoader;
    uint32_t bDone;
    // Owned by the loader until the load succeeds, then by the record.
    SndSampleResource* pSample;
};

// ulType must still be the type pLoaded was made for, since it picks the way to free it. Callers
// therefore run this before they write a new type into the record.
void FreeLoaded(SndResRecord* r)
{
    void* loaded = r->pLoaded;
    if (!loaded)
        return;
    switch (r->ulType)
    {
    case SND_C_TypeSample:
        UnloadSampleTool(loaded);
        delete static_cast<SndSampleResource*>(loaded);
        break;
    case SND_C_TypeMultiTrack:
    case SND_C_TypeSilence:
    {
        // The record forgets its type when unloaded: free it by the type it had.
        const uint32_t type = r->ulType;
        UnloadSampleTool(loaded);
        static_cast<uint32_t*>(loaded)[1] = type;
        FreeToolRecord(loaded);
        break;
    }
    case SND_C_TypeTheme:
        FreeTheme(static_cast<SndThemeRecord*>(loaded));
        break;
    default:
        FreeCompositeRecord(loaded);
        break;
    }
}
} // namespace

// Types not handled here are left to the composite table. Callers test the answer for null before
// they use it.
const SoundResourceTypeOps* GetResourceTypeOps(uint32_t type)
{
    switch (type)
    {
    case SND_C_TypeSample:
        return &LeafOps<SND_C_TypeSample>::kOps;
    case SND_C_TypeMultiTrack:
        return &LeafOps<SND_C_TypeMultiTrack>::kOps;
    case SND_C_TypeSilence:
        return &LeafOps<SND_C_TypeSilence>::kOps;
    case SND_C_TypeTheme:
        return GetThemeTypeOps();
    default:
        return GetCompositeTypeOps(type);
    }
}

const SndPlayEntry* GetPlayEntry(uint32_t index)
{
    return index < SND_C_PlayListSize ? &g_aEntries[index] : nullptr;
}

// Every entry is reset without stopping anything, so handles from an earlier session mean nothing
// afterwards. The answer is the tool manager's; the layer counts as initialised even when that is
// 0.
int32_t InitResourceLayer(void* initRecord)
{
    for (SndPlayEntry& e : g_aEntries)
        e = {1, 0, 0, 0, -1, nullptr, 0};
    g_bToolManager = uint32_t(InitToolManager(initRecord));
    SndRollOff rollOff;
    SND_fn_vGetDefaultRollOff(&rollOff);
    SetDefaultRollOffTool(&rollOff);
    CreateThemePlayers();
    InitCompositeTypes();
    g_bInitialised = 1;
    return int32_t(g_bToolManager);
}

void DesInitResourceLayer()
{
    // The theme players go before the tool manager, the reverse of the order in which
    // InitResourceLayer made them.
    DestroyThemePlayers();
    if (g_bToolManager)
        DesInitToolManager();
    g_bToolManager = 0;
    g_bInitialised = 0;
}

// Takes a play-list entry, starts the resource through the player of its type and ties the two
// together. The play key reaches only Switch, Random and Theme, the context only Switch, Random
// and MultiLayer. On any failure the answer is SND_C_NoResourcePlay and no entry stays taken.
ResourcePlayHandle PlayResource(SndResRecord* resource, int32_t playKey, const SndPar* par, int32_t playParam,
                                void* context)
{
    if (!resource || !resource->pLoaded)
    {
        SND_fn_vDisplayErrorEx(8, SND_fn_szTraceSnd("The sound resource 0x%x is not loaded.", resource ? resource->ulId : 0),
                               1);
        return SND_C_NoResourcePlay;
    }
    // Lives until the function returns, so it also covers whatever the type's player starts below.
    const Nested nested;
    if (nested.TooDeep())
    {
        SND_fn_vDisplayError(8, SND_fn_szTraceSnd("The sound resource 0x%x nests too deep.", resource->ulId));
        return SND_C_NoResourcePlay;
    }
    // The slot is taken before the voice is started: with a full list nothing has begun to play
    // that would need stopping.
    SndPlayEntry* e = AllocateEntry();
    if (!e)
        return SND_C_NoResourcePlay;
    intptr_t handle = -1;
    switch (resource->ulType)
    {
    case SND_C_TypeSample:
    case SND_C_TypeMultiTrack:
    case SND_C_TypeSilence:
        handle = PlayToolVoice(resource->pLoaded, par, playParam);
        break;
    case SND_C_TypeSequence:
        handle = PlaySequence(resource, par, playParam);
        break;
    case SND_C_TypeSwitch:
        handle = PlaySwitch(playKey, resource, par, playParam, context);
        break;
    case SND_C_TypeRandom:
        handle = PlayRandom(playKey, resource, par, playParam, context);
        break;
    case SND_C_TypeTheme:
        handle = PlayTheme(playKey, resource, par, playParam);
        break;
    case SND_C_TypeMultiLayer:
        handle = PlayMultiLayer(resource, par, playParam, context);
        break;
    default:
        // The handle is still -1, so an unknown type takes the common failure path below and gives
        // its slot back.
        ReportType();
        break;
    }
    if (handle == -1)
    {
        FreeEntry(e);
        return SND_C_NoResourcePlay;
    }
    e->lHandle = handle;
    // From here on OpsOf can find the type's operations; the entry only borrows the record and
    // does not own it.
    e->pResource = resource;
    e->ulPaused = 0;
    e->ulTransition = 0;
    return reinterpret_cast<ResourcePlayHandle>(e);
}

// Plays one leaf resource with an optional follower, which must be loaded already if given. The
// handle belongs to a transition voice, so it is to be used with the transition functions below,
// not with UpdatePlay or StopPlay.
ResourcePlayHandle PlayTransitionResource(SndResRecord* resource, SndResRecord* next, const SndPar* par,
                                          int32_t priority, void* transition)
{
    if (!resource || !resource->pLoaded)
    {
        SND_fn_vDisplayError(8, SND_fn_szTraceSnd("Play fails, first resource 0x%x of transition voice is not loaded.",
                                                  resource ? resource->ulId : 0));
        return SND_C_NoResourcePlay;
    }
    if (next && !next->pLoaded)
    {
        SND_fn_vDisplayError(
            8, SND_fn_szTraceSnd("Play fails, next resource 0x%x of transition voice is not loaded.", next->ulId));
        return SND_C_NoResourcePlay;
    }
    if (!IsLeafType(resource->ulType))
    {
        ReportType();
        return SND_C_NoResourcePlay;
    }
    SndPlayEntry* e = AllocateEntry();
    if (!e)
        return SND_C_NoResourcePlay;
    const int32_t handle =
        PlayTransitionVoice(resource->pLoaded, next ? next->pLoaded : nullptr, par, priority, transition);
    if (handle == -1)
    {
        FreeEntry(e);
        return SND_C_NoResourcePlay;
    }
    e->lHandle = handle;
    e->pResource = resource;
    // Keeps SND_fn_vStopBeforeUnLoadResSnd away from this entry, as that function stops plays
    // through the operations of their type.
    e->ulTransition = 1;
    return reinterpret_cast<ResourcePlayHandle>(e);
}

int32_t UpdatePlay(ResourcePlayHandle play, const SndPar* par, void* context)
{
    SndPlayEntry* e = Live(play);
    const SoundResourceTypeOps* ops = e ? OpsOf(e) : nullptr;
    if (!e)
        return 0;
    // An update and the liveness checks under it start composites' next
    // elements, which check their own children in turn: the whole of it
    // shares the limits of one play request. Past them the play lives on
    // unchanged until the next call.
    const Nested nested;
    if (nested.TooDeep())
        return 1;
    // A zero answer means the play has ended, and so does a type without operations. The entry is
    // then freed, and the caller should drop the handle.
    if (ops && ops->Update(e->lHandle, par, context))
        return 1;
    FreeEntry(e);
    return 0;
}

// The play key is ignored and no context is passed on. A literal 0 as third argument selects this
// form, not the one with a context.
int32_t UpdatePlay(ResourcePlayHandle play, const SndPar* par, int32_t)
{
    return UpdatePlay(play, par, static_cast<void*>(nullptr));
}

// Not a pure question: when the play has ended, its entry is freed here. Past the nesting limits
// it answers 1, so that a play is never dropped merely because it could not be checked.
int32_t IsPlayAlive(ResourcePlayHandle play)
{
    SndPlayEntry* e = Live(play);
    const SoundResourceTypeOps* ops = e ? OpsOf(e) : nullptr;
    if (!e)
        return 0;
    const Nested nested;
    if (nested.TooDeep())
        return 1;
    if (ops && ops->IsAlive(e->lHandle))
        return 1;
    FreeEntry(e);
    return 0;
}

int32_t StopPlay(ResourcePlayHandle play)
{
    // EntryOf is used instead of Live so that a play already stopped for an unload still answers 1
    // and releases its slot; only a handle with no play behind it answers 0.
    SndPlayEntry* e = EntryOf(play);
    if (!e || e->ulFree)
        return 0;
    const SoundResourceTypeOps* ops = OpsOf(e);
    // An entry that is no longer alive has had its voice stopped before, so the operation is not
    // repeated.
    if (e->ulAlive && ops)
        ops->Stop(e->lHandle);
    FreeEntry(e);
    return 1;
}

void PausePlay(ResourcePlayHandle play)
{
    SndPlayEntry* e = EntryOf(play);
    if (!e || e->ulFree || !e->ulAlive)
        return;
    // This flag only records the state for readers of the entry; the pausing itself is done by the
    // type's operation.
    e->ulPaused = 1;
    if (const SoundResourceTypeOps* ops = OpsOf(e))
        ops->Pause(e->lHandle);
}

void ResumePlay(ResourcePlayHandle play)
{
    SndPlayEntry* e = EntryOf(play);
    if (!e || e->ulFree || !e->ulAlive)
        return;
    e->ulPaused = 0;
    if (const SoundResourceTypeOps* ops = OpsOf(e))
        ops->Resume(e->lHandle);
}

SndReal GetPlayPosition(ResourcePlayHandle play)
{
    SndPlayEntry* e = EntryOf(play);
    const SoundResourceTypeOps* ops = e && !e->ulFree && e->ulAlive ? OpsOf(e) : nullptr;
    return ops ? ops->GetPosition(e->lHandle) : SND_C_UnknownTime;
}

int32_t UpdateTransitionPlay(ResourcePlayHandle play, const SndPar* par)
{
    SndPlayEntry* e = Live(play);
    if (!e)
        return 0;
    if (UpdateTransitionVoice(int32_t(e->lHandle), par))
        return 1;
    FreeEntry(e);
    return 0;
}

// Queues what follows the current resource, or nothing when next is null. The 0 answered for a
// null next is no sign of failure; otherwise the answer is the voice's own, or 0 when the request
// never reached it.
int32_t SetPlayNextTransition(ResourcePlayHandle play, SndResRecord* next)
{
    SndPlayEntry* e = Live(play);
    if (!e)
        return 0;
    // No next resource: the voice hears that nothing follows.
    if (!next)
    {
        SetNextTransition(int32_t(e->lHandle), nullptr);
        return 0;
    }
    const SndResRecord* current = e->pResource;
    // Type 0 stands for an entry without a resource and fails the leaf test below.
    const uint32_t type = current ? current->ulType : 0;
    if (!IsLeafType(type))
    {
        ReportType();
        e->pResource = next;
        return 0;
    }
    // Both channel keys can be compared only when both records are loaded. A mismatch is reported,
    // and the request still goes on to the voice.
    if (type == SND_C_TypeMultiTrack && next->ulType == SND_C_TypeMultiTrack && current->pLoaded && next->pLoaded &&
        static_cast<const SndToolResource*>(current->pLoaded)->m_ulChannelKey !=
            static_cast<const SndToolResource*>(next->pLoaded)->m_ulChannelKey)
        SND_fn_vDisplayError(8, SND_fn_szTraceSnd("SetNextTransition fails, next resource 0x%x does not have the same "
                                                  "Multitrack Channel than the current one.",
                                                  next->ulId));
    // The entry names the follower as soon as it is queued, not when it starts to sound. After B
    // is queued behind A, a later call compares its resource with B.
    e->pResource = next;
    if (!next->pLoaded)
    {
        SND_fn_vDisplayError(8, SND_fn_szTraceSnd("SetNextTransition fails, next resource 0x%x is not loaded.",
                                                  next->ulId));
        return 0;
    }
    return SetNextTransition(int32_t(e->lHandle), next->pLoaded);
}

int32_t StopTransitionPlay(ResourcePlayHandle play)
{
    SndPlayEntry* e = EntryOf(play);
    if (!e || e->ulFree)
        return 0;
    if (e->ulAlive)
        StopTransitionVoice(int32_t(e->lHandle));
    FreeEntry(e);
    return 1;
}

void PauseTransitionPlay(ResourcePlayHandle play)
{
    SndPlayEntry* e = EntryOf(play);
    if (!e || e->ulFree || !e->ulAlive)
        return;
    e->ulPaused = 1;
    PauseTransitionVoice(int32_t(e->lHandle));
}

void ResumeTransitionPlay(ResourcePlayHandle play)
{
    SndPlayEntry* e = EntryOf(play);
    if (!e || e->ulFree || !e->ulAlive)
        return;
    e->ulPaused = 0;
    ResumeTransitionVoice(int32_t(e->lHandle));
}

SndReal GetTransitionPlayTime(ResourcePlayHandle play)
{
    SndPlayEntry* e = EntryOf(play);
    if (!e || e->ulFree || !e->ulAlive)
        return SND_C_UnknownTime;
    return GetTransitionPosition(int32_t(e->lHandle));
}

void FadeTransitionTrack(uint32_t target, uint32_t duration, uint32_t curve, uint32_t track, uint32_t key)
{
    SetMultiTrackChannelParam(target, duration, curve, track, key);
}

// ---------------------------------------------------------------------------
// Loading

void SND_fn_vSetResourceDataBlock(const void* data, uint32_t size)
{
    // A null pointer forces the size to 0, so the view never claims bytes it does not have.
    g_stBlock = {static_cast<const uint8_t*>(data), data ? size : 0};
}

// Replaces whatever the record held with a new description. When that fails, pLoaded becomes null
// while the id and type from the descriptor stay. Samples are not handled here and are reported as
// a wrong type; they load through StartResourceLoad.
void* DescribeResource(const void* descriptor, SndResRecord* resource, void* data)
{
    if (!descriptor || !resource)
        return nullptr;
    // Has to come before the type is overwritten, because the old data is freed by the old type.
    FreeLoaded(resource);
    resource->ulId = SND_fn_ulDescriptorWord(descriptor, 0);
    resource->ulType = SND_fn_ulDescriptorWord(descriptor, 4);
    void* loaded = nullptr;
    switch (resource->ulType)
    {
    case SND_C_TypeSequence:
        loaded = DescribeSequence(descriptor, g_stBlock);
        break;
    case SND_C_TypeSwitch:
        loaded = DescribeSwitch(descriptor, g_stBlock);
        break;
    case SND_C_TypeRandom:
        loaded = DescribeRandom(descriptor, g_stBlock);
        break;
    case SND_C_TypeMultiLayer:
        loaded = DescribeMultiLayer(descriptor, g_stBlock);
        break;
    case SND_C_TypeTheme:
    {
        int32_t valid = 0;
        SndThemeRecord* theme = DescribeTheme(descriptor, g_stBlock, &valid);
        // A theme can come back as a record that is marked invalid; it is freed and treated as a
        // failed description.
        if (theme && !valid)
        {
            FreeTheme(theme);
            theme = nullptr;
        }
        loaded = theme;
        break;
    }
    case SND_C_TypeMultiTrack:
        loaded = DescribeMultiTrack(descriptor, g_stBlock, data);
        break;
    case SND_C_TypeSilence:
        loaded = DescribeSilence(descriptor);
        break;
    default:
        ReportType();
        break;
    }
    resource->pLoaded = loaded;
    return loaded;
}

// Samples load stepwise through the renderer, while all other types are described at once. Both
// give a loader, so the caller polls them the same way. -1 means there is nothing to poll.
intptr_t StartResourceLoad(const void* descriptor, SndResRecord* resource, void* data, void*)
{
    if (!descriptor || !resource)
        return -1;
    // Allocated before the record is touched, so running out of memory here leaves the old
    // resource as it was.
    ResourceLoader* loader = new (std::nothrow) ResourceLoader{resource, -1, 0, nullptr};
    if (!loader)
    {
        SND_fn_vDisplayErrorEx(10, "Problem while Allocating memory.", 1);
        return -1;
    }
    // The type comes from the descriptor, since the record may still hold that of its previous
    // content.
    if (SND_fn_ulDescriptorWord(descriptor, 4) == SND_C_TypeSample)
    {
        FreeLoaded(resource);
        resource->ulId = SND_fn_ulDescriptorWord(descriptor, 0);
        resource->ulType = SND_C_TypeSample;
        loader->pSample = new (std::nothrow) SndSampleResource{};
        if (loader->pSample)
        {
            // The voices read where the renderer's record points: a sample
            // mixed in software lies at its offset in the block handed in.
            const bool atOffset = data && SND_fn_ulDescriptorWord(descriptor, 44) &&
                                  !SND_fn_bDescriptorStreamed(descriptor);
            // With word 16 at 0x200, for example, the voices read from data + 0x200. A streamed
            // sample, or one whose word 44 is 0, gets the data pointer unchanged, and null data
            // never gets an offset.
            SND_fn_vDescribeToolSample(loader->pSample, descriptor,
                                       static_cast<uint8_t*>(data) +
                                           (atOffset ? SND_fn_ulDescriptorWord(descriptor, 16) : 0));
            // The renderer's record is a part of the sample, which therefore has to stay allocated
            // while the load is running.
            loader->lRendererLoader = CreateResourceLoaderTool(descriptor, &loader->pSample->stRenderer, data);
        }
        // Covers both a sample that could not be allocated and a renderer loader that could not be
        // created, as the field keeps its initial -1 in the first case.
        if (loader->lRendererLoader == -1)
        {
            delete loader->pSample;
            delete loader;
            return -1;
        }
        return reinterpret_cast<intptr_t>(loader);
    }
    loader->bDone = 1;
    if (!DescribeResource(descriptor, resource, data))
    {
        delete loader;
        return -1;
    }
    return reinterpret_cast<intptr_t>(loader);
}

// Any answer but 2 ends the loader: 3 and 1 both delete it, so the handle must not be polled again
// after them.
int32_t PollResourceLoad(intptr_t handle)
{
    ResourceLoader* loader = reinterpret_cast<ResourceLoader*>(handle);
    if (!loader || handle == -1)
        return 0;
    if (loader->bDone)
    {
        delete loader;
        return 3;
    }
    const int32_t answer = PollResourceLoaderTool(loader->lRendererLoader);
    if (answer == 2)
        return 2;
    // On success the sample passes to the record, whose FreeLoaded will delete it later; otherwise
    // it is deleted here.
    if (answer == 3)
        loader->pRecord->pLoaded = loader->pSample;
    else
    {
        loader->pRecord->pLoaded = nullptr;
        delete loader->pSample;
    }
    delete loader;
    // Whatever the renderer answers besides 2 and 3 is passed on as 1, which leaves 0 to mean that
    // there was no loader.
    return answer == 3 ? 3 : 1;
}

int32_t LoadResourceNow(const void* descriptor, SndResRecord* resource, void* data, void* context)
{
    const intptr_t loader = StartResourceLoad(descriptor, resource, data, context);
    if (loader == -1)
        return 0;
    int32_t answer;
    // Polls without a pause and so blocks the caller until the load ends. The last poll has
    // already deleted the loader.
    while ((answer = PollResourceLoad(loader)) == 2)
    {
    }
    return answer == 3 ? 1 : 0;
}

void SND_fn_vUnLoadResBinarySnd(SndResRecord* resource)
{
    if (!resource)
        return;
    // Runs first because it needs the type that is cleared below. The id stays, so the record can
    // still be named in messages.
    FreeLoaded(resource);
    resource->pLoaded = nullptr;
    resource->ulType = 0;
}

int32_t SND_fn_vStopBeforeUnLoadResSnd(SndResRecord* resource)
{
    if (!g_bInitialised)
        return 0;
    for (SndPlayEntry& e : g_aEntries)
    {
        // Entries are matched by the address of the record, not by its id. Transition plays are
        // left alone.
        if (e.ulFree || !e.ulAlive || e.ulTransition || e.pResource != resource)
            continue;
        SND_fn_vDisplayError(8, SND_fn_szTraceSnd("WARNING: Resource 0x%x needed to be stopped because a load needs to "
                                                  "be done. The gamedata should be modified so that never happens "
                                                  "again.",
                                                  resource->ulId));
        if (const SoundResourceTypeOps* ops = OpsOf(&e))
            ops->Stop(e.lHandle);
        // The entry is not freed: its handle is still held elsewhere, and the slot must not go to
        // another play before the holder has found out.
        e.ulAlive = 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Questions by type

int32_t GetResourceLoopState(SndResRecord* resource)
{
    // Needed because a MultiLayer asks this same function about each of its layers. Past the
    // limits the answer is 0, unknown.
    const Nested nested;
    if (!resource || !resource->pLoaded || nested.TooDeep())
        return 0;
    void* loaded = resource->pLoaded;
    switch (resource->ulType)
    {
    case SND_C_TypeSample:
    case SND_C_TypeMultiTrack:
    case SND_C_TypeSilence:
        return GetToolResourceLoopState(loaded);
    case SND_C_TypeSequence:
    case SND_C_TypeSwitch:
    case SND_C_TypeRandom:
        return GetCompositeLoopState(loaded);
    case SND_C_TypeTheme:
        return static_cast<const SndThemeRecord*>(loaded)->ulNoLoop ? 1 : 2;
    case SND_C_TypeMultiLayer:
    {
        const SndMultiLayerRecord* m = static_cast<const SndMultiLayerRecord*>(loaded);
        // One looping layer makes the whole loop, and it plays once only if every layer does.
        // Layers answering 1, 1, 2 give 2; 1, 1 gives 1; 1, 0 gives 0. Without layers the answer
        // is 1.
        bool loops = false, once = true;
        for (uint32_t i = 0; i < m->ulCount; ++i)
        {
            const int32_t state = GetResourceLoopState(m->pLayers[i].pResource);
            loops = loops || state == 2;
            once = once && state == 1;
        }
        return loops ? 2 : once ? 1 : 0;
    }
    default:
        return 0;
    }
}

// Flags are only added, never cleared, so the caller sets the starting value and a MultiLayer ends
// up with the union of its layers' flags. An unloaded resource and an unknown type add the same
// fixed bits; past the nesting limits nothing is added.
void GetResourceFlags(SndResRecord* resource, uint32_t* flags)
{
    const Nested nested;
    if (!flags || nested.TooDeep())
        return;
    if (!resource || !resource->pLoaded)
    {
        SND_fn_vDisplayError(20, SND_fn_szTraceSnd("The resource %d is not currently loaded in the project",
                                                   resource ? int(resource->ulId) : 0));
        *flags |= 0x4C4B400u;
        return;
    }
    void* loaded = resource->pLoaded;
    switch (resource->ulType)
    {
    case SND_C_TypeSample:
    case SND_C_TypeMultiTrack:
    case SND_C_TypeSilence:
        GetToolResourceFlags(loaded, flags);
        break;
    case SND_C_TypeSequence:
    case SND_C_TypeSwitch:
    case SND_C_TypeRandom:
        GetCompositeFlags(loaded, flags);
        break;
    case SND_C_TypeTheme:
        GetThemeFlags(static_cast<const SndThemeRecord*>(loaded), flags);
        break;
    case SND_C_TypeMultiLayer:
    {
        const SndMultiLayerRecord* m = static_cast<const SndMultiLayerRecord*>(loaded);
        for (uint32_t i = 0; i < m->ulCount; ++i)
            GetResourceFlags(m->pLayers[i].pResource, flags);
        break;
    }
    default:
        *flags |= 0x4C4B400u;
        break;
    }
}

SndReal GetResourceDurationByType(SndResRecord* resource)
{
    const Nested nested;
    if (!resource || !resource->pLoaded || nested.TooDeep())
        return SND_C_UnknownTime;
    void* loaded = resource->pLoaded;
    switch (resource->ulType)
    {
    case SND_C_TypeSample:
        return GetResourceDuration(loaded);
    case SND_C_TypeSequence:
        return static_cast<const SequenceSound*>(loaded)->rDuration;
    // These two answer unknown even when loaded, without looking at their elements.
    case SND_C_TypeSwitch:
    case SND_C_TypeRandom:
        return SND_C_UnknownTime;
    case SND_C_TypeTheme:
        return static_cast<const SndThemeRecord*>(loaded)->rDuration;
    case SND_C_TypeMultiTrack:
        return GetMultiTrackDuration(loaded);
    case SND_C_TypeMultiLayer:
        return GetMultiLayerDuration(static_cast<const SndMultiLayerRecord*>(loaded));
    case SND_C_TypeSilence:
        return GetSilenceDuration(loaded);
    default:
        ReportType();
        return SND_C_UnknownTime;
    }
}

uint32_t GetResourceChannelCount(SndResRecord* resource)
{
    if (!resource || !resource->pLoaded)
        return 0;
    if (resource->ulType == SND_C_TypeSample)
        return GetResourceChannels(resource->pLoaded);
    // Here the count is the MultiTrack's maximum. Types other than these two answer 0 even when
    // loaded.
    if (resource->ulType == SND_C_TypeMultiTrack)
        return GetMaxMultiTrackChannel(resource->pLoaded);
    return 0;
}

int32_t IsResourceStreamed(SndResRecord* resource)
{
    if (!resource)
        return 0;
    // Answered from the type alone, so it holds even before the MultiTrack is loaded; a sample has
    // to be loaded to be asked.
    if (resource->ulType == SND_C_TypeMultiTrack)
        return 1;
    // A cast from void* adjusts nothing, so the DS3DResource part has to lie at the very start of
    // the sample record.
    if (resource->ulType == SND_C_TypeSample && resource->pLoaded)
        return static_cast<const DS3DResource*>(resource->pLoaded)->m_bStreamed ? 1 : 0;
    return 0;
}

void* GetResourceLoaded(SndResRecord* resource)
{
    return resource ? resource->pLoaded : nullptr;
}

// ---------------------------------------------------------------------------

void* BuildChannelIdList(const void* entries, uint32_t count)
{
    if (!g_bInitialised)
        return nullptr;
    // The settings drop their list first, so a count of 0 or a failed allocation leaves them with
    // none.
    SetSettingsChannelIdList(nullptr);
    if (count == 0 || !entries)
        return nullptr;
    // The list comes from new and its entries from the engine's allocator, so each has to be
    // released in its own way.
    SndChannelIdList* list = new (std::nothrow) SndChannelIdList{};
    SndChannelIdEntry* items = list ? static_cast<SndChannelIdEntry*>(SND_fn_pvMallocSnd_Real(
                                          uint32_t(uint64_t(count) * sizeof(SndChannelIdEntry) <= 0xFFFFFFFFu
                                                       ? count * sizeof(SndChannelIdEntry)
                                                       : 0),
                                          0))
                                    : nullptr;
    if (!items)
    {
        delete list;
        SND_fn_vDisplayError(10, "Cannot allocate memory for MTT Channel ID List.");
        return nullptr;
    }
    const uint8_t* table = static_cast<const uint8_t*>(entries);
    for (uint32_t i = 0; i < count; ++i)
    {
        SndChannelIdEntry& e = items[i];
        // Entries are 260 bytes apart: the name of entry 2 starts at byte 520 and its id at 776.
        // Copying bytes means the table needs no alignment.
        std::memcpy(e.szName, table + size_t(i) * 260, 256);
        // A name that fills all 256 bytes has no terminator of its own and loses its last
        // character here.
        e.szName[255] = 0;
        std::memcpy(&e.ulChannelId, table + size_t(i) * 260 + 256, 4);
        InitChannelEntry(&e.stValues);
    }
    list->ulCount = count;
    list->pEntries = items;
    // Handed over only once every entry is filled, so the settings never see a half-built list.
    SetSettingsChannelIdList(list);
    return list;
}
