// Dynamics built-ins of the rotation sub-record (angular momentum, torque,
// its limit and the settling flags) and of the contact-response sub-record
// (bounce, slide and the two contact cosines).
#include "AIfunctions_dynrot.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "DYNstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"

namespace
{
// Works on two optional parts of an object's dynamics record. Dyna walks from the object through
// its base to the record, and Rotation and Response go one step further, each asking for both its
// bit in ul_Flags and a non-null pointer. Every accessor here passes through one of those two, so
// a missing link ends in the same null test. The macro at the end builds evaluators that take the
// address of AI_ plus the row's name, so the functions must be declared before it.
constexpr MATH_tdst_Vector c_st_Zero = {0.0f, 0.0f, 0.0f};

DYN_tdst_Dyna* Dyna(const OBJ_tdst_GameObject* o)
{
    return o && o->pst_Base ? o->pst_Base->pst_Dyna.Get() : nullptr;
}

DYN_tdst_Rotation* Rotation(const OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = Dyna(o);
    // A clear flag bit hides the sub-record even when its pointer is set.
    return d && (d->ul_Flags & DYN_C_Rotation) ? d->pst_Rotation.Get() : nullptr;
}

DYN_tdst_Response* Response(const OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Dyna* d = Dyna(o);
    return d && (d->ul_Flags & DYN_C_Response) ? d->pst_Response.Get() : nullptr;
}

void AI_DYNSetTorque(OBJ_tdst_GameObject* o, MATH_tdst_Vector* torque)
{
    if (DYN_tdst_Rotation* r = Rotation(o))
        r->st_Torque = *torque;
}

void AI_DYNGetTorque(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    // The result is written in both cases: the evaluator passes an uninitialised vector and pushes
    // it afterwards, so skipping the write would put garbage on the value stack.
    const DYN_tdst_Rotation* r = Rotation(o);
    *out = r ? r->st_Torque : c_st_Zero;
}

void AI_DYNSetMaxAngularMomentum(OBJ_tdst_GameObject* o, float limit)
{
    // Only the limit is stored; the current angular momentum is not cut down to it here.
    if (DYN_tdst_Rotation* r = Rotation(o))
        r->f_MaxAngularMomentum = limit;
}

float AI_DYNGetMaxAngularMomentum(OBJ_tdst_GameObject* o)
{
    const DYN_tdst_Rotation* r = Rotation(o);
    return r ? r->f_MaxAngularMomentum : 0.0f;
}

// The response fields by their place in the record.
void SetResponse(OBJ_tdst_GameObject* o, float DYN_tdst_Response::*field, float value)
{
    // The member pointer lets one null test serve all the response setters.
    if (DYN_tdst_Response* r = Response(o))
        r->*field = value;
}

float GetResponse(const OBJ_tdst_GameObject* o, float DYN_tdst_Response::*field)
{
    const DYN_tdst_Response* r = Response(o);
    // A stored 0 and a missing sub-record give the same answer.
    return r ? r->*field : 0.0f;
}

float AI_DYNGetResponseFactor(OBJ_tdst_GameObject* o)
{
    return GetResponse(o, &DYN_tdst_Response::f_TangentFactor);
}
void AI_DYNSetBounceFactor(OBJ_tdst_GameObject* o, float factor)
{
    SetResponse(o, &DYN_tdst_Response::f_Restitution, factor);
}
float AI_DYNGetBounceFactor(OBJ_tdst_GameObject* o)
{
    return GetResponse(o, &DYN_tdst_Response::f_Restitution);
}
void AI_DYNSetSecondContactCos(OBJ_tdst_GameObject* o, float cosine)
{
    SetResponse(o, &DYN_tdst_Response::f_SlopeLimit2, cosine);
}
float AI_DYNGetSecondContactCos(OBJ_tdst_GameObject* o)
{
    return GetResponse(o, &DYN_tdst_Response::f_SlopeLimit2);
}
void AI_DYNSetFlatContactCos(OBJ_tdst_GameObject* o, float cosine)
{
    SetResponse(o, &DYN_tdst_Response::f_SlopeLimit, cosine);
}
float AI_DYNGetFlatContactCos(OBJ_tdst_GameObject* o)
{
    return GetResponse(o, &DYN_tdst_Response::f_SlopeLimit);
}
void AI_DYNSetResponseExtra(OBJ_tdst_GameObject* o, float value)
{
    SetResponse(o, &DYN_tdst_Response::f_ScriptValue, value);
}

// The lever arm runs from the centre of mass, turned (and scaled) into
// world axes; only the angular momentum changes, never the speed.
void AI_DYNApplyAngularImpulse(OBJ_tdst_GameObject* o, MATH_tdst_Vector* point, MATH_tdst_Vector* impulse)
{
    // A non-null result also proves that the object and its base exist, which the matrix call
    // below relies on.
    DYN_tdst_Rotation* r = Rotation(o);
    if (!r)
        return;
    // Point and centre of mass are subtracted before the transform, so both must be in the
    // object's own axes.
    const MATH_tdst_Vector local = {point->x - r->st_CenterOfMass.x, point->y - r->st_CenterOfMass.y,
                                    point->z - r->st_CenterOfMass.z};
    MATH_tdst_Vector a;
    MATH_TransformVector(&a, OBJ_pst_GetGlobalMatrix(o), &local);
    const MATH_tdst_Vector& j = *impulse;
    MATH_tdst_Vector& l = r->st_AngularMomentum;
    // Adds the cross product a x j. With a = (2, 0, 0) and j = (0, 3, 0) only z changes, by 2 * 3
    // - 0 * 0 = 6. The reference l makes this a write into the record.
    l = {l.x + a.y * j.z - a.z * j.y, l.y + a.z * j.x - a.x * j.z, l.z + a.x * j.y - a.y * j.x};
}
} // namespace

void AI_DYNSetAngularMomentum(OBJ_tdst_GameObject* object, MATH_tdst_Vector* momentum)
{
    if (DYN_tdst_Rotation* r = Rotation(object))
        r->st_AngularMomentum = *momentum;
}

MATH_tdst_Vector* AI_DYNGetAngularMomentum(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    const DYN_tdst_Rotation* r = Rotation(object);
    *out = r ? r->st_AngularMomentum : c_st_Zero;
    return out;
}

void AI_DYNSetResponseFactor(OBJ_tdst_GameObject* object, float factor)
{
    SetResponse(object, &DYN_tdst_Response::f_TangentFactor, factor);
}

void AI_DYNChangeRotationFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    // Clearing comes first, so a bit in both masks ends up set: flags 6, set 1, clear 3 give 1 |
    // (6 & ~3) = 5.
    if (DYN_tdst_Rotation* r = Rotation(object))
        r->ul_Flags = static_cast<uint32_t>(set) | (r->ul_Flags & ~static_cast<uint32_t>(clear));
}

AI_FUNCTIONS_DYNROT(AI_DEFINE_EVALUATOR, AI_NO_ROW)
