// State of the engine's main loop that the bigfile reader looks at.
#pragma once

#include <cstdint>

// Non-zero once the program is to end; the bigfile reader frees its read
// buffers only then.
extern int32_t ENG_gi_QuitRequest;

struct VIS_tdst_Visual;

// While set, object removal may hand visuals to the deferred-release ring.
extern int32_t ENG_gi_DeferredReleaseOn;
// Queues the visual for a later release; 0 when the ring is full.
int32_t ENG_DeferVisualRelease(VIS_tdst_Visual* visual);

// Set from a world load or reset until the game update that follows ends.
extern int32_t ENG_gi_AfterLoad;

// Set while the engine loop runs frames; callbacks on all objects wait for it.
extern int32_t ENG_gi_LoopRunning;
