// The sound manager, the hub of the tool architecture (ToolArch): plays
// every leaf resource as a voice, mixed in software into one stream for the
// renderer, or on the renderer's DirectSound buffers within the voice limit
// of its priority list; owns the deferred callbacks.
#include "sndmanager.h"

#include <mutex>
#include <new>

#include "MixerNode.h"
#include "PlayControl.h"
#include "RDSound3D.h"
#include "Resampler.h"
#include "ToolSample.h"
#include "VoicePriorityList.h"
#include "sndwin.h"
#include "sndthrd.h"
#include "PCStaticInit.h"

namespace
{
// Tells Drop() which type pVoice has and so how to release it.
enum : uint32_t
{
    kOneShot = 0,
    kLooped = 1,
    kTransition = 2,
};

// One played resource; its address is the handle given out. A software voice uses pVoice and,
// while bConnected is set, lMixerKey. A hardware voice uses pVirtual instead, its place in the
// manager's priority list.
struct ManagerVoice
{
    uint32_t ulClass = kOneShot;
    uint32_t bSoftware = 1;
    uint32_t bConnected = 0;
    uint32_t bPaused = 0;
    void* pResource = nullptr;
    Voice* pVoice = nullptr;
    int32_t lMixerKey = -1;
    VirtualVoice* pVirtual = SND_C_NoVirtualVoice;
    ManagerVoice* pNext = nullptr;
    ManagerVoice* pPrevious = nullptr;
};

// DirectSound plays go through the resource's own instance list when it has
// one, so that a resource never sounds more often than its limit allows.
struct HardwarePlay
{
    // One of the two is used: pInstance when the resource has its own instance list, lDirect
    // otherwise. The other functions choose by whether pInstance is null.
    int32_t lDirect = -1;
    VirtualVoice* pInstance = nullptr;
};

// The handle is the record's address, so addresses must fit in 32 bits. Going through uint32_t
// keeps one such as 0x90000000, negative as a handle, from being sign-extended.
HardwarePlay* PlayOf(int32_t handle)
{
    return reinterpret_cast<HardwarePlay*>(uintptr_t(uint32_t(handle)));
}

int32_t HandleOf(const void* p)
{
    return int32_t(uint32_t(reinterpret_cast<uintptr_t>(p)));
}

// Called by the manager's priority list once it grants a real voice. A resource with an instance
// list passes a second such list here, which applies the resource's own limits. Returns -1 when no
// play was made, and then no record is left behind.
int32_t HwPlay(void* resource, const SndPar* par, int32_t priority)
{
    DS3DResource* r = static_cast<DS3DResource*>(resource);
    HardwarePlay* play = new HardwarePlay;
    if (r->m_pInstances)
    {
        play->pInstance = AddVirtualVoice(r->m_pInstances, r, par, uint32_t(priority));
        if (play->pInstance == SND_C_NoVirtualVoice || !play->pInstance)
        {
            delete play;
            return -1;
        }
        EvaluateVoiceList(r->m_pInstances);
    }
    else if ((play->lDirect = PlayDS3DVoice(resource, par, priority)) == -1)
    {
        delete play;
        return -1;
    }
    return HandleOf(play);
}

// A result of 0 has freed the record, and the handle is void from then on. HwAlive does the same.
int32_t HwUpdate(int32_t h, const SndPar* par)
{
    HardwarePlay* p = PlayOf(h);
    const int32_t alive = p->pInstance ? UpdateVirtualVoice(p->pInstance, par) : UpdateDS3DVoice(p->lDirect, par);
    if (!alive)
        delete p;
    return alive;
}

void HwPause(int32_t h)
{
    HardwarePlay* p = PlayOf(h);
    p->pInstance ? PauseVirtualVoice(p->pInstance) : PauseDS3DVoice(p->lDirect);
}

int32_t HwResume(int32_t h)
{
    HardwarePlay* p = PlayOf(h);
    return p->pInstance ? ResumeVirtualVoice(p->pInstance) : ResumeDS3DVoice(p->lDirect);
}

// Frees the record, so the handle must not be used afterwards.
void HwStop(int32_t h)
{
    HardwarePlay* p = PlayOf(h);
    p->pInstance ? StopVirtualVoice(p->pInstance) : StopDS3DVoice(p->lDirect);
    delete p;
}

SndReal HwPosition(int32_t h)
{
    HardwarePlay* p = PlayOf(h);
    return p->pInstance ? GetVirtualVoicePosition(p->pInstance) : GetDS3DVoicePosition(p->lDirect);
}

int32_t HwAlive(int32_t h)
{
    HardwarePlay* p = PlayOf(h);
    const int32_t alive = p->pInstance ? IsVirtualVoiceAlive(p->pInstance) : IsDS3DVoiceAlive(p->lDirect);
    if (!alive)
        delete p;
    return alive;
}

// Without the last entry every voice falls in group 0, so the first limit given to the list is the
// one that applies to them all.
const VoiceOps kHardwareOps = {&HwPlay, &HwUpdate, &HwPause, &HwResume, &HwStop, &HwPosition, &HwAlive, nullptr};

// Module state.
RDSound3D* g_pRenderer = nullptr;
uint32_t g_ulParameterMode = 0;
uint32_t g_ulRendererMode = 1;
uint32_t g_ulOutputMode = 1;
// Set at the first 3D sound played without a microphone, so that the warning appears once.
uint32_t g_bWarned3D = 0;

// A callback waiting its turn, in a singly linked queue run from head to tail.
struct Deferred
{
    SND_tdfnThemeCallback pfn;
    void* pArgument;
    Deferred* pNext;
};
// Producers and the consumer are kept apart by the two engine locks; the
// mutex only guards the links, never a callback.
std::mutex g_DeferredLinks;

// Callbacks still queued when the process ends are freed, not run.
struct DeferredQueue
{
    Deferred* pHead = nullptr;
    Deferred* pTail = nullptr;

