// The pendulum record, its step and the pendulum of a hierarchy child.
#include "MDFpendulum.h"

#include <cmath>

#include "CVCRManager.h"
#include "LOAcursor.h"
#include "MDFarrays.h"
#include "MDFnoise.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "MDFwind.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHquat.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "base/memory/Allocator.h"

using namespace mdfv;

namespace
{
// Bytes after the four normals of a limit, skipped under the editor-only flag. The size check in
// MDF_Pendulum_Load therefore counts 48 bytes per limit without them.
constexpr uint32_t c_ul_LimitSkipped = 20;

// For directions such as forces and displacements. Positions go through MATH_TransformPoint, which
// also applies the translation.
MATH_tdst_Vector Turned(const MATH_tdst_Matrix* m, const MATH_tdst_Vector& v)
{
    MATH_tdst_Vector out;
    MATH_TransformVector(&out, m, &v);
    return out;
}

// A zero vector stays zero, so a bob lying on the pivot does not bring a division by zero into the
// step.
MATH_tdst_Vector UnitOrZero(const MATH_tdst_Vector& v)
{
    MATH_tdst_Vector out;
    MDF_NormalizeOrZero(&out, &v);
    return out;
}

// v without its component along n.
MATH_tdst_Vector Drop(const MATH_tdst_Vector& v, const MATH_tdst_Vector& n)
{
    return Sub(v, Mul(n, Dot(v, n)));
}

MDF_tdst_Pendulum Defaults()
{
    MDF_tdst_Pendulum p{};
    p.ul_Flags = MDF_C_Pendulum_AxisZ;
    p.f_Inertia = 1.0f;
    p.f_TimeScale = 1.0f;
    p.f_WindFactor = 2.0f;
    p.st_Gravity = V(0.0f, 0.0f, -10.0f);
    return p;
}

// Null for a null object, one without hierarchy, or one without an initial father; Reinit and
// Apply both rely on this.
OBJ_tdst_GameObject* InitialFather(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = o ? OBJ_pst_GetHierarchy(o) : nullptr;
    return h ? h->pst_FatherInit.Get() : nullptr;
}
} // namespace

// Picks the object axis that points most nearly along the line to the pivot. It reads st_PivotLast
// and only adds flags, so the caller sets the pivot and clears the old bits first. With
// world-aligned axes, an object at (1, 0, 0) and a pivot at (0, 0, 3) project to -1, 0 and 3: Z is
// chosen, without AxisAway. When all three are equal, Z wins.
void MDF_Pendulum_ChooseAxis(MDF_tdst_Pendulum* p, const MATH_tdst_Matrix* g)
{
    const MATH_tdst_Vector d = Sub(p->st_PivotLast, g->st_T);
    const float px = Dot(d, g->st_X), py = Dot(d, g->st_Y), pz = Dot(d, g->st_Z);
    const float ax = std::fabs(px), ay = std::fabs(py), az = std::fabs(pz);
    float chosen;
    if (ay < ax && az < ax)
    {
        p->ul_Flags |= MDF_C_Pendulum_AxisX;
        chosen = px;
    }
    else if (ay >= ax && az < ay)
    {
        p->ul_Flags |= MDF_C_Pendulum_AxisY;
        chosen = py;
    }
    else
    {
        p->ul_Flags |= MDF_C_Pendulum_AxisZ;
        chosen = pz;
    }
    // A negative projection means the axis points away from the pivot; the step then reverses its
    // target direction to match.
    if (chosen < 0.0f)
        p->ul_Flags |= MDF_C_Pendulum_AxisAway;
}

void MDF_Pendulum_Init(MDF_tdst_Pendulum* p, const MATH_tdst_Matrix* g, const MATH_tdst_Matrix* l,
                       const MATH_tdst_Matrix* f)
{
    p->ul_Flags &= ~MDF_C_Pendulum_InitBits;
    // Taking the father's present position makes the first step see no pivot movement left over
    // from earlier.
    p->st_PivotLast = f->st_T;
    p->f_RestLength = Length(l->st_T);
    p->st_Bob = l->st_T;
    p->st_Velocity = V(0.0f, 0.0f, 0.0f);
    MDF_Pendulum_ChooseAxis(p, g);
}

