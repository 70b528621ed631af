// What the scripts, the graphics and the sound binding ask of the reports.
#include <cmath>

#include "COLreport.h"
#include "COLstruct.h"
#include "COLvec.h"
#include "OBJstruct.h"

using namespace colv;

// Starts zeroed, so until something fills it, a selector of 0xFFFF reads 0 from each material
// getter, including the id, where a missing material gives -1.
COL_tdst_GameMaterial COL_gst_DefaultGameMaterial = {};

namespace
{
// A half-open span of the report array. Two null pointers make an empty one, which loops simply
// skip.
struct Range
{
    COL_tdst_Report* first;
    COL_tdst_Report* last;
    COL_tdst_Report* begin() const { return first; }
    COL_tdst_Report* end() const { return last; }
};

// Gives an empty span for a null world or a missing array, so the queries fall through to their
// "none" answer. The count is capped at COL_C_MaxReports, which CollectNormals relies on for its
// fixed buffer.
Range Reports(const WOR_tdst_World* w)
{
    if (!w || !w->st_Collision.pst_Reports)
        return {nullptr, nullptr};
    COL_tdst_Report* r = COL_pst_Reports(w);
    const uint32_t n = w->st_Collision.ul_NbReports;
    return {r, r + (n > static_cast<uint32_t>(COL_C_MaxReports) ? COL_C_MaxReports : n)};
}

bool Names(const COL_tdst_Report& r, const OBJ_tdst_GameObject* o)
{
    return r.pst_A.Get() == o || r.pst_B.Get() == o;
}

// The object may be on either side of the contact; callers that care which side use SeenBy and
// Other.
bool Matches(const COL_tdst_Report& r, const OBJ_tdst_GameObject* o, COL_ReportFilter selector, int32_t anyBit = 0)
{
    return Names(r, o) && COL_ReportMatches(r.ul_Flags, selector, anyBit);
}

// The report a negative selector names; null when outside the array.
COL_tdst_Report* Indexed(const WOR_tdst_World* w, COL_ReportFilter selector)
{
    const Range all = Reports(w);
    // 0x80000005 names report 5. The -1 of a failed search becomes index 65535, which is past the
    // array's limit, so it yields null and can be passed on without a check.
    const int32_t i = selector & 0xFFFF;
    // Counted, not offset: a world with no reports has a null array.
    return i < all.last - all.first ? all.first + i : nullptr;
}

// The stored normal points from B towards A. It is flipped when the object is B, so the result
// points towards the object asked about.
MATH_tdst_Vector SeenBy(const COL_tdst_Report& r, const OBJ_tdst_GameObject* o)
{
    return r.pst_A.Get() == o ? r.st_Normal : Mul(r.st_Normal, -1.0f);
}

OBJ_tdst_GameObject* Other(const COL_tdst_Report& r, const OBJ_tdst_GameObject* o)
{
    return r.pst_A.Get() == o ? r.pst_B.Get() : r.pst_A.Get();
}

// The tolerance applies to each component separately, not to the angle between the normals.
bool SameNormal(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return std::fabs(a.x - b.x) <= 0.001f && std::fabs(a.y - b.y) <= 0.001f && std::fabs(a.z - b.z) <= 0.001f;
}

// Shared by all the material getters. An indexed report without a material gives null at once,
// whereas a search by flags passes over such reports and goes on to the next match.
const COL_tdst_GameMaterial* MaterialOf(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w,
                                        COL_ReportFilter selector)
{
    if (!w)
        return nullptr;
    // 0xFFFF is positive, so it has to be caught before the search, which would read it as a set
    // of flag bits.
    if (selector == 0xFFFF)
        return &COL_gst_DefaultGameMaterial;
    if (selector < 0)
    {
        const COL_tdst_Report* r = Indexed(w, selector);
        return r ? r->pst_Material.Get() : nullptr;
    }
    for (const COL_tdst_Report& r : Reports(w))
        if (r.pst_Material && Matches(r, o, selector))
            return r.pst_Material;
    return nullptr;
}

// With a null out this only counts and ignores the capacity. Normals are compared and written as
// stored, not turned towards the object, so one contact seen from both sides can give two opposite
// entries.
int32_t CollectNormals(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector,
                       MATH_tdst_Vector* out, int32_t capacity)
{
    // One slot for each possible report, so n cannot run past it. It takes about 12 KB of stack.
    MATH_tdst_Vector kept[COL_C_MaxReports];
    int32_t n = 0;
    for (const COL_tdst_Report& r : Reports(w))
    {
        if (!Matches(r, o, selector))
            continue;
        bool seen = false;
        for (int32_t i = 0; i < n && !seen; i++)
            seen = SameNormal(kept[i], r.st_Normal);
        if (seen)
            continue;
        // Tested after the duplicate check, so the loop stops only when a new normal really has no
        // room.
        if (out && n >= capacity)
            break;
        kept[n] = r.st_Normal;
        if (out)
            out[n] = r.st_Normal;
        n++;
    }
    return n;
}

// Finds the wall whose normal is most opposed to d. Only reports in which the object is A count,
// so the stored normal already points towards it and needs no flip. The index written is a plain
// one, without bit 31.
OBJ_tdst_GameObject* AgainstDirection(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, const MATH_tdst_Vector* d,
                                      float tolerance, int32_t* index, uint32_t exclude)
{
    *index = -1;
    OBJ_tdst_GameObject* best = nullptr;
    // The dot product must fall below this start value. A tolerance of 0.5 gives -0.499, so a dot
    // of -0.5 still passes. Zero is handled apart, because 0.001 would also let in walls exactly
    // parallel to d.
    float bestDot = tolerance == 0.0f ? 0.0f : 0.001f - tolerance;
    const Range all = Reports(w);
    for (COL_tdst_Report* r = all.first; r < all.last; r++)
    {
        if (r->pst_A.Get() != o || !(r->ul_Flags & COL_C_Report_Wall) || (r->ul_Flags & exclude) || !r->pst_B)
            continue;
        const float dot = Dot(r->st_Normal, *d);
        // Strictly less, so the first of several equal walls is kept.
        if (dot < bestDot)
        {
            bestDot = dot;
            best = r->pst_B;
            *index = static_cast<int32_t>(r - all.first);
        }
    }
    return best;
}
} // namespace