    DeferredQueue() = default;
    ~DeferredQueue()
    {
        std::lock_guard<std::mutex> guard(g_DeferredLinks);
        while (Deferred* d = pHead)
        {
            pHead = d->pNext;
            delete d;
        }
        pTail = nullptr;
    }
    DeferredQueue(const DeferredQueue&) = delete;
    DeferredQueue& operator=(const DeferredQueue&) = delete;
};

DeferredQueue& Queue()
{
    return PCStaticObject<DeferredQueue, PCStatic_SoundDeferredCallbacks, true>::Get();
}

class SndToolManager;
SndToolManager* g_pManager = nullptr;

// The software voices' record, whether software mixing is asked, and whether
// the resource loops.
SndToolResource* ToolView(void* resource, uint32_t* software, uint32_t* loops)
{
    // Resource records begin with two words that are read here without knowing their type: the id,
    // then the type.
    const uint32_t type = resource ? static_cast<const uint32_t*>(resource)[1] : 0;
    *software = 1;
    *loops = 0;
    switch (type)
    {
    case TYPE_SAMPLE:
    {
        // A streamed sample is mixed in software even if it does not ask for it.
        SndSampleResource* s = static_cast<SndSampleResource*>(resource);
        *software = s->stRenderer.m_bSoftware || s->stRenderer.m_bStreamed ? 1 : 0;
        *loops = s->stRenderer.m_bLoop ? 1 : 0;
        return &s->stTool;
    }
    case TYPE_MULTITRACK:
    case TYPE_SILENCE:
    {
        // A silence never reports a loop, whatever its record says.
        SndToolResource* t = static_cast<SndToolResource*>(resource);
        *loops = type == TYPE_MULTITRACK && t->m_bLoop ? 1 : 0;
        return t;
    }
    // Null tells the callers that this cannot be played as a tool voice.
    default:
        return nullptr;
    }
}

void ReportHardwareTheme(void* resource, const char* before)
{
    // The id carries the group in its upper half: 0x00030012 is reported as resource 18 of group
    // 3.
    const uint32_t id = static_cast<const uint32_t*>(resource)[0];
    SND_fn_vDisplayError(32, SND_fn_szTraceSnd("Theme only support resource part using tool software mixing, hardware "
                                               "resources are not supported.%s(resource %d from the group %d)",
                                               before, int(id & 0xFFFF), int(id >> 16)));
}

// Joins the public manager interface to the priority list of hardware voices. Software voices run
// from the mixer through the resampler into one renderer input; hardware voices are granted by the
// inherited list through kHardwareOps. Both kinds have a ManagerVoice record in this class's own
// list.
class SndToolManager : public SndManager, public VoicePriorityList
{
public:
    // Voices go first, since dropping them needs the mixer and the hardware ops. The renderer's
    // input is detached before the graph behind it is deleted, and the renderer is shut down after
    // that.
    ~SndToolManager() override
    {
        while (m_pHead)
            Drop(m_pHead);
        if (g_pRenderer && m_lRendererInput >= 0)
            g_pRenderer->DetachInput(m_lRendererInput);
        DestroyGraph();
        ShutdownRDSound3D(&g_pRenderer);
        SND_fn_vSetToolVoiceRenderer(nullptr, 0);
        FreeVoiceListGroups(this);
        g_pManager = nullptr;
    }

