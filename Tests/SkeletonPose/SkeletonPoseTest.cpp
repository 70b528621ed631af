#include "AnimTestSupport.h"

#include "ACTmain.h"
#include "ACTstruct.h"
#include "DISdata.h"
#include "GOBJtypes.h"
#include "MDFik.h"
#include "MDFmodifier.h"
#include "RecordingDriver.h"
#include "TXOedit.h"
#include "TXOstruct.h"
#include "VISstruct.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJprivate.h"
#include "OBJstruct.h"
#include "WORlists.h"
#include "WORskeleton.h"

#include <cmath>
#include <vector>

namespace
{
constexpr float Degree = 3.14159265f / 180.0f;

class SkeletonPose : public AnimTest
{
protected:
    static void SetUpTestSuite() { MATH_Init(); }
    void TearDown() override
    {
        for (void* p : m_blocks)
            nok::Free(p);
        AnimTest::TearDown();
    }

    static MATH_tdst_Matrix Translated(float x, float y, float z)
    {
        MATH_tdst_Matrix m;
        MTX_SetIdentity(&m);
        m.st_T = {x, y, z};
        m.ul_Type = MATH_Cul_Translation;
        return m;
    }
    // A matrix turned by yaw about Z, at a point.
    static MATH_tdst_Matrix Yawed(float yaw, float x = 0, float y = 0, float z = 0)
    {
        MATH_tdst_Matrix m = Translated(x, y, z);
        const float c = std::cos(yaw), s = std::sin(yaw);
        m.st_X = {c, s, 0};
        m.st_Y = {-s, c, 0};
        m.ul_Type = MATH_Cul_Translation | MATH_Cul_Rotation;
        return m;
    }
    static OBJ_tdst_GameObject* Member(OBJ_tdst_GameObject* owner, uint32_t i)
    {
        return GRP_GetMember(OBJ_pst_GetAnim(owner)->pst_Skeleton, i);
    }
    // Every member a child of the owner at rest (identity local matrix).
    static void UnderOwner(OBJ_tdst_GameObject* owner, uint32_t members)
    {
        for (uint32_t i = 0; i < members; ++i)
        {
            OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(Member(owner, i));
            h->pst_Father = owner;
            h->st_LocalMatrix = Translated(0, 0, float(i));
            *OBJ_pst_GetGlobalMatrix(Member(owner, i)) = Translated(0, 0, float(i));
        }
    }
    static float YawOf(const OBJ_tdst_GameObject* o)
    {
        const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
        return std::atan2(-m->st_Y.y, -m->st_Y.x) - std::atan2(-1.0f, 0.0f);
    }
    // The owner's pose matrices, one a bone.
    static MATH_tdst_Matrix* PoseMatrices(OBJ_tdst_GameObject* owner, uint32_t count)
    {
        OBJ_ChangeIdentityFlags(owner, owner->ul_IdentityFlags | OBJ_C_IdentityFlag_AdditionalMatrix,
                                owner->ul_IdentityFlags);
        OBJ_tdst_AddMatrices* add = owner->pst_Base->pst_AddMatrices;
        if (!add)
            return nullptr;
        // The object frees its array at removal.
        nok::Free(add->p_Array.Get());
        add->ul_Count = count;
        add->p_Array = static_cast<uint8_t*>(OBJ_p_AllocZero(count * sizeof(MATH_tdst_Matrix)));
        return reinterpret_cast<MATH_tdst_Matrix*>(add->p_Array.Get());
    }
    template <class T> T* Keep(T* p)
    {
        m_blocks.push_back(p);
        return p;
    }
    std::vector<void*> m_blocks;
};

// A bone under the owner takes its local matrix; under another bone, its
// local matrix then that bone's pose; with apply its global matrix follows.
TEST_F(SkeletonPose, BonePoseFromItsFather)
{
    OBJ_tdst_GameObject* owner = MakeAnimated();
    GiveSkeleton(owner, 2);
    *OBJ_pst_GetGlobalMatrix(owner) = Translated(10, 0, 0);
    MATH_tdst_Matrix* poses = PoseMatrices(owner, 2);
    ASSERT_NE(poses, nullptr);

    OBJ_tdst_GameObject* b0 = Member(owner, 0);
    OBJ_tdst_GameObject* b1 = Member(owner, 1);
    OBJ_pst_GetHierarchy(b0)->pst_Father = owner;
    OBJ_pst_GetHierarchy(b0)->st_LocalMatrix = Translated(1, 2, 3);
    OBJ_pst_GetHierarchy(b1)->pst_Father = b0;
    OBJ_pst_GetHierarchy(b1)->st_LocalMatrix = Translated(0, 0, 5);

    OBJ_ComputeBonePose(b0, owner, &poses[0], 1);
    EXPECT_FLOAT_EQ(poses[0].st_T.x, 1.0f);
    EXPECT_FLOAT_EQ(poses[0].st_T.z, 3.0f);
    EXPECT_FLOAT_EQ(OBJ_pst_GetGlobalMatrix(b0)->st_T.x, 11.0f);
    OBJ_ComputeBonePose(b1, owner, &poses[1], 0);
    EXPECT_FLOAT_EQ(poses[1].st_T.z, 8.0f);
    EXPECT_FLOAT_EQ(OBJ_pst_GetGlobalMatrix(b1)->st_T.z, 0.0f) << "without apply the global matrix stays";

    // A bone with status bit 31 keeps its global matrix.
    b0->ul_StatusFlags |= OBJ_C_StatusFlag_ClearedOnReset;
    OBJ_pst_GetHierarchy(b0)->st_LocalMatrix = Translated(4, 0, 0);
    OBJ_ComputeBonePose(b0, owner, &poses[0], 1);
    EXPECT_FLOAT_EQ(poses[0].st_T.x, 4.0f);
    EXPECT_FLOAT_EQ(OBJ_pst_GetGlobalMatrix(b0)->st_T.x, 11.0f);
}

// The first evaluation in a frame plays the current player for no time and
// ends its blending; a second one in the same frame plays nothing.
TEST_F(SkeletonPose, SecondEvaluationInAFrameDoesNotReplay)
{
    OBJ_tdst_GameObject* o = MakeAnimated();
    GiveKit(o, MakeKit({MakeAction({Item({MakeTrackData({10, 10, 10})})})}));
    Step(o, 0.2f);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    const float position = Position(Current(o));
    a->uc_AnimFlags = 0;
    a->uc_PlayerFlags |= ANI_C_Player_Blend;
    OBJ_ComputeSkeletonPose(o);
    EXPECT_EQ(a->uc_PlayerFlags & ANI_C_Player_Blend, 0) << "evaluated: the blending bit is cleared";
    EXPECT_EQ(a->uc_AnimFlags & (ANI_C_Anim_KeysEvaluated | ANI_C_Anim_PoseComputed),
              ANI_C_Anim_KeysEvaluated | ANI_C_Anim_PoseComputed);
    EXPECT_FLOAT_EQ(Position(Current(o)), position) << "played for no time";
    a->uc_PlayerFlags |= ANI_C_Player_Blend;
    OBJ_ComputeSkeletonPose(o);
    EXPECT_NE(a->uc_PlayerFlags & ANI_C_Player_Blend, 0) << "not evaluated again";
    a->uc_PlayerFlags &= static_cast<uint8_t>(~ANI_C_Player_Blend);
}

// Bones with a visual are drawn while the owner is displayed and they are
// not hidden; the display's current object is the owner meanwhile only.
TEST_F(SkeletonPose, DisplayDrawsTheVisibleBones)
{
    GOBJ_InitTypeTable();
    GOBJ_RegisterTypes();
    OBJ_tdst_GameObject* owner = MakeAnimated();
    GiveSkeleton(owner, 3);
    std::vector<TXO_tdst_TextObject*> texts;
    for (uint32_t i = 0; i < 3; ++i)
    {
        OBJ_tdst_GameObject* bone = Member(owner, i);
        OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, bone->ul_IdentityFlags);
        TXO_tdst_TextObject* t = TXO_Create();
        OBJ_pst_GetVisual(bone)->pst_Object = GOBJ_AddRef(&t->st_Header);
        texts.push_back(t);
    }
    Member(owner, 1)->ul_StatusFlags |= OBJ_C_StatusFlag_Hidden;
    DISP_tdst_DisplayData* d = DISP_CreateDisplay();
    fix::RecordingDriver::Install(d);
    MSTK_Reset(&d->st_MatrixStack, nullptr);
    DISP_gpst_Current = d;