int32_t COL_ReportMatches(uint32_t flags, COL_ReportFilter selector, int32_t anyBit)
{
    const uint32_t s = static_cast<uint32_t>(selector);
    // A hidden bit in the report must be named by the selector. Flags 0x1080 (redundant wall) fail
    // against selector 0x80 but pass against 0x1080.
    if (flags & COL_C_ReportHiddenBits & ~s)
        return 0;
    // The hidden bits named above are dropped here, so naming one permits it without demanding it.
    const uint32_t wanted = s & COL_C_ReportKindBits;
    // Flags 0x80 against selector 0xA0 pass here, as one wanted bit is enough, but fail the
    // all-bits rule below because 0x20 is missing. With no wanted bits both rules accept.
    if (anyBit)
        return !wanted || (flags & wanted);
    return (wanted & ~flags) == 0;
}

void COL_NormalizeVector(MATH_tdst_Vector* v)
{
    // A zero vector has no direction and is left as it is, which avoids dividing by zero.
    if (v->x == 0.0f && v->y == 0.0f && v->z == 0.0f)
        return;
    *v = Mul(*v, 1.0f / std::sqrt(Sq(*v)));
}

int32_t COL_HasReport(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector)
{
    // Bit 0x10000 asks a different question, answered from the object's zone set without reading
    // the reports. The result is then 2 or 0, so callers should test for nonzero and not for 1.
    if (selector >= 0 && (selector & 0x10000))
    {
        const COL_tdst_DetectionZoneSet* set =
            o->pst_Extended && o->pst_Extended->pst_Col ? o->pst_Extended->pst_Col->pst_Zones.Get() : nullptr;
        return set ? (set->uw_ContactWord & 0x2) : 0;
    }
    for (const COL_tdst_Report& r : Reports(w))
        if (Matches(r, o, selector))
            return 1;
    return 0;
}

