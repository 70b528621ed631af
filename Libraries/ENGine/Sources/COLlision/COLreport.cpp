// Appending, mirroring and removing the reports of a world frame.
#include "COLreport.h"

#include "COLcontext.h"
#include "COLload.h"
#include "COLvec.h"
#include "OBJstruct.h"

using namespace colv;

namespace
{
// Two different materials with equal flags count as the same one, and a null material equals only
// another null.
bool SameMaterial(const COL_tdst_GameMaterial* a, const COL_tdst_GameMaterial* b)
{
    return a == b || (a && b && a->ul_Flags == b->ul_Flags);
}

// Without an iteration range the search for duplicates covers the whole array. With one it starts
// at l_FirstReport, so reports before that index are neither compared nor marked.
int32_t RangeStart(const COL_tdst_Context* k)
{
    return k->l_IterationRange ? k->l_FirstReport : 0;
}

// The count is held twice: the writers append at the context's count, while the queries read the
// world's. Both must change together, or a new report stays unseen or overwrites another.
void SetCount(COL_tdst_Context* k, int32_t count)
{
    k->l_NbReports = count;
    if (k->pst_World)
        k->pst_World->st_Collision.ul_NbReports = static_cast<uint32_t>(count);
}

// Of two reports of one contact, the one that needs the smaller correction
// goes (the earlier one on a tie).
void KeepDeeper(COL_tdst_Report* earlier, COL_tdst_Report* later)
{
    // Squared lengths are enough for the comparison: corrections of 0.5 (earlier) and 0.2 (later)
    // give 0.04 < 0.25, so the later one is marked. The loser is only flagged and keeps its slot,
    // so indices do not shift.
    if (Sq(later->st_Correction) < Sq(earlier->st_Correction))
        later->ul_Flags |= COL_C_Report_Redundant;
    else
        earlier->ul_Flags |= COL_C_Report_Redundant;
}

// Only the first cob is looked at, and a triangle mesh gives null, as there is no touched element
// here to choose a material by.
COL_tdst_GameMaterial* FirstCobMaterial(const OBJ_tdst_GameObject* o)
{
    const COL_tdst_ColMap* map = COL_pst_GetColMap(o);
    if (!map || !map->uc_NbCobs || !map->ppst_Cobs)
        return nullptr;
    const COL_tdst_Cob* cob = map->ppst_Cobs.Get()[0];
    if (!cob || cob->uc_Kind == COL_C_TriangleMesh || !cob->pst_MaterialTable)
        return nullptr;
    return COL_GetGameMaterial(cob, nullptr);
}
} // namespace

// Appends at the context's count, and drops the contact silently when the array is full or the
// context has no world.
void COL_AddReport(const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal, const MATH_tdst_Vector* correction,
                   int32_t extra, uint32_t flags, int32_t triangle, int32_t element, COL_tdst_Context* k)
{
    const int32_t at = k->l_NbReports;
    if (at >= COL_C_MaxReports || !k->pst_World)
        return;
    COL_tdst_Report* reports = COL_pst_Reports(k->pst_World);
    COL_tdst_Report& r = reports[at];
    r.pst_A = k->pst_A;
    r.pst_B = k->pst_B;
    r.st_Point = *point;
    r.st_Correction = *correction;
    r.st_Normal = *normal;
    r.ul_Flags = flags;
    r.l_Triangle = triangle;
    r.l_Element = element;
    r.l_Extra = extra;
    // The touched element takes part in the choice of material only when a face or edge bit is
    // set.
    r.pst_Material = k->pst_Cob ? COL_GetGameMaterial(k->pst_Cob, (flags & 0xF) ? k->pst_Element : nullptr) : nullptr;
    const COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(k->pst_A);
    if (r.pst_Material && set && (r.pst_Material->ul_Flags & 0xFFFF & set->uw_MaterialMask))
        r.ul_Flags |= COL_C_Report_MaterialMatch;

    const uint32_t staticWall = COL_C_Report_Static | COL_C_Report_Wall;
    // Only static walls are merged. For unit normals a dot product above 0.98 means less than
    // about 11.5 degrees apart. The first matching report settles it, and the new one is kept and
    // counted even if it is the one marked redundant.
    if ((r.ul_Flags & staticWall) == staticWall)
        for (int32_t i = RangeStart(k); i < at; i++)
        {
            COL_tdst_Report& e = reports[i];
            if (e.pst_A.Get() == r.pst_A.Get() && (e.ul_Flags & staticWall) == staticWall &&
                SameMaterial(e.pst_Material, r.pst_Material) && Dot(e.st_Normal, r.st_Normal) > 0.98f)
            {
                KeepDeeper(&e, &r);
                break;
            }
        }
    SetCount(k, at + 1);
}

