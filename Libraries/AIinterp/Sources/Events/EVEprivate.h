// Private to the event tracks: key blocks, freeing and the playback context.
#pragma once

#include "EVEtracks.h"

#include "AIstruct.h"

#include <cstdint>

// A track's key-data block of `size` bytes followed by `events` events; its
// size is kept in front of it so that a copy knows how much to copy.
// The events start at the next multiple of 4 after the key data.
uint8_t* EVE_pc_AllocKeyBlock(uint32_t size, uint32_t events);
uint32_t EVE_ul_EventsOffset(uint32_t size);
uint32_t EVE_ul_KeyBlockSize(const uint8_t* block);
void EVE_FreeKeyBlock(uint8_t* block);
// True when the track's events live in its key-data block.
bool EVE_b_EventsInKeyBlock(const EVE_tdst_Track* track);

// Frees the tracks and the data record, whatever its reference count.
void EVE_FreeData(EVE_tdst_ListTracksData* data);
void EVE_FreeTrack(EVE_tdst_Track* track);

// The list being played (module globals set for one play call).
struct EVE_tdst_Context
{
    OBJ_tdst_GameObject* pst_Owner;
    EVE_tdst_ListTracks* pst_List;
    EVE_tdst_ListTracksData* pst_Data;
    EVE_tdst_Track* pst_Track;
    EVE_tdst_TrackState* pst_State;
    OBJ_tdst_GameObject* pst_Driven;
    MATH_tdst_Matrix* pst_Reference;
    EVE_tdst_Event* pst_Event;
    float f_TimeInEvent;
    int32_t i_Restart;
};
extern EVE_tdst_Context EVE_gst_Context;

// Keys of event `index` of the track being played applied to its target.
void EVE_ApplyKeys(EVE_tdst_Track* track, EVE_tdst_TrackState* state, uint32_t index, float time);
// Decoded rotation of a key block, as a quaternion {x, y, z, w}; false without one.
bool EVE_b_GetEventQuaternion(const EVE_tdst_Track* track, const EVE_tdst_Event* event, uint32_t index, float q[4]);
// Recorded-state events: restore of the event being played.
void EVE_RestoreRecorded(EVE_tdst_Track* track, EVE_tdst_TrackState* state, EVE_tdst_Event* event, uint32_t index);
// Restore of an event-track snapshot into the owner's own list.
void EVE_RestoreSnapshot(const EVE_tdst_Event* event);
