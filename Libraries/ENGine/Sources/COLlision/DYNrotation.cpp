// Rotation dynamics: inertia from the sphere zones, torque, the turning step
// about the centre of mass and the settling upright.
#include "DYNrotation.h"

#include <cmath>

#include "COLlineevt.h"
#include "COLreport.h"
#include "COLstruct.h"
#include "COLvec.h"
#include "DYNmain.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "WORstruct.h"

using namespace colv;

namespace
{
// Type tag given to the matrices filled in by hand below, along with f_W = 1.
constexpr uint32_t c_ul_RotationType = MATH_Cul_Rotation;
constexpr uint32_t c_ul_GroundReport = 0x40;

void SetDiagonal(MATH_tdst_Matrix* m, float x, float y, float z)
{
    *m = MATH_tdst_Matrix{};
    m->st_X.x = x;
    m->st_Y.y = y;
    m->st_Z.z = z;
    m->f_W = 1.0f;
    m->ul_Type = c_ul_RotationType;
}

// A zero moment of inertia gives no turning about its axis, not an infinite one.
float Inverse(float f)
{
    // An infinite or NaN moment also gives zero, so bad sphere data cannot spread into the turning
    // step through the inverse.
    return f != 0.0f && std::isfinite(f) ? 1.0f / f : 0.0f;
}
} // namespace

// The centre of mass is the plain average of the sphere centres, whatever their radii, and the
// moments come from the box around all the spheres. If a needed record is missing it returns early
// and the rotation record keeps its old values.
void DYN_ComputeRotationData(OBJ_tdst_GameObject* object)
{
    DYN_tdst_Dyna* dyna = object->pst_Base ? object->pst_Base->pst_Dyna.Get() : nullptr;
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !dyna || !dyna->pst_Rotation ||
        !object->pst_Extended || !object->pst_Extended->pst_Col || !object->pst_Extended->pst_Col->pst_Zones)
        return;
    DYN_tdst_Rotation* rotation = dyna->pst_Rotation;
    const COL_tdst_DetectionZoneSet* set = object->pst_Extended->pst_Col->pst_Zones;
    MATH_tdst_Vector c = V(0, 0, 0);
    // The box starts inside out, so the first sphere sets both ends. This needs DYN_C_NoLimit to
    // be larger than any sphere coordinate.
    MATH_tdst_Vector min = V(DYN_C_NoLimit, DYN_C_NoLimit, DYN_C_NoLimit);
    MATH_tdst_Vector max = Mul(min, -1.0f);
    int32_t n = 0;
    for (uint32_t i = 0; i < set->uc_NbZones && set->ppst_Slots; i++)
    {
        const COL_tdst_DetectionZone* zone = set->ppst_Slots.Get()[i].Get();
        // The shape may be read as a sphere only after the kind has been tested; zones of other
        // kinds count neither for the centre nor for the box.
        if (!zone || !(zone->uc_Flags & COL_C_Zone_CollidesMaps) || zone->uc_Kind != COL_C_Sphere || !zone->p_Shape)
            continue;
        const auto* sphere = reinterpret_cast<const COL_tdst_Sphere*>(zone->p_Shape.Get());
        c = Add(c, sphere->st_Center);
        for (int k = 0; k < 3; k++)
        {
            At(min, k) = std::fmin(At(min, k), At(sphere->st_Center, k) - sphere->f_Radius);
            At(max, k) = std::fmax(At(max, k), At(sphere->st_Center, k) + sphere->f_Radius);
        }
        n++;
    }
    // With one sphere the sum is already the average, and with none this avoids a division by
    // zero.
    if (n > 1)
        c = Mul(c, 1.0f / static_cast<float>(n));
    rotation->st_CenterOfMass = c;
    // Without a sphere zone the body counts as a unit cube about its origin.
    const MATH_tdst_Vector d = n ? Sub(max, min) : V(1, 1, 1);
    // An object without inverse mass counts as mass 1 here, which keeps the moments finite.
    const float mass = dyna->f_InvMass > 0.0f ? 1.0f / dyna->f_InvMass : 1.0f;
    const float f = mass / 3.0f;
    // One sphere of radius 1 with mass 3 gives d = (2, 2, 2) and f = 1, so each moment is 8 and
    // each inverse 0.125.
    const float ix = (d.y * d.y + d.z * d.z) * f, iy = (d.z * d.z + d.x * d.x) * f, iz = (d.x * d.x + d.y * d.y) * f;
    SetDiagonal(&rotation->st_Inertia, ix, iy, iz);
    SetDiagonal(&rotation->st_InvInertia, Inverse(ix), Inverse(iy), Inverse(iz));
}

void DYN_IntegrateTorque(OBJ_tdst_GameObject*, DYN_tdst_Dyna* dyna, float dt)
{
    DYN_tdst_Rotation* r = dyna->pst_Rotation;
    r->st_AngularMomentum = Add(r->st_AngularMomentum, Mul(r->st_Torque, dt));
    // The torque is used up by this step; whoever wants it to last has to set it again for the
    // next one.
    r->st_Torque = V(0, 0, 0);
}

void DYN_LimitAngularMomentum(DYN_tdst_Dyna* dyna)
{
    DYN_tdst_Rotation* r = dyna->pst_Rotation;
    const float length = Len(r->st_AngularMomentum);
    // Scales the length and keeps the axis: a length of 10 with a limit of 4 is multiplied by 0.4.
    if (length > r->f_MaxAngularMomentum)
        r->st_AngularMomentum = Mul(r->st_AngularMomentum, r->f_MaxAngularMomentum / length);
}

