// Two-bone and limb inverse kinematics: the middle joint is placed where
// both segments keep their lengths and the end reaches its target.
#include "MDFik.h"

#include "LOAcursor.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "OBJhierarchy.h"
#include "OBJload.h"
#include "OBJstruct.h"

using namespace mdfv;

namespace
{
// Returns a reference into the global matrix, so assigning to it moves the object. The local
// matrix doesn't follow until it is recomputed.
MATH_tdst_Vector& Pos(OBJ_tdst_GameObject* o)
{
    return OBJ_pst_GetGlobalMatrix(o)->st_T;
}

// Builds a rotation whose X runs along the bone; y only hints at the roll and must not be parallel
// to it. For along (2,0,0) and y (0,1,0), Z is (0,0,1) and Y is (0,1,0). Solve passes the matrix's
// own st_Y as the hint, so it must be used before st_Y is overwritten.
void SetXAxes(MATH_tdst_Matrix* m, const MATH_tdst_Vector& along, const MATH_tdst_Vector& y)
{
    const MATH_tdst_Vector x = Unit(along);
    const MATH_tdst_Vector z = Unit(Cross(along, y));
    m->st_X = x;
    m->st_Z = z;
    m->st_Y = Cross(z, x);
    m->ul_Type |= MATH_Cul_Rotation;
}

// The middle joint on the segment root-end at x from the root, moved
// sideways by h; false when root and end coincide (no direction to bend in).
bool Triangle(float length1, float length2, float d, float* x, float* h)
{
    // Written as a negation so that a NaN distance is refused too. With lengths 5 and 5 and d = 6,
    // x is 36 / 12 = 3 and h is the root of 25 - 9, so 4. The root is real as long as the three
    // lengths can form a triangle.
    if (!(d > 0.0f))
        return false;
    *x = (length1 * length1 - length2 * length2 + d * d) / (2.0f * d);
    *h = MTH_FastSqrt(length1 * length1 - *x * *x);
    return true;
}

// Works in world space on the global matrices, then turns the result back into local ones. The end
// object itself is moved when it lies out of reach.
void Solve(OBJ_tdst_GameObject* root, OBJ_tdst_GameObject* mid, OBJ_tdst_GameObject* end, float length1, float length2,
           float factor)
{
    OBJ_ComputeGlobalMatrix(root);
    OBJ_ComputeGlobalMatrix(mid);
    OBJ_ComputeGlobalMatrix(end);
    const MATH_tdst_Vector r = Pos(root);
    float d = Distance(Pos(end), r);
    // A factor below 1 keeps the chain from stretching out straight. Lengths 5 and 5 with 0.95
    // give a limit of 9.5: an end 12 away is pulled back to 9.5 on the same line, and the middle
    // joint still stands about 1.56 off it.
    const float limit = (length1 + length2) * factor;
    if (d > limit)
    {
        Pos(end) = Add(r, Mul(Unit(Sub(Pos(end), r)), limit));
        d = limit;
    }
    float x, h;
    if (!Triangle(length1, length2, d, &x, &h))
        return;
    // Read again here because the clamp above may have moved the end.
    const MATH_tdst_Vector e = Pos(end);
    const MATH_tdst_Vector re = Sub(e, r);
    MATH_tdst_Matrix* mm = OBJ_pst_GetGlobalMatrix(mid);
    // The cross product is perpendicular to the root-end line, and the middle joint's Z axis
    // chooses the side to which the joint bends.
    const MATH_tdst_Vector m = Add(Add(r, Mul(Unit(re), x)), Mul(Unit(Cross(mm->st_Z, re)), h));
    mm->st_T = m;

    MATH_tdst_Matrix* rm = OBJ_pst_GetGlobalMatrix(root);
    // The matrices are settled from the root down, so a joint that hangs from the one before it
    // gets its local matrix against a father already in its final place.
    SetXAxes(rm, Sub(m, r), rm->st_Y);
    OBJ_ComputeLocalMatrix(root);
    SetXAxes(mm, Sub(e, m), mm->st_Y);
    OBJ_ComputeLocalMatrix(mid);
    OBJ_ComputeLocalMatrix(end);
}

// The length of a bone: its rest translation from its father.
float BoneLength(const OBJ_tdst_GameObject* bone)
{
    // A length of 0 makes MDF_LimbIK_Solve leave the limb alone.
    if (!bone)
        return 0.0f;
    const MATH_tdst_Matrix* rest = OBJ_pst_GetInitialMatrix(bone);
    return Length(rest ? rest->st_T : OBJ_pst_GetGlobalMatrix(bone)->st_T);
}

// Uses the father set at initialisation, not the current one. Null passes through, so calls can be
// chained up a skeleton.
OBJ_tdst_GameObject* InitialFather(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = o ? OBJ_pst_GetHierarchy(o) : nullptr;
    return h ? h->pst_FatherInit.Get() : nullptr;
}

void ReferKey(uint32_t key, Ptr32<OBJ_tdst_GameObject>* slot)
{
    *slot = nullptr;
    OBJ_ReferObjectKey(key, LOA_SlotOf(slot));
}

MATH_tdst_Matrix PoseIdentity()
{
    MATH_tdst_Matrix m{};
    MTX_SetIdentity(&m);
    m.ul_Type &= ~(MATH_Cul_Rotation | MATH_Cul_Scale);
    return m;
}
} // namespace

