// Verlet chain: its block, binding through the group, the step, the floor,
// the impulses and the turn of the links.
#include <cmath>
#include <memory>

#include "DeformerClothWriter.h"
#include "MDFverlet.h"
#include "Math/MATHmatrix.h"
#include "MdfGroupSupport.h"
#include "MdfTestSupport.h"
#include "OBJstruct.h"
#include "PCClock.h"

namespace
{
class VerletTest : public ModifierTest
{
protected:
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = 0.0f;
        // Objects let go of the group as they are removed: it goes after them.
        ModifierTest::TearDown();
        m_group.reset();
    }

    // An owner at the origin whose group holds n links hanging down the z
    // axis, one unit apart, and its chain read from the block.
    MDF_tdst_Modifier* Chain(fix::VerletChainBlock block, uint32_t members)
    {
        m_owner = MakeHost(OBJ_C_IdentityFlag_BaseObject);
        m_links.clear();
        for (uint32_t i = 0; i < members; i++)
        {
            OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_BaseObject);
            OBJ_pst_GetGlobalMatrix(o)->st_T = {0, 0, -1.0f - static_cast<float>(i)};
            m_links.push_back(o);
        }
        m_group = std::make_unique<TestGroup>(m_links);
        m_owner->pst_Extended->pst_Group = m_group->Get();
        Load(m_owner, fix::ModifierList({{10, 0, fix::VerletChainBlockBytes(block)}}));
        MDF_tdst_Modifier* m = m_owner->pst_Extended->pst_Modifiers;
        if (m)
            MDF_VerletChain_Reinit(m);
        return m;
    }
    static MDF_tdst_VerletChain* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_VerletChain*>(m->p_Data); }
    MATH_tdst_Vector& Pos(size_t i) { return OBJ_pst_GetGlobalMatrix(m_links[i])->st_T; }

    OBJ_tdst_GameObject* m_owner = nullptr;
    std::unique_ptr<TestGroup> m_group;
    std::vector<OBJ_tdst_GameObject*> m_links;
};
} // namespace

TEST_F(VerletTest, BlockVersionsAndTheFiftyCut)
{
    fix::VerletChainBlock b;
    b.Version = 1;
    b.Gravity = {7, 7, -3};
    b.NumObjects = 60;
    b.FloorZ = -2;
    b.MemberIndex = {4, 3};
    MDF_tdst_Modifier* m = Chain(b, 2);
    ASSERT_NE(m, nullptr);
    MDF_tdst_VerletChain* c = Data(m);
    EXPECT_EQ(c->st_Gravity.x, 0.0f);
    EXPECT_EQ(c->st_Gravity.z, -3.0f);
    EXPECT_EQ(c->ul_NumObjects, 50u);
    EXPECT_EQ(c->f_FloorZ, -2.0f);
    EXPECT_EQ(c->al_MemberIndex[0], 4);
    EXPECT_EQ(c->al_MemberIndex[49], 49);
    // Members 4 and 3 are not in a group of two: the chain is empty.
    EXPECT_EQ(c->apst_Objects[0], nullptr);
    EXPECT_EQ(m_consumed, 8u + 4u * (2 + 1 + 1 + 4 + 3 + 50));
    EXPECT_EQ(m->ul_Flags & MDF_C_Flag_DisplayPass, MDF_C_Flag_DisplayPass);
    MDF_VerletChain_Apply(m, nullptr);

    // A cut block is refused.
    OBJ_tdst_GameObject* o = MakeHost();
    std::vector<uint8_t> cut = fix::VerletChainBlockBytes(b);
    cut.resize(cut.size() - 8);
    Load(o, fix::ModifierList({{10, 0, cut}}));
    EXPECT_EQ(o->pst_Extended->pst_Modifiers.Get(), nullptr);
}

TEST_F(VerletTest, LinksKeepTheirLengthBelowTheAnchor)
{
    fix::VerletChainBlock b;
    b.NumObjects = 3;
    b.SegmentLength = 1.0f;
    b.Gravity = {0, 0, -10};
    MDF_tdst_Modifier* m = Chain(b, 3);
    ASSERT_NE(m, nullptr);
    g_PCClock.m_f_FrameSeconds = 1.0f / 30.0f;
    // Swing sideways: every link is pushed along x for a few steps.
    Pos(2).x = 1.5f;
    for (int step = 0; step < 200; step++)
        MDF_VerletChain_Apply(m, nullptr);
    EXPECT_NEAR(std::sqrt(Pos(0).x * Pos(0).x + Pos(0).y * Pos(0).y + Pos(0).z * Pos(0).z), 1.0f, 0.02f);
    // Hanging still at the end: straight down the z axis.
    EXPECT_LT(Pos(2).z, -2.5f);
    // Z turns along the chain, from the predecessor to the link.
    const MATH_tdst_Matrix* m1 = OBJ_pst_GetGlobalMatrix(m_links[1]);
    EXPECT_NEAR(m1->st_Z.z, -1.0f, 0.05f);
    EXPECT_NEAR(m1->st_X.x * m1->st_X.x + m1->st_X.y * m1->st_X.y + m1->st_X.z * m1->st_X.z, 1.0f, 1e-3f);

    // The Y mode turns Y up the chain.
    Data(m)->ul_Flags |= MDF_C_Verlet_YAlongChain;
    MDF_VerletChain_Apply(m, nullptr);
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(m_links[1])->st_Y.z, 1.0f, 0.05f);
}