    int32_t Init(const SndFormat* format, void* initRecord)
    {
        if (!g_pRenderer && CreateRDSound3D(&g_pRenderer, format, initRecord) != 0)
            return -1;
        uint32_t voices = uint32_t(g_pRenderer->GetVoiceCount());
        if (voices == 0)
            SND_fn_vDisplayErrorEx(8, "Number of voices is set to \"0\" in your .ini file!", 1);
        // One group whose limit is the full voice count, so only the total counts until project
        // settings bring their own limits. With 0 voices the setup continues, but hardware voices
        // with a cost find no room.
        if (!ConfigureVoiceList(this, &kHardwareOps, voices, &voices, 1))
            return Fail();
        m_ulOutputRate = format->ulRate;
        g_pRenderer->GetFormat(&m_stOutput);
        if (CreateResampler(&m_pResampler, &m_stOutput) != 0 || CreateMixer(&m_pMixer, &m_stOutput) != 0)
            return Fail();
        m_lRendererInput = g_pRenderer->AttachInput(m_pResampler);
        // The chain is mixer, resampler, renderer input; failing at any link takes everything down
        // again.
        if (m_lRendererInput == -1 || m_pResampler->Connect(m_pMixer) == -1)
            return Fail();
        TakeOutputType();
        return 0;
    }

    int32_t SetOutputMode(uint32_t mode) override
    {
        // The mode is noted even when there is no renderer or it refuses the change.
        g_ulOutputMode = mode;
        if (!g_pRenderer || !g_pRenderer->SetOutputType(mode))
            return 0;
        return TakeOutputType();
    }

    // Returns the record's address as handle, or -1. The record is linked before its voice exists,
    // so a failure after Make() ends in Drop(), which copes with a half-built record.
    int32_t PlayVoice(void* resource, const SndPar* par, int32_t priority) override
    {
        uint32_t software = 1, loops = 0;
        SndToolResource* tool = ToolView(resource, &software, &loops);
        if (!tool || !par)
            return -1;
        ManagerVoice* m = Make(loops ? kLooped : kOneShot, software, resource);
        if (!m)
            return -1;
        if (!(par->ulFlags & SND_C_ParFlag2D) && GetMicrophoneCount() == 0 && !g_bWarned3D)
        {
            g_bWarned3D = 1;
            SND_fn_vDisplayError(8, "You are playing a 3D sound and there is no micro");
        }
        bool ok;
        if (software)
        {
            if (loops)
            {
                LoopVoice* v = nullptr;
                ok = CreateLoopVoice(&v, &tool->m_stSource, &m_stOutput, tool, par) == 0;
                m->pVoice = v;
            }
            else
            {
                ToolVoice* v = nullptr;
                ok = CreateToolVoice(&v, &tool->m_stSource, &m_stOutput, tool, par) == 0;
                m->pVoice = v;
            }
            ok = ok && Attach(m);
        }
        else
        {
            // The handle is given out even if the voice is only virtual for now, so a loop may
            // stay silent until a real voice is free.
            m->pVirtual = AddVirtualVoice(this, resource, par, uint32_t(priority));
            ok = m->pVirtual && m->pVirtual != SND_C_NoVirtualVoice;
        }
        if (!ok)
        {
            Drop(m);
            return -1;
        }
        return HandleOf(m);
    }

    void PauseVoice(int32_t voice)
    {
        if (ManagerVoice* m = Of(voice))
        {
            if (!m->bSoftware)
                PauseVirtualVoice(m->pVirtual);
            else if (m->pVoice)
                m->pVoice->Pause();
            m->bPaused = 1;
        }
    }

    void ResumeVoice(int32_t voice)
    {
        if (ManagerVoice* m = Of(voice))
        {
            if (!m->bSoftware)
                ResumeVirtualVoice(m->pVirtual);
            else if (m->pVoice)
                m->pVoice->Resume();
            m->bPaused = 0;
        }
    }

