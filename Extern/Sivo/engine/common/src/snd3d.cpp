// Start-up and shutdown of the sound engine, what an event says of itself,
// the output mode and the engine's version.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "snd3d_p.h"
#include "snddir.h"
#include "sndthrd.h"
#include "sndwin.h"
#include "sndxdtool.h"

namespace
{
// Brings the engine's layers up and down in a fixed order and answers questions about events by
// walking their records. Two flags carry the state: one says the layers exist, the other that the
// resource layer also started, and shutdown reads both to choose what to release. Event queries
// follow reference words from event to event, down to leaf resources, with a depth limit against
// loops in the data. The scoped lock takes the engine's critical section only while the first flag
// is set.
bool g_bInitialised = false;
bool g_bDriverUp = false;
int32_t g_lOutputMode = 1;
const char kVersion[] = "10.4.2";
// ORed into the gathered flags where a branch ends in no event, no resource or too deep a chain.
constexpr uint32_t kUnknownBranch = 0x4C4B400u;

SndEvent* EventAt(uint32_t word)
{
    return RecordAtWord<SndEvent>(word);
}

SndResRecord* ResourceOf(const SndEvent* event)
{
    return RecordAtWord<SndResRecord>(event->aulWord[2]);
}

// The events a switch can play: its entries, then its default.
template <class Visit> void ForSwitchEvents(const SndEvent* event, Visit visit)
{
    // Entries are pairs, so the editor id of entry i sits at 2 * i. The visitor must accept null,
    // since it gets each lookup result unchecked.
    uint32_t count = 0;
    const uint32_t* table = SwitchEntries(event, &count);
    for (uint32_t i = 0; table && i < count; ++i)
        visit(SND_fn_pEventOf(SND_fn_hGetSoundEventHandleFromEditorId(table[2 * i])));
    if (SndEvent* fallback = EventAt(event->aulWord[4]))
        visit(fallback);
}

// Returns 2 for looping, 1 for not looping and 0 for unknown.
int32_t LoopState(const SndEvent* event, int depth)
{
    if (!event || depth > SND_C_MaxEventDepth)
        return 0;
    const uint32_t kind = event->aulWord[1];
    if (SND_fn_bIsLeafKind(kind))
    {
        SndResRecord* resource = ResourceOf(event);
        return resource ? GetResourceLoopState(resource) : 0;
    }
    if (kind == 4)
        return LoopState(EventAt(event->aulWord[3]), depth + 1);
    if (kind != 11)
        return 0;
    bool loops = false, unknown = false;
    ForSwitchEvents(event, [&](const SndEvent* e) {
        const int32_t state = e ? LoopState(e, depth + 1) : 0;
        loops = loops || state == 2;
        unknown = unknown || state == 0;
    });
    // One looping branch outweighs unknown ones, and an unknown one outweighs those that end:
    // states 1, 0, 2 give 2, while 1, 0 give 0. A switch with nothing to visit gives 1.
    return loops ? 2 : unknown ? 0 : 1;
}

void GatherFlags(const SndEvent* event, uint32_t* flags, int depth)
{
    if (!event || depth > SND_C_MaxEventDepth)
    {
        *flags |= kUnknownBranch;
        return;
    }
    const uint32_t kind = event->aulWord[1];
    if (SND_fn_bIsLeafKind(kind))
    {
        if (SndResRecord* resource = ResourceOf(event))
            GetResourceFlags(resource, flags);
        else
            *flags |= kUnknownBranch;
    }
    else if (kind == 4)
        GatherFlags(EventAt(event->aulWord[3]), flags, depth + 1);
    else if (kind == 11)
        ForSwitchEvents(event, [&](const SndEvent* e) { GatherFlags(e, flags, depth + 1); });
}
} // namespace

SndEngineLock::SndEngineLock(const char* file, int32_t line) : bHeld(false)
{
    // bHeld stays false when the section was not entered, so the destructor leaves only what this
    // object took.
    if (g_bInitialised && SND_fn_vEnterCriticalSectionThreadSnd_())
    {
        SND_fn_vMouchardThreadsnd(file, line);
        bHeld = true;
    }
}

SndEngineLock::~SndEngineLock()
{
    if (bHeld)
        SND_fn_vQuitCriticalSectionThreadSnd();
}

bool SND_fn_bIsSound3DInitialised()
{
    return g_bInitialised;
}

SndEvent* SND_fn_pEventOf(SoundEventHandle event)
{
    return host::FromAddr32<SndEvent>(event);
}

SoundEventHandle SND_fn_hHandleOf(const SndEvent* event)
{
    return event ? host::Addr32(event) : 0;
}

