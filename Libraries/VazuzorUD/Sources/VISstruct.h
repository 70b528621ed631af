// The graphics part of a game object.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct GOBJ_tdst_Object;
struct OBJ_tdst_GameObject;
struct LOA_tdst_Cursor;
class PCVertexBuffer;

// A record shared by the visuals that name its key, counted; freed with its
// last user.
struct VIS_tdst_SharedRecord
{
    int32_t l_UseCount;
    uint32_t ul_Key;
    Ptr32<VIS_tdst_SharedRecord> pst_Next;
};

// What a visual, or an animation record, hands the graphics as reference:
// a reference object, a second one and a block of values, with flag bits.
struct VIS_tdst_Reference
{
    uint32_t aul_BlockA[3];
    uint32_t aul_BlockB[3];
    uint8_t uc_Flags;
    uint8_t auc_Pad[3];
    Ptr32<OBJ_tdst_GameObject> pst_Object;
    Ptr32<OBJ_tdst_GameObject> pst_Object2;
};

// Reference flags: changed (to be taken up), the reference object may be
// replaced, the second one is set and may be replaced, cleared by a release.
inline constexpr uint8_t VIS_C_Ref_Changed = 0x08;
inline constexpr uint8_t VIS_C_Ref_Replaceable = 0x10;
inline constexpr uint8_t VIS_C_Ref_Second = 0x20;
inline constexpr uint8_t VIS_C_Ref_Held = 0x40;
// The bits copied from one object's reference to another's.
inline constexpr uint8_t VIS_C_Ref_Copied = 0x01 | 0x02 | 0x04 | 0x08 | 0x40;

struct VIS_tdst_Visual
{
    Ptr32<GOBJ_tdst_Object> pst_Object;
    Ptr32<GOBJ_tdst_Object> pst_Material;
    uint32_t ul_DrawMask;
    Ptr32<uint32_t> pul_InstanceColours; // count, then the colours; owned
    uint8_t uc_LightGroupMask;
    uint8_t uc_Flags;
    int8_t c_SortLayer;
    uint8_t uc_ClipFlags; // filled by the frustum test of its box
    uint32_t ul_RunTime1;
    uint32_t ul_Word;
    uint32_t ul_RunTime2;
    Ptr32<VIS_tdst_SharedRecord> pst_Shared;
    Ptr32<uint8_t> p_KeyedTextures;
    Ptr32<OBJ_tdst_GameObject> pst_AmbientSource;
    Ptr32<OBJ_tdst_GameObject> pst_FogZone;
    // Ambient state; for a particle generator the first word is its particle instance.
    float af_AmbientStart[3];
    uint32_t aul_AmbientColours[3];
    uint32_t ul_AmbientFlags;
    // The visual's own packed vertex buffer for the driver, or none.
    Ptr32<PCVertexBuffer> pst_VertexBuffer;
    VIS_tdst_Reference st_Reference;
    // Drawn instead of the material when set (not counted: it belongs to
    // the object it was taken from).
    Ptr32<GOBJ_tdst_Object> pst_MaterialOverride;
};

inline constexpr uint32_t VIS_C_DefaultDrawMask = 0x0D2255FF;
// Flags byte value of a wave-grid surface: the geometry draw hands it to the
// driver's water pass instead of drawing it.
inline constexpr uint8_t VIS_C_Flags_Water = 1;
// Ambient flag: start again from the current source on next use.
inline constexpr uint32_t VIS_C_AmbientResetOnNextUse = 0x08;

// Drops a use of the shared record; the last one frees it.
void VIS_ReleaseSharedRecord(VIS_tdst_SharedRecord* record);
// Releases the keyed texture references of the visual.
void VIS_ReleaseKeyedTextures(VIS_tdst_Visual* visual);

// The shared record of a key from the graphics library's keyed registry,
// created when missing, its use count raised.
VIS_tdst_SharedRecord* VIS_GetSharedRecord(uint32_t key);
// Reads the visual's packed vertex buffer: in a speed-mode stream from the
// cursor, which moves past the block; otherwise from the key's own resource,
// leaving the cursor untouched (a missing key reads nothing). False when the
// block does not hold what it announces: no buffer is made and, in a stream,
// the cursor is marked short.
bool VIS_LoadPackedBuffer(VIS_tdst_Visual* visual, LOA_tdst_Cursor* cursor, uint32_t key);
// Releases the visual's packed vertex buffer.
void VIS_FreePackedBuffer(VIS_tdst_Visual* visual);
// What a loaded visual of an object attached to a world finishes: its graphic
// object's and material's after-load operations, its light references, a
// particle instance, its vertex colours and its transparency bit.
void VIS_FinishAfterLoad(OBJ_tdst_GameObject* object, VIS_tdst_Visual* visual);

// Frees the instance colours and releases the keyed textures and the shared
// record; each pointer becomes null.
void VIS_FreeInstanceData(VIS_tdst_Visual* visual);
// Makes the destination a copy of the source that holds its own references.
void VIS_Copy(const VIS_tdst_Visual* source, VIS_tdst_Visual* destination);
