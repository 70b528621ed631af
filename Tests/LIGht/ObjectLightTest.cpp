// Lights of whole objects: vertices lit in the object's space, shadow and
// transition of directional lights, fades and the fill light, the lights an
// object keeps from frame to frame and leaving a snapshot.
#include <cmath>

#include "CLRops.h"
#include "DISwork.h"
#include "GEOstruct.h"
#include "LIGHTchoice.h"
#include "LIGHTobject.h"
#include "LIGHTstate.h"
#include "LIGHTvertex.h"
#include "VISstruct.h"
#include "LightTestSupport.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "TEXprivate.h"

namespace
{
class ObjectLightTest : public LightPointTest
{
protected:
    // Shading is global and would carry shadow or transition into the next test. The base TearDown
    // comes last because it also closes the texture list and restores the display.
    void TearDown() override
    {
        for (OBJ_tdst_GameObject* o : m_Lit)
            OBJ_GameObject_Remove(o, 0);
        LIGHT_gst_Shading = {};
        LightPointTest::TearDown();
    }
    // Creates an object to be lit, standing at a point without rotation or scale. The type is set
    // after the identity call so that it describes the matrix with its translation. TearDown
    // removes the object.
    OBJ_tdst_GameObject* Lit(MATH_tdst_Vector at)
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
        MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
        MTX_SetIdentity(m);
        m->st_T = at;
        m->ul_Type = MATH_Cul_Translation;
        m_Lit.push_back(o);
        return o;
    }
    // The index follows the order of the Add calls.
    OBJ_tdst_GameObject* LightObjectAt(size_t i) { return &m_Objects[i]->st_Object; }

    std::vector<OBJ_tdst_GameObject*> m_Lit;
    // A point facing +z, one facing away, one out of reach.
    MATH_tdst_Vector m_Points[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, -20}};
    MATH_tdst_Vector m_Normals[3] = {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}};
};

TEST_F(ObjectLightTest, VerticesAreLitInTheObjectsSpace)
{
    // The light stands at world x 100 with the object, so in the object's space it is at (0, 0,
    // 2). The third point, at z -20, is then 22 away, past the far radius of 3.
    Add(LIGHT_C_Kind_Omni, 0x00808080u, {100, 0, 2});
    OBJ_tdst_GameObject* light = LightObjectAt(0);
    uint32_t far[3] = {}, near[3] = {};
    LIGHT_LightObject(Lit({100, 0, 0}), &light, 1, nullptr, far, m_Normals, m_Points, 3);
    // d = 2 between near 1 and far 3: 2 x (9 - 4) / (9 - 1) / 2 of the colour.
    EXPECT_EQ(far[0], CLR_Scale(0x00808080u, 0.625f));
    EXPECT_EQ(far[1], 0u) << "facing away";
    EXPECT_EQ(far[2], 0u) << "beyond the far radius";
    m_Objects[0]->st_Matrix.st_T = {0, 0, 2};
    LIGHT_LightObject(Lit({0, 0, 0}), &light, 1, nullptr, near, m_Normals, m_Points, 3);
    // Light and object have both moved by 100, so their relative position, and with it the colour,
    // must not change.
    EXPECT_EQ(near[0], far[0]);
}

