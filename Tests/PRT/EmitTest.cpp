// Emission: counts per frame, budgets and bursts, every emitter shape and
// velocity mode.
#include <cmath>

#include "PrtTestSupport.h"

namespace
{
class EmitTest : public PrtTest
{
protected:
    // One still generator: no gravity, no update, life long enough.
    fix::ParticleGenerator Still()
    {
        fix::ParticleGenerator s;
        s.gravity[2] = 0.0f;
        s.ranges[8] = s.ranges[9] = 100.0f;
        s.perSet = 200;
        return s;
    }
    static const PRT_tdst_Set& Set0(OBJ_tdst_GameObject* o) { return Instance(o)->dst_Sets[0]; }
};

TEST_F(EmitTest, RateTenWithFramesOfAHalfTenthEmitsEverySecondFrame)
{
    PRT_tdst_Generator* g = Load(Still(), 23);
    OBJ_tdst_GameObject* o = Show(g);
    std::vector<int32_t> live;
    for (int32_t f = 0; f < 6; f++)
    {
        Frame(o, 0.05f);
        live.push_back(Set0(o).uw_NbLive);
    }
    EXPECT_EQ(live, (std::vector<int32_t>{0, 1, 1, 2, 2, 3}));
    // A burst replaces the rate's count and is cut to the set's room.
    PRT_Emit(o, g, Instance(o), 0.0f, 500, 0);
    EXPECT_EQ(Set0(o).uw_NbLive, 200);
    // Rate 0 and no burst emits nothing.
    g->f_Rate = 0.0f;
    PRT_Emit(o, g, Instance(o), 10.0f, 0, 0);
    EXPECT_EQ(Set0(o).uw_NbLive, 200);
}

TEST_F(EmitTest, BudgetedSetsEmitTheirBudgetOnlyAndOneShotSwitchesOff)
{
    fix::ParticleGenerator s = Still();
    s.perSet = 4;
    s.flags = 0x40 | PRT_C_BudgetedSets;
    s.flags2 = PRT_C2_OneShot;
    s.ranges[8] = s.ranges[9] = 0.1f; // short life, no fade
    s.ranges[10] = s.ranges[11] = 0.0f;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = Show(g);
    PRT_Emit(o, g, Instance(o), 0.3f, 0, 0); // rate 10: 3 of 4
    EXPECT_EQ(Set0(o).uw_NbLive, 3);
    EXPECT_EQ(Set0(o).ul_Budget, 1u);
    PRT_Emit(o, g, Instance(o), 0.5f, 0, 0);
    EXPECT_EQ(Set0(o).uw_NbLive, 4);
    EXPECT_EQ(Set0(o).ul_Budget, 0u);
    // Their 0.1 s of main phase end, then the empty fade phase: the set gives
    // its blocks back and the one-shot generator stops.
    PRT_Update(o, g, Instance(o), 0.2f, 0);
    EXPECT_EQ(Set0(o).uw_NbLive, 4);
    PRT_Update(o, g, Instance(o), 0.02f, 0);
    EXPECT_EQ(Set0(o).uw_NbLive, 0);
    EXPECT_EQ(Set0(o).dst_Particles.Get(), nullptr);
    EXPECT_EQ(g->ul_Flags & PRT_C_On, 0u);
    EXPECT_EQ(Set0(o).ul_Budget, 4u);
    // Switched off: the next draw marks the object idle.
    Frame(o, 0.1f);
    EXPECT_NE(o->uc_ControlFlags & OBJ_C_ControlFlag_GeneratorIdle, 0);
}

TEST_F(EmitTest, EveryShapePlacesItsParticlesOnItsShape)
{
    // Sizes 2 (S1), 3 (S2), 4 (S3); the emitter matrix is the object's, at T.
    const MATH_tdst_Vector T = {10, 20, 30};
    struct Case
    {
        uint8_t shape;
        // True when a particle position relative to T fits the shape.
        bool (*fits)(float x, float y, float z);
    };
    const Case cases[] = {
        {0, [](float x, float y, float z) { return x == 0 && y == 0 && z == 0; }},
        {1, [](float x, float y, float z) { return std::fabs(x) <= 2 && y == 0 && std::fabs(z) <= 3; }},
        {2, [](float x, float y, float z) { return std::hypot(x, z) <= 2.001f && y == 0; }},
        {3, [](float x, float y, float z) { return std::hypot(x, z) <= 2.001f && y <= 0 && y >= -3; }},
        {4, [](float x, float y, float z) { return std::sqrt(x * x + y * y + z * z) <= 2.01f; }},
        {5, [](float x, float y, float z) { return std::fabs(x) <= 2 && std::fabs(z) <= 3 && y <= 0 && y >= -4; }},
        // Shape 7 has no place of its own: the emitter's position.
        {7, [](float x, float y, float z) { return x == 0 && y == 0 && z == 0; }},
        {8, [](float x, float y, float z) { return std::fabs(std::hypot(x, z) - 2) < 0.01f && y == 0; }},
        {9, [](float x, float y, float z) { return std::fabs(std::hypot(x, z) - 2) < 0.01f && y <= 0 && y >= -3; }},
        {10, [](float x, float y, float z) { return std::sqrt(x * x + y * y + z * z) <= 2.01f && z >= -1e-4f; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.shape));
        fix::ParticleGenerator s = Still();
        s.shape = c.shape;
        s.shapeSize[0] = 2;
        s.shapeSize[1] = 3;
        s.shapeSize[2] = 4;
        PRT_tdst_Generator* g = Load(s, 23);
        OBJ_tdst_GameObject* o = Show(g, T);
        PRT_Emit(o, g, Instance(o), 0.0f, 100, 0);
        const PRT_tdst_Set& set = Set0(o);
        ASSERT_EQ(set.uw_NbLive, 100);
        float spread = 0.0f;
        for (int32_t i = 0; i < 100; i++)
        {
            const MATH_tdst_Vector& p = set.dst_Particles[i].st_Pos;
            const float x = p.x - T.x, y = p.y - T.y, z = p.z - T.z;
            EXPECT_TRUE(c.fits(x, y, z)) << x << " " << y << " " << z;
            spread += std::fabs(x) + std::fabs(y) + std::fabs(z);
        }
        if (c.shape != 0 && c.shape != 7)
        {
            EXPECT_GT(spread, 1.0f);
        }
        PRT_RemoveSet(Instance(o), 1);
    }
}

TEST_F(EmitTest, OffsetMovesAlongMinusYAndShapeSixUsesTheEmitterGeometry)
{
    fix::ParticleGenerator s = Still();
    s.offset = 2.0f;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = Show(g, {0, 0, 0});
    PRT_Emit(o, g, Instance(o), 0.0f, 1, 0);
    EXPECT_FLOAT_EQ(Set0(o).dst_Particles[0].st_Pos.y, -2.0f);

    // A triangle emitter 5 units up.
    GEO_tdst_Object* geo = GEO_Create(3, 0, 1, 0);
    geo->dst_Point[0] = {0, 0, 0};
    geo->dst_Point[1] = {1, 0, 0};
    geo->dst_Point[2] = {0, 1, 0};
    geo->dst_Element[0].l_NbTriangles = 1;
    GEO_AllocTriangles(&geo->dst_Element[0]);
    geo->dst_Element[0].dst_Triangles[0].auw_Index[1] = 1;
    geo->dst_Element[0].dst_Triangles[0].auw_Index[2] = 2;
    OBJ_tdst_GameObject* e = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    m_objects.push_back(e);
    OBJ_pst_GetVisual(e)->pst_Object = GOBJ_AddRef(&geo->st_Header);
    OBJ_pst_GetGlobalMatrix(e)->st_T = {0, 0, 5};
    OBJ_pst_GetGlobalMatrix(e)->ul_Type |= MATH_Cul_Translation;
    s.offset = 0.0f;
    s.shape = 6;
    for (uint32_t flags : {0x40u, 0x40u | PRT_C_OnTriangles})
    {
        SCOPED_TRACE(flags);
        s.flags = flags;
        PRT_tdst_Generator* sg = Load(s, 23);
        sg->pst_Emitter = e;
        OBJ_tdst_GameObject* so = Show(sg);
        PRT_Emit(so, sg, Instance(so), 0.0f, 20, 0);
        for (int32_t i = 0; i < 20; i++)
        {
            const PRT_tdst_Particle& p = Set0(so).dst_Particles[i];
            EXPECT_FLOAT_EQ(p.st_Pos.z, 5.0f);
            EXPECT_GE(p.st_Pos.x, 0.0f);
            EXPECT_GE(p.st_Pos.y, 0.0f);
            EXPECT_LE(p.st_Pos.x + p.st_Pos.y, 1.0001f);
            if (flags & PRT_C_OnTriangles)
            {
                EXPECT_NE(p.ul_Flags & PRT_C_OnTriangle, 0u);
                EXPECT_EQ(p.st_Tri.auc_Weight[0] + p.st_Tri.auc_Weight[1] + p.st_Tri.auc_Weight[2], 255);
            }
        }
        // Released from the triangles they stay where they are, at rest.
        PRT_PlaceOnGeometry(sg, Instance(so), 0);
        EXPECT_EQ(Set0(so).dst_Particles[0].ul_Flags & PRT_C_OnTriangle, 0u);
        EXPECT_FLOAT_EQ(Set0(so).dst_Particles[0].st_Pos.z, 5.0f);
    }
}

TEST_F(EmitTest, EveryVelocityModeSetsASpeedOfTheRange)
{
    // The object looks along -Y; speeds 3 to 3, spreads 0.5 and 0.25.
    struct Case
    {
        uint8_t mode;
        bool (*fits)(const MATH_tdst_Vector& v);
    };
    const Case cases[] = {
        {0, [](const MATH_tdst_Vector& v) { return v.x == 0 && std::fabs(v.y + 3) < 1e-5f && v.z == 0; }},
        {1, [](const MATH_tdst_Vector& v)
         { return std::fabs(std::hypot(v.x, v.y) - 3) < 0.01f && v.y < 0 && std::fabs(v.x) <= 3 * 0.49f && v.z == 0; }},
        {2, [](const MATH_tdst_Vector& v)
         { return std::fabs(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) - 3) < 0.02f && v.y < 0; }},
        // From the emitter's position to the particle's (a ball of radius 1).
        {3,
         [](const MATH_tdst_Vector& v) {
             return std::fabs(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) - 3) < 0.01f ||
                    (v.x == 0 && v.y == 0 && v.z == 0);
         }},
        // No vertex chosen: along the sight, plus the spreads per axis.
        {4,
         [](const MATH_tdst_Vector& v)
         {
             auto in = [](float f, float lo) { return f >= lo + 0.25f - 1e-4f && f <= lo + 0.5f + 1e-4f; };
             return in(v.x, 0) && in(v.y, -3) && in(v.z, 0);
         }},
        // Modes above 4 start at rest.
        {5, [](const MATH_tdst_Vector& v) { return v.x == 0 && v.y == 0 && v.z == 0; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        fix::ParticleGenerator s = Still();
        s.shape = 4;
        s.shapeSize[0] = 1;
        s.velocityMode = c.mode;
        s.ranges[0] = s.ranges[1] = 3.0f;
        s.ranges[2] = 0.5f;
        s.ranges[3] = 0.25f;
        PRT_tdst_Generator* g = Load(s, 23);
        OBJ_tdst_GameObject* o = Show(g);
        PRT_Emit(o, g, Instance(o), 0.0f, 50, 0);
        for (int32_t i = 0; i < 50; i++)
        {
            const MATH_tdst_Vector& v = Set0(o).dst_Particles[i].st_Speed;
            EXPECT_TRUE(c.fits(v)) << v.x << " " << v.y << " " << v.z;
        }
    }
}

TEST_F(EmitTest, RotationsAttachmentAndSpreadAlongTheMove)
{
    fix::ParticleGenerator s = Still();
    s.flags = 0x40 | PRT_C_Rotation;
    s.floorToRotation[4] = s.floorToRotation[5] = PRT_C_Pi / 2; // a quarter turn
    s.floorToRotation[6] = s.floorToRotation[7] = -2 * PRT_C_Pi / 65536 * 100;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = Show(g);
    PRT_Emit(o, g, Instance(o), 0.0f, 1, 0);
    const uint32_t w = Set0(o).dst_Particles[0].ul_Rotation;
    EXPECT_EQ(w >> 16, 0x4000u);
    EXPECT_EQ(w & 0x8000u, 0x8000u);
    EXPECT_NEAR(static_cast<double>(w & 0x7FFFu), 100.0, 1.0);
    EXPECT_EQ(PRT_TurnRotation(w) >> 16, 0x4000u - (w & 0x7FFFu));

    // Attached particles keep their place relative to the reference matrix.
    MATH_tdst_Matrix ref = kIdentity;
    ref.st_T = {0, 0, 1};
    ref.ul_Type = MATH_Cul_Translation;
    PRT_SetReferenceMatrix(&ref, 2);
    s.flags = 0x40 | PRT_C_Attached;
    PRT_tdst_Generator* a = Load(s, 23);
    OBJ_tdst_GameObject* ao = Show(a, {0.5f, 0, 0});
    PRT_Emit(ao, a, Instance(ao), 0.0f, 1, 0);
    const PRT_tdst_Particle& p = Set0(ao).dst_Particles[0];
    EXPECT_EQ(p.ul_Flags & PRT_C_OnMatrix, PRT_C_OnMatrix);
    EXPECT_EQ(p.st_Attach.uc_Matrix, 2);
    EXPECT_EQ(p.st_Attach.aw_Local[0], 16383);
    EXPECT_EQ(p.st_Attach.aw_Local[2], -32767);

    // Spread along the move: four particles between the last emission and now.
    s.flags = 0x40 | PRT_C_SpreadAlongMove;
    PRT_tdst_Generator* m = Load(s, 23);
    OBJ_tdst_GameObject* mo = Show(m);
    PRT_Emit(mo, m, Instance(mo), 0.0f, 1, 0);
    OBJ_pst_GetGlobalMatrix(mo)->st_T = {4, 0, 0};
    PRT_Emit(mo, m, Instance(mo), 0.0f, 4, 0);
    for (int32_t i = 1; i <= 4; i++)
        EXPECT_FLOAT_EQ(Set0(mo).dst_Particles[i].st_Pos.x, static_cast<float>(i));
}
TEST_F(EmitTest, ASetWithAnEmitterFollowsItsObject)
{
    PRT_tdst_Generator* g = Load(Still(), 23);
    OBJ_tdst_GameObject* o = Show(g);
    OBJ_tdst_GameObject* e = Show(Load(Still(), 23), {10, 0, 0});
    const MATH_tdst_Vector x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1}, at = {0, 0, 1};
    const int32_t id = PRT_AddParticleSet(g, o, &at, &x, &y, &z, e);
    ASSERT_GT(id, 0);
    PRT_tdst_Set& set = Instance(o)->dst_Sets[1];
    // Burst into the set: its matrix is its local one times the emitter's.
    PRT_Emit(o, g, Instance(o), 0.0f, 1, 0);
    EXPECT_FLOAT_EQ(set.dst_Particles[0].st_Pos.x, 10.0f);
    EXPECT_FLOAT_EQ(set.dst_Particles[0].st_Pos.z, 1.0f);
    OBJ_pst_GetGlobalMatrix(e)->st_T = {20, 0, 0};
    PRT_Emit(o, g, Instance(o), 0.0f, 1, 0);
    EXPECT_FLOAT_EQ(set.dst_Particles[1].st_Pos.x, 20.0f);
    // The first set has no emitter: it emits at the object.
    EXPECT_FLOAT_EQ(Instance(o)->dst_Sets[0].dst_Particles[0].st_Pos.x, 0.0f);
}
} // namespace
