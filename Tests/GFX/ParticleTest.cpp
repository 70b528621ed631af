// The particle systems stepped frame by frame.
#include "GfxTestSupport.h"
#include "WORstruct.h"

namespace
{
using ParticleTest = GfxTest;

TEST_F(ParticleTest, PuffCloudEmitsUpToItsCapacityAndAgesOut)
{
    ASSERT_EQ(Shown(GFX_C_Puff, 1, Owner()), 1);
    // Capacity 0 ignores emission.
    GFX_SetIntParam(&list, 1, 6103, 0);
    EXPECT_TRUE(Frame().empty());
    GFX_SetIntParam(&list, 1, 6100, 2);
    for (int32_t i = 0; i < 3; i++)
        GFX_SetIntParam(&list, 1, 6103, 0);
    // The same capacity again keeps the puffs.
    GFX_SetIntParam(&list, 1, 6100, 2);
    const MATH_tdst_Vector velocity = {60, 0, 0};
    GFX_SetVectorParam(&list, 1, 6201, &velocity); // later puffs only
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].points.size(), 8u);
    EXPECT_EQ(w[0].triangles[0], 4);
    EXPECT_EQ(w[0].colours[0], 0xFFFFFFFFu); // age 1/60 of 2 s: the start colour
    EXPECT_NEAR(Centre(w[0], 0).x, 0.0f, 1e-5f);
    // A new puff moves one 1/60 s step per frame and slows by the damping.
    GFX_SetIntParam(&list, 1, 6100, 1);
    GFX_SetIntParam(&list, 1, 6103, 0);
    w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NEAR(Centre(w[0], 0).x, 1.0f, 1e-4f);
    w = Frame();
    EXPECT_NEAR(Centre(w[0], 0).x, 1.9f, 1e-4f);
    // Its life is 2 s: gone after 120 steps of 1/60 s.
    int32_t frames = 2;
    while (!Frame().empty() && frames < 200)
        frames++;
    EXPECT_GE(frames, 119);
    EXPECT_LE(frames, 121);
    EXPECT_EQ(Count(), 1);
}

TEST_F(ParticleTest, SparkFountainWithStopWhenFullFinishesAfterItsLastSpark)
{
    auto run = [this](std::vector<MATH_tdst_Vector>* first)
    {
        host::SRand(42);
        EXPECT_EQ(Shown(GFX_C_Sparks, 1, Owner()), 1);
        GFX_SetIntParam(&list, 1, 9100, 3);
        GFX_SetIntParam(&list, 1, 9102, 8 | 0x10);
        GFX_SetFloatParam(&list, 1, 9008, 0.0f);
        GFX_SetFloatParam(&list, 1, 9009, 0.5f);
        GFX_SetFloatParam(&list, 1, 9010, 0.5f);
        GFX_SetFloatParam(&list, 1, 9000, 0.5f);
        g_PCClock.m_f_FrameSeconds = 0.1f;
        std::vector<GfxDraw> w = Frame();
        EXPECT_EQ(w.size(), 1u);
        if (w.empty())
            return 0;
        EXPECT_EQ(w[0].points.size(), 12u);
        *first = w[0].points;
        int32_t frames = 1;
        while (Find(1) && frames < 100)
        {
            w = Frame();
            frames++;
        }
        return frames;
    };
    std::vector<MATH_tdst_Vector> a, b;
    const int32_t frames = run(&a);
    // Life 1-2 s and a fade of 0.5 s: at most 25 frames of 0.1 s, then removed (flag 8).
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 27);
    EXPECT_EQ(Find(1), nullptr);
    // The same seed gives the same sparks.
    run(&b);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++)
        EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(MATH_tdst_Vector)), 0) << i;
}

