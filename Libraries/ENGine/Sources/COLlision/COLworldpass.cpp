// The collision world pass: every moving object of a world is tested against
// the collision maps of its overlap list, moved out by the kept corrections
// and tested again up to six times.
#include <cmath>

#include "COLbroadphase.h"
#include "COLcontext.h"
#include "COLpass.h"
#include "COLreport.h"
#include "COLvec.h"
#include "DYNmain.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "WORstruct.h"

using namespace colv;

namespace
{
// These rounds come on top of the first test, so an object can be tested seven times in one pass.
constexpr int32_t kIterations = 6;
constexpr float kStill = 0.00001f;

// Walks the pairs in place, so the callback must not move the table's storage. A table without
// storage is skipped.
template <class F> void ForEachInTable(const TAB_tdst_Table& table, F&& f)
{
    if (!table.p_Table)
        return;
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(&table); p < TAB_PairTable_End(&table); p++)
        if (!TAB_IsFreeOrEmpty(p->ul_Ptr))
            f(Ptr32<OBJ_tdst_GameObject>::FromRaw(p->ul_Ptr).Get());
}

// Looks at the direct father only; a grandchild does not count.
bool IsChildOf(const OBJ_tdst_GameObject* o, const OBJ_tdst_GameObject* father)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h && h->pst_Father.Get() == father;
}

const COL_tdst_OverlapList* Overlaps(const OBJ_tdst_GameObject* o)
{
    return o->pst_Extended && o->pst_Extended->pst_Col ? o->pst_Extended->pst_Col->pst_Overlap.Get() : nullptr;
}

// Tells whether testing the object can yield anything at all. The callers also rely on it to
// reject a null set before they write to the contact word.
bool HasActiveCollidingZone(const COL_tdst_DetectionZoneSet* set)
{
    if (!set || !set->ppst_Slots)
        return false;
    for (uint32_t i = 0; i < set->uc_NbZones; i++)
    {
        const COL_tdst_DetectionZone* z = set->ppst_Slots.Get()[i];
        if (z && (z->uc_Flags & COL_C_Zone_CollidesMaps) && COL_ZoneSet_IsZoneActive(set, i))
            return true;
    }
    return false;
}

// The way back, previous minus current position: from x 2 to x 5 gives -3, and shifting the object
// by it undoes the move. Without a previous matrix the result is zero, which looks the same as no
// movement.
MATH_tdst_Vector Motion(const OBJ_tdst_GameObject* o)
{
    const COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(o);
    if (!set || !set->pst_PreviousMatrix)
        return V(0, 0, 0);
    return Sub(set->pst_PreviousMatrix->st_T, OBJ_pst_GetGlobalMatrix(o)->st_T);
}

DYN_tdst_Dyna* EnabledDyna(const OBJ_tdst_GameObject* o)
{
    DYN_tdst_Dyna* d = COL_pst_GetDyna(o);
    return d && (d->ul_Flags & DYN_C_Active) ? d : nullptr;
}

void SweepBox(OBJ_tdst_GameObject* o)
{
    OBJ_tdst_BV* bv = o->pst_BV;
    const COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(o);
    if (!bv || OBJ_BV_GetType(bv) != OBJ_C_BV_Box)
        return;
    // Starts again from the reference corners, otherwise the stretch of each frame would add to
    // the last.
    bv->st_Min = bv->st_RefMin;
    bv->st_Max = bv->st_RefMax;
    if (!set || !set->pst_PreviousMatrix)
        return;
    const MATH_tdst_Vector d = Sub(OBJ_pst_GetGlobalMatrix(o)->st_T, set->pst_PreviousMatrix->st_T);
    float* mins[3] = {&bv->st_Min.x, &bv->st_Min.y, &bv->st_Min.z};
    float* maxs[3] = {&bv->st_Max.x, &bv->st_Max.y, &bv->st_Max.z};
    const float ds[3] = {d.x, d.y, d.z};
    // Stretches the box on the side the object came from, so the broad phase also sees the path
    // covered. With X from -1 to 1, a move of +3 gives -4 to 1, and a move of -2 gives -1 to 3.
    for (int k = 0; k < 3; k++)
    {
        if (ds[k] > 0.0f)
            *mins[k] -= ds[k];
        else
            *maxs[k] -= ds[k];
    }
}