    void StopVoice(int32_t voice)
    {
        if (ManagerVoice* m = Of(voice))
        {
            if (!m->bSoftware)
            {
                StopVirtualVoice(m->pVirtual);
                // StopVirtualVoice has freed the virtual voice; without this Drop() would stop it
                // a second time.
                m->pVirtual = SND_C_NoVirtualVoice;
            }
            Drop(m);
        }
    }

    // A result of 0 has freed the record, so the caller must forget the handle.
    int32_t IsVoiceAlive(int32_t voice)
    {
        ManagerVoice* m = Of(voice);
        if (!m)
            return 0;
        if (!m->bSoftware)
        {
            if (IsVirtualVoiceAlive(m->pVirtual))
                return 1;
            // The query that returned 0 has already freed the virtual voice.
            m->pVirtual = SND_C_NoVirtualVoice;
        }
        else if (m->bConnected && m->pVoice && !m->pVoice->IsFinished())
            return 1;
        Drop(m);
        return 0;
    }

    int32_t UpdateVoice(int32_t voice, const SndPar* par)
    {
        ManagerVoice* m = Of(voice);
        if (!m)
            return 0;
        if (!m->bSoftware)
        {
            if (UpdateVirtualVoice(m->pVirtual, par))
                return 1;
            m->pVirtual = SND_C_NoVirtualVoice;
            Drop(m);
            return 0;
        }
        // This may free the record, so m is used below only after a non-zero answer, which also
        // ensures that pVoice is set.
        if (!IsVoiceAlive(voice))
            return 0;
        m->pVoice->SetParams(par);
        return 1;
    }

    SndReal GetVoicePosition(int32_t voice)
    {
        ManagerVoice* m = Of(voice);
        if (!m)
            return SND_C_UnknownTime;
        if (!m->bSoftware)
            return GetVirtualVoicePosition(m->pVirtual);
        return m->pVoice ? m->pVoice->GetTime() : SND_C_UnknownTime;
    }

    void Pause(int32_t voice) override { PauseVoice(voice); }
    void Resume(int32_t voice) override { ResumeVoice(voice); }
    void Stop(int32_t voice) override { StopVoice(voice); }
    int32_t IsAlive(int32_t voice) override { return IsVoiceAlive(voice); }
    int32_t Update(int32_t voice, const SndPar* par) override { return UpdateVoice(voice, par); }
    SndReal GetPosition(int32_t voice) override { return GetVoicePosition(voice); }

    void Synchro() override
    {
        // Updates only reorder the list; here waiting voices get their chance and outranked ones
        // are stopped.
        EvaluateVoiceList(this);
        if (g_pRenderer)
            g_pRenderer->Update();
    }

    // Both resources must be mixed in software, as one ThemeVoice carries the whole sequence. They
    // are checked before a record is made, so these refusals have nothing to undo. The loop flags
    // are not used.
    int32_t PlayTransition(void* resource, void* next, const SndPar* par, int32_t, void* player) override
    {
        uint32_t software = 1, loops = 0;
        SndToolResource* tool = ToolView(resource, &software, &loops);
        if (tool && !software)
        {
            ReportHardwareTheme(resource, "");
            return -1;
        }
        SndToolResource* nextTool = next ? ToolView(next, &software, &loops) : nullptr;
        if (nextTool && !software)
        {
            ReportHardwareTheme(next, " ");
            return -1;
        }
        if (!tool || !par)
            return -1;
        ManagerVoice* m = Make(kTransition, 1, resource);
        if (!m)
            return -1;
        ThemeVoice* v = nullptr;
        const bool ok = CreateThemeVoice(&v, &m_stOutput, tool, nextTool, par) == 0;
        m->pVoice = v;
        // The player is set before the voice is connected to the mixer, and neither step is taken
        // when creation failed.
        if (!ok || (v->SetPlayer(player), !Attach(m)))
        {
            Drop(m);
            return -1;
        }
        return HandleOf(m);
    }

    int32_t UpdateTransition(int32_t voice, const SndPar* par) override { return UpdateVoice(voice, par); }
    SndReal GetTransitionPosition(int32_t voice) override { return GetVoicePosition(voice); }

