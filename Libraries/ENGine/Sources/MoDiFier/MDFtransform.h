// Modifiers that place, turn or scale their object when it is drawn:
// explode mesh (2), face camera (5), camera link (7), noise scale (26).
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct GEO_tdst_Object;
struct GOBJ_tdst_Object;

struct MDF_tdst_ExplodeMesh
{
    Ptr32<GEO_tdst_Object> pst_Exploded;
    Ptr32<GOBJ_tdst_Object> pst_SavedGraphic;
    uint32_t ul_NumTriangles;
    uint32_t ul_NumPoints;
    uint32_t ul_NumElements;
    float f_ElapsedTime;
    float f_Speed;
    float f_Gravity;
};

// Load casts the file's word straight to these values, so the numbers are part of the file format.
enum : uint8_t
{
    MDF_C_CameraLink_ScreenPlane = 0,
    MDF_C_CameraLink_TangentDisc = 1,
    MDF_C_CameraLink_TurnedFromTarget = 2,
};

struct MDF_tdst_CameraLink
{
    uint8_t uc_Mode;
    uint8_t auc_Kept[3];
    // When set, Apply replaces pst_Target with that group member on each call.
    int32_t l_TargetIndex; // member of the modifier's group; -1 none
    Ptr32<OBJ_tdst_GameObject> pst_Target;
    // Distance in front of the camera for ScreenPlane, radius of the sphere for TangentDisc;
    // TurnedFromTarget does not use it.
    float f_Distance;
    // This and f_Param3 become 1000 when a form 4 block, which lacks them, is loaded.
    float f_Param2;
    float f_Param3;
};
// 4 bytes for mode and padding, 4 for the index, 4 for the pointer and 12 for the floats, which
// holds only while Ptr32 is 4 bytes wide.
static_assert(sizeof(MDF_tdst_CameraLink) == 24);

// Apply walks the first four vectors as float arrays from x, so x, y and z must stay adjacent.
struct MDF_tdst_NoiseScale
{
    MATH_tdst_Vector st_MinScale;
    MATH_tdst_Vector st_MaxScale;
    MATH_tdst_Vector st_Speed;
    MATH_tdst_Vector st_Scale;
    // The object's scale from before Apply, valid only until the matching Unapply.
    MATH_tdst_Vector st_SavedScale;
};

// The one-word block of explode mesh and face camera, absent in a streamed
// read; sets the display-pass bit.
uint32_t MDF_SkipWordLoad(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);

void MDF_ExplodeMesh_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_ExplodeMesh_Destroy(MDF_tdst_Modifier* modifier);
void MDF_ExplodeMesh_Apply(MDF_tdst_Modifier* modifier, void* target);
void MDF_ExplodeMesh_Unapply(MDF_tdst_Modifier* modifier, void* target);
void MDF_ExplodeMesh_Reinit(MDF_tdst_Modifier* modifier);

void MDF_FaceCamera_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_FaceCamera_Apply(MDF_tdst_Modifier* modifier, void* target);

void MDF_CameraLink_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
uint32_t MDF_CameraLink_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_CameraLink_Apply(MDF_tdst_Modifier* modifier, void* target);

void MDF_NoiseScale_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
uint32_t MDF_NoiseScale_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_NoiseScale_Apply(MDF_tdst_Modifier* modifier, void* target);
void MDF_NoiseScale_Unapply(MDF_tdst_Modifier* modifier, void* target);