    d->ul_FrameCounter = 5;
    owner->ul_StatusFlags |= OBJ_C_StatusFlag_Visible;
    OBJ_UpdateSkeletonDisplay(owner);
    EXPECT_EQ(texts[0]->ul_DrawStamp, 5u);
    EXPECT_EQ(texts[1]->ul_DrawStamp, 0u) << "hidden";
    EXPECT_EQ(texts[2]->ul_DrawStamp, 5u);
    EXPECT_EQ(d->pst_CurrentGameObject.Get(), nullptr);
    EXPECT_EQ(d->ul_DisplayFlags & DISP_C_Type6Pass, 0u);

    d->ul_FrameCounter = 6;
    owner->ul_StatusFlags &= ~OBJ_C_StatusFlag_Visible;
    OBJ_UpdateSkeletonDisplay(owner);
    EXPECT_EQ(texts[0]->ul_DrawStamp, 5u) << "the owner is not displayed";

    fix::RecordingDriver::Get().Clear();
    DISP_gpst_Current = nullptr;
    DISP_DestroyDisplay(d);
    TXO_CloseFontContext();
}

class LimbPose : public SkeletonPose
{
protected:
    // An owner whose skeleton is a shoulder, an elbow and a hand hanging one
    // under the other; the hand carries a limb IK that never solves, so
    // that only what it keeps is looked at.
    MDF_tdst_LimbIK* Arm(OBJ_tdst_GameObject* owner)
    {
        MDF_InitModifierTypes();
        GiveSkeleton(owner, 3);
        if (!PoseMatrices(owner, 3))
            return nullptr;
        const float heights[] = {10, -4, -3};
        OBJ_tdst_GameObject* father = owner;
        for (uint32_t i = 0; i < 3; ++i)
        {
            OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(Member(owner, i));
            h->pst_Father = h->pst_FatherInit = father;
            h->st_LocalMatrix = Translated(0, 0, heights[i]);
            father = Member(owner, i);
        }
        OBJ_tdst_GameObject* hand = Member(owner, 2);
        OBJ_EnsureExtended(hand);
        MDF_tdst_Modifier* m = MDF_CreateModifier(hand, 25, nullptr);
        MDF_AppendModifier(hand, m);
        auto* d = static_cast<MDF_tdst_LimbIK*>(m->p_Data);
        d->f_Reach = 0.0f;
        return d;
    }
};