    // The handle must come from PlayTransition, because the voice is cast to ThemeVoice without a
    // check.
    int32_t SetNextTransition(int32_t voice, void* next) override
    {
        ManagerVoice* m = Of(voice);
        if (!m || !m->pVoice)
            return SND_C_UnknownTime;
        uint32_t software = 1, loops = 0;
        SndToolResource* tool = ToolView(next, &software, &loops);
        if (tool && !software)
        {
            ReportHardwareTheme(next, " ");
            return 0;
        }
        // Without a resource the voice learns that nothing follows.
        return static_cast<ThemeVoice*>(m->pVoice)->QueueNext(tool);
    }

    // Stopping drops the voice's queued callbacks with it.
    void StopTransition(int32_t voice) override { StopVoice(voice); }
    void PauseTransition(int32_t voice) override { PauseVoice(voice); }
    void ResumeTransition(int32_t voice) override { ResumeVoice(voice); }

    void SetMultiTrackChannelParam(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) override
    {
        BroadcastMultiTrack(a, b, c, d, e);
    }
    void SetMultiTrackChannelVolume(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) override
    {
        BroadcastMultiTrackVolume(a, b, c, d, e);
    }
    // Every software voice hears a MultiTrack channel's value: as a level,
    // or as a fade (the value was stored in the channel list first).
    void BroadcastMultiTrack(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e)
    {
        for (ManagerVoice* m = m_pHead; m; m = m->pNext)
            if (m->bSoftware && m->pVoice)
                m->pVoice->SetTrackLevel(SndReal(a), SndReal(b), c, d, e);
    }
    void BroadcastMultiTrackVolume(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e)
    {
        for (ManagerVoice* m = m_pHead; m; m = m->pNext)
            if (m->bSoftware && m->pVoice)
                m->pVoice->FadeTrack(SndReal(a), SndReal(b), c, d, e);
    }

    int32_t ApplyProjectSettings() override
    {
        if (!g_pRenderer)
            return 0;
        // Room for eight group limits, and the count reported is cut to the range 0 to 8.
        int32_t limits[8] = {}, count = 0;
        g_pRenderer->GetVoiceLimits(limits, &count);
        const int32_t total = g_pRenderer->GetVoiceCount();
        if (total == 0)
            SND_fn_vDisplayErrorEx(8, "Number of voices is set to \"0\" in your .ini file!", 1);
        uint32_t groups[8];
        count = count < 0 ? 0 : count > 8 ? 8 : count;
        // A negative limit becomes 0; converted as it stands, -1 would turn into 4294967295 and
        // lift the limit.
        for (int32_t i = 0; i < count; ++i)
            groups[i] = uint32_t(limits[i] < 0 ? 0 : limits[i]);
        // The list refuses new limits while hardware voices are still in it and then keeps the old
        // ones.
        ReconfigureVoiceList(this, uint32_t(total < 0 ? 0 : total), groups, uint32_t(count));
        // The tool voices must be running before the renderer hears of the project; if they cannot
        // start, it is not told.
        if (!SND_fn_bStartToolVoices())
            return 0;
        return g_pRenderer->ProjectLoaded() == 1 ? 1 : 0;
    }

    // Undoes ApplyProjectSettings in reverse order.
    void ReleaseProjectSettings() override
    {
        if (g_pRenderer)
            g_pRenderer->ProjectUnloaded();
        SND_fn_vStopToolVoices();
    }

    void SetDefaultDistances(const SndRollOff* rollOff) override
    {
        if (g_pRenderer)
            g_pRenderer->SetDefaultDistances(rollOff);
    }
    void SetListenerDoppler(SndReal factor) override
    {
        if (g_pRenderer)
            g_pRenderer->SetListenerDoppler(factor);
    }
    void ActivateListener(const SndMicrophoneParams* params) override
    {
        if (g_pRenderer)
            g_pRenderer->ActivateListener(params);
    }
    void SetListener(const SndMicrophoneParams* params) override
    {
        if (g_pRenderer)
            g_pRenderer->SetListener(params);
    }
    void DeactivateListener() override
    {
        if (g_pRenderer)
            g_pRenderer->DeactivateListener();
    }
    void SetReverb(int32_t effect) override
    {
        if (!g_pRenderer)
            SND_fn_vDisplayError(8, "Cannot set effect until Renderer has been initialized.");
        else
            g_pRenderer->SetReverb(effect);
    }
    int32_t AcceptProject(void* project) override { return g_pRenderer ? g_pRenderer->AcceptProject(project) : 0; }

