// Pendulums: the shared pendulum record and step, and the three types that
// swing with it: the pendulum (type 22), the gizmo pendulum (type 33) and
// the bump sway (type 34).
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct LOA_tdst_Cursor;

enum : uint32_t
{
    MDF_C_Pendulum_AxisAway = 0x1,
    MDF_C_Pendulum_AxisX = 0x2,
    MDF_C_Pendulum_AxisY = 0x4,
    MDF_C_Pendulum_AxisZ = 0x8,
    MDF_C_Pendulum_InitBits = 0xF,
};

// Normals of planes through the pivot, in the father's frame.
struct MDF_tdst_PendulumLimit
{
    MATH_tdst_Vector st_Na, st_Nb, st_Nc, st_Nd;
};

struct MDF_tdst_Pendulum
{
    uint32_t ul_Flags;
    float f_RestLength;
    float f_Inertia;
    float f_TimeScale;
    float f_WindFactor;
    MATH_tdst_Vector st_Gravity;
    MATH_tdst_Vector st_PivotLast;
    MATH_tdst_Vector st_Bob; // in the father's frame
    MATH_tdst_Vector st_Velocity;
    uint32_t ul_NumLimits;
    MDF_tdst_PendulumLimit* dst_Limits;
};

struct MDF_tdst_GizmoPendulumElement
{
    uint32_t ul_Index; // additional matrix of the owner
    MATH_tdst_Matrix st_Rest;
    MDF_tdst_Pendulum st_Pendulum;
};

struct MDF_tdst_GizmoPendulum
{
    uint32_t ul_NumElements;
    MDF_tdst_GizmoPendulumElement* dst_Elements;
};

struct MDF_tdst_BumpSwayElement
{
    MATH_tdst_Matrix st_M0; // rest orientation
    MATH_tdst_Matrix st_M1; // current, relative to M2
    MATH_tdst_Matrix st_M2; // the pivot in world space
    MDF_tdst_Pendulum st_Pendulum;
};

inline constexpr uint32_t MDF_C_BumpSway_Slots = 3;

struct MDF_tdst_BumpSwaySlot
{
    OBJ_tdst_GameObject* pst_Object;
    int32_t l_Play;
};

struct MDF_tdst_BumpSway
{
    float f_RangeSquared;
    float f_PushFactor;
    float f_VerticalPush;
    uint32_t ul_NumElements;
    MDF_tdst_BumpSwayElement* dst_Elements;
    uint32_t ul_Sound; // -1: none
    float f_SoundThreshold;
    MDF_tdst_BumpSwaySlot ast_Slots[MDF_C_BumpSway_Slots];
};

void MDF_Pendulum_Init(MDF_tdst_Pendulum* p, const MATH_tdst_Matrix* g, const MATH_tdst_Matrix* l,
                       const MATH_tdst_Matrix* f);
void MDF_Pendulum_ChooseAxis(MDF_tdst_Pendulum* p, const MATH_tdst_Matrix* g);
// The class 0-5 of the direction against the limit; r for classes 3 and 4.
int32_t MDF_Pendulum_ClassifyLimit(const MDF_tdst_PendulumLimit* limit, const MATH_tdst_Vector* u, float* r);
void MDF_Pendulum_CorrectVelocity(const MDF_tdst_PendulumLimit* limit, int32_t limitClass, float r,
                                  MATH_tdst_Vector* v);
void MDF_Pendulum_Step(MDF_tdst_Pendulum* p, MATH_tdst_Matrix* w, const MATH_tdst_Matrix* rest,
                       const MATH_tdst_Matrix* f, OBJ_tdst_GameObject* windObject, const MATH_tdst_Vector* push,
                       int32_t noWind);
// Reads a pendulum block into the record; its length, 0 when it does not fit.
uint32_t MDF_Pendulum_Load(MDF_tdst_Pendulum* p, LOA_tdst_Cursor* cursor);
// The record with its own copy of the limits.
void MDF_Pendulum_CopyRecord(MDF_tdst_Pendulum* to, const MDF_tdst_Pendulum* from);

void MDF_Pendulum_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_Pendulum_Destroy(MDF_tdst_Modifier* modifier);
void MDF_Pendulum_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_Pendulum_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_Pendulum_Reinit(MDF_tdst_Modifier* modifier);

void MDF_GizmoPendulum_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_GizmoPendulum_Destroy(MDF_tdst_Modifier* modifier);
void MDF_GizmoPendulum_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_GizmoPendulum_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_GizmoPendulum_Reinit(MDF_tdst_Modifier* modifier);

void MDF_BumpSway_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_BumpSway_Destroy(MDF_tdst_Modifier* modifier);
void MDF_BumpSway_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_BumpSway_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_BumpSway_Reinit(MDF_tdst_Modifier* modifier);
// 0 at rest, 1 near the camera or the hero, 2 swinging back.
int32_t MDF_BumpSway_Activity(MDF_tdst_BumpSwayElement* element);
void MDF_BumpSway_StartSound(MDF_tdst_BumpSway* sway, OBJ_tdst_GameObject* pusher);
