// The rope (modifier type 20): a Verlet chain of points hanging from its
// owner that the hero grabs, swings on and turns around, and the operations
// the script built-ins call on it.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"
#include "Rope2D.h"

enum : uint32_t
{
    MDF_C_Rope_ResetSpeeds = 0x1,
    MDF_C_Rope_PlaneY = 0x2, // the swing turns about the owner's Y axis
    MDF_C_Rope_PlaneX = 0x4, // about its X axis
    MDF_C_Rope_Mirrored = 0x8,
    MDF_C_Rope_Turning = 0x10,
    MDF_C_Rope_Released = 0x20,
    MDF_C_Rope_Held = 0x40,
    MDF_C_Rope_ClearFathers = 0x80,
    MDF_C_Rope_Collide = 0x100,
};

enum : uint32_t
{
    MDF_C_RopePoint_Free = 0,
    MDF_C_RopePoint_Fixed = 1,
    MDF_C_RopePoint_Grip = 2,
    MDF_C_RopePoint_FileBare = 4,
    MDF_C_RopePoint_Bare = 8,
    MDF_C_RopePoint_Taut = 18,
};

// The rope's sound events on its owner.
inline constexpr uint32_t MDF_C_Rope_SoundInit = 0x00060074;
inline constexpr uint32_t MDF_C_Rope_SoundSwing = 0x00060076;
inline constexpr uint32_t MDF_C_Rope_SoundRelease = 0x00060078;

struct MDF_tdst_RopePoint
{
    uint32_t ul_Kind;
    // Kinds 4 and 8: the point's own position. Other kinds: the member index
    // of its object in the group (raw bits of x) and the object's 4-byte
    // address (raw bits of y); read them through the accessors below.
    MATH_tdst_Vector st_Place;
    MATH_tdst_Vector st_Target;
    MATH_tdst_Vector st_OldPos;
    MATH_tdst_Vector st_Accel;
    Ptr32<OBJ_tdst_GameObject> pst_Anchor;
};

struct MDF_tdst_Rope
{
    OBJ_tdst_GameObject* pst_Owner;
    uint32_t ul_Flags;
    float f_SegmentLength;
    MATH_tdst_Vector st_Gravity;
    float f_Reserved1;
    float f_Reserved2;
    float f_ReleaseDamping;
    float f_ReleaseStiffness;
    float f_Reserved3;
    float f_Reserved4;
    uint32_t ul_NumPoints;
    MDF_tdst_RopePoint* dst_Points;
    MATH_tdst_Vector st_OwnerOldPos;
    uint32_t b_WasRewinding;
    float f_TurnSpeed;
    float f_TurnAccel;
    float f_TurnRampAngle;
    float f_TurnFactor;
    float f_TurnAngle;
    int32_t l_SoundPlayId;
    Rope2D o_Swing;
};

// A point's object: none for bare points.
OBJ_tdst_GameObject* MDF_RopePoint_Object(const MDF_tdst_RopePoint* point);
uint32_t MDF_RopePoint_Index(const MDF_tdst_RopePoint* point);
// The position a step reads and writes: its own for bare points, its
// object's translation otherwise; null for a point whose object was not
// found.
MATH_tdst_Vector* MDF_Rope_PointPos(MDF_tdst_RopePoint* point);

void MDF_Rope_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_Rope_Destroy(MDF_tdst_Modifier* modifier);
uint32_t MDF_Rope_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_Rope_Reinit(MDF_tdst_Modifier* modifier);
void MDF_Rope_Apply(MDF_tdst_Modifier* modifier, void* target);

// What the script built-ins call.
void MDF_Rope_Grab(MDF_tdst_Rope* rope, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* push);
void MDF_Rope_Push(MDF_tdst_Rope* rope, const MATH_tdst_Vector* push, float turnTime, float rampTime);
void MDF_Rope_StartSwing(MDF_tdst_Rope* rope, float direction);
void MDF_Rope_InitSwing(MDF_tdst_Rope* rope, int32_t direction, float accelTime, float startFactor, float period);
void MDF_Rope_HoldSwing(MDF_tdst_Rope* rope, int32_t hold);
int32_t MDF_Rope_Release(MDF_tdst_Rope* rope);
void MDF_Rope_DetachAll(MDF_tdst_Rope* rope);
void MDF_Rope_AddPointAccel(MDF_tdst_Rope* rope, const OBJ_tdst_GameObject* object, const MATH_tdst_Vector* accel);
OBJ_tdst_GameObject* MDF_Rope_GetPointAnchor(MDF_tdst_Rope* rope, const OBJ_tdst_GameObject* object);
int32_t MDF_Rope_IsFixedBelow(MDF_tdst_Rope* rope, const OBJ_tdst_GameObject* object);
int32_t MDF_Rope_IsGripSettled(MDF_tdst_Rope* rope, float distance);
float MDF_Rope_GetAnchorDistance(MDF_tdst_Rope* rope, uint32_t point);
float MDF_Rope_GetSwingSpeed(MDF_tdst_Rope* rope);
float MDF_Rope_GetSwingRatio(MDF_tdst_Rope* rope);
float MDF_Rope_GetSwingAmplitude(MDF_tdst_Rope* rope);
float MDF_Rope_GetSwingRamp(MDF_tdst_Rope* rope);
uint32_t MDF_Rope_HasSwingTurned(MDF_tdst_Rope* rope);
float MDF_Rope_GetTurnSpeed(MDF_tdst_Rope* rope);
void MDF_Rope_SetTurnFactor(MDF_tdst_Rope* rope, float factor);
float MDF_Rope_GetLength(MDF_tdst_Rope* rope);
// The swing angles from the grips' positions; clears the released bit.
void MDF_Rope_SyncSwing(MDF_tdst_Rope* rope);
// The points against the cobs of the objects overlapping their objects.
void MDF_Rope_Collide(MDF_tdst_Rope* rope);
