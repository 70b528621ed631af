// The tool facade: the plain functions through which the engine reaches the
// sound manager, each under the tool lock, and what each answers while no
// manager exists.
#pragma once

#include <cstdint>

#include "Managers/sndmanager.h"
#include "sndmath.h"

#define SND_C_InvalidMicrophone (reinterpret_cast<SndMicrophone*>(static_cast<intptr_t>(-1)))

// Reads "Output frequency" from "Renderer options" (44100 when missing) and
// creates the manager for 16-bit stereo; 1 ok, 0 failed.
int32_t InitToolManager(void* initRecord);
// Stops the mixing timer before the engine is taken down: killing it waits
// for a callback in flight, which takes the engine's locks, so the caller
// must hold neither.
void StopToolMixing();
void DesInitToolManager();
SndManager* GetToolManager();

int32_t SetOutputMode(uint32_t mode);
int32_t PlayToolVoice(void* resource, const SndPar* par, int32_t priority);
void PauseToolVoice(int32_t voice);
void ResumeToolVoice(int32_t voice);
void StopToolVoice(int32_t voice);
int32_t IsToolVoiceAlive(int32_t voice);
int32_t UpdateToolVoice(int32_t voice, const SndPar* par);
SndReal GetToolVoicePosition(int32_t voice);
void SetDefaultRollOffTool(const SndRollOff* rollOff);
void SetDopplerFactorTool(SndReal factor);
int32_t AcceptProjectTool(void* project);
void SetReverbTool(int32_t effect);
SndMicrophone* CreateMicrophoneTool(const SndMicrophoneParams* params);
void ModifyMicrophoneTool(SndMicrophone* microphone, const SndMicrophoneParams* params);
void DeleteMicrophoneTool(SndMicrophone* microphone);
void SynchroTool();
void SetThemeCallbacks(SND_tdfnThemeCallback first, SND_tdfnThemeCallback second);
int32_t PlayTransitionVoice(void* resource, void* next, const SndPar* par, int32_t priority, void* transition);
int32_t UpdateTransitionVoice(int32_t voice, const SndPar* par);
SndReal GetTransitionPosition(int32_t voice);
int32_t SetNextTransition(int32_t voice, void* next);
void StopTransitionVoice(int32_t voice);
void PauseTransitionVoice(int32_t voice);
void ResumeTransitionVoice(int32_t voice);
void SetMultiTrackChannelParam(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
// Keeps the value at the index of the channel's entry in the channel-id list,
// then tells every software voice.
void SetMultiTrackChannelVolume(uint32_t value, uint32_t word1, uint32_t word2, int32_t index, uint32_t channelId);
int32_t ApplyProjectSettingsTool();
void ReleaseProjectSettingsTool();
// The six playing operations of a resource type, as the resource layer's
// type table holds them.
struct SND_tdstResourceTypeRow
{
    void (*Pause)(int32_t handle);
    void (*Resume)(int32_t handle);
    int32_t (*Update)(int32_t handle, const SndPar* par, uint32_t playKey); // non-zero while alive
    void (*Stop)(int32_t handle);
    SndReal (*GetPosition)(int32_t handle);
    int32_t (*IsAlive)(int32_t handle);
};
// The rows of the leaf types 1 (sample), 13 (MultiTrack) and 15 (silence),
// all played by the sound manager; null for any other type.
const SND_tdstResourceTypeRow* GetToolResourceTypeRow(uint32_t type);

// Every resource costs one voice; a MultiTrack loads in one step.
int32_t GetResourceVoiceCost(void* resource);
int32_t GetMultiTrackLoadSize(void* resource);

// What the engine asks of a loaded leaf resource (the loaded record of a
// sample, MultiTrack or silence), under the tool lock.
SndReal GetResourceDuration(void* resource); // samples: length / rate
uint16_t GetResourceChannels(void* resource);
int32_t IsResourceLooped(void* resource);
uint32_t GetResourceSize(void* resource);
uint16_t GetMaxMultiTrackChannel(void* resource);
// Without lock: a resource's unloading on the tool side, the renderer's
// stepped loader of samples, and the run-time records of MultiTracks and
// silences from their descriptors.
void UnloadSampleTool(void* resource);
int32_t CreateResourceLoaderTool(const void* descriptor, void* resource, void* data);
int32_t PollResourceLoaderTool(int32_t loader);
struct SndDataView;
// The record, or null when the descriptor does not fit the data: the track
// table lies in the bank's data, the coded data in the resource's block.
void* DescribeMultiTrack(const void* descriptor, const SndDataView& bankData, const void* block);
void* DescribeSilence(const void* descriptor);
// Frees a record made by the two above (after UnloadSampleTool).
void FreeToolRecord(void* resource);
// Flags ORed into the caller's word: 1 streamed in software, 2 streamed on
// DirectSound buffers, 4 held in memory.
void GetToolResourceFlags(void* resource, uint32_t* flags);
SndReal GetMultiTrackDuration(void* resource);
SndReal GetSilenceDuration(void* resource);
