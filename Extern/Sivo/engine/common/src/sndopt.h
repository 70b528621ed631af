// SIVO.INI, the optional debug module, the engine settings the project sets,
// the random helper, the timers and the system tests.
#pragma once

#include <cstdint>

#include "Win32.h"
#include "sndmath.h"

struct SndChannelIdList;

// Options (SIVO.INI in the soft directory): the sections and keys the engine
// reads, with their defaults.
#define SND_C_OptionsSection "Options"
#define SND_C_DebugSwitchKey "SUPERVISATER_ON_OFF" // the debug module only for "ON"
#define SND_C_RendererSection "Renderer options"
#define SND_C_OutputFrequencyKey "Output frequency" // 44100
#define SND_C_DS3DSection "Renderer DS3D Options"
#define SND_C_DS3DCacheKey "DS3D_CACHE_SIZE" // 0x200000, written back
#define SND_C_DS3DCacheDefault 0x200000
#define SND_C_ManagerSection "Sound Manager Options"
#define SND_C_VoiceCountKey "NB_AUDIBLE_VOICES" // 20, written back
#define SND_C_VoiceCountDefault 20

int32_t SND_fn_bGetOptions(const char* section, const char* key, char* out, uint32_t size);
int32_t SND_fn_vSetOptions(const char* section, const char* key, const char* text);
HMODULE SND_fn_vGetHModuleDbg();
void StartOptions();
void ShutdownOptions();
// The path options are read from (empty before StartOptions).
const char* SND_fn_szGetOptionsPath();
// A decimal option, written back in decimal when missing.
int32_t SND_fn_lGetOptionWithDefault(const char* section, const char* key, int32_t fallback);

// Engine settings.
enum SND_tdeSetting : uint32_t
{
    SND_C_SettingStreamBuffer = 0,
    SND_C_SettingParallelStreams,
    SND_C_SettingWord10,
    SND_C_SettingWord18,
    SND_C_SettingWord1C,
    SND_C_SettingCount
};
enum SND_tdeFadeSetting : uint32_t
{
    SND_C_FadeTheme0 = 0,  // Theme fade-in
    SND_C_FadeTheme1,      // Theme fade-out
    SND_C_FadeTheme2,      // read by nothing
    SND_C_FadeDefaultIn,   // plays
    SND_C_FadeDefaultStop, // stops
    SND_C_FadeDefaultVolume,
    SND_C_FadeCount
};
void InitSettings();
void FreeSettings();
void SetSetting(SND_tdeSetting setting, uint32_t value);
// 0 before the set for the flagged ones; the stream buffer is told only once
// the parallel streams are set.
uint32_t GetSetting(SND_tdeSetting setting);
void SetFadeSetting(SND_tdeFadeSetting fade, SndReal time, uint32_t shape);
void GetFadeSetting(SND_tdeFadeSetting fade, SndReal* time, uint32_t* shape);
// The copies the settings own (freed by FreeSettings).
// The channel-id list and its entries live on the main heap.
void SetSettingsChannelIdList(SndChannelIdList* list);
SndChannelIdList* GetSettingsChannelIdList();
void SetSettingsReverbCopies(void* copies);
void* GetSettingsReverbCopies();

// Random.
void SeedRandom();
// A 16.16 value in [0, x].
SndReal RandomUpTo(SndReal x);

// Timers: a handle or -2 (none); times are 16.16 seconds.
typedef intptr_t SND_tdhTimer;
#define SND_C_NoTimer static_cast<SND_tdhTimer>(-2)
SND_tdhTimer SND_fn_lCreateTimer();
// -2 when the time no longer fits 31 bits (after 32768 s).
SndReal SND_fn_rGetCurrentTime(SND_tdhTimer timer);
void SND_fn_vResetTimer(SND_tdhTimer timer);
void SND_fn_vPauseTimer(SND_tdhTimer timer);
void SND_fn_vResumeTimer(SND_tdhTimer timer);
void SND_fn_vDestroyTimer(SND_tdhTimer timer);

// System tests.
struct SND_tdstWaveFormat
{
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
};
int32_t SND_fn_bTestSnd_Win32();
int32_t SND_fn_bTestSnd_WinNT4();
int32_t SND_fn_bTestSnd_WinMM(const SND_tdstWaveFormat* format);
// The standard format bit the WinMM test looks for.
uint32_t SND_fn_ulWaveFormatBit(const SND_tdstWaveFormat* format);
int32_t SND_fn_bTestSnd_Pentium();
int32_t SND_fn_bTestSnd_MMX();
int32_t SND_Is_SSE_Supported();