TEST_F(ObjectLightTest, DirectionalLightsInShadowAndInTransition)
{
    Add(LIGHT_C_Kind_Direct, 0x00404040u, {0, 0, 0});
    Add(LIGHT_C_Kind_Direct | LIGHT_C_Flag_InShadow, 0x00000080u, {0, 0, 0});
    OBJ_tdst_GameObject* lights[2] = {LightObjectAt(0), LightObjectAt(1)};
    const MATH_tdst_Vector up[1] = {{0, 1, 0}};
    const MATH_tdst_Vector at[1] = {{0, 0, 0}};
    OBJ_tdst_GameObject* o = Lit({0, 0, 0});
    uint32_t c = 0;
    LIGHT_LightObject(o, lights, 2, nullptr, &c, up, at, 1);
    // Out of shadow both lights add up: 0x40 + 0x80 = 0xC0 in the lowest byte, 0x40 in the other
    // two.
    EXPECT_EQ(c, 0x004040C0u);
    LIGHT_gst_Shading.b_InShadow = true;
    c = 0;
    LIGHT_LightObject(o, lights, 2, nullptr, &c, up, at, 1);
    EXPECT_EQ(c, 0x00000080u) << "only the light that stays on in shadow";
    // Coming out of shadow, halfway: half the light.
    LIGHT_gst_Shading = {false, true, true, 0.5f};
    c = 0;
    LIGHT_LightObject(o, lights, 1, nullptr, &c, up, at, 1);
    EXPECT_EQ(c, CLR_Blend(0, 0x00404040u, 0.5f));
    // Without this check the comparison above would also pass if the blend and the lighting both
    // gave black.
    EXPECT_NE(c, 0u);
}

TEST_F(ObjectLightTest, DynamicStateFadesItsLightsAndAddsTheFillLight)
{
    Add(LIGHT_C_Kind_Direct, 0x00404040u, {0, 0, 0});
    OBJ_tdst_GameObject* light = LightObjectAt(0);
    OBJ_tdst_GameObject* o = Lit({10, 0, 0}); // the camera stands at the origin
    MATH_tdst_Vector fill;
    const MATH_tdst_Vector toObject = {1, 0, 0};
    // The direction comes from the lighting code itself, so the second normal lies exactly along
    // the fill light whatever its tilt.
    LIGHT_FillLightDirection(&toObject, &fill);
    const MATH_tdst_Vector normals[2] = {{0, 1, 0}, fill};
    const MATH_tdst_Vector points[2] = {};
    LIGHT_tdst_ObjectLights state = {};
    state.uc_Flags = LIGHT_C_ObjFlag_Dynamic;
    // Fade entries go by the light's place in the array, so this one halves the only light. The
    // fill light is not scaled by it.
    state.af_Fade[0] = 0.5f;
    uint32_t c[2] = {};
    LIGHT_LightObject(o, &light, 1, &state, c, normals, points, 2);
    EXPECT_EQ(c[0], CLR_Scale(0x00404040u, 0.5f)) << "the fill light comes from behind the camera and above";
    // The two normals separate the two sources: the first vertex gets just the faded directional
    // light, the second just the fill.
    EXPECT_EQ(c[1], CLR_ScaleByTable(LIGHT_C_FillColour, 1.0f)) << "full fill on a normal along it";
}

TEST_F(ObjectLightTest, GatheredLightsLightTheWorkBuffersColours)
{
    m_Display.puc_WorkBuffer = static_cast<uint8_t*>(TEX_p_AllocZero(DISP_C_WorkBufferSize));
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(&m_Display);
    // The colours to light are the work buffer's own, zeroed by the allocation, so the sum starts
    // from black.
    w->pul_SourceColors = w->aul_Colors;
    for (int i = 0; i < 5; i++)
        Add(LIGHT_C_Kind_Omni, 0x00000010u * static_cast<uint32_t>(i + 1), {0, 0, 2});
    // The group number sits in the flags from bit 24 up, and here it is 3, matching the bit set in
    // the object's mask below. At 0xF0 this light would be picked first if the mask were ignored.
    Add(LIGHT_C_Kind_Omni | (3u << 24), 0x000000F0u, {0, 0, 2}); // excluded by the object's group mask
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    m_Lit.push_back(o);
    OBJ_pst_GetVisual(o)->uc_LightGroupMask = 1u << 3;
    GEO_tdst_Object* g = GEO_Create(1, 0, 0, 0);
    g->dst_PointNormal[0] = {0, 0, 1};
    m_Display.pst_CurrentGeometry = g;
    m_Display.pst_CurrentPoints = g->dst_Point;
    OBJ_tdst_GameObject* owner = nullptr;
    LIGHT_GatherObject(o, &owner);
    EXPECT_EQ(owner, o);
    // Five lights pass the mask but three are kept: 0x50, 0x40 and 0x30. The two weakest are
    // dropped.
    ASSERT_EQ(LIGHT_gul_NbPicked, 3u);
    EXPECT_EQ(LIGHT_gapst_Picked[0], LightObjectAt(4)) << "the strongest first";
    LIGHT_LightVertices(owner, o);
    uint32_t expected = 0;
    // At distance 2 each light gives 0.625 of its colour, about 50 + 40 + 30 = 120. Scaling each
    // before adding follows the rounding of the lighting itself.
    for (uint32_t k : {0x50u, 0x40u, 0x30u})
        CLR_AddSaturated(&expected, CLR_Scale(k, 0.625f));
    EXPECT_EQ(w->aul_Colors[0], expected);
    // The first call frees what the geometry points to, and the geometry itself still has to be
    // freed.
    GEO_FreeData(g);
    nok::Free(g);
    nok::Free(m_Display.puc_WorkBuffer.Get());
    m_Display.puc_WorkBuffer = nullptr;
}