OBJ_tdst_GameObject* COL_GetReportObject(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w,
                                         COL_ReportFilter selector)
{
    if (selector < 0)
    {
        const COL_tdst_Report* r = Indexed(w, selector);
        // The index is not checked against the object: if the report does not involve it, B is
        // returned.
        return r ? (r->pst_B.Get() == o ? r->pst_A.Get() : r->pst_B.Get()) : nullptr;
    }
    // A match whose other side is null is passed over in favour of a later one.
    for (const COL_tdst_Report& r : Reports(w))
        if (Matches(r, o, selector) && Other(r, o))
            return Other(r, o);
    return nullptr;
}

// The pointer leads into the report array itself, so it holds only until reports are removed or
// rewritten. Copy the point to keep it.
const MATH_tdst_Vector* COL_GetReportPoint(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w,
                                           COL_ReportFilter selector)
{
    if (selector < 0)
    {
        const COL_tdst_Report* r = Indexed(w, selector);
        return r ? &r->st_Point : nullptr;
    }
    // A point exactly at the origin counts as not set and is skipped.
    for (const COL_tdst_Report& r : Reports(w))
        if (Matches(r, o, selector) && Sq(r.st_Point) != 0.0f)
            return &r.st_Point;
    return nullptr;
}

void COL_GetReportNormal(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector,
                         MATH_tdst_Vector* out)
{
    *out = V(0, 0, 0);
    if (selector < 0)
    {
        // An indexed report gives its normal as stored, from B towards A. The search below turns
        // it towards the object, so the two paths can differ in sign for the same contact.
        if (const COL_tdst_Report* r = Indexed(w, selector))
            *out = r->st_Normal;
        return;
    }
    for (const COL_tdst_Report& r : Reports(w))
        if (Matches(r, o, selector))
        {
            *out = SeenBy(r, o);
            return;
        }
}

// The absolute dot product is compared, so normals along d and against it both qualify; one equal
// to the threshold does not. As in COL_GetReportNormal, only the search turns the normal towards
// the object.
int32_t COL_GetReportNormalAlong(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector,
                                 const MATH_tdst_Vector* d, float threshold, MATH_tdst_Vector* out)
{
    *out = V(0, 0, 0);
    if (selector < 0)
    {
        const COL_tdst_Report* r = Indexed(w, selector);
        if (!r || !(std::fabs(Dot(r->st_Normal, *d)) > threshold))
            return 0;
        *out = r->st_Normal;
        return 1;
    }
    for (const COL_tdst_Report& r : Reports(w))
        if (Matches(r, o, selector) && std::fabs(Dot(r.st_Normal, *d)) > threshold)
        {
            *out = SeenBy(r, o);
            return 1;
        }
    return 0;
}

int32_t COL_GetReportMeanNormal(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector,
                                MATH_tdst_Vector* out)
{
    MATH_tdst_Vector sum = V(0, 0, 0);
    int32_t any = 0;
    for (const COL_tdst_Report& r : Reports(w))
        if (Matches(r, o, selector))
        {
            sum = Add(sum, SeenBy(r, o));
            any = 1;
        }
    // The sum is zero when nothing matched or when normals cancel, as (1, 0, 0) and (-1, 0, 0) do.
    // The first matching normal is then used instead. Masking the selector also clears bit 31, so
    // the fallback searches by flags and does not take it for an index.
    if (sum.x == 0.0f && sum.y == 0.0f && sum.z == 0.0f)
        COL_GetReportNormal(o, w, static_cast<int32_t>(static_cast<uint32_t>(selector) & COL_C_ReportKindBits), &sum);
    else
        COL_NormalizeVector(&sum);
    *out = sum;
    // Tells whether the original selector matched, whatever the fallback found.
    return any;
}

