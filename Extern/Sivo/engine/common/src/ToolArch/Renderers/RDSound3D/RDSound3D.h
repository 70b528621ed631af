// The renderer: the only code that talks to DirectSound. It owns the device,
// the primary buffer with its listener, the looping tool buffer into which the
// sound manager's mix is copied every 10 ms from a one-shot multimedia timer,
// and the buffers of resources the card plays itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "DSBufferEx.h"
#include "EAXReverb.h"
#include "RDPacing.h"
#include "sndopt.h"
#include "sndtool.h"

#include "DS3DVoice.h"

class RDSound3D : public SndRenderer
{
public:
    RDSound3D();
    ~RDSound3D() override;

    int32_t AttachInput(ToolNode* node) override;
    int32_t ReplaceInput(ToolNode* node, int32_t index) override;
    int32_t DetachInput(int32_t index) override;
    int32_t IsFormatCompatible(const SndFormat* format) override;
    int32_t SetOutputType(uint32_t type) override;
    int32_t IsOutputTypeValid(uint32_t type) override;
    uint32_t GetOutputType() override;
    void GetVoiceLimits(int32_t* limits, int32_t* count) override;
    SndReal GetLatency() override;
    SndReal GetMaxLatency() override;
    SndReal GetBufferDuration() override;
    int32_t GetVoiceCount() override;
    void SetVoiceCount(int32_t n) override;
    void Update() override;
    void SetDefaultDistances(const SndRollOff* rollOff) override;
    void SetListenerDoppler(SndReal factor) override;
    void ActivateListener(const SndMicrophoneParams* params) override;
    void SetListener(const SndMicrophoneParams* params) override;
    void DeactivateListener() override;
    int32_t ProjectLoaded() override;
    void ProjectUnloaded() override;
    void SetReverb(int32_t effect) override;
    int32_t AcceptProject(void* project) override;
    int32_t LoadDS3DResource(void* resource, void* description) override;
    int32_t UnusedHook() override;
    int32_t DescribeDS3DResource(void* resource, void* description, void* data) override;
    void UnloadDS3DResource(void* description, void* resource) override;
    int32_t CreateResourceLoader(void* resource, void* description, void* data) override;
    int32_t PollResourceLoader(int32_t loader) override;
    int32_t SetOutputFormat(const SndFormat* format) override;

    // Device, tool buffer, mixing thread and timer; 0 or -1.
    int32_t Start(const SndFormat* format, HWND window);
    // Stops the timer and the thread, frees the ring, closes the mutex.
    void Stop();
    // Kills the mixing timer; an earlier step of Stop, for a caller that
    // holds none of the engine's locks, which the last callback may need.
    void StopMixing();
    // One mixing round (the timer's work, under the renderer mutex).
    void MixRound();
    // A round with the timer's locks taken, from any thread: a device whose
    // clock is not the wall's asks for one before it plays on.
    void MixRoundNow();

    // Where the cursors come from: the tool buffer unless a source is given
    // (tests script the device clock with it). Call under the tool lock; the
    // round bookkeeping restarts.
    typedef HRESULT (*CursorSource)(void* user, DWORD* play, DWORD* write);
    void SetCursorSource(CursorSource source, void* user);

