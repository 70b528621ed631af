// Line events: loading, turning with their object, and the query slots.
#include "COLlineevt.h"

#include <cmath>
#include <cstring>
#include <new>

#include "COLinter.h"
#include "COLstruct.h"
#include "COLvec.h"
#include "LOAread.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

using namespace colv;

namespace
{
// Loads line events from bytes, turns the turnable ones with their object, and runs spatial
// searches whose results stay in two query slots of the world. A search resets its slot, walks the
// current world's collision-map table, rejects objects by bounding volume, moves the shape into
// the object's space and tests the events of its active cobs. Later calls read, filter, join and
// orient the results by index. Bit 0 of a result's flags means that the event runs from End1 to
// End0. Results hold pointers to owners and events, so an object has to be forgotten before it
// goes away.
constexpr uint32_t kRecordSize = 44;
// Start value of the best-so-far searches, close to the largest finite float.
constexpr float kFar = 3.4028220e38f;

// The tolerance holds per axis and includes its limit, so points that differ by t on all three
// axes still count as near.
bool Near(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float t)
{
    return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t && std::fabs(a.z - b.z) <= t;
}

// The zero fill matters: a new list starts with a count of 0, and new query slots start empty with
// null pointers.
void* Alloc(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}

MATH_tdst_Vector ReadVector(char** cursor)
{
    MATH_tdst_Vector v;
    v.x = LOA_ReadFloat(cursor, 0);
    v.y = LOA_ReadFloat(cursor, 0);
    v.z = LOA_ReadFloat(cursor, 0);
    return v;
}

// Without an owner the point is taken to be in world space already.
MATH_tdst_Vector ToWorld(const OBJ_tdst_GameObject* owner, const MATH_tdst_Vector& p)
{
    if (!owner)
        return p;
    MATH_tdst_Vector out;
    MATH_TransformPoint(&out, OBJ_pst_GetGlobalMatrix(owner), &p);
    return out;
}

// The common guard of the accessors below: a null slot, an index past the count or an empty event
// gives null. An index of -1 from a failed search turns into a huge unsigned value and is refused
// here too.
const COL_tdst_LineEvtResult* Result(const COL_tdst_LineEvtQuery* slot, uint32_t i)
{
    return slot && i < slot->ul_NbResults && slot->ast_Results[i].pst_Event ? &slot->ast_Results[i] : nullptr;
}

// A kind of 0 asks for no particular kind, yet only kind 1 passes in the end. A mask of 0 accepts
// any flags; otherwise one shared bit is enough.
bool Passes(const COL_tdst_LineEvtResult& r, int32_t kind, uint32_t mask)
{
    const int32_t k = r.pst_Event->GetKind();
    return (kind == 0 || k == kind) && k == 1 && (mask == 0 || (r.pst_Event->GetFlags() & mask));
}

// A full slot drops the event silently. The flags start at 0, so a new result runs from End0 to
// End1.
void COL_LineEvtQuery_AddResult(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* owner, COL_LineEvtSegment* e)
{
    if (slot->ul_NbResults >= COL_C_LineEvtResults)
        return;
    slot->ast_Results[slot->ul_NbResults++] = {0, owner, e};
}

// A coarse test that saves searching the object's events. An object without a volume is never
// reached.
bool BVReachesSphere(const OBJ_tdst_GameObject* o, const MATH_tdst_Vector& c, float r)
{
    const OBJ_tdst_BV* bv = o->pst_BV;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    if (!bv)
        return false;
    if (OBJ_BV_GetType(bv) == OBJ_C_BV_Box)
    {
        // A box volume follows the object's position only; neither rotation nor scale is applied
        // to it.
        const MATH_tdst_Vector min = Add(bv->st_Min, m->st_T), max = Add(bv->st_Max, m->st_T);
        return COL_IsPointInBoxWithMargin(&c, r, &min, &max);
    }
    MATH_tdst_Vector centre;
    // For a sphere volume st_Min holds the centre. The greatest scale is used for the radius so
    // that uneven scaling does not make it too small.
    MATH_TransformPoint(&centre, m, &bv->st_Min);
    return COL_SpheresOverlap(&c, r, &centre, OBJ_BV_Radius(bv) * MATH_GetMaxScale(m));
}
} // namespace

// True when an end of one lies within 2 units per axis of an end of the other. The stored ends are
// compared as they are, so both segments must be in the same space.
int32_t COL_LineEvtSegment::IsJoinedTo(const COL_LineEvtSegment* o) const
{
    return Near(st_End0, o->st_End0, 2.0f) || Near(st_End0, o->st_End1, 2.0f) || Near(st_End1, o->st_End0, 2.0f) ||
           Near(st_End1, o->st_End1, 2.0f);
}

// The ends go through m first, so p must be in the space that m leads to, and the distance is
// measured there.
float COL_LineEvtSegment::DistanceToPoint(const MATH_tdst_Vector* p, const MATH_tdst_Matrix* m) const
{
    MATH_tdst_Vector a, b, closest;
    MATH_TransformPoint(&a, m, &st_End0);
    MATH_TransformPoint(&b, m, &st_End1);
    const MATH_tdst_Vector ap = Sub(a, *p);
    COL_ClosestPointOnSegment(p, &a, &b, &ap, &closest);
    return std::sqrt(Sq(Sub(closest, *p)));
}

// Same measure without a matrix: p must be in the segment's own space.
float COL_LineEvtSegment::DistanceToLocalPoint(const MATH_tdst_Vector* p) const
{
    MATH_tdst_Vector closest;
    const MATH_tdst_Vector ap = Sub(st_End0, *p);
    COL_ClosestPointOnSegment(p, &st_End0, &st_End1, &ap, &closest);
    return std::sqrt(Sq(Sub(closest, *p)));
}

// The segment is handed over as its start and its full vector, not a unit direction. The rectangle
// must be in the segment's space.
int32_t COL_LineEvtSegment::CrossesRectangle(const COL_tdst_Rectangle* r) const
{
    const MATH_tdst_Vector v = Sub(st_End1, st_End0);
    return COL_SegmentIntersectRectangle(&st_End0, &v, r);
}

// As with the rectangle, the box must already be in the segment's space.
int32_t COL_LineEvtSegment::CrossesBox(const COL_tdst_OBB* b) const
{
    const MATH_tdst_Vector v = Sub(st_End1, st_End0);
    return COL_SegmentIntersectOBB(&st_End0, &v, b);
}

void COL_LineEvtSegment::GetMiddle(MATH_tdst_Vector* out) const
{
    *out = Mul(Add(st_End0, st_End1), 0.5f);
}

// The ends are compared in order, so the same segment stored the other way round is not equal.
int32_t COL_LineEvtSegment::Equals(const COL_LineEvtSegment* o) const
{
    return o->GetKind() == GetKind() && Near(st_End0, o->st_End0, 0.1f) && Near(st_End1, o->st_End1, 0.1f);
}