    ToolNode* Output() const { return m_pResampler; }
    uint32_t VoiceCount() const { return m_ulVoices; }

private:
    // Undoes a partial Init. Resetting the input key keeps the destructor, which CreateSndManager
    // runs next, from detaching it again.
    int32_t Fail()
    {
        if (g_pRenderer && m_lRendererInput >= 0)
            g_pRenderer->DetachInput(m_lRendererInput);
        m_lRendererInput = -1;
        DestroyGraph();
        ShutdownRDSound3D(&g_pRenderer);
        return -1;
    }

    // The resampler goes before the mixer connected to it. The cleared pointers allow a second
    // call.
    void DestroyGraph()
    {
        delete m_pResampler;
        m_pResampler = nullptr;
        delete m_pMixer;
        m_pMixer = nullptr;
    }

    // Reads back what the renderer settled on, which may not be the mode asked for. Type 3 gives
    // parameter mode 2 and renderer mode 3, any other type 0 and 1; only types 1 and 3 are
    // reported as success.
    int32_t TakeOutputType()
    {
        const uint32_t type = g_pRenderer->GetOutputType();
        g_ulParameterMode = type == 3 ? 2 : 0;
        g_ulRendererMode = type == 3 ? 3 : 1;
        SND_fn_vSetToolVoiceRenderer(g_pRenderer, g_ulParameterMode);
        return type == 1 || type == 3 ? 1 : 0;
    }

    // The record is in the list as soon as this returns, so a caller that cannot complete it must
    // pass it to Drop().
    ManagerVoice* Make(uint32_t kind, uint32_t software, void* resource)
    {
        ManagerVoice* m = new (std::nothrow) ManagerVoice;
        if (!m)
        {
            SND_fn_vDisplayError(10, "Out of Memory!");
            return nullptr;
        }
        m->ulClass = kind;
        m->bSoftware = software;
        m->pResource = resource;
        m->pPrevious = m_pTail;
        (m_pTail ? m_pTail->pNext : m_pHead) = m;
        m_pTail = m;
        ++m_ulVoices;
        return m;
    }

    // Needs a created voice in pVoice.
    bool Attach(ManagerVoice* m)
    {
        m->lMixerKey = m_pMixer->Connect(m->pVoice->GetOutputNode());
        m->bConnected = m->lMixerKey != -1;
        return m->bConnected != 0;
    }

    // Disconnects and releases the voice by its class and frees the record.
    void Drop(ManagerVoice* m)
    {
        // The voice leaves the mixer first, so that the mixer no longer holds its output node when
        // it is released.
        if (m->bConnected)
            m_pMixer->Disconnect(m->lMixerKey);
        m->bConnected = 0;
        if (m->pVoice)
        {
            switch (m->ulClass)
            {
            case kLooped:
            {
                LoopVoice* v = static_cast<LoopVoice*>(m->pVoice);
                ReleaseLoopVoice(&v);
                break;
            }
            case kTransition:
            {
                ThemeVoice* v = static_cast<ThemeVoice*>(m->pVoice);
                // The player is read from the voice, so this must come before the release.
                // Callbacks still queued for that player are removed with it.
                CancelDeferredCallbacks(v->GetPlayer());
                ReleaseThemeVoice(&v);
                break;
            }
            default:
            {
                ToolVoice* v = static_cast<ToolVoice*>(m->pVoice);
                ReleaseToolVoice(&v);
                break;
            }
            }
        }
        // Reached with a live virtual voice when the manager is destroyed. The stop, update and
        // alive methods put the sentinel here first, since the voice has then been freed.
        if (!m->bSoftware && m->pVirtual && m->pVirtual != SND_C_NoVirtualVoice)
            StopVirtualVoice(m->pVirtual);
        (m->pPrevious ? m->pPrevious->pNext : m_pHead) = m->pNext;
        (m->pNext ? m->pNext->pPrevious : m_pTail) = m->pPrevious;
        --m_ulVoices;
        delete m;
    }

    // Both -1 and 0 mean no voice. Any other value is used as an address without a check, so a
    // handle must not be passed again once its voice has ended.
    static ManagerVoice* Of(int32_t handle)
    {
        return handle == -1 || handle == 0 ? nullptr : reinterpret_cast<ManagerVoice*>(uintptr_t(uint32_t(handle)));
    }