// Tests the bob's direction u against the planes in a fixed order: Nb and Na first, alone or
// together, then Nc, then Nd. Class 0 means no plane is crossed, which also holds for a zero u.
// For classes 4 and 3, r is the depth divided by the normals' dot product: -0.2 against Nc with a
// product of 0.5 gives 0.4. Perpendicular normals give 0.
int32_t MDF_Pendulum_ClassifyLimit(const MDF_tdst_PendulumLimit* l, const MATH_tdst_Vector* u, float* r)
{
    *r = 0.0f;
    if (Dot(l->st_Nb, *u) < 0.0f)
        return Dot(l->st_Na, *u) < 0.0f ? 5 : 2;
    if (Dot(l->st_Na, *u) < 0.0f)
        return 1;
    if (const float c = Dot(l->st_Nc, *u); c < 0.0f)
    {
        const float k = std::fabs(Dot(l->st_Nb, l->st_Nc));
        *r = k > 0.0f ? -c / k : 0.0f;
        return 4;
    }
    if (const float d = Dot(l->st_Nd, *u); d < 0.0f)
    {
        const float k = std::fabs(Dot(l->st_Na, l->st_Nd));
        *r = k > 0.0f ? -d / k : 0.0f;
        return 3;
    }
    return 0;
}

// Acts just on velocity heading further past the plane, so a bob already returning keeps its
// speed. Drop removes the whole component only if the normals have unit length.
void MDF_Pendulum_CorrectVelocity(const MDF_tdst_PendulumLimit* l, int32_t limitClass, float r, MATH_tdst_Vector* v)
{
    switch (limitClass)
    {
    case 1:
        if (Dot(*v, l->st_Na) < 0.0f)
            *v = Drop(*v, l->st_Na);
        break;
    case 2:
        if (Dot(*v, l->st_Nb) < 0.0f)
            *v = Drop(*v, l->st_Nb);
        break;
    case 5:
        if (Dot(*v, l->st_Nb) < 0.0f)
            *v = Drop(*v, l->st_Nb);
        // Tested on the velocity already corrected for Nb, since that correction can change the
        // component along Na.
        if (Dot(*v, l->st_Na) < 0.0f)
            *v = Drop(*v, l->st_Na);
        break;
    case 4:
        if (Dot(*v, l->st_Nc) < 0.0f)
        {
            // The component along Nb is scaled by r instead of removed: with r at 0.4, a component
            // of 5 becomes 2.
            const float k = r * Dot(*v, l->st_Nb);
            *v = Add(Drop(*v, l->st_Nb), Mul(l->st_Nb, k));
        }
        break;
    case 3:
        if (Dot(*v, l->st_Nd) < 0.0f)
        {
            const float k = r * Dot(*v, l->st_Na);
            *v = Add(Drop(*v, l->st_Na), Mul(l->st_Na, k));
        }
        break;
    default:
        break;
    }
}