// The at-rest bit, then a fresh start of the on-ground and blocked flags.
void StartDynamics(OBJ_tdst_GameObject* o, COL_tdst_DetectionZoneSet* set)
{
    DYN_tdst_Dyna* d = EnabledDyna(o);
    if (!d)
        return;
    MATH_tdst_Vector s;
    DYN_GetSpeed(d, &s);
    const MATH_tdst_Vector m = Motion(o);
    // Uses the on-ground flag left by the previous resolution, so it must be read before the flags
    // are cleared at the end. Speed and motion in Z do not count.
    const bool rest = (d->ul_Flags & DYN_C_OnGround) && std::fabs(s.x) < 0.001f && std::fabs(s.y) < 0.001f &&
                      std::fabs(m.x) < 0.001f && std::fabs(m.y) < 0.001f;
    if (rest)
        set->uw_ContactWord |= 0x8000;
    else
        set->uw_ContactWord &= static_cast<uint16_t>(~0x8000u);
    d->ul_Flags &= ~(DYN_C_Blocked | DYN_C_OnGround);
}

void TestAgainstOverlaps(COL_tdst_Context* k, OBJ_tdst_GameObject* a)
{
    const COL_tdst_OverlapList* list = Overlaps(a);
    if (!list)
        return;
    // Partners need a collision map and the active status. Direct children of the object are left
    // out, so it does not collide with its own parts.
    for (uint32_t i = 0; i < list->ul_Count; i++)
    {
        OBJ_tdst_GameObject* b = list->ppst_Objects.Get()[i];
        if (!b || !(b->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) ||
            !(b->ul_StatusFlags & OBJ_C_StatusFlag_Active) || IsChildOf(b, a))
            continue;
        COL_Context_SetPair(k, a, b);
        COL_TestZonesAgainstColMap(k);
    }
}

// Returns true when the object needs no test in this pass. It reads the on-ground and blocked
// flags of the previous resolution, so it has to run before StartDynamics clears them.
bool Shortcut(OBJ_tdst_GameObject* a, COL_tdst_DetectionZoneSet* set)
{
    DYN_tdst_Dyna* d = COL_pst_GetDyna(a);
    bool excluded = false;
    // Children of a hierarchy must be tested. So must objects with a dynamics record that rotate
    // or that overlap an active collision-map object with a dynamics record of its own.
    if (a->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)
        excluded = true;
    else if (d)
    {
        excluded = d->ul_Flags & DYN_C_Rotation;
        const COL_tdst_OverlapList* list = Overlaps(a);
        for (uint32_t i = 0; list && i < list->ul_Count && !excluded; i++)
        {
            const OBJ_tdst_GameObject* b = list->ppst_Objects.Get()[i];
            excluded = b && (b->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) &&
                       (b->ul_StatusFlags & OBJ_C_StatusFlag_Active) && COL_pst_GetDyna(b);
        }
    }
    if (excluded)
    {
        if (d)
            d->ul_Flags |= DYN_C_Blocked;
        return false;
    }
    const MATH_tdst_Vector m = Motion(a);
    if (d && (d->ul_Flags & DYN_C_Active))
    {
        // An object that was blocked has to be tested again, however little it moved.
        if (d->ul_Flags & DYN_C_Blocked)
            return false;
        MATH_tdst_Vector s;
        DYN_GetSpeed(d, &s);
        const MATH_tdst_Vector acc = d->st_Force;
        // Still means hardly any force and motion on all three axes; speed is not looked at.
        // Resting means on the ground with hardly any horizontal speed, and leaves motion out.
        const bool still = std::fabs(acc.x) < 0.001f && std::fabs(acc.y) < 0.001f && std::fabs(acc.z) < 0.001f &&
                           std::fabs(m.x) < kStill && std::fabs(m.y) < kStill && std::fabs(m.z) < kStill;
        const bool resting = (d->ul_Flags & DYN_C_OnGround) && std::fabs(s.x) < kStill && std::fabs(s.y) < kStill;
        if (!still && !resting)
            return false;
        // Takes back this frame's motion and stops the object: one that sank from z 1.00 to 0.99
        // returns to 1.00, so it does not creep while its tests are skipped.
        COL_ShiftObject(a, &m);
        const MATH_tdst_Vector zero = V(0, 0, 0);
        DYN_SetSpeed(d, &zero);
        return true;
    }
    // Without an active dynamics record, lack of motion is enough. The previous matrix must exist,
    // because Motion also returns zero when there is none.
    return set->pst_PreviousMatrix && std::fabs(m.x) < kStill && std::fabs(m.y) < kStill && std::fabs(m.z) < kStill;
}

