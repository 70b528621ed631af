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

// 1 while the universe instance or a world's script pass runs.
extern int32_t ENG_gi_InScriptPass;
// 1 while a world's event-track pass runs.
extern int32_t ENG_gi_InEventPass;
// Set by loads and resets: the next world updates re-sort their broad phase.
extern int32_t ENG_gi_BroadPhaseResort;
// The game callback of a frame: universe script, pending world operations,
// then every world of the world table flagged for update.
void ENG_GameUpdate();
