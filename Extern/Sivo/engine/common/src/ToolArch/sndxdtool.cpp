// The tool facade. Each call takes the tool lock, records where it was
// taken, forwards to the sound manager and lets the lock go; without a
// manager (or without the lock) it answers at once.
#include "sndxdtool.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "RDSound3D.h"
#include "ToolSample.h"
#include "Managers/VoicePriorityList.h"
#include "ToolResource.h"
#include "sndcomposite.h"

#include "sndchannel.h"
#include "sndopt.h"
#include "sndthrd.h"
#include "sndwin.h"

namespace
{
// The one manager behind the facade, created by InitToolManager and deleted by DesInitToolManager.
// While it is null, the calls that need it answer their defaults.
SndManager* g_pManager = nullptr;
constexpr uint32_t kDefaultRate = 44100;
} // namespace

// The call site goes into the lock trace: each function records its own line.
#define SND_M_ToolCall(none, call)                                                                                     \
    do                                                                                                                 \
    {                                                                                                                  \
        SndManager* manager = g_pManager;                                                                              \
        if (!manager || !EnterCriticalSectionTool_())                                                                  \
            return none;                                                                                               \
        MouchardThreadTool(__FILE__, __LINE__);                                                                        \
        const auto result = manager->call;                                                                             \
        QuitCriticalSectionTool();                                                                                     \
        return result;                                                                                                 \
    } while (0)

// The form for calls without a result. Its return leaves the whole calling function, so nothing
// that has to run in any case can follow it.
#define SND_M_ToolDo(call)                                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        SndManager* manager = g_pManager;                                                                              \
        if (!manager || !EnterCriticalSectionTool_())                                                                  \
            return;                                                                                                    \
        MouchardThreadTool(__FILE__, __LINE__);                                                                        \
        manager->call;                                                                                                 \
        QuitCriticalSectionTool();                                                                                     \
    } while (0)

int32_t InitToolManager(void* initRecord)
{
    uint32_t rate = kDefaultRate;
    char text[32];
    int32_t value = 0;
    // The configured rate counts only if it reads as a number above 0: "48000" gives 48000, while
    // "0", "-1" or "abc" leave 44100.
    if (SND_fn_bGetOptions(SND_C_RendererSection, SND_C_OutputFrequencyKey, text, sizeof(text)) &&
        std::sscanf(text, "%d", &value) == 1 && value > 0)
        rate = uint32_t(value);
    ResetMicrophones();
    g_pManager = SndManager::Create(rate, 16, 2, initRecord);
    return g_pManager ? 1 : 0;
}

void StopToolMixing()
{
    if (RDSound3D* r = GetCurrentRDSound3D())
        r->StopMixing();
}

void DesInitToolManager()
{
    SndManager* manager = g_pManager;
    if (!manager || !EnterCriticalSectionTool_())
        return;
    MouchardThreadTool(__FILE__, __LINE__);
    // Cleared before the delete, so a tool call that starts during the teardown finds no manager
    // and answers at once.
    g_pManager = nullptr;
    delete manager;
    QuitCriticalSectionTool();
}

SndManager* GetToolManager()
{
    return g_pManager;
}

int32_t SetOutputMode(uint32_t mode)
{
    SND_M_ToolCall(0, SetOutputMode(mode));
}

// The answer is -1 when there is no manager or no lock, where IsToolVoiceAlive and UpdateToolVoice
// use 0.
int32_t PlayToolVoice(void* resource, const SndPar* par, int32_t priority)
{
    SND_M_ToolCall(-1, PlayVoice(resource, par, priority));
}

void PauseToolVoice(int32_t voice)
{
    SND_M_ToolDo(Pause(voice));
}

void ResumeToolVoice(int32_t voice)
{
    SND_M_ToolDo(Resume(voice));
}

void StopToolVoice(int32_t voice)
{
    SND_M_ToolDo(Stop(voice));
}

