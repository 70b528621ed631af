// Collision line-event built-ins: line events of the world's collision maps
// found in a sphere or a box into one of the world's two query slots, then
// read, oriented and followed from one segment to the next.
#include "AIfunctions.h"
#include "AIfunctions_col.h"
#include "AIfunctions_list.h"
#include "COLinter.h"
#include "COLlineevt.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "WORstruct.h"

#include <cmath>

namespace
{
// Runs searches for collision line events and works on what they found. The find functions have
// the query code fill a slot of the current world; the getters, nearest, connected, orient and
// intersect functions fetch that slot again by number, so a find has to come first. Slots belong
// to the world and not to the calling object, whose pointer the readers ignore, so callers that
// use the same number share one result. The hand-written evaluators near the end pop their
// operands, run a getter and push the vector it wrote.
constexpr MATH_tdst_Vector c_st_Zero = {0.0f, 0.0f, 0.0f};

// The world has two slots; another number finds nothing and reads as empty.
bool SlotNumber(int32_t slot)
{
    return slot == 0 || slot == 1;
}

COL_tdst_LineEvtQuery* Slot(int32_t slot)
{
    // The number is tested before the cast, since -1 would turn into 4294967295 and be passed on
    // as a slot. Without a current world the answer is null too, and the readers below hand that
    // null straight to the query functions.
    return SlotNumber(slot) && WOR_gpst_CurrentWorld
               ? COL_LineEvtQuery_Get(WOR_gpst_CurrentWorld, static_cast<uint32_t>(slot))
               : nullptr;
}

uint32_t Index(int32_t i)
{
    // A negative index is not rejected here: -1 becomes 4294967295, so it reaches the query as a
    // very large index and not as a count from the end.
    return static_cast<uint32_t>(i);
}

float Length(const MATH_tdst_Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

MATH_tdst_Vector Scaled(const MATH_tdst_Vector& v, float k)
{
    return {v.x * k, v.y * k, v.z * k};
}

MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

MATH_tdst_Vector Unit(const MATH_tdst_Vector& v)
{
    const float l = Length(v);
    // A zero vector comes back unchanged, which avoids a division by zero, so the result is not
    // always of length 1. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    return l > 0.0f ? Scaled(v, 1.0f / l) : v;
}

int32_t FindInBox(int32_t slot, OBJ_tdst_GameObject* o, const COL_tdst_OBB& box)
{
    return SlotNumber(slot) && WOR_gpst_CurrentWorld
               ? COL_LineEvtQuery_FindInBox(static_cast<uint32_t>(slot), o, &box)
               : 0;
}

int32_t AI_COLLineEvtFindInWorldBox(OBJ_tdst_GameObject* o, int32_t slot, MATH_tdst_Vector* a, MATH_tdst_Vector* b)
{
    COL_tdst_OBB box;
    // The corners may come in either order on each axis: the centre is their midpoint and fabs
    // keeps the extents positive. Corners (0, 0, 0) and (4, -2, 6) give centre (2, -1, 3) and
    // half-sizes 2, 1 and 3.
    box.st_Center = {(a->x + b->x) * 0.5f, (a->y + b->y) * 0.5f, (a->z + b->z) * 0.5f};
    box.ast_Axis[0] = {1.0f, 0.0f, 0.0f};
    box.ast_Axis[1] = {0.0f, 1.0f, 0.0f};
    box.ast_Axis[2] = {0.0f, 0.0f, 1.0f};
    box.af_Extent[0] = std::fabs(b->x - a->x) * 0.5f;
    box.af_Extent[1] = std::fabs(b->y - a->y) * 0.5f;
    box.af_Extent[2] = std::fabs(b->z - a->z) * 0.5f;
    return FindInBox(slot, o, box);
}

// Evaluators of the vector getters: the vector is pushed even when the
// result is not a segment (then the zero vector).
template <class Get> AI_tdst_Node* PushVector(AI_tdst_Node* node, Get get)
{
    // Set before the getter runs, because the getter's return value is dropped and this vector is
    // all that gets pushed. One push per call is what keeps the stack balanced for the nodes that
    // follow.
    MATH_tdst_Vector out = c_st_Zero;
    get(&out);
    AI_Vector::Push(out);
    return node + 1;
}
} // namespace

int32_t AI_COLLineEvtFindInSphere(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* centre, float radius)
{
    return SlotNumber(slot) && WOR_gpst_CurrentWorld
               ? COL_LineEvtQuery_FindInLocalSphere(static_cast<uint32_t>(slot), object, centre, radius)
               : 0;
}

int32_t AI_COLLineEvtFindInSphereWorld(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* centre,
                                       float radius)
{
    return SlotNumber(slot) && WOR_gpst_CurrentWorld
               ? COL_LineEvtQuery_FindInSphere(static_cast<uint32_t>(slot), object, centre, radius)
               : 0;
}

int32_t AI_COLLineEvtGetCount(OBJ_tdst_GameObject*, int32_t slot)
{
    return COL_LineEvtQuery_GetCount(Slot(slot));
}

int32_t AI_COLLineEvtGetKind(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return COL_LineEvtQuery_GetKind(Slot(slot), Index(i));
}

int32_t AI_COLLineEvtGetNearestPoint(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* out)
{
    return COL_LineEvtQuery_GetNearestPoint(Slot(slot), Index(i), out);
}

int32_t AI_COLLineEvtGetEnd(OBJ_tdst_GameObject*, int32_t slot, int32_t i, int32_t end, MATH_tdst_Vector* out)
{
    return COL_LineEvtQuery_GetEnd(Slot(slot), Index(i), static_cast<uint32_t>(end), out);
}

int32_t AI_COLLineEvtGetEnds(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* start,
                             MATH_tdst_Vector* tail)
{
    return COL_LineEvtQuery_GetEnds(Slot(slot), Index(i), start, tail);
}

int32_t AI_COLLineEvtGetDirection(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* out)
{
    // The vector is the one COL_LineEvtQuery_GetNormal writes; a caller that wants the run of the
    // segment has its two ends from AI_COLLineEvtGetEnds.
    return COL_LineEvtQuery_GetNormal(Slot(slot), Index(i), out);
}

float AI_COLLineEvtGetLength(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return COL_LineEvtQuery_GetLength(Slot(slot), Index(i));
}

OBJ_tdst_GameObject* AI_COLLineEvtGetObject(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return COL_LineEvtQuery_GetObject(Slot(slot), Index(i));
}

int32_t AI_COLLineEvtGetFlags(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    // With bit 31 set the returned value is negative, so test flags with a bit mask and not with a
    // comparison against zero.
    return static_cast<int32_t>(COL_LineEvtQuery_GetFlags(Slot(slot), Index(i)));
}

int32_t AI_COLLineEvtFindNearest(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector* point, int32_t kind,
                                 int32_t mask)
{
    // The cast keeps all 32 bits of the mask, so a script's -1 arrives as 0xFFFFFFFF.
    return COL_LineEvtQuery_FindNearest(Slot(slot), point, kind, static_cast<uint32_t>(mask));
}

int32_t AI_COLLineEvtFindConnected(OBJ_tdst_GameObject*, int32_t slot, int32_t i, int32_t kind, int32_t mask,
                                   int32_t mode)
{
    return COL_LineEvtQuery_FindConnected(Slot(slot), Index(i), kind, static_cast<uint32_t>(mask), mode);
}

void AI_COLLineEvtOrientLike(OBJ_tdst_GameObject*, int32_t slot, int32_t i, int32_t j)
{
    COL_LineEvtQuery_OrientLike(Slot(slot), Index(i), Index(j));
}

void AI_COLLineEvtOrient(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* direction)
{
    COL_LineEvtQuery_OrientAlong(Slot(slot), Index(i), direction);
}

int32_t AI_COLLineEvtGetNearestPointTo(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* point,
                                       MATH_tdst_Vector* out)
{
    return COL_LineEvtQuery_GetNearestPointTo(Slot(slot), Index(i), point, out);
}

int32_t AI_COLLineEvtFindInBox(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* a, MATH_tdst_Vector* b)
{
    return SlotNumber(slot) && WOR_gpst_CurrentWorld
               ? COL_LineEvtQuery_FindInLocalBox(static_cast<uint32_t>(slot), object, a, b)
               : 0;
}

// Half-axes: the target's X axis, its sight times the depth and its Z axis
// times the height, about a point of its local space.
int32_t AI_COLLineEvtFindInFrontBox(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* point, float depth,
                                    float height)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(object);
    COL_tdst_OBB box;
    MATH_TransformPoint(&box.st_Center, m, point);
    // The point is the middle of the box, so it reaches depth both ahead and behind. The matrix
    // axes keep their scale: with X of length 3, Y and Z of length 1, depth 2 and height 0.5, the
    // half-sizes are 3, 2 and 0.5.
    const MATH_tdst_Vector half[3] = {m->st_X, Scaled(m->st_Y, -depth), Scaled(m->st_Z, height)};
    for (int k = 0; k < 3; k++)
    {
        // Length drops the sign, so a negative depth or height only flips an axis and covers the
        // same volume. A zero one gives extent 0 and a zero axis.
        box.af_Extent[k] = Length(half[k]);
        box.ast_Axis[k] = Unit(half[k]);
    }
    return FindInBox(slot, object, box);
}