// Before the pose is taken the limb IK of a bone keeps where the animation
// put its three bones; once the pose callback ran for the frame it does not.
TEST_F(LimbPose, ALimbIKKeepsTheAnimatedPlacementBeforeThePoseIsTaken)
{
    OBJ_tdst_GameObject* owner = MakeAnimated();
    MDF_tdst_LimbIK* d = Arm(owner);
    ASSERT_NE(d, nullptr);
    *OBJ_pst_GetGlobalMatrix(owner) = Translated(10, 0, 0);

    OBJ_pst_GetAnim(owner)->ul_PoseFlags = 1;
    OBJ_ComputeSkeletonPose(owner);
    EXPECT_EQ(d->st_EndPose.st_T.z, 0.0f) << "the callback had run this frame";

    OBJ_ComputeSkeletonPose(owner);
    EXPECT_EQ(d->pst_End, Member(owner, 2));
    EXPECT_EQ(d->pst_Mid, Member(owner, 1));
    EXPECT_EQ(d->pst_Root, Member(owner, 0));
    EXPECT_FLOAT_EQ(d->st_RootPose.st_T.z, 10.0f);
    EXPECT_FLOAT_EQ(d->st_MidPose.st_T.z, 6.0f);
    EXPECT_FLOAT_EQ(d->st_EndPose.st_T.z, 3.0f);
    EXPECT_FLOAT_EQ(d->st_EndPose.st_T.x, 10.0f);
}

// The end of a frozen blend takes the pose callback's place for the frame:
// the limb IK keeps the placement there too.
TEST_F(LimbPose, AFrozenBlendKeepsTheLimbPlacementWhereItRunsThePoseCallback)
{
    OBJ_tdst_GameObject* owner = MakeAnimated();
    MDF_tdst_LimbIK* d = Arm(owner);
    ASSERT_NE(d, nullptr);
    ItemDesc idle = Item({MakeTrackData({60})});
    idle.Transitions = {{1, {1, 0, 0x0F}}};
    ItemDesc walk = Item({MakeTrackData({30, 30})});
    walk.Transitions = {{0, {0, 0, 0x0F}}};
    GiveKit(owner, MakeKit({MakeAction({idle}), MakeAction({walk}, 255)}));
    ACT_SetAction(owner, 1, 0, nullptr);
    Step(owner, 0.1f);
    ACT_SetAction(owner, 0, 0, nullptr);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner);
    ASSERT_TRUE(a->apst_Players[1] && (ANI_pst_Player(a->apst_Players[1])->uc_BlendFlags & ANI_C_Blend_Frozen));

    a->ul_PoseFlags = 2; // a blend restarted over a running one: no callback
    Step(owner, 0.1f);
    EXPECT_EQ(d->pst_End, nullptr);
    a->ul_PoseFlags = 0;
    Step(owner, 0.1f);
    EXPECT_EQ(a->ul_PoseFlags & 1, 1u);
    EXPECT_EQ(d->pst_End, Member(owner, 2));
    EXPECT_FLOAT_EQ(d->st_EndPose.st_T.z, 3.0f);
}

