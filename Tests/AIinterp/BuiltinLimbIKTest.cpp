// Limb IK placement built-ins: moving a limb's end re-solves the limb at
// once; objects without a limb or without bones above only move.
#include "AIfunctions_mdf.h"
#include "BuiltinModifierSupport.h"
#include "MDFik.h"

#include <cmath>

namespace
{
using namespace bt;

// Builds limbs from bones linked in two ways, by the current father and by the initial father, and
// adds the limb modifier to the end bone.
class BuiltinLimbIK : public ModifierTest
{
protected:
    OBJ_tdst_GameObject* Bone(OBJ_tdst_GameObject* father, const MATH_tdst_Vector& local)
    {
        OBJ_tdst_GameObject* b = MakeChild(father, local);
        // The limb finds its middle and root bones through the initial father, so a bone linked by
        // the current father alone would not be solved.
        OBJ_pst_GetHierarchy(b)->pst_FatherInit = father;
        return b;
    }
    static MDF_tdst_LimbIK* Limb(OBJ_tdst_GameObject* o, float reach)
    {
        auto* d = Add<MDF_tdst_LimbIK>(o, 25);
        d->f_Reach = reach;
        return d;
    }
};

float Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The first object has a father but no limb: world position (12, 3, 4) below a father at (10, 0,
// 0) must be stored as the local translation (2, 3, 4).
TEST_F(BuiltinLimbIK, WithoutALimbOrItsBonesTheObjectOnlyMoves)
{
    OBJ_tdst_GameObject* father = Make();
    Place(father, {10, 0, 0});
    OBJ_tdst_GameObject* o = MakeChild(father, {0, 0, 1});
    Call(o, 15900, Vec(12, 3, 4));
    EXPECT_VEC_NEAR(OBJ_pst_GetGlobalMatrix(o)->st_T, 12, 3, 4, 1e-5f);
    EXPECT_VEC_NEAR(OBJ_pst_GetHierarchy(o)->st_LocalMatrix.st_T, 2, 3, 4, 1e-5f);

    // A limb on an end without initial father: found, not solved.
    OBJ_tdst_GameObject* loose = Make();
    MDF_tdst_LimbIK* d = Limb(loose, 1.0f);
    MATH_tdst_Vector p = {1, 2, 3};
    AI_MDFLimbIKSetPosition(loose, &p);
    EXPECT_VEC_NEAR(OBJ_pst_GetGlobalMatrix(loose)->st_T, 1, 2, 3, 0);
    // The end is recorded before the bones are looked for, so a limb that cannot be solved keeps
    // its end while middle and root stay null.
    EXPECT_EQ(d->pst_End, loose);
    EXPECT_EQ(d->pst_Mid, nullptr);
    EXPECT_EQ(d->pst_Root, nullptr);
}

TEST_F(BuiltinLimbIK, MovingTheEndBendsTheLimb)
{
    OBJ_tdst_GameObject* root = Make();
    OBJ_tdst_GameObject* mid = Bone(root, {0, 0, 1});
    OBJ_tdst_GameObject* end = Bone(mid, {0, 0, 1});
    MDF_tdst_LimbIK* d = Limb(end, 1.0f);
    // Copied by value, because the matrix it comes from is changed by the solve that the next call
    // triggers.
    const MATH_tdst_Vector midBefore = OBJ_pst_GetGlobalMatrix(mid)->st_T;
    Call(end, 15900, Vec(1, 0, 1));
    EXPECT_EQ(d->pst_Mid, mid);
    EXPECT_EQ(d->pst_Root, root);
    EXPECT_GT(Distance(OBJ_pst_GetGlobalMatrix(mid)->st_T, midBefore), 0.1f) << "the middle bone follows";

    // The pose is overwritten by hand to differ from the end's real place near (1, 0, 1), which
    // proves that the getters read the modifier's stored pose and not the object's matrix.
    d->st_EndPose.st_T = {4, 5, 6};
    EXPECT_VEC_NEAR(Get(end, 15902).Vector(), 4, 5, 6, 0);
    MATH_tdst_Vector out;
    EXPECT_VEC_NEAR(*AI_MDFLimbIKGetPosition(end, &out), 4, 5, 6, 0);
    // The root carries no limb, so a zero vector is due; the output still holds no excuse for
    // repeating (4, 5, 6) from the call before.
    EXPECT_VEC_NEAR(*AI_MDFLimbIKGetPosition(root, &out), 0, 0, 0, 0);

    EXPECT_EQ(AI_OBJGetInitialFather(end), mid);
    EXPECT_EQ(AI_OBJGetInitialFather(root), nullptr);
    EXPECT_EQ(AI_OBJGetInitialFather(nullptr), nullptr);
}

// The object to move comes from the arguments, while the interpreter's target must stay at (1, 1,
// 1). The last call passes a null object and merely has to return.
TEST_F(BuiltinLimbIK, SetPosOfMovesTheGivenObjectNotTheTarget)
{
    OBJ_tdst_GameObject* target = Make();
    OBJ_tdst_GameObject* other = Make();
    Place(target, {1, 1, 1});
    Call(target, 15901, Join({Obj(other), Vec(7, 8, 9)}));
    EXPECT_VEC_NEAR(OBJ_pst_GetGlobalMatrix(other)->st_T, 7, 8, 9, 0);
    EXPECT_VEC_NEAR(OBJ_pst_GetGlobalMatrix(target)->st_T, 1, 1, 1, 0);
    Call(target, 15901, Join({{Word(0, AI_C_TypeIdx_Object)}, Vec(7, 8, 9)}));
}
} // namespace
