// The dynamics flag word with its sub-records, and the speed and force
// operations that the collision response, the animation and the scripts use.
#include "DYNmain.h"

#include <cmath>
#include <cstring>

#include "COLstruct.h"
#include "COLvec.h"
#include "base/memory/Allocator.h"

using namespace colv;

namespace
{
// Fills raw memory without running a constructor, so T must be a plain record for which all-zero
// bytes are a valid state. The block comes from the main allocator and is released with nok::Free.
template <class T> T* NewZeroed()
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(T));
    std::memset(p, 0, sizeof(T));
    return static_cast<T*>(p);
}

// Creates or frees the sub-record of one flag as the flag comes or goes.
template <class T, class Alloc, class Init>
void SwitchRecord(Ptr32<T>* field, uint32_t bit, uint32_t newFlags, uint32_t oldFlags, Alloc alloc, Init init)
{
    // Only a change of the bit acts. When it is set in both words the record and its contents
    // stay, so other flags can change without resetting it.
    if ((newFlags & bit) && !(oldFlags & bit))
    {
        T* record = alloc();
        init(record);
        *field = record;
    }
    else if (!(newFlags & bit) && (oldFlags & bit))
    {
        nok::Free(field->Get());
        *field = nullptr;
    }
}

const MATH_tdst_Vector kZero = {0.0f, 0.0f, 0.0f};

// The unit gravity direction when gravity acts (forces record, gravity on);
// false without one or with a gravity of exactly zero.
bool GravityDirection(const DYN_tdst_Dyna* dyna, MATH_tdst_Vector* u)
{
    // Both the flag and the pointer must agree before the record is read. On false, u is left
    // unwritten, so callers use it only after a true result.
    if (!(dyna->ul_Flags & DYN_C_ForcesRecord) || (dyna->ul_Flags & DYN_C_NoGravity) || !dyna->pst_Forces)
        return false;
    const MATH_tdst_Vector& g = dyna->pst_Forces->st_Gravity;
    if (IsZero(g))
        return false;
    *u = Unit(g);
    return true;
}
} // namespace

DYN_tdst_Dyna* DYN_Alloc()
{
    return NewZeroed<DYN_tdst_Dyna>();
}

void DYN_Init(DYN_tdst_Dyna* d, uint32_t flags, float mass, float maxSpeed, float maxVerticalSpeed,
              const MATH_tdst_Vector* speed, MATH_tdst_Vector* position)
{
    // The mass must not be zero. Mass 4 with speed (2,0,0) stores inverse mass 0.25 and momentum
    // (8,0,0), from which DYN_GetSpeed gets the 2 back.
    d->f_InvMass = 1.0f / mass;
    d->st_Momentum = {speed->x * mass, speed->y * mass, speed->z * mass};
    // Keeps a reference to the caller's vector, which therefore has to outlive this record.
    d->pst_Position = position;
    d->f_MaxSpeed = maxSpeed;
    d->f_MaxVerticalSpeed = maxVerticalSpeed;
    // The old flags come from the record itself: zero after DYN_Alloc, so each sub-record asked
    // for is created. On a record already in use, those present are kept.
    DYN_SetFlags(d, flags, d->ul_Flags);
    // Has to follow DYN_SetFlags, which overwrites the whole flag word.
    d->ul_Flags &= ~0x00C00000u;
}

void DYN_Free(DYN_tdst_Dyna* d)
{
    if (!d)
        return;
    // Ownership is read from the flags, not the pointers, so a flag changed without DYN_SetFlags
    // would leak its sub-record or free the wrong thing. The main record goes last because its
    // fields are needed until then.
    if (d->ul_Flags & DYN_C_ForcesRecord)
        nok::Free(d->pst_Forces.Get());
    if (d->ul_Flags & DYN_C_Rotation)
        nok::Free(d->pst_Rotation.Get());
    if (d->ul_Flags & DYN_C_Response)
        nok::Free(d->pst_Response.Get());
    if (d->ul_Flags & DYN_C_Constraint)
        nok::Free(d->pst_Constraint.Get());
    nok::Free(d);
}

DYN_tdst_Rotation* DYN_Rotation_Alloc()
{
    return NewZeroed<DYN_tdst_Rotation>();
}

