// Position spring, chain follow and inertial tilt.
#include <cmath>
#include <memory>

#include "DeformerClothWriter.h"
#include "MDFspring.h"
#include "Math/MATHmatrix.h"
#include "MdfGroupSupport.h"
#include "MdfTestSupport.h"
#include "MdfVecExpect.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "PCClock.h"

namespace
{
// The hierarchy part holds the father link and local matrix that Child fills in, and the extended
// part holds the modifier list.
constexpr uint32_t c_Child = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy |
                             OBJ_C_IdentityFlag_HasInitialPos | OBJ_C_IdentityFlag_ExtendedObject;

class SpringTest : public ModifierTest
{
protected:
    void SetUp() override
    {
        ModifierTest::SetUp();
        // The expected values below build on this step: an acceleration a moves a resting object
        // by a * 0.1 * 0.1 = 0.01 a in one frame.
        g_PCClock.m_f_FrameSeconds = 0.1f;
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = 0.0f;
        // Objects let go of the group as they are removed: it goes after them.
        ModifierTest::TearDown();
        m_group.reset();
    }
    // A child at the local translation under a father at the origin.
    OBJ_tdst_GameObject* Child(MATH_tdst_Vector local)
    {
        m_father = MakeHost(OBJ_C_IdentityFlag_BaseObject);
        OBJ_tdst_GameObject* o = Make(c_Child);
        OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
        h->pst_Father = h->pst_FatherInit = m_father;
        MTX_SetIdentity(&h->st_LocalMatrix);
        h->st_LocalMatrix.st_T = local;
        // With the father at the origin, global and local translation are equal. Both are set by
        // hand so that they agree before a modifier is loaded.
        OBJ_pst_GetGlobalMatrix(o)->st_T = local;
        return o;
    }
    // Returns the head of the object's list, so the object should have no other modifier. The
    // tests read the consumed size from m_consumed.
    MDF_tdst_Modifier* LoadOne(OBJ_tdst_GameObject* o, uint32_t type, std::vector<uint8_t> block)
    {
        Load(o, fix::ModifierList({{type, 0, std::move(block)}}));
        return o->pst_Extended->pst_Modifiers;
    }

    OBJ_tdst_GameObject* m_father = nullptr;
    std::unique_ptr<TestGroup> m_group;
};
} // namespace

