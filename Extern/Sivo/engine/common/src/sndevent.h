// The sound event record and the lookups that cross between the engine's
// plays and the banks and maps that hold the events.
#pragma once

#include <cstdint>

struct SndResRecord;

// 25 little-endian words, stored as such in bank and map files; loading
// relocates the reference words in place (addresses fit in 32 bits).
struct SndEvent
{
    uint32_t aulWord[25];
};
static_assert(sizeof(SndEvent) == 100);

// A handle is the event record's address; 0 means no event.
typedef uint32_t SoundEventHandle;
typedef int32_t SoundPlayId;

// Project load mode: -1 none, 0 banks, 1 maps.
int32_t SND_fn_lGetProjectLoadMode();

// Lookups on loaded data (banks or maps).
SoundEventHandle SND_fn_hGetSoundEventHandleFromEditorId(uint32_t editorId);
SndEvent* SND_fn_pGetBinEvent(uint32_t index);
SndResRecord* SND_fn_pGetBinRes(uint32_t index);
SndResRecord* SND_fn_pstGetResFromEdIdSnd(uint32_t editorId);