void ResolveIterations(COL_tdst_Context* k)
{
    for (int32_t i = 1; i <= kIterations && k->uw_NbTouched; i++)
    {
        // Moves the start of the range to the end of the list, so this round resolves only its own
        // reports while the older ones stay for Finish and COL_HasReport.
        k->l_FirstReport = k->l_NbReports;
        k->l_IterationRange = 1;
        COL_gi_LastIteration = i == kIterations;
        const uint16_t n = k->uw_NbTouched;
        k->uw_NbTouched = 0;
        // The list is copied because its count restarts at 0 and COL_ApplyCorrections refills it
        // for the next round.
        OBJ_tdst_GameObject* touched[COL_C_TouchedCapacity];
        for (uint16_t j = 0; j < n; j++)
            touched[j] = k->apst_Touched[j];
        for (uint16_t j = 0; j < n; j++)
        {
            // Clears the bits 0x3F4, among them 0x10, 0x40, 0x80, 0x100 and 0x200, the values
            // resolution passes when it queues an object. The at-rest bit 0x8000 and the bit
            // 0x4000 survive.
            if (COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(touched[j]))
                set->uw_ContactWord &= static_cast<uint16_t>(~0x3F4u);
            TestAgainstOverlaps(k, touched[j]);
        }
        COL_ApplyCorrections(k);
    }
    // Must be reset, or the next COL_ApplyCorrections would finish after its first round.
    COL_gi_LastIteration = 0;
    // Objects still queued after the last round found no free place and return to their previous
    // position. If COL_HasReport finds 0x80 but not 0x40 for one, it keeps its current height and
    // goes back in X and Y only. When the rounds settled earlier, the list is empty here.
    for (uint16_t j = 0; j < k->uw_NbTouched; j++)
    {
        OBJ_tdst_GameObject* o = k->apst_Touched[j];
        MATH_tdst_Vector d = Motion(o);
        if (!COL_HasReport(o, k->pst_World, 0x40) && COL_HasReport(o, k->pst_World, 0x80))
            d.z = 0.0f;
        COL_ShiftObject(o, &d);
        if (COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(o))
            set->uw_ContactWord |= 0x2;
    }
    k->uw_NbTouched = 0;
}
} // namespace

// Moves the global matrix, and for animated objects the third matrix by the same amount. The local
// matrix is not updated, which is why corrections of hierarchy children take another path.
void COL_ShiftObject(OBJ_tdst_GameObject* o, const MATH_tdst_Vector* v)
{
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    m->st_T = Add(m->st_T, *v);
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims))
        return;
    if (MATH_tdst_Matrix* extra = OBJ_pst_GetThirdMatrix(o))
        extra->st_T = Add(extra->st_T, *v);
}

void COL_SweepZoneBoxes(WOR_tdst_World* w)
{
    ForEachInTable(w->st_ZDMTable,
                   [](OBJ_tdst_GameObject* o)
                   {
                       if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDM)
                           SweepBox(o);
                   });
}

