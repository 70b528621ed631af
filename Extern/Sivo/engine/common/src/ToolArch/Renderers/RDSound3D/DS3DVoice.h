// Samples the card plays in their own DirectSound buffers: sets of an attack
// and a loop buffer, the cache of released sets, and the voices that play
// them. Everything here runs under the tool lock.
#pragma once

#include <cstdint>
#include <list>

#include "DS3DResource.h"
#include "DSBufferEx.h"
#include "Managers/VoicePriorityList.h"

struct DS3DBufferSet
{
    uint32_t m_bInUse = 0;
    uint32_t m_bPreallocated = 0;
    uint32_t m_ulSize = 0;
    uint32_t m_ulLastUse = 0;
    DS3DResource* m_pResource = nullptr;
    DSBufferEx* m_pAttack = nullptr;
    DSBufferEx* m_pLoop = nullptr;
};

class DS3DBufferCache
{
public:
    uint32_t m_ulEnabled = 1;
    uint32_t m_ulCapacity = 0;
    uint32_t m_ulUsed = 0;
    std::list<DS3DBufferSet*> m_Sets; // newest first

    // A cached set of the resource, taken out of the cache; null when none.
    DS3DBufferSet* Take(const DS3DResource* resource);
    // Keeps a released set when it fits in half the capacity; else frees it.
    void Keep(DS3DBufferSet* set, uint32_t tick);
    void RemoveResource(const DS3DResource* resource);
    void Empty();
};

// Creation and release of a set (its buffers filled with the resource's data).
DS3DBufferSet* DS3D_CreateBufferSet(DS3DResource* resource);
void DS3D_FreeBufferSet(DS3DBufferSet* set);

enum DS3DVoiceState : uint32_t
{
    DS3D_C_Stopped = 1,
    DS3D_C_Waiting = 2,
    DS3D_C_Playing = 3,
};

class DS3DVoice
{
public:
    uint32_t m_ulState = DS3D_C_Stopped;
    uint32_t m_bOnLoop = 0;
    uint32_t m_bPaused = 0;
    uint32_t m_ulUnused = 0;
    uint32_t m_ulPriority = 0;
    DS3DResource* m_pResource = nullptr;
    DS3DBufferSet* m_pSet = nullptr;
    SndPar m_stPar{};
    uint32_t m_ulWord = 0;
    SndReal m_rPausedPosition = 0;
    DS3DVoice* m_pNext = nullptr;
    DS3DVoice* m_pPrev = nullptr;

    DSBufferEx* Current() const { return m_bOnLoop ? m_pSet->m_pLoop : m_pSet->m_pAttack; }
};

int32_t PlayDS3DVoice(void* resource, const SndPar* par, int32_t priority);
int32_t UpdateDS3DVoice(int32_t voice, const SndPar* par);
void PauseDS3DVoice(int32_t voice);
int32_t ResumeDS3DVoice(int32_t voice);
void StopDS3DVoice(int32_t voice);
SndReal GetDS3DVoicePosition(int32_t voice);
int32_t IsDS3DVoiceAlive(int32_t voice);
// The renderer's table of these operations (no groups).
const VoiceOps* DS3D_GetVoiceOps();
uint32_t DS3D_GetVoiceCount();

// Parameters as the buffers get them: the 3D fold of multichannel samples and
// the resource's volume (floor -96 dB).
void DS3D_FoldPar(const DS3DResource* resource, const SndPar* par, SndPar* out);
// Frequency, pan, volume and position of one buffer.
void DS3D_ApplyPar(DSBufferEx* buffer, const SndPar* folded, uint32_t frameRate);
