// Tipping of pushable boxes over edges and their alignment on landing.
#include "DYNboxtip.h"

#include <cmath>

#include "COLlineevt.h"
#include "COLreport.h"
#include "COLvec.h"
#include "DYNmain.h"
#include "DYNrotation.h"
#include "DYNstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "WORstruct.h"

using namespace colv;

namespace
{
// Report kinds handed to the collision report queries. A tipping box tries ground first and then
// wall, while alignment accepts ground alone.
constexpr int32_t c_l_Ground = 0x40;
constexpr int32_t c_l_Wall = 0x80;
constexpr float c_f_SlabHalfThickness = 0.2f;

// Null unless the object is dynamic and has both a dynamics and a rotation record, so callers read
// pst_Rotation unchecked.
DYN_tdst_Dyna* RotatingDyna(const OBJ_tdst_GameObject* object)
{
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !object->pst_Base)
        return nullptr;
    DYN_tdst_Dyna* dyna = object->pst_Base->pst_Dyna.Get();
    return dyna && dyna->pst_Rotation ? dyna : nullptr;
}

// Rounding can leave a tiny negative: such a side counts as flat.
float HalfSide(float sum, float invMass)
{
    // A sum of 6 with inverse mass 1 gives v = 9 and a result of 1.5. NaN fails the comparison
    // below and also returns 0.
    const float v = sum * invMass * 1.5f;
    return v > 0.0f ? 0.5f * std::sqrt(v) : 0.0f;
}
} // namespace

MATH_tdst_Vector DYN_BoxHalfExtents(const MATH_tdst_Matrix* inertia, float invMass)
{
    // Each diagonal term grows with the squares of the two sides across its axis, so adding two
    // and subtracting the third leaves one side. With squares 1, 4, 9 the terms go as 13, 10, 5,
    // and 5 - 13 + 10 = 2 is twice the x square.
    const float ixx = inertia->st_X.x, iyy = inertia->st_Y.y, izz = inertia->st_Z.z;
    return V(HalfSide(izz - ixx + iyy, invMass), HalfSide(izz - iyy + ixx, invMass),
             HalfSide(ixx - izz + iyy, invMass));
}