// Simulates the bob in the frame of f and writes the world result to w. Gravity, wind and push are
// given in world axes. Needs MDF_Pendulum_Init to have run, for rest length, bob, axis and last
// pivot.
void MDF_Pendulum_Step(MDF_tdst_Pendulum* p, MATH_tdst_Matrix* w, const MATH_tdst_Matrix* rest,
                       const MATH_tdst_Matrix* f, OBJ_tdst_GameObject* windObject, const MATH_tdst_Vector* push,
                       int32_t noWind)
{
    // On a frame without time st_PivotLast also stays as it was, so pivot movement is carried over
    // to the next real step.
    const float dt = g_PCClock.m_f_FrameSeconds;
    // A frame without time neither moves nor divides.
    if (!(dt > 0.0f))
        return;
    MATH_tdst_Matrix fi;
    MATH_InvertMatrix(&fi, f);
    const bool rewinding = CVCRManager::IsRewinding();
    // The bob lags behind the pivot, hence last minus current; rewinding reverses the sign.
    MATH_tdst_Vector d = rewinding ? Sub(f->st_T, p->st_PivotLast) : Sub(p->st_PivotLast, f->st_T);
    d = Turned(&fi, d);
    const MATH_tdst_Vector u = UnitOrZero(p->st_Bob);
    // Movement along the string is dropped, and the rest becomes a velocity. A sideways pivot
    // shift of 0.1 in 0.02 seconds with inertia 1 adds 5 in the opposite direction.
    d = Mul(Drop(d, u), p->f_Inertia / dt);

    MATH_tdst_Vector force = p->st_Gravity, wind;
    if (!noWind && windObject && windObject->pst_Extended &&
        MDF_WindSources_GetWind(MDF_WindSources_GetTable(), windObject, windObject->pst_Extended->pst_WindSlot.Get(),
                                &wind))
        force = Add(Mul(wind, rewinding ? -p->f_WindFactor : p->f_WindFactor), p->st_Gravity);
    if (push)
        force = Add(force, *push);
    force = Turned(&fi, force);
    // Force is an acceleration and needs dt, while d is already a velocity.
    MATH_tdst_Vector v = Add(p->st_Velocity, Add(Mul(force, dt), d));

    for (uint32_t i = 0; i < p->ul_NumLimits; i++)
    {
        float r;
        // Limits are judged by the bob's direction before this move, and later limits see the
        // velocity corrected by earlier ones.
        const int32_t c = MDF_Pendulum_ClassifyLimit(&p->dst_Limits[i], &u, &r);
        MDF_Pendulum_CorrectVelocity(&p->dst_Limits[i], c, r, &v);
    }
    p->st_Bob = Add(p->st_Bob, Mul(v, dt * p->f_TimeScale));
    const float len = Length(p->st_Bob);
    if (len > 0.0f)
    {
        // Brings the bob back to its rest length and takes the same correction out of the
        // velocity. With a rest length of 2, a length of 2.1 and dt 0.02, the bob moves in by 0.1
        // and loses 5 along the string.
        const MATH_tdst_Vector n = Mul(p->st_Bob, 1.0f / len);
        const float e = len - p->f_RestLength;
        p->st_Bob = Sub(p->st_Bob, Mul(n, e));
        v = Sub(v, Mul(n, e / dt));
    }
    p->st_Velocity = v;

    MATH_TransformPoint(&w->st_T, f, &p->st_Bob);
    w->ul_Type |= MATH_Cul_Translation;
    MATH_tdst_Matrix k;
    // The orientation is rebuilt from the rest matrix on each step, so rotation errors do not pile
    // up.
    MATH_MulMatrix(&k, rest, f);
    MATH_tdst_Vector toPivot = Sub(f->st_T, w->st_T);
    if (p->ul_Flags & MDF_C_Pendulum_AxisAway)
        toPivot = Mul(toPivot, -1.0f);
    toPivot = UnitOrZero(toPivot);
    const MATH_tdst_Vector& axis =
        (p->ul_Flags & MDF_C_Pendulum_AxisX) ? k.st_X : ((p->ul_Flags & MDF_C_Pendulum_AxisY) ? k.st_Y : k.st_Z);
    MATH_tdst_Vector c = Cross(axis, toPivot);
    const float s = Length(c);
    // The cross product's length is the sine of the angle between unit vectors: 0.5 gives 30
    // degrees. Rounding can lift it just above 1, where asin has no result, hence the clamp.
    const float angle = s > 0.0f ? std::asin(s < 1.0f ? s : 1.0f) : 0.0f;
    c = UnitOrZero(c);
    MATH_tdst_Matrix rm{};
    MTX_SetIdentity(&rm);
    if (s > 0.0f)
        MATH_MakeRotationAxisAngle(&rm, &c, angle, nullptr, true);
    // The translation is kept aside, since the bob's position must survive the rotation product
    // written to w.
    const MATH_tdst_Vector t = w->st_T;
    MATH_Mul3x3(w, &k, &rm, true);
    w->st_T = t;
    // Without this the next step would count the same pivot movement again.
    p->st_PivotLast = f->st_T;
}