void COL_StorePreviousMatrices(WOR_tdst_World* w)
{
    // Overwrites the position that Motion measures from, so it belongs after all corrections. An
    // object in both tables is stored twice with the same result.
    const auto store = [](OBJ_tdst_GameObject* o)
    {
        COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(o);
        if (set && set->pst_PreviousMatrix && (o->ul_IdentityFlags & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE)))
            *set->pst_PreviousMatrix.Get() = *OBJ_pst_GetGlobalMatrix(o);
    };
    ForEachInTable(w->st_ZDMTable, store);
    ForEachInTable(w->st_ZDETable, store);
}

void COL_PrepareZone(COL_tdst_Context* k)
{
    // Only spheres are prepared; for other kinds the sphere values in the context keep what they
    // held before.
    const COL_tdst_DetectionZone* z = k->pst_Zone;
    if (z->uc_Kind != COL_C_Sphere || !z->p_Shape)
        return;
    const auto* s = reinterpret_cast<const COL_tdst_Sphere*>(z->p_Shape.Get());
    const bool noScale = z->uc_Flags & COL_C_Zone_NoScale;
    // Without a previous matrix the current one stands in, which makes the motion zero.
    const MATH_tdst_Matrix* prev = k->pst_PrevMatrix ? k->pst_PrevMatrix : k->pst_CurMatrix;
    MATH_tdst_Vector now, before;
    if (noScale)
    {
        MATH_TransformPointNoScale(&now, k->pst_CurMatrix, &s->st_Center);
        MATH_TransformPointNoScale(&before, prev, &s->st_Center);
    }
    else
    {
        MATH_TransformPoint(&now, k->pst_CurMatrix, &s->st_Center);
        MATH_TransformPoint(&before, prev, &s->st_Center);
    }
    const float scale = MATH_b_HasScale(k->pst_CurMatrix) ? MATH_GetMaxScale(k->pst_CurMatrix) : 1.0f;
    k->f_Radius = noScale ? s->f_Radius : s->f_Radius * scale;
    // Both centres go through the same current inverse of b, so the motion contains only the
    // movement of the zone, not that of b.
    MATH_TransformPointNoScale(&k->st_CenterNow, &k->st_BInverse, &now);
    MATH_TransformPointNoScale(&k->st_CenterBefore, &k->st_BInverse, &before);
    k->st_Motion = Sub(k->st_CenterNow, k->st_CenterBefore);
    const MATH_tdst_Vector& m = k->st_Motion;
    // The length is only divided by when there is motion; otherwise the direction is zero.
    k->st_MotionDir = (m.x != 0.0f || m.y != 0.0f || m.z != 0.0f) ? Mul(m, 1.0f / std::sqrt(Sq(m))) : V(0, 0, 0);
    // A sphere around the whole path: centred halfway, with half the path length added to the
    // radius. At scale 1, a motion of length 4 and a radius of 1 give 3.
    k->st_Midpoint = Add(k->st_CenterBefore, Mul(m, 0.5f));
    k->f_SweptRadius = (std::sqrt(Sq(m)) * 0.5f + s->f_Radius) * scale;
}

// The caller starts slot at 0 and passes it back unchanged; it is left one past the zone returned,
// so repeated calls walk the set until null.
COL_tdst_DetectionZone* COL_NextMapZone(const COL_tdst_DetectionZoneSet* set, uint32_t* slot)
{
    if (!set->ppst_Slots || !set->pst_Descriptor || !set->pst_Descriptor->puc_IdTable)
        return nullptr;
    const uint8_t* ids = set->pst_Descriptor->puc_IdTable;
    for (; *slot < set->uc_NbZones; (*slot)++)
    {
        // The active mask is indexed by zone id, not by slot, so the id is looked up backwards in
        // the table. If entry 3 holds slot 0, bit 3 decides for slot 0. A slot that no entry names
        // is passed over.
        int32_t id = -1;
        for (int32_t j = 0; j < 16 && id < 0; j++)
            if (ids[j] == *slot)
                id = j;
        COL_tdst_DetectionZone* z = set->ppst_Slots.Get()[*slot];
        if (id < 0 || !((set->uw_ActiveMask >> id) & 1u) || !z || !(z->uc_Flags & COL_C_Zone_CollidesMaps))
            continue;
        (*slot)++;
        return z;
    }
    return nullptr;
}

