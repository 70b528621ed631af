// Collision contact-report built-ins: what the last collision pass of the
// running world recorded for the target (ground, walls, ceilings, the other
// object, the point, the normal and the game material touched).
#include "AIfunctions.h"
#include "AIfunctions_col.h"
#include "AIfunctions_list.h"
#include "COLreport.h"
#include "COLstruct.h"
#include "OBJstruct.h"
#include "WORstruct.h"

#include <cmath>

namespace
{
// Answers script questions about the contacts held in the current world's report array. Most
// built-ins hand the target, World() and a selector to a COL_ query and only adapt types or
// missing results; a few walk the array themselves through Reports. The selector has special
// forms: the material getters take 0xFFFF as the last ray hit, and one normal getter takes a
// negative value as an array index. World() is read again on each call and nothing is cached here,
// so the answers follow whatever the array holds at that moment.
constexpr MATH_tdst_Vector c_st_Zero = {0.0f, 0.0f, 0.0f};
// As an int32_t this is 65535, a positive value, so it never collides with the negative selectors
// that AI_COLGetReportNormalAlong reads as indices.
constexpr int32_t c_l_LastHitMaterial = 0xFFFF;

WOR_tdst_World* World()
{
    return WOR_gpst_CurrentWorld;
}

// The reports of the running world, none past the array's capacity.
struct Reports
{
    const COL_tdst_Report* first = nullptr;
    uint32_t count = 0;
    // With no world or no report array, first stays null and count 0, so begin() equals end() and
    // a loop over Reports runs zero times without a test of its own.
    Reports()
    {
        const WOR_tdst_World* w = World();
        if (!w || !w->st_Collision.pst_Reports)
            return;
        first = COL_pst_Reports(w);
        // A stored count above COL_C_MaxReports is cut to that capacity, which keeps end() and
        // Indexed() inside the array.
        count = w->st_Collision.ul_NbReports < static_cast<uint32_t>(COL_C_MaxReports)
                    ? w->st_Collision.ul_NbReports
                    : static_cast<uint32_t>(COL_C_MaxReports);
    }
    const COL_tdst_Report* begin() const { return first; }
    const COL_tdst_Report* end() const { return first + count; }
    // The report a negative selector names; none outside the array.
    const COL_tdst_Report* Indexed(int32_t selector) const
    {
        // The index is the low 16 bits of the selector: -65533 is 0xFFFF0003 and names report 3,
        // while -1 gives 65535, which is answered only if there are more reports than that.
        const uint32_t i = static_cast<uint32_t>(selector) & 0xFFFFu;
        return i < count ? first + i : nullptr;
    }
};

bool Matches(const COL_tdst_Report& r, const OBJ_tdst_GameObject* o, int32_t selector)
{
    // The object may be on either side of the report. The last argument is 0 here but 1 in
    // AI_COLGetReportObjects, so the two tests are not interchangeable.
    return (r.pst_A.Get() == o || r.pst_B.Get() == o) && COL_ReportMatches(r.ul_Flags, selector, 0);
}

// The material of the last ray hit: none before the first hit.
const COL_tdst_GameMaterial* LastHitMaterial()
{
    return World() ? World()->st_Collision.pst_RayHitMaterial.Get() : nullptr;
}

float AI_COLGetReportMaterialCoefA(OBJ_tdst_GameObject* o, int32_t selector)
{
    // For the ray-hit selector the object plays no part: the answer is the same for any target,
    // and 0 while there is no hit material.
    if (selector == c_l_LastHitMaterial)
        return LastHitMaterial() ? LastHitMaterial()->f_Factor1 : 0.0f;
    return COL_GetReportMaterialValue1(o, World(), selector);
}

float AI_COLGetReportMaterialCoefB(OBJ_tdst_GameObject* o, int32_t selector)
{
    if (selector == c_l_LastHitMaterial)
        return LastHitMaterial() ? LastHitMaterial()->f_Factor2 : 0.0f;
    return COL_GetReportMaterialValue2(o, World(), selector);
}

int32_t AI_COLGetReportSoundMaterial(OBJ_tdst_GameObject* o, int32_t selector)
{
    if (selector == c_l_LastHitMaterial)
        return LastHitMaterial() ? LastHitMaterial()->uc_SoundMaterial : 0;
    return COL_GetReportSoundMaterial(o, World(), selector);
}

// Only for a target with a collision map: object B of each of its own
// reports that carries every bit of the mask and, for a direction given,
// whose normal points along it.
int32_t AI_COLGetContactObjectsAlong(OBJ_tdst_GameObject* o, uint32_t* objects, MATH_tdst_Vector* direction,
                                     int32_t mask)
{
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap))
        return 0;
    const uint32_t m = static_cast<uint32_t>(mask);
    const MATH_tdst_Vector& d = *direction;
    // A zero vector switches the direction test off, so the mask alone then decides.
    const bool directed = d.x != 0.0f || d.y != 0.0f || d.z != 0.0f;
    int32_t n = 0;
    for (const COL_tdst_Report& r : Reports())
    {
        // Reports where the target is only object B are skipped. A mask of 0x6 accepts flags 0x7
        // but refuses 0x2, and a mask of 0 accepts any flags.
        if (r.pst_A.Get() != o || (r.ul_Flags & m) != m)
            continue;
        // A contact at a right angle is dropped too: normal (0,0,1) with direction (1,0,0) gives
        // 0, while (1,0,1) gives 1 and stays. Writing the test as a negated comparison also
        // rejects a NaN product.
        if (directed && !(r.st_Normal.x * d.x + r.st_Normal.y * d.y + r.st_Normal.z * d.z > 0.0f))
            continue;
        // There is no size argument and no duplicate test: an object touched in two reports is
        // written twice, and the caller's array needs room for as many as COL_C_MaxReports words.
        objects[n++] = r.pst_B.Raw();
    }
    return n;
}