TEST_F(ObjectLightTest, KeptLightsFadeOutAndInAcrossFrames)
{
    Add(LIGHT_C_Kind_Omni, 0x00000040u, {0, 0, 1});
    OBJ_tdst_GameObject* o = Lit({0, 0, 0});
    LIGHT_tdst_ObjectLights state = {};
    const MATH_tdst_Vector at = {0, 0, 0};
    // The zeroed state marks a first update, when there is no earlier choice to fade from.
    LIGHT_UpdateObjectLights(&m_Display.st_Lights, o, &state, 0, &at, 0.0f);
    ASSERT_EQ(state.uw_NbLights, 1);
    EXPECT_EQ(state.auc_State[0], LIGHT_C_State_Full) << "lights are full at once on the first update";
    EXPECT_EQ(state.af_Fade[0], 1.0f);

    // A second, stronger light appears: it fades in from 0.
    Add(LIGHT_C_Kind_Omni, 0x00000080u, {0, 0, 1});
    // The update that adopts a light leaves it at 0; the step of 0.05 comes with the next update.
    LIGHT_UpdateObjectLights(&m_Display.st_Lights, o, &state, 0, &at, 0.0f);
    ASSERT_EQ(state.uw_NbLights, 2);
    EXPECT_EQ(state.auc_State[1], LIGHT_C_State_FadingIn);
    EXPECT_EQ(state.af_Fade[1], 0.0f);
    LIGHT_UpdateObjectLights(&m_Display.st_Lights, o, &state, 0, &at, 0.0f);
    EXPECT_NEAR(state.af_Fade[1], 0.05f, 1e-6f);

    // The first light moves away: it fades out and is released.
    m_Objects[0]->st_Matrix.st_T = {0, 0, 50};
    int updates = 0;
    // The limit of 100 ends the loop if the light is never released, so a failure shows as a wrong
    // count and not as a hang.
    while (state.uw_NbLights == 2 && updates < 100)
    {
        LIGHT_UpdateObjectLights(&m_Display.st_Lights, o, &state, 0, &at, 0.0f);
        updates++;
    }
    EXPECT_EQ(updates, 21) << "a frame to start fading out, then twenty steps of 0.05";
    ASSERT_EQ(state.uw_NbLights, 1);
    // The remaining light moves down from slot 1 to slot 0, so a slot number does not identify a
    // light across updates.
    EXPECT_EQ(state.apst_Light[0].Get(), LightObjectAt(1));
    // The state is a local variable, so a heap copy is handed over for freeing.
    LIGHT_FreeObjectLights(
        static_cast<LIGHT_tdst_ObjectLights*>(std::memcpy(TEX_p_AllocZero(sizeof state), &state, sizeof state)));
}