int32_t DYN_BoxTipStep(OBJ_tdst_GameObject* object, float pushSpeed, float torque)
{
    DYN_tdst_Dyna* dyna = RotatingDyna(object);
    if (!dyna)
        return 0;
    DYN_tdst_Rotation* rotation = dyna->pst_Rotation;
    const MATH_tdst_Vector h = DYN_BoxHalfExtents(&rotation->st_Inertia, dyna->f_InvMass);
    const MATH_tdst_Vector& c = rotation->st_CenterOfMass;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(object);

    // The slab around the face the box stands on.
    MATH_tdst_Vector lo = V(-c.x - h.x, -c.y - h.y, c.z - h.z);
    MATH_tdst_Vector hi = V(-c.x + h.x, -c.y + h.y, c.z + h.z);
    const float ax = std::fabs(m->st_X.z), ay = std::fabs(m->st_Y.z), az = std::fabs(m->st_Z.z);
    // Picks the local axis closest to vertical: z parts 0, 0.8, 0.6 give axis 1. A tie with z goes
    // to z.
    const int axis = (ax > ay && ax > az) ? 0 : (ay >= ax && ay > az) ? 1 : 2;
    const MATH_tdst_Vector* axes[3] = {&m->st_X, &m->st_Y, &m->st_Z};
    // An axis pointing up has its lower face at the local minimum, one pointing down at the
    // maximum. This must be read before lo and hi are overwritten: a plane at -1 becomes the slab
    // -1.2 to -0.8.
    const float plane = axes[axis]->z >= 0.0f ? At(lo, axis) : At(hi, axis);
    At(lo, axis) = plane - c_f_SlabHalfThickness;
    At(hi, axis) = plane + c_f_SlabHalfThickness;

    int32_t kind = c_l_Ground;
    if (!COL_HasReport(object, WOR_gpst_CurrentWorld, kind))
    {
        kind = c_l_Wall;
        if (!COL_HasReport(object, WOR_gpst_CurrentWorld, kind))
            return 0;
    }
    MATH_tdst_Vector g, mean = V(0, 0, 0);
    MATH_TransformPoint(&g, m, &c);
    COL_GetReportMeanPoint(object, WOR_gpst_CurrentWorld, kind, &mean);
    // Points from the mean contact towards the centre of mass, flattened so that height has no
    // part in the comparison with edge normals.
    MATH_tdst_Vector push = Sub(g, mean);
    push.z = 0.0f;
    push = Unit(push);

    if (!COL_LineEvtQuery_FindInLocalBox(0, object, &lo, &hi))
        return 0;
    const COL_tdst_LineEvtQuery* slot = COL_LineEvtQuery_Get(WOR_gpst_CurrentWorld, 0);
    const int32_t count = COL_LineEvtQuery_GetCount(slot);
    for (int32_t i = 0; i < count; i++)
    {
        MATH_tdst_Vector p, e;
        if (COL_LineEvtQuery_GetObject(slot, static_cast<uint32_t>(i)) == object ||
            !COL_LineEvtQuery_GetNearestPointTo(slot, static_cast<uint32_t>(i), &mean, &p) ||
            !COL_LineEvtQuery_GetNormal(slot, static_cast<uint32_t>(i), &e))
            continue;
        // The limits amount to about 0.22 units of distance and, for a unit normal, about 11
        // degrees off the push direction.
        if (!DYN_BoxTipEdgeQualifies(Sq(Sub(mean, p)), Dot(e, push)))
            continue;
        const MATH_tdst_Vector gravity = dyna->pst_Forces ? dyna->pst_Forces->st_Gravity : V(0, 0, 0);
        // Horizontal axis along the edge: normal (1,0,0) with gravity (0,0,-10) gives (0,1,0), and
        // a positive torque about it leans the top along the normal.
        const MATH_tdst_Vector a = Unit(Cross(e, gravity));
        rotation->st_Torque = Add(rotation->st_Torque, Mul(a, torque));
        MATH_tdst_Vector speed;
        DYN_GetSpeed(dyna, &speed);
        speed = Add(speed, Mul(e, pushSpeed));
        DYN_SetSpeed(dyna, &speed);
        // Stopping at the first match keeps torque and speed from being added once per edge.
        return 1;
    }
    return 0;
}

int32_t DYN_BoxAlign(OBJ_tdst_GameObject* object)
{
    DYN_tdst_Dyna* dyna = RotatingDyna(object);
    if (!dyna || !COL_HasReport(object, WOR_gpst_CurrentWorld, c_l_Ground))
        return 0;
    DYN_tdst_Rotation* rotation = dyna->pst_Rotation;
    const float s = Len(rotation->st_AngularMomentum);
    if (!(s > 0.0f))
        return 0;
    rotation->ul_Flags |= DYN_C_Rotation_Settle;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(object);
    const float ax = std::fabs(m->st_X.z), ay = std::fabs(m->st_Y.z), az = std::fabs(m->st_Z.z);
    const MATH_tdst_Vector& a = (az >= ax && az >= ay) ? m->st_Z : (ay >= ax ? m->st_Y : m->st_X);
    // Turning about a x up brings the axis upright, and the sign flip sends a downward axis to
    // straight down instead, the nearer way. For a = (0.6,0,0.8) and s = 2 the momentum becomes
    // (0,-2,0): only its direction changes.
    MATH_tdst_Vector d = Cross(a, V(0, 0, 1));
    if (a.z < 0.0f)
        d = Mul(d, -1.0f);
    rotation->st_AngularMomentum = Mul(Unit(d), s);
    return 1;
}