// Returns the number of bytes read, or 0 when the data is too short. Both length checks come
// before the first member is written, so a failed load leaves the segment as it was.
uint32_t COL_LineEvtSegment::Load(const char* data, uint32_t available)
{
    if (available < kRecordSize)
        return 0;
    char* c = const_cast<char*>(data);
    const uint32_t flags = static_cast<uint32_t>(LOA_ReadLong(&c, 0));
    // The plain record is 4 bytes of flags, three vectors of 12 and a length of 4, 44 in all. The
    // top flag bit announces one more word: flags 0x80000003 give a size of 48 and are stored as
    // 3, without the marker.
    const uint32_t size = (flags & 0x80000000u) ? kRecordSize + 4 : kRecordSize;
    if (available < size)
        return 0;
    st_End0 = ReadVector(&c);
    st_End1 = ReadVector(&c);
    st_Normal = ReadVector(&c);
    f_Length = LOA_ReadFloat(&c, 0);
    ul_Data = (flags & 0x80000000u) ? static_cast<uint32_t>(LOA_ReadLong(&c, 0)) : 0;
    ul_Flags = flags & 0x7FFFFFFFu;
    return size;
}

// Each end has its own offset. The stored length and normal are not recomputed, so they stay right
// only when both offsets are equal.
void COL_LineEvtSegment::Translate(const MATH_tdst_Vector* d0, const MATH_tdst_Vector* d1)
{
    st_End0 = Add(st_End0, *d0);
    st_End1 = Add(st_End1, *d1);
}

void COL_LineEvtTurnableSegment::RestoreRest()
{
    st_End0 = st_RestEnd0;
    st_End1 = st_RestEnd1;
    st_Normal = st_RestNormal;
}

// Keeps a copy of the loaded pose. Turns start from this copy and RestoreRest goes back to it, so
// it must be taken before anything moves the ends.
uint32_t COL_LineEvtTurnableSegment::Load(const char* data, uint32_t available)
{
    const uint32_t size = COL_LineEvtSegment::Load(data, available);
    st_RestEnd0 = st_End0;
    st_RestEnd1 = st_End1;
    st_RestNormal = st_Normal;
    return size;
}

// Returns the bytes used, or available + 1 on failure, a value that no successful load can return.
// The list is null on failure and also for a count of 0, which uses 4 bytes. Two entries with
// records of 44 and 48 bytes use 4 + 48 + 52 = 104.
uint32_t COL_LoadLineEvtList(Ptr32<COL_tdst_LineEvtList>* out, const char* data, uint32_t available)
{
    *out = nullptr;
    if (available < 4)
        return available + 1;
    char* c = const_cast<char*>(data);
    const uint32_t n = static_cast<uint32_t>(LOA_ReadLong(&c, 0));
    if (n == 0)
        return 4;
    // Each entry needs at least its type word and a record.
    if (n > (available - 4) / (4 + kRecordSize))
        return available + 1;
    auto* list = static_cast<COL_tdst_LineEvtList*>(Alloc(sizeof(COL_tdst_LineEvtList)));
    // The array holds 32-bit pointers, 4 bytes each. The limit on n above also keeps this product
    // from overflowing.
    list->ppst_Events = static_cast<Ptr32<COL_LineEvtSegment>*>(Alloc(n * 4));
    uint32_t used = 4;
    for (uint32_t i = 0; i < n; i++)
    {
        char* t = const_cast<char*>(data + used);
        // With fewer than four bytes left the type becomes 0, which creates no event and so ends
        // in the failure path.
        const uint32_t type = available - used >= 4 ? static_cast<uint32_t>(LOA_ReadLong(&t, 0)) : 0;
        COL_LineEvtSegment* e = nullptr;
        if (type == 1)
            e = new (Alloc(sizeof(COL_LineEvtSegment))) COL_LineEvtSegment();
        else if (type == 2)
            e = new (Alloc(sizeof(COL_LineEvtTurnableSegment))) COL_LineEvtTurnableSegment();
        // The subtraction cannot wrap: an event exists only if its type word was read, so at least
        // four bytes remained.
        const uint32_t size = e ? e->Load(data + used + 4, available - used - 4) : 0;
        // The event joins the list before its size is checked, so that freeing the list after a
        // failed load releases it as well.
        if (e)
            list->ppst_Events.Get()[list->ul_Count++] = e;
        if (!size)
        {
            COL_FreeLineEvtList(list);
            return available + 1;
        }
        used += 4 + size;
    }
    *out = list;
    return used;
}

// Frees the events first, since they are reached through the array, then the array and the list.
// No destructor runs, so an event class must not own anything that needs one.
void COL_FreeLineEvtList(COL_tdst_LineEvtList* list)
{
    if (!list)
        return;
    for (uint32_t i = 0; i < list->ul_Count; i++)
        nok::Free(list->ppst_Events.Get()[i].Get());
    nok::Free(list->ppst_Events.Get());
    nok::Free(list);
}

// Gives the list of the first cob alone, or null when any link on the way is absent. Turning and
// restoring use it, so they do not touch the events of later cobs.
COL_tdst_LineEvtList* COL_GetLineEvtList(const OBJ_tdst_GameObject* o)
{
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !o->pst_Extended || !o->pst_Extended->pst_Col)
        return nullptr;
    const COL_tdst_ColMap* map = o->pst_Extended->pst_Col->pst_ColMap;
    if (!map || !map->uc_NbCobs || !map->ppst_Cobs || !map->ppst_Cobs.Get()[0])
        return nullptr;
    return map->ppst_Cobs.Get()[0]->pst_LineEvts;
}

void COL_RestoreLineEvts(COL_tdst_LineEvtList* list)
{
    for (uint32_t i = 0; list && i < list->ul_Count; i++)
        list->ppst_Events.Get()[i]->RestoreRest();
}

// Each turn starts from the rest pose and replaces the previous one, so repeated calls do not add
// up or drift. The matrix works within the object's own space.
void COL_TurnTurnableLineEvts(OBJ_tdst_GameObject* o, const MATH_tdst_Matrix* m)
{
    COL_tdst_LineEvtList* list = COL_GetLineEvtList(o);
    for (uint32_t i = 0; list && i < list->ul_Count; i++)
    {
        COL_LineEvtSegment* e = list->ppst_Events.Get()[i];
        // The cast below is unchecked, so type 2 has to stay reserved for the turnable class.
        if (e->GetType() != 2)
            continue;
        auto* t = static_cast<COL_LineEvtTurnableSegment*>(e);
        MATH_TransformPoint(&t->st_End0, m, &t->st_RestEnd0);
        MATH_TransformPoint(&t->st_End1, m, &t->st_RestEnd1);
        MATH_TransformVector(&t->st_Normal, m, &t->st_RestNormal);
    }
}