void COL_TestZonesAgainstColMap(COL_tdst_Context* k)
{
    COL_tdst_DetectionZoneSet* set = k->pst_ZoneSet;
    COL_tdst_ColMap* map = k->pst_ColMap;
    if (!set || !map)
        return;
    // The inverse depends only on b, so it is computed once, and only when there is a zone to
    // test.
    bool inverted = false;
    uint32_t slot = 0;
    while (COL_tdst_DetectionZone* z = COL_NextMapZone(set, &slot))
    {
        if (!inverted)
        {
            const MATH_tdst_Matrix* bm = k->pst_BMatrix;
            if (MATH_b_HasScale(bm))
            {
                MATH_tdst_Matrix& inv = k->st_BInverse;
                // The transpose serves as the inverse of the rotation, and each scale is replaced
                // by its reciprocal, 2 becoming 0.5. A zero scale stays zero instead of dividing
                // by it. The translation is negated and turned by the transposed axes.
                MATH_Transpose3x3(&inv, bm);
                inv.f_ScaleX = bm->f_ScaleX != 0.0f ? 1.0f / bm->f_ScaleX : 0.0f;
                inv.f_ScaleY = bm->f_ScaleY != 0.0f ? 1.0f / bm->f_ScaleY : 0.0f;
                inv.f_ScaleZ = bm->f_ScaleZ != 0.0f ? 1.0f / bm->f_ScaleZ : 0.0f;
                const MATH_tdst_Vector negT = Mul(bm->st_T, -1.0f);
                MATH_TransformVectorNoScale(&inv.st_T, &inv, &negT);
            }
            else
                MATH_InvertMatrix(&k->st_BInverse, bm);
            inverted = true;
        }
        k->pst_Zone = z;
        // Needs st_BInverse, so it must follow the inversion above.
        COL_PrepareZone(k);
        if (z->uc_Kind != COL_C_Sphere)
            continue;
        // Each cob has one bit in the 8-bit active mask, hence the limit: a mask of 0x05 lets cobs
        // 0 and 2 through.
        for (uint32_t c = 0; c < map->uc_NbCobs && c < COL_C_MaxCobs; c++)
        {
            COL_tdst_Cob* cob = map->ppst_Cobs.Get()[c];
            if (!cob || !((map->uc_ActiveMask >> c) & 1u))
                continue;
            k->pst_Cob = cob;
            // Cleared for each cob so that no element or triangle of the preceding one carries
            // over into its reports.
            k->pst_Element = nullptr;
            k->pst_Triangle = nullptr;
            COL_TestZoneAgainstCob(k);
        }
    }
}