void MDF_TwoBoneIK_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    modifier->p_Data = MDF_NewData<MDF_tdst_TwoBoneIK>(source, {nullptr, nullptr, 5.0f, 5.0f, nullptr, 0});
    modifier->ul_Flags |= MDF_C_Flag_DisplayPass;
}

// The block is 28 bytes: 4 skipped and six words of 4. The measured bit is masked out, as a stored
// one would suppress the measuring at the first apply.
uint32_t MDF_TwoBoneIK_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* d = static_cast<MDF_tdst_TwoBoneIK*>(modifier->p_Data);
    LOA_Cursor_Skip(cursor, 4);
    const uint32_t root = LOA_Cursor_Long(cursor);
    const uint32_t end = LOA_Cursor_Long(cursor);
    d->f_Length1 = LOA_Cursor_Float(cursor);
    d->f_Length2 = LOA_Cursor_Float(cursor);
    const uint32_t third = LOA_Cursor_Long(cursor);
    d->ul_Flags = LOA_Cursor_Long(cursor) & ~MDF_C_TwoBoneIK_Measured;
    if (cursor->b_Short)
        return 0;
    if (d->ul_Flags & MDF_C_TwoBoneIK_ByIndex)
    {
        // The pointer fields hold plain member numbers in this mode and must be read with Raw,
        // never followed.
        d->pst_Root = Ptr32<OBJ_tdst_GameObject>::FromRaw(root);
        d->pst_End = Ptr32<OBJ_tdst_GameObject>::FromRaw(end);
        d->pst_Third = Ptr32<OBJ_tdst_GameObject>::FromRaw(third);
    }
    else
    {
        ReferKey(root, &d->pst_Root);
        ReferKey(end, &d->pst_End);
        ReferKey(third, &d->pst_Third);
    }
    return 28;
}

// Lengths are measured again at the next apply if the measure flag is set; otherwise this changes
// nothing.
void MDF_TwoBoneIK_Reinit(MDF_tdst_Modifier* modifier)
{
    if (auto* d = static_cast<MDF_tdst_TwoBoneIK*>(modifier->p_Data))
        d->ul_Flags &= ~MDF_C_TwoBoneIK_Measured;
}