int32_t IsToolVoiceAlive(int32_t voice)
{
    SND_M_ToolCall(0, IsAlive(voice));
}

int32_t UpdateToolVoice(int32_t voice, const SndPar* par)
{
    SND_M_ToolCall(0, Update(voice, par));
}

SndReal GetToolVoicePosition(int32_t voice)
{
    SND_M_ToolCall(SND_C_UnknownTime, GetPosition(voice));
}

void SetDefaultRollOffTool(const SndRollOff* rollOff)
{
    SND_M_ToolDo(SetDefaultDistances(rollOff));
}

void SetDopplerFactorTool(SndReal factor)
{
    SND_M_ToolDo(SetListenerDoppler(factor));
}

int32_t AcceptProjectTool(void* project)
{
    SND_M_ToolCall(0, AcceptProject(project));
}

void SetReverbTool(int32_t effect)
{
    // Tested ahead of the macro, which would return silently, so that this call reports a missing
    // manager.
    if (!g_pManager)
    {
        SND_fn_vDisplayError(8, "Cannot set effect until Manager has been initialized.");
        return;
    }
    SND_M_ToolDo(SetReverb(effect));
}

SndMicrophone* CreateMicrophoneTool(const SndMicrophoneParams* params)
{
    if (!g_pManager)
        return SND_C_InvalidMicrophone;
    // The microphone list is changed outside the lock; the renderer hears of
    // it under the lock.
    SndMicrophone* microphone = AddMicrophone(params);
    // SND_M_ToolDo does not fit here: without the lock the renderer is not told, but the new
    // microphone still has to be returned.
    if (EnterCriticalSectionTool_())
    {
        MouchardThreadTool(__FILE__, __LINE__);
        g_pManager->ActivateListener(params);
        QuitCriticalSectionTool();
    }
    return microphone;
}

void ModifyMicrophoneTool(SndMicrophone* microphone, const SndMicrophoneParams* params)
{
    if (!g_pManager)
        return;
    // As with creation, the list changes outside the lock and only the manager's part is done
    // under it.
    ModifyMicrophone(microphone, params);
    SND_M_ToolDo(SetListener(params));
}

void DeleteMicrophoneTool(SndMicrophone* microphone)
{
    if (!g_pManager)
        return;
    DeleteMicrophone(microphone);
    SND_M_ToolDo(DeactivateListener());
}

void SynchroTool()
{
    // Written out because the return in SND_M_ToolDo would skip the theme players; they are
    // updated after the lock is released, and even without a manager.
    if (g_pManager && EnterCriticalSectionTool_())
    {
        MouchardThreadTool(__FILE__, __LINE__);
        g_pManager->Synchro();
        QuitCriticalSectionTool();
    }
    SND_fn_vUpdateThemePlayers();
}

void SetThemeCallbacks(SND_tdfnThemeCallback first, SND_tdfnThemeCallback second)
{
    SND_fn_vSetThemeCallback(0, first);
    SND_fn_vSetThemeCallback(1, second);
}

int32_t PlayTransitionVoice(void* resource, void* next, const SndPar* par, int32_t priority, void* transition)
{
    SND_M_ToolCall(-1, PlayTransition(resource, next, par, priority, transition));
}

int32_t UpdateTransitionVoice(int32_t voice, const SndPar* par)
{
    SND_M_ToolCall(0, UpdateTransition(voice, par));
}

SndReal GetTransitionPosition(int32_t voice)
{
    SND_M_ToolCall(SND_C_UnknownTime, GetTransitionPosition(voice));
}

int32_t SetNextTransition(int32_t voice, void* next)
{
    SND_M_ToolCall(0, SetNextTransition(voice, next));
}

void StopTransitionVoice(int32_t voice)
{
    SND_M_ToolDo(StopTransition(voice));
}

void PauseTransitionVoice(int32_t voice)
{
    SND_M_ToolDo(PauseTransition(voice));
}

