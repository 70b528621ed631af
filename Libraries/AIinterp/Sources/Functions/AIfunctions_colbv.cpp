// Collision bounding-volume, overlap and object-set built-ins: the target's
// volume read and changed, its overlaps from the broad phase, yes-or-no
// tests against volumes and zones, and the objects of the world that pass
// such a test, written into script arrays.
#include "AIfunctions.h"
#include "AIfunctions_col.h"
#include "AIfunctions_list.h"
#include "AIobject.h"
#include "COLbroadphase.h"
#include "COLbvtest.h"
#include "COLcontext.h"
#include "COLraycast.h"
#include "COLstruct.h"
#include "COLzonequery.h"
#include "Math/LSTlist.h"
#include "Math/MATHmatrix.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "Win32.h"
#include "WORstruct.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr MATH_tdst_Vector c_st_Zero = {0.0f, 0.0f, 0.0f};
// Sets found by test code are counted in a byte.
constexpr uint32_t c_ul_MaxCollected = 255;

// Test codes handed to COL_CollectObjectsByTest through CollectByTest. They must fit in a byte,
// because AI_COLCollectObjects takes the code from the script and keeps only its low eight bits.
enum : uint32_t
{
    c_ul_Test_ZoneHoldsMyCentre = 238,
    c_ul_Test_CentreInMyZone = 239,
    c_ul_Test_ZoneHoldsMe = 250,
    c_ul_Test_PositionInMyZone = 251,
    c_ul_Test_BVHoldsMe = 252,
    c_ul_Test_PositionInMyBV = 253,
    c_ul_Test_ZoneMeetsMyBV = 254,
    c_ul_Test_BVMeetsMyZone = 255,
};

// Objects found by the engine, written as script object words.
int32_t Write(uint32_t* array, OBJ_tdst_GameObject* const* found, uint32_t n)
{
    // Writes no closing none, so the script must go by the returned count. The array needs room
    // for n words; its size is not known here.
    for (uint32_t i = 0; i < n; i++)
        array[i] = host::Addr32(found[i]);
    return static_cast<int32_t>(n);
}

// Gives null as soon as one link is missing: extended record, collision part, list or the list's
// object array. OverlapCount turns that null into 0, which is what keeps the loops below from
// reading through it.
const COL_tdst_OverlapList* Overlaps(const OBJ_tdst_GameObject* o)
{
    const COL_tdst_ObjectCollision* col = o->pst_Extended ? o->pst_Extended->pst_Col.Get() : nullptr;
    const COL_tdst_OverlapList* list = col ? col->pst_Overlap.Get() : nullptr;
    return list && list->ppst_Objects ? list : nullptr;
}

// Outside the broad phase, the target goes in and the axes are sorted at
// once so that its overlap list is filled; it stays in afterwards.
const COL_tdst_OverlapList* EnterBroadPhase(OBJ_tdst_GameObject* o)
{
    WOR_tdst_World* world = WOR_gpst_CurrentWorld;
    // The Detection status flag records that the object is already in the broad phase. It is set
    // along with the add, so a second call goes straight to the list and does not add the object
    // twice. Without a world or broad phase nothing is added, and whatever list the object has is
    // returned.
    if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Detection) && world && world->pst_BroadPhase)
    {
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
        COL_BroadPhase_Add(world->pst_BroadPhase, o);
        COL_BroadPhase_SortAxes(world->pst_BroadPhase, 0);
    }
    return Overlaps(o);
}

uint32_t OverlapCount(const COL_tdst_OverlapList* list)
{
    // The stored count is capped at COL_C_OverlapCapacity, so a larger ul_Count can't carry the
    // loops beyond that many entries.
    return list ? std::min(list->ul_Count, COL_C_OverlapCapacity) : 0;
}

// Even this plain query can change state: a target that was outside the broad phase is entered
// into it and stays there.
int32_t AI_COLGetOverlapCount(OBJ_tdst_GameObject* o)
{
    return static_cast<int32_t>(OverlapCount(EnterBroadPhase(o)));
}