// Finds which local axis of m is closest to vertical and builds the turn that carries the local +z
// side onto the side now facing up. Returns 0 without writing out when +z is already that side.
int32_t COL_GetUpFaceTurn(const MATH_tdst_Matrix* m, const MATH_tdst_Vector* pivot, MATH_tdst_Matrix* out)
{
    // The z parts of the three axes tell how far each points up or down; the largest magnitude
    // wins. A tie with z goes to z, and a tie between x and y goes to y.
    const float xz = m->st_X.z, yz = m->st_Y.z, zz = m->st_Z.z;
    MATH_tdst_Vector axis = V(1, 0, 0);
    float angle;
    const float halfPi = 1.57079632679f, pi = 3.14159265359f;
    if (std::fabs(yz) < std::fabs(xz) && std::fabs(zz) < std::fabs(xz))
    {
        axis = V(0, 1, 0);
        // With local x pointing up, xz is 1 and the angle is +90 degrees about y, which takes +z
        // to +x. With x pointing down the sign flips and +z goes to -x.
        angle = xz >= 0.0f ? halfPi : -halfPi;
    }
    else if (std::fabs(yz) >= std::fabs(xz) && std::fabs(zz) < std::fabs(yz))
        angle = yz >= 0.0f ? -halfPi : halfPi;
    else if (zz >= 0.0f)
        return 0;
    else
        angle = pi;
    // The rotation about the axis through the pivot.
    const float c = std::cos(angle), s = std::sin(angle);
    MATH_tdst_Matrix r{};
    if (axis.x == 1.0f)
    {
        r.st_X = V(1, 0, 0);
        r.st_Y = V(0, c, s);
        r.st_Z = V(0, -s, c);
    }
    else
    {
        r.st_X = V(c, 0, -s);
        r.st_Y = V(0, 1, 0);
        r.st_Z = V(s, 0, c);
    }
    r.ul_Type = MATH_Cul_Rotation | MATH_Cul_Translation;
    MATH_tdst_Vector turned;
    MATH_TransformVector(&turned, &r, pivot);
    // This translation keeps the pivot in place. For pivot (0,0,1) and +90 degrees about y, the
    // turned pivot is (1,0,0) and the translation (-1,0,1), so the pivot maps back to (0,0,1).
    r.st_T = Sub(*pivot, turned);
    r.f_W = 1.0f;
    *out = r;
    return 1;
}

// When no turn is needed the rest pose must be put back, or the events would keep the turn of an
// earlier call.
void COL_TurnLineEvtsToUpFace(OBJ_tdst_GameObject* o, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* pivot)
{
    MATH_tdst_Matrix r;
    if (COL_GetUpFaceTurn(m, pivot, &r))
        COL_TurnTurnableLineEvts(o, &r);
    else
        COL_RestoreLineEvts(COL_GetLineEvtList(o));
}

// The first request allocates both slots as one zeroed block. Only slots 0 and 1 exist; the
// pointer is valid until the world's slots are freed.
COL_tdst_LineEvtQuery* COL_LineEvtQuery_Get(WOR_tdst_World* w, uint32_t n)
{
    if (!w || n > 1)
        return nullptr;
    if (!w->pst_LineEvtQueries)
        w->pst_LineEvtQueries = static_cast<COL_tdst_LineEvtQuery*>(Alloc(2 * sizeof(COL_tdst_LineEvtQuery)));
    return w->pst_LineEvtQueries.Get() + n;
}

// Takes the object out of both slots, as searcher and as owner, so that no later read follows a
// pointer to it. Results after a removed one move down, so indices kept from before no longer
// match.
void COL_LineEvtQuery_ForgetObject(WOR_tdst_World* w, const OBJ_tdst_GameObject* o)
{
    if (!w || !w->pst_LineEvtQueries)
        return;
    for (uint32_t n = 0; n < 2; n++)
    {
        COL_tdst_LineEvtQuery* q = w->pst_LineEvtQueries.Get() + n;
        if (q->pst_Searcher.Get() == o)
            q->pst_Searcher = nullptr;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < q->ul_NbResults; i++)
            if (q->ast_Results[i].pst_Owner.Get() != o)
                q->ast_Results[kept++] = q->ast_Results[i];
        // Clears what the compaction left behind. With owners A, B, A, C and A forgotten, B and C
        // move to 0 and 1, and entries 2 and 3 are zeroed; ResetSlot relies on entries past the
        // count being zero.
        for (uint32_t i = kept; i < q->ul_NbResults; i++)
            q->ast_Results[i] = {};
        q->ul_NbResults = kept;
    }
}

void COL_LineEvtQuery_Free(WOR_tdst_World* w)
{
    if (w && w->pst_LineEvtQueries)
    {
        nok::Free(w->pst_LineEvtQueries.Get());
        // The null lets a later request allocate a new pair.
        w->pst_LineEvtQueries = nullptr;
    }
}

namespace
{
// Clears the slot's results and stores the searcher and the shape. Results
// past the count are always zero, so only the kept ones are cleared: the
// searches run several times a frame and mostly keep few.
void ResetSlot(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* searcher, uint32_t kind, const float* shape,
               uint32_t words)
{
    // words must not exceed this size: the copy would run past the shape and the length of the
    // fill below would wrap.
    constexpr uint32_t shapeWords = sizeof(slot->af_Shape) / 4;
    for (uint32_t i = 0; i < slot->ul_NbResults && i < COL_C_LineEvtResults; i++)
        slot->ast_Results[i] = {};
    slot->ul_NbResults = 0;
    slot->pst_Searcher = searcher;
    slot->ul_ShapeKind = kind;
    std::memcpy(slot->af_Shape, shape, words * 4);
    // The unused rest is zeroed so that nothing of a longer earlier shape remains behind a shorter
    // one.
    std::memset(slot->af_Shape + words, 0, (shapeWords - words) * 4);
}

// The squared distance from the point to the segment, in its owner's
// space: the sphere search compares squares and takes no root.
float SqDistanceToSegment(const COL_LineEvtSegment* e, const MATH_tdst_Vector& p)
{
    const MATH_tdst_Vector ab = Sub(e->st_End1, e->st_End0);
    const MATH_tdst_Vector ap = Sub(p, e->st_End0);
    const float abab = Dot(ab, ab);
    // A segment of no length uses End0. For ends (0,0,0) and (10,0,0) and the point (13,4,0), t is
    // 1.3, clamped to 1, and the result is 9 + 16 = 25.
    float t = abab > 0.0f ? Dot(ap, ab) / abab : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return Sq(Sub(ap, Mul(ab, t)));
}

// The search steps shared by every shape: walk the collision-map table, let
// the volume test reject objects, then search the object's line events.
template <class ReachFn, class ObjectFn>
int32_t Search(COL_tdst_LineEvtQuery* slot, ReachFn&& reaches, ObjectFn&& findInObject)
{
    // The slot must have been reset before this, since new results are added after those it holds.
    const TAB_tdst_Table& table = WOR_gpst_CurrentWorld->st_ColMapTable;
    if (!table.p_Table)
        return 0;
    int32_t any = 0;
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(&table); p < TAB_PairTable_End(&table); p++)
    {
        if (TAB_IsFreeOrEmpty(p->ul_Ptr))
            continue;
        OBJ_tdst_GameObject* o = Ptr32<OBJ_tdst_GameObject>::FromRaw(p->ul_Ptr).Get();
        // An object whose first cob has no line events is passed over. Getting a list here also
        // proves the chain of pointers that ForEachCobList follows without checks.
        const COL_tdst_LineEvtList* first = COL_GetLineEvtList(o);
        if (!first || !first->ul_Count || !o->pst_BV || !reaches(o))
            continue;
        if (findInObject(slot, o))
        {
            any = 1;
            // No further result could be stored, so the walk ends early.
            if (slot->ul_NbResults >= COL_C_LineEvtResults)
                break;
        }
    }
    return any;
}

