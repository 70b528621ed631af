/*
 * Plays the tool graph's mixed output through a looping DirectSound buffer and owns the device,
 * the 3D listener and the reverb that go with it. CreateRDSound3D sets the format, then Start
 * opens the device, allocates a ring as large as the buffer and launches a thread that arms the
 * first timer. Each timer callback mixes one round into the ring, copies it to the buffer and arms
 * the next callback. Listener changes are deferred until Update commits them. Stop has to end the
 * timer and the thread before the ring, the mutex and the device go away.
 */
#include "RDSound3D.h"

#include <cstdio>
#include <cstring>

#include "Managers/sndmanager.h"
#include "PCStaticInit.h"
#include "WinMM.h"
#include "sndthrd.h"
#include "sndwin.h"
#include "sndxdtool.h"

namespace
{
// Shared by all renderers in the process: set by the thread before the first timer, cleared on
// stop, and read by the timer callback to decide whether to go on.
std::atomic<uint32_t> g_ulRunning{0};
RDSound3D* g_pCurrentRenderer = nullptr;
std::atomic<uint32_t> g_ulForceSoftware{0};
// Wraps the GUID so that the shared object starts out as "no virtualization" until
// SND_fn_vSet3DAlgorithm picks another.
struct Algorithm3D
{
    GUID st = DS3DALG_NO_VIRTUALIZATION;
};

GUID& Current3DAlgorithm()
{
    return PCStaticObject<Algorithm3D, PCStatic_SoundRendererId, false>::Get().st;
}

constexpr uint32_t kThreadStack = 128000;
constexpr UINT kMixPeriodMs = 10;
// 0.4 s in 16.16.
constexpr SndReal kBufferDuration = static_cast<SndReal>((400LL << 16) / 1000);

float ToFloat(SndReal v)
{
    return float(v) / 65536.0f;
}

typedef HRESULT(WINAPI* CreateFn)(LPCGUID, LPDIRECTSOUND8*, LPUNKNOWN);
} // namespace

RDSound3D::RDSound3D()
{
    m_ulOutputType = 1;
    const int32_t capacity =
        SND_fn_lGetOptionWithDefault(SND_C_DS3DSection, SND_C_DS3DCacheKey, SND_C_DS3DCacheDefault);
    m_stCache.m_ulEnabled = 1;
    // A negative option value counts as a capacity of 0.
    m_stCache.m_ulCapacity = capacity > 0 ? static_cast<uint32_t>(capacity) : 0;
}

RDSound3D::~RDSound3D()
{
    // Mixing has to end first, because the timer callback uses the device and the ring. Stop may
    // already have run; it then finds null handles and does nothing.
    Stop();
    m_stCache.Empty();
    if (m_hTimer != SND_C_NoTimer)
        SND_fn_vDestroyTimer(m_hTimer);
    m_hTimer = SND_C_NoTimer;
    ReleaseDevice();
    if (g_pCurrentRenderer == this)
        g_pCurrentRenderer = nullptr;
}

// ---------------------------------------------------------------------------
// Inputs, formats and the plain answers

int32_t RDSound3D::AttachInput(ToolNode* node)
{
    // There is a single input slot, so a second node is refused until the first is detached. The
    // node's format must equal the renderer's in kind, bits, channels and rate, as the mix is not
    // converted here.
    if (m_ulInputCount != 0 || node == nullptr)
        return -1;
    SndFormat format;
    node->GetFormat(&format);
    if (!IsFormatCompatible(&format))
        return -1;
    m_pInput = node;
    m_ulInputCount = 1;
    return 0;
}

int32_t RDSound3D::ReplaceInput(ToolNode* node, int32_t index)
{
    ToolNode* old = m_pInput;
    // With an input present, a nonzero index detaches nothing; the attach below then fails on the
    // occupied slot and the old input stays. If the new node is refused for its format, the old
    // one is put back.
    DetachInput(index);
    if (AttachInput(node) < 0)
    {
        if (old != nullptr)
            AttachInput(old);
        return 0;
    }
    return 1;
}

int32_t RDSound3D::DetachInput(int32_t index)
{
    if (index != 0 || m_ulInputCount == 0)
        return 0;
    m_pInput = nullptr;
    m_ulInputCount = 0;
    return 1;
}