// Returns the first match in list order, with no regard to distance, and null when none passes.
// Empty slots in the list are stepped over.
OBJ_tdst_GameObject* AI_COLFindOverlappingObject(OBJ_tdst_GameObject* o, int32_t mask, int32_t exclusion, int32_t kind)
{
    const COL_tdst_OverlapList* list = EnterBroadPhase(o);
    for (uint32_t i = 0; i < OverlapCount(list); i++)
    {
        OBJ_tdst_GameObject* q = list->ppst_Objects.Get()[i];
        if (q && AI_OBJTestFlagSet(q, static_cast<uint32_t>(kind), static_cast<uint32_t>(mask),
                                   static_cast<uint32_t>(exclusion)))
            return q;
    }
    return nullptr;
}

// The objects that pass, then a none.
int32_t AI_COLGetOverlappingObjects(OBJ_tdst_GameObject* o, uint32_t* objects, int32_t mask, int32_t exclusion,
                                    int32_t kind)
{
    const COL_tdst_OverlapList* list = EnterBroadPhase(o);
    int32_t n = 0;
    for (uint32_t i = 0; i < OverlapCount(list); i++)
    {
        OBJ_tdst_GameObject* q = list->ppst_Objects.Get()[i];
        if (q && AI_OBJTestFlagSet(q, static_cast<uint32_t>(kind), static_cast<uint32_t>(mask),
                                   static_cast<uint32_t>(exclusion)))
            objects[n++] = host::Addr32(q);
    }
    // The closing 0 is written even when nothing passed, so the array needs one element more than
    // the objects found, at most COL_C_OverlapCapacity + 1. The 0 is not part of the returned
    // count.
    objects[n] = 0;
    return n;
}

int32_t AI_COLSegmentSweepHitsZone(OBJ_tdst_GameObject* o, MATH_tdst_Vector* a, MATH_tdst_Vector* b,
                                   OBJ_tdst_GameObject* other, int32_t zone)
{
    // A negative zone is refused before the cast, which would turn it into a huge unsigned id. The
    // single-object zone tests below do the same.
    return other && zone >= 0 ? COL_ZoneMeetsSweptSegment(o, a, b, other, static_cast<uint32_t>(zone)) : 0;
}

// The set built-ins that differ only in their test code all come through here. The engine call
// takes kind, mask, exclusion, while the built-ins take mask, exclusion, kind, so the order
// changes on the way.
int32_t CollectByTest(OBJ_tdst_GameObject* o, uint32_t* objects, int32_t zone, uint32_t test, int32_t mask,
                      int32_t exclusion, int32_t kind)
{
    if (!WOR_gpst_CurrentWorld)
        return 0;
    // The results go to a local buffer of object pointers first, since script arrays hold 32-bit
    // words. Its size is also the limit passed to the engine, so a script array may receive up to
    // 255 words.
    OBJ_tdst_GameObject* found[c_ul_MaxCollected];
    const uint32_t n = COL_CollectObjectsByTest(o, static_cast<uint32_t>(kind), static_cast<uint32_t>(mask),
                                                static_cast<uint32_t>(exclusion), static_cast<uint32_t>(zone),
                                                WOR_gpst_CurrentWorld, found, test, c_ul_MaxCollected);
    return Write(objects, found, n);
}

int32_t AI_COLCollectBVsInZone(OBJ_tdst_GameObject* o, uint32_t* objects, int32_t zone, int32_t mask,
                               int32_t exclusion, int32_t kind)
{
    return CollectByTest(o, objects, zone, c_ul_Test_BVMeetsMyZone, mask, exclusion, kind);
}

int32_t AI_COLBVMeetsZone(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other, int32_t zone)
{
    return other && zone >= 0 ? COL_ZoneIntersectsBV(o, static_cast<uint32_t>(zone), other, 0) : 0;
}

int32_t AI_COLPositionInZone(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other, int32_t zone)
{
    return other && zone >= 0 ? COL_IsPositionInZone(o, static_cast<uint32_t>(zone), other, 0) : 0;
}

int32_t AI_COLCollectPositionsInZone(OBJ_tdst_GameObject* o, uint32_t* objects, int32_t zone, int32_t mask,
                                     int32_t exclusion, int32_t kind)
{
    return CollectByTest(o, objects, zone, c_ul_Test_PositionInMyZone, mask, exclusion, kind);
}

int32_t AI_COLCollectObjectsInBV(OBJ_tdst_GameObject* o, uint32_t* objects, int32_t mask, int32_t exclusion,
                                 int32_t kind)
{
    // This built-in has no zone argument, so 0 fills the place.
    return CollectByTest(o, objects, 0, c_ul_Test_PositionInMyBV, mask, exclusion, kind);
}