// Turns a contact round so that B is pushed out of A instead. On success the context's A and B are
// swapped too, so a caller that goes on using the context sees the new roles.
int32_t COL_AddMirroredReport(COL_tdst_Report* r, COL_tdst_Context* k)
{
    OBJ_tdst_GameObject* a = r->pst_A;
    OBJ_tdst_GameObject* b = r->pst_B;
    if (!a || !b || !k->pst_World)
        return 0;
    const DYN_tdst_Dyna* da = COL_pst_GetDyna(a);
    const DYN_tdst_Dyna* db = COL_pst_GetDyna(b);
    const COL_tdst_DetectionZoneSet* sa = COL_pst_GetZoneSet(a);
    const COL_tdst_DetectionZoneSet* sb = COL_pst_GetZoneSet(b);
    if (da && db && (da->ul_Flags & DYN_C_RigidContacts) && (db->ul_Flags & DYN_C_RigidContacts))
    {
        if (!(r->ul_Flags & (COL_C_Report_Wall | COL_C_Report_Ceiling)))
            return 0;
        if (sa && (sa->uw_ContactWord & 0x100))
            return 0;
    }
    else if (!a->pst_Extended || !(a->pst_Extended->uw_FlagsA & 0x10))
    {
        // Unless A carries flag 0x10, it needs at least B's priority and strictly less horizontal
        // momentum, measured as |x| + |y|: A at (1, 0) against B at (0, -3) gives 1 < 3 and
        // passes, while equal sums are refused.
        if (!sb || !sa || sa->uc_Priority < sb->uc_Priority)
            return 0;
        const MATH_tdst_Vector ma = da ? da->st_Momentum : V(0, 0, 0);
        const MATH_tdst_Vector mb = db ? db->st_Momentum : V(0, 0, 0);
        if (!(std::fabs(ma.x) + std::fabs(ma.y) < std::fabs(mb.x) + std::fabs(mb.y)))
            return 0;
    }
    // A full array cannot take the mirror: the contact stays with A.
    const int32_t at = k->l_NbReports;
    if (at >= COL_C_MaxReports)
        return 0;
    COL_tdst_Report* reports = COL_pst_Reports(k->pst_World);
    COL_tdst_Report& m = reports[at];
    m.pst_A = b;
    m.pst_B = a;
    m.st_Point = r->st_Point;
    m.st_Correction = Mul(r->st_Correction, -1.0f);
    m.st_Normal = Mul(r->st_Normal, -1.0f);
    // Copied before the original is marked redundant below; in the other order the mirror would be
    // born redundant.
    m.ul_Flags = r->ul_Flags;
    m.l_Triangle = r->l_Triangle;
    m.l_Element = r->l_Element;
    m.l_Extra = r->l_Extra;
    // In the mirror A is the touched object, so the material comes from A's own collision map.
    m.pst_Material = FirstCobMaterial(a);
    k->pst_A = b;
    k->pst_B = a;
    SetCount(k, at + 1);
    r->ul_Flags |= COL_C_Report_Redundant;
    // B may already have a report against A. Of that one and the mirror only the deeper stays
    // unmarked, so the pair is not corrected twice.
    for (int32_t i = RangeStart(k); i < at; i++)
    {
        COL_tdst_Report& e = reports[i];
        if (!(e.ul_Flags & 0x800F3000) && e.pst_A.Get() == b && e.pst_B.Get() == a)
        {
            KeepDeeper(&e, &m);
            break;
        }
    }
    return 1;
}

void COL_RemoveObjectReports(WOR_tdst_World* w, OBJ_tdst_GameObject* o)
{
    if (!o || !w || !(o->ul_IdentityFlags & (OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_ZDM)) ||
        !w->st_Collision.pst_Reports)
        return;
    COL_tdst_Report* reports = COL_pst_Reports(w);
    uint32_t count = w->st_Collision.ul_NbReports;
    for (uint32_t i = 0; i < count;)
    {
        // The last report fills the hole and i stays put, so the moved report is tested as well.
        // This changes the order: indices and pointers into the array taken earlier may now name
        // another report.
        if (reports[i].pst_A.Get() == o || reports[i].pst_B.Get() == o)
            reports[i] = reports[--count];
        else
            i++;
    }
    w->st_Collision.ul_NbReports = count;
    // The context must follow when it works on this world, or the next append would land beyond
    // the new end and the stale count would bring removed entries back.
    if (COL_gst_Context.pst_World == w)
        COL_gst_Context.l_NbReports = static_cast<int32_t>(count);
}