// The line-event lists of the first cobs of the object's map that are
// active (the mask holds eight bits), in cob order.
template <class ListFn>
int32_t ForEachCobList(const COL_tdst_LineEvtQuery* slot, const OBJ_tdst_GameObject* o, ListFn&& findInList)
{
    // Nothing on this path is checked, so the object must have a collision map; Search makes sure
    // of that, and a direct caller of the object searches has to do the same.
    const COL_tdst_ColMap* map = o->pst_Extended->pst_Col->pst_ColMap;
    int32_t any = 0;
    for (uint32_t k = 0; k < map->uc_NbCobs && k < COL_C_MaxCobs; k++)
    {
        const COL_tdst_Cob* cob = map->ppst_Cobs.Get()[k];
        // Bit k of the mask belongs to cob k. An inactive cob adds no results even when it has
        // events.
        if (cob && ((map->uc_ActiveMask >> k) & 1u) && cob->pst_LineEvts && findInList(cob->pst_LineEvts.Get()))
        {
            any = 1;
            if (slot->ul_NbResults >= COL_C_LineEvtResults)
                break;
        }
    }
    return any;
}

// Every line event of the list that passes the test is a result (kept while
// the slot has room). Once the slot is full nothing more can be kept and the
// answer is already 1, so the search stops there.
template <class TestFn>
int32_t FindInList(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* owner, const COL_tdst_LineEvtList* list,
                   TestFn&& passes)
{
    int32_t any = 0;
    for (uint32_t i = 0; i < list->ul_Count; i++)
    {
        COL_LineEvtSegment* e = list->ppst_Events.Get()[i];
        if (passes(e))
        {
            any = 1;
            COL_LineEvtQuery_AddResult(slot, owner, e);
            // The check comes after the add, so a slot that was full from the start still answers
            // 1 for a match it could not store.
            if (slot->ul_NbResults >= COL_C_LineEvtResults)
                break;
        }
    }
    return any;
}

// The box about a shape's bounds (maximum first), widened a little so that a
// segment the exact test would take on its rounding is never turned away.
struct ShapeBox
{
    MATH_tdst_Vector lo, hi;

    static ShapeBox Of(const MATH_tdst_Vector maxMin[2])
    {
        const MATH_tdst_Vector& hi = maxMin[0];
        const MATH_tdst_Vector& lo = maxMin[1];
        const float size = std::fabs(hi.x) + std::fabs(hi.y) + std::fabs(hi.z) + std::fabs(lo.x) + std::fabs(lo.y) +
                           std::fabs(lo.z);
        // The margin grows with the coordinates because rounding errors do: for a size of 1000 it
        // is 0.101.
        const float m = 0.001f + 0.0001f * size;
        return {Sub(lo, V(m, m, m)), Add(hi, V(m, m, m))};
    }

    // An oriented box's reach along each axis from its centre, summed
    // from its half-axes: the same box as its eight corners give.
    static ShapeBox OfBox(const COL_tdst_OBB* box)
    {
        MATH_tdst_Vector half = V(0, 0, 0);
        for (int k = 0; k < 3; k++)
        {
            // Each half-axis adds its absolute part on x, y and z. Extents of 1 with axes turned
            // 45 degrees about z reach 0.707 + 0.707 = 1.414 on x. The sign of an extent does not
            // matter.
            const MATH_tdst_Vector& a = box->ast_Axis[k];
            const float e = std::fabs(box->af_Extent[k]);
            half = Add(half, V(std::fabs(a.x) * e, std::fabs(a.y) * e, std::fabs(a.z) * e));
        }
        const MATH_tdst_Vector maxMin[2] = {Add(box->st_Center, half), Sub(box->st_Center, half)};
        return Of(maxMin);
    }

    // False only when the segment's own box lies wholly outside.
    bool MayHold(const COL_LineEvtSegment* e) const
    {
        const MATH_tdst_Vector& a = e->st_End0;
        const MATH_tdst_Vector& b = e->st_End1;
        // An axis rejects only when both ends lie beyond the same side. For a range of 0 to 10,
        // the ends -5 and 15 pass, while 11 and 15 do not. A segment that passes may still miss
        // the shape, so the exact test has to follow.
        const auto within = [](float u, float v, float l, float h) { return (u >= l || v >= l) && (u <= h || v <= h); };
        return within(a.x, b.x, lo.x, hi.x) && within(a.y, b.y, lo.y, hi.y) && within(a.z, b.z, lo.z, hi.z);
    }
};

// Lets a search move its shape into the object's space once instead of moving each event into the
// world.
MATH_tdst_Matrix InverseOf(const OBJ_tdst_GameObject* o)
{
    MATH_tdst_Matrix inv;
    MATH_InvertMatrix(&inv, OBJ_pst_GetGlobalMatrix(o));
    return inv;
}

// The volume's world box, or its world sphere as a box of margin r.
bool BVReachesBounds(const OBJ_tdst_GameObject* o, const MATH_tdst_Vector& min, const MATH_tdst_Vector& max)
{
    // The volume is used without a null check, which Search has already made.
    const OBJ_tdst_BV* bv = o->pst_BV;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    if (OBJ_BV_GetType(bv) == OBJ_C_BV_Box)
    {
        // As in the sphere search, a box volume is moved by the position only.
        const MATH_tdst_Vector bmin = Add(bv->st_Min, m->st_T), bmax = Add(bv->st_Max, m->st_T);
        return COL_BoxesOverlap(&bmin, &bmax, &min, &max);
    }
    MATH_tdst_Vector centre;
    MATH_TransformPoint(&centre, m, &bv->st_Min);
    return COL_IsPointInBoxWithMargin(&centre, OBJ_BV_Radius(bv) * MATH_GetMaxScale(m), &min, &max);
}
} // namespace

