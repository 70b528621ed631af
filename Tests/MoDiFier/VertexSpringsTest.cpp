// Vertex springs: the block, the sagging row, contacts and the points that
// follow the nodes.
#include <cmath>

#include "DeformerClothWriter.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "MDFvsprings.h"
#include "MdfDisplaySupport.h"
#include "MdfVecExpect.h"
#include "OBJstruct.h"
#include "SoundDoubles.h"

namespace
{
class VertexSpringsTest : public WorkBufferTest
{
protected:
    void SetUp() override
    {
        WorkBufferTest::SetUp();
        m_geometry = GEO_Create(3, 0, 0, 0);
        for (int i = 0; i < 3; i++)
            m_geometry->dst_Point[i] = {0, static_cast<float>(i), 0};
    }
    void TearDown() override
    {
        GOBJ_Release(&m_geometry->st_Header);
        WorkBufferTest::TearDown();
    }
    // Five nodes one apart along Y; the mesh points bound to node 2, to the
    // last node and past the row.
    static fix::VertexSpringsBlock Bridge()
    {
        fix::VertexSpringsBlock b;
        b.RestPos = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}};
        b.VertexBindings = {{2, 0.0f}, {4, 0.5f}, {200, 0.5f}};
        return b;
    }
    MDF_tdst_Modifier* LoadOne(const fix::VertexSpringsBlock& b)
    {
        m_owner = MakeHost();
        Load(m_owner, fix::ModifierList({{29, 0, fix::VertexSpringsBlockBytes(b)}}));
        MDF_tdst_Modifier* m = m_owner->pst_Extended->pst_Modifiers;
        if (m)
            MDF_VertexSprings_Reinit(m);
        return m;
    }
    void Draw(MDF_tdst_Modifier* m)
    {
        m_display->ul_PassFlags &= ~DISP_C_Pass_Skinned;
        m_display->pst_CurrentPoints = m_geometry->dst_Point;
        MDF_VertexSprings_Apply(m, m_geometry);
    }
    static MDF_tdst_VertexSprings* Data(MDF_tdst_Modifier* m)
    {
        return static_cast<MDF_tdst_VertexSprings*>(m->p_Data);
    }

    GEO_tdst_Object* m_geometry = nullptr;
    OBJ_tdst_GameObject* m_owner = nullptr;
};
} // namespace

TEST_F(VertexSpringsTest, BlockAndDefaults)
{
    fix::VertexSpringsBlock empty;
    empty.Empty = 1;
    MDF_tdst_Modifier* m = LoadOne(empty);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m_consumed, 8u + 4u);
    EXPECT_EQ(Data(m)->ul_NumNodes, 0u);
    EXPECT_EQ(Data(m)->f_ContactForce, 60.0f);
    EXPECT_EQ(m->ul_Flags, 0u);
    Draw(m);

    m = LoadOne(Bridge());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m_consumed, 8u + 36u + 60u + 4u + 4u + 15u + 4u);
    EXPECT_EQ(Data(m)->ul_NumNodes, 5u);
    EXPECT_EQ(Data(m)->dst_VertexBinding[2].uc_Node, 200);
    EXPECT_EQ(m_owner->pst_Extended->uw_FlagsA & 0x4, 0x4);
    // Counts past the block refuse it.
    std::vector<uint8_t> cut = fix::VertexSpringsBlockBytes(Bridge());
    cut.resize(cut.size() - 3);
    OBJ_tdst_GameObject* o = MakeHost();
    Load(o, fix::ModifierRecords({{29, 0, cut}}), 0);
    EXPECT_EQ(o->pst_Extended->pst_Modifiers.Get(), nullptr);
}

TEST_F(VertexSpringsTest, RowSagsAndTheMeshFollowsWithinTheRow)
{
    MDF_tdst_Modifier* m = LoadOne(Bridge());
    ASSERT_NE(m, nullptr);
    MDF_tdst_VertexSprings* s = Data(m);
    Draw(m);
    // The base force pulls the inner nodes down; the ends stay.
    EXPECT_LT(s->dst_Pos[2].z, 0.0f);
    EXPECT_EQ(s->dst_Pos[0].z, 0.0f);
    EXPECT_EQ(s->dst_Pos[4].z, 0.0f);
    // The mesh moves in the work copy by node 2's displacement, Y dropped;
    // the last node's binding and one past the row read no further.
    ExpectVecNear(Work()[0], 0, 0, s->dst_Disp[2].z);
    EXPECT_EQ(s->dst_Disp[2].y, 0.0f);
    ExpectVecNear(Work()[1], 0, 1, 0);
    ExpectVecNear(Work()[2], 0, 2, 0);
    ExpectVecNear(m_geometry->dst_Point[0], 0, 0, 0);
    for (int i = 0; i < 60; i++)
        Draw(m);
    // At rest length 1 the row cannot stretch: the sag stays small.
    for (uint32_t i = 0; i + 1 < s->ul_NumNodes; i++)
    {
        const MATH_tdst_Vector& a = s->dst_Pos[i];
        const MATH_tdst_Vector& b = s->dst_Pos[i + 1];
        EXPECT_LT(std::sqrt((b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z)), 1.2f);
    }
}

