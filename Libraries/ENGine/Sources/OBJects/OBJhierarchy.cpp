// Object matrices and the hierarchy.
#include "OBJhierarchy.h"

#include <cmath>

#include "Events/EVEtracks.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvector.h"

namespace
{
constexpr float Pi = 3.14159265358979f;

// Null both for an object without a hierarchy record and for one whose record has no father.
OBJ_tdst_GameObject* FatherOf(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h ? h->pst_Father.Get() : nullptr;
}

// One turn is enough only for inputs within three Pi of zero. The difference of two atan2 results
// stays within two Pi: 3.0 - (-3.0) = 6.0 becomes about -0.283.
float Wrap(float a)
{
    if (a > Pi)
        a -= 2.0f * Pi;
    else if (a < -Pi)
        a += 2.0f * Pi;
    return a;
}

bool NearlyEqual3(const MATH_tdst_Vector& v, float value)
{
    return std::fabs(v.x - value) <= 0.001f && std::fabs(v.y - value) <= 0.001f && std::fabs(v.z - value) <= 0.001f;
}

float Elevation(const MATH_tdst_Vector* v)
{
    // The flat length is never negative, so the angle stays between -Pi/2 and Pi/2, and a zero
    // vector gives 0.
    const float flat = std::sqrt(v->x * v->x + v->y * v->y);
    const float a = std::fabs(std::atan2(v->z, flat));
    return v->z < 0.0f ? -a : a;
}
} // namespace

void OBJ_SetGlobalMatrix(OBJ_tdst_GameObject* o, const MATH_tdst_Matrix* m)
{
    MTX_Copy(OBJ_pst_GetGlobalMatrix(o), m);
}

void OBJ_GetGlobalMatrix(const OBJ_tdst_GameObject* o, MATH_tdst_Matrix* out)
{
    MTX_Copy(out, OBJ_pst_GetGlobalMatrix(o));
}

void OBJ_SetPosition(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* p)
{
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    m->st_T = *p;
    m->ul_Type |= MATH_Cul_Translation;
}

// The position is given in world space. Without an initial matrix it goes to the global matrix and
// needs no conversion, even when there is a father.
void OBJ_SetInitialPosition(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* p)
{
    MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(o);
    MATH_tdst_Matrix* m = initial ? initial : OBJ_pst_GetGlobalMatrix(o);
    m->st_T = *p;
    m->ul_Type |= MATH_Cul_Translation;
    OBJ_tdst_GameObject* father = FatherOf(o);
    if (initial && father)
    {
        MATH_tdst_Matrix inverse, local;
        // Global is local times the father's global, so multiplying by the inverse of the father's
        // current global makes the initial matrix relative to him.
        MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(father));
        MATH_MulMatrix(&local, initial, &inverse);
        MTX_Copy(initial, &local);
    }
}

void OBJ_SetInitialMatrix(OBJ_tdst_GameObject* o, const MATH_tdst_Matrix* m)
{
    MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(o);
    if (!initial)
        return;
    MTX_Copy(initial, m);
    // The third matrix is copied before the conversion below, so it keeps the world-space values
    // while the initial matrix may become relative.
    if (MATH_tdst_Matrix* third = OBJ_pst_GetThirdMatrix(o))
        MTX_Copy(third, m);
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    // The conversion follows pst_FatherInit, not the current father, to match
    // OBJ_RestoreInitialMatrix, which multiplies by that same object's global matrix.
    if (h && h->pst_FatherInit)
    {
        MATH_tdst_Matrix inverse, local;
        MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(h->pst_FatherInit));
        MATH_MulMatrix(&local, initial, &inverse);
        MTX_Copy(initial, &local);
    }
}

void OBJ_GetSight(const OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    VEC_Scale(out, &OBJ_pst_GetGlobalMatrix(o)->st_Y, -1.0f);
}

// Leaves out untouched when there is no initial matrix. With a pst_FatherInit the matrix is
// relative, so the direction is in that father's space.
void OBJ_GetInitialSight(const OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    if (const MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(o))
        VEC_Scale(out, &initial->st_Y, -1.0f);
}