// Stores shape kind 2 with the centre in the first three words, where
// COL_LineEvtQuery_GetNearestPoint reads it.
void COL_LineEvtQuery_ResetSphere(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* searcher,
                                  const MATH_tdst_Vector* centre, float radius)
{
    const float shape[4] = {centre->x, centre->y, centre->z, radius};
    ResetSlot(slot, searcher, 2, shape, 4);
}

// Stores shape kind 1. The box is copied as 15 raw floats, and its centre must come first in the
// struct for COL_LineEvtQuery_GetNearestPoint; the assertion guards the size, not the order.
void COL_LineEvtQuery_ResetBox(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* searcher, const COL_tdst_OBB* box)
{
    static_assert(sizeof(COL_tdst_OBB) == 15 * 4);
    ResetSlot(slot, searcher, 1, reinterpret_cast<const float*>(box), 15);
}

// Stores shape kind 6 as 12 raw floats, so the struct may hold nothing but floats.
void COL_LineEvtQuery_ResetRectangle(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* searcher,
                                     const COL_tdst_Rectangle* rect)
{
    static_assert(sizeof(COL_tdst_Rectangle) == 12 * 4);
    ResetSlot(slot, searcher, 6, reinterpret_cast<const float*>(rect), 12);
}

// Centre and radius must be in the space of the list's owner. Written this way, the radius test
// also turns away a NaN. A segment exactly at the radius is not found.
int32_t COL_LineEvtList_FindInSphere(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* owner,
                                     const COL_tdst_LineEvtList* list, const MATH_tdst_Vector* centre, float radius)
{
    if (!(radius > 0.0f))
        return 0;
    const MATH_tdst_Vector maxMin[2] = {Add(*centre, V(radius, radius, radius)),
                                        Sub(*centre, V(radius, radius, radius))};
    const ShapeBox reach = ShapeBox::Of(maxMin);
    const float radius2 = radius * radius;
    return FindInList(slot, owner, list, [&](const COL_LineEvtSegment* e)
                      { return reach.MayHold(e) && SqDistanceToSegment(e, *centre) < radius2; });
}

// The box must be in the owner's space. The cheap bounds test runs first and spares most far
// segments the exact crossing test.
int32_t COL_LineEvtList_FindInBox(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* owner,
                                  const COL_tdst_LineEvtList* list, const COL_tdst_OBB* box)
{
    const ShapeBox reach = ShapeBox::OfBox(box);
    return FindInList(slot, owner, list,
                      [&](const COL_LineEvtSegment* e) { return reach.MayHold(e) && e->CrossesBox(box) != 0; });
}

// The rectangle must be in the owner's space; its bounds come maximum first, the order that
// ShapeBox::Of expects.
int32_t COL_LineEvtList_FindInRectangle(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* owner,
                                        const COL_tdst_LineEvtList* list, const COL_tdst_Rectangle* rect)
{
    MATH_tdst_Vector maxMin[2];
    COL_Parallelogram_GetBounds(maxMin, rect);
    const ShapeBox reach = ShapeBox::Of(maxMin);
    return FindInList(slot, owner, list,
                      [&](const COL_LineEvtSegment* e) { return reach.MayHold(e) && e->CrossesRectangle(rect) != 0; });
}

int32_t COL_ObjectLineEvts_FindInSphere(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* o,
                                        const MATH_tdst_Vector* centre, float radius)
{
    const MATH_tdst_Matrix inv = InverseOf(o);
    MATH_tdst_Vector local;
    MATH_TransformPoint(&local, &inv, centre);
    // The inverse carries the inverse scale: for an object scaled by 2, a world radius of 4
    // becomes 2. With uneven scale the greatest factor is used, so the local sphere is not too
    // small on any axis.
    const float localRadius = radius * (MATH_b_HasScale(&inv) ? MATH_GetMaxScale(&inv) : 1.0f);
    return ForEachCobList(slot, o, [&](const COL_tdst_LineEvtList* list)
                          { return COL_LineEvtList_FindInSphere(slot, o, list, &local, localRadius); });
}

int32_t COL_ObjectLineEvts_FindInBox(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* o, const COL_tdst_OBB* box)
{
    const MATH_tdst_Matrix inv = InverseOf(o);
    // The copy keeps the extents as they are; just the centre and the axes are moved into the
    // object's space.
    COL_tdst_OBB local = *box;
    MATH_TransformPoint(&local.st_Center, &inv, &box->st_Center);
    for (int a = 0; a < 3; a++)
        MATH_TransformVector(&local.ast_Axis[a], &inv, &box->ast_Axis[a]);
    return ForEachCobList(slot, o, [&](const COL_tdst_LineEvtList* list)
                          { return COL_LineEvtList_FindInBox(slot, o, list, &local); });
}

int32_t COL_ObjectLineEvts_FindInRectangle(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* o,
                                           const COL_tdst_Rectangle* rect)
{
    const MATH_tdst_Matrix inv = InverseOf(o);
    COL_tdst_Rectangle local;
    // The origin is a position and takes the translation; the normal and the edges are directions
    // and must not.
    MATH_TransformPoint(&local.st_Origin, &inv, &rect->st_Origin);
    MATH_TransformVector(&local.st_Normal, &inv, &rect->st_Normal);
    MATH_TransformVector(&local.st_Edge1, &inv, &rect->st_Edge1);
    MATH_TransformVector(&local.st_Edge2, &inv, &rect->st_Edge2);
    return ForEachCobList(slot, o, [&](const COL_tdst_LineEvtList* list)
                          { return COL_LineEvtList_FindInRectangle(slot, o, list, &local); });
}

// Centre and radius are in world space. Returns 1 when something was found, and 0 also without a
// world or for a slot above 1. The searcher is only recorded, not left out, so its own events can
// be among the results.
int32_t COL_LineEvtQuery_FindInSphere(uint32_t n, OBJ_tdst_GameObject* searcher, const MATH_tdst_Vector* centre,
                                      float radius)
{
    COL_tdst_LineEvtQuery* slot = COL_LineEvtQuery_Get(WOR_gpst_CurrentWorld, n);
    if (!slot)
        return 0;
    COL_LineEvtQuery_ResetSphere(slot, searcher, centre, radius);
    return Search(
        slot, [&](const OBJ_tdst_GameObject* o) { return BVReachesSphere(o, *centre, radius); },
        [&](COL_tdst_LineEvtQuery* s, OBJ_tdst_GameObject* o)
        { return COL_ObjectLineEvts_FindInSphere(s, o, centre, radius); });
}

// Takes the sphere in the searcher's space, so the searcher must not be null here. The radius
// grows by the greatest scale and the world search does the rest.
int32_t COL_LineEvtQuery_FindInLocalSphere(uint32_t n, OBJ_tdst_GameObject* searcher, const MATH_tdst_Vector* centre,
                                           float radius)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(searcher);
    MATH_tdst_Vector world;
    MATH_TransformPoint(&world, m, centre);
    return COL_LineEvtQuery_FindInSphere(n, searcher, &world, radius * MATH_GetMaxScale(m));
}

