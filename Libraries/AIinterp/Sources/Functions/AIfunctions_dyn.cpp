// Dynamics built-ins: speed, mass, speed limits, the flag word, activation
// and the values scripts keep in the record. Speeds are inverse mass x
// momentum, in world axes; the step of the same frame uses what is written.
#include "AIfunctions_dyn.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "COLstruct.h"
#include "DYNmain.h"
#include "DYNrotation.h"
#include "DYNstruct.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Reads and writes an object's dynamics record for scripts. The record holds momentum and inverse
// mass, not speed, so speeds pass through AI_DYNGetSpeedOf and AI_DYNSetSpeedOf. Dyna finds the
// record and answers null if the object, its base or the record is missing; Forces and Constraint
// go one step further and also ask for the matching flag bit. Scripts must therefore turn those
// bits on before forces, friction or a path can be written. Without a record, getters give 0 or a
// zero vector and setters change nothing.
DYN_tdst_Dyna* Dyna(const OBJ_tdst_GameObject* o)
{
    return o && o->pst_Base ? o->pst_Base->pst_Dyna.Get() : nullptr;
}

uint32_t Magnitude(float f)
{
    // With the sign bit removed, the bit patterns of IEEE floats sort like their absolute values,
    // so integers can be compared instead: -1.0 is 0xBF800000 and becomes 0x3F800000. Copying the
    // bytes avoids reading a float through an integer pointer.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits & 0x7FFFFFFFu;
}

