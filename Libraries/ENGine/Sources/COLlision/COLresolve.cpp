// Contact resolution: sifting the reports of a run of tests, moving the
// objects by the kept corrections, and finishing the frame's contacts.
#include "COLcontext.h"
#include "COLpass.h"
#include "COLreport.h"
#include "COLvec.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "WORstruct.h"

using namespace colv;

namespace
{
// With l_IterationRange set, the loops cover only the reports added since l_FirstReport was taken;
// otherwise they start at 0. With 12 older reports and 3 new ones, a retest round handles indices
// 12 to 14.
int32_t RangeStart(const COL_tdst_Context* k)
{
    return k->l_IterationRange ? k->l_FirstReport : 0;
}

COL_tdst_Report* At(const COL_tdst_Context* k, int32_t i)
{
    return &COL_pst_Reports(k->pst_World)[i];
}

OBJ_tdst_GameObject* Camera(const WOR_tdst_World* w)
{
    return w && w->ul_NbViews && w->pst_View ? w->pst_View.Get()[0].pst_Father.Get() : nullptr;
}

// Points into the zone set itself, so writes through it persist; null for an object without zones,
// which SetContactBits then ignores.
uint16_t* ContactWord(const OBJ_tdst_GameObject* o)
{
    COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(o);
    return set ? &set->uw_ContactWord : nullptr;
}

void SetContactBits(const OBJ_tdst_GameObject* o, uint16_t bits)
{
    if (uint16_t* w = ContactWord(o))
        *w |= bits;
}

// True when b has a dynamics record and a either has one too or carries bit 0x10 in uw_FlagsA; a
// null b never qualifies.
bool MirrorCondition(const OBJ_tdst_GameObject* a, const OBJ_tdst_GameObject* b)
{
    if (!b)
        return false;
    const bool flag10 = a->pst_Extended && (a->pst_Extended->uw_FlagsA & 0x10);
    return (flag10 && COL_pst_GetDyna(b)) || (COL_pst_GetDyna(a) && COL_pst_GetDyna(b));
}

bool IsChild(const OBJ_tdst_GameObject* o)
{
    return o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy;
}

void SetDynaFlags(const OBJ_tdst_GameObject* o, uint32_t bits)
{
    if (DYN_tdst_Dyna* d = COL_pst_GetDyna(o))
        d->ul_Flags |= bits;
}

void GroundPass(COL_tdst_Context* k)
{
    for (int32_t i = RangeStart(k); i < k->l_NbReports; i++)
    {
        COL_tdst_Report* r = At(k, i);
        if (r->ul_Flags & 0x801F3080)
            continue;
        OBJ_tdst_GameObject* a = r->pst_A;
        OBJ_tdst_GameObject* b = r->pst_B;
        // The mirrored report is only tried when the condition holds. If one was added, b is
        // queued for a retest and this report takes no part in the sifting below.
        if (MirrorCondition(a, b) && COL_AddMirroredReport(r, k))
        {
            COL_Context_AddTouchedObject(k, b, 0x100);
            continue;
        }
        if (a == Camera(k->pst_World))
            SetContactBits(a, 0x4000);
        bool redundant = false;
        // Searches the whole range, earlier reports included, for others of the same object with a
        // bit of 0x100080 and none of 0xF0000. They are marked redundant, so the ground report
        // takes precedence over them.
        for (int32_t j = RangeStart(k); j < k->l_NbReports; j++)
        {
            COL_tdst_Report* q = At(k, j);
            if (j != i && q->pst_A.Get() == a && (q->ul_Flags & 0x100080) && !(q->ul_Flags & 0xF0000))
            {
                q->ul_Flags |= COL_C_Report_Redundant;
                redundant = true;
            }
        }
        if (redundant)
            COL_Context_AddTouchedObject(k, a, 0x10);
        // Folds the later reports of the object into r, keeping the highest z correction: 0.02,
        // 0.05 and 0.03 leave 0.05 in r. On a tie the earlier one stays. The flags are copied
        // before q is marked, so r does not pick up the mark set here.
        for (int32_t j = i + 1; j < k->l_NbReports; j++)
        {
            COL_tdst_Report* q = At(k, j);
            if (q->pst_A.Get() != a || (q->ul_Flags & 0x103080))
                continue;
            if (q->st_Correction.z > r->st_Correction.z)
            {
                r->st_Correction = q->st_Correction;
                r->st_Normal = q->st_Normal;
                r->pst_B = q->pst_B;
                r->ul_Flags = q->ul_Flags;
            }
            q->ul_Flags |= COL_C_Report_Redundant;
        }
        // Bit 0x4000 may stem from the camera test above or from WallPass in an earlier round, as
        // the retest does not clear it. Without that bit, a static ground contact queues nothing
        // here.
        const uint16_t* word = ContactWord(a);
        if (word && (*word & 0x4000))
            COL_Context_AddTouchedObject(k, a, 0x200);
        else if (!(r->ul_Flags & COL_C_Report_Static))
            COL_Context_AddTouchedObject(k, a, 0x80);
    }
}

void WallPass(COL_tdst_Context* k)
{
    for (int32_t i = RangeStart(k); i < k->l_NbReports; i++)
    {
        COL_tdst_Report* r = At(k, i);
        if (r->ul_Flags & 0x800F3040)
            continue;
        OBJ_tdst_GameObject* a = r->pst_A;
        // Set before the mirror test, so the bit stays even when the report is handed on to b.
        SetContactBits(a, 0x4000);
        if (MirrorCondition(a, r->pst_B) && COL_AddMirroredReport(r, k))
        {
            COL_Context_AddTouchedObject(k, r->pst_B, 0x100);
            continue;
        }
        // e is the squared length to beat while r is not static, m the one to undercut while r is
        // static.
        float e = Sq(r->st_Correction);
        float m = e;
        for (int32_t j = i + 1; j < k->l_NbReports; j++)
        {
            COL_tdst_Report* q = At(k, j);
            if (q->pst_A.Get() != a || (q->ul_Flags & 0x800F3040))
                continue;
            const float o = Sq(q->st_Correction);
            const bool qStatic = q->ul_Flags & COL_C_Report_Static;
            bool wins;
            // A non-static report beats a static one whatever its size. Among non-static reports
            // the largest correction wins, among static ones the smallest. Static squares 0.04 and
            // 0.01 leave 0.01; a non-static 0.0025 then replaces it, and a later non-static 0.09
            // replaces that.
            if (!(r->ul_Flags & COL_C_Report_Static))
                wins = !qStatic && o > e;
            else if (!qStatic)
                wins = true;
            else
            {
                wins = o < m;
                if (wins)
                    m = o;
            }
            if (wins)
            {
                if (!qStatic || !(r->ul_Flags & COL_C_Report_Static))
                    e = o;
                // The whole reports change places, so the winner stays in slot i for the next
                // comparison and the loser in slot j gets the mark.
                const COL_tdst_Report t = *r;
                *r = *q;
                *q = t;
            }
            q->ul_Flags |= COL_C_Report_Redundant;
        }
        COL_Context_AddTouchedObject(k, a, 0x40);
    }
}

void Finish(COL_tdst_Context* k)
{
    const OBJ_tdst_GameObject* camera = Camera(k->pst_World);
    // Both loops start at 0 and so cover the reports of all rounds, not just the last range.
    for (int32_t i = 0; i < k->l_NbReports; i++)
    {
        const COL_tdst_Report* r = At(k, i);
        OBJ_tdst_GameObject* a = r->pst_A;
        const COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(a);
        if ((r->ul_Flags & 0x80043850) || a == camera || !set || !set->l_Loaded || (set->uw_ContactWord & 0x8002))
            continue;
        // Moves the object 0.005 against the contact normal, in X and Y only: a normal of (1, 0,
        // 0) gives (-0.005, 0, 0). An object with several qualifying reports is moved once for
        // each.
        const MATH_tdst_Vector v = V(-0.005f * r->st_Normal.x, -0.005f * r->st_Normal.y, 0.0f);
        OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(a);
        if (IsChild(a) && h)
        {
            h->st_LocalMatrix.st_T = Add(h->st_LocalMatrix.st_T, v);
            if (MATH_tdst_Matrix* extra = OBJ_pst_GetThirdMatrix(a))
                extra->st_T = Add(extra->st_T, v);
        }
        else
            COL_ShiftObject(a, &v);
    }
    // Puts objects with the at-rest bit back where the previous matrix has them. This needs its
    // own loop: the bit is cleared here, while the loop above relies on it to leave such objects
    // alone.
    for (int32_t i = 0; i < k->l_NbReports; i++)
    {
        const COL_tdst_Report* r = At(k, i);
        OBJ_tdst_GameObject* a = r->pst_A;
        COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(a);
        if ((r->ul_Flags & 0x80043000) || !COL_pst_GetDyna(a) || !set || !(set->uw_ContactWord & 0x8000) ||
            !set->pst_PreviousMatrix)
            continue;
        const MATH_tdst_Vector d = Sub(set->pst_PreviousMatrix->st_T, OBJ_pst_GetGlobalMatrix(a)->st_T);
        COL_ShiftObject(a, &d);
        set->uw_ContactWord &= static_cast<uint16_t>(~0x8000u);
    }
}
} // namespace

