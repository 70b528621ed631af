// Tests between bounding volumes, points and positions.
#include "COLbvtest.h"

#include "AIobject.h"
#include "COLbroadphase.h"
#include "COLbvworld.h"
#include "COLinter.h"
#include "COLvec.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "PCApp.h"
#include "WORstruct.h"

using namespace colv;

namespace
{
// Answers whether two objects' volumes touch, whether a point or an object's origin lies in a
// volume, and which listed objects pass a flag test. Volumes are first brought to world space by
// COL_GetWorldBV, and the kind it reports selects the matching test; an unknown kind ends in
// Fatal. COL_ObjectsIntersect works in two stages: a coarse answer from the broad phase or
// COL_IntersectBVs, then oriented boxes when the caller asks for them and the object has one.
// Nothing here changes the objects or the world.
const char* const c_sz_Source = "Libraries/ENGine/Sources/COLlision/COLMain";

// Callers rely on this not returning: the default branches that end in it have no return value of
// their own.
[[noreturn]] void Fatal(int32_t line, const char* message)
{
    PCApp_Assert(0, c_sz_Source, line, "0", message, "", 1);
}

// Points on a face are outside, and a box that is flat on any axis holds nothing: with min.z =
// max.z = 0 even (0,0,0) fails. The comparisons are negated as a whole, so a NaN coordinate also
// gives false.
bool Strictly(const MATH_tdst_Vector& p, const MATH_tdst_Vector& min, const MATH_tdst_Vector& max)
{
    for (int k = 0; k < 3; k++)
        if (!(At(max, k) - At(min, k) != 0.0f) || !(At(p, k) > At(min, k) && At(p, k) < At(max, k)))
            return false;
    return true;
}

bool InSphere(const MATH_tdst_Vector& p, const COL_tdst_WorldBV& w)
{
    return w.radius != 0.0f && Sq(Sub(p, w.centre)) < w.radius * w.radius;
}

// The axis is always world Z. The rim counts as inside but the end caps do not: with radius 2 and
// half height 1 around the origin, (2,0,0.5) is inside and (0,0,1) is not. A zero radius holds
// nothing.
bool InCylinder(const MATH_tdst_Vector& p, const COL_tdst_WorldBV& w)
{
    const float dx = w.centre.x - p.x, dy = w.centre.y - p.y;
    return w.radius != 0.0f && dx * dx + dy * dy <= w.radius * w.radius && std::fabs(p.z - w.centre.z) < w.halfHeight;
}

// Any two kinds; out of line, so the two boxes' path saves no registers.
[[gnu::noinline]] int32_t IntersectAnyBVs(const OBJ_tdst_GameObject* objectA, const OBJ_tdst_GameObject* objectB)
{
    const COL_tdst_WorldBV a = COL_GetWorldBV(objectA), b = COL_GetWorldBV(objectB);
    switch (a.kind)
    {
    case OBJ_C_BV_Box:
        switch (b.kind)
        {
        case OBJ_C_BV_Box:
            return COL_BoxesOverlap(&a.min, &a.max, &b.min, &b.max);
        case OBJ_C_BV_Sphere:
            return COL_IsPointInBoxWithMargin(&b.centre, b.radius, &a.min, &a.max);
        case OBJ_C_BV_Cylinder:
            return COL_CylinderOverlapsBox(&b.centre, b.radius, b.halfHeight, &a.min, &a.max);
        default:
            Fatal(__LINE__, "Cannot intersect AABBox BV with that type.");
        }
    case OBJ_C_BV_Sphere:
        switch (b.kind)
        {
        case OBJ_C_BV_Box:
            return COL_IsPointInBoxWithMargin(&a.centre, a.radius, &b.min, &b.max);
        case OBJ_C_BV_Sphere:
            return COL_SpheresOverlap(&a.centre, a.radius, &b.centre, b.radius);
        case OBJ_C_BV_Cylinder:
            return COL_CylinderOverlapsSphere(&b.centre, b.radius, b.halfHeight, &a.centre, a.radius);
        default:
            Fatal(__LINE__, "Cannot intersect spherical BV with that type.");
        }
    case OBJ_C_BV_Cylinder:
        switch (b.kind)
        {
        case OBJ_C_BV_Box:
            return COL_CylinderOverlapsBox(&a.centre, a.radius, a.halfHeight, &b.min, &b.max);
        case OBJ_C_BV_Sphere:
            return COL_CylinderOverlapsSphere(&a.centre, a.radius, a.halfHeight, &b.centre, b.radius);
        case OBJ_C_BV_Cylinder:
            return COL_CylindersOverlap(&a.centre, a.radius, a.halfHeight, &b.centre, b.radius, b.halfHeight);
        default:
            Fatal(__LINE__, "Cannot intersect cylinder BV with that type.");
        }
    default:
        Fatal(__LINE__, "Unknown BV type");
    }
}
} // namespace