TEST_F(SpringTest, PositionSpringFallsUnderGravityAndStaysInItsBox)
{
    OBJ_tdst_GameObject* o = Child({0, 0, 1});
    fix::PositionSpringBlock b;
    b.Mode = 2;
    b.WindFactor = 3;
    b.Stiffness = 0;
    b.Damping = 0;
    MDF_tdst_Modifier* m = LoadOne(o, 19, fix::PositionSpringBlockBytes(b));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m_consumed, 8u + 8u + 8u + 36u + 4u);
    auto* s = static_cast<MDF_tdst_PositionSpring*>(m->p_Data);
    EXPECT_EQ(s->f_WindFactor, 3.0f);
    // The rest offset is the child's local translation at load time.
    ExpectVecNear(s->st_RestOffset, 0, 0, 1);
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayPass);

    // At its target the spring gets gravity alone.
    MDF_PositionSpring_Apply(m, nullptr);
    // Gravity of 10 over one frame of 0.1 s lowers z from 1 to 0.9, and the local matrix has to
    // follow the global one.
    ExpectVecNear(OBJ_pst_GetGlobalMatrix(o)->st_T, 0, 0, 1.0f - 10.0f * 0.01f);
    ExpectVecNear(OBJ_pst_GetHierarchy(o)->st_LocalMatrix.st_T, 0, 0, 1.0f - 10.0f * 0.01f);
    // Falling further, it stops at the box's floor and never leaves the box.
    for (int i = 0; i < 50; i++)
    {
        // Without damping the fall keeps its speed and gains more each frame, so 50 frames are
        // ample to reach the floor.
        MDF_PositionSpring_Apply(m, nullptr);
        const MATH_tdst_Vector& l = OBJ_pst_GetHierarchy(o)->st_LocalMatrix.st_T;
        EXPECT_GE(l.z, 0.0f);
        EXPECT_LE(l.z, 2.0f);
    }
    EXPECT_EQ(OBJ_pst_GetHierarchy(o)->st_LocalMatrix.st_T.z, 0.0f);

    // A stiff spring pulls back toward its rest offset.
    s->f_Stiffness = 10.0f;
    // Clears the history, so the speed of the long fall does not carry over into the next step.
    MDF_PositionSpring_Reinit(m);
    EXPECT_EQ(s->ul_State, 0u);
    OBJ_pst_GetGlobalMatrix(o)->st_T = {0, 0, 1.5f};
    MDF_PositionSpring_Apply(m, nullptr);
    // Gravity alone would give 1.5 - 0.1 = 1.4; anything lower is the pull toward the rest height
    // of 1.
    EXPECT_LT(OBJ_pst_GetGlobalMatrix(o)->st_T.z, 1.5f - 10.0f * 0.01f);

    // Without a father nothing moves; a frame of no time divides nothing.
    g_PCClock.m_f_FrameSeconds = 0.0f;
    const MATH_tdst_Vector before = OBJ_pst_GetGlobalMatrix(o)->st_T;
    MDF_PositionSpring_Apply(m, nullptr);
    ExpectVecNear(OBJ_pst_GetGlobalMatrix(o)->st_T, before.x, before.y, before.z);
    OBJ_tdst_GameObject* orphan = MakeHost(OBJ_C_IdentityFlag_BaseObject);
    // Made without a block, so it runs on default values, and its object has no hierarchy part to
    // find a father in.
    MDF_tdst_Modifier* lone = MDF_CreateModifier(orphan, 19, nullptr);
    g_PCClock.m_f_FrameSeconds = 0.1f;
    MDF_PositionSpring_Apply(lone, nullptr);
    ExpectVecNear(OBJ_pst_GetGlobalMatrix(orphan)->st_T, 0, 0, 0);
    MDF_DestroyModifier(lone);

    // Mode 0 keeps the defaults.
    OBJ_tdst_GameObject* d = Child({0, 0, 1});
    fix::PositionSpringBlock zero;
    zero.Mode = 0;
    m = LoadOne(d, 19, fix::PositionSpringBlockBytes(zero));
    ASSERT_NE(m, nullptr);
    ExpectVecNear(static_cast<MDF_tdst_PositionSpring*>(m->p_Data)->st_BoxMin, -2, 0, 0);
}