    int32_t m_lRendererInput = -1;
    MixerNode* m_pMixer = nullptr;
    Resampler* m_pResampler = nullptr;
    uint32_t m_ulOutputRate = 0;
    SndFormat m_stOutput{};
    // These two hide the members of the same name in VoicePriorityList: within this class they are
    // the ManagerVoice records, while the base's methods and the free list functions go on using
    // the VirtualVoice chain.
    ManagerVoice* m_pHead = nullptr;
    ManagerVoice* m_pTail = nullptr;
    uint32_t m_ulVoices = 0;
};
} // namespace

// On failure the result is -1 and the output pointer stays null.
int32_t CreateSndManager(SndManager** out, const SndFormat* format, void* initRecord)
{
    *out = nullptr;
    if (!initRecord || !format)
        return -1;
    SndToolManager* m = new (std::nothrow) SndToolManager;
    if (!m)
        return -1;
    // The modes return to their defaults before Init, which then sets them from the renderer's
    // output type.
    g_ulParameterMode = 0;
    g_ulRendererMode = 1;
    g_ulOutputMode = 1;
    if (m->Init(format, initRecord) != 0)
    {
        delete m;
        return -1;
    }
    // Published only after a successful Init, so GetManagerOutputNode gives null until the graph
    // is complete.
    g_pManager = m;
    *out = m;
    return 0;
}

void DestroySndManager(SndManager** manager)
{
    delete *manager;
    *manager = nullptr;
}

uint32_t GetParameterMode()
{
    return g_ulParameterMode;
}

ToolNode* GetManagerOutputNode()
{
    return g_pManager ? g_pManager->Output() : nullptr;
}

uint32_t GetManagerVoiceCount()
{
    return g_pManager ? g_pManager->VoiceCount() : 0;
}

// Appends at the tail, so callbacks run in the order they were queued.
void QueueDeferredCallback(SND_tdfnThemeCallback callback, void* argument)
{
    Deferred* d = new Deferred{callback, argument, nullptr};
    DeferredQueue& q = Queue();
    std::lock_guard<std::mutex> guard(g_DeferredLinks);
    (q.pTail ? q.pTail->pNext : q.pHead) = d;
    q.pTail = d;
}

// Runs callbacks until the queue is empty, including those that a callback adds meanwhile. If the
// engine lock is not obtained, they stay queued for a later call.
void RunDeferredCallbacks()
{
    if (!SND_fn_vEnterCriticalSectionThreadSnd_())
        return;
    SND_fn_vMouchardThreadsnd("sndmanager", 1449);
    for (;;)
    {
        Deferred* d;
        {
            // The mutex is held for taking one entry off and released before the call. A callback
            // may therefore queue or cancel others; with the mutex held, that would lock the
            // thread against itself.
            DeferredQueue& q = Queue();
            std::lock_guard<std::mutex> guard(g_DeferredLinks);
            d = q.pHead;
            if (!d)
                break;
            q.pHead = d->pNext;
            if (!q.pHead)
                q.pTail = nullptr;
        }
        // The entry is copied and freed first, so nothing of the queue is in use during the call,
        // even if the callback cancels everything with its own argument.
        const Deferred call = *d;
        delete d;
        if (call.pfn)
            call.pfn(call.pArgument);
    }
    SND_fn_vQuitCriticalSectionThreadSnd();
}

void SND_fn_vMakeDeferredCallbacks()
{
    Queue();
}

// Removes each queued callback with this argument; an owner calls it before it is deleted, so that
// none reaches it later. One already taken off by RunDeferredCallbacks is not stopped by this.
void CancelDeferredCallbacks(void* argument)
{
    DeferredQueue& q = Queue();
    std::lock_guard<std::mutex> guard(g_DeferredLinks);
    Deferred* previous = nullptr;
    for (Deferred* d = q.pHead; d;)
    {
        Deferred* next = d->pNext;
        if (d->pArgument == argument)
        {
            (previous ? previous->pNext : q.pHead) = next;
            // When the last entry goes, the tail steps back to the last one kept, or to null if
            // the queue is now empty.
            if (q.pTail == d)
                q.pTail = previous;
            delete d;
        }
        else
            previous = d;
        d = next;
    }
}

void SND_fn_vRunManagerDeferredCallbacks()
{
    RunDeferredCallbacks();
}