void ResumeTransitionVoice(int32_t voice)
{
    SND_M_ToolDo(ResumeTransition(voice));
}

void SetMultiTrackChannelParam(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e)
{
    SND_M_ToolDo(SetMultiTrackChannelParam(a, b, c, d, e));
}

// Keeps the value in the settings' table for the channel, then passes it on to the manager.
// Without a manager nothing is kept either.
void SetMultiTrackChannelVolume(uint32_t value, uint32_t word1, uint32_t word2, int32_t index, uint32_t channelId)
{
    if (!g_pManager)
        return;
    // A negative index or an unknown channel keeps nothing.
    SndChannelValues* values = index >= 0 ? FindChannelValues(channelId) : nullptr;
    if (values)
    {
        // The table grows just enough to hold the index: with 2 values and index 4 it becomes 5
        // long, and entries 2 to 4 are zeroed before entry 4 is set below.
        if (uint32_t(index) >= values->ulCount)
        {
            const uint32_t count = uint32_t(index) + 1;
            int32_t* grown = static_cast<int32_t*>(SND_fn_pvReAllocSnd(values->plValues, count * 4));
            for (uint32_t i = values->ulCount; i < count; ++i)
                grown[i] = 0;
            values->plValues = grown;
            values->ulCount = count;
        }
        values->plValues[index] = int32_t(value);
    }
    // Forwarded whether or not a table took the value.
    SND_M_ToolDo(SetMultiTrackChannelVolume(value, word1, word2, uint32_t(index), channelId));
}

// A count of 0 makes SetMultiTrackChannelVolume grow the table at the first value it stores.
void InitChannelEntry(SndChannelValues* values)
{
    if (values)
        *values = {nullptr, 0};
}

// Frees the values but not the entry itself, which ends up empty as after InitChannelEntry and can
// be filled again.
void FreeChannelEntry(SndChannelValues* values)
{
    if (!values)
        return;
    SND_fn_vFreeSnd(values->plValues);
    *values = {nullptr, 0};
}

// Searches from the front, so the first of two entries with the same id wins. The pointer leads
// into the settings list itself and is good only as long as that list stays in place; with no list
// the answer is null.
SndChannelValues* FindChannelValues(uint32_t channelId)
{
    SndChannelIdList* list = GetSettingsChannelIdList();
    for (uint32_t i = 0; list && i < list->ulCount; ++i)
        if (list->pEntries[i].ulChannelId == channelId)
            return &list->pEntries[i].stValues;
    return nullptr;
}

// Without a manager the answer is 1, unlike AcceptProjectTool, which gives 0 then.
int32_t ApplyProjectSettingsTool()
{
    SND_M_ToolCall(1, ApplyProjectSettings());
}

void ReleaseProjectSettingsTool()
{
    SND_M_ToolDo(ReleaseProjectSettings());
}

namespace
{
// One row per leaf type; they differ only in the line they record.
template <int kLine> struct LeafRow
{
    static void Pause(int32_t voice) { Do([=](SndManager* m) { m->Pause(voice); }); }
    static void Resume(int32_t voice) { Do([=](SndManager* m) { m->Resume(voice); }); }
    // The third argument is there for the table's signature and is not used.
    static int32_t Update(int32_t voice, const SndPar* par, uint32_t)
    {
        return Call(0, [=](SndManager* m) { return m->Update(voice, par); });
    }
    static void Stop(int32_t voice) { Do([=](SndManager* m) { m->Stop(voice); }); }
    static SndReal GetPosition(int32_t voice)
    {
        return Call(SND_C_UnknownTime, [=](SndManager* m) { return m->GetPosition(voice); });
    }
    static int32_t IsAlive(int32_t voice)
    {
        return Call(0, [=](SndManager* m) { return m->IsAlive(voice); });
    }

    // The same steps as SND_M_ToolCall in function form, because the line to record is a template
    // argument here. The result is copied before the lock goes.
    template <class R, class F> static R Call(R none, F f)
    {
        SndManager* manager = g_pManager;
        if (!manager || !EnterCriticalSectionTool_())
            return none;
        MouchardThreadTool(__FILE__, kLine);
        const R result = f(manager);
        QuitCriticalSectionTool();
        return result;
    }
    template <class F> static void Do(F f)
    {
        // The comma gives the lambda an int to return, so a call without a result can share Call;
        // the 0 is dropped.
        Call(0, [&](SndManager* m) { return f(m), 0; });
    }

    // Static storage lets GetToolResourceTypeRow hand out the row's address for good. The order of
    // the functions has to match the fields of the row type.
    static constexpr SND_tdstResourceTypeRow kRow = {Pause, Resume, Update, Stop, GetPosition, IsAlive};
};
} // namespace