TEST_F(VerletTest, FloorLiftsAndTheOwnersMovePushesTheLinks)
{
    struct Case
    {
        float floorZ;
        MATH_tdst_Vector ownerOld;
        bool lifted, pushed;
    };
    // A link off the axis at its rest length stays put, unless the floor
    // lifts it or the owner's move is taken off it.
    const Case cases[] = {
        {-100.0f, {0, 0, 0}, false, false},
        {-0.5f, {0, 0, 0}, true, false},
        {-100.0f, {-3, 0, 0}, false, true},
    };
    for (const Case& k : cases)
    {
        fix::VerletChainBlock b;
        b.NumObjects = 1;
        b.FloorZ = k.floorZ;
        b.Gravity = {0, 0, 0};
        b.SegmentLength = std::sqrt(2.0f);
        MDF_tdst_Modifier* m = Chain(b, 1);
        ASSERT_NE(m, nullptr);
        Pos(0) = {1, 0, -1};
        Data(m)->st_OwnerOldPos = k.ownerOld;
        MDF_VerletChain_Apply(m, nullptr);
        // A pushed link swings up as well.
        if (!k.pushed)
        {
            EXPECT_EQ(Pos(0).z > -0.9f, k.lifted) << k.floorZ;
        }
        EXPECT_EQ(Pos(0).x < 0.0f, k.pushed) << k.ownerOld.x;
        EXPECT_NEAR(std::sqrt(Pos(0).x * Pos(0).x + Pos(0).y * Pos(0).y + Pos(0).z * Pos(0).z), std::sqrt(2.0f), 1e-4f);
        EXPECT_EQ(Data(m)->st_OwnerOldPos.x, 0.0f);
        MDF_DestroyModifierList(m_owner);
        m_owner->pst_Extended->pst_Group = nullptr;
        m_group.reset();
        m_links.clear();
    }
}

TEST_F(VerletTest, ImpulseChangesSpeedByItsValueWhateverTheFrameTime)
{
    for (float dt : {1.0f / 60.0f, 0.1f, 0.0f})
    {
        fix::VerletChainBlock b;
        b.NumObjects = 1;
        b.Gravity = {0, 0, 0};
        b.SegmentLength = 1.0f;
        MDF_tdst_Modifier* m = Chain(b, 1);
        ASSERT_NE(m, nullptr);
        g_PCClock.m_f_FrameSeconds = dt;
        const float step = dt != 0.0f ? dt : 0.016666668f;
        MDF_VerletChain_Apply(m, nullptr);
        const MATH_tdst_Vector v{0, 2.0f, 0};
        MDF_VerletChain_AddImpulse(Data(m), m_links[0], &v);
        MDF_VerletChain_AddImpulse(Data(m), m_owner, &v); // not a link: nothing
        const float y0 = Pos(0).y;
        MDF_VerletChain_Apply(m, nullptr);
        // The link at speed 2 moves 2 dt sideways, before the length pulls it round.
        EXPECT_NEAR((Pos(0).y - y0) / step, 2.0f, 0.2f) << dt;
        EXPECT_TRUE(std::isfinite(Pos(0).y));

        MDF_VerletChain_AddWeight(Data(m), m_links[0], 3.0f);
        EXPECT_EQ(Data(m)->ast_Weight[0].z, -3.0f);
        MDF_VerletChain_ClearWeights(Data(m));
        EXPECT_EQ(Data(m)->ast_Weight[0].z, 0.0f);
        MDF_DestroyModifierList(m_owner);
        m_owner->pst_Extended->pst_Group = nullptr;
        m_group.reset();
        m_owner->pst_Extended->pst_Group = nullptr;
        m_links.clear();
    }
}

TEST_F(VerletTest, CopyTakesTheNewOwner)
{
    fix::VerletChainBlock b;
    b.NumObjects = 2;
    MDF_tdst_Modifier* m = Chain(b, 2);
    ASSERT_NE(m, nullptr);
    OBJ_tdst_GameObject* copy = MakeHost(OBJ_C_IdentityFlag_BaseObject);
    OBJ_pst_GetGlobalMatrix(copy)->st_T = {4, 5, 6};
    MDF_CopyModifierList(copy, m_owner);
    MDF_tdst_VerletChain* c = Data(copy->pst_Extended->pst_Modifiers);
    EXPECT_EQ(c->pst_Owner, copy);
    EXPECT_EQ(c->pst_Anchor, copy);
    EXPECT_EQ(c->st_OwnerOldPos.y, 5.0f);
    EXPECT_EQ(c->ul_NumObjects, 2u);
}

TEST_F(VerletTest, RewindFollowsTheReplayAndKeepsItsPositionsAfter)
{
    fix::VerletChainBlock b;
    b.NumObjects = 2;
    MDF_tdst_Modifier* m = Chain(b, 2);
    ASSERT_NE(m, nullptr);
    g_PCClock.m_f_FrameSeconds = 1.0f / 30.0f;
    Pos(1) = {0.5f, 0, -2};
    {
        RewindScope rewind;
        MDF_VerletChain_Apply(m, nullptr);
        // The replay moves the links; the chain only keeps up with them.
        EXPECT_EQ(Data(m)->b_WasRewinding, 1u);
        EXPECT_EQ(Pos(1).x, 0.5f);
        EXPECT_EQ(Data(m)->ast_OldPos[1].x, 0.5f);
    }
    // The first step after: taken, then the replayed positions come back and
    // the step's result becomes the previous one.
    MDF_VerletChain_Apply(m, nullptr);
    EXPECT_EQ(Data(m)->b_WasRewinding, 0u);
    EXPECT_EQ(Pos(1).x, 0.5f);
    EXPECT_NE(Data(m)->ast_OldPos[1].x, 0.5f);
}