void OBJ_GetUp(const OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    *out = OBJ_pst_GetGlobalMatrix(o)->st_Z;
    // Dividing by the length gives a unit vector even if the axis is not one; OBJ_GetSight returns
    // its axis without this step.
    VEC_MulInPlace(out, 1.0f / VEC_Length(out));
}

void OBJ_GetXAxis(const OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    *out = OBJ_pst_GetGlobalMatrix(o)->st_X;
    VEC_MulInPlace(out, 1.0f / VEC_Length(out));
}

void OBJ_SetSight(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* sight)
{
    MATH_SetSightUp(OBJ_pst_GetGlobalMatrix(o), sight, nullptr);
}

void OBJ_SetSightUp(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up)
{
    MATH_SetSightUp(OBJ_pst_GetGlobalMatrix(o), sight, up);
}

void OBJ_SetUp(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* up)
{
    MATH_SetUpSight(OBJ_pst_GetGlobalMatrix(o), nullptr, up);
}

void OBJ_SetSightAndUp(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up)
{
    MATH_SetUpSight(OBJ_pst_GetGlobalMatrix(o), sight, up);
}

void OBJ_SetMatrixKeepPrevious(MATH_tdst_Matrix* pair, const MATH_tdst_Matrix* source, int32_t translationOnly)
{
    // The pair is two adjacent matrices, current then previous. The current one must be saved
    // before either branch below overwrites it.
    MTX_Copy(pair + 1, pair);
    if (translationOnly)
    {
        pair->st_T = source->st_T;
        pair->ul_Type |= MATH_Cul_Translation;
    }
    else
        MTX_Copy(pair, source);
}

// Points into the hierarchy record itself, so writing through it changes the object's local matrix
// but leaves the global one as it was.
MATH_tdst_Matrix* OBJ_GetLocalMatrix(const OBJ_tdst_GameObject* o)
{
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h ? &h->st_LocalMatrix : nullptr;
}

// Multiplies local matrices from the object upwards. For o under A under R, out becomes local(o) *
// local(A), and withTop adds global(R). Only the top's stored global is read, so outdated globals
// in between do no harm.
int32_t OBJ_ComputeChainMatrix(const OBJ_tdst_GameObject* o, MATH_tdst_Matrix* out, int32_t withTop)
{
    MTX_SetIdentity(out);
    out->ul_Type = 0;
    const OBJ_tdst_GameObject* cur = o;
    bool any = false;
    while (const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(cur))
    {
        if (!h->pst_Father)
            break;
        MATH_tdst_Matrix tmp;
        MATH_MulMatrix(&tmp, out, &h->st_LocalMatrix);
        MTX_Copy(out, &tmp);
        // When the loop ends, cur is the topmost ancestor, whose own local matrix has not been
        // multiplied in.
        cur = h->pst_Father;
        any = true;
    }
    if (!any)
        return 0;
    if (withTop)
    {
        MATH_tdst_Matrix tmp;
        MATH_MulMatrix(&tmp, out, OBJ_pst_GetGlobalMatrix(cur));
        MTX_Copy(out, &tmp);
    }
    return 1;
}

void OBJ_ComputeGlobalMatrix(OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    if (!h || !h->pst_Father)
        return;
    const OBJ_tdst_GameObject* father = h->pst_Father;
    // Under a bone the father's stored global is not used: the product is rebuilt from the top of
    // the chain. For other fathers the stored global must already be up to date.
    if (father->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)
    {
        MATH_tdst_Matrix chain;
        OBJ_ComputeChainMatrix(o, &chain, 1);
        MTX_Copy(OBJ_pst_GetGlobalMatrix(o), &chain);
        return;
    }
    MATH_MulMatrix(OBJ_pst_GetGlobalMatrix(o), &h->st_LocalMatrix, OBJ_pst_GetGlobalMatrix(father));
}