TEST_F(ObjectLightTest, ASnapshotObjectMovingMoreThanTenUnitsChoosesEveryFrame)
{
    for (int i = 0; i < 2; i++)
        Add(LIGHT_C_Kind_Omni, 0x00000040u, {0, 0, 1});
    OBJ_tdst_GameObject* o = Lit({0, 0, 0});
    LIGHT_tdst_ObjectLights* s = LIGHT_SnapshotObjectLights(o);
    EXPECT_EQ(s->uc_Flags & LIGHT_C_ObjFlag_Snapshot, LIGHT_C_ObjFlag_Snapshot);
    EXPECT_EQ(s->uw_NbLights, 2);
    // The object was recorded at the origin, so these positions are 9 and 11 units away, one on
    // each side of the limit of ten.
    const MATH_tdst_Vector nine = {9, 0, 0}, eleven = {0, 11, 0};
    EXPECT_FALSE(LIGHT_LeaveSnapshot(s, &nine));
    EXPECT_EQ(s->uc_Flags & LIGHT_C_ObjFlag_Dynamic, 0);
    EXPECT_TRUE(LIGHT_LeaveSnapshot(s, &eleven));
    // Leaving swaps the two flags: dynamic is set and snapshot is cleared, so the two modes do not
    // overlap.
    EXPECT_EQ(s->uc_Flags & (LIGHT_C_ObjFlag_Dynamic | LIGHT_C_ObjFlag_Snapshot), LIGHT_C_ObjFlag_Dynamic);
    // The lights stay at full strength, so leaving the snapshot causes no visible fade.
    EXPECT_EQ(s->af_Fade[1], 1.0f);
    LIGHT_FreeObjectLights(s);
}
} // namespace

namespace
{
TEST_F(ObjectLightTest, AnAmbientChangeBlendsOverTwoUnitsOfTravel)
{
    // The visual carries the blend from call to call, while LIGHT_gst_Shading receives the shadow
    // and transition values that lighting reads.
    VIS_tdst_Visual v = {};
    v.ul_AmbientFlags = VIS_C_AmbientResetOnNextUse;
    const MATH_tdst_Vector at0 = {0, 0, 0}, at1 = {0, 1, 0}, at2 = {0, 2, 0}, at3 = {0, 2.5f, 0};
    EXPECT_EQ(LIGHT_UpdateAmbient(&v, 0x00202020u, false, &at0, true), 0x00202020u) << "a reset takes it at once";
    // A new source colour, in shadow: halfway after one unit, whole after two.
    EXPECT_EQ(LIGHT_UpdateAmbient(&v, 0x00A0A0A0u, true, &at0, true), 0x00202020u);
    EXPECT_TRUE(LIGHT_gst_Shading.b_Transition);
    EXPECT_FALSE(LIGHT_gst_Shading.b_PreviousShadow);
    // One unit of travel out of two gives 0.5. The progress depends on distance, so an object
    // standing still would stay partway.
    EXPECT_EQ(LIGHT_UpdateAmbient(&v, 0x00A0A0A0u, true, &at1, true), CLR_Blend(0x00202020u, 0x00A0A0A0u, 0.5f));
    EXPECT_NEAR(LIGHT_gst_Shading.f_Transition, 0.5f, 1e-6f);
    EXPECT_EQ(LIGHT_UpdateAmbient(&v, 0x00A0A0A0u, true, &at2, true), 0x00A0A0A0u);
    EXPECT_FALSE(LIGHT_gst_Shading.b_Transition);
    EXPECT_TRUE(LIGHT_gst_Shading.b_InShadow);
    EXPECT_EQ(LIGHT_UpdateAmbient(&v, 0x00A0A0A0u, true, &at3, true), 0x00A0A0A0u);
    // Once the blend is over, the visual stores the new colour as the settled one.
    EXPECT_EQ(v.aul_AmbientColours[0], 0x00A0A0A0u);
}
} // namespace