// The owner is the middle joint; root and end come from the data, looked up again at each apply
// when they are group indices.
void MDF_TwoBoneIK_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* d = static_cast<MDF_tdst_TwoBoneIK*>(modifier->p_Data);
    OBJ_tdst_GameObject* mid = modifier->pst_Owner;
    if (!d || !mid)
        return;
    GRP_tdst_Group* group = MDF_GetGroup(modifier);
    const bool byIndex = (d->ul_Flags & MDF_C_TwoBoneIK_ByIndex) != 0;
    // Indices need a group to mean anything.
    if (byIndex && !group)
        return;
    OBJ_tdst_GameObject* root = byIndex ? MDF_GroupMember(group, d->pst_Root.Raw()) : d->pst_Root.Get();
    OBJ_tdst_GameObject* end = byIndex ? MDF_GroupMember(group, d->pst_End.Raw()) : d->pst_End.Get();

    // True for flags 0x20 but not for 0x60, so the measuring is tried once per reinit. If one of
    // the initial matrices is missing, the lengths already in the block stand.
    if ((d->ul_Flags & (MDF_C_TwoBoneIK_MeasureLengths | MDF_C_TwoBoneIK_Measured)) == MDF_C_TwoBoneIK_MeasureLengths)
    {
        d->ul_Flags |= MDF_C_TwoBoneIK_Measured;
        const MATH_tdst_Matrix* ri = root ? OBJ_pst_GetInitialMatrix(root) : nullptr;
        const MATH_tdst_Matrix* mi = OBJ_pst_GetInitialMatrix(mid);
        const MATH_tdst_Matrix* ei = end ? OBJ_pst_GetInitialMatrix(end) : nullptr;
        if (ri && mi && ei)
        {
            d->f_Length1 = Distance(ri->st_T, mi->st_T);
            d->f_Length2 = Distance(ei->st_T, mi->st_T);
        }
    }
    if (root && end)
        Solve(root, mid, end, d->f_Length1, d->f_Length2, 0.95f);
}

void MDF_LimbIK_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    const MATH_tdst_Matrix pose = PoseIdentity();
    // The values follow the field order of MDF_tdst_LimbIK. A reach of 1 pulls the end back only
    // when it is beyond the full length of both bones.
    modifier->p_Data =
        MDF_NewData<MDF_tdst_LimbIK>(source, {0, 1.0f, nullptr, nullptr, nullptr, 0.0f, 0.0f, pose, pose, pose});
    modifier->ul_Flags |= MDF_C_Flag_DisplayPass;
}

// Only the id and the reach come from the block; the bones are found later from the owner.
uint32_t MDF_LimbIK_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* d = static_cast<MDF_tdst_LimbIK*>(modifier->p_Data);
    LOA_Cursor_Skip(cursor, 8);
    d->ul_Id = LOA_Cursor_Long(cursor);
    d->f_Reach = LOA_Cursor_Float(cursor);
    return 16;
}

// The first length is the middle bone's rest offset from the root, the second the end's from the
// middle. With fewer than two fathers the upper bones stay null and the solver returns at once.
void MDF_LimbIK_FindBones(OBJ_tdst_GameObject* object, MDF_tdst_LimbIK* d)
{
    d->pst_End = object;
    d->pst_Mid = InitialFather(object);
    d->pst_Root = InitialFather(d->pst_Mid);
    d->f_Length1 = BoneLength(d->pst_Mid);
    d->f_Length2 = BoneLength(d->pst_End);
}

void MDF_LimbIK_Solve(MDF_tdst_LimbIK* d)
{
    if (!d->pst_Root || !d->pst_Mid || !d->pst_End || !(d->f_Reach > 0.0f) || !(d->f_Length1 > 0.0f) ||
        !(d->f_Length2 > 0.0f))
        return;
    Solve(d->pst_Root, d->pst_Mid, d->pst_End, d->f_Length1, d->f_Length2, d->f_Reach);
    // The limb's root stays where its rest placement puts it.
    if (MATH_tdst_Matrix* local = OBJ_GetLocalMatrix(d->pst_Root))
    {
        // Only the translation is put back; the rotation found by the solve stays.
        const MATH_tdst_Matrix* rest = OBJ_pst_GetInitialMatrix(d->pst_Root);
        local->st_T = rest ? rest->st_T : Pos(d->pst_Root);
    }
}