int32_t RDSound3D::IsFormatCompatible(const SndFormat* format)
{
    return format != nullptr && format->ulKind == m_stFormat.ulKind && format->uwBits == m_stFormat.uwBits &&
                   format->uwChannels == m_stFormat.uwChannels && format->ulRate == m_stFormat.ulRate
               ? 1
               : 0;
}

int32_t RDSound3D::SetOutputType(uint32_t type)
{
    if (!IsOutputTypeValid(type))
        return 0;
    m_ulOutputType = type;
    return 1;
}

int32_t RDSound3D::IsOutputTypeValid(uint32_t type)
{
    return type == 1 || type == 3 ? 1 : 0;
}

uint32_t RDSound3D::GetOutputType()
{
    return m_ulOutputType;
}

// Fills one entry, so the caller's array needs room for at least one value.
void RDSound3D::GetVoiceLimits(int32_t* limits, int32_t* count)
{
    limits[0] = GetVoiceCount();
    *count = 1;
}

SndReal RDSound3D::GetLatency()
{
    if (m_fBytesPerSecond <= 0)
        return 0;
    // Bytes to 16.16 seconds: 17640 bytes at 176400 bytes per second are 0.1 s, which gives 6553.
    return static_cast<SndReal>(double(m_stPacing.m_ulLatency) / m_fBytesPerSecond * 65536.0);
}

SndReal RDSound3D::GetMaxLatency()
{
    return kBufferDuration;
}

// The nominal length. Init rounds the real buffer down to whole blocks, so it can be slightly
// shorter.
SndReal RDSound3D::GetBufferDuration()
{
    return kBufferDuration;
}

int32_t RDSound3D::GetVoiceCount()
{
    return SND_fn_lGetOptionWithDefault(SND_C_ManagerSection, SND_C_VoiceCountKey, SND_C_VoiceCountDefault);
}

// The count is kept as option text and not in the renderer; GetVoiceCount reads it back from the
// options at each call.
void RDSound3D::SetVoiceCount(int32_t n)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", n);
    SND_fn_vSetOptions(SND_C_ManagerSection, SND_C_VoiceCountKey, text);
}

int32_t RDSound3D::SetOutputFormat(const SndFormat* format)
{
    if (!SndRenderer::SetOutputFormat(format))
        return 0;
    // Start hands this rate to the pacing, so the format must be set before Start. 16 bits, 2
    // channels and 44100 Hz give 176400.
    m_fBytesPerSecond = float(format->uwBits) * float(format->uwChannels) * float(format->ulRate) / 8.0f;
    return 1;
}

int32_t RDSound3D::ProjectLoaded()
{
    return 1;
}
void RDSound3D::ProjectUnloaded() {}
int32_t RDSound3D::AcceptProject(void*)
{
    return 1;
}
int32_t RDSound3D::UnusedHook()
{
    return 0;
}

// ---------------------------------------------------------------------------
// Listener

void RDSound3D::SetDefaultDistances(const SndRollOff* rollOff)
{
    m_fMinDistance = ToFloat(rollOff->rSatDist);
    // An unknown fade start means no fade, so the maximum distance is put practically out of
    // reach.
    m_fMaxDistance = rollOff->rFadeStart == SND_C_UnknownTime ? 1e9f : ToFloat(rollOff->rFadeEnd);
}

void RDSound3D::SetListenerDoppler(SndReal factor)
{
    float f = ToFloat(factor);
    // DirectSound accepts Doppler factors from 0 to 10, so others are clamped. The change is
    // deferred and is heard after the next Update.
    f = f < 0 ? 0 : (f > 10 ? 10 : f);
    if (m_lpListener3D != nullptr)
        m_lpListener3D->SetDopplerFactor(f, DS3D_DEFERRED);
}

void RDSound3D::ActivateListener(const SndMicrophoneParams* params)
{
    if (m_lpListener3D == nullptr || m_lListenerState == 1)
        return;
    // The state has to be 1 before the call, since SetListener ignores an inactive listener.
    // Activating one that is already active leaves its parameters as they were.
    m_lListenerState = 1;
    SetListener(params);
}