    IDirectSound8* GetDirectSound() const { return m_lpDSObject8; }
    uint32_t GetToolBufferSize() const { return m_lDSSecondBufferDesc.dwBufferBytes; }
    uint32_t GetBytesPerFrame() const { return m_ulBytesPerFrame; }
    const RDToolPacing& GetPacing() const { return m_stPacing; }
    const uint8_t* GetRing() const { return m_pRing; }
    uint32_t GetUpdateTick() const { return m_ulUpdateTick; }
    int32_t IsEAXSupported() const { return m_stEAX.m_bSupported; }
    EAXReverb& GetEAX() { return m_stEAX; }
    int32_t IsListenerActive() const { return m_lListenerState == 1; }
    const DS3DLISTENER& GetLastListener() const { return m_stListener; }
    float GetMinDistance() const { return m_fMinDistance; }
    float GetMaxDistance() const { return m_fMaxDistance; }
    DS3DBufferCache& GetCache() { return m_stCache; }
    const SndMicrophoneParams& GetListenerParams() const { return m_stListenerParams; }
    const float* GetNoDopplerVelocity() const { return m_afNoDopplerVelocity; }

private:
    int32_t Init(const SndFormat* format, HWND window);
    void ReleaseDevice();
    void DetectEAX();
    void ProduceBlocks(uint32_t blocks);
    static DWORD WINAPI ThreadRoutine(LPVOID self);
    static void CALLBACK TimerCallback(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

    ToolNode* m_pInput = nullptr;
    DS3DBufferCache m_stCache;
    int32_t m_lListenerState = -1;
    SndMicrophoneParams m_stListenerParams{};
    DS3DLISTENER m_stListener{};
    IDirectSound3DListener8* m_lpListener3D = nullptr;
    float m_afNoDopplerVelocity[3] = {0, 0, 0};
    float m_fMinDistance = 1.0f;
    float m_fMaxDistance = 1e9f;

    IDirectSound8* m_lpDSObject8 = nullptr;
    IDirectSoundBuffer* m_lpDSPrimBuff = nullptr;
    IDirectSoundBuffer* m_lpDSSecondBuff = nullptr;
    IDirectSoundBuffer8* m_lpDSSecondBuff8 = nullptr;
    DSBUFFERDESC m_lDSPrimBufferDesc{};
    DSBUFFERDESC m_lDSSecondBufferDesc{};
    WAVEFORMATEX m_stWaveFormat{};

    RDToolPacing m_stPacing;
    uint32_t m_ulBytesPerFrame = 0;
    float m_fBytesPerSecond = 0;

    DWORD m_ulThreadId = 0;
    HANDLE m_hThread = nullptr;
    UINT m_uTimerId = 0;
    UINT m_uExitMessage = 0;
    // Guards arming the timer against shutdown, so that the last id is known.
    std::mutex m_TimerLock;
    bool m_bStopping = false;

    int32_t m_bDeviceCreated = 0;
    IDirectSoundBuffer* m_pDummyListenerSecondaryBuffer = nullptr;
    IDirectSound3DBuffer* m_pDummy3DBuffer = nullptr;
    EAXReverb m_stEAX;
    SND_tdhTimer m_hTimer = SND_C_NoTimer;

    uint8_t* m_pRing = nullptr;
    HWND m_hWnd = nullptr;
    HANDLE m_hMutex = nullptr;
    uint32_t m_ulUpdateTick = 0;

    CursorSource m_pCursorSource = nullptr;
    void* m_pCursorUser = nullptr;
};

// Module functions the sound manager calls.
int32_t CreateRDSound3D(RDSound3D** out, const SndFormat* format, void* initRecord);
void ShutdownRDSound3D(RDSound3D** renderer);
RDSound3D* GetCurrentRDSound3D();
// 1 while the mixing thread runs.
uint32_t RDSound3D_IsRunning();
// The force-software flag and the 3D algorithm for new buffers.
uint32_t RDSound3D_IsForceSoftware();
void GetCurrent3DAlgorithm(GUID* out);
// The algorithm's identifier, made with the program's other global objects.
void RDSound3D_MakeAlgorithmId();

// Hardware voices whose attack part ended switch to their loop buffer; the
// ones waiting to start are started (the renderer's timer and update call them).
void SwitchAttackToLoop(RDSound3D* renderer);
void DS3D_StartWaitingVoices(RDSound3D* renderer);
// The sound manager's deferred callbacks, run by the timer under the engine lock.
void SND_fn_vRunManagerDeferredCallbacks();

// Exported accessors.
void SND_fn_vSetForceSoftwareBuffers(uint32_t value);
void SND_fn_vSet3DAlgorithm(int32_t n);
int32_t SND_fn_bIsEAXSupported();
int32_t SND_fn_bEnableEAX(int32_t flag);
IDirectSound8* SND_fn_pGetDirectSoundObject();
int32_t SND_fn_bGetPlatformDigit(char* out);
