// Two-bone IK, limb IK and the solve on bare matrices.
#include <cmath>
#include <memory>

#include "MDFik.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "MdfTestSupport.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "WORlists.h"
#include "base/memory/Allocator.h"

namespace
{
class IkTest : public ModifierTest
{
protected:
    // Only the translation of the global matrix is written. The identity flags decide which
    // records the object gets, so a test that needs initial matrices or a hierarchy must ask for
    // them here.
    OBJ_tdst_GameObject* At(const MATH_tdst_Vector& p, uint32_t identity = 0)
    {
        OBJ_tdst_GameObject* o = MakeHost(identity);
        OBJ_pst_GetGlobalMatrix(o)->st_T = p;
        return o;
    }
};

float Dist(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The axes are those of the identity, so the root's Z, toward which the solver bends the joint, is
// (0, 0, 1).
MATH_tdst_Matrix Placed(const MATH_tdst_Vector& t)
{
    MATH_tdst_Matrix m;
    MTX_SetIdentity(&m);
    m.st_T = t;
    return m;
}
} // namespace

TEST_F(IkTest, SolveOnMatricesLaysTheSegmentsAlongZ)
{
    // With both lengths 5 and the end 6 away, x = (25 - 25 + 36) / 12 = 3 and h = sqrt(25 - 9) =
    // 4. The middle's starting point (1, 1, 1) does not enter the result.
    MATH_tdst_Matrix m0 = Placed({0, 0, 0}), m1 = Placed({1, 1, 1}), m2 = Placed({6, 0, 0});
    MDF_SolveTwoBoneIKMatrices(&m0, &m1, &m2, 5, 5);
    // x = 3 along the segment, h = 4 toward the root's Z.
    EXPECT_NEAR(m1.st_T.x, 3.0f, 1e-2f);
    EXPECT_NEAR(m1.st_T.y, 0.0f, 1e-5f);
    EXPECT_NEAR(m1.st_T.z, 4.0f, 1e-2f);
    // The root's Z becomes the unit vector to the middle, (0.6, 0, 0.8), and the middle's Z points
    // on to the end. The root's X must stay at right angles to its new Z.
    EXPECT_NEAR(m0.st_Z.x, m1.st_T.x / 5, 1e-3f);
    EXPECT_NEAR(m0.st_Z.z, m1.st_T.z / 5, 1e-3f);
    EXPECT_NEAR(m1.st_Z.x, (6 - m1.st_T.x) / 5, 1e-2f);
    EXPECT_NEAR(m0.st_X.x * m0.st_Z.x + m0.st_X.y * m0.st_Z.y + m0.st_X.z * m0.st_Z.z, 0.0f, 1e-5f);

    // Out of reach: no clamp, the side offset is the root of |l1^2 - x^2|.
    m0 = Placed({0, 0, 0});
    m2 = Placed({20, 0, 0});
    MDF_SolveTwoBoneIKMatrices(&m0, &m1, &m2, 5, 5);
    // x = 400 / 40 = 10, longer than the segment itself, so 25 - 100 is negative. Its absolute
    // value, 75, keeps the square root real.
    EXPECT_NEAR(m1.st_T.x, 10.0f, 1e-4f);
    EXPECT_NEAR(m1.st_T.z, std::sqrt(75.0f), 2e-2f);

    // A target on the root: nothing moves and nothing becomes NaN.
    m0 = Placed({1, 2, 3});
    m1 = Placed({4, 5, 6});
    m2 = Placed({1, 2, 3});
    MDF_SolveTwoBoneIKMatrices(&m0, &m1, &m2, 5, 5);
    EXPECT_EQ(m1.st_T.x, 4.0f);
    EXPECT_EQ(m0.st_X.x, 1.0f);
}

TEST_F(IkTest, TwoBoneBlockAndTheReachClamp)
{
    OBJ_tdst_GameObject* root = At({0, 0, 0});
    OBJ_tdst_GameObject* end = At({20, 0, 0});
    // The middle starts above the line from root to end, and the solved joint must bend to that
    // same side, hence the check that y is positive.
    OBJ_tdst_GameObject* mid = At({1, 1, 0});
    fix::TwoBoneIKBlock b;
    b.Root = 0;
    b.End = 1;
    b.Flags = 0x10 | 0x40;
    // The list adds 8 bytes to the block's 28.
    EXPECT_EQ(Load(mid, fix::ModifierList({{3, 0, fix::TwoBoneIKBlockBytes(b)}})), 8 + 28u);
    MDF_tdst_Modifier* m = mid->pst_Extended->pst_Modifiers;
    auto* d = static_cast<MDF_tdst_TwoBoneIK*>(m->p_Data);
    EXPECT_EQ(d->ul_Flags, 0x10u); // 0x40 is never loaded
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayPass);