// The box is in world space; it is stored in the slot as given, while the widened bounds serve the
// object test.
int32_t COL_LineEvtQuery_FindInBox(uint32_t n, OBJ_tdst_GameObject* searcher, const COL_tdst_OBB* box)
{
    COL_tdst_LineEvtQuery* slot = COL_LineEvtQuery_Get(WOR_gpst_CurrentWorld, n);
    if (!slot)
        return 0;
    COL_LineEvtQuery_ResetBox(slot, searcher, box);
    // The widened reach rather than the eight corners' bounds: it only
    // passes over objects, and never turns one away that the corners keep.
    const ShapeBox reach = ShapeBox::OfBox(box);
    return Search(
        slot, [&](const OBJ_tdst_GameObject* o) { return BVReachesBounds(o, reach.lo, reach.hi); },
        [&](COL_tdst_LineEvtQuery* s, OBJ_tdst_GameObject* o) { return COL_ObjectLineEvts_FindInBox(s, o, box); });
}

int32_t COL_LineEvtQuery_FindInRectangle(uint32_t n, OBJ_tdst_GameObject* searcher, const COL_tdst_Rectangle* rect)
{
    COL_tdst_LineEvtQuery* slot = COL_LineEvtQuery_Get(WOR_gpst_CurrentWorld, n);
    if (!slot)
        return 0;
    COL_LineEvtQuery_ResetRectangle(slot, searcher, rect);
    MATH_tdst_Vector bounds[2]; // maximum first
    COL_Parallelogram_GetBounds(bounds, rect);
    // The bounds come maximum first, while the volume test takes the minimum first, hence the
    // swapped indices.
    return Search(
        slot, [&](const OBJ_tdst_GameObject* o) { return BVReachesBounds(o, bounds[1], bounds[0]); },
        [&](COL_tdst_LineEvtQuery* s, OBJ_tdst_GameObject* o)
        { return COL_ObjectLineEvts_FindInRectangle(s, o, rect); });
}

// a and b are opposite corners in the searcher's space, a being the lower one, since the
// half-extents are taken from b - a.
int32_t COL_LineEvtQuery_FindInLocalBox(uint32_t n, OBJ_tdst_GameObject* searcher, const MATH_tdst_Vector* a,
                                        const MATH_tdst_Vector* b)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(searcher);
    COL_tdst_OBB box;
    const MATH_tdst_Vector mid = Mul(Add(*a, *b), 0.5f), half = Mul(Sub(*b, *a), 0.5f);
    MATH_TransformPoint(&box.st_Center, m, &mid);
    box.ast_Axis[0] = m->st_X, box.ast_Axis[1] = m->st_Y, box.ast_Axis[2] = m->st_Z;
    // The axes are copied from the matrix as directions, so the scale, if there is one, is put
    // into the extents. A half-size of 3 under a scale of 2 gives 6.
    const bool scaled = MATH_b_HasScale(m);
    box.af_Extent[0] = half.x * (scaled ? m->f_ScaleX : 1.0f);
    box.af_Extent[1] = half.y * (scaled ? m->f_ScaleY : 1.0f);
    box.af_Extent[2] = half.z * (scaled ? m->f_ScaleZ : 1.0f);
    return COL_LineEvtQuery_FindInBox(n, searcher, &box);
}

// Places a rectangle at p, given in the searcher's space, across the searcher's x axis. Its normal
// points back along -x, and its edges run width along -y and height along +z.
int32_t COL_LineEvtQuery_FindInFront(uint32_t n, OBJ_tdst_GameObject* searcher, const MATH_tdst_Vector* p, float width,
                                     float height)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(searcher);
    COL_tdst_Rectangle rect;
    MATH_TransformPoint(&rect.st_Origin, m, p);
    rect.st_Normal = Mul(m->st_X, -1.0f);
    rect.st_Edge1 = Mul(m->st_Y, -width);
    rect.st_Edge2 = Mul(m->st_Z, height);
    return COL_LineEvtQuery_FindInRectangle(n, searcher, &rect);
}

int32_t COL_LineEvtQuery_GetCount(const COL_tdst_LineEvtQuery* slot)
{
    return slot ? static_cast<int32_t>(slot->ul_NbResults) : 0;
}

// 0 stands for no such result; the callers below compare with 1 and so reject both a missing
// result and another kind.
int32_t COL_LineEvtQuery_GetKind(const COL_tdst_LineEvtQuery* slot, uint32_t i)
{
    const COL_tdst_LineEvtResult* r = Result(slot, i);
    return r ? r->pst_Event->GetKind() : 0;
}

uint32_t COL_LineEvtQuery_GetFlags(const COL_tdst_LineEvtQuery* slot, uint32_t i)
{
    const COL_tdst_LineEvtResult* r = Result(slot, i);
    return r ? r->pst_Event->GetFlags() : 0;
}

OBJ_tdst_GameObject* COL_LineEvtQuery_GetObject(const COL_tdst_LineEvtQuery* slot, uint32_t i)
{
    const COL_tdst_LineEvtResult* r = Result(slot, i);
    return r ? r->pst_Owner.Get() : nullptr;
}

int32_t COL_LineEvtQuery_GetEnd(const COL_tdst_LineEvtQuery* slot, uint32_t i, uint32_t e, MATH_tdst_Vector* out)
{
    const COL_tdst_LineEvtResult* r = Result(slot, i);
    if (!r || r->pst_Event->GetKind() != 1)
        return 0;
    // The reversed bit swaps the ends: asking for end 0 of a reversed result gives End1.
    const bool second = (e != 0) != ((r->ul_Flags & 1) != 0);
    *out = ToWorld(r->pst_Owner, second ? r->pst_Event->st_End1 : r->pst_Event->st_End0);
    return 1;
}

// Gives both ends in world space in the result's running order. When it returns 0, neither output
// has been written.
int32_t COL_LineEvtQuery_GetEnds(const COL_tdst_LineEvtQuery* slot, uint32_t i, MATH_tdst_Vector* start,
                                 MATH_tdst_Vector* tail)
{
    const COL_tdst_LineEvtResult* r = Result(slot, i);
    if (!r || r->pst_Event->GetKind() != 1)
        return 0;
    const bool reversed = (r->ul_Flags & 1) != 0;
    *start = ToWorld(r->pst_Owner, reversed ? r->pst_Event->st_End1 : r->pst_Event->st_End0);
    *tail = ToWorld(r->pst_Owner, reversed ? r->pst_Event->st_End0 : r->pst_Event->st_End1);
    return 1;
}