void COL_TestMovingObjects(WOR_tdst_World* w)
{
    COL_tdst_Context* k = &COL_gst_Context;
    // Starts an empty report list, in the context and in the world, and a range that begins at 0.
    // Reports of the last pass are gone from here on.
    k->pst_World = w;
    k->l_NbReports = 0;
    k->uw_NbTouched = 0;
    k->l_FirstReport = 0;
    k->l_IterationRange = 0;
    w->st_Collision.ul_NbReports = 0;
    ForEachInTable(w->st_ZDMTable,
                   [&](OBJ_tdst_GameObject* a)
                   {
                       const uint32_t st = a->ul_StatusFlags;
                       if (!(st & OBJ_C_StatusFlag_Present) || !(st & OBJ_C_StatusFlag_Active) ||
                           (st & OBJ_C_StatusFlag_Deactivated) || !(st & OBJ_C_StatusFlag_AI))
                           return;
                       const DYN_tdst_Dyna* d = COL_pst_GetDyna(a);
                       if (d && (d->ul_Flags & DYN_C_NotInWorldPass))
                           return;
                       COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(a);
                       if (!HasActiveCollidingZone(set))
                           return;
                       // An object not yet marked for detection is entered in the broad phase now.
                       // The axes are sorted again before its overlap list is read below.
                       if (!(st & OBJ_C_StatusFlag_Detection) && WOR_gpst_CurrentWorld)
                       {
                           a->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
                           COL_BroadPhase_Add(WOR_gpst_CurrentWorld->pst_BroadPhase, a);
                           COL_BroadPhase_SortAxes(WOR_gpst_CurrentWorld->pst_BroadPhase);
                       }
                       const COL_tdst_OverlapList* list = Overlaps(a);
                       if (!list || !list->ul_Count)
                           return;
                       set->uw_ContactWord = 0;
                       // The contact word is cleared first because StartDynamics sets the at-rest
                       // bit in it afterwards.
                       if (Shortcut(a, set))
                           return;
                       StartDynamics(a, set);
                       if (a->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)
                           OBJ_ComputeGlobalMatrix(a);
                       TestAgainstOverlaps(k, a);
                   });
}

void COL_WorldPass(WOR_tdst_World* w)
{
    if (!w)
        return;
    // The order is fixed: the boxes are stretched before the sort that uses them, and the previous
    // matrices are replaced last, since everything before measures motion against them.
    COL_SweepZoneBoxes(w);
    COL_BroadPhase_SortAxes(w->pst_BroadPhase);
    COL_TestMovingObjects(w);
    COL_tdst_Context* k = &COL_gst_Context;
    if (k->l_NbReports)
        COL_ApplyCorrections(k);
    ResolveIterations(k);
    COL_StorePreviousMatrices(w);
}

void COL_ObjectPass(OBJ_tdst_GameObject* a)
{
    COL_tdst_Context* k = &COL_gst_Context;
    // Works in the world that the last COL_TestMovingObjects left in the context, and does nothing
    // if there is none.
    WOR_tdst_World* w = k->pst_World;
    if (!a || !w)
        return;
    if (a->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDM)
        SweepBox(a);
    // Appends to the reports already there and limits the range to the new ones, so earlier
    // reports are not applied a second time.
    k->l_FirstReport = k->l_NbReports;
    k->l_IterationRange = 1;
    COL_gi_LastIteration = 0;
    if (!(a->ul_StatusFlags & OBJ_C_StatusFlag_Active) || (a->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated))
        return;
    COL_BroadPhase_SortAxes(w->pst_BroadPhase);
    COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(a);
    const COL_tdst_OverlapList* list = Overlaps(a);
    if (!(a->ul_StatusFlags & OBJ_C_StatusFlag_AI) || !HasActiveCollidingZone(set) || !list || !list->ul_Count)
        return;
    // Unlike the world pass, this goes straight to the test without trying Shortcut, so an object
    // at rest is tested too.
    set->uw_ContactWord = 0;
    StartDynamics(a, set);
    if (a->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)
        OBJ_ComputeGlobalMatrix(a);
    TestAgainstOverlaps(k, a);
    COL_ApplyCorrections(k);
    ResolveIterations(k);
    // Refreshes the previous matrices of the whole world, not just that of this object.
    COL_StorePreviousMatrices(w);
}

// The stored matrix is replaced at the end of a pass, so after it this returns the same position
// as the current one until the object moves again.
void COL_GetPreviousPosition(const OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    // Without detection zones no previous matrix is kept: the object counts
    // as not having moved.
    const COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(o);
    *out = set && set->pst_PreviousMatrix ? set->pst_PreviousMatrix->st_T : OBJ_pst_GetGlobalMatrix(o)->st_T;
}
