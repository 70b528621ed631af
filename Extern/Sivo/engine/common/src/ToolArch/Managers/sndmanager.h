// The sound manager as the tool facade reaches it: one instance, created by
// InitToolManager and used only under the tool lock.
#pragma once

#include <cstdint>

#include "sndmath.h"

class SndManager
{
public:
    // The manager with its renderer for the output format; null on failure.
    // The engine's init record names the window the renderer works for.
    static SndManager* Create(uint32_t rate, uint32_t bits, uint32_t channels, void* initRecord);
    virtual ~SndManager() = default;

    virtual int32_t SetOutputMode(uint32_t mode) = 0;
    // Voices: a handle, -1 when none started.
    virtual int32_t PlayVoice(void* resource, const SndPar* par, int32_t priority) = 0;
    virtual void Pause(int32_t voice) = 0;
    virtual void Resume(int32_t voice) = 0;
    virtual void Stop(int32_t voice) = 0;
    virtual int32_t IsAlive(int32_t voice) = 0;
    virtual int32_t Update(int32_t voice, const SndPar* par) = 0;
    virtual SndReal GetPosition(int32_t voice) = 0;
    // Voice priorities and the renderer's per-frame work.
    virtual void Synchro() = 0;

    virtual int32_t PlayTransition(void* resource, void* next, const SndPar* par, int32_t priority,
                                   void* transition) = 0;
    virtual int32_t UpdateTransition(int32_t voice, const SndPar* par) = 0;
    virtual SndReal GetTransitionPosition(int32_t voice) = 0;
    virtual int32_t SetNextTransition(int32_t voice, void* next) = 0;
    virtual void StopTransition(int32_t voice) = 0;
    virtual void PauseTransition(int32_t voice) = 0;
    virtual void ResumeTransition(int32_t voice) = 0;
    // Every software voice hears the MultiTrack channel values.
    virtual void SetMultiTrackChannelParam(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) = 0;
    // A channel's volume, already kept in the channel list.
    virtual void SetMultiTrackChannelVolume(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e)
    {
        SetMultiTrackChannelParam(a, b, c, d, e);
    }
    virtual int32_t ApplyProjectSettings() = 0;
    virtual void ReleaseProjectSettings() = 0;

    // Renderer pass-through.
    virtual void SetDefaultDistances(const SndRollOff* rollOff) = 0;
    virtual void SetListenerDoppler(SndReal factor) = 0;
    // The listener: on with its parameters (null: none given), set, off.
    virtual void ActivateListener(const SndMicrophoneParams* params) = 0;
    virtual void SetListener(const SndMicrophoneParams* params) = 0;
    virtual void DeactivateListener() = 0;
    virtual void SetReverb(int32_t effect) = 0;
    virtual int32_t AcceptProject(void* project) = 0;
};

struct SndFormat;
// Creates the renderer, the mix graph and the manager; 0, or -1 (no init
// record, no renderer, no memory).
int32_t CreateSndManager(SndManager** out, const SndFormat* format, void* initRecord);
// Detaches the mix from the renderer, shuts the renderer down, frees the
// manager and clears the pointer.
void DestroySndManager(SndManager** manager);

// The Theme players that the manager keeps: each advances once a frame after
// the manager's update, outside the tool lock.
void SND_fn_vUpdateThemePlayers();
typedef void (*SND_tdfnThemeCallback)(void*);
// 0: an element of a theme voice is near its end; 1: it has been played out.
void SND_fn_vSetThemeCallback(uint32_t which, SND_tdfnThemeCallback callback);
SND_tdfnThemeCallback SND_fn_pfnGetThemeCallback(uint32_t which);

// Callbacks that the mixing thread hands to the game side: queued inside the
// mix (tool lock), run after it under the engine lock, in queue order; a
// callback queued while they run runs in the same pass.
void QueueDeferredCallback(SND_tdfnThemeCallback callback, void* argument);
// The queue, made with the program's other global objects in their order.
void SND_fn_vMakeDeferredCallbacks();
void RunDeferredCallbacks();
void CancelDeferredCallbacks(void* argument);

// 0 stereo pan, 2 angle: how voices turn parameters into gains.
uint32_t GetParameterMode();

class ToolNode;
// What the manager hands to the renderer (null without manager), and the
// number of voices it plays now.
ToolNode* GetManagerOutputNode();
uint32_t GetManagerVoiceCount();