void OBJ_ComputeLocalMatrix(OBJ_tdst_GameObject* o)
{
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    if (!h || !h->pst_Father)
        return;
    const OBJ_tdst_GameObject* father = h->pst_Father;
    MATH_tdst_Matrix fatherWorld, inverse;
    // The chain call returns 0 when the father has no father himself; his stored global is then
    // his world matrix.
    if (!OBJ_ComputeChainMatrix(father, &fatherWorld, 1))
        MTX_Copy(&fatherWorld, OBJ_pst_GetGlobalMatrix(father));
    MATH_InvertMatrix(&inverse, &fatherWorld);
    MATH_MulMatrix(&h->st_LocalMatrix, OBJ_pst_GetGlobalMatrix(o), &inverse);
    MATH_tdst_Matrix* l = &h->st_LocalMatrix;
    if (MATH_b_HasScale(l))
    {
        const MATH_tdst_Vector s = {l->f_ScaleX, l->f_ScaleY, l->f_ScaleZ};
        // Scales within 0.001 of 1 on all three axes are rounding left by the inverse and product,
        // so (1.0005, 0.9995, 1) drops the scale flag. All-zero scales are dropped too.
        if (NearlyEqual3(s, 1.0f) || NearlyEqual3(s, 0.0f))
        {
            l->f_ScaleX = l->f_ScaleY = l->f_ScaleZ = 0.0f;
            l->ul_Type &= ~MATH_Cul_Scale;
        }
    }
    MATH_Orthonormalize(l);
}

void OBJ_ComputeGlobalMatrixRecursive(OBJ_tdst_GameObject* o)
{
    // Fathers go first because OBJ_ComputeGlobalMatrix may read the father's stored global. The
    // recursion ends at an object without a father, so the chain must not loop.
    if (OBJ_tdst_GameObject* father = FatherOf(o))
        OBJ_ComputeGlobalMatrixRecursive(father);
    OBJ_ComputeGlobalMatrix(o);
}

void OBJ_RestoreInitialMatrix(OBJ_tdst_GameObject* o)
{
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    const MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(o);
    const MATH_tdst_Matrix* reference;
    if (h && h->pst_FatherInit)
    {
        if (initial)
            MTX_Copy(&h->st_LocalMatrix, initial);
        // The initial matrix is relative here, so pst_FatherInit must have its own global restored
        // before this call. Without an initial matrix the current local one is used.
        MATH_MulMatrix(OBJ_pst_GetGlobalMatrix(o), &h->st_LocalMatrix, OBJ_pst_GetGlobalMatrix(h->pst_FatherInit));
        reference = &h->st_LocalMatrix;
    }
    else
    {
        if (initial)
            MTX_Copy(OBJ_pst_GetGlobalMatrix(o), initial);
        reference = OBJ_pst_GetGlobalMatrix(o);
    }
    // Animated objects also hand the restored matrix to their event tracks: the local one under an
    // initial father, otherwise the global one.
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)
        EVE_SetObjectExtraMatrix(o, reference);
}

OBJ_tdst_GameObject* OBJ_GetFirstListedAncestor(OBJ_tdst_GameObject* o)
{
    // The search starts at the object itself, so a non-bone is returned unchanged. Null comes back
    // if the bones run out without reaching one.
    while (o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))
        o = FatherOf(o);
    return o;
}

float OBJ_AngleXY(const OBJ_tdst_GameObject*, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    // Turning from X towards Y is positive: a = (1, 0) and b = (0, 1) give Pi/2.
    const float angle = std::atan2(b->y, b->x) - std::atan2(a->y, a->x);
    return Wrap(angle);
}

float OBJ_PitchDelta(const OBJ_tdst_GameObject*, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    float d = Wrap(Elevation(a) - Elevation(b));
    // Differences beyond a quarter turn are folded back: elevations of 80 and -60 degrees differ
    // by 140, which becomes 40. Straight up against straight down gives 0.
    if (d > Pi / 2)
        d = Pi - d;
    else if (d < -Pi / 2)
        d = -Pi - d;
    return d;
}