TEST_F(VertexSpringsTest, ContactsPressTheirNodesAndASixthIsIgnored)
{
    MDF_tdst_Modifier* m = LoadOne(Bridge());
    ASSERT_NE(m, nullptr);
    MDF_tdst_VertexSprings* s = Data(m);
    std::vector<OBJ_tdst_GameObject*> riders;
    const float at[6] = {2.0f, 1.5f, 9.0f, 3.0f, 3.0f, 1.0f};
    for (float y : at)
    {
        OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_BaseObject);
        OBJ_pst_GetGlobalMatrix(o)->st_T = {0, y, 0};
        riders.push_back(o);
        MDF_VertexSprings_AddContact(s, o);
    }
    MDF_VertexSprings_AddContact(s, riders[0]);
    EXPECT_EQ(s->ul_NumContacts, 5u);
    // Exactly on a node: that node with weight 0 on the next; the ends and
    // beyond are off the row.
    struct Case
    {
        float y;
        uint32_t k;
        float t;
    };
    for (const Case& c :
         {Case{2.0f, 2, 0.0f}, Case{1.5f, 1, 0.5f}, Case{0.0f, 5, 0.0f}, Case{4.0f, 5, 0.0f}, Case{3.75f, 3, 0.75f}})
    {
        const MATH_tdst_Vector p{0, c.y, 0};
        uint32_t k;
        float t;
        MDF_VertexSprings_FindSegment(s, &p, &k, &t);
        EXPECT_EQ(k, c.k) << c.y;
        EXPECT_FLOAT_EQ(t, c.t) << c.y;
    }
    g_sound.text.clear();
    Draw(m);
    // Each new contact on the row starts the step sound on the owner once.
    const std::string step = "play1/2/" + std::to_string(MDF_C_VertexSprings_StepSound) + "/0 ";
    EXPECT_EQ(g_sound.text, step + step + step + step);
    // Node 2 alone, half on 1 and 2, node 3 twice; 9.0 is off the row and
    // the sixth never came in. The nodes have moved a little since rest.
    EXPECT_NEAR(s->dst_Force[1].z, -30.0f, 0.1f);
    EXPECT_NEAR(s->dst_Force[2].z, -60.0f - 30.0f, 0.1f);
    EXPECT_NEAR(s->dst_Force[3].z, -120.0f, 0.1f);
    EXPECT_EQ(s->dst_Force[4].z, 0.0f);
    EXPECT_EQ(s->ul_NumContacts, 0u);
    EXPECT_EQ(s->ul_NumOldContacts, 5u);
    // The rider on node 2 moved with the node, across the row only.
    EXPECT_LT(OBJ_pst_GetGlobalMatrix(riders[0])->st_T.z, 0.0f);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(riders[0])->st_T.y, 2.0f);
    // Still standing the next frame: no new sound. The step uses the
    // contact forces, then clears them.
    g_sound.text.clear();
    MDF_VertexSprings_AddContact(s, riders[0]);
    Draw(m);
    EXPECT_EQ(g_sound.text, "");
    EXPECT_LT(s->dst_Force[2].z, -59.0f);
    Draw(m);
    EXPECT_EQ(s->dst_Force[2].z, 0.0f);
    // Back after a frame away: a new landing.
    MDF_VertexSprings_AddContact(s, riders[0]);
    Draw(m);
    EXPECT_EQ(g_sound.text, step);
}

TEST_F(VertexSpringsTest, FirstApplyAfterARewindExchangesPositions)
{
    MDF_tdst_Modifier* m = LoadOne(Bridge());
    ASSERT_NE(m, nullptr);
    MDF_tdst_VertexSprings* s = Data(m);
    Draw(m);
    Draw(m);
    s->ul_Flags |= MDF_C_VertexSprings_Rewound;
    Draw(m);
    // The step ran, then the new position went back to old and old forward.
    EXPECT_EQ(s->ul_Flags & MDF_C_VertexSprings_Rewound, 0u);
    EXPECT_GT(s->dst_Pos[2].z, s->dst_OldPos[2].z);

    OBJ_tdst_GameObject* copy = MakeHost();
    MDF_CopyModifierList(copy, m_owner);
    MDF_tdst_VertexSprings* c = MDF_GetVertexSpringsData(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->dst_Pos, s->dst_Pos);
    EXPECT_NE(c->dst_VertexBinding, s->dst_VertexBinding);
    MDF_DestroyModifierList(m_owner);
    EXPECT_EQ(c->dst_RestPos[4].y, 4.0f);
    EXPECT_EQ(MDF_GetVertexSpringsData(Make(OBJ_C_IdentityFlag_BaseObject)), nullptr);
}

TEST_F(VertexSpringsTest, WhileRewindingTheNodesOnlyFollow)
{
    MDF_tdst_Modifier* m = LoadOne(Bridge());
    ASSERT_NE(m, nullptr);
    MDF_tdst_VertexSprings* s = Data(m);
    s->dst_Pos[2] = {0, 2, -0.5f};
    {
        RewindScope rewind;
        Draw(m);
    }
    // No step: the replayed place stays, the speed is zero, and the next
    // apply knows a rewind took place.
    ExpectVecNear(s->dst_Pos[2], 0, 2, -0.5f);
    ExpectVecNear(s->dst_OldPos[2], 0, 2, -0.5f);
    EXPECT_EQ(s->ul_Flags & MDF_C_VertexSprings_Rewound, MDF_C_VertexSprings_Rewound);
    ExpectVecNear(Work()[0], 0, 0, -0.5f);
}
