// Event tracks: loading, lists of objects, playback and the recorded events
// of the rewind recorder.
#pragma once

#include "EVEstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Matrix;
struct WOR_tdst_World;

// ---- Lists of objects -----------------------------------------------------

// An empty list whose data has one reference.
void EVE_CreateObjectListTracks(OBJ_tdst_GameObject* object);
// Frees the play states, releases the data and frees the list.
void EVE_FreeObjectListTracks(OBJ_tdst_GameObject* object);
// The copy gets a deep copy of the source's list (data, events, key blocks).
void EVE_CopyObjectListTracks(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source);
// Copies the matrix into the object's reference matrix, made when missing.
void EVE_SetObjectExtraMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);

// Gives the object a new track list whose play states start null; returns
// the address of its data slot, which the resource loader fills (null when
// no list was made).
uint32_t* EVE_NewObjectListTracks(OBJ_tdst_GameObject* object);
// Loader callback of event-track data: new data with no reference yet.
uint32_t EVE_ul_CallbackLoadListTracks(uint32_t position);
// The reader under the callback, on the bytes of one resource.
EVE_tdst_ListTracksData* EVE_pst_ReadListTracks(const void* data, uint32_t length);
// After load: play states, keys, reset, and a data reference when asked.
void EVE_InitObjectListTracks(OBJ_tdst_GameObject* object, int32_t addReference);

void EVE_ResolveListKeys(EVE_tdst_ListTracksData* data);
void EVE_ResolveTrackKeys(EVE_tdst_ListTracksData* data, EVE_tdst_Track* track);
// Sizes the play states for the data's tracks, zeroes them, sets the data.
void EVE_AllocTrackStates(EVE_tdst_ListTracks* list, EVE_tdst_ListTracksData* data);
EVE_tdst_ListTracks* EVE_DuplicateListTracks(const EVE_tdst_ListTracks* list);
// Drops one reference; the last frees the tracks and the data.
void EVE_ReleaseListData(EVE_tdst_ListTracksData* data);
// Frees a recording list whole.
void EVE_FreeListTracks(EVE_tdst_ListTracks* list);

// ---- Ring tracks of the rewind recorder -----------------------------------

// countA ring tracks of capacityA events, then countB of capacityB.
EVE_tdst_ListTracks* EVE_CreateListTracks(uint16_t countA, uint16_t capacityA, uint16_t countB, uint16_t capacityB);
// Event n, counted from the ring start on a ring track.
EVE_tdst_Event* EVE_GetEvent(const EVE_tdst_Track* track, const EVE_tdst_TrackState* state, uint32_t n);
// The slot of event n of a ring track, its duration cleared; the ring start
// advances once the ring is full.
EVE_tdst_Event* EVE_AppendEvent(EVE_tdst_Track* track, EVE_tdst_TrackState* state, uint32_t n);
// Gives every event of a recording track a block of the type's size.
void EVE_PreallocTrackEvent(EVE_tdst_ListTracks* list, EVE_tdst_Track* track, uint16_t type, uint16_t flags,
                            OBJ_tdst_GameObject* object);

// ---- Key data -------------------------------------------------------------

// The block header of an event: {size, key flags}; false without data.
bool EVE_b_GetEventHeader(const EVE_tdst_Track* track, const EVE_tdst_Event* event, uint32_t index, uint16_t* size,
                          uint16_t* keyFlags);
// The start of the event's first key set; null without translation keys.
uint8_t* EVE_pc_GetEventKeyData(const EVE_tdst_Track* track, const EVE_tdst_Event* event, uint32_t index);

// ---- Playback -------------------------------------------------------------

// Plays the event tracks of the world's objects for one frame.
void EVE_MainCall(WOR_tdst_World* world);
// Plays an owner's list; true when track 0 signalled a loop.
bool EVE_PlayListTracks(OBJ_tdst_GameObject* owner, EVE_tdst_ListTracks* list, float* remainder);
// Plays one track of the list being played for the current frame time.
int32_t EVE_PlayTrack(EVE_tdst_Track* track, EVE_tdst_TrackState* state, bool signalLoops, float* remainder);
// Plays one track once with the given time, for the rewind recorder.
void EVE_PlayTrackWithTime(OBJ_tdst_GameObject* owner, EVE_tdst_ListTracksData* data, EVE_tdst_TrackState* state,
                           EVE_tdst_Track* track, float time);

void EVE_ResetTrackState(EVE_tdst_ListTracks* list, uint32_t n);
void EVE_ResetListTracks(EVE_tdst_ListTracks* list);
// A world reset: every track of the object's list back to its start.
void EVE_ResetListTracks(OBJ_tdst_GameObject* object);
void EVE_SetTrackPlaying(EVE_tdst_TrackState* state, bool on);
void EVE_SetAllTracksPlaying(EVE_tdst_ListTracks* list, bool on);
void EVE_SetTrackHeld(EVE_tdst_TrackState* state, bool on);
void EVE_SetAllTracksHeld(EVE_tdst_ListTracks* list, bool on);
uint32_t EVE_GetTrackDurationFrames(const EVE_tdst_ListTracksData* data, uint32_t n);
void EVE_GetTrackTimes(const EVE_tdst_ListTracks* list, uint32_t n, float* position, float* total);
void EVE_SetListTime(EVE_tdst_ListTracks* list, float time);
void EVE_GoToEnd(EVE_tdst_ListTracks* list);
// First event with that label that is no go-to or jump; -1 when none.
int32_t EVE_FindEventOfType(const EVE_tdst_Track* track, const EVE_tdst_TrackState* state, uint16_t nibble,
                            float* startTime);
// The event a time falls in; the time becomes the time inside it.
uint32_t EVE_TimeToEventIndex(const EVE_tdst_Track* track, const EVE_tdst_TrackState* state, float* time);
// Every track of the list being played to that time, entered bits cleared.
void EVE_SetCurrentListTime(float time);

// The frame time the player advances by (seconds; negative plays backwards).
extern float EVE_gf_FrameTime;
// Tracks disabled by animation: bit n of word 0 for ids below 32, word 1 above.
extern uint32_t EVE_gaul_DisabledTracks[2];
// Switch A: reference snapshots and hierarchy-relative keys.
extern int32_t EVE_gi_LocalKeys;
// Switch B: restores of snapshots and recorded states.
extern int32_t EVE_gi_RestoreStates;
// Raised while the rewind recorder plays tracks.
extern int32_t EVE_gi_RecorderPlay;
// Set by animation while it plays its own tracks with script events off.
extern int32_t EVE_gi_AnimScriptsOff;
// While an event of an event-track list plays: its duration in 1/60 s and
// the time it ran in this frame; false outside event playback.
bool EVE_b_GetRunningEvent(uint16_t* frames, float* timeThisFrame);
// The value word of the track being played (node category of the
// event-track value); null outside a play.
uint32_t* EVE_pul_CurrentTrackValue();