// Each case has to stay on a source line of its own: __LINE__ picks the template instance, so two
// cases on one line would share a row and record the same line. Other types have no row and give
// null.
const SND_tdstResourceTypeRow* GetToolResourceTypeRow(uint32_t type)
{
    switch (type)
    {
    case 1:
        return &LeafRow<__LINE__>::kRow;
    case 13:
        return &LeafRow<__LINE__>::kRow;
    case 15:
        return &LeafRow<__LINE__>::kRow;
    default:
        return nullptr;
    }
}

int32_t GetResourceVoiceCost(void*)
{
    return 1;
}

int32_t GetMultiTrackLoadSize(void*)
{
    return 1;
}

namespace
{
// The type is read as the second 32-bit word whatever the record's class, so a record passed here
// has to keep it there. A null resource gives 0, which sends the questions below to their unknown
// answer.
uint32_t TypeOf(const void* resource)
{
    return resource ? static_cast<const uint32_t*>(resource)[1] : 0;
}


// The MultiTrack's record with the track table it owns.
struct MultiTrackRecord
{
    // Has to stay first: the pointer handed out is to the whole record, and the functions below
    // cast it straight to SndToolResource.
    SndToolResource stTool;
    SndTrackInfo astTracks[8];
};

// Takes the tool lock for a question that needs no manager.
template <class F> auto Locked(F f) -> decltype(f())
{
    // Unlike the manager calls, the question is answered even when the lock is refused; the flag
    // keeps a lock that was not taken from being released.
    const bool locked = EnterCriticalSectionTool_() != 0;
    if (locked)
        MouchardThreadTool(__FILE__, __LINE__);
    const auto result = f();
    if (locked)
        QuitCriticalSectionTool();
    return result;
}
} // namespace

SndReal GetResourceDuration(void* resource)
{
    return Locked([&] {
        const DS3DResource* r = static_cast<const DS3DResource*>(resource);
        // The type test comes first, so a null resource or one of another type is not read as a
        // sample; the rate test prevents a division by zero.
        if (TypeOf(resource) != TYPE_SAMPLE || r->m_ulFrameRate == 0)
            return SND_C_UnknownTime;
        // Seconds in 16.16: 66150 frames at 44100 give 98304, which is 1.5 s. The frames are
        // widened first because the shift would overflow 32 bits from 65536 frames on.
        return SndReal((uint64_t(r->m_ulTotalFrames) << 16) / r->m_ulFrameRate);
    });
}

uint16_t GetResourceChannels(void* resource)
{
    return Locked([&] {
        return TypeOf(resource) == TYPE_SAMPLE ? static_cast<const DS3DResource*>(resource)->m_uwChannels
                                               : uint16_t(0);
    });
}

int32_t IsResourceLooped(void* resource)
{
    return Locked([&] {
        return TypeOf(resource) == TYPE_SAMPLE && static_cast<const DS3DResource*>(resource)->m_bLoop ? 1 : 0;
    });
}

uint32_t GetResourceSize(void* resource)
{
    return Locked([&] {
        return TypeOf(resource) == TYPE_SAMPLE ? static_cast<const DS3DResource*>(resource)->m_ulTotalBytes : 0u;
    });
}