void RDSound3D::SetListener(const SndMicrophoneParams* params)
{
    if (m_lpListener3D == nullptr || m_lListenerState != 1)
        return;
    DS3DLISTENER l{};
    l.dwSize = sizeof(DS3DLISTENER);
    if (params != nullptr)
    {
        m_stListenerParams = *params;
        // The z axis is negated for position, velocity, front and top alike, to pass from the
        // engine's axes to DirectSound's. A vector left out of this would mirror the scene.
        l.vPosition = {ToFloat(params->stPosition.x), ToFloat(params->stPosition.y), -ToFloat(params->stPosition.z)};
        l.vVelocity = {ToFloat(params->stVelocity.x), ToFloat(params->stVelocity.y), -ToFloat(params->stVelocity.z)};
        l.vOrientFront = {ToFloat(params->stFront.x), ToFloat(params->stFront.y), -ToFloat(params->stFront.z)};
        // The parameters carry right and front but no top, so top is derived from those two in
        // engine axes and flipped afterwards like the others.
        SndVector top;
        SND_fn_vProduitVectorSnd(&params->stRight, &params->stFront, &top);
        l.vOrientTop = {ToFloat(top.x), ToFloat(top.y), -ToFloat(top.z)};
    }
    else
    {
        // Without parameters the listener sits at the origin at rest, since l was zeroed.
        // DirectSound still needs a valid orientation, so front and top are set to two
        // perpendicular unit vectors.
        l.vOrientFront = {1, 0, 0};
        l.vOrientTop = {0, 0, 1};
    }
    l.flDistanceFactor = 1.0f;
    l.flRolloffFactor = 1.0f;
    l.flDopplerFactor = 1.0f;
    m_afNoDopplerVelocity[0] = l.vVelocity.x;
    m_afNoDopplerVelocity[1] = l.vVelocity.y;
    m_afNoDopplerVelocity[2] = l.vVelocity.z;
    m_stListener = l;
    m_lpListener3D->SetAllParameters(&l, DS3D_DEFERRED);
}

void RDSound3D::DeactivateListener()
{
    // From here SetListener is ignored until ActivateListener is called again. The device keeps
    // the last committed values.
    m_lListenerState = -1;
}

void RDSound3D::SetReverb(int32_t effect)
{
    m_stEAX.SetReverb(effect);
}

