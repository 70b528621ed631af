// Dynamics built-ins: speed, mass, speed limits, the flag word, activation
// and the values scripts keep in the record. Speeds are inverse mass x
// momentum, in world axes; the step of the same frame uses what is written.
#include "AIfunctions_dyn.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "COLstruct.h"
#include "DYNmain.h"
#include "DYNstruct.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"

#include <cmath>
#include <cstring>

namespace
{
DYN_tdst_Dyna* Dyna(const OBJ_tdst_GameObject* o)
{
    return o && o->pst_Base ? o->pst_Base->pst_Dyna.Get() : nullptr;
}

uint32_t Magnitude(float f)
{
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
    return d ? static_cast<int32_t>(d->ul_Flags & DYN_C_TurnModeMask) : 0;
}

void AI_DYNSetTurnRate(OBJ_tdst_GameObject* o, int32_t bits)
{
    if (DYN_tdst_Dyna* d = Dyna(o))
        d->ul_Flags = (d->ul_Flags & ~DYN_C_TurnModeMask) | (static_cast<uint32_t>(bits) & DYN_C_TurnModeMask);
}

float AI_DYNGetMass(OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = Dyna(o);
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
    if ((d->ul_Flags & (DYN_C_ForcesRecord | DYN_C_NoGravity)) == DYN_C_ForcesRecord && d->pst_Forces)
    {
        const MATH_tdst_Vector g = d->pst_Forces->st_Gravity;
        if (std::fabs(g.x) > 0.0001f || std::fabs(g.y) > 0.0001f || std::fabs(g.z) > 0.0001f)
        {
            const float l = Length(g);
            const MATH_tdst_Vector u = {g.x / l, g.y / l, g.z / l};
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
    const float s = Length(v);
    MATH_tdst_Vector sight;
    OBJ_GetSight(o, &sight);
    const float l = Length(sight);
    v = l > 0.0f ? MATH_tdst_Vector{sight.x * s / l, sight.y * s / l, sight.z * s / l} : MATH_tdst_Vector{0, 0, 0};
    AI_DYNSetSpeedOf(d, &v);
}

float AI_DYNGetUserValue(OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = Dyna(o);
    return d ? d->f_ProbeLength : 0.0f;
}
} // namespace

int32_t AI_DYNVectorIsSmall(const MATH_tdst_Vector* v, uint32_t tolerance)
{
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
    const float k = dyna->f_InvMass;
    dyna->st_Momentum = {speed->x / k, speed->y / k, speed->z / k};
    return dyna;
}

void AI_DYNScaleSpeedTo(DYN_tdst_Dyna* dyna, float length)
{
    MATH_tdst_Vector& m = dyna->st_Momentum;
    const float l = Length(m);
    if (l == 0.0f)
        return;
    const float k = length / dyna->f_InvMass / l;
    m = {m.x * k, m.y * k, m.z * k};
}

int32_t AI_DYNSetSpeed(OBJ_tdst_GameObject* object, MATH_tdst_Vector* speed)
{
    if (DYN_tdst_Dyna* d = Dyna(object))
        AI_DYNSetSpeedOf(d, speed);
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
    if (!object)
        return -1;
    DYN_tdst_Dyna* d = Dyna(object);
    if (!d)
        return 0;
    const uint32_t old = d->ul_Flags;
    uint32_t flags = static_cast<uint32_t>(set) | (old & ~static_cast<uint32_t>(clear));
    // The answer is the word before the "no forces" bit is derived; a new
    // forces record clears bit 0x2, as the record keeps it.
    if ((flags & DYN_C_ForcesRecord) && !(old & DYN_C_ForcesRecord))
        flags &= ~DYN_C_ApplyForce;
    DYN_SetFlags(d, flags, old);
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
    return 1;
}

float AI_DYNGetSpeedNorm(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector v;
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
    d->f_InvMass = 1.0f / mass;
    return 1;
}

void AI_DYNSetMaxSpeed(OBJ_tdst_GameObject* object, float limit)
{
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

AI_FUNCTIONS_DYN(AI_DEFINE_EVALUATOR, AI_NO_ROW)