TEST_F(ParticleTest, StreakListParametersAddressTheLastStreak)
{
    ASSERT_EQ(Shown(GFX_C_Streaks, 1), 1);
    const MATH_tdst_Vector v = {0, 10, 0};
    // Before the first append these do nothing.
    GFX_SetFloatParam(&list, 1, 10000, 1.0f);
    GFX_SetIntParam(&list, 1, 10103, 5);
    GFX_SetVectorParam(&list, 1, 10201, &v);
    EXPECT_TRUE(Frame().empty());
    GFX_SetIntParam(&list, 1, 10100, 2);
    GFX_SetIntParam(&list, 1, 10101, 3);
    for (int32_t i = 0; i < 3; i++) // the third reuses the last
    {
        GFX_SetIntParam(&list, 1, 10102, 0);
        GFX_SetFloatParam(&list, 1, 10000, 0.05f * static_cast<float>(i + 1));
        GFX_SetFloatParam(&list, 1, 10001, 2.0f);
        GFX_SetFloatParam(&list, 1, 10002, 2.0f);
        GFX_SetFloatParam(&list, 1, 10003, 1.0f);
        GFX_SetIntParam(&list, 1, 10103, -1);
        GFX_SetVectorParam(&list, 1, 10201, &v);
    }
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].triangles[0], 2);
    EXPECT_EQ(w[0].subMaterials[0], 3);
    EXPECT_EQ(w[0].drawMask & 0x800, 0x800u);
    // Moving along y with length 2: the triangle's second edge is L = (0, -2, 0).
    EXPECT_NEAR(w[0].points[1].y - w[0].points[0].y, -2.0f, 1e-5f);
    EXPECT_NEAR(w[0].points[2].y - w[0].points[0].y, -2.0f, 1e-5f);
    for (int32_t i = 0; i < 3; i++)
        Frame();
    // The first (0.05 s) has gone; the second (0.15 s) stays until its age passes.
    w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].triangles[0], 1);
    for (int32_t i = 0; i < 8; i++)
        Frame();
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(Count(), 1);
}

TEST_F(ParticleTest, EmitterWithBudgetThreeFinishesWhenAllHaveFaded)
{
    ASSERT_EQ(Shown(GFX_C_Emitter, 1, Owner()), 1);
    GFX_SetIntParam(&list, 1, 13100, 5);
    GFX_SetIntParam(&list, 1, 13106, 3);
    GFX_SetIntParam(&list, 1, 13103, -1);
    GFX_SetFloatParam(&list, 1, 13005, 0.5f);
    GFX_SetFloatParam(&list, 1, 13006, 0.5f);
    GFX_SetFloatParam(&list, 1, 13003, 0.03f);
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].points.size(), 12u);
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 13106), 0);
    int32_t frames = 1;
    while (Find(1) && frames < 20)
    {
        Frame();
        frames++;
    }
    // Alive for 0.03 s of age: drawn two more frames, then none is coloured and the effect is removed.
    EXPECT_EQ(Find(1), nullptr);
    EXPECT_LE(frames, 5);
}

TEST_F(ParticleTest, EmitterParticleBouncesOffTheFloor)
{
    ASSERT_EQ(Shown(GFX_C_Emitter, 1, Owner()), 1);
    g_PCClock.m_f_FrameSeconds = 0.02f;
    GFX_SetIntParam(&list, 1, 13100, 1);
    GFX_SetIntParam(&list, 1, 13106, 1);
    GFX_SetIntParam(&list, 1, 13103, -1);
    GFX_SetIntParam(&list, 1, 13104, -1);
    GFX_SetFloatParam(&list, 1, 13003, 100.0f);
    GFX_SetFloatParam(&list, 1, 13005, 1.0f);
    GFX_SetFloatParam(&list, 1, 13006, 1.0f);
    GFX_SetFloatParam(&list, 1, 13007, -10.0f);
    GFX_SetFloatParam(&list, 1, 13011, -5.0f);
    std::vector<float> z;
    for (int32_t i = 0; i < 80; i++)
    {
        std::vector<GfxDraw> w = Frame();
        ASSERT_EQ(w.size(), 1u);
        z.push_back(Centre(w[0], 0).z);
    }
    size_t hit = 0;
    while (hit < z.size() && z[hit] != -5.0f)
        hit++;
    ASSERT_LT(hit + 1, z.size());
    const float dropBefore = z[hit - 1] - z[hit - 2];
    const float riseAfter = z[hit + 1] - z[hit];
    // Falling about 10 units a second: back up at a tenth of that, less a step of the acceleration.
    EXPECT_GT(riseAfter, 0.0f);
    EXPECT_LT(riseAfter, -dropBefore * 0.11f);
}