class Aiming : public SkeletonPose
{
protected:
    // An owner looking along -y with a root, bone 0 and bone 1 under it;
    // its current action's item allows aiming or not.
    OBJ_tdst_GameObject* Aimer(bool allowed)
    {
        OBJ_tdst_GameObject* o = MakeAnimated();
        GiveSkeleton(o, 3);
        UnderOwner(o, 3);
        ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
        auto* shape = Keep(static_cast<ANI_tdst_BoneVisuals*>(OBJ_p_AllocZero(sizeof(ANI_tdst_BoneVisuals))));
        shape->uw_NbBones = 3;
        shape->auc_FirstValues[0] = 9; // the root has no id of the two
        shape->auc_FirstValues[1] = 0;
        shape->auc_FirstValues[2] = 1;
        a->pst_Shape = shape;
        ACT_tdst_Action* action = MakeAction({Item({MakeTrackData({10})}, 60.0f, 1, allowed ? 0x4 : 0)});
        a->pst_ActionKit = MakeKit({action});
        a->pst_CurrentAction = action;
        a->uc_CurrentItem = 0;
        return o;
    }
    // The animation puts the locals back at rest each frame; the aimed
    // globals stay.
    static void Rest(OBJ_tdst_GameObject* o)
    {
        for (uint32_t i = 0; i < 3; ++i)
            OBJ_pst_GetHierarchy(Member(o, i))->st_LocalMatrix = Translated(0, 0, float(i));
    }
};

// Not allowed by the item: five calls turn back toward rest at speed 0.4,
// later calls change nothing.
TEST_F(Aiming, NotAllowedReturnsToRestInFiveCalls)
{
    OBJ_tdst_GameObject* o = Aimer(false);
    OBJ_tdst_GameObject* b0 = Member(o, 1);
    *OBJ_pst_GetGlobalMatrix(b0) = Yawed(30 * Degree, 0, 0, 1);
    const MATH_tdst_Vector target{5, -5, 1};
    float yaw = 30 * Degree;
    for (int call = 1; call <= 5; ++call)
    {
        Rest(o);
        OBJ_AimBones(o, &target, 1.0f, 1, 0, 0, 0, 0);
        yaw *= 0.6f;
        EXPECT_NEAR(YawOf(b0), yaw, 1e-3f) << call;
    }
    for (int call = 6; call <= 8; ++call)
    {
        Rest(o);
        OBJ_AimBones(o, &target, 1.0f, 1, 0, 0, 0, 0);
        EXPECT_NEAR(YawOf(b0), yaw, 1e-3f) << call;
    }
    EXPECT_EQ(OBJ_pst_GetAnim(o)->uc_AimFade, 6);
}

// With the limit flag a target 20 degrees beyond bone 0's yaw limit is
// ignored: the bones go toward rest; within the limits they turn to it.
TEST_F(Aiming, LimitFlagIgnoresTargetsFarBeyondTheLimit)
{
    OBJ_tdst_GameObject* o = Aimer(true);
    OBJ_tdst_GameObject* b0 = Member(o, 1);
    // Kind 1: bone 0 yaws within 90 degrees of the owner's sight (-y).
    const float beyond = (90 + 20) * Degree, within = 40 * Degree;
    *OBJ_pst_GetGlobalMatrix(b0) = Yawed(10 * Degree, 0, 0, 1);
    const MATH_tdst_Vector far{10 * std::sin(beyond), -10 * std::cos(beyond), 1};
    Rest(o);
    OBJ_AimBones(o, &far, 0.5f, 1, 1, 0, 0, 0);
    EXPECT_NEAR(YawOf(b0), 5 * Degree, 1e-3f) << "half way back to rest";
    const MATH_tdst_Vector near{10 * std::sin(within), -10 * std::cos(within), 1};
    Rest(o);
    OBJ_AimBones(o, &near, 1.0f, 1, 1, 0, 0, 0);
    EXPECT_NEAR(YawOf(b0), within, 1e-3f);
    EXPECT_EQ(OBJ_pst_GetAnim(o)->uc_AimFade, 0);
}
} // namespace