namespace
{
// Orients result j to lead into i's start s (mode 1) or run on from its tail t
// (mode 0); 1 when it joins there.
int32_t COL_LineEvtQuery_JoinAt(COL_tdst_LineEvtResult& r, const MATH_tdst_Vector& s, const MATH_tdst_Vector& t,
                                int32_t kind, uint32_t mask, int32_t mode)
{
    // Unlike the filter in Passes, a kind of 0 is no wildcard here; only kind 1 can join.
    if (!r.pst_Event || r.pst_Event->GetKind() != kind || kind != 1 || (mask && !(r.pst_Event->GetFlags() & mask)) ||
        (mode != 0 && mode != 1))
        return 0;
    const MATH_tdst_Vector e0 = ToWorld(r.pst_Owner, r.pst_Event->st_End0);
    const MATH_tdst_Vector e1 = ToWorld(r.pst_Owner, r.pst_Event->st_End1);
    const MATH_tdst_Vector& at = mode == 1 ? s : t;
    // Joining rewrites the direction bit. In mode 0 with the tail at (5,0,0), a result with End0
    // (9,0,0) and End1 (5,0,0) matches at End1 and is set to reversed, so that it runs on from 5
    // to 9. Mode 1 sets the opposite, so that the result ends at the start of i.
    if (Near(at, e0, 0.1f))
        r.ul_Flags = mode == 1 ? (r.ul_Flags | 1u) : (r.ul_Flags & ~1u);
    else if (Near(at, e1, 0.1f))
        r.ul_Flags = mode == 1 ? (r.ul_Flags & ~1u) : (r.ul_Flags | 1u);
    else
        return 0;
    return 1;
}

// Calls f(j) for each other result that joins result i; stops when f says so.
template <class F>
int32_t ForEachJoined(COL_tdst_LineEvtQuery* slot, uint32_t i, int32_t kind, uint32_t mask, int32_t mode, F&& f)
{
    // Result i must be of kind 1, which also means that the call below fills s and t. They stay
    // valid through the loop because i itself is skipped and never turned round.
    if (!slot || slot->ul_NbResults < 2 || COL_LineEvtQuery_GetKind(slot, i) != 1)
        return 0;
    MATH_tdst_Vector s, t;
    COL_LineEvtQuery_GetEnds(slot, i, &s, &t);
    for (uint32_t j = 0; j < slot->ul_NbResults; j++)
        if (j != i && COL_LineEvtQuery_JoinAt(slot->ast_Results[j], s, t, kind, mask, mode) && !f(j))
            break;
    return 1;
}
} // namespace

// Returns the first joining result in slot order, or -1. The result found has been oriented by the
// join; later ones are not looked at.
int32_t COL_LineEvtQuery_FindConnected(COL_tdst_LineEvtQuery* slot, uint32_t i, int32_t kind, uint32_t mask,
                                       int32_t mode)
{
    int32_t found = -1;
    ForEachJoined(slot, i, kind, mask, mode,
                  [&](uint32_t j)
                  {
                      found = static_cast<int32_t>(j);
                      return false;
                  });
    return found;
}

// Among the results that join i, returns the one whose running direction agrees best with the
// given one, or -1. All joining results are tried, so the losers have their direction bit changed
// as well.
int32_t COL_LineEvtQuery_FindConnectedAlong(COL_tdst_LineEvtQuery* slot, uint32_t i, int32_t kind, uint32_t mask,
                                            const MATH_tdst_Vector* direction, int32_t mode)
{
    int32_t best = -1;
    float bestScore = -kFar;
    ForEachJoined(slot, i, kind, mask, mode,
                  [&](uint32_t j)
                  {
                      MATH_tdst_Vector v;
                      // The join has already oriented j, so this vector follows the path and not
                      // the stored order of the ends.
                      COL_LineEvtQuery_GetVector(slot, j, &v);
                      const float len = std::sqrt(Sq(v));
                      // The length is divided out so that long events gain nothing over short
                      // ones; an event of no length scores 0.
                      const float score = len > 0.0f ? Dot(Mul(v, 1.0f / len), *direction) : 0.0f;
                      // The first candidate is taken whatever its score, and the strict comparison
                      // keeps the earlier one on a tie.
                      if (best < 0 || score > bestScore)
                      {
                          bestScore = score;
                          best = static_cast<int32_t>(j);
                      }
                      return true;
                  });
    return best;
}

// The sphere is in world space. indices and points run in parallel and both need room for capacity
// entries. An event that gives two points takes two entries with the same index, and the second is
// dropped when there is room for one only.
int32_t COL_LineEvtQuery_IntersectSphere(const COL_tdst_LineEvtQuery* slot, const MATH_tdst_Vector* centre,
                                         float radius, int32_t kind, uint32_t mask, int32_t* indices,
                                         MATH_tdst_Vector* points, int32_t capacity)
{
    int32_t n = 0;
    for (uint32_t i = 0; slot && i < slot->ul_NbResults && n < capacity; i++)
    {
        const COL_tdst_LineEvtResult& r = slot->ast_Results[i];
        if (!r.pst_Event || !Passes(r, kind, mask))
            continue;
        const MATH_tdst_Vector a = ToWorld(r.pst_Owner, r.pst_Event->st_End0);
        const MATH_tdst_Vector b = ToWorld(r.pst_Owner, r.pst_Event->st_End1);
        float t1, t2;
        MATH_tdst_Vector p1, p2;
        const int32_t found = COL_SegmentIntersectSphere(&a, &b, centre, radius, &t1, &t2, &p1, &p2);
        const MATH_tdst_Vector* got[2] = {&p1, &p2};
        for (int32_t k = 0; k < found && n < capacity; k++)
        {
            indices[n] = static_cast<int32_t>(i);
            points[n++] = *got[k];
        }
    }
    return n;
}

// 0 means either no such result or an event loaded without the extra word.
uint32_t COL_LineEvtQuery_GetData(const COL_tdst_LineEvtQuery* slot, uint32_t i)
{
    const COL_tdst_LineEvtResult* r = Result(slot, i);
    return r && r->pst_Event->GetKind() == 1 ? r->pst_Event->ul_Data : 0;
}

// The stored length is scaled by the owner's greatest scale, which is exact when the scale is even
// on all axes.
float COL_LineEvtQuery_GetLength(const COL_tdst_LineEvtQuery* slot, uint32_t i)
{
    const COL_tdst_LineEvtResult* r = Result(slot, i);
    if (!r || r->pst_Event->GetKind() != 1)
        return 0.0f;
    return r->pst_Owner ? r->pst_Event->f_Length * MATH_GetMaxScale(OBJ_pst_GetGlobalMatrix(r->pst_Owner))
                        : r->pst_Event->f_Length;
}

int32_t COL_LineEvtQuery_GetVector(const COL_tdst_LineEvtQuery* slot, uint32_t i, MATH_tdst_Vector* out)
{
    const COL_tdst_LineEvtResult* r = Result(slot, i);
    if (!r || r->pst_Event->GetKind() != 1)
        return 0;
    MATH_tdst_Vector v = Sub(r->pst_Event->st_End1, r->pst_Event->st_End0);
    // Turned before the transform, so the vector runs in the direction that GetEnds reports.
    if (r->ul_Flags & 1)
        v = Mul(v, -1.0f);
    // Source and destination are the same vector, so the transform must be able to work in place.
    if (r->pst_Owner)
        MATH_TransformVector(&v, OBJ_pst_GetGlobalMatrix(r->pst_Owner), &v);
    *out = v;
    return 1;
}