// The index answered is 0 when no wall is found.
OBJ_tdst_GameObject* AgainstDirection(OBJ_tdst_GameObject* o, MATH_tdst_Vector* direction, float threshold,
                                      int32_t* index, bool contact)
{
    // The search gets its own index variable, so the caller's index is written just once, after
    // the outcome is known. Since 0 also stands for nothing found, the returned object is what
    // tells the cases apart.
    int32_t i = -1;
    OBJ_tdst_GameObject* found = contact ? COL_FindWallReportAgainstDirection(o, World(), direction, threshold, &i)
                                         : COL_FindReportAgainstDirection(o, World(), direction, threshold, &i);
    *index = found ? i : 0;
    return found;
}

OBJ_tdst_GameObject* AI_COLFindWallAgainstDirection(OBJ_tdst_GameObject* o, MATH_tdst_Vector* direction,
                                                    int32_t* index)
{
    return AgainstDirection(o, direction, 0.0f, index, false);
}

OBJ_tdst_GameObject* AI_COLFindContactAgainstDirection(OBJ_tdst_GameObject* o, MATH_tdst_Vector* direction,
                                                       int32_t* index)
{
    return AgainstDirection(o, direction, 0.0f, index, true);
}

void AI_COLGetReportPointByMaterial(OBJ_tdst_GameObject* o, int32_t mask, int32_t* index, MATH_tdst_Vector* out)
{
    COL_GetReportPointByMaterial(o, World(), static_cast<uint32_t>(mask), index, out);
}

int32_t AI_COLFindReportByMaterialId(OBJ_tdst_GameObject* o, int32_t selector, int32_t id)
{
    // The id is cut to 16 bits before the search, so -1 looks for 65535 and 65537 looks for 1.
    return COL_FindReportByMaterialId(o, World(), selector, static_cast<uint16_t>(id));
}

int32_t AI_COLGetDistinctReportNormals(OBJ_tdst_GameObject* o, uint32_t* normals, int32_t selector)
{
    // The script words are filled as vectors. The limit passed is the full report capacity, not a
    // size from the caller, so the buffer must hold COL_C_MaxReports vectors.
    return COL_GetReportNormals(o, World(), selector, reinterpret_cast<MATH_tdst_Vector*>(normals), COL_C_MaxReports);
}

int32_t AI_COLCountDistinctReportNormals(OBJ_tdst_GameObject* o, int32_t selector)
{
    return COL_CountReportNormals(o, World(), selector);
}
} // namespace

int32_t AI_COLHasReport(OBJ_tdst_GameObject* object, int32_t selector)
{
    return COL_HasReport(object, World(), selector);
}

void AI_COLGetReportNormal(OBJ_tdst_GameObject* object, int32_t selector, MATH_tdst_Vector* out)
{
    COL_GetReportNormal(object, World(), selector, out);
}

OBJ_tdst_GameObject* AI_COLGetReportObject(OBJ_tdst_GameObject* object, int32_t selector)
{
    return COL_GetReportObject(object, World(), selector);
}

int32_t AI_COLGetReportMaterialFlags(OBJ_tdst_GameObject* object, int32_t selector)
{
    if (selector == c_l_LastHitMaterial)
        return LastHitMaterial() ? static_cast<int32_t>(LastHitMaterial()->ul_Flags) : 0;
    return static_cast<int32_t>(COL_GetReportMaterialFlags(object, World(), selector));
}

void AI_COLGetReportPoint(OBJ_tdst_GameObject* object, int32_t selector, MATH_tdst_Vector* out)
{
    // The query answers a null pointer when it has no point; that becomes a zero vector, which
    // looks the same as a contact at the origin.
    const MATH_tdst_Vector* p = COL_GetReportPoint(object, World(), selector);
    *out = p ? *p : c_st_Zero;
}

int32_t AI_COLGetReportMaterialId(OBJ_tdst_GameObject* object, int32_t selector)
{
    // Without a ray-hit material this answers -1, where the other ray-hit getters answer 0.
    if (selector == c_l_LastHitMaterial)
        return LastHitMaterial() ? LastHitMaterial()->uw_Id : -1;
    return COL_GetReportMaterialId(object, World(), selector);
}