TEST_F(ParticleTest, ExplosionMakesFourEmittersInTheCurrentWorld)
{
    auto* world = Block<WOR_tdst_World>();
    WOR_tdst_World* saved = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = world;
    auto* material = Block<GOBJ_tdst_Object>();
    const MATH_tdst_Vector at = {1, 2, 3};
    GFX_CreateExplosion(2.0f, 1.0f, &at, Owner(), material);
    WOR_gpst_CurrentWorld = saved;
    GFX_tdst_List* dyn = &world->pst_GfxDynamicList;
    std::vector<int32_t> budgets, materials;
    std::vector<float> floors;
    for (GFX_tdst_Effect* e = *dyn; e; e = e->pst_Next)
    {
        EXPECT_EQ(e->c_Type, GFX_C_Emitter);
        EXPECT_EQ(e->uw_Flags, 8 | 4 | 1);
        EXPECT_EQ(e->pst_Material.Get(), material);
        budgets.insert(budgets.begin(), GFX_GetIntParam(dyn, e->uw_Id, 13106));
        materials.insert(materials.begin(), GFX_GetIntParam(dyn, e->uw_Id, 13101));
        floors.insert(floors.begin(), GFX_GetFloatParam(dyn, e->uw_Id, 13011));
        EXPECT_FLOAT_EQ(GFX_GetVectorParam(dyn, e->uw_Id, 13200)->z, 3.1f);
    }
    EXPECT_EQ(budgets, (std::vector<int32_t>{10, 80, 30, 50}));
    EXPECT_EQ(materials, (std::vector<int32_t>{1, 2, 1, 0}));
    EXPECT_EQ(floors, (std::vector<float>{3.0f, 3.0f - 0.4f, -1e11f, -1e11f}));
    // Growth of the flash scales with a / b; speed of the sparks too.
    EXPECT_FLOAT_EQ(GFX_GetFloatParam(dyn, (*dyn)->uw_Id + 0, 13009), 0.4f); // embers: 0.2 g
    GFX_ClearList(dyn, 0);
}

TEST_F(ParticleTest, DebrisSpraySimulatesWhileItsOwnerIsHidden)
{
    OBJ_tdst_GameObject* owner = Owner({0, 0, 0}, 0);
    ASSERT_EQ(Shown(GFX_C_Debris, 1, owner), 1);
    GFX_SetIntParam(&list, 1, 22100, 4);
    GFX_SetFloatParam(&list, 1, 22000, 0.5f);
    GFX_SetFloatParam(&list, 1, 22001, 0.5f);
    GFX_SetFloatParam(&list, 1, 22003, 1.0f);
    GFX_SetFloatParam(&list, 1, 22005, 10.0f);
    const MATH_tdst_Vector v = {6, 0, 0};
    GFX_SetVectorParam(&list, 1, 22201, &v);
    GFX_SetVectorParam(&list, 1, 22202, &v);
    for (int32_t i = 0; i < 10; i++)
        EXPECT_TRUE(Frame().empty());
    owner->uc_DisplayLevel = 1;
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    // Emitted in the first frame; 10 frames of 1/60 s at 6 units a second.
    EXPECT_EQ(w[0].points.size(), 4u);
    EXPECT_NEAR(Centre(w[0], 0).x, 1.0f, 1e-4f);
    for (uint32_t c : w[0].colours)
        EXPECT_EQ(c, 0xFFFFFFFFu);
    // Nothing moves while the engine loop does not run.
    ENG_gi_LoopRunning = 0;
    const float x = Centre(Frame()[0], 0).x;
    EXPECT_EQ(Centre(Frame()[0], 0).x, x);
}
} // namespace