TEST_F(SpringTest, ChainFollowKeepsRestOrCurrentLengths)
{
    struct Case
    {
        float lengthRate;
        bool keepsRest; // else keeps the current length
    };
    // Times the frame of 0.1 s the rates give 0, 1 and 2. The last two must end at the same
    // length, so the step toward the current length stops at 1; an uncapped 2 would stretch the
    // link from 2 past 3 to 4.
    const Case cases[] = {{0.0f, true}, {10.0f, false}, {20.0f, false}};
    for (const Case& k : cases)
    {
        std::vector<OBJ_tdst_GameObject*> links;
        const MATH_tdst_Vector rest[3] = {{0, 0, 0}, {0, 0, -1}, {0, 0, -3}};
        for (const MATH_tdst_Vector& p : rest)
        {
            OBJ_tdst_GameObject* l = Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_HasInitialPos);
            MTX_SetIdentity(OBJ_pst_GetInitialMatrix(l));
            OBJ_pst_GetInitialMatrix(l)->st_T = p;
            links.push_back(l);
        }
        // The head's Z axis runs down the chain.
        MATH_tdst_Matrix* head = OBJ_pst_GetInitialMatrix(links[0]);
        // Y is turned along with Z so that the axes stay right-handed: X (1, 0, 0) cross Y (0, -1,
        // 0) is (0, 0, -1).
        head->st_Y = {0, -1, 0};
        head->st_Z = {0, 0, -1};
        // MTX_SetIdentity marked the matrix as plain identity; the type must say that its axes now
        // carry a rotation.
        head->ul_Type |= MATH_Cul_Rotation;
        OBJ_tdst_GameObject* owner = MakeHost();
        m_group = std::make_unique<TestGroup>(links);
        // The link numbers in the block are places in the owner's group, so the group has to be
        // there before they are resolved.
        owner->pst_Extended->pst_Group = m_group->Get();
        MDF_tdst_Modifier* m = LoadOne(owner, 14, fix::ChainFollowBlock(3, 5.0f, k.lengthRate, -1.0f, {0, 1, 2}));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m_consumed, 8u + 100u);
        MDF_ChainFollow_Reinit(m);
        auto* c = static_cast<MDF_tdst_ChainFollow*>(m->p_Data);
        ASSERT_EQ(c->pst_Head, links[0]);
        // Rest lengths come from the initial positions: from z = -1 to z = -3 is 2.
        EXPECT_FLOAT_EQ(c->af_RestLength[2], 2.0f);
        // The last link was stretched out sideways.
        OBJ_pst_GetGlobalMatrix(links[2])->st_T = {3, 0, -1};
        MDF_ChainFollow_Apply(m, nullptr);
        const MATH_tdst_Vector p1 = OBJ_pst_GetGlobalMatrix(links[1])->st_T;
        const MATH_tdst_Vector p2 = OBJ_pst_GetGlobalMatrix(links[2])->st_T;
        const float l2 =
            std::sqrt((p2.x - p1.x) * (p2.x - p1.x) + (p2.y - p1.y) * (p2.y - p1.y) + (p2.z - p1.z) * (p2.z - p1.z));
        EXPECT_NEAR(l2, k.keepsRest ? 2.0f : 3.0f, 1e-4f) << k.lengthRate;
        // The link swung toward the line of the chain.
        EXPECT_LT(p2.x, 3.0f) << k.lengthRate;
        // The middle link already lies on the head's Z axis at its rest length and must not move.
        ExpectVecNear(p1, 0, 0, -1, 1e-4f);
        // The owner lets go of the group first, because m_group frees it at the end of each round
        // while the owner lives on.
        owner->pst_Extended->pst_Group = nullptr;
        MDF_DestroyModifierList(owner);
        m_group.reset();
    }
}

TEST_F(SpringTest, ChainFollowWithOneOrAMissingLinkDoesNothing)
{
    OBJ_tdst_GameObject* a = Make(OBJ_C_IdentityFlag_BaseObject);
    OBJ_tdst_GameObject* b = Make(OBJ_C_IdentityFlag_BaseObject);
    OBJ_tdst_GameObject* owner = MakeHost();
    m_group = std::make_unique<TestGroup>(std::vector<OBJ_tdst_GameObject*>{a, b});
    owner->pst_Extended->pst_Group = m_group->Get();
    struct Case
    {
        uint32_t count;
        std::vector<uint32_t> indices;
    };
    // One link alone, an index of 7 in a group of two, and no links.
    for (const Case& k : {Case{1, {0}}, Case{2, {0, 7}}, Case{0, {}}})
    {
        MDF_tdst_Modifier* m = LoadOne(owner, 14, fix::ChainFollowBlock(k.count, 1, 1, 0, k.indices));
        ASSERT_NE(m, nullptr);
        MDF_ChainFollow_Reinit(m);
        // A null head marks the chain as unusable, and Apply has to cope with it.
        EXPECT_EQ(static_cast<MDF_tdst_ChainFollow*>(m->p_Data)->pst_Head, nullptr) << k.count;
        MDF_ChainFollow_Apply(m, nullptr);
        // Empties the owner's list, so that the next LoadOne returns the new modifier as its head.
        MDF_DestroyModifierList(owner);
    }
    // A count past the 20 slots is cut to them.
    MDF_tdst_Modifier* m = LoadOne(owner, 14, fix::ChainFollowBlock(25, 1, 1, 0, {}));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(static_cast<MDF_tdst_ChainFollow*>(m->p_Data)->ul_NumLinks, 20u);
    // Goes over the full 20 slots with a group of only two objects, and has to stay within both.
    MDF_ChainFollow_Reinit(m);
    owner->pst_Extended->pst_Group = nullptr;
}