void COL_ResolveReports(COL_tdst_Context* k)
{
    // The order matters: GroundPass changes report flags that WallPass then tests.
    GroundPass(k);
    WallPass(k);
}

void COL_ApplyCorrections(COL_tdst_Context* k)
{
    // Equal counts mean the round added no report, so there is nothing to sift or apply; the
    // finishing step below is still considered.
    if (k->l_NbReports != k->l_FirstReport)
    {
        COL_ResolveReports(k);
        // Objects outside a hierarchy move in pass 0 and children in pass 1, so such objects are
        // already in place when the local matrices of children are recomputed.
        for (int32_t pass = 0; pass < 2; pass++)
            for (int32_t i = RangeStart(k); i < k->l_NbReports; i++)
            {
                const COL_tdst_Report* r = At(k, i);
                OBJ_tdst_GameObject* a = r->pst_A;
                if ((r->ul_Flags & 0x800F3000) || IsChild(a) != (pass == 1))
                    continue;
                const bool wall = r->ul_Flags & (COL_C_Report_Wall | COL_C_Report_Ceiling);
                if (pass == 0)
                {
                    if (r->ul_Flags & COL_C_Report_Ground)
                        SetDynaFlags(a, DYN_C_OnGround);
                    if (wall)
                        SetDynaFlags(a, DYN_C_Blocked);
                    COL_ShiftObject(a, &r->st_Correction);
                    continue;
                }
                if (COL_pst_GetDyna(a) && COL_pst_GetDyna(r->pst_B))
                {
                    SetDynaFlags(a, DYN_C_Blocked);
                    SetDynaFlags(r->pst_B, DYN_C_Blocked);
                }
                if (wall)
                    SetDynaFlags(a, DYN_C_Blocked);
                // A child is corrected in its global matrix, and the local matrix is derived from
                // that. The third matrix gets only the change in local translation: from x 1.0 to
                // 1.2 adds 0.2.
                MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(a);
                g->st_T = Add(g->st_T, r->st_Correction);
                OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(a);
                const MATH_tdst_Vector before = h ? h->st_LocalMatrix.st_T : V(0, 0, 0);
                OBJ_ComputeLocalMatrix(a);
                if (MATH_tdst_Matrix* extra = h ? OBJ_pst_GetThirdMatrix(a) : nullptr)
                    extra->st_T = Add(extra->st_T, Sub(h->st_LocalMatrix.st_T, before));
            }
    }
    // Finishes once no object is queued for a retest, or in the last round even if some still are.
    // ResolveIterations stops in both cases, so a run does not finish twice.
    if (k->uw_NbTouched == 0 || COL_gi_LastIteration)
        Finish(k);
}
