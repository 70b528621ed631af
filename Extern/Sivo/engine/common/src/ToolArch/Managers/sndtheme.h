// The Theme resource (type 12): a part of adaptive music, a playlist of leaf
// elements, played by the sound manager's Theme players.
#pragma once

#include <cstdint>

#include "sndcomposite.h"

struct SndThemeElement
{
    SndResRecord* pResource;
    uint32_t ulRepeat;   // word A: repeat count, 0 none (opens a group otherwise)
    uint32_t ulGroupEnd; // word B: closes a group
};

struct SndThemeRecord
{
    uint32_t ulId;
    uint32_t ulType;
    SndReal rVolume; // applied only when negative
    uint32_t ulLoaded;
    uint32_t ulLoopStart;
    uint32_t ulElementCount;
    SndThemeElement* pEnding; // null: none
    uint32_t ulNoLoop;
    SndReal rDuration;
    uint32_t ulTrackMask;      // bit i: MultiTrack track i fades at transitions
    uint32_t ulTransitionKind; // 3: the next part starts where this one is
    uint32_t ulFadeAtOnce;
    SndReal rFadeInTime;
    uint32_t ulFadeInCurve;
    SndReal rFadeOutTime;
    uint32_t ulFadeOutCurve;
    uint32_t ulWord64;
    SndThemeElement* pElements;
    uint32_t ulCount;
    SndThemeElement stEnding;
};

// The record from a descriptor and its bank data; null when the descriptor
// does not fit the data, and `valid` tells whether the playlist holds
// together (an invalid theme is still described).
SndThemeRecord* DescribeTheme(const void* descriptor, const SndDataView& data, int32_t* valid);
void FreeTheme(SndThemeRecord* theme);
// The rules a playlist keeps; 1 valid. Reports what breaks them.
int32_t ValidateTheme(const SndThemeRecord* theme);
void GetThemeFlags(const SndThemeRecord* theme, uint32_t* flags);

// The Theme players.
void CreateThemePlayers();
void DestroyThemePlayers();
intptr_t PlayTheme(int32_t playKey, SndResRecord* theme, const SndPar* par, int32_t playParam);
const SoundResourceTypeOps* GetThemeTypeOps();
// Players and parts alive now (tests and the frame's statistics).
uint32_t GetThemePlayerCount();