// A report named by index answers its normal as stored, whatever the
// direction.
int32_t AI_COLGetReportNormalAlong(OBJ_tdst_GameObject* object, int32_t selector, MATH_tdst_Vector* direction,
                                   float threshold, MATH_tdst_Vector* normal)
{
    // On this path the object, direction and threshold are ignored; the result is 1 only if the
    // index lies inside the array.
    if (selector < 0)
    {
        const COL_tdst_Report* r = Reports().Indexed(selector);
        *normal = r ? r->st_Normal : c_st_Zero;
        return r ? 1 : 0;
    }
    return COL_GetReportNormalAlong(object, World(), selector, direction, threshold, normal);
}

int32_t AI_COLFindReportByMaterial(OBJ_tdst_GameObject* object, int32_t selector, int32_t mask)
{
    return COL_FindReportByMaterial(object, World(), selector, static_cast<uint32_t>(mask));
}

int32_t AI_COLGetReportMaterialByte(OBJ_tdst_GameObject* object, int32_t selector)
{
    if (selector == c_l_LastHitMaterial)
        return LastHitMaterial() ? LastHitMaterial()->uc_Byte : 0;
    return COL_GetReportMaterialByte(object, World(), selector);
}

int32_t AI_COLGetReportObjects(OBJ_tdst_GameObject* object, uint32_t* objects, int32_t count, int32_t selector)
{
    // The distinct objects, compared and written as script object words.
    int32_t n = 0;
    for (const COL_tdst_Report& r : Reports())
    {
        // Testing before the write keeps n within count, and a count of 0 or less returns 0 with
        // the array untouched.
        if (n >= count)
            break;
        if ((r.pst_A.Get() != object && r.pst_B.Get() != object) || !COL_ReportMatches(r.ul_Flags, selector, 1))
            continue;
        // The answer is the opposite side of the report, taken as a raw word so that it can be
        // compared with the words already written.
        const uint32_t other = r.pst_A.Get() == object ? r.pst_B.Raw() : r.pst_A.Raw();
        bool seen = false;
        // Only the n entries written so far are searched. Contacts with objects 7, 9 and 7
        // therefore give 7, 9 and a result of 2.
        for (int32_t i = 0; i < n && !seen; i++)
            seen = objects[i] == other;
        if (!seen)
            objects[n++] = other;
    }
    return n;
}

int32_t AI_COLGetReportPoints(OBJ_tdst_GameObject* object, uint32_t* points, int32_t count, int32_t selector)
{
    // The count is in vectors, not in script words, so the buffer must be sized for whole vectors.
    return count > 0 ? COL_GetReportPoints(object, World(), selector, reinterpret_cast<MATH_tdst_Vector*>(points), count)
                     : 0;
}

OBJ_tdst_GameObject* AI_COLFindWallAgainstDirectionEx(OBJ_tdst_GameObject* object, MATH_tdst_Vector* direction,
                                                      float threshold, int32_t* index)
{
    return AgainstDirection(object, direction, threshold, index, false);
}

// The normals are summed as stored, whichever object the target is; a sum
// of zero falls back on the first match's normal as seen by the target.
int32_t AI_COLGetReportMeanNormal(OBJ_tdst_GameObject* object, int32_t selector, MATH_tdst_Vector* out)
{
    MATH_tdst_Vector sum = c_st_Zero;
    int32_t any = 0;
    for (const COL_tdst_Report& r : Reports())
        if (Matches(r, object, selector))
        {
            // Each matching report weighs the same: normals (1,0,0) and (0,1,0) add up to (1,1,0),
            // which is normalized below.
            sum = {sum.x + r.st_Normal.x, sum.y + r.st_Normal.y, sum.z + r.st_Normal.z};
            any = 1;
        }
    // The sum is zero when nothing matched, but also when normals cancel, as (1,0,0) and (-1,0,0)
    // do; the result is 0 in the first case and 1 in the second. The fallback keeps only the
    // COL_C_ReportKindBits of the selector.
    if (sum.x == 0.0f && sum.y == 0.0f && sum.z == 0.0f)
        COL_GetReportNormal(object, World(), static_cast<int32_t>(static_cast<uint32_t>(selector) & COL_C_ReportKindBits),
                            &sum);
    else
        COL_NormalizeVector(&sum);
    *out = sum;
    return any;
}

AI_tdst_Node* AI_EvalFunc_COLGetReportMeanNormal(AI_tdst_Node* node)
{
    // The target is copied before the reset, so that the reset cannot take it away from this call.
    // The found or not found result is dropped: a script gets only the vector.
    OBJ_tdst_GameObject* target = AI_gpst_TargetGameObject;
    AI_ResetTarget();
    const int32_t selector = AI_PopInt();
    MATH_tdst_Vector out;
    AI_COLGetReportMeanNormal(target, selector, &out);
    AI_Vector::Push(out);
    return node + 1;
}

// This stands last so that the expanded list can name the functions above, including those in the
// unnamed namespace, which no other source file can reach.
AI_FUNCTIONS_COLREPORT(AI_DEFINE_EVALUATOR, AI_NO_ROW)