DYN_tdst_Response* DYN_Response_Alloc()
{
    return NewZeroed<DYN_tdst_Response>();
}

DYN_tdst_Constraint* DYN_Constraint_Alloc()
{
    return NewZeroed<DYN_tdst_Constraint>();
}

void DYN_InitForcesRecord(DYN_tdst_Forces* forces, const MATH_tdst_Vector* gravity, const MATH_tdst_Vector* force,
                          const MATH_tdst_Vector* force2, float friction)
{
    if (gravity)
        forces->st_Gravity = *gravity;
    if (force)
        forces->st_Force = *force;
    if (force2)
        forces->st_Force2 = *force2;
    forces->f_Friction = friction;
    forces->f_FrictionY = 0.0f;
    forces->f_FrictionZ = 0.0f;
    forces->ul_Reserved = 0;
}

void DYN_Forces_Init(DYN_tdst_Forces* forces, const MATH_tdst_Vector* gravity, const MATH_tdst_Vector* force,
                     const MATH_tdst_Vector* force2, float friction)
{
    DYN_InitForcesRecord(forces, gravity, force, force2, friction);
}

void DYN_Rotation_Init(DYN_tdst_Rotation* rotation)
{
    rotation->ul_Flags = 0;
    rotation->st_AngularMomentum = kZero;
    rotation->st_Torque = kZero;
    rotation->f_MaxAngularMomentum = DYN_C_NoLimit;
}

void DYN_Response_Init(DYN_tdst_Response* response)
{
    response->f_Restitution = 0.0f;
    response->f_TangentFactor = 1.0f;
    response->f_SlopeLimit = 1.0f;
    response->f_SlopeLimit2 = 1.0f;
}

void DYN_Constraint_Init(DYN_tdst_Constraint* constraint)
{
    constraint->st_Axis = kZero;
    constraint->uc_Kind = 0;
}

// Sole place here where sub-records come and go with their flags. oldFlags must describe the
// records the object really holds: a missing bit would allocate over a live record, and a surplus
// one would free a record that is not there.
void DYN_SetFlags(DYN_tdst_Dyna* dyna, uint32_t newFlags, uint32_t oldFlags)
{
    // DYN_C_NoForces is derived from the three force bits, so whatever the caller passed for it is
    // replaced.
    if (newFlags & (DYN_C_ApplyForce | DYN_C_ForcesRecord | DYN_C_ForceSource))
        newFlags &= ~DYN_C_NoForces;
    else
        newFlags |= DYN_C_NoForces;

    // The call that creates the forces record drops DYN_C_ApplyForce. To have both, set the bit
    // again in a later call, when the old flags already hold the record.
    if ((newFlags & DYN_C_ForcesRecord) && !(oldFlags & DYN_C_ForcesRecord))
        newFlags &= ~DYN_C_ApplyForce;
    SwitchRecord(&dyna->pst_Forces, DYN_C_ForcesRecord, newFlags, oldFlags, NewZeroed<DYN_tdst_Forces>,
                 [](DYN_tdst_Forces* f) { DYN_InitForcesRecord(f, &kZero, &kZero, &kZero, 1.0f); });
    SwitchRecord(&dyna->pst_Rotation, DYN_C_Rotation, newFlags, oldFlags, DYN_Rotation_Alloc, DYN_Rotation_Init);
    SwitchRecord(&dyna->pst_Response, DYN_C_Response, newFlags, oldFlags, DYN_Response_Alloc, DYN_Response_Init);
    SwitchRecord(&dyna->pst_Constraint, DYN_C_Constraint, newFlags, oldFlags, DYN_Constraint_Alloc,
                 DYN_Constraint_Init);
    dyna->ul_Flags = newFlags;
}

void DYN_GetSpeed(const DYN_tdst_Dyna* dyna, MATH_tdst_Vector* out)
{
    *out = Mul(dyna->st_Momentum, dyna->f_InvMass);
}

// An object of no inverse mass keeps its momentum, as the collision
// response does: no finite momentum gives it a speed.
void DYN_SetSpeed(DYN_tdst_Dyna* dyna, const MATH_tdst_Vector* speed)
{
    if (dyna->f_InvMass != 0.0f)
        dyna->st_Momentum = Mul(*speed, 1.0f / dyna->f_InvMass);
}