uint16_t GetMaxMultiTrackChannel(void* resource)
{
    return Locked([&] {
        uint16_t most = 0;
        if (TypeOf(resource) != TYPE_MULTITRACK)
            return most;
        const SndToolResource* r = static_cast<const SndToolResource*>(resource);
        // The loop also stops at 8, the size of the track table, because DescribeMultiTrack keeps
        // the descriptor's count even when it is larger.
        for (uint32_t i = 0; r->m_pTracks && i < r->m_ulTrackCount && i < 8; ++i)
            most = r->m_pTracks[i].uwChannels > most ? r->m_pTracks[i].uwChannels : most;
        return most;
    });
}

// Empties the record without freeing it. With the type at 0, the questions above no longer
// recognise it and give their unknown answer.
void UnloadSampleTool(void* resource)
{
    switch (TypeOf(resource))
    {
    case TYPE_SAMPLE:
        // Done while the record is still whole, since the renderer is given the record itself.
        if (RDSound3D* r = GetCurrentRDSound3D())
            r->UnloadDS3DResource(resource, nullptr);
        static_cast<DS3DResource*>(resource)->m_pLoaded = nullptr;
        static_cast<DS3DResource*>(resource)->m_ulType = 0;
        break;
    case TYPE_MULTITRACK:
    {
        SndToolResource* t = static_cast<SndToolResource*>(resource);
        // Only the pointer is dropped; tracks set up by DescribeMultiTrack lie inside its record
        // and need no delete of their own.
        t->m_pTracks = nullptr;
        t->m_ulTrackCount = 0;
        t->m_ulType = 0;
        break;
    }
    case TYPE_SILENCE:
        static_cast<SndToolResource*>(resource)->m_ulType = 0;
        break;
    default:
        break;
    }
}

int32_t CreateResourceLoaderTool(const void* descriptor, void* resource, void* data)
{
    RDSound3D* r = GetCurrentRDSound3D();
    return r ? r->CreateResourceLoader(const_cast<void*>(descriptor), resource, data) : -1;
}

// Answers 1 when there is no renderer, where creating a loader answers -1.
int32_t PollResourceLoaderTool(int32_t loader)
{
    RDSound3D* r = GetCurrentRDSound3D();
    return r ? r->PollResourceLoader(loader) : 1;
}

// Builds a MultiTrackRecord from the descriptor's words and the track table in the bank data. The
// answer is null when the table does not fit in the bank, when a resource that is not streamed
// comes without a block, or when memory is short. The caller owns the record.
void* DescribeMultiTrack(const void* descriptor, const SndDataView& bankData, const void* block)
{
    const uint32_t count = SND_fn_ulDescriptorWord(descriptor, 32), table = SND_fn_ulDescriptorWord(descriptor, 12);
    // The record has room for 8 tracks, so a count of 10 copies only the first 8.
    const uint32_t kept = count < 8 ? count : 8;
    // Tested before the allocation, so a bad table offset leaves nothing to undo; the size is
    // worked out in 64 bits.
    if (!bankData.Holds(table, uint64_t(kept) * sizeof(SndTrackInfo)))
        return nullptr;
    const uint32_t streamed = SND_fn_ulDescriptorWord(descriptor, 44);
    if (!streamed && !block)
        return nullptr;
    MultiTrackRecord* m = new (std::nothrow) MultiTrackRecord{};
    if (!m)
        return nullptr;
    SndToolResource& t = m->stTool;
    t.m_ulId = SND_fn_ulDescriptorWord(descriptor, 0);
    t.m_ulType = TYPE_MULTITRACK;
    t.m_rVolume = SndReal(SND_fn_ulDescriptorWord(descriptor, 20));
    t.m_ulChannelKey = SND_fn_ulDescriptorWord(descriptor, 24);
    // The full count is kept, not the number copied, so CreateToolVoice turns down a resource with
    // more than 8 tracks.
    t.m_ulTrackCount = count;
    t.m_bLoop = SND_fn_ulDescriptorWord(descriptor, 36);
    std::memcpy(m->astTracks, bankData.pData + table, kept * sizeof(SndTrackInfo));
    // Points into the same allocation, so a plain copy of the record would still refer to the
    // tracks of the first one.
    t.m_pTracks = m->astTracks;
    t.m_uwChannels = 2;
    // The first track's rate stands for the whole resource; with no tracks it is 0.
    t.m_ulRate = kept ? m->astTracks[0].ulRate : 0;
    SndSourceDesc& d = t.m_stSource;
    d.ulStreamed = streamed ? 1 : 0;
    d.lStreamBuffer = int32_t(SND_fn_ulDescriptorWord(descriptor, 28));
    d.ulDataSize = SND_fn_ulDescriptorWord(descriptor, 96);
    d.ulFrames = SND_fn_ulDescriptorWord(descriptor, 100);
    if (streamed)
    {
        // The copy takes 37 bytes whatever they hold, so the zero set behind them guarantees that
        // the name ends.
        std::memcpy(d.szFileName, static_cast<const uint8_t*>(descriptor) + 48, 37);
        d.szFileName[37] = 0;
        d.ulFileOffset = SND_fn_ulDescriptorWord(descriptor, 88);
    }
    else
        d.SetData(static_cast<const uint8_t*>(block));
    return m;
}