// Only a device made by the EAX runtime can carry the listener property set,
// reached through a small 3D buffer of its own.
void RDSound3D::DetectEAX()
{
    WAVEFORMATEX wf{WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
    DSBUFFERDESC dsbdsecondary{36, DSBCAPS_CTRL3D, 1024, 0, &wf, GUID_NULL};
    IKsPropertySet* listener = nullptr;
    // Each step runs only if the one before succeeded. The dummy buffers stay in members even
    // after a failure, and ReleaseDevice frees them.
    bool ok = ReportDSResult(
        m_lpDSObject8->CreateSoundBuffer(&dsbdsecondary, &m_pDummyListenerSecondaryBuffer, NULL),
        "m_lpDSObject8->CreateSoundBuffer( &dsbdsecondary, &m_pDummyListenerSecondaryBuffer, NULL )");
    ok = ok && ReportDSResult(m_pDummyListenerSecondaryBuffer->QueryInterface(IID_IDirectSound3DBuffer,
                                                                              (LPVOID*)&m_pDummy3DBuffer),
                              "m_pDummyListenerSecondaryBuffer->QueryInterface(IID_IDirectSound3DBuffer, (LPVOID "
                              "*)&m_pDummy3DBuffer)");
    ok = ok && ReportDSResult(m_pDummyListenerSecondaryBuffer->QueryInterface(IID_IKsPropertySet, (void**)&listener),
                              "m_pDummyListenerSecondaryBuffer->QueryInterface( IID_IKsPropertySet, "
                              "(void**)&m_lpEAXListener)");
    // When Detect accepts the property set, m_stEAX holds the reference and gives it up in its own
    // Release. When it refuses, the reference is dropped here.
    if (ok && !m_stEAX.Detect(listener))
        listener->Release();
}

// ---------------------------------------------------------------------------
// Start, device and shutdown

int32_t RDSound3D::Start(const SndFormat* format, HWND window)
{
    m_ulBytesPerFrame = uint32_t(format->uwChannels) * format->uwBits / 8;
    m_hWnd = window;
    m_uExitMessage = RegisterWindowMessageA("Exit_Thread");
    m_hMutex = CreateMutexA(nullptr, FALSE, nullptr);
    if (m_hMutex == nullptr)
        return -1;
    // Init is repeated as long as the answer is 2 and given up on 3 or 4; any other answer asks
    // again. Init releases what it made before it fails, so each attempt starts from null
    // pointers.
    while (Init(format, window) != 0)
    {
        int32_t answer;
        do
            answer = SND_fn_iSoundDriverBusy(46);
        while (answer != 2 && answer != 3 && answer != 4);
        if (answer != 2)
        {
            CloseHandle(m_hMutex);
            m_hMutex = nullptr;
            return -1;
        }
    }
    const uint32_t size = m_lDSSecondBufferDesc.dwBufferBytes;
    m_stPacing.Reset(size, m_fBytesPerSecond);
    // The ring has the buffer's exact size, so one byte offset is valid in both. It is cleared
    // because its contents go straight to the device.
    m_pRing = static_cast<uint8_t*>(SND_fn_pvMallocSnd_Real(size, 0));
    std::memset(m_pRing, 0, size);
    // Must be reset before the thread exists, because the thread arms no timer while it is set.
    m_bStopping = false;
    m_hThread = CreateThread(nullptr, kThreadStack, &ThreadRoutine, this, 0, &m_ulThreadId);
    if (m_hThread == nullptr)
    {
        ReleaseDevice();
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
        SND_fn_vFreeSnd(m_pRing);
        m_pRing = nullptr;
        return -1;
    }
    m_hTimer = SND_fn_lCreateTimer();
    return 0;
}

int32_t RDSound3D::Init(const SndFormat* format, HWND hwnd)
{
    bool throughEAX = false;
    if (HMODULE eax = LoadLibraryA("eax.dll"))
    {
        // A missing library, a missing entry or a failed call all leave throughEAX false, and the
        // standard DirectSoundCreate8 is tried instead.
        if (CreateFn create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(eax, MAKEINTRESOURCEA(6)))))
            throughEAX = create(nullptr, &m_lpDSObject8, nullptr) == DS_OK;
    }
    if (!throughEAX && DirectSoundCreate8(nullptr, &m_lpDSObject8, nullptr) != DS_OK)
    {
        // The box that follows blames another application; the log gets
        // the driver's own words.
        char text[512];
        std::snprintf(text, sizeof text, "Cannot initialize Sound Driver: %s", host::DirectSoundLastError());
        SND_fn_vDisplayError(46, text);
        m_lpDSObject8 = nullptr;
        return -1;
    }

    // Priority level is what allows the primary buffer's format to be set below. From here on a
    // failed step skips the rest and ends in ReleaseDevice, which copes with a half-built device.
    bool ok = ReportDSResult(m_lpDSObject8->SetCooperativeLevel(hwnd, DSSCL_PRIORITY),
                             "m_lpDSObject8->SetCooperativeLevel(hwnd, DSSCL_PRIORITY)");
    if (ok)
    {
        m_lDSPrimBufferDesc = DSBUFFERDESC{};
        m_lDSPrimBufferDesc.dwSize = 36;
        // DirectSound hands out the 3D listener only from a primary buffer created with 3D
        // control.
        m_lDSPrimBufferDesc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        ok = ReportDSResult(m_lpDSObject8->CreateSoundBuffer(&m_lDSPrimBufferDesc, &m_lpDSPrimBuff, NULL),
                            "m_lpDSObject8->CreateSoundBuffer(&m_lDSPrimBufferDesc, &m_lpDSPrimBuff, NULL)");
    }
    if (ok)
        ok = ReportDSResult(
            m_lpDSPrimBuff->QueryInterface(IID_IDirectSound3DListener8, (LPVOID*)&m_lpListener3D),
            "m_lpDSPrimBuff->QueryInterface(IID_IDirectSound3DListener8, (LPVOID*)&m_lpListener3D)");
    if (ok)
    {
        WAVEFORMATEX& wf = m_stWaveFormat;
        wf = WAVEFORMATEX{};
        wf.wFormatTag = WAVE_FORMAT_PCM;
        wf.nChannels = format->uwChannels;
        wf.nSamplesPerSec = format->ulRate;
        wf.wBitsPerSample = format->uwBits;
        wf.nBlockAlign = static_cast<WORD>(format->uwChannels * format->uwBits / 8);
        wf.nAvgBytesPerSec = format->ulRate * wf.nBlockAlign;
        // The result is not checked: if the format is refused, the primary buffer keeps its own
        // and DirectSound converts.
        m_lpDSPrimBuff->SetFormat(&wf);

        m_lDSSecondBufferDesc = DSBUFFERDESC{};
        m_lDSSecondBufferDesc.dwSize = 36;
        m_lDSSecondBufferDesc.dwFlags = 33000;
        m_lDSSecondBufferDesc.lpwfxFormat = &m_stWaveFormat;
        // 400 ms rounded down to whole 1024-byte blocks, the unit of mixing. At 176400 bytes per
        // second that is 68 blocks, or 69632 bytes. The step below then rounds up to a whole
        // frame, which changes nothing for 4-byte frames.
        uint32_t bytes = uint32_t(uint64_t(wf.nAvgBytesPerSec) * 400 / 1024000) * 1024;
        if (wf.nBlockAlign != 0 && bytes % wf.nBlockAlign != 0)
            bytes += wf.nBlockAlign - bytes % wf.nBlockAlign;
        m_lDSSecondBufferDesc.dwBufferBytes = bytes;
        ok = ReportDSResult(m_lpDSObject8->CreateSoundBuffer(&m_lDSSecondBufferDesc, &m_lpDSSecondBuff, NULL),
                            "m_lpDSObject8->CreateSoundBuffer(&m_lDSSecondBufferDesc, &m_lpDSSecondBuff, NULL)");
    }
    if (ok)
    {
        DWORD speakers = 0;
        m_lpDSObject8->GetSpeakerConfig(&speakers);
        ok = ReportDSResult(
            m_lpDSSecondBuff->QueryInterface(IID_IDirectSoundBuffer8, (LPVOID*)&m_lpDSSecondBuff8),
            "m_lpDSSecondBuff->QueryInterface(IID_IDirectSoundBuffer8, (LPVOID*)&m_lpDSSecondBuff8)");
    }
    if (ok)
    {
        const DWORD size = m_lDSSecondBufferDesc.dwBufferBytes;
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        HRESULT hr = m_lpDSSecondBuff8->Lock(0, size, &p1, &n1, &p2, &n2, 0);
        // A lost buffer has no memory to lock, so it is restored and locked once more; a second
        // failure ends Init.
        if (hr == DSERR_BUFFERLOST)
        {
            m_lpDSSecondBuff8->Restore();
            hr = m_lpDSSecondBuff8->Lock(0, size, &p1, &n1, &p2, &n2, 0);
        }
        ok = ReportDSResult(hr, "m_lpDSSecondBuff8->Lock(0, dwBufferBytes, &pvPart1, &dwPart1, &pvPart2, &dwPart2, 0)");
        if (ok)
        {
            // Playback starts before the first mixing round, so the whole buffer is silenced
            // first. Otherwise its initial contents would be heard.
            if (p1)
                std::memset(p1, 0, n1);
            if (p2)
                std::memset(p2, 0, n2);
            m_lpDSSecondBuff8->Unlock(p1, n1, p2, n2);
        }
    }
    if (ok)
        ok = ReportDSResult(m_lpDSSecondBuff8->Play(0, 0, DSBPLAY_LOOPING), "m_lpDSSecondBuff8->Play(0, 0, DSBPLAY_LOOPING)");
    if (ok)
    {
        // In DirectSound volume 0 is full level, as values are attenuations, and pan 0 is the
        // centre. A failure here is reported but does not fail Init.
        ReportDSResult(m_lpDSSecondBuff8->SetVolume(0), "m_lpDSSecondBuff8->SetVolume(0)");
        ReportDSResult(m_lpDSSecondBuff8->SetPan(0), "m_lpDSSecondBuff8->SetPan(0)");
        if (throughEAX)
            DetectEAX();
        m_bDeviceCreated = 1;
        return 0;
    }
    ReleaseDevice();
    return -1;
}