int32_t SND_fn_bInitSound3D(SND_tdstInitRecord* record)
{
    // A repeated call starts nothing and repeats the first outcome. After a driver failure the
    // engine still counts as initialised, so a new attempt needs SND_fn_vDesInitSound3D first.
    if (g_bInitialised)
        return g_bDriverUp ? 1 : 0;
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vSetSoftDirectory(record && record->szSoftDirectory ? record->szSoftDirectory : "");
    SND_fn_vInitErrorSnd(nullptr);
    if (!SND_fn_bInitMallocSnd())
    {
        SND_fn_vDesInitThreadSnd();
        return 0;
    }
    StartOptions();
    InitObjectTypes();
    InitMicros();
    InitPlayList();
    const int32_t r = InitResourceLayer(record);
    SeedRandom();
    InitSettings();
    SND_fn_vInitSndToc();
    g_lOutputMode = 1;
    g_bInitialised = true;
    g_bDriverUp = r == 1;
    SND_fn_vQuitCriticalSectionThreadSnd();
    return g_bDriverUp ? 1 : 0;
}

void SND_fn_vDesInitSound3D()
{
    if (!g_bInitialised)
        return;
    // Must come before the critical section is entered below, because stopping the timer can wait
    // for a callback that needs that section.
    if (g_bDriverUp)
        StopToolMixing();
    SND_fn_vDestroyAllMicros();
    if (SND_fn_vEnterCriticalSectionThreadSnd_())
    {
        SND_fn_vMouchardThreadsnd(__FILE__, __LINE__);
        FreeAllPlays();
        FreeObjectTypes();
        FreeVolumeLines();
        SND_fn_bUnloadProject();
        if (g_bDriverUp)
        {
            FreeSettings();
            SND_fn_vDesInitSndToc();
            DesInitResourceLayer();
        }
    }
    g_bInitialised = false;
    g_bDriverUp = false;
    SND_fn_vDesInitThreadSnd();
    ShutdownOptions();
}

SoundEventEditorId SND_fn_ulGetEditorIdFromHandle(SoundEventHandle event)
{
    return event == 0 ? 0xFFFFFFFFu : SND_fn_pEventOf(event)->aulWord[0];
}

void SND_fn_vGetEventInfo(SoundEventHandle event, uint32_t* info)
{
    const SndEvent* record = SND_fn_pEventOf(event);
    if (!info || !record)
        return;
    // Only the words whose mask bit is set are written: mask 9 fills info[1] and info[4] and
    // leaves the others as the caller had them.
    const uint32_t mask = info[0];
    const uint32_t kind = record->aulWord[1];
    // Kinds 1 to 11 are reported one higher, so kind 4 gives 5; 1 stands for a kind out of range.
    if (mask & 1u)
        info[1] = kind >= 1 && kind <= 11 ? kind + 1 : 1;
    if (mask & 2u)
        info[2] = uint32_t(LoopState(record, 0));
    if (mask & 4u)
        info[3] = SND_fn_bIsLeafKind(kind) ? (record->aulWord[20] ? 2u : 1u) : 0u;
    if (mask & 8u)
    {
        info[4] = 0;
        GatherFlags(record, &info[4], 0);
    }
}

float SND_fn_fGetEventDuration(SoundEventHandle event)
{
    const SndEvent* record = SND_fn_pEventOf(event);
    if (!record)
        return -1.0f;
    const uint32_t kind = record->aulWord[1];
    if (kind > 11)
    {
        SND_fn_vDisplayError(8, "Invalid sound event type.");
        return -1.0f;
    }
    SndResRecord* resource = SND_fn_bIsLeafKind(kind) ? ResourceOf(record) : nullptr;
    // The duration is 16.16 fixed point: 98304 becomes 1.5. Events that are not leaves, or have no
    // resource, give -1.0 without an error message.
    return resource ? float(GetResourceDurationByType(resource)) / 65536.0f : -1.0f;
}

int32_t SND_fn_bSetOutputMode(uint32_t mode)
{
    const int32_t accepted = SetOutputMode(mode);
    // A refused mode leaves the remembered one in place.
    if (accepted)
        g_lOutputMode = int32_t(mode);
    return accepted;
}

int32_t SND_fn_lGetOutputMode()
{
    return GetToolManager() ? g_lOutputMode : 1;
}

void SND_fn_vGetEngineVersion(int32_t* major, int32_t* minor, int32_t* build)
{
    const char* text = kVersion[0] == 'M' ? kVersion + 1 : kVersion;
    int32_t* out[3] = {major, minor, build};
    for (int32_t* field : out)
    {
        // atoi stops at the dot, so "10.4.2" yields 10, 4 and 2 in turn. A null output is skipped
        // but its field is still consumed.
        const int32_t value = std::atoi(text);
        if (field)
            *field = value;
        const char* dot = std::strchr(text, '.');
        // With no dot left, the text moves to its terminator and the remaining fields read as 0.
        text = dot ? dot + 1 : text + std::strlen(text);
    }
}

int32_t SND_fn_bIsScriptModeUsed()
{
    return 0;
}

uint32_t SND_fn_ulGetNumberOfSoundEventGroup()
{
    return 0;
}

int32_t SND_fn_bGetSoundEventNameFromEditorId(uint32_t, char*, uint32_t)
{
    // The name buffer is not even terminated, so a caller must not read it after this 0.
    return 0;
}

uint32_t SND_fn_ulGetListOfSoundEventNameInGroup(uint32_t, char**, uint32_t)
{
    return 0;
}
