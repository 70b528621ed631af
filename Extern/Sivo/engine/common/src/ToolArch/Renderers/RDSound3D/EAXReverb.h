// The card's environmental reverb through the EAX 3.0 listener property set:
// the project's reverb table, a target chosen by effect id, and a move from
// the current reverb to the target in ten steps 0.1 s apart and a final one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "DSound.h"
#include "sndmath.h"

struct EAXVECTOR
{
    float x, y, z;
};

struct EAXLISTENERPROPERTIES
{
    uint32_t ulEnvironment;
    float flEnvironmentSize;
    float flEnvironmentDiffusion;
    int32_t lRoom;
    int32_t lRoomHF;
    int32_t lRoomLF;
    float flDecayTime;
    float flDecayHFRatio;
    float flDecayLFRatio;
    int32_t lReflections;
    float flReflectionsDelay;
    EAXVECTOR vReflectionsPan;
    int32_t lReverb;
    float flReverbDelay;
    EAXVECTOR vReverbPan;
    float flEchoTime;
    float flEchoDepth;
    float flModulationTime;
    float flModulationDepth;
    float flAirAbsorptionHF;
    float flHFReference;
    float flLFReference;
    float flRoomRolloffFactor;
    uint32_t ulFlags;
};
static_assert(sizeof(EAXLISTENERPROPERTIES) == 112);

// One reverb effect of the sound project as its table holds it.
struct EAXReverbPreset
{
    int32_t lId;
    uint8_t aUnread[124];
    int32_t lRoom, lRoomHF, lRoomLF;
    float flRoomRolloffFactor;
    uint32_t aulDecayToReverbPan[13]; // decay time through reverb pan, in preset order
    float flEnvironmentSize;
    float flEnvironmentDiffusion;
    float flEchoTime, flEchoDepth;
    float flModulationTime, flModulationDepth;
    float flHFReference, flLFReference;
    float flAirAbsorptionHF;
    uint32_t ulFlags;
};
static_assert(sizeof(EAXReverbPreset) == 236);
static_assert(offsetof(EAXReverbPreset, lRoom) == 128 && offsetof(EAXReverbPreset, flEnvironmentSize) == 196);

#define EAX_C_PresetBytes static_cast<uint32_t>(sizeof(EAXReverbPreset))
#define EAX_C_EnvironmentUndefined 26u

inline constexpr GUID DSPROPSETID_EAX_ListenerProperties = {
    0xA8FA6882, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
#define DSPROPERTY_EAXLISTENER_ALLPARAMETERS 1u
#define DSPROPERTY_EAXLISTENER_IMMEDIATE 0x00000000u
#define DSPROPERTY_EAXBUFFER_ALLPARAMETERS 1u

// Between two presets at ratio r (0 start, 1 end).
void EAX_Interpolate(const EAXLISTENERPROPERTIES* start, const EAXLISTENERPROPERTIES* end, float r,
                     EAXLISTENERPROPERTIES* out);
void EAX_FillDisabledPreset(EAXLISTENERPROPERTIES* out);
// The target values of one 236-byte reverb record.
void EAX_PresetFromRecord(const uint8_t* record, EAXLISTENERPROPERTIES* out);

// The project's reverb records (kept with the engine settings).
void SetReverbTable(const void* records, uint32_t count);
// The record of an effect id, null when none.
const uint8_t* FindReverbRecord(int32_t id);

class EAXReverb
{
public:
    EAXReverb();
    // Supported once the listener's property set answers for both sets.
    bool Detect(IKsPropertySet* listener);
    void Release();
    // Effect 0 is the disabled preset; an unknown id is reported.
    void SetReverb(int32_t effect);
    // One transition step at this time (16.16 s).
    void Step(SndReal now);
    int32_t Enable(int32_t flag);

    IKsPropertySet* m_lpEAXListener = nullptr;
    int32_t m_bSupported = 0;
    int32_t m_bEnabled = 0;
    EAXLISTENERPROPERTIES m_EAXDisabledPreset{};
    EAXLISTENERPROPERTIES m_lCurrentEAXReverb{};
    EAXLISTENERPROPERTIES m_lTargetEAXReverb{};
    EAXLISTENERPROPERTIES m_lTransitingEAXReverb{};
    int32_t m_bFirstPreset = 1;
    int32_t m_bTransitionActive = 0;
    int32_t m_bTransitionStarting = 0;
    SndReal m_rStartTime = 0;
    SndReal m_rStepCounter = 0x10000;

private:
    void SetTarget(const uint8_t* record);
    int32_t Send(EAXLISTENERPROPERTIES* preset, const char* call);
};