int32_t AI_COLCollectZonesHoldingMe(OBJ_tdst_GameObject* o, uint32_t* objects, int32_t zone, int32_t mask,
                                    int32_t exclusion, int32_t kind)
{
    return CollectByTest(o, objects, zone, c_ul_Test_ZoneHoldsMe, mask, exclusion, kind);
}

int32_t AI_COLCollectBVsHoldingMe(OBJ_tdst_GameObject* o, uint32_t* objects, int32_t mask, int32_t exclusion,
                                  int32_t kind)
{
    return CollectByTest(o, objects, 0, c_ul_Test_BVHoldsMe, mask, exclusion, kind);
}

int32_t AI_COLCentreInZone(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other, int32_t zone)
{
    return other && zone >= 0 ? COL_IsBVCenterInZone(o, static_cast<uint32_t>(zone), other, 0) : 0;
}

int32_t AI_COLCollectCentresInZone(OBJ_tdst_GameObject* o, uint32_t* objects, int32_t zone, int32_t mask,
                                   int32_t exclusion, int32_t kind)
{
    return CollectByTest(o, objects, zone, c_ul_Test_CentreInMyZone, mask, exclusion, kind);
}

int32_t AI_COLCollectZonesHoldingCentre(OBJ_tdst_GameObject* o, uint32_t* objects, int32_t zone, int32_t mask,
                                        int32_t exclusion, int32_t kind)
{
    return CollectByTest(o, objects, zone, c_ul_Test_ZoneHoldsMyCentre, mask, exclusion, kind);
}

// The first in table order within the radius, even when a nearer one
// follows; no activity test.
OBJ_tdst_GameObject* AI_COLFindObjectNear(MATH_tdst_Vector* centre, float radius, int32_t mask, int32_t exclusion,
                                          int32_t kind)
{
    return COL_FindObjectNearPoint(WOR_gpst_CurrentWorld, centre, radius, static_cast<uint32_t>(kind),
                                   static_cast<uint32_t>(mask), static_cast<uint32_t>(exclusion));
}

int32_t AI_COLCollectDisplayedObjects(uint32_t* objects, int32_t mask, int32_t exclusion, int32_t kind)
{
    const WOR_tdst_World* world = WOR_gpst_CurrentWorld;
    if (!world)
        return 0;
    // The display list is walked once just to size the buffer, and its node count becomes the
    // limit for the collection. The script array gets no such limit and must have room for all
    // that is found.
    uint32_t nodes = 0;
    for (const LST_tdst_Node* n = world->st_DisplayList.pst_First; n; n = n->pst_Next)
        nodes++;
    std::vector<OBJ_tdst_GameObject*> found(nodes);
    const uint32_t n =
        COL_CollectDisplayedObjects(world, static_cast<uint32_t>(kind), static_cast<uint32_t>(mask),
                                    static_cast<uint32_t>(exclusion), found.data(), nodes);
    return Write(objects, found.data(), n);
}

bool IsBox(const OBJ_tdst_BV* bv)
{
    return OBJ_BV_GetType(bv) == OBJ_C_BV_Box;
}

// Half the largest or smallest extent of a box; the radius otherwise.
float HalfExtent(const OBJ_tdst_GameObject* o, bool largest)
{
    // For a box of 2 by 4 by 10, the largest form gives 5 and the smallest 1. A round volume gives
    // its radius for both, and an object without volume gives 0.
    const OBJ_tdst_BV* bv = o->pst_BV.Get();
    if (!bv)
        return 0.0f;
    if (!IsBox(bv))
        return OBJ_BV_Radius(bv);
    const float x = bv->st_Max.x - bv->st_Min.x, y = bv->st_Max.y - bv->st_Min.y, z = bv->st_Max.z - bv->st_Min.z;
    return 0.5f * (largest ? std::max({x, y, z}) : std::min({x, y, z}));
}

// A random number of 0 gives lo and 32767 gives hi, so both ends can come up. Each call uses up
// one number of the shared sequence, which is why the order and the count of calls matter to the
// results.
float Draw(float lo, float hi)
{
    return lo + static_cast<float>(host::Rand()) / 32767.0f * (hi - lo);
}