// The second edge is made square to the first when it is not, keeping its
// length.
int32_t AI_COLLineEvtFindInOrientedBox(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* corner,
                                       MATH_tdst_Vector* edgeA, MATH_tdst_Vector* edgeB)
{
    // Tested here because this path calls the rectangle query directly and does not go through
    // FindInBox.
    if (!SlotNumber(slot) || !WOR_gpst_CurrentWorld)
        return 0;
    const MATH_tdst_Vector& a = *edgeA;
    MATH_tdst_Vector b = *edgeB;
    // Taken from the edges as given. Squaring b later keeps it in the plane of both edges, so n
    // stays valid for the rectangle.
    const MATH_tdst_Vector n = Unit(Cross(a, b));
    // The limit applies to the raw dot product, so it depends on the edge lengths as well as the
    // angle. For a = (2, 0, 0) and b = (1, 1, 0) the product is 2, n is (0, 0, 1) and b becomes
    // (0, 1.414, 0). The caller's edgeB is not changed, as b is a copy.
    if (std::fabs(a.x * b.x + a.y * b.y + a.z * b.z) > 0.0001f)
        b = Scaled(Unit(Cross(n, a)), Length(b));
    const COL_tdst_Rectangle rect = {*corner, n, a, b};
    return COL_LineEvtQuery_FindInRectangle(static_cast<uint32_t>(slot), object, &rect);
}