float Length(const MATH_tdst_Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float AI_DYNGetMaxSpeed(OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = Dyna(o);
    return d ? d->f_MaxSpeed : 0.0f;
}

void AI_DYNSetMaxSpeeds(OBJ_tdst_GameObject* o, float limit)
{
    if (DYN_tdst_Dyna* d = Dyna(o))
        d->f_MaxSpeed = d->f_MaxVerticalSpeed = limit;
}

int32_t AI_DYNGetTurnRate(OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = Dyna(o);
    // The bits are answered in place, not shifted down, and AI_DYNSetTurnRate expects them in the
    // same position.
    return d ? static_cast<int32_t>(d->ul_Flags & DYN_C_TurnModeMask) : 0;
}

void AI_DYNSetTurnRate(OBJ_tdst_GameObject* o, int32_t bits)
{
    // Bits outside the mask are ignored, so a script cannot disturb other flags here. The word is
    // written directly, without the DYN_SetFlags and DYN_ComputeRotationData steps of
    // AI_DYNChangeFlags.
    if (DYN_tdst_Dyna* d = Dyna(o))
        d->ul_Flags = (d->ul_Flags & ~DYN_C_TurnModeMask) | (static_cast<uint32_t>(bits) & DYN_C_TurnModeMask);
}

float AI_DYNGetMass(OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = Dyna(o);
    // The record keeps the inverse, so a stored 0.25 reads as a mass of 4.
    return d ? 1.0f / d->f_InvMass : 0.0f;
}

float AI_DYNGetMaxVerticalSpeed(OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = Dyna(o);
    return d ? d->f_MaxVerticalSpeed : 0.0f;
}

void AI_DYNSetMaxVerticalSpeed(OBJ_tdst_GameObject* o, float limit)
{
    if (DYN_tdst_Dyna* d = Dyna(o))
        d->f_MaxVerticalSpeed = limit;
}

// The component along gravity goes when the forces record gives a gravity
// that counts; the old vertical speed is not kept.
void AI_DYNSetSpeedHorizontal(OBJ_tdst_GameObject* o, MATH_tdst_Vector* speed)
{
    DYN_tdst_Dyna* d = Dyna(o);
    if (!d)
        return;
    MATH_tdst_Vector v = *speed;
    // One masked comparison asks two things: the forces bit must be on and the no-gravity bit off.
    // If it fails, the speed is written whole, with its vertical part.
    if ((d->ul_Flags & (DYN_C_ForcesRecord | DYN_C_NoGravity)) == DYN_C_ForcesRecord && d->pst_Forces)
    {
        const MATH_tdst_Vector g = d->pst_Forces->st_Gravity;
        // A gravity this close to zero gives no usable direction, and the test also keeps the
        // division by its length away from zero.
        if (std::fabs(g.x) > 0.0001f || std::fabs(g.y) > 0.0001f || std::fabs(g.z) > 0.0001f)
        {
            const float l = Length(g);
            const MATH_tdst_Vector u = {g.x / l, g.y / l, g.z / l};
            // k is the part of the speed along gravity. With gravity (0,0,-10) and speed (3,0,5),
            // u is (0,0,-1) and k is -5, which leaves (3,0,0).
            const float k = v.x * u.x + v.y * u.y + v.z * u.z;
            v = {v.x - u.x * k, v.y - u.y * k, v.z - u.z * k};
        }
    }
    AI_DYNSetSpeedOf(d, &v);
}

void AI_DYNSetAuxValue(OBJ_tdst_GameObject* o, float value)
{
    if (DYN_tdst_Dyna* d = Dyna(o))
        d->f_ScriptParam = value;
}

void AI_DYNSetStopPoint(OBJ_tdst_GameObject* o, MATH_tdst_Vector* point)
{
    if (DYN_tdst_Dyna* d = Dyna(o))
        d->st_Target = *point;
}

void AI_DYNAlignSpeedToSight(OBJ_tdst_GameObject* o)
{
    DYN_tdst_Dyna* d = Dyna(o);
    if (!d)
        return;
    MATH_tdst_Vector v;
    AI_DYNGetSpeedOf(d, &v);
    // Only the length of the old speed is kept; the direction comes from the sight.
    const float s = Length(v);
    MATH_tdst_Vector sight;
    OBJ_GetSight(o, &sight);
    const float l = Length(sight);
    // Dividing by l allows a sight that is not of unit length: speed 6 with sight (0,2,0) gives
    // (0,6,0). A zero sight stops the object.
    v = l > 0.0f ? MATH_tdst_Vector{sight.x * s / l, sight.y * s / l, sight.z * s / l} : MATH_tdst_Vector{0, 0, 0};
    AI_DYNSetSpeedOf(d, &v);
}

float AI_DYNGetUserValue(OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = Dyna(o);
    // The user value is the f_ProbeLength field itself, the one AI_DYNSetUserValue writes, with no
    // separate copy.
    return d ? d->f_ProbeLength : 0.0f;
}

DYN_tdst_Forces* Forces(const OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = Dyna(o);
    // The bit decides first: while it is off the pointer is not used, even if it is set.
    return d && (d->ul_Flags & DYN_C_ForcesRecord) ? d->pst_Forces.Get() : nullptr;
}

DYN_tdst_Constraint* Constraint(const OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = Dyna(o);
    return d && (d->ul_Flags & DYN_C_Constraint) ? d->pst_Constraint.Get() : nullptr;
}

// A goal as long as the current speed, or a zero goal, has no finite
// friction: nothing is written and the answer is 0.
int32_t AI_DYNReachSpeedInTime(OBJ_tdst_GameObject* o, MATH_tdst_Vector* goal, float time)
{
    DYN_tdst_Dyna* d = Dyna(o);
    if (!d || !Forces(o))
        return 0;
    float friction;
    MATH_tdst_Vector force;
    // Both outputs land in locals and are dropped, so a script learns only the returned result,
    // and any lasting change is made inside DYN_SetSpeedGoal.
    return DYN_SetSpeedGoal(d, &friction, &force, goal, time);
}

void AI_DYNSetSecondForce(OBJ_tdst_GameObject* o, MATH_tdst_Vector* force)
{
    if (DYN_tdst_Forces* f = Forces(o))
        f->st_Force = *force;
}

void AI_DYNSetThirdForce(OBJ_tdst_GameObject* o, MATH_tdst_Vector* force)
{
    if (DYN_tdst_Forces* f = Forces(o))
        f->st_Force2 = *force;
}

int32_t AI_DYNSetFrictionForTerminalSpeed(OBJ_tdst_GameObject* o, float speed)
{
    DYN_tdst_Forces* f = Forces(o);
    if (!f)
        return 0;
    // Dyna(o) cannot be null here, since Forces(o) found its record through it. Only f_Friction is
    // written; the Y and Z coefficients keep their values.
    f->f_Friction = DYN_GetFrictionForSpeed(Dyna(o), speed);
    return 1;
}

void SetPath(OBJ_tdst_GameObject* o, uint8_t kind, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
             const MATH_tdst_Vector* corner, float rounding)
{
    // Nothing is stored unless the constraint bit is on and its record exists, and the caller is
    // not told.
    if (DYN_tdst_Constraint* c = Constraint(o))
        DYN_SetConstraint(c, kind, a, b, corner, rounding);
}

void AI_DYNSetPathSegment(OBJ_tdst_GameObject* o, MATH_tdst_Vector* a, MATH_tdst_Vector* b)
{
    // Kind 1 goes with no corner and no rounding; AI_DYNSetPathCorner uses kind 2 and supplies
    // both.
    SetPath(o, 1, a, b, nullptr, 0.0f);
}

void AI_DYNSetPathCorner(OBJ_tdst_GameObject* o, MATH_tdst_Vector* a, MATH_tdst_Vector* b, MATH_tdst_Vector* corner,
                         float rounding)
{
    SetPath(o, 2, a, b, corner, rounding);
}

float AI_DYNGetFriction(OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Forces* f = Forces(o);
    return f ? f->f_Friction : 0.0f;
}

void AI_DYNGetPathDirection(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    const DYN_tdst_Constraint* c = Constraint(o);
    *out = c ? c->st_Axis : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

void AI_DYNGetThirdForce(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    const DYN_tdst_Forces* f = Forces(o);
    *out = f ? f->st_Force2 : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

int32_t AI_DYNVectorIsSmall(const MATH_tdst_Vector* v, uint32_t tolerance)
{
    // The tolerance is the bit pattern of a float, not a number: 0.5 is passed as 0x3F000000. Each
    // axis is tested alone, so (0.25,-0.25,0) passes, and a vector longer than the tolerance can
    // pass as well.
    const uint32_t t = tolerance & 0x7FFFFFFFu;
    return Magnitude(v->x) <= t && Magnitude(v->y) <= t && Magnitude(v->z) <= t;
}

int32_t AI_DYNVectorsEqual(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, uint32_t tolerance)
{
    const MATH_tdst_Vector d = {a->x - b->x, a->y - b->y, a->z - b->z};
    return AI_DYNVectorIsSmall(&d, tolerance);
}

void AI_DYNGetSpeedOf(const DYN_tdst_Dyna* dyna, MATH_tdst_Vector* out)
{
    const float k = dyna->f_InvMass;
    *out = {dyna->st_Momentum.x * k, dyna->st_Momentum.y * k, dyna->st_Momentum.z * k};
}

DYN_tdst_Dyna* AI_DYNSetSpeedOf(DYN_tdst_Dyna* dyna, const MATH_tdst_Vector* speed)
{
    // This is the inverse of AI_DYNGetSpeedOf: with inverse mass 0.25, a speed of 2 is stored as
    // momentum 8. It needs an inverse mass other than 0.
    const float k = dyna->f_InvMass;
    dyna->st_Momentum = {speed->x / k, speed->y / k, speed->z / k};
    return dyna;
}

void AI_DYNScaleSpeedTo(DYN_tdst_Dyna* dyna, float length)
{
    MATH_tdst_Vector& m = dyna->st_Momentum;
    const float l = Length(m);
    // A body at rest has no direction to stretch, so it stays at rest whatever length is asked,
    // and the division by l below is avoided.
    if (l == 0.0f)
        return;
    // The wanted momentum length is the speed over the inverse mass. For speed 5 and inverse mass
    // 0.5 that is 10, so a momentum of length 4 is scaled by 2.5. A negative length reverses the
    // motion.
    const float k = length / dyna->f_InvMass / l;
    m = {m.x * k, m.y * k, m.z * k};
}

int32_t AI_DYNSetSpeed(OBJ_tdst_GameObject* object, MATH_tdst_Vector* speed)
{
    if (DYN_tdst_Dyna* d = Dyna(object))
        AI_DYNSetSpeedOf(d, speed);
    // The answer is 1 even when there is no record and nothing was written.
    return 1;
}

MATH_tdst_Vector* AI_DYNGetSpeed(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    if (const DYN_tdst_Dyna* d = Dyna(object))
        AI_DYNGetSpeedOf(d, out);
    else
        *out = {0.0f, 0.0f, 0.0f};
    return out;
}

int32_t AI_DYNChangeFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    // Three outcomes: -1 for no object, 0 for no record, otherwise the new word, which can itself
    // be 0.
    if (!object)
        return -1;
    DYN_tdst_Dyna* d = Dyna(object);
    if (!d)
        return 0;
    // The old word is kept because both the test for a newly added forces record and DYN_SetFlags
    // need the state before the change.
    const uint32_t old = d->ul_Flags;
    uint32_t flags = static_cast<uint32_t>(set) | (old & ~static_cast<uint32_t>(clear));
    // The answer is the word before the "no forces" bit is derived; a new
    // forces record clears bit 0x2, as the record keeps it.
    if ((flags & DYN_C_ForcesRecord) && !(old & DYN_C_ForcesRecord))
        flags &= ~DYN_C_ApplyForce;
    DYN_SetFlags(d, flags, old);
    // A body that turns takes its mass spread from its zones.
    DYN_ComputeRotationData(object);
    return static_cast<int32_t>(flags);
}

int32_t AI_DYNActivate(OBJ_tdst_GameObject* object)
{
    DYN_tdst_Dyna* d = Dyna(object);
    if (!d)
        return 0;
    d->ul_Flags |= DYN_C_Active;
    return 1;
}

int32_t AI_DYNDeactivate(OBJ_tdst_GameObject* object)
{
    if (DYN_tdst_Dyna* d = Dyna(object))
        d->ul_Flags &= ~DYN_C_Active;
    // This answers 1 without a record too, where AI_DYNActivate answers 0.
    return 1;
}

float AI_DYNGetSpeedNorm(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector v;
    // AI_DYNGetSpeed fills v on both of its paths and returns its address, so an object without a
    // record gives 0.
    return Length(*AI_DYNGetSpeed(object, &v));
}

void AI_DYNSetSpeedNorm(OBJ_tdst_GameObject* object, float length)
{
    if (DYN_tdst_Dyna* d = Dyna(object))
        AI_DYNScaleSpeedTo(d, length);
}

int32_t AI_DYNSetMass(OBJ_tdst_GameObject* object, float mass)
{
    DYN_tdst_Dyna* d = Dyna(object);
    if (!d)
        return 0;
    // The momentum is left alone, so the speed changes with the mass: momentum 8 at mass 4 is
    // speed 2, and after setting mass 8 it is speed 1. To keep a given speed, write it after the
    // mass. The mass must not be 0.
    d->f_InvMass = 1.0f / mass;
    return 1;
}

void AI_DYNSetMaxSpeed(OBJ_tdst_GameObject* object, float limit)
{
    // The vertical limit is untouched; AI_DYNSetMaxSpeeds writes both.
    if (DYN_tdst_Dyna* d = Dyna(object))
        d->f_MaxSpeed = limit;
}

void AI_DYNSetUserValue(OBJ_tdst_GameObject* object, float value)
{
    if (DYN_tdst_Dyna* d = Dyna(object))
        d->f_ProbeLength = value;
}

void AI_DYNSetUserVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* value)
{
    if (DYN_tdst_Dyna* d = Dyna(object))
        d->st_ProbeVector = *value;
}

MATH_tdst_Vector* AI_DYNGetUserVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    const DYN_tdst_Dyna* d = Dyna(object);
    *out = d ? d->st_ProbeVector : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    return out;
}