// Called after a failed Init, after a failed thread start and from the destructor. The null checks
// and the nulling at the end make partial and repeated calls work. The device object goes last,
// after everything created from it.
void RDSound3D::ReleaseDevice()
{
    if (m_lpDSSecondBuff8 != nullptr)
    {
        ReportDSResult(m_lpDSSecondBuff8->Stop(), "m_lpDSSecondBuff8->Stop()");
        m_lpDSSecondBuff8->Release();
    }
    if (m_lpDSSecondBuff != nullptr)
        m_lpDSSecondBuff->Release();
    if (m_lpListener3D != nullptr)
        m_lpListener3D->Release();
    if (m_lpDSPrimBuff != nullptr)
        m_lpDSPrimBuff->Release();
    m_stEAX.Release();
    if (m_pDummy3DBuffer != nullptr)
        m_pDummy3DBuffer->Release();
    if (m_pDummyListenerSecondaryBuffer != nullptr)
        m_pDummyListenerSecondaryBuffer->Release();
    m_pDummy3DBuffer = nullptr;
    m_pDummyListenerSecondaryBuffer = nullptr;
    if (m_lpDSObject8 != nullptr)
        m_lpDSObject8->Release();
    m_lpDSSecondBuff8 = nullptr;
    m_lpDSSecondBuff = nullptr;
    m_lpListener3D = nullptr;
    m_lpDSPrimBuff = nullptr;
    m_lpDSObject8 = nullptr;
    m_bDeviceCreated = 0;
}