int32_t AI_COLLineEvtIntersectSphere(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector* centre, float radius,
                                     int32_t kind, int32_t mask, uint32_t* indices, uint32_t* points, int32_t max)
{
    // The script arrays are plain 32-bit cells reinterpreted in place. A point fills three cells,
    // so 4 results need 4 cells in indices and 12 in points; neither size is checked here.
    return COL_LineEvtQuery_IntersectSphere(Slot(slot), centre, radius, kind, static_cast<uint32_t>(mask),
                                            reinterpret_cast<int32_t*>(indices),
                                            reinterpret_cast<MATH_tdst_Vector*>(points), max);
}

int32_t AI_COLLineEvtIntersectLocalSphere(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector* centre, float radius,
                                          int32_t kind, int32_t mask, uint32_t* indices, uint32_t* points, int32_t max)
{
    return COL_LineEvtQuery_IntersectLocalSphere(Slot(slot), centre, radius, kind, static_cast<uint32_t>(mask),
                                                 reinterpret_cast<int32_t*>(indices),
                                                 reinterpret_cast<MATH_tdst_Vector*>(points), max);
}

int32_t AI_COLLineEvtFindConnectedAlong(OBJ_tdst_GameObject*, int32_t slot, int32_t i, int32_t kind, int32_t mask,
                                        MATH_tdst_Vector* direction, int32_t mode)
{
    return COL_LineEvtQuery_FindConnectedAlong(Slot(slot), Index(i), kind, static_cast<uint32_t>(mask), direction,
                                               mode);
}

int32_t AI_COLLineEvtGetData(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return static_cast<int32_t>(COL_LineEvtQuery_GetData(Slot(slot), Index(i)));
}

AI_tdst_Node* AI_EvalFunc_COLLineEvtGetNearestPoint(AI_tdst_Node* node)
{
    // Copied before AI_ResetTarget, so the getter receives the object that was the target on
    // entry.
    OBJ_tdst_GameObject* target = AI_gpst_TargetGameObject;
    AI_ResetTarget();
    const int32_t i = AI_PopInt();
    const int32_t slot = AI_PopInt();
    return PushVector(node, [&](MATH_tdst_Vector* out) { AI_COLLineEvtGetNearestPoint(target, slot, i, out); });
}

AI_tdst_Node* AI_EvalFunc_COLLineEvtGetEnd(AI_tdst_Node* node)
{
    OBJ_tdst_GameObject* target = AI_gpst_TargetGameObject;
    AI_ResetTarget();
    // Operands come off in reverse order: the script pushes slot, i, end. Separate statements fix
    // that order, which C++ would not guarantee for pops written as call arguments.
    const int32_t end = AI_PopInt();
    const int32_t i = AI_PopInt();
    const int32_t slot = AI_PopInt();
    return PushVector(node, [&](MATH_tdst_Vector* out) { AI_COLLineEvtGetEnd(target, slot, i, end, out); });
}

AI_tdst_Node* AI_EvalFunc_COLLineEvtGetDirection(AI_tdst_Node* node)
{
    OBJ_tdst_GameObject* target = AI_gpst_TargetGameObject;
    AI_ResetTarget();
    const int32_t i = AI_PopInt();
    const int32_t slot = AI_PopInt();
    return PushVector(node, [&](MATH_tdst_Vector* out) { AI_COLLineEvtGetDirection(target, slot, i, out); });
}

AI_tdst_Node* AI_EvalFunc_COLLineEvtGetNearestPointTo(AI_tdst_Node* node)
{
    OBJ_tdst_GameObject* target = AI_gpst_TargetGameObject;
    AI_ResetTarget();
    // The point was pushed last, so it is popped first. It needs a named local because the getter
    // takes its address.
    MATH_tdst_Vector point = AI_Vector::Pop();
    const int32_t i = AI_PopInt();
    const int32_t slot = AI_PopInt();
    return PushVector(node,
                      [&](MATH_tdst_Vector* out) { AI_COLLineEvtGetNearestPointTo(target, slot, i, &point, out); });
}

// Expanded after the functions so that generated code can call them, including those in the
// unnamed namespace, which no other source file can reach.
AI_FUNCTIONS_COLLINEEVT(AI_DEFINE_EVALUATOR, AI_NO_ROW)