int32_t AI_DYNGetFlags(OBJ_tdst_GameObject* object)
{
    const DYN_tdst_Dyna* d = Dyna(object);
    return d ? static_cast<int32_t>(d->ul_Flags) : 0;
}

void AI_DYNSetForce(OBJ_tdst_GameObject* object, MATH_tdst_Vector* gravity)
{
    // The vector written is st_Gravity, the one AI_DYNSetSpeedHorizontal and AI_DYNJumpToTarget
    // use as the down direction. AI_DYNSetSecondForce and AI_DYNSetThirdForce write the other two.
    if (DYN_tdst_Forces* f = Forces(object))
        f->st_Gravity = *gravity;
}

int32_t AI_DYNSetFriction(OBJ_tdst_GameObject* object, float coefficient)
{
    if (DYN_tdst_Forces* f = Forces(object))
        f->f_Friction = coefficient;
    return 1;
}

int32_t AI_DYNSetFrictionVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* coefficients)
{
    DYN_tdst_Forces* f = Forces(object);
    if (!f)
        return 0;
    // The x coefficient shares f_Friction with AI_DYNSetFriction, so a later call to that one
    // replaces x and leaves y and z.
    f->f_Friction = coefficients->x;
    f->f_FrictionY = coefficients->y;
    f->f_FrictionZ = coefficients->z;
    return 1;
}