// A box draws x, y and z in this order (z halfway when asked); a round
// volume draws x and y in the square around its centre, and a third number
// that no coordinate takes, so that the draws stay in step. Its z is the
// centre's.
void AI_COLGetRandomPointInBV(OBJ_tdst_GameObject* o, int32_t middleHeight, MATH_tdst_Vector* out)
{
    *out = c_st_Zero;
    // The output is already zero at this point, so an object without volume yields the zero vector
    // and uses no random number.
    const OBJ_tdst_BV* bv = o->pst_BV.Get();
    if (!bv)
        return;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    if (IsBox(bv))
    {
        // The box corners are only moved by the object's position. Rotation and scale in the
        // matrix are not applied, so the box stays parallel to the world axes.
        const MATH_tdst_Vector lo = {m->st_T.x + bv->st_Min.x, m->st_T.y + bv->st_Min.y, m->st_T.z + bv->st_Min.z};
        const MATH_tdst_Vector hi = {m->st_T.x + bv->st_Max.x, m->st_T.y + bv->st_Max.y, m->st_T.z + bv->st_Max.z};
        out->x = Draw(lo.x, hi.x);
        out->y = Draw(lo.y, hi.y);
        out->z = middleHeight ? 0.5f * (lo.z + hi.z) : Draw(lo.z, hi.z);
        return;
    }
    const float r = OBJ_BV_Radius(bv);
    MATH_tdst_Vector c;
    // For a round volume st_Min holds the local centre, not a corner, so it goes through the full
    // matrix, rotation included.
    MATH_TransformPoint(&c, m, &bv->st_Min);
    out->x = Draw(c.x - r, c.x + r);
    out->y = Draw(c.y - r, c.y + r);
    out->z = c.z;
    // Keeps the count equal to the box branch: two numbers with middleHeight, three without.
    if (!middleHeight)
        host::Rand();
}

// Only a box volume takes a new corner, in both of its boxes.
void AI_COLSetBVMin(OBJ_tdst_GameObject* o, MATH_tdst_Vector* minimum)
{
    // The current corner feeds HalfExtent and the random point, the reference corner feeds the
    // corner getters; writing just one would make them disagree. A round volume is left alone
    // because its st_Min is the centre, and a new corner would move it.
    OBJ_tdst_BV* bv = o->pst_BV.Get();
    if (bv && IsBox(bv))
        bv->st_Min = bv->st_RefMin = *minimum;
}

void AI_COLSetBVMax(OBJ_tdst_GameObject* o, MATH_tdst_Vector* maximum)
{
    OBJ_tdst_BV* bv = o->pst_BV.Get();
    if (bv && IsBox(bv))
        bv->st_Max = bv->st_RefMax = *maximum;
}

float AI_COLGetBVSmallRadius(OBJ_tdst_GameObject* o)
{
    return HalfExtent(o, false);
}

// A box answers with its reference corners, not the current ones, and without adding the object's
// position. The out pointer is handed back so that the getters can return it directly.
MATH_tdst_Vector* Corner(const OBJ_tdst_GameObject* o, bool maximum, MATH_tdst_Vector* out)
{
    const OBJ_tdst_BV* bv = o->pst_BV.Get();
    if (!bv)
        *out = c_st_Zero;
    else if (IsBox(bv))
        *out = maximum ? bv->st_RefMax : bv->st_RefMin;
    else
    {
        // A round volume is given as the cube around it, relative to its own centre: radius 3
        // gives (-3, -3, -3) and (3, 3, 3). The centre's offset from the object is not added.
        const float r = maximum ? OBJ_BV_Radius(bv) : -OBJ_BV_Radius(bv);
        *out = {r, r, r};
    }
    return out;
}
} // namespace

int32_t AI_COLObjectsIntersect(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other)
{
    // Both objects need a volume, otherwise the answer is 0. The object itself must not be null,
    // as its volume is read without a check; only other is tested.
    if (!other || !object->pst_BV || !other->pst_BV)
        return 0;
    return COL_ObjectsIntersect(object, other, 1, 1, 1);
}