int32_t COL_LineEvtQuery_GetNormal(const COL_tdst_LineEvtQuery* slot, uint32_t i, MATH_tdst_Vector* out)
{
    const COL_tdst_LineEvtResult* r = Result(slot, i);
    if (!r || r->pst_Event->GetKind() != 1)
        return 0;
    *out = r->pst_Event->st_Normal;
    // The scale is left out so that it cannot change the normal's length. The direction bit does
    // not affect the normal.
    if (r->pst_Owner)
        MATH_TransformVectorNoScale(out, OBJ_pst_GetGlobalMatrix(r->pst_Owner), out);
    return 1;
}

// The point and the answer are in world space, and out is written only if the result exists and is
// of kind 1.
int32_t COL_LineEvtQuery_GetNearestPointTo(const COL_tdst_LineEvtQuery* slot, uint32_t i, const MATH_tdst_Vector* point,
                                           MATH_tdst_Vector* out)
{
    MATH_tdst_Vector a, b;
    if (!COL_LineEvtQuery_GetEnds(slot, i, &a, &b))
        return 0;
    const MATH_tdst_Vector ap = Sub(a, *point);
    COL_ClosestPointOnSegment(point, &a, &b, &ap, out);
    return 1;
}

int32_t COL_LineEvtQuery_GetNearestPoint(const COL_tdst_LineEvtQuery* slot, uint32_t i, MATH_tdst_Vector* out)
{
    if (!Result(slot, i) || COL_LineEvtQuery_GetKind(slot, i) != 1)
        return 0;
    if (slot->ul_ShapeKind != 1 && slot->ul_ShapeKind != 2)
        return 1;
    // For the sphere and the box alike, the first three words of the stored shape are the centre
    // in world space.
    const MATH_tdst_Vector centre = V(slot->af_Shape[0], slot->af_Shape[1], slot->af_Shape[2]);
    return COL_LineEvtQuery_GetNearestPointTo(slot, i, &centre, out);
}

// p is in world space, like the ends of each owned event once its owner's matrix is applied.
// Returns -1 when nothing passes the filter, and the earlier result on a tie.
int32_t COL_LineEvtQuery_FindNearest(const COL_tdst_LineEvtQuery* slot, const MATH_tdst_Vector* p, int32_t kind,
                                     uint32_t mask)
{
    float best = kFar;
    int32_t index = -1;
    for (uint32_t i = 0; slot && i < slot->ul_NbResults; i++)
    {
        const COL_tdst_LineEvtResult& r = slot->ast_Results[i];
        if (!r.pst_Event || !Passes(r, kind, mask))
            continue;
        const float d = r.pst_Owner ? r.pst_Event->DistanceToPoint(p, OBJ_pst_GetGlobalMatrix(r.pst_Owner))
                                    : r.pst_Event->DistanceToLocalPoint(p);
        if (d < best)
        {
            best = d;
            index = static_cast<int32_t>(i);
        }
    }
    return index;
}

// Sets the direction of i so that it follows on from j or leads into it. Nothing changes when the
// two share no end, and j is never altered.
void COL_LineEvtQuery_OrientLike(COL_tdst_LineEvtQuery* slot, uint32_t i, uint32_t j)
{
    if (!Result(slot, i) || !Result(slot, j) || COL_LineEvtQuery_GetKind(slot, i) != 1)
        return;
    COL_tdst_LineEvtResult& ri = slot->ast_Results[i];
    const COL_tdst_LineEvtResult& rj = slot->ast_Results[j];
    MATH_tdst_Vector e0 = ri.pst_Event->st_End0, e1 = ri.pst_Event->st_End1;
    MATH_tdst_Vector f0 = rj.pst_Event->st_End0, f1 = rj.pst_Event->st_End1;
    // With one owner the stored ends are already in the same space and need no transform; the
    // tolerance below is then in that space's units.
    if (ri.pst_Owner.Get() != rj.pst_Owner.Get())
    {
        e0 = ToWorld(ri.pst_Owner, e0), e1 = ToWorld(ri.pst_Owner, e1);
        f0 = ToWorld(rj.pst_Owner, f0), f1 = ToWorld(rj.pst_Owner, f1);
    }
    // Like ends meet, so the two must have opposite bits. If j runs from f0 to f1 and e0 lies at
    // f0, i becomes reversed and runs from e1 to e0, into the start of j. Unlike ends meeting need
    // equal bits.
    if (Near(e0, f0, 0.1f) || Near(e1, f1, 0.1f))
        ri.ul_Flags = (ri.ul_Flags & ~1u) | ((rj.ul_Flags & 1u) ^ 1u);
    else if (Near(e0, f1, 0.1f) || Near(e1, f0, 0.1f))
        ri.ul_Flags = (ri.ul_Flags & ~1u) | (rj.ul_Flags & 1u);
}

void COL_LineEvtQuery_OrientAlong(COL_tdst_LineEvtQuery* slot, uint32_t i, const MATH_tdst_Vector* direction)
{
    if (!Result(slot, i) || COL_LineEvtQuery_GetKind(slot, i) != 1)
        return;
    COL_tdst_LineEvtResult& r = slot->ast_Results[i];
    // Taken from the stored ends and not from COL_LineEvtQuery_GetVector, whose answer already
    // depends on the bit being set here.
    MATH_tdst_Vector v = Sub(r.pst_Event->st_End1, r.pst_Event->st_End0);
    if (r.pst_Owner)
        MATH_TransformVector(&v, OBJ_pst_GetGlobalMatrix(r.pst_Owner), &v);
    // An event at right angles to the direction gives 0 and has its bit cleared, so it runs from
    // End0 to End1.
    r.ul_Flags = Dot(v, *direction) < 0.0f ? (r.ul_Flags | 1u) : (r.ul_Flags & ~1u);
}

int32_t COL_LineEvtQuery_IntersectLocalSphere(const COL_tdst_LineEvtQuery* slot, const MATH_tdst_Vector* centre,
                                              float radius, int32_t kind, uint32_t mask, int32_t* indices,
                                              MATH_tdst_Vector* points, int32_t capacity)
{
    // The sphere is given in the space of the recorded searcher, so nothing can be found once that
    // object has been forgotten from the slot.
    if (!slot || !slot->pst_Searcher)
        return 0;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(slot->pst_Searcher);
    MATH_tdst_Vector world;
    MATH_TransformPoint(&world, m, centre);
    return COL_LineEvtQuery_IntersectSphere(slot, &world, radius * MATH_GetMaxScale(m), kind, mask, indices, points,
                                            capacity);
}
