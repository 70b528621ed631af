// Real voices are scarce: a VoicePriorityList keeps every requested voice as
// a VirtualVoice, ordered by priority, loudness and age, and gives real voices
// only to the best ones within a total cost and per-group limits. The others
// wait silently, or are dropped when they are one-shots that cannot resume.
// Used under the tool lock only.
#pragma once

#include <cstdint>

#include "sndmath.h"

// How the list reaches real voices of any kind.
struct VoiceOps
{
    int32_t (*Play)(void* resource, const SndPar* par, int32_t priority); // handle or -1
    int32_t (*Update)(int32_t handle, const SndPar* par);                 // non-zero while alive
    void (*Pause)(int32_t handle);
    int32_t (*Resume)(int32_t handle);
    void (*Stop)(int32_t handle);
    SndReal (*GetPosition)(int32_t handle);
    int32_t (*IsAlive)(int32_t handle);
    uint32_t (*GroupOf)(void* resource); // optional: group 0 without it
};

struct VoiceGroup
{
    uint32_t m_ulLimit;
    uint32_t m_ulUsed;
};

class VoicePriorityList;

class VirtualVoice
{
public:
    uint32_t m_ulCost = 1;
    int32_t m_lHandle = -1; // -1: virtual
    SndReal m_rLevel = 0;
    uint32_t m_ulPriority = 0;
    uint32_t m_ulSequence = 0;
    void* m_pResource = nullptr;
    SndPar m_stPar{};
    uint32_t m_ulGroup = 0;
    uint32_t m_bPaused = 0;
    uint32_t m_bDead = 0;
    VirtualVoice* m_pNext = nullptr;
    VirtualVoice* m_pPrev = nullptr;
    VoicePriorityList* m_pList = nullptr;

    // Does this voice come after the other in the list's order?
    bool ComesAfter(const VirtualVoice& other) const;
};

#define SND_C_NoVirtualVoice (reinterpret_cast<VirtualVoice*>(static_cast<intptr_t>(-1)))
// Sequence numbers are lowered together past this value.
#define SND_C_VoiceSequenceMax 0x0FFFFFFFu
#define SND_C_VoiceSequenceLowering 0x08000000u
// At or below this level (-48 dB) a voice never sounds.
#define SND_C_InaudibleLevel static_cast<SndReal>(-48 * 0x10000)

class VoicePriorityList
{
public:
    VoicePriorityList() = default;
    ~VoicePriorityList();
    VoicePriorityList(const VoicePriorityList&) = delete;
    VoicePriorityList& operator=(const VoicePriorityList&) = delete;

    uint32_t m_bConfigured = 0;
    VirtualVoice* m_pHead = nullptr;
    VirtualVoice* m_pTail = nullptr;
    uint32_t m_ulCount = 0;
    uint32_t m_ulSequence = 0;
    uint32_t m_ulTotal = 0;
    VoiceOps m_stOps{};
    VoiceGroup* m_pGroups = nullptr;
    uint32_t m_ulGroupCount = 0;

    void Link(VirtualVoice* voice);
    void Unlink(VirtualVoice* voice);
    void Place(VirtualVoice* voice);
    void Remove(VirtualVoice* voice);
};

int32_t ConfigureVoiceList(VoicePriorityList* list, const VoiceOps* ops, uint32_t total, const uint32_t* limits,
                           uint32_t count);
int32_t ReconfigureVoiceList(VoicePriorityList* list, uint32_t total, const uint32_t* limits, uint32_t count);
void FreeVoiceListGroups(VoicePriorityList* list);
VirtualVoice* AddVirtualVoice(VoicePriorityList* list, void* resource, const SndPar* par, uint32_t priority);
int32_t UpdateVirtualVoice(VirtualVoice* voice, const SndPar* par);
int32_t IsVirtualVoiceAlive(VirtualVoice* voice);
void PauseVirtualVoice(VirtualVoice* voice);
int32_t ResumeVirtualVoice(VirtualVoice* voice);
void StopVirtualVoice(VirtualVoice* voice);
SndReal GetVirtualVoicePosition(VirtualVoice* voice);
void EvaluateVoiceList(VoicePriorityList* list);

// The resource layer's loop state of a resource: 2 loops, 1 plays once,
// 0 unknown.
int32_t GetToolResourceLoopState(void* resource);
