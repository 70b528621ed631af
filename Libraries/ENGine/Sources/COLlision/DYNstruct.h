// The dynamics record of a game object and its sub-records.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

// DYN_tdst_Dyna ul_Flags.
enum : uint32_t
{
    DYN_C_NoForces = 0x00000001,
    DYN_C_ApplyForce = 0x00000002,
    DYN_C_ForcesRecord = 0x00000004,
    DYN_C_ForceSource = 0x00000008,
    DYN_C_Default = 0x00000040,
    DYN_C_OrientToSpeed = 0x00000200,
    // Two bits wide, so it holds one of four values (0, 0x400, 0x800, 0xC00). Mask first and then
    // compare, since a plain non-zero test cannot tell the last three apart.
    DYN_C_TurnModeMask = 0x00000C00,
    DYN_C_LocalFriction = 0x00001000,
    DYN_C_KeepUp = 0x00002000,
    DYN_C_StopAtTarget = 0x00004000,
    DYN_C_Rotation = 0x00010000,
    DYN_C_Response = 0x00020000,
    DYN_C_NoGravity = 0x00040000,
    DYN_C_NoForce = 0x00080000,
    DYN_C_NoForce2 = 0x00100000,
    DYN_C_Constraint = 0x00200000,
    DYN_C_OnGround = 0x00400000,
    DYN_C_Blocked = 0x00800000,
    DYN_C_RigidContacts = 0x02000000,
    DYN_C_UnscaledTime = 0x04000000,
    DYN_C_NewSpeedOnly = 0x08000000,
    DYN_C_Kinematic = 0x10000000,
    DYN_C_NotInWorldPass = 0x20000000,
    DYN_C_Probe = 0x40000000,
    DYN_C_Active = 0x80000000,
};

// Just below the largest float: "no limit".
inline constexpr float DYN_C_NoLimit = 3.4028220e38f;

struct DYN_tdst_Forces
{
    MATH_tdst_Vector st_Gravity;
    MATH_tdst_Vector st_Force;
    MATH_tdst_Vector st_Force2;
    // The three friction floats must stay adjacent and in this order, because with that flag they
    // are read together as one vector.
    float f_Friction; // x word of the local friction vector with DYN_C_LocalFriction
    float f_FrictionY;
    float f_FrictionZ;
    uint32_t ul_Reserved;
};
static_assert(sizeof(DYN_tdst_Forces) == 52);

struct DYN_tdst_Rotation
{
    uint32_t ul_Flags;
    MATH_tdst_Vector st_AngularMomentum;
    MATH_tdst_Vector st_Torque;
    float f_MaxAngularMomentum;
    MATH_tdst_Matrix st_Inertia;
    MATH_tdst_Matrix st_InvInertia;
    MATH_tdst_Vector st_CenterOfMass;
};
// Three vectors of 12 bytes, two matrices of 68 and two single words: 36 + 136 + 8 = 180.
static_assert(sizeof(DYN_tdst_Rotation) == 180);

struct DYN_tdst_Response
{
    float f_Restitution;
    float f_TangentFactor;
    float f_SlopeLimit;
    float f_SlopeLimit2;
    float f_ScriptValue;
};
static_assert(sizeof(DYN_tdst_Response) == 20);

struct DYN_tdst_Constraint
{
    MATH_tdst_Vector st_Point1;
    MATH_tdst_Vector st_Point2;
    MATH_tdst_Vector st_Point3;
    float f_Rounding;
    MATH_tdst_Vector st_Axis;
    uint8_t uc_Kind; // 0 none, 1 segment, 2 rounded corner
    // Spelled-out padding that rounds the kind byte up to a full word: 36 + 4 + 12 + 4 = 56.
    uint8_t auc_Pad[3];
};
static_assert(sizeof(DYN_tdst_Constraint) == 56);

// Speeds are always f_InvMass x st_Momentum.
struct DYN_tdst_Dyna
{
    uint32_t ul_Flags;
    Ptr32<MATH_tdst_Vector> pst_Position; // translation of the owner's global matrix
    MATH_tdst_Vector st_Momentum;
    MATH_tdst_Vector st_Force;
    // A momentum of 10 with an inverse mass of 0.5 gives a speed of 5. Zero gives no speed,
    // whatever the momentum.
    float f_InvMass;
    Ptr32<DYN_tdst_Forces> pst_Forces;
    float f_MaxSpeed;
    Ptr32<DYN_tdst_Rotation> pst_Rotation;
    Ptr32<DYN_tdst_Response> pst_Response;
    float f_MaxVerticalSpeed;
    Ptr32<DYN_tdst_Constraint> pst_Constraint;
    float f_ScriptParam;
    MATH_tdst_Vector st_Target;
    float f_ProbeLength;
    MATH_tdst_Vector st_ProbeVector;
};
// Four vectors (48 bytes) and eleven words (44) make 92. A Ptr32 counts as one word whatever the
// size of a native pointer.
static_assert(sizeof(DYN_tdst_Dyna) == 92);