MATH_tdst_Vector* AI_DYNGetFrictionVector(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    const DYN_tdst_Forces* f = Forces(object);
    *out = f ? MATH_tdst_Vector{f->f_Friction, f->f_FrictionY, f->f_FrictionZ} : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    return out;
}

// The apex lies h above the higher of start and target; the object rises
// from the start to it and falls from it onto the target, so the flight time
// is the sum of the two fall times. Without gravity there is no ballistic
// path and nothing changes.
void AI_DYNJumpToTarget(OBJ_tdst_GameObject* object, MATH_tdst_Vector* target, float height)
{
    DYN_tdst_Dyna* d = Dyna(object);
    DYN_tdst_Forces* f = Forces(object);
    // Testing f also covers d, because Forces finds nothing without a record.
    if (!f || !d->pst_Position)
        return;
    const float g = Length(f->st_Gravity);
    if (!(g > 0.0f))
        return;
    // The formulas below assume gravity alone, so this force, friction and the speed limits are
    // removed first. Nothing here puts them back after the landing, and st_Force2 is not cleared.
    f->st_Force = {0.0f, 0.0f, 0.0f};
    f->f_Friction = f->f_FrictionY = f->f_FrictionZ = 0.0f;
    d->f_MaxSpeed = d->f_MaxVerticalSpeed = DYN_C_NoLimit;

    // u points up, against gravity, so the jump works for gravity along any axis.
    const MATH_tdst_Vector u = {-f->st_Gravity.x / g, -f->st_Gravity.y / g, -f->st_Gravity.z / g};
    const MATH_tdst_Vector s = *d->pst_Position, p = *target;
    const MATH_tdst_Vector D = {p.x - s.x, p.y - s.y, p.z - s.z};
    const float h = std::max(height, 0.0f);
    // This is the signed height of the target over the start, negative for a lower target.
    const float rise = Dot(u, D);
    // Drops from the apex to the start and to the target, along -u.
    const float d1 = std::max(rise, 0.0f) + h;
    // With height 2, a target 3 above the start gives d1 = 5 and d2 = 2; a target 3 below gives d1
    // = 2 and d2 = 5.
    const float d2 = std::max(-rise, 0.0f) + h;
    // A fall over d takes sqrt(2d/g), and the rise takes as long as the fall over d1. With gravity
    // 10, a level target and height 5, each half lasts 1, so t is 2 and the upward speed in the
    // next line is 10.
    const float t = (std::sqrt(d1) + std::sqrt(d2)) * std::sqrt(2.0f / g);
    const float up = std::sqrt(2.0f * d1 * g);
    MATH_tdst_Vector v;
    // Only the part of D across gravity is spread over the flight: 6 units in a time of 2 ask for
    // speed 3. The time is 0 only when both drops are 0.
    if (t > 0.0f)
        v = {(D.x - u.x * rise) / t, (D.y - u.y * rise) / t, (D.z - u.z * rise) / t};
    else
        v = {0.0f, 0.0f, 0.0f}; // a level target without height has no flight
    // The upward speed is added after the level part, and the sum is then stored as momentum
    // through the current inverse mass.
    v = {v.x + u.x * up, v.y + u.y * up, v.z + u.z * up};
    AI_DYNSetSpeedOf(d, &v);
}

MATH_tdst_Vector* AI_DYNGetForce(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    const DYN_tdst_Forces* f = Forces(object);
    *out = f ? f->st_Gravity : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    return out;
}

AI_FUNCTIONS_DYN(AI_DEFINE_EVALUATOR, AI_NO_ROW)
AI_FUNCTIONS_DYNFORCE(AI_DEFINE_EVALUATOR, AI_NO_ROW)