void DYN_GetWorldInvInertia(MATH_tdst_Matrix* out, const DYN_tdst_Rotation* rotation, const MATH_tdst_Matrix* m)
{
    MATH_tdst_Matrix inverse, product;
    // A full inverse and not a transpose, so a uniform scale in m cancels out of the product.
    MATH_Invert3x3(&inverse, m);
    MATH_Mul3x3(&product, m, &rotation->st_InvInertia, false);
    MATH_Mul3x3(out, &product, &inverse, false);
    out->st_T = V(0, 0, 0);
    out->f_W = 1.0f;
    out->ul_Type = c_ul_RotationType;
}

void DYN_BuildRotationStep(MATH_tdst_Matrix* out, const MATH_tdst_Vector* w, float dt)
{
    // Each axis e becomes e + a x e. For w = (0, 0, 2) and dt = 0.05, X becomes (1, 0.1, 0), about
    // 1.005 long; DYN_Rotate therefore orthonormalizes the product.
    const MATH_tdst_Vector a = Mul(*w, dt);
    *out = MATH_tdst_Matrix{};
    out->st_X = V(1.0f, a.z, -a.y);
    out->st_Y = V(-a.z, 1.0f, a.x);
    out->st_Z = V(a.y, -a.x, 1.0f);
    out->f_W = 1.0f;
    out->ul_Type = c_ul_RotationType;
}

int32_t DYN_SettleUpright(OBJ_tdst_GameObject* object, MATH_tdst_Matrix* m, DYN_tdst_Rotation* rotation, float invMass,
                          float dt)
{
    const float step = Len(rotation->st_AngularMomentum) * dt * invMass;
    MATH_tdst_Vector* axes[3] = {&m->st_X, &m->st_Y, &m->st_Z};
    // The first axis that is near enough wins and ends the search, so X goes before Y and Y before
    // Z.
    for (int k = 0; k < 3; k++)
    {
        MATH_tdst_Vector& axis = *axes[k];
        // Rounding may carry the horizontal length past 1: no asin of more.
        const float horizontal = std::fmin(1.0f, std::sqrt(axis.x * axis.x + axis.y * axis.y));
        // The horizontal length of a unit axis is the sine of its angle to the vertical, pointing
        // up or down: (0.1, 0, 0.995) is about 0.1 radians off and is snapped by a step of 0.12.
        const float tilt = std::fabs(std::asin(horizontal));
        // Written as a negated test so that a NaN on either side means no snap.
        if (!(step > tilt))
            continue;
        // Keeps the side the axis already points to, so the body is not flipped over.
        axis = V(0.0f, 0.0f, axis.z > 0.0f ? 1.0f : -1.0f);
        // The snapped axis has to be the one that is kept; keeping another would tilt it off the
        // vertical again.
        if (k == 0)
            MATH_OrthonormalizeKeepX(m, false);
        else if (k == 1)
            MATH_OrthonormalizeKeepY(m, false);
        else
            MATH_OrthonormalizeKeepZ(m, false);
        // Done after the matrix is orthonormal, since the settled axes are handed on.
        if (rotation->ul_Flags & DYN_C_Rotation_DeactivateOnGround)
            COL_TurnLineEvtsToUpFace(object, m, &rotation->st_CenterOfMass);
        return 1;
    }
    return 0;
}

void DYN_Rotate(OBJ_tdst_GameObject* object, DYN_tdst_Dyna* dyna, float dt)
{
    DYN_tdst_Rotation* rotation = dyna->pst_Rotation;
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(object);
    const MATH_tdst_Vector l = rotation->st_AngularMomentum;
    // Nothing turns without angular momentum, and settling is not tried either.
    if (Dot(l, l) <= 0.0f)
        return;
    MATH_tdst_Vector local, w;
    MATH_InverseTransformVector(&local, m, &l);
    MATH_tdst_Matrix worldInv;
    DYN_GetWorldInvInertia(&worldInv, rotation, m);
    MATH_TransformVector(&w, &worldInv, &local);
    if ((rotation->ul_Flags & DYN_C_Rotation_Settle) && DYN_SettleUpright(object, m, rotation, dyna->f_InvMass, dt))
    {
        // Settling happens once: the flag has to be set again before the body can settle another
        // time. Both momenta and the tangent factor go to zero, so the body neither turns on nor
        // slides on at its next contacts.
        rotation->ul_Flags &= ~DYN_C_Rotation_Settle;
        rotation->st_AngularMomentum = V(0, 0, 0);
        dyna->st_Momentum = V(0, 0, 0);
        if (dyna->pst_Response)
            dyna->pst_Response->f_TangentFactor = 0.0f;
        // Put to sleep only with a ground report; a body that settled in the air stays active and
        // can go on falling.
        if ((rotation->ul_Flags & DYN_C_Rotation_DeactivateOnGround) &&
            COL_HasReport(object, WOR_gpst_CurrentWorld, c_ul_GroundReport))
            dyna->ul_Flags &= ~DYN_C_Active;
        return;
    }
    MATH_tdst_Matrix r, n;
    DYN_BuildRotationStep(&r, &w, dt);
    MATH_tdst_Vector g;
    MATH_TransformPoint(&g, m, &rotation->st_CenterOfMass);
    m->st_T = g;
    MATH_MulMatrix(&n, &r, m);
    // Comes before the offset is taken, because the step matrix stretches the axes slightly and
    // the offset must be measured along the final ones.
    MATH_Orthonormalize(&n);
    MATH_tdst_Vector offset;
    MATH_TransformVector(&offset, &n, &rotation->st_CenterOfMass);
    n.st_T = Sub(n.st_T, offset);
    *m = n;
}