    // Member indices without a group: nothing.
    MDF_ApplyPass(mid, MDF_C_Flag_DisplayPass);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(end)->st_T.x, 20.0f);

    // The group arrives only after a pass has already run, so the indices must still be resolvable
    // later: 0 is the root, 1 the end.
    mid->pst_Extended->pst_Group = MakeGroup({root, end});
    MDF_ApplyPass(mid, MDF_C_Flag_DisplayPass);
    const MATH_tdst_Vector e = OBJ_pst_GetGlobalMatrix(end)->st_T;
    const MATH_tdst_Vector p = OBJ_pst_GetGlobalMatrix(mid)->st_T;
    EXPECT_NEAR(e.x, 9.5f, 1e-5f); // pulled onto the sphere of 0.95 x (5 + 5)
    // Both segments keep their length after the clamp. With the end at 9.5 the joint sits at 4.75
    // along the line and sqrt(25 - 22.5625), about 1.56, beside it.
    EXPECT_NEAR(Dist(p, {0, 0, 0}), 5.0f, 2e-2f);
    EXPECT_NEAR(Dist(p, e), 5.0f, 2e-2f);
    EXPECT_GT(p.y, 0.0f);
    // The root's X axis points at the middle, the middle's at the end.
    const MATH_tdst_Matrix* rm = OBJ_pst_GetGlobalMatrix(root);
    EXPECT_NEAR(rm->st_X.x, p.x / Dist(p, {0, 0, 0}), 1e-4f);
    const MATH_tdst_Matrix* mm = OBJ_pst_GetGlobalMatrix(mid);
    EXPECT_NEAR(mm->st_X.x, (e.x - p.x) / Dist(p, e), 1e-4f);
    OBJ_pst_GetGlobalMatrix(end)->st_T = {0, 0, 0}; // on the root: handled, nothing moves
    MDF_ApplyPass(mid, MDF_C_Flag_DisplayPass);
    EXPECT_FALSE(std::isnan(OBJ_pst_GetGlobalMatrix(mid)->st_T.x));
}

TEST_F(IkTest, TwoBoneMeasuresItsLengthsOnceWhenAsked)
{
    const uint32_t initial = OBJ_C_IdentityFlag_HasInitialPos;
    OBJ_tdst_GameObject* root = At({0, 0, 0}, initial);
    OBJ_tdst_GameObject* mid = At({0, 3, 0}, initial);
    OBJ_tdst_GameObject* end = At({0, 3, 2}, initial);
    // The lengths are measured on the initial matrices, not on the current ones, so the rest pose
    // is filled in from the positions above.
    for (OBJ_tdst_GameObject* o : {root, mid, end})
        *OBJ_pst_GetInitialMatrix(o) = *OBJ_pst_GetGlobalMatrix(o);
    fix::TwoBoneIKBlock b;
    b.Flags = 0x20;
    Load(mid, fix::ModifierList({{3, 0, fix::TwoBoneIKBlockBytes(b)}}));
    auto* d = static_cast<MDF_tdst_TwoBoneIK*>(mid->pst_Extended->pst_Modifiers->p_Data);
    // Setting the bones directly does away with the need for a group.
    d->pst_Root = root;
    d->pst_End = end;
    MDF_ApplyPass(mid, MDF_C_Flag_DisplayPass);
    EXPECT_FLOAT_EQ(d->f_Length1, 3.0f);
    EXPECT_FLOAT_EQ(d->f_Length2, 2.0f);
    EXPECT_TRUE(d->ul_Flags & MDF_C_TwoBoneIK_Measured);
    // The rest distance is now 4, but the Measured flag holds the old 2 through the next pass.
    // Only the reinit makes the modifier measure again.
    OBJ_pst_GetInitialMatrix(end)->st_T = {0, 3, 4};
    MDF_ApplyPass(mid, MDF_C_Flag_DisplayPass);
    EXPECT_FLOAT_EQ(d->f_Length2, 2.0f);
    MDF_ReinitAll(mid);
    MDF_ApplyPass(mid, MDF_C_Flag_DisplayPass);
    EXPECT_FLOAT_EQ(d->f_Length2, 4.0f);

    // Without 0x20 the loaded lengths stay.
    d->ul_Flags = 0;
    d->f_Length1 = 7;
    MDF_ApplyPass(mid, MDF_C_Flag_DisplayPass);
    EXPECT_EQ(d->f_Length1, 7.0f);
}

