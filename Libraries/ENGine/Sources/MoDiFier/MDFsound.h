// Sound modifiers: the sound zone (15), the inert generic sound (8) and the
// sound set (35) that registers a voice list.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

enum : uint32_t
{
    MDF_C_SoundZone_Inside = 0x01,
    MDF_C_SoundZone_NoObject = 0x08, // the lists play without an object
    MDF_C_SoundZone_Plane = 0x10,
    MDF_C_SoundZone_Front = 0x20,
    MDF_C_SoundZone_Back = 0x40,
};

enum : uint8_t
{
    MDF_C_SoundZone_Box = 1,    // upper corner, then lower corner
    MDF_C_SoundZone_Sphere = 2, // centre, then radius
};

struct MDF_tdst_SoundZoneShape
{
    uint8_t uc_Kind;
    void* p_Shape;
};

struct MDF_tdst_SoundZone
{
    uint32_t ul_Flags;
    uint32_t ul_EnterCount;
    uint32_t* pul_EnterKinds;
    uint32_t* pul_EnterEvents;
    uint32_t ul_ExitCount;
    uint32_t* pul_ExitKinds;
    uint32_t* pul_ExitEvents;
    MDF_tdst_SoundZoneShape st_Enter;
    MDF_tdst_SoundZoneShape* pst_Exit; // &st_Enter or a record of its own
    int32_t l_Play;                    // the last play the zone started, -1 none
};

struct MDF_tdst_SoundSet
{
    uint32_t ul_Key;
    uint32_t ul_Count;
    uint32_t* pul_Events;
    // This instance registered the list: only it removes it again.
    uint32_t b_Registered;
};

void MDF_SoundZone_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_SoundZone_Destroy(MDF_tdst_Modifier* modifier);
void MDF_SoundZone_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_SoundZone_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_SoundZone_Reinit(MDF_tdst_Modifier* modifier);
// Stops the zone's sound when it still plays and forgets where the listener
// was, so that the zone starts afresh.
void MDF_SoundZone_Refresh(MDF_tdst_Modifier* modifier);
// Plays the exit list of an inside zone (not in plane mode) and puts it
// outside.
void MDF_SoundZone_Leave(MDF_tdst_Modifier* modifier);
// The local centre of the enter zone; `out` stays for a zone without shape.
void MDF_SoundZone_GetCenter(const MDF_tdst_SoundZone* data, MATH_tdst_Vector* out);
// 32 in front of the plane, 64 behind it (on it included), 0 outside the
// enter zone.
uint32_t MDF_SoundZone_PlaneSide(const MDF_tdst_SoundZone* data, const MATH_tdst_Matrix* matrix,
                                 const MATH_tdst_Vector* point);

void MDF_GenericSound_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_GenericSound_Destroy(MDF_tdst_Modifier* modifier);
uint32_t MDF_GenericSound_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_GenericSound_Reinit(MDF_tdst_Modifier* modifier);

void MDF_SoundSet_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_SoundSet_Destroy(MDF_tdst_Modifier* modifier);
uint32_t MDF_SoundSet_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