int32_t COL_GetReportMeanPoint(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector,
                               MATH_tdst_Vector* out)
{
    MATH_tdst_Vector sum = V(0, 0, 0);
    int32_t n = 0;
    for (const COL_tdst_Report& r : Reports(w))
        if (Matches(r, o, selector))
        {
            sum = Add(sum, r.st_Point);
            n++;
        }
    *out = n ? Mul(sum, 1.0f / static_cast<float>(n)) : sum;
    return n ? 1 : 0;
}

int32_t COL_GetReportNormals(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector,
                             MATH_tdst_Vector* out, int32_t capacity)
{
    // A null out must be stopped here, since CollectNormals would take it as a request to count
    // and return a number of normals never written.
    return out && capacity > 0 ? CollectNormals(o, w, selector, out, capacity) : 0;
}

int32_t COL_CountReportNormals(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector)
{
    return CollectNormals(o, w, selector, nullptr, 0);
}

// Uses the any-bit rule, so a selector of several kinds gathers objects touched in one way or
// another. Each object is listed once, in order of its first report.
int32_t COL_GetReportObjects(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector,
                             OBJ_tdst_GameObject** out, int32_t capacity)
{
    int32_t n = 0;
    for (const COL_tdst_Report& r : Reports(w))
    {
        if (n >= capacity)
            break;
        if (!Matches(r, o, selector, 1))
            continue;
        OBJ_tdst_GameObject* other = Other(r, o);
        bool seen = false;
        for (int32_t i = 0; i < n && !seen; i++)
            seen = out[i] == other;
        if (!seen)
            out[n++] = other;
    }
    return n;
}

// Also follows the any-bit rule, but repeated points are kept. Once the array is full, further
// matches are ignored.
int32_t COL_GetReportPoints(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector,
                            MATH_tdst_Vector* out, int32_t capacity)
{
    int32_t n = 0;
    for (const COL_tdst_Report& r : Reports(w))
        if (n < capacity && Matches(r, o, selector, 1))
            out[n++] = r.st_Point;
    return n;
}

uint32_t COL_GetReportMaterialFlags(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector)
{
    const COL_tdst_GameMaterial* m = MaterialOf(o, w, selector);
    return m ? m->ul_Flags : 0;
}
float COL_GetReportMaterialValue1(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector)
{
    const COL_tdst_GameMaterial* m = MaterialOf(o, w, selector);
    return m ? m->f_Factor1 : 0.0f;
}
float COL_GetReportMaterialValue2(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector)
{
    const COL_tdst_GameMaterial* m = MaterialOf(o, w, selector);
    return m ? m->f_Factor2 : 0.0f;
}
uint8_t COL_GetReportSoundMaterial(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector)
{
    const COL_tdst_GameMaterial* m = MaterialOf(o, w, selector);
    return m ? m->uc_SoundMaterial : 0;
}
uint8_t COL_GetReportMaterialByte(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector)
{
    const COL_tdst_GameMaterial* m = MaterialOf(o, w, selector);
    return m ? m->uc_Byte : 0;
}
// -1 stands for no material, since 0 can be a real id.
int32_t COL_GetReportMaterialId(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector)
{
    const COL_tdst_GameMaterial* m = MaterialOf(o, w, selector);
    return m ? m->uw_Id : -1;
}

// One shared bit between the mask and the material's flags is enough. Index 5 comes back as
// 0x80000005, which the single-report queries accept as a selector while the array's order is
// unchanged.
int32_t COL_FindReportByMaterial(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector,
                                 uint32_t mask)
{
    const Range all = Reports(w);
    for (COL_tdst_Report* r = all.first; r < all.last; r++)
        if (r->pst_Material && (r->pst_Material->ul_Flags & mask) && Matches(*r, o, selector))
            return static_cast<int32_t>(static_cast<uint32_t>(r - all.first) | 0x80000000u);
    return -1;
}