void MDF_LimbIK_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* d = static_cast<MDF_tdst_LimbIK*>(modifier->p_Data);
    if (!d)
        return;
    // The end bone doubles as the mark that the search was made, so it isn't repeated at every
    // apply.
    if (!d->pst_End && modifier->pst_Owner)
        MDF_LimbIK_FindBones(modifier->pst_Owner, d);
    MDF_LimbIK_Solve(d);
}

void MDF_LimbIK_SavePoses(OBJ_tdst_GameObject* animated, GRP_tdst_Group* skeleton)
{
    const OBJ_tdst_AddMatrices* add =
        animated && animated->pst_Base ? animated->pst_Base->pst_AddMatrices.Get() : nullptr;
    const uint32_t n = add ? add->ul_Count : 0;
    for (uint32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* member = MDF_GroupMember(skeleton, i);
        MDF_tdst_Modifier* m = member ? MDF_FindModifier(member, 25, MDF_C_Find_ByOrdinal, 0) : nullptr;
        auto* d = m ? static_cast<MDF_tdst_LimbIK*>(m->p_Data) : nullptr;
        if (!d)
            continue;
        // Unlike the apply, this searches again whenever one of the bones is missing; a limb still
        // incomplete afterwards is passed over.
        if (!d->pst_Root || !d->pst_Mid || !d->pst_End)
            MDF_LimbIK_FindBones(member, d);
        if (!d->pst_Root || !d->pst_Mid || !d->pst_End)
            continue;
        // The global matrices are brought up to date first, since the copies below are taken
        // straight from them.
        OBJ_ComputeGlobalMatrixRecursive(d->pst_End);
        d->st_RootPose = *OBJ_pst_GetGlobalMatrix(d->pst_Root);
        d->st_MidPose = *OBJ_pst_GetGlobalMatrix(d->pst_Mid);
        d->st_EndPose = *OBJ_pst_GetGlobalMatrix(d->pst_End);
    }
}

void MDF_ApplySkeletonModifiers(OBJ_tdst_GameObject* animated, GRP_tdst_Group* skeleton)
{
    // Of the bones' modifiers only the limb IKs act on the pose before it is
    // taken: they keep the animated placement of their bones for the solve
    // and the scripts.
    MDF_LimbIK_SavePoses(animated, skeleton);
}

void MDF_SolveTwoBoneIKMatrices(MATH_tdst_Matrix* m0, MATH_tdst_Matrix* m1, const MATH_tdst_Matrix* m2, float length1,
                                float length2)
{
    const MATH_tdst_Vector q = Sub(m2->st_T, m0->st_T);
    float x, h;
    if (!Triangle(length1, length2, Length(q), &x, &h))
        return;
    // The double cross product is the part of the root's Z axis perpendicular to q, so the middle
    // bends towards that axis. With the root at the origin, q = (6,0,0), Z = (0,0,1) and lengths 5
    // and 5, the middle lands at (3,0,4).
    const MATH_tdst_Vector n = Unit(Cross(q, Cross(m0->st_Z, q)));
    m1->st_T = Add(Add(m0->st_T, Mul(Unit(q), x)), Mul(n, h));

    const MATH_tdst_Vector f = Sub(m1->st_T, m0->st_T);
    // The old Y axis serves as the roll hint, so X must be computed before Y is rebuilt from Z and
    // X. The middle matrix below follows the same order.
    m0->st_X = Unit(Cross(m0->st_Y, f));
    m0->st_Z = Unit(f);
    m0->st_Y = Cross(m0->st_Z, m0->st_X);
    const MATH_tdst_Vector g = Sub(m2->st_T, m1->st_T);
    m1->st_Z = Unit(g);
    m1->st_X = Unit(Cross(m1->st_Y, g));
    m1->st_Y = Cross(m1->st_Z, m1->st_X);
}