TEST_F(SpringTest, InertialTiltRelaxesTowardItsRestAxis)
{
    OBJ_tdst_GameObject* o = Child({0, 0, 0});
    MDF_tdst_Modifier* m = LoadOne(o, 13, fix::InertialTiltBlock({0.5f, 0.5f, 0.5f}));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m_consumed, 8u + 24u);
    auto* t = static_cast<MDF_tdst_InertialTilt*>(m->p_Data);
    // The father is looked up by Reinit, not by the load, so an Apply before it finds none.
    EXPECT_EQ(t->pst_Father, nullptr);
    MDF_InertialTilt_Apply(m, nullptr); // inactive until Reinit
    MDF_InertialTilt_Reinit(m);
    EXPECT_EQ(t->pst_Father, m_father);
    ExpectVecNear(t->st_RestZ, 0, 0, 1);

    // Tilted and still, the axis goes a twentieth of the way back each frame.
    MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(o);
    const float k = 1.0f / std::sqrt(2.0f);
    // A tilt of 45 degrees in the XZ plane. The father is not turned, so the same axis holds in
    // local space.
    g->st_Z = {k, 0, k};
    m->ul_Flags |= MDF_C_Flag_Paused; // a paused tilt still moves
    MDF_InertialTilt_Apply(m, nullptr);
    const MATH_tdst_Vector& z = OBJ_pst_GetHierarchy(o)->st_LocalMatrix.st_Z;
    // Blends 95 percent of the tilted axis with 5 percent of the rest axis (0, 0, 1): about
    // (0.672, 0, 0.722), which is (0.681, 0, 0.732) at unit length.
    const float zx = 0.95f * k, zz = 0.95f * k + 0.05f;
    const float n = std::sqrt(zx * zx + zz * zz);
    ExpectVecNear(z, zx / n, 0, zz / n);
    const MATH_tdst_Matrix& local = OBJ_pst_GetHierarchy(o)->st_LocalMatrix;
    // X has to be rebuilt square to the new Z, or the matrix would shear the object.
    EXPECT_NEAR(local.st_X.x * z.x + local.st_X.y * z.y + local.st_X.z * z.z, 0.0f, 1e-5f);
}

TEST_F(SpringTest, RewindFlipsTheSpringHistory)
{
    for (bool rewinding : {false, true})
    {
        OBJ_tdst_GameObject* o = Child({0, 0, 1});
        MDF_tdst_Modifier* m = MDF_CreateModifier(o, 19, nullptr);
        auto* s = static_cast<MDF_tdst_PositionSpring*>(m->p_Data);
        // With stiffness, damping and gravity at zero, only the carried-over motion is left to
        // move the object.
        s->f_Stiffness = s->f_Damping = 0.0f;
        s->st_Gravity = {0, 0, 0};
        // Marks the history below as valid; at 0, as after Reinit, it would not be used.
        s->ul_State = 1;
        s->st_LastTarget = {0, 0, 1};
        // The last step went from 1.4 to 1.5. Going on gives 1.6, and the same step backwards
        // gives 1.4.
        s->st_PosBeforeLast = {0, 0, 1.4f};
        s->st_LastPos = {0, 0, 1.5f};
        {
            // The rewind lasts only to the end of the inner block, so it is over before the check
            // and the next round.
            std::unique_ptr<RewindScope> rewind = rewinding ? std::make_unique<RewindScope>() : nullptr;
            MDF_PositionSpring_Apply(m, nullptr);
        }
        // The last move along the spring goes on, backwards while rewinding.
        EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(o)->st_T.z, rewinding ? 1.4f : 1.6f, 1e-5f) << rewinding;
        MDF_DestroyModifier(m);
    }
}