void DYN_SetHorizontalSpeed(DYN_tdst_Dyna* dyna, const MATH_tdst_Vector* speed)
{
    MATH_tdst_Vector v = *speed;
    MATH_tdst_Vector u;
    // Removes the part along gravity: (3,0,4) under downward gravity becomes (3,0,0), so the
    // object's present vertical speed is lost too. Without gravity, or with a tiny one, the speed
    // is used whole. The order matters, since GravityDirection proves pst_Forces before it is
    // read.
    if (GravityDirection(dyna, &u) && !IsSmall(dyna->pst_Forces->st_Gravity, 0.0001f))
        v = Sub(v, Mul(u, Dot(v, u)));
    DYN_SetSpeed(dyna, &v);
}

void DYN_SetSpeedKeepVertical(DYN_tdst_Dyna* dyna, const MATH_tdst_Vector* speed)
{
    MATH_tdst_Vector v = *speed;
    MATH_tdst_Vector u;
    if (GravityDirection(dyna, &u))
    {
        MATH_tdst_Vector current;
        DYN_GetSpeed(dyna, &current);
        // Adds the current speed along gravity to the one given, without removing any vertical
        // part of the latter. Current (1,0,-5) with (3,0,0) gives (3,0,-5), but with (3,0,2) gives
        // (3,0,-3).
        v = Add(v, Mul(u, Dot(current, u)));
    }
    DYN_SetSpeed(dyna, &v);
}

float DYN_GetFrictionForSpeed(const DYN_tdst_Dyna* dyna, float speed)
{
    const MATH_tdst_Vector force = dyna->pst_Forces ? dyna->pst_Forces->st_Force : kZero;
    // The friction at which drag equals the stored force at this speed: force length 6 at speed 3
    // gives 2. The speed must not be zero.
    return Len(force) / speed;
}

int32_t DYN_SetSpeedGoal(DYN_tdst_Dyna* dyna, float* outFriction, MATH_tdst_Vector* outForce,
                         const MATH_tdst_Vector* goal, float time)
{
    MATH_tdst_Vector current;
    DYN_GetSpeed(dyna, &current);
    // Only lengths enter the friction formula, so the current direction of motion has no influence
    // on it.
    const float g = Len(*goal);
    const float e = Len(current);
    const float oneEleventh = -0.09090909f;
    // Solves an exponential approach at rate k times inverse mass, so that after the given time
    // the gap is one eleventh of the goal. From rest to 11 with inverse mass 1 and time 1, k = ln
    // 11, about 2.4, and the gap shrinks from 11 to 1.
    const float k = -std::log(std::fabs(g / (e - g) * oneEleventh)) / (dyna->f_InvMass * time);
    const MATH_tdst_Vector force = Mul(Unit(*goal), g * k * dyna->f_InvMass);
    // A goal as long as the current speed, or no time to reach it, has no
    // finite answer: nothing is driven then.
    if (!std::isfinite(k) || !std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z))
    {
        *outFriction = 0.0f;
        *outForce = kZero;
        // A zero goal ends here as well, because the logarithm of 0 is infinite. The forces record
        // keeps its earlier friction and force.
        return 0;
    }
    *outFriction = k;
    *outForce = force;
    if (!(dyna->ul_Flags & DYN_C_ForcesRecord) || !dyna->pst_Forces)
        return 0;
    dyna->pst_Forces->f_Friction = k;
    dyna->pst_Forces->st_Force = force;
    return 1;
}

void DYN_SetConstraint(DYN_tdst_Constraint* constraint, uint8_t kind, const MATH_tdst_Vector* p1,
                       const MATH_tdst_Vector* p2, const MATH_tdst_Vector* p3, float rounding)
{
    constraint->uc_Kind = kind;
    constraint->st_Point1 = *p1;
    constraint->st_Point2 = *p2;
    // The third point is optional and stored as zero when absent, whereas the first two must be
    // given. The axis is not touched here.
    constraint->st_Point3 = p3 ? *p3 : kZero;
    constraint->f_Rounding = rounding;
}

int32_t DYN_IsParallel(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    // The vectors are not normalised, so the limit scales with both lengths: very short vectors
    // pass at any angle, and opposite directions count as parallel.
    return IsSmall(Cross(*a, *b), 1e-7f) ? 1 : 0;
}