int32_t COL_IntersectBVs(const OBJ_tdst_GameObject* objectA, const OBJ_tdst_GameObject* objectB)
{
    // Two boxes, the usual pair, need their corners only.
    if (OBJ_BV_GetType(objectA->pst_BV) != OBJ_C_BV_Box || OBJ_BV_GetType(objectB->pst_BV) != OBJ_C_BV_Box)
        return IntersectAnyBVs(objectA, objectB);
    const COL_tdst_WorldBV a = COL_GetWorldBV(objectA), b = COL_GetWorldBV(objectB);
    return COL_BoxesOverlap(&a.min, &a.max, &b.min, &b.max);
}

namespace
{
// Works on a copy, so the object's own matrix keeps its scale. The scale values and the type bit
// are reset together so that the copy is consistent for the matrix functions that follow.
MATH_tdst_Matrix Unscaled(const OBJ_tdst_GameObject* o)
{
    MATH_tdst_Matrix m = *OBJ_pst_GetGlobalMatrix(o);
    if (MATH_b_HasScale(&m))
    {
        m.f_ScaleX = m.f_ScaleY = m.f_ScaleZ = 0.0f;
        m.ul_Type &= ~MATH_Cul_Scale;
    }
    return m;
}

// The object's oriented box placed by m against the axis-aligned box.
int32_t OBBAgainstBox(const OBJ_tdst_GameObject* o, const MATH_tdst_Matrix* m, const MATH_tdst_Vector& min,
                      const MATH_tdst_Vector& max)
{
    const OBJ_tdst_BV* bv = o->pst_BV.Get();
    // The box test wants centre and half size instead of corners: corners (-1,0,0) and (3,2,2)
    // give mid (1,1,1) and half (2,1,1). Only the centre is transformed; the orientation goes in
    // as the three axes of m.
    const MATH_tdst_Vector mid = Mul(Add(bv->st_OBBMin, bv->st_OBBMax), 0.5f);
    const MATH_tdst_Vector half = Mul(Sub(bv->st_OBBMax, bv->st_OBBMin), 0.5f);
    MATH_tdst_Vector centre;
    MATH_TransformPoint(&centre, m, &mid);
    return COL_BoxOverlapsOBB(&min, &max, &centre, &m->st_X, &m->st_Y, &m->st_Z, &half);
}
} // namespace

int32_t COL_ObjectsIntersect(const OBJ_tdst_GameObject* object, const OBJ_tdst_GameObject* other, int32_t useObjectOBB,
                             int32_t useOtherOBB, int32_t useBroadPhase)
{
    const auto inBroadPhase = [](const OBJ_tdst_GameObject* o)
    { return (o->ul_StatusFlags & OBJ_C_StatusFlag_Detection) && o->w_BroadPhaseSlot != -1; };
    // The stored pair bits are used only if both objects are in the broad phase and at least one
    // has the AI flag. Otherwise the volumes are compared directly.
    const bool shortcut = useBroadPhase && inBroadPhase(object) && inBroadPhase(other) &&
                          ((object->ul_StatusFlags | other->ul_StatusFlags) & OBJ_C_StatusFlag_AI);
    // If object lacks the AI flag, other becomes x. The OBB requests are swapped along with the
    // objects, so each still applies to the object the caller meant.
    const bool objectFirst = (object->ul_StatusFlags & OBJ_C_StatusFlag_AI) != 0;
    const OBJ_tdst_GameObject* x = objectFirst ? object : other;
    const OBJ_tdst_GameObject* y = objectFirst ? other : object;
    const bool xOBB = (objectFirst ? useObjectOBB : useOtherOBB) && (x->ul_IdentityFlags & OBJ_C_IdentityFlag_OBBox);
    const bool yOBB = (objectFirst ? useOtherOBB : useObjectOBB) && (y->ul_IdentityFlags & OBJ_C_IdentityFlag_OBBox);
    if (shortcut)
    {
        const COL_tdst_BroadPhase* bp = WOR_gpst_CurrentWorld ? WOR_gpst_CurrentWorld->pst_BroadPhase.Get() : nullptr;
        // The broad phase answers as of its last sort, so a move made since then is not seen on
        // this path, while COL_IntersectBVs below uses the current matrices.
        if (!bp || !COL_BroadPhase_PairOverlaps(bp, x, y))
            return 0;
    }
    else if (!COL_IntersectBVs(x, y))
        return 0;
    if (!xOBB && !yOBB)
        return 1;
    const MATH_tdst_Matrix mx = Unscaled(x), my = Unscaled(y);
    if (xOBB && yOBB)
    {
        MATH_tdst_Matrix inverse, relative;
        MATH_InvertMatrix(&inverse, &mx);
        // Brings y into x's own space, where x's oriented box is axis-aligned, so one box against
        // oriented box test covers two oriented boxes.
        MATH_MulMatrix(&relative, &my, &inverse);
        return OBBAgainstBox(y, &relative, x->pst_BV->st_OBBMin, x->pst_BV->st_OBBMax);
    }
    if (xOBB)
    {
        // Only x is oriented here, so y takes part with its world-space min and max.
        const COL_tdst_WorldBV w = COL_GetWorldBV(y);
        return OBBAgainstBox(x, &mx, w.min, w.max);
    }
    const COL_tdst_WorldBV w = COL_GetWorldBV(x);
    return OBBAgainstBox(y, &my, w.min, w.max);
}

