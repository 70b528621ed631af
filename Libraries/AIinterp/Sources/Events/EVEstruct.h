// Event tracks: an object's list of timed event sequences, the shared data
// behind it and the per-object play states.
//
// Durations count frames of 1/60 s. Every address field is 4 bytes wide; an
// event's data word is either the address of its block or, with bit 0 set, a
// compact form {u16 (size << 1) | 1, u16 key flags} whose key values lie in
// the track's key-data block at (size - 4) x event index.
#pragma once

#include "Ptr32.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Event flags: the type under EVE_C_EventFlag_Type, a label nibble on top.
enum : uint16_t
{
    EVE_C_EventFlag_DoOnce = 0x0001,
    EVE_C_EventFlag_ClearedAtLoad = 0x0002,
    EVE_C_EventFlag_TakeReference = 0x0004,
    EVE_C_EventFlag_WaitFalse = 0x0008,
    EVE_C_EventFlag_WaitTrue = 0x0010,
    EVE_C_EventFlag_Mirrored = 0x0020,
    EVE_C_EventFlag_Script = 0x0040,
    EVE_C_EventFlag_Keys = 0x0080,
    EVE_C_EventFlag_Snapshot = 0x0100,
    EVE_C_EventFlag_GoTo = 0x0200,
    EVE_C_EventFlag_JumpAll = 0x0400,
    EVE_C_EventFlag_Hold = 0x0800,
    EVE_C_EventFlag_Recorded = 0x1000,
    EVE_C_EventFlag_Type = 0x17C0,
    EVE_C_EventFlag_Label = 0xF000,
};

// Key flags: the second word of a key block.
enum : uint16_t
{
    EVE_C_KeyFlag_Degree = 0x0003,
    EVE_C_KeyFlag_Matrix = 0x0004,
    EVE_C_KeyFlag_TimeCurve = 0x0008,
    EVE_C_KeyFlag_Quaternion = 0x0010,
    EVE_C_KeyFlag_TwoBones = 0x0020,
    EVE_C_KeyFlag_EndKeys = 0x0040,
    EVE_C_KeyFlag_QuatDelta = 0x0780, // compressed rotation in the file
    EVE_C_KeyFlag_QuatI8 = 0x0800,
    EVE_C_KeyFlag_QuatI16 = 0x1000,
    EVE_C_KeyFlag_Quat24 = 0x2000,
};

// Track flags.
enum : uint16_t
{
    EVE_C_TrackFlag_AutoPlay = 0x0001,
    EVE_C_TrackFlag_Loop = 0x0002,
    EVE_C_TrackFlag_StopAtEnd = 0x0004,
    EVE_C_TrackFlag_ScriptsAlways = 0x0008,
    EVE_C_TrackFlag_NeedsResolve = 0x0010,
    EVE_C_TrackFlag_Ring = 0x0040,
    EVE_C_TrackFlag_Compact = 0x8000, // the file's form of the track header
};

// List flags.
enum : uint16_t
{
    EVE_C_ListFlag_NoReference = 0x0001,
    EVE_C_ListFlag_Resolved = 0x0002,
};

// Play-state flags.
enum : uint16_t
{
    EVE_C_StateFlag_Playing = 0x0001,
    EVE_C_StateFlag_Held = 0x0002,
    EVE_C_StateFlag_Entered = 0x0004,
};

constexpr uint16_t EVE_C_NoBone = 0xFFFF;

struct EVE_tdst_Event
{
    uint16_t uw_NumFrames;
    uint16_t uw_Flags;
    uint32_t ul_Data; // block address, compact form, or 0
};
static_assert(sizeof(EVE_tdst_Event) == 8);

struct EVE_tdst_Track
{
    Ptr32<OBJ_tdst_GameObject> pst_GO; // null: the list's owner
    Ptr32<EVE_tdst_Event> pst_AllEvents;
    Ptr32<uint8_t> pc_AllData; // key values and script nodes
    uint16_t uw_NumEvents;
    uint16_t uw_Flags;
    uint16_t uw_Gizmo; // bone index, EVE_C_NoBone for the object itself
    uint16_t uw_Extra;
};
static_assert(sizeof(EVE_tdst_Track) == 20);

struct EVE_tdst_ListTracksData
{
    Ptr32<EVE_tdst_Track> pst_AllTracks;
    uint16_t uw_NumTracks;
    uint16_t uw_Flags;
    uint32_t ul_NbUsers; // reference count
};
static_assert(sizeof(EVE_tdst_ListTracksData) == 12);

struct EVE_tdst_TrackState
{
    float f_Time;      // seconds in the current event
    uint32_t ul_Value; // ring tracks: capacity (low) and start (high)
    uint16_t uw_CurrentEvent;
    uint16_t uw_Flags;
};
static_assert(sizeof(EVE_tdst_TrackState) == 12);

struct EVE_tdst_ListTracks
{
    Ptr32<EVE_tdst_ListTracksData> pst_Data;
    Ptr32<EVE_tdst_TrackState> pst_States;
    uint16_t uw_NumStates; // capacity of the play-state array
    uint16_t uw_Pad;
};
static_assert(sizeof(EVE_tdst_ListTracks) == 12);

// Ring tracks keep their capacity and start in the play state's value word.
inline uint16_t EVE_uw_RingCapacity(const EVE_tdst_TrackState* s)
{
    return static_cast<uint16_t>(s->ul_Value & 0xFFFF);
}
inline uint16_t EVE_uw_RingStart(const EVE_tdst_TrackState* s)
{
    return static_cast<uint16_t>(s->ul_Value >> 16);
}
inline void EVE_SetRing(EVE_tdst_TrackState* s, uint16_t capacity, uint16_t start)
{
    s->ul_Value = capacity | (uint32_t(start) << 16);
}

// The head of an event's block or compact data.
inline uint16_t EVE_uw_EventType(const EVE_tdst_Event* e)
{
    return e->uw_Flags & EVE_C_EventFlag_Type;
}
inline bool EVE_b_IsCompact(const EVE_tdst_Event* e)
{
    return (e->ul_Data & 1) != 0;
}