// Every touching cob or triangle counts; the array takes the first count.
int32_t AI_COLCollectObjectsNearColMaps(OBJ_tdst_GameObject* object, uint32_t* objects, MATH_tdst_Vector* centre,
                                        float radius, int32_t mask, int32_t exclusion, int32_t kind, int32_t options,
                                        int32_t count)
{
    if (!WOR_gpst_CurrentWorld)
        return 0;
    // A count of 0 or less gives no capacity: nothing is written, but the hits are still counted
    // and returned.
    const uint32_t capacity = count > 0 ? static_cast<uint32_t>(count) : 0;
    std::vector<OBJ_tdst_GameObject*> found(capacity);
    const COL_tdst_RayFilter filter = {static_cast<uint32_t>(kind), static_cast<uint32_t>(mask),
                                       static_cast<uint32_t>(exclusion)};
    const uint32_t n = COL_CollectObjectsNearColMaps(WOR_gpst_CurrentWorld, object, centre, radius, filter,
                                                     static_cast<uint32_t>(options), found.data(), capacity);
    // The return value can exceed what was written. With 12 hits and a count of 8, the array gets
    // 8 words and the script gets 12, so it must limit its own loop to the array's size.
    Write(objects, found.data(), std::min(n, capacity));
    return static_cast<int32_t>(n);
}

int32_t AI_COLCollectZonesOnSegment(OBJ_tdst_GameObject* object, uint32_t* objects, int32_t count, MATH_tdst_Vector* a,
                                    MATH_tdst_Vector* b, int32_t zone, int32_t mask, int32_t exclusion, int32_t kind)
{
    // The count is checked before it sizes the buffer, because a negative one would become an
    // enormous length after the cast.
    if (!WOR_gpst_CurrentWorld || count <= 0 || zone < 0)
        return 0;
    std::vector<OBJ_tdst_GameObject*> found(static_cast<uint32_t>(count));
    const uint32_t n = COL_CollectZonesOnSweptSegment(
        WOR_gpst_CurrentWorld, object, a, b, static_cast<uint32_t>(zone), static_cast<uint32_t>(kind),
        static_cast<uint32_t>(mask), static_cast<uint32_t>(exclusion), found.data(), static_cast<uint32_t>(count));
    return Write(objects, found.data(), n);
}

int32_t AI_COLCollectObjects(OBJ_tdst_GameObject* object, uint32_t* objects, int32_t zone, int32_t test, int32_t mask,
                             int32_t exclusion, int32_t kind)
{
    // Only the low byte of the script's number counts, so 0x1FF runs test 255, the same as
    // AI_COLCollectBVsInZone.
    return CollectByTest(object, objects, zone, static_cast<uint32_t>(test) & 0xFFu, mask, exclusion, kind);
}

int32_t AI_COLZonesIntersect(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other, int32_t zoneA, int32_t zoneB)
{
    if (!other || zoneA < 0 || zoneB < 0)
        return 0;
    return COL_ZonesIntersect(object, static_cast<uint32_t>(zoneA), static_cast<uint32_t>(zoneB), other);
}

int32_t AI_COLCollectObjectsInZone(OBJ_tdst_GameObject* object, uint32_t* objects, int32_t zone, int32_t mask,
                                   int32_t exclusion, int32_t kind)
{
    // Runs test 254, while the similarly named AI_COLCollectBVsInZone runs 255. The two are not
    // interchangeable.
    return CollectByTest(object, objects, zone, c_ul_Test_ZoneMeetsMyBV, mask, exclusion, kind);
}

int32_t AI_COLBVContainsObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other)
{
    // The closing 0 goes with a check of the object's own volume. AI_COLObjectInBV passes 1 and
    // requires the volume of other instead, so the flag and the check must change together.
    return other && object->pst_BV ? COL_IsObjectCenterInBV(object, other, 0) : 0;
}

int32_t AI_COLObjectInBV(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other)
{
    return other && other->pst_BV ? COL_IsObjectCenterInBV(object, other, 1) : 0;
}

int32_t AI_COLBVContainsPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* point)
{
    return object->pst_BV ? COL_IsPointInBV(object, point) : 0;
}

float AI_COLGetBVRadius(OBJ_tdst_GameObject* object)
{
    // For a box this is half its longest side, not the distance to a corner. A box of 2 by 4 by 10
    // gives 5, while its corners lie about 5.48 from the middle, so a sphere of this radius does
    // not enclose it.
    return HalfExtent(object, true);
}

MATH_tdst_Vector* AI_COLGetBVMin(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    return Corner(object, false, out);
}

MATH_tdst_Vector* AI_COLGetBVMax(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    return Corner(object, true, out);
}

AI_FUNCTIONS_COLBV(AI_DEFINE_EVALUATOR, AI_NO_ROW)