TEST_F(IkTest, LimbFindsItsBonesSolvesAndSavesPoses)
{
    const uint32_t bone =
        OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_HasInitialPos;
    OBJ_tdst_GameObject* shoulder = At({0, 0, 10}, bone);
    OBJ_tdst_GameObject* elbow = At({0, 0, 6}, bone);
    OBJ_tdst_GameObject* hand = At({7, 0, 10}, bone);
    // The shoulder's rest translation differs from its global position on purpose, so the check
    // after the solve can tell which of the two was kept.
    OBJ_pst_GetInitialMatrix(shoulder)->st_T = {1, 2, 10};
    OBJ_pst_GetInitialMatrix(elbow)->st_T = {0, 0, -4}; // rest placements from the father
    OBJ_pst_GetInitialMatrix(hand)->st_T = {0, 0, -3};
    ASSERT_NE(OBJ_pst_GetHierarchy(hand), nullptr);
    // The modifier sits on the hand and finds the other bones by going up two initial fathers.
    // Their rest translations give the lengths, 4 and 3.
    OBJ_pst_GetHierarchy(hand)->pst_FatherInit = elbow;
    OBJ_pst_GetHierarchy(elbow)->pst_FatherInit = shoulder;

    EXPECT_EQ(Load(hand, fix::ModifierList({{25, 0, fix::LimbIKBlock(9, 0.5f)}})), 8 + 16u);
    auto* d = static_cast<MDF_tdst_LimbIK*>(hand->pst_Extended->pst_Modifiers->p_Data);
    EXPECT_EQ(d->ul_Id, 9u);
    EXPECT_EQ(d->f_Reach, 0.5f);

    MDF_ApplyPass(hand, MDF_C_Flag_DisplayPass);
    EXPECT_EQ(d->pst_End, hand);
    EXPECT_EQ(d->pst_Mid, elbow);
    EXPECT_EQ(d->pst_Root, shoulder);
    EXPECT_FLOAT_EQ(d->f_Length1, 4.0f);
    EXPECT_FLOAT_EQ(d->f_Length2, 3.0f);
    // 7 away, beyond 0.5 x 7: the hand is pulled back to 3.5 from the shoulder.
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(hand)->st_T.x, 3.5f, 1e-5f);
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(hand)->st_T.z, 10.0f, 1e-5f);
    // 3.5 lies between 4 - 3 and 4 + 3, so the triangle exists and both bones keep their length.
    EXPECT_NEAR(Dist(OBJ_pst_GetGlobalMatrix(elbow)->st_T, OBJ_pst_GetGlobalMatrix(hand)->st_T), 3.0f, 2e-2f);
    EXPECT_NEAR(Dist(OBJ_pst_GetGlobalMatrix(elbow)->st_T, {0, 0, 10}), 4.0f, 2e-2f);
    // The shoulder keeps its rest translation.
    const MATH_tdst_Vector local = OBJ_GetLocalMatrix(shoulder)->st_T;
    EXPECT_EQ(local.x, 1.0f);
    EXPECT_EQ(local.y, 2.0f);

    // A reach of 0 does nothing.
    d->f_Reach = 0;
    OBJ_pst_GetGlobalMatrix(hand)->st_T = {0, 0, -50};
    MDF_LimbIK_Solve(d);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(hand)->st_T.z, -50.0f);

    // The pose save copies the bones' global matrices of the group's members.
    OBJ_tdst_GameObject* body = MakeHost(OBJ_C_IdentityFlag_BaseObject);
    // The unique_ptr owns this record. The body's pointer is cleared below so that it does not
    // outlive the record.
    auto add = std::make_unique<OBJ_tdst_AddMatrices>(OBJ_tdst_AddMatrices{1, nullptr});
    body->pst_Base->pst_AddMatrices = add.get();
    // With the end cleared, the save has to find the bones again by itself, starting from the
    // group's member.
    d->pst_End = nullptr;
    MDF_LimbIK_SavePoses(body, MakeGroup({hand}));
    body->pst_Base->pst_AddMatrices = nullptr;
    EXPECT_EQ(d->pst_End, hand);
    EXPECT_EQ(d->st_EndPose.st_T.z, -50.0f);
    EXPECT_EQ(d->st_RootPose.st_T.z, 10.0f);
}
