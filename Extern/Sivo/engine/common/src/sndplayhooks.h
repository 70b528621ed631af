// What the banks, maps and the project need from the plays: stopping the
// plays of an event that is being unloaded, applying every pending change,
// and the project's default roll-off.
#pragma once

#include "sndevent.h"

// Frees every play of the event with the unload warning (code 8) and makes
// every object type whose last event it was forget it.
void SND_fn_vStopEventPlaysForUnload(SndEvent* event);
void SND_fn_vSynchroSound();
// Distances in the engine's units; -1.0 disables one.
void SND_fn_vSetDefaultRollOffParameters(float saturation, float clamp, float transition, float inaudible);
