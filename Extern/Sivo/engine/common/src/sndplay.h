// What the project loader, the banks and the maps need from the play side.
// The project's default fade times and shapes are engine settings
// (SetFadeSetting in sndopt.h).
#pragma once

#include <cstdint>

#include "sndevent.h"

// Called before an event record is freed with its bank or map: frees every
// play that still uses the event (a warning: the data should never do that),
// and object types forget it as their last event.
void SND_fn_vStopPlaysOfUnloadedEvent(SoundEventHandle event);

// Seconds, -1.0 switches a distance off. Refused (and reported) when the
// saturation is not above 0 or the inaudible distance lies below the
// transition.
void SND_fn_vSetDefaultRollOffParameters(float saturation, float clamp, float transition, float inaudible);

// The MultiLayer parameters of the play being started or updated, shared by
// every play: values of parameters 0..31 and the on-off bits. The resource
// layer reads it during PlayResource and UpdatePlay.
struct SndMultiLayerTable
{
    int32_t alValues[32];
    uint32_t ulOnOff;
};
const SndMultiLayerTable* SND_fn_pGetMultiLayerTable();