uint32_t MDF_Pendulum_Load(MDF_tdst_Pendulum* p, LOA_tdst_Cursor* cursor)
{
    const uint32_t before = LOA_Cursor_Left(cursor);
    const uint32_t version = LOA_Cursor_Long(cursor);
    p->ul_Flags = LOA_Cursor_Long(cursor);
    p->f_Inertia = LOA_Cursor_Float(cursor);
    p->f_TimeScale = LOA_Cursor_Float(cursor);
    LOA_Cursor_Vector(cursor, &p->st_Gravity);
    const uint32_t n = LOA_Cursor_Long(cursor);
    if (!LOA_Cursor_Has(cursor, 48ull * n))
        return 0;
    // Reached after the size check, so a refused count leaves the old limits in place.
    if (p->dst_Limits)
        nok::Free(p->dst_Limits);
    p->ul_NumLimits = n;
    p->dst_Limits = MDF_NewArray<MDF_tdst_PendulumLimit>(n);
    for (uint32_t i = 0; i < n; i++)
    {
        MDF_tdst_PendulumLimit& l = p->dst_Limits[i];
        LOA_Cursor_Vector(cursor, &l.st_Na);
        LOA_Cursor_Vector(cursor, &l.st_Nb);
        // The file stores Nd before Nc, the reverse of the struct's order.
        LOA_Cursor_Vector(cursor, &l.st_Nd);
        LOA_Cursor_Vector(cursor, &l.st_Nc);
        LOA_Cursor_Skip(cursor, c_ul_LimitSkipped, LOA_ReadFlag_EditorOnly);
    }
    // Other versions have no wind factor and keep the one in the record: 2 from Defaults, 0 in a
    // zeroed element.
    if (version == 1)
        p->f_WindFactor = LOA_Cursor_Float(cursor);
    return cursor->b_Short ? 0 : before - LOA_Cursor_Left(cursor);
}

// Limits that the target held before are not freed, so it must not own any. The count drops to 0
// when no copy results, which keeps the loops off a null array.
void MDF_Pendulum_CopyRecord(MDF_tdst_Pendulum* to, const MDF_tdst_Pendulum* from)
{
    *to = *from;
    to->dst_Limits = MDF_CopyArray(from->dst_Limits, from->ul_NumLimits);
    if (!to->dst_Limits)
        to->ul_NumLimits = 0;
}

// Type 22.

void MDF_Pendulum_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    auto* p = static_cast<MDF_tdst_Pendulum*>(MDF_p_AllocZero(sizeof(MDF_tdst_Pendulum)));
    if (source)
        MDF_Pendulum_CopyRecord(p, static_cast<const MDF_tdst_Pendulum*>(source));
    else
        *p = Defaults();
    modifier->p_Data = p;
}

void MDF_Pendulum_Destroy(MDF_tdst_Modifier* modifier)
{
    if (auto* p = static_cast<MDF_tdst_Pendulum*>(modifier->p_Data); p && p->dst_Limits)
        nok::Free(p->dst_Limits);
    MDF_FreeDataAndClear(modifier);
}

uint32_t MDF_Pendulum_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* p = static_cast<MDF_tdst_Pendulum*>(modifier->p_Data);
    const uint32_t n = MDF_Pendulum_Load(p, cursor);
    return n ? n : MDF_RefuseBlock(cursor);
}

// Without an initial father there is no pivot, so the modifier is disabled.
void MDF_Pendulum_Reinit(MDF_tdst_Modifier* modifier)
{
    auto* p = static_cast<MDF_tdst_Pendulum*>(modifier->p_Data);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    OBJ_tdst_GameObject* father = InitialFather(o);
    if (!father)
    {
        modifier->ul_Flags |= MDF_C_Flag_Disabled;
        return;
    }
    MDF_Pendulum_Init(p, OBJ_pst_GetGlobalMatrix(o), OBJ_GetLocalMatrix(o), OBJ_pst_GetGlobalMatrix(father));
}

void MDF_Pendulum_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* p = static_cast<MDF_tdst_Pendulum*>(modifier->p_Data);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    OBJ_tdst_GameObject* father = InitialFather(o);
    if (MDF_b_Paused(modifier) || !p || !father)
        return;
    MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(o);
    const MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(o);
    // A copy is needed because the step writes to g while still reading the rest matrix.
    const MATH_tdst_Matrix rest = initial ? *initial : *g;
    // Wind is looked up for the first listed ancestor rather than for the owner.
    MDF_Pendulum_Step(p, g, &rest, OBJ_pst_GetGlobalMatrix(father), OBJ_GetFirstListedAncestor(o), nullptr, 0);
    // The step changed the global matrix alone; the local one has to be derived from it again.
    OBJ_ComputeLocalMatrix(o);
}
