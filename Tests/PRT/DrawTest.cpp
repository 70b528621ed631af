// The draw callback: once a display frame, sprites through the scratch
// geometry, the sorted queue, particle objects.
#include <cmath>

#include "DISplay/DISwork.h"
#include "DISplay/SORTlist.h"
#include "Math/MATHmatrix.h"
#include "PrtTestSupport.h"

namespace
{
// Checks how live particles become draws, or why they do not. Load turns a settings record into a
// generator, Show puts it on an object, PRT_Emit adds a burst, and Frame runs a display frame and
// returns the draws it caught. Most tests emit by hand and pass a time step of zero, so positions
// and lives written into the set are still the same when drawn.
class DrawTest : public PrtTest
{
protected:
    // With no rate, gravity or speed, particles come only from a burst and stay where they are
    // put. Equal range ends take out the chance. The two sizes differ, so swapped sprite axes
    // would show up in the corners.
    fix::ParticleGenerator Sprites()
    {
        fix::ParticleGenerator s;
        s.rate = 0.0f;
        s.gravity[2] = 0.0f;
        s.ranges[0] = s.ranges[1] = 0.0f;
        s.ranges[4] = s.ranges[5] = 0.5f; // size
        s.ranges[6] = s.ranges[7] = 0.25f;
        s.ranges[8] = s.ranges[9] = 1.0f; // main life
        s.colours[1] = 0xFF0000FFu;       // main
        s.colours[2] = 0xFF00FF00u;       // end
        return s;
    }
};

TEST_F(DrawTest, SpritesFaceTheCameraWithTheirColourAndAtlasFrame)
{
    fix::ParticleGenerator s = Sprites();
    s.atlas[0] = 2;
    s.atlas[1] = 2;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = Show(g);
    GOBJ_tdst_Object* material = GOBJ_AddRef(GOBJ_CreateOfType(GOBJ_C_Type_Material));
    // The visual gets a reference of its own; the one taken when the material was created belongs
    // to the test and is released at the end.
    OBJ_pst_GetVisual(o)->pst_Material = GOBJ_AddRef(material);
    PRT_Emit(o, g, Instance(o), 0.0f, 2, 0);
    PRT_tdst_Set* set = &Instance(o)->dst_Sets[0];
    set->dst_Particles[0].st_Pos = {1, 2, 3};
    // The atlas frame is kept inside the particle's flag word. Only the second particle is
    // changed, so the two sprites need different texture coordinates.
    set->dst_Particles[1].ul_Flags |= 3u << PRT_C_FrameShift;
    std::vector<PrtDraw> w = Frame(o, 0.0f);
    ASSERT_EQ(w.size(), 1u);
    // Two sprites with four corners each.
    ASSERT_EQ(w[0].points.size(), 8u);
    EXPECT_EQ(w[0].material, material);
    EXPECT_EQ(w[0].drawMask & 0x04000120u, 0u);
    EXPECT_NE(w[0].drawMask & 0x800u, 0u);
    // Corners: position -/+ the camera's X axis x 0.5 -/+ its Y axis x 0.25.
    const MATH_tdst_Matrix& cam = d->st_Camera.st_Matrix;
    const MATH_tdst_Vector& c0 = w[0].points[0];
    EXPECT_NEAR(c0.x, 1 - cam.st_X.x * 0.5f - cam.st_Y.x * 0.25f, 1e-5f);
    EXPECT_NEAR(c0.z, 3 - cam.st_X.z * 0.5f - cam.st_Y.z * 0.25f, 1e-5f);
    // Full life left: the main colour.
    EXPECT_EQ(w[0].colours[0], 0xFF0000FFu);
    // Frame 3 of a 2 x 2 atlas: row 1, column 1.
    ASSERT_EQ(w[0].uvs.size(), 16u);
    // A sprite has two triangles, so triangle 2 is the second particle's first. The 16 coordinates
    // are four corners for each of four atlas frames, and frame 3 begins at 3 x 4 = 12. Its V runs
    // from 0.5 to 0, so rows count downwards from V = 1.
    const GEO_tdst_Triangle& t = w[0].triangles[2];
    EXPECT_EQ(t.auw_UV[0], 12);
    EXPECT_FLOAT_EQ(w[0].uvs[12].fU, 0.5f);
    EXPECT_FLOAT_EQ(w[0].uvs[12].fV, 0.5f);
    EXPECT_FLOAT_EQ(w[0].uvs[14].fV, 0.0f);
    // Half the life gone: half-way to the end colour.
    set->dst_Particles[0].f_Life = 0.5f;
    w = Frame(o, 0.0f);
    EXPECT_NE(w[0].colours[0], 0xFF0000FFu);
    EXPECT_NE(w[0].colours[0], 0xFF00FF00u);
    GOBJ_Release(material);
}

TEST_F(DrawTest, SimulationRunsOncePerDisplayFrameAndOnlyWhileTheLoopRuns)
{
    fix::ParticleGenerator s = Sprites();
    // At 60 a second, a step of 1/60 s plus 1e-5 gives about 1.0006 particles; the small extra
    // keeps rounding from leaving the count just below one.
    s.rate = 60.0f;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = Show(g);
    Frame(o, 1.0f / 60 + 1e-5f);
    EXPECT_EQ(PRT_CountLive(Instance(o)), 1u);
    // A second draw in the same display frame steps nothing.
    PRT_Draw(o);
    EXPECT_EQ(PRT_CountLive(Instance(o)), 1u);
    // Each hold below gets enough time for one more particle, and is lifted before the next is
    // set, so each one is shown to stop the simulation by itself.
    ENG_gi_LoopRunning = 0;
    Frame(o, 1.0f / 60 + 1e-5f);
    EXPECT_EQ(PRT_CountLive(Instance(o)), 1u);
    ENG_gi_LoopRunning = 1;
    g->ul_Flags |= PRT_C_Frozen;
    Frame(o, 1.0f / 60 + 1e-5f);
    EXPECT_EQ(PRT_CountLive(Instance(o)), 1u);
    g->ul_Flags &= ~PRT_C_Frozen;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_ExcludedUntilReset;
    Frame(o, 1.0f / 60 + 1e-5f);
    EXPECT_EQ(PRT_CountLive(Instance(o)), 1u);
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_ExcludedUntilReset;
    // Display level 0: simulated, not drawn.
    o->uc_DisplayLevel = 0;
    EXPECT_TRUE(Frame(o, 1.0f / 60 + 1e-5f).empty());
    // The count rises by one, not four: time that passed during the held frames is not made up.
    EXPECT_EQ(PRT_CountLive(Instance(o)), 2u);
}

TEST_F(DrawTest, TransparentGeneratorsAreQueuedUnlessThePassDrawsAllInOne)
{
    fix::ParticleGenerator s = Sprites();
    s.flags = 0x40 | PRT_C_Transparent;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = Show(g);
    PRT_Emit(o, g, Instance(o), 0.0f, 1, 0);
    // The sorted queue must be ready before the frame, because the transparent draw is put into
    // it.
    SORT_Init();
    SORT_Reset();
    // Nothing is drawn at once; the pass flag shows that the draw was queued instead.
    EXPECT_TRUE(Frame(o, 0.0f).empty());
    EXPECT_NE(d->ul_PassFlags & DISP_C_Pass_Queued, 0u);
    // A plain assignment also drops the queued flag of the frame before. The same particle is now
    // drawn directly.
    d->ul_PassFlags = DISP_C_Pass_AllInOne;
    EXPECT_EQ(Frame(o, 0.0f).size(), 1u);
}

TEST_F(DrawTest, ParticleObjectsAreDrawnAtTheirPlaceAndSize)
{
    fix::ParticleGenerator s = Sprites();
    s.flags = 0x40 | PRT_C_AsObjects;
    PRT_tdst_Generator* g = Load(s, 23);
    OBJ_tdst_GameObject* o = Show(g);
    GEO_tdst_Object* geo = GEO_Create(3, 0, 1, 0);
    OBJ_tdst_GameObject* po = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    m_objects.push_back(po);
    OBJ_pst_GetVisual(po)->pst_Object = GOBJ_AddRef(&geo->st_Header);
    g->pst_ParticleObject = po;
    PRT_Emit(o, g, Instance(o), 0.0f, 2, 0);
    Instance(o)->dst_Sets[0].dst_Particles[0].st_Pos = {4, 5, 6};
    // Too small to be drawn, so one draw is expected from two particles.
    Instance(o)->dst_Sets[0].dst_Particles[1].f_Size = 0.00001f; // skipped
    // The draw hook is a plain function pointer, so its lambda cannot capture locals. Static
    // storage lets it reach these lists, which must then be emptied by hand.
    static std::vector<MATH_tdst_Matrix> seen;
    static std::vector<uint32_t> colours;
    seen.clear();
    colours.clear();
    // Recording has to happen inside the draw call, while the particle's matrix and colours are in
    // place; both are put back afterwards.
    GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_Draw = [](OBJ_tdst_GameObject* drawn)
    {
        seen.push_back(*DISP_gpst_Current->pst_CurrentMatrix.Get());
        const VIS_tdst_Visual* v = OBJ_pst_GetVisual(drawn);
        // Entry 0 holds the number of colours and the colours follow it.
        const uint32_t* c = v->pul_InstanceColours;
        if (c && (v->ul_DrawMask & DISP_C_Mask_NoLights))
            colours.assign(c + 1, c + 1 + c[0]);
    };
    Frame(o, 0.0f);
    ASSERT_EQ(seen.size(), 1u);
    // Drawn unlit in the particle's colour; the object's own colours come back after.
    EXPECT_EQ(colours, std::vector<uint32_t>(3, 0xFF0000FFu));
    EXPECT_EQ(OBJ_pst_GetVisual(po)->pul_InstanceColours.Get(), nullptr);
    // Particle positions are world positions: the view matrix alone places them.
    MATH_tdst_Vector want;
    const MATH_tdst_Vector at = {4, 5, 6};
    MATH_TransformPoint(&want, &d->st_MatrixStack.ast_Stack[0], &at);
    EXPECT_NEAR(seen[0].st_T.x, want.x, 1e-4f);
    EXPECT_NEAR(seen[0].st_T.y, want.y, 1e-4f);
    EXPECT_NEAR(seen[0].st_T.z, want.z, 1e-4f);
    // The scale is the particle's first size, 0.5.
    EXPECT_NEAR(MATH_GetMaxScale(&seen[0]), 0.5f, 1e-4f);
    // Each matrix pushed for a particle must be popped again, or later draws would start from the
    // wrong one.
    EXPECT_EQ(d->st_MatrixStack.uw_Depth, 0);
}
TEST_F(DrawTest, SpriteAxesByChoiceFlagsOrCamera)
{
    PRT_tdst_Generator* g = Load(Sprites(), 23);
    PRT_tdst_Set set{};
    set.st_Matrix = kIdentity;
    // The axes are moved round in a cycle, so that world axes returned by mistake would not match.
    set.st_Matrix.st_X = {0, 1, 0};
    set.st_Matrix.st_Y = {0, 0, 1};
    set.st_Matrix.st_Z = {1, 0, 0};
    struct Case
    {
        uint32_t flags;
        uint8_t choice[2];
        int want1, want2; // 0 X, 1 Y, 2 Z of the set matrix; -1 the camera's X and Y
    };
    // Choices count from 1, with 0 for none, while the wanted values count from 0: {3, 2} means Z
    // and Y, written here as 2 and 1.
    const Case cases[] = {
        {PRT_C_AxesYZ, {0, 0}, 1, 2}, {PRT_C_AxesXZ, {0, 0}, 0, 2},
        {PRT_C_AxesXY, {0, 0}, 0, 1}, {PRT_C_AxesXY, {3, 2}, 2, 1}, // the choices win
        {0, {2, 2}, -1, -1},                                        // equal choices choose nothing
        {0, {0, 0}, -1, -1},
    };
    const MATH_tdst_Vector* axes[3] = {&set.st_Matrix.st_X, &set.st_Matrix.st_Y, &set.st_Matrix.st_Z};
    for (const Case& c : cases)
    {
        g->ul_Flags = 0x40 | c.flags;
        g->auc_AxisChoice[0] = c.choice[0];
        g->auc_AxisChoice[1] = c.choice[1];
        MATH_tdst_Vector a, b;
        PRT_SpriteAxes(g, &set, &a, &b);
        const MATH_tdst_Vector& wa = c.want1 < 0 ? d->st_Camera.st_Matrix.st_X : *axes[c.want1];
        const MATH_tdst_Vector& wb = c.want2 < 0 ? d->st_Camera.st_Matrix.st_Y : *axes[c.want2];
        // The axes are expected unscaled and unchanged, so they are compared exactly.
        EXPECT_TRUE(a.x == wa.x && a.y == wa.y && a.z == wa.z) << c.flags;
        EXPECT_TRUE(b.x == wb.x && b.y == wb.y && b.z == wb.z) << c.flags;
    }
}
} // namespace