// Works like COL_FindReportByMaterial, but the id must be equal; it is not a mask.
int32_t COL_FindReportByMaterialId(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector,
                                   uint16_t id)
{
    const Range all = Reports(w);
    for (COL_tdst_Report* r = all.first; r < all.last; r++)
        if (r->pst_Material && r->pst_Material->uw_Id == id && Matches(*r, o, selector))
            return static_cast<int32_t>(static_cast<uint32_t>(r - all.first) | 0x80000000u);
    return -1;
}

void COL_GetReportPointByMaterial(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, uint32_t mask, int32_t* index,
                                  MATH_tdst_Vector* out)
{
    *index = -1;
    *out = V(0, 0, 0);
    const Range all = Reports(w);
    // No selector is applied here: reports with a bit of 0xF0000 are left out, yet redundant ones
    // still count. The index is written without bit 31, so it must be set before the index can
    // serve as a selector.
    for (COL_tdst_Report* r = all.first; r < all.last; r++)
        if (Names(*r, o) && !(r->ul_Flags & 0xF0000) && r->pst_Material && (r->pst_Material->ul_Flags & mask))
        {
            *index = static_cast<int32_t>(r - all.first);
            *out = r->st_Point;
            return;
        }
}

OBJ_tdst_GameObject* COL_FindReportAgainstDirection(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w,
                                                    const MATH_tdst_Vector* d, float tolerance, int32_t* index)
{
    // This set of excluded bits leaves out redundant reports.
    return AgainstDirection(o, w, d, tolerance, index, 0x80053800);
}

OBJ_tdst_GameObject* COL_FindWallReportAgainstDirection(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w,
                                                        const MATH_tdst_Vector* d, float tolerance, int32_t* index)
{
    // Unlike the search above, this accepts redundant reports and those with bit 0x800, but
    // refuses those with 0x20000.
    return AgainstDirection(o, w, d, tolerance, index, 0x80072000);
}

// The first report carrying all of allMask wins at once. Failing that, the last one carrying all
// of someMask is returned. A mask of 0 is met by each report that gets past the two filters.
OBJ_tdst_GameObject* COL_FindContactObject(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, uint32_t allMask,
                                           uint32_t someMask)
{
    OBJ_tdst_GameObject* last = nullptr;
    for (const COL_tdst_Report& r : Reports(w))
    {
        if (!Names(r, o) || (r.ul_Flags & (COL_C_Report_Ignored | COL_C_Report_Touching)))
            continue;
        // Redundant and material-match reports take part only if allMask names the material-match
        // bit.
        if ((r.ul_Flags & (COL_C_Report_Redundant | COL_C_Report_MaterialMatch)) &&
            !(allMask & COL_C_Report_MaterialMatch))
            continue;
        if ((r.ul_Flags & allMask) == allMask)
            return Other(r, o);
        if ((r.ul_Flags & someMask) == someMask)
            last = Other(r, o);
    }
    return last;
}

// Lists the objects pushed out of this one, so it must be B and own a collision map. The selector
// is compared as plain bits: hidden bits do not exclude a report, and 0 accepts all flags. An
// object with several contacts is listed several times.
int32_t COL_GetTouchingObjects(const OBJ_tdst_GameObject* o, const WOR_tdst_World* w, COL_ReportFilter selector,
                               const MATH_tdst_Vector* d, OBJ_tdst_GameObject** out, int32_t capacity)
{
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap))
        return 0;
    const uint32_t s = static_cast<uint32_t>(selector);
    // A null or zero direction turns the direction test off; otherwise each product would be 0 and
    // nothing would pass.
    const bool directed = d && (d->x != 0.0f || d->y != 0.0f || d->z != 0.0f);
    int32_t n = 0;
    // The normal points from this object towards the other, so a positive product keeps those on
    // the side d points to.
    for (const COL_tdst_Report& r : Reports(w))
        if (n < capacity && r.pst_B.Get() == o && (r.ul_Flags & s) == s && (!directed || Dot(r.st_Normal, *d) > 0.0f))
            out[n++] = r.pst_A;
    return n;
}