// Tests the visitor's origin, the translation of its matrix, not the centre of its volume. With
// swap 0, object is the holder and other the visitor. A box holder is tested by its world-aligned
// corners even if it has an oriented box, unlike in COL_IsPointInBV.
int32_t COL_IsObjectCenterInBV(const OBJ_tdst_GameObject* object, const OBJ_tdst_GameObject* other, int32_t swap)
{
    if (!(object->ul_StatusFlags & OBJ_C_StatusFlag_Active) || !(other->ul_StatusFlags & OBJ_C_StatusFlag_Active))
        return 0;
    const OBJ_tdst_GameObject* holder = swap ? other : object;
    const OBJ_tdst_GameObject* visitor = swap ? object : other;
    const MATH_tdst_Vector& p = OBJ_pst_GetGlobalMatrix(visitor)->st_T;
    const COL_tdst_WorldBV w = COL_GetWorldBV(holder);
    switch (w.kind)
    {
    case OBJ_C_BV_Box:
        return Strictly(p, w.min, w.max);
    case OBJ_C_BV_Sphere:
        return InSphere(p, w);
    case OBJ_C_BV_Cylinder:
        return InCylinder(p, w);
    default:
        Fatal(__LINE__, "Unknown BV type.");
    }
}

int32_t COL_IsPointInBV(const OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point)
{
    const COL_tdst_WorldBV w = COL_GetWorldBV(object);
    switch (w.kind)
    {
    case OBJ_C_BV_Box:
        if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_OBBox)
        {
            MATH_tdst_Vector local;
            // Moving the point into the object's space turns the oriented test into a plain
            // comparison with the local corners.
            MATH_InverseTransformPoint(&local, OBJ_pst_GetGlobalMatrix(object), point);
            return Strictly(local, object->pst_BV->st_OBBMin, object->pst_BV->st_OBBMax);
        }
        return Strictly(*point, w.min, w.max);
    case OBJ_C_BV_Sphere:
        return InSphere(*point, w);
    case OBJ_C_BV_Cylinder:
        return InCylinder(*point, w);
    default:
        Fatal(__LINE__, "Unknown BV type.");
    }
}

// Returns the first match in table order, which need not be the nearest one. Distance runs from
// the object's origin and is compared squared, so a distance of 0 finds nothing and -3 acts like
// 3.
OBJ_tdst_GameObject* COL_FindObjectNearPoint(const WOR_tdst_World* world, const MATH_tdst_Vector* point, float distance,
                                             uint32_t kind, uint32_t mask, uint32_t value)
{
    if (!world)
        return nullptr;
    const TAB_tdst_Table* table = &world->st_ActivObjects;
    for (const TAB_tdst_PairElem* e = TAB_PairTable_First(table); e < TAB_PairTable_End(table); e++)
    {
        // Free and empty table entries hold no object address, so they must be skipped before the
        // value is turned into a pointer.
        if (TAB_IsFreeOrEmpty(e->ul_Ptr))
            continue;
        OBJ_tdst_GameObject* o = Ptr32<OBJ_tdst_GameObject>::FromRaw(e->ul_Ptr).Get();
        if (!AI_OBJTestFlagSet(o, kind, mask, value))
            continue;
        if (Sq(Sub(OBJ_pst_GetGlobalMatrix(o)->st_T, *point)) < distance * distance)
            return o;
    }
    return nullptr;
}

// Fills out in display list order and stops without notice once capacity is reached, so a result
// equal to capacity may mean that more objects matched. Objects with display level 0 are passed
// over.
uint32_t COL_CollectDisplayedObjects(const WOR_tdst_World* world, uint32_t kind, uint32_t mask, uint32_t value,
                                     OBJ_tdst_GameObject** out, uint32_t capacity)
{
    uint32_t n = 0;
    if (!world)
        return 0;
    for (const LST_tdst_Node* node = world->st_DisplayList.pst_First; node && n < capacity; node = node->pst_Next)
    {
        OBJ_tdst_GameObject* o = Ptr32<OBJ_tdst_GameObject>::FromRaw(node->ul_Value).Get();
        if (o && o->uc_DisplayLevel != 0 && AI_OBJTestFlagSet(o, kind, mask, value))
            out[n++] = o;
    }
    return n;
}