void RDSound3D::StopMixing()
{
    // The timer is killed, not merely left to lapse: no callback may reach
    // this renderer once it is gone.
    UINT timer;
    {
        // The flag and the timer id change under the same lock that guards arming. A callback that
        // gets the lock later sees m_bStopping and does not arm another timer.
        std::lock_guard<std::mutex> guard(m_TimerLock);
        m_bStopping = true;
        g_ulRunning = 0;
        timer = m_uTimerId;
        m_uTimerId = 0;
    }
    if (timer != 0)
        timeKillEvent(timer);
}

void RDSound3D::Stop()
{
    if (m_hThread != nullptr)
    {
        // Mixing is stopped before the thread is told to leave, and the thread is waited for
        // before the ring and the mutex are released. Each handle is nulled, so a second call has
        // nothing to do.
        StopMixing();
        PostThreadMessageA(m_ulThreadId, m_uExitMessage, 0, 0);
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    if (m_pRing != nullptr)
        SND_fn_vFreeSnd(m_pRing);
    m_pRing = nullptr;
    if (m_hMutex != nullptr)
        CloseHandle(m_hMutex);
    m_hMutex = nullptr;
}

DWORD WINAPI RDSound3D::ThreadRoutine(LPVOID self)
{
    RDSound3D* r = static_cast<RDSound3D*>(self);
    MSG msg;
    // Peeking creates the thread's message queue, without which a posted exit message would be
    // lost. It comes before the timer is armed. If Stop is quicker than this line, m_bStopping
    // keeps the thread out of the message loop.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    UINT timer = 0;
    {
        std::lock_guard<std::mutex> guard(r->m_TimerLock);
        if (!r->m_bStopping)
        {
            g_ulRunning = 1;
            timer = r->m_uTimerId = timeSetEvent(kMixPeriodMs, 0, &TimerCallback, reinterpret_cast<DWORD_PTR>(r),
                                                 TIME_ONESHOT);
        }
    }
    // The thread does no mixing; it waits here for the exit message while the timer callbacks
    // work. With no timer, because of a stop or a failed timeSetEvent, it ends at once.
    if (timer != 0)
        while (GetMessageA(&msg, nullptr, 0, 0) > 0 && msg.message != r->m_uExitMessage)
        {
        }
    g_ulRunning = 0;
    return 0;
}

void CALLBACK RDSound3D::TimerCallback(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    RDSound3D* r = reinterpret_cast<RDSound3D*>(user);
    r->MixRoundNow();
    if (!g_ulRunning)
        return;
    // If the section cannot be entered, the deferred callbacks wait for a later round.
    if (SND_fn_vEnterCriticalSectionThreadSnd_())
    {
        SND_fn_vMouchardThreadsnd("RDSound3D", 240);
        SND_fn_vRunManagerDeferredCallbacks();
        SND_fn_vQuitCriticalSectionThreadSnd();
    }
    // The timer is one-shot and is armed again only after the round is done, so a slow round
    // delays the next one and they do not pile up. The state is checked again under the lock,
    // since a stop may have come during the round.
    std::lock_guard<std::mutex> guard(r->m_TimerLock);
    if (g_ulRunning && !r->m_bStopping)
        r->m_uTimerId =
            timeSetEvent(kMixPeriodMs, 0, &TimerCallback, reinterpret_cast<DWORD_PTR>(r), TIME_ONESHOT);
}

// ---------------------------------------------------------------------------
// Mixing

void RDSound3D::MixRoundNow()
{
    // If the tool section is refused, this round is skipped and a later timer tick tries again.
    // The mutex is taken inside the section, so code that needs both should keep that order.
    if (!EnterCriticalSectionTool_())
        return;
    MouchardThreadTool("RDSound3D", 229);
    if (g_ulRunning)
    {
        WaitForSingleObject(m_hMutex, INFINITE);
        SwitchAttackToLoop(this);
        MixRound();
        ReleaseMutex(m_hMutex);
    }
    QuitCriticalSectionTool();
}

void RDSound3D::SetCursorSource(CursorSource source, void* user)
{
    m_pCursorSource = source;
    m_pCursorUser = user;
    // Another clock: the bookkeeping starts afresh.
    m_stPacing.Reset(m_stPacing.m_ulSize, m_fBytesPerSecond);
}

void RDSound3D::MixRound()
{
    if (m_lpDSSecondBuff8 == nullptr || m_pRing == nullptr)
        return;
    DWORD dwPlayPos = 0, dwWritePos = 0;
    const HRESULT hr = m_pCursorSource ? m_pCursorSource(m_pCursorUser, &dwPlayPos, &dwWritePos)
                                       : m_lpDSSecondBuff8->GetCurrentPosition(&dwPlayPos, &dwWritePos);
    if (!ReportDSResult(hr, "m_lpDSSecondBuff8->GetCurrentPosition(&dwPlayPos, &dwWritePos)"))
        return;
    // Plan is called after the cursors are known to be good, so a failed read leaves the averages
    // untouched. No blocks due means the buffer is already filled far enough ahead.
    const RDRoundPlan plan = m_stPacing.Plan(dwPlayPos, dwWritePos);
    if (plan.ulBlocks == 0)
        return;
    ProduceBlocks(plan.ulBlocks);

    const DWORD bytes = plan.ulBlocks * RD_C_BlockBytes;
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT lock = m_lpDSSecondBuff8->Lock(plan.ulWriteOffset, bytes, &p1, &n1, &p2, &n2, 0);
    if (lock == DSERR_BUFFERLOST)
    {
        m_lpDSSecondBuff8->Restore();
        lock = m_lpDSSecondBuff8->Lock(plan.ulWriteOffset, bytes, &p1, &n1, &p2, &n2, 0);
    }
    if (!ReportDSResult(lock, "m_lpDSSecondBuff8->Lock(m_ulNextWriteOffset, ulBytes, &pvPart1, &dwPart1, &pvPart2, "
                              "&dwPart2, 0)"))
        return;
    if (p1)
        std::memcpy(p1, m_pRing + plan.ulWriteOffset, n1);
    // The second part exists when the range runs past the buffer's end, and it continues at offset
    // 0. With size 69632, offset 67584 and 4096 bytes, 2048 go to the end and 2048 to the start.
    if (p2)
        std::memcpy(p2, m_pRing, n2);
    m_stPacing.Commit(plan.ulBlocks);
    const uint32_t size = m_stPacing.m_ulSize;
    // Distance from the play cursor forward to the end of the mixed data. With size 69632, mix
    // offset 4096 and play cursor 60000 it is 13728 bytes, which GetLatency turns into time.
    m_stPacing.m_ulLatency = (m_stPacing.m_ulMixOffset + size - dwPlayPos % size) % size;
    m_lpDSSecondBuff8->Unlock(p1, n1, p2, n2);
}

void RDSound3D::ProduceBlocks(uint32_t blocks)
{
    const uint32_t size = m_stPacing.m_ulSize;
    // 4-byte frames give 256 frames per block. An unset frame size gives 0 instead of a division
    // by zero.
    const uint32_t frames = m_ulBytesPerFrame ? RD_C_BlockBytes / m_ulBytesPerFrame : 0;
    for (uint32_t b = 0; b < blocks; ++b)
    {
        uint8_t* at = m_pRing + m_stPacing.m_ulMixOffset;
        uint32_t delivered = 0;
        // With no input attached this result stands, and the whole block is filled with zeros.
        int32_t result = SND_C_NodeEmpty;
        if (m_pInput != nullptr)
        {
            MixBlock block{frames, at};
            result = m_pInput->Render(&block, &delivered, this);
        }
        if (result == SND_C_NodeShort || result == SND_C_NodeEnded || result == SND_C_NodeEmpty ||
            result == SND_C_NodeSilent)
        {
            if (delivered > frames)
                delivered = frames;
            // The ring still holds sound from an earlier pass, so whatever the node did not
            // deliver is cleared. With 100 of 256 frames delivered, 624 bytes are zeroed from byte
            // 400. Any other result is taken as a full block.
            std::memset(at + delivered * m_ulBytesPerFrame, 0, (frames - delivered) * m_ulBytesPerFrame);
        }
        m_stPacing.m_ulMixOffset = (m_stPacing.m_ulMixOffset + RD_C_BlockBytes) % size;
    }
}

void RDSound3D::Update()
{
    // Applies in one go the listener changes sent as deferred since the last update, so position
    // and orientation change together. Voices started further down already play against the new
    // listener.
    if (m_lpListener3D != nullptr)
        m_lpListener3D->CommitDeferredSettings();
    // The timer exists only after a successful Start, and the reverb transition takes its time
    // from it.
    if (m_hTimer != SND_C_NoTimer)
        m_stEAX.Step(SND_fn_rGetCurrentTime(m_hTimer));
    DS3D_StartWaitingVoices(this);
    ++m_ulUpdateTick;
}

// ---------------------------------------------------------------------------
// Module functions and accessors

int32_t CreateRDSound3D(RDSound3D** out, const SndFormat* format, void* initRecord)
{
    // Each creation clears the software setting, so SND_fn_vSetForceSoftwareBuffers has to be
    // called afterwards to have effect.
    g_ulForceSoftware = 0;
    RDSound3D* r = new RDSound3D();
    // The second pointer-sized slot of the record is taken as the window handle; without a record
    // the handle is null.
    HWND window = initRecord ? reinterpret_cast<HWND*>(initRecord)[1] : nullptr;
    // The format goes first because Start relies on the byte rate it sets. On failure the
    // destructor releases whatever Start left behind.
    if (!r->SetOutputFormat(format) || r->Start(format, window) != 0)
    {
        delete r;
        *out = nullptr;
        return -1;
    }
    *out = r;
    g_pCurrentRenderer = r;
    return 0;
}

void ShutdownRDSound3D(RDSound3D** renderer)
{
    if (renderer == nullptr || *renderer == nullptr)
        return;
    (*renderer)->Stop();
    // The destructor also clears the current-renderer pointer if it refers to this one. The
    // caller's pointer is then nulled, so a repeated call returns early.
    delete *renderer;
    *renderer = nullptr;
}

RDSound3D* GetCurrentRDSound3D()
{
    return g_pCurrentRenderer;
}

uint32_t RDSound3D_IsRunning()
{
    return g_ulRunning;
}

uint32_t RDSound3D_IsForceSoftware()
{
    return g_ulForceSoftware;
}

void RDSound3D_MakeAlgorithmId()
{
    // Called just to make the shared object exist; the value is dropped.
    Current3DAlgorithm();
}

void GetCurrent3DAlgorithm(GUID* out)
{
    *out = Current3DAlgorithm();
}

void SND_fn_vSetForceSoftwareBuffers(uint32_t value)
{
    g_ulForceSoftware = value;
}

// Replaces the shared GUID that GetCurrent3DAlgorithm copies out. A number other than 0, 1 or 2
// leaves the present choice in place.
void SND_fn_vSet3DAlgorithm(int32_t n)
{
    switch (n)
    {
    case 0:
        Current3DAlgorithm() = DS3DALG_HRTF_FULL;
        break;
    case 1:
        Current3DAlgorithm() = DS3DALG_HRTF_LIGHT;
        break;
    case 2:
        Current3DAlgorithm() = DS3DALG_NO_VIRTUALIZATION;
        break;
    default:
        break;
    }
}

int32_t SND_fn_bIsEAXSupported()
{
    RDSound3D* r = g_pCurrentRenderer;
    // No renderer is an ordinary "no", while a renderer without a device is reported as an error.
    if (r == nullptr)
        return 0;
    if (r->GetDirectSound() == nullptr)
    {
        SND_fn_vDisplayError(SND_C_DSError, "Cannot check if EAX is compatible, DirectSound object is not created yet");
        return 0;
    }
    return r->IsEAXSupported();
}

int32_t SND_fn_bEnableEAX(int32_t flag)
{
    RDSound3D* r = g_pCurrentRenderer;
    if (r == nullptr)
        return 0;
    if (r->GetDirectSound() == nullptr)
    {
        SND_fn_vDisplayError(0, "Cannot enable EAX, DirectSound object is not created yet");
        return 0;
    }
    return r->GetEAX().Enable(flag);
}

// No reference is added here, so the pointer is good only until the renderer releases its device.
IDirectSound8* SND_fn_pGetDirectSoundObject()
{
    RDSound3D* r = g_pCurrentRenderer;
    return r ? r->GetDirectSound() : nullptr;
}

// Writes a single character without a terminating zero.
int32_t SND_fn_bGetPlatformDigit(char* out)
{
    *out = '0';
    return 1;
}