// Fills only the id, the type and the duration, which SilenceVoice later turns into frames; the
// other fields keep their initial values. Null when memory is short.
void* DescribeSilence(const void* descriptor)
{
    SndToolResource* t = new (std::nothrow) SndToolResource{};
    if (!t)
        return nullptr;
    t->m_ulId = SND_fn_ulDescriptorWord(descriptor, 0);
    t->m_ulType = TYPE_SILENCE;
    t->m_rDuration = SndReal(SND_fn_ulDescriptorWord(descriptor, 24));
    return t;
}

// Bits are added to what flags already holds, so the caller has to initialise it: 1 for a sample
// streamed through software, 2 for one streamed otherwise, 4 for one not streamed. A MultiTrack
// gives 1 or 4, and other types change nothing.
void GetToolResourceFlags(void* resource, uint32_t* flags)
{
    if (!flags)
        return;
    switch (TypeOf(resource))
    {
    case TYPE_SAMPLE:
    {
        const DS3DResource* r = static_cast<const DS3DResource*>(resource);
        *flags |= r->m_bStreamed ? (r->m_bSoftware ? 1u : 2u) : 4u;
        break;
    }
    case TYPE_MULTITRACK:
        *flags |= static_cast<const SndToolResource*>(resource)->m_stSource.ulStreamed ? 1u : 4u;
        break;
    default:
        break;
    }
}

SndReal GetMultiTrackDuration(void* resource)
{
    const SndToolResource* t = static_cast<const SndToolResource*>(resource);
    // The order matters: type, then table, then count, because track 0 is read last and has to
    // exist by then.
    if (TypeOf(resource) != TYPE_MULTITRACK || !t->m_pTracks || t->m_ulTrackCount == 0 || t->m_pTracks[0].ulRate == 0)
        return SND_C_UnknownTime;
    // Frames are counted at the first track's rate: 88200 at 44100 give 131072, or 2 s.
    return SndReal((uint64_t(t->m_stSource.ulFrames) << 16) / t->m_pTracks[0].ulRate);
}

SndReal GetSilenceDuration(void* resource)
{
    return TypeOf(resource) == TYPE_SILENCE ? static_cast<const SndToolResource*>(resource)->m_rDuration
                                            : SND_C_UnknownTime;
}

void FreeToolRecord(void* resource)
{
    switch (TypeOf(resource))
    {
    case TYPE_MULTITRACK:
        delete static_cast<MultiTrackRecord*>(resource);
        break;
    default:
        delete static_cast<SndToolResource*>(resource);
        break;
    }
}
