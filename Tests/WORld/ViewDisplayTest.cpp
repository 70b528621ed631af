// A world's display: display levels, display order, culling of objects, fog
// zones, and whole frames through the recording driver table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "DISdata.h"
#include "DISfogzones.h"
#include "DISwork.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "LGTstruct.h"
#include "LOAhandle.h"
#include "MATstruct.h"
#include "Math/LSTlist.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "Math/TABles.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "DisplayWorld.h"
#include "ENGloop.h"
#include "GFX/GFX.h"
#include "GFX/GFXoverlay.h"
#include "MSTKstack.h"
#include "PCClock.h"
#include "RecordingDriver.h"
#include "TEXlist.h"
#include "TEXprivate.h"
#include "VISstruct.h"
#include "WORdisplay.h"
#include "WORfrustum.h"
#include "WORobjects.h"
#include "WORstruct.h"

namespace
{
using fix::RecordingDriver;

// The display world with the recording driver table.
class ViewDisplayTest : public ::testing::Test, protected fix::DisplayWorld
{
protected:
    void SetUp() override
    {
        Open(100);
        RecordingDriver::Get().Clear();
        RecordingDriver::Install(d);
        DISP_gst_FogZones.l_Count = 0;
        DISP_gst_FogZones.l_Current = -1;
    }
    void TearDown() override
    {
        Close();
        RecordingDriver::Get().Clear();
    }

    OBJ_tdst_GameObject* AddGeometry(const MATH_tdst_Vector& at, int32_t points, GOBJ_tdst_Object* material)
    {
        return DisplayWorld::AddGeometry(at, Strip(points), material);
    }
    std::vector<OBJ_tdst_GameObject*> DisplayOrder() const
    {
        std::vector<OBJ_tdst_GameObject*> r;
        for (LST_tdst_Node* n = w->st_DisplayList.pst_First; n; n = n->pst_Next)
            r.push_back(reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(n->ul_Value)));
        return r;
    }
    // A fog-zone light object: kind 3 with the zone flag, near 1, far 20, density 0.5.
    std::pair<OBJ_tdst_GameObject*, LGT_tdst_Light*> AddZone(const MATH_tdst_Vector& at, float half, uint32_t colour)
    {
        OBJ_tdst_GameObject* o = Add(OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Lights, at, half);
        LGT_tdst_Light* l = LGT_Create();
        l->ul_Flags = LGT_C_Kind_Objects | 0x200000;
        l->f_Near = 1.0f;
        l->f_Far = 20.0f;
        l->ul_Color = colour;
        l->f_Factor1 = 0.5f;
        l->pst_Objects = nullptr;
        l->pst_Matrices = nullptr;
        o->pst_Extended->pst_Light = GOBJ_AddRef(&l->st_Header);
        Join(o);
        return {o, l};
    }
    void SetupCamera()
    {
        DISP_gpst_Current = d;
        WOR_SetupViewCamera(w->pst_View);
        VIEW_ComputeSidePlanes(&d->st_Camera);
        OBJ_SetupFrustum(&d->st_Camera);
    }
};

TEST_F(ViewDisplayTest, OneGeometryObjectFrameAfterFrame)
{
    MTL_tdst_Material* m = Textured(3);
    OBJ_tdst_GameObject* o = AddGeometry({0, 0, 0}, 4, &m->st_Header);
    const GEO_tdst_Object* g = reinterpret_cast<GEO_tdst_Object*>(OBJ_pst_GetVisual(o)->pst_Object.Get());
    std::vector<int> slots;
    std::vector<MATH_tdst_Matrix> matrices;
    std::vector<std::vector<GEO_tdst_UV>> uvs;
    RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 9 || c.slot == 8 || c.slot == 12 || c.slot == 10)
            slots.push_back(c.slot);
        if (c.slot == 8)
            matrices.push_back(*reinterpret_cast<const MATH_tdst_Matrix*>(c.args[0]));
        if (c.slot == 10)
        {
            const auto* uv = reinterpret_cast<const GEO_tdst_UV*>(c.args[2]);
            uvs.emplace_back(uv, uv + c.args[3]);
        }
    };
    for (int frame = 0; frame < 3; frame++)
    {
        SCOPED_TRACE(frame);
        slots.clear();
        matrices.clear();
        uvs.clear();
        DISP_BeginFrame(d);
        WOR_DisplayWorld(w, d);
        DISP_EndFrame(d);
        // Begin of frame and view set the camera, then the object's matrix,
        // its layer's render state and the element; the first view's camera
        // is set again at the end.
        EXPECT_EQ(slots, (std::vector<int>{9, 9, 8, 12, 10, 9}));
        ASSERT_EQ(matrices.size(), 1u);
        // The origin ten units ahead of the camera: depth 10 in camera space.
        EXPECT_NEAR(matrices[0].st_T.x, 0.0f, 1e-5f);
        EXPECT_NEAR(matrices[0].st_T.y, 0.0f, 1e-5f);
        EXPECT_NEAR(matrices[0].st_T.z, 10.0f, 1e-5f);
        // A point one unit along world +Z goes up the screen (camera -y).
        EXPECT_NEAR(matrices[0].st_Z.y, -1.0f, 1e-5f);
        ASSERT_EQ(uvs.size(), 1u);
        ASSERT_EQ(uvs[0].size(), 4u);
        for (int i = 0; i < 4; i++)
        {
            EXPECT_EQ(uvs[0][i].fU, g->dst_UV[i].fU);
            EXPECT_EQ(uvs[0][i].fV, g->dst_UV[i].fV);
        }
        EXPECT_EQ(d->st_MatrixStack.uw_Depth, 0u);
        EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_Culled);
    }
}

TEST_F(ViewDisplayTest, CulledObjectsAreNotDrawn)
{
    OBJ_tdst_GameObject* ahead = AddGeometry({0, 0, 0}, 4, nullptr);
    OBJ_tdst_GameObject* behind = AddGeometry({0, 30, 0}, 4, nullptr);
    OBJ_tdst_GameObject* aside = AddGeometry({200, 0, 0}, 4, nullptr);
    DISP_BeginFrame(d);
    WOR_DisplayWorld(w, d);
    EXPECT_EQ(RecordingDriver::Get().Count(10), 1u);
    EXPECT_FALSE(ahead->ul_StatusFlags & OBJ_C_StatusFlag_Culled);
    EXPECT_TRUE(behind->ul_StatusFlags & OBJ_C_StatusFlag_Culled);
    EXPECT_TRUE(aside->ul_StatusFlags & OBJ_C_StatusFlag_Culled);
    EXPECT_EQ(behind->uc_DisplayLevel, 0u);
    EXPECT_GE(ahead->uc_DisplayLevel, 1u);

    // A box straddling the camera plane is kept, with clip bit 0.
    SetupCamera();
    OBJ_pst_GetGlobalMatrix(behind)->st_T = {0, 10, 0};
    behind->pst_BV->st_Min = {-1, -5, -1};
    behind->pst_BV->st_Max = {1, 5, 1};
    EXPECT_EQ(OBJ_IsCulled(behind), 0);
    EXPECT_TRUE(OBJ_pst_GetVisual(behind)->uc_ClipFlags & OBJ_C_Clip_Front);
    // An empty volume is never culled.
    behind->pst_BV->st_Min = behind->pst_BV->st_Max = {0, 0, 0};
    OBJ_pst_GetGlobalMatrix(behind)->st_T = {0, 30, 0};
    EXPECT_EQ(OBJ_IsCulled(behind), 0);
}

TEST_F(ViewDisplayTest, DisplayLevels)
{
    OBJ_tdst_GameObject* o = Add(OBJ_C_IdentityFlag_BaseObject, {0, 0, 0}, 1.0f);
    Join(o);
    WOR_tdst_View* v = w->pst_View;
    EXPECT_EQ(OBJ_ComputeDisplayLevel(o, v, 0.0f), 255u);
    // Diagonal 2 * sqrt(3) at distance 100: sqrt(12 / 10000) * 255, about 8.8.
    EXPECT_EQ(OBJ_ComputeDisplayLevel(o, v, 10000.0f), 8u);
    // Far away but visible: never 0.
    EXPECT_EQ(OBJ_ComputeDisplayLevel(o, v, 1e12f), 1u);
    EXPECT_EQ(OBJ_ComputeDisplayLevel(o, v, 1e-6f), 255u);
    // Without a display every level is the full one.
    v->pst_DisplayData = nullptr;
    EXPECT_EQ(OBJ_ComputeDisplayLevel(o, v, 10000.0f), 255u);
}

TEST_F(ViewDisplayTest, DisplayOrderBiggestGeometryFirstLatestAmongEquals)
{
    MTL_tdst_Material* m = MTL_Create();
    OBJ_tdst_GameObject* small = AddGeometry({0, 0, 0}, 4, &m->st_Header);
    OBJ_tdst_GameObject* big = AddGeometry({0, 0, 0}, 8, &m->st_Header);
    OBJ_tdst_GameObject* twin = AddGeometry({0, 0, 0}, 4, &m->st_Header);
    OBJ_tdst_GameObject* bare = AddGeometry({0, 0, 0}, 16, nullptr);
    // Transparent material: a later render class.
    MTL_tdst_Material* glass = MTL_Create();
    glass->ul_Summary = 0x80;
    OBJ_tdst_GameObject* clear = AddGeometry({0, 0, 0}, 32, &glass->st_Header);
    OBJ_tdst_GameObject* empty = Add(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu, {0, 0, 0}, 1.0f);
    Join(empty);
    EXPECT_EQ(DisplayOrder(), (std::vector<OBJ_tdst_GameObject*>{big, twin, small, clear, bare, empty}));
}

TEST_F(ViewDisplayTest, NestedFogZonesTheSmallerIsCurrent)
{
    SetupCamera();
    const MATH_tdst_Vector cam = d->st_Camera.st_Matrix.st_T;
    LGT_tdst_Light* outer = AddZone(cam, 50.0f, 0x112233).second;
    LGT_tdst_Light* inner = AddZone(cam, 5.0f, 0x445566).second;
    LGT_tdst_Light* other = AddZone(cam, 2.0f, 0x778899).second;
    OBJ_pst_GetGlobalMatrix(objects.back())->st_T = {cam.x + 100.0f, cam.y, cam.z};
    WOR_ComputeFogZones(w, d);
    const DISP_tdst_FogZones& z = DISP_gst_FogZones;
    ASSERT_EQ(z.l_Count, 3);
    ASSERT_EQ(z.l_Current, static_cast<int32_t>(inner->ul_RunTime & 0xFF));
    EXPECT_EQ(z.ast_Zone[z.l_Current].st_Fog.ul_Colour, 0x445566u);
    EXPECT_NE(outer->ul_RunTime & 0xFF, inner->ul_RunTime & 0xFF);
    EXPECT_EQ(DISP_pst_FogOfZone(z.l_Count), nullptr);
    EXPECT_EQ(DISP_pst_FogOfZone(-1), nullptr);
    (void)other;

    // Out of every zone, the zone current last frame stays current.
    for (OBJ_tdst_GameObject* o : objects)
        OBJ_pst_GetGlobalMatrix(o)->st_T.z += 1000.0f;
    const int32_t before = z.l_Current;
    WOR_ComputeFogZones(w, d);
    EXPECT_EQ(z.l_Current, before);
}
} // namespace

namespace
{
TEST_F(ViewDisplayTest, ZoneSeenFromTheCurrentZoneIsPushedToWhereTheyMeet)
{
    SetupCamera();
    const MATH_tdst_Vector cam = d->st_Camera.st_Matrix.st_T;
    auto [here, hereLight] = AddZone(cam, 5.0f, 0xFF0000FFu);
    auto [there, thereLight] = AddZone({cam.x, cam.y - 30.0f, cam.z}, 5.0f, 0xFFFF0000u);
    (void)hereLight;
    // The far zone's light meets the camera's zone 5 units ahead (the camera
    // looks down -Y); an entry for another object is not taken.
    auto* list = static_cast<LGT_tdst_ObjectList*>(TEX_p_AllocZero(sizeof(LGT_tdst_ObjectList)));
    auto* handles = static_cast<LOA_tdst_Handle*>(TEX_p_AllocZero(2 * sizeof(LOA_tdst_Handle)));
    handles[0].ul_Address = host::Addr32(there);
    handles[1].ul_Address = host::Addr32(here);
    list->ul_Count = 2;
    list->apst_Handle[0] = &handles[0];
    list->ast_Vector[0] = {cam.x, cam.y - 2.0f, cam.z};
    list->apst_Handle[1] = &handles[1];
    list->ast_Vector[1] = {cam.x, cam.y - 5.0f, cam.z};
    thereLight->pst_Objects = list;
    WOR_ComputeFogZones(w, d);
    const DISP_tdst_FogZones& z = DISP_gst_FogZones;
    ASSERT_EQ(z.l_Current, static_cast<int32_t>(hereLight->ul_RunTime & 0xFF));
    const DISP_tdst_Fog& f = z.ast_Zone[thereLight->ul_RunTime & 0xFF].st_Fog;
    // t = 5: pushed out to 6 and 25, then pulled back by F (far - near) / D + near
    // with F = 4 / 38: back to 1 and 20; the colour moves a third of the way.
    EXPECT_NEAR(f.f_Near, 1.0f, 1e-4f);
    EXPECT_NEAR(f.f_Far, 20.0f, 1e-4f);
    EXPECT_NE(f.ul_Colour, 0xFFFF0000u);
    EXPECT_NE(f.ul_Colour, 0xFF0000FFu);
    thereLight->pst_Objects = nullptr;
    nok::Free(list);
    nok::Free(handles);
}
} // namespace

namespace
{
// What the fixed effect list sends the driver, between requests 31 and 32.
struct ScreenPass
{
    std::vector<MATH_tdst_Matrix> matrices; // slot 8
    std::vector<MATH_tdst_Vector> points;   // slot 10, every element's
    std::vector<VIEW_tdst_Camera> cameras;  // slot 9
    bool inside = false;
};

// An overlay with a bar half the screen wide, a tenth high, at half height.
TEST_F(ViewDisplayTest, FixedListIsDrawnThroughTheScreenCameraWhateverTheView)
{
    ENG_gi_LoopRunning = 1;
    g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
    constexpr int32_t kOverlay = 7;
    ASSERT_EQ(GFX_Create(&w->pst_GfxFixedList, GFX_C_Overlay, kOverlay, nullptr), kOverlay);
    GFX_SetFlagBit(&w->pst_GfxFixedList, kOverlay, 0, 1);
    GFX_SetFloatParam(&w->pst_GfxFixedList, kOverlay, 24001, 1.0f);
    ASSERT_NE(GFX_OverlayCreateBarComp(nullptr, kOverlay, 0, GFX_C_Comp_Drawn, 0.0f, 0.5f, 0.5f, 0.1f, 0, 1), nullptr);

    ScreenPass pass;
    RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 11 && (c.args[0] == 31 || c.args[0] == 32))
            pass.inside = c.args[0] == 31;
        if (!pass.inside)
            return;
        if (c.slot == 8)
            pass.matrices.push_back(*reinterpret_cast<const MATH_tdst_Matrix*>(c.args[0]));
        if (c.slot == 9)
            pass.cameras.push_back(*reinterpret_cast<const VIEW_tdst_Camera*>(c.args[0]));
        if (c.slot == 10)
        {
            const auto* p = reinterpret_cast<const MATH_tdst_Vector*>(c.args[1]);
            pass.points.insert(pass.points.end(), p, p + c.args[3]);
        }
    };
    const auto frame = [&]
    {
        pass = {};
        DISP_BeginFrame(d);
        WOR_DisplayWorld(w, d);
        DISP_EndFrame(d);
        return pass;
    };
    const ScreenPass first = frame();
    ASSERT_EQ(first.cameras.size(), 2u) << "the screen camera, then the view's again";
    ASSERT_FALSE(first.points.empty());
    ASSERT_FALSE(first.matrices.empty());
    // The screen camera stands at the origin: the points are camera space.
    const VIEW_tdst_Camera& screen = first.cameras[0];
    EXPECT_EQ(screen.st_Matrix.st_T.x, 0.0f);
    EXPECT_EQ(screen.st_ViewMatrix.st_Y.y, 1.0f);
    EXPECT_EQ(first.matrices[0].st_T.z, 0.0f);
    // The bar's first corner projects to its pixel: left edge, half height.
    MATH_tdst_Vector corner;
    MATH_TransformPoint(&corner, &first.matrices[0], &first.points[0]);
    MATH_tdst_Vector pixel;
    VIEW_tdst_Camera flat = screen;
    flat.ul_Flags &= ~VIEW_C_Perspective;
    VIEW_ProjectPoints(&pixel, &corner, 1, &flat);
    EXPECT_NEAR(pixel.x, screen.f_CenterX - screen.f_ScreenWidth / 2, 1e-2f);
    EXPECT_NEAR(pixel.y, screen.f_CenterY, 1e-2f);

    // The view moves and turns: the screen pass sends the very same.
    WOR_tdst_View* v = w->pst_View;
    MATH_tdst_Matrix turned;
    MTX_SetIdentity(&turned);
    turned.st_X = {0, 1, 0};
    turned.st_Y = {-1, 0, 0};
    turned.st_T = {50.0f, -20.0f, 7.0f};
    turned.ul_Type = MATH_Cul_Translation | MATH_Cul_Rotation;
    v->st_CameraMatrix = turned;
    v->f_Focal = 1.0f;
    const ScreenPass second = frame();
    ASSERT_EQ(second.points.size(), first.points.size());
    for (size_t i = 0; i < first.points.size(); i++)
    {
        EXPECT_EQ(second.points[i].x, first.points[i].x) << i;
        EXPECT_EQ(second.points[i].y, first.points[i].y) << i;
        EXPECT_EQ(second.points[i].z, first.points[i].z) << i;
    }
    ASSERT_EQ(second.matrices.size(), first.matrices.size());
    EXPECT_EQ(std::memcmp(&second.matrices[0], &first.matrices[0], sizeof(MATH_tdst_Matrix)), 0);
    // Afterwards the view's camera is back, with the stack on its view matrix.
    EXPECT_EQ(second.cameras[1].st_Matrix.st_T.x, 50.0f);
    EXPECT_EQ(second.cameras[1].f_FieldOfView, 1.0f);
    EXPECT_EQ(d->st_MatrixStack.uw_Depth, 0u);
    EXPECT_EQ(std::memcmp(&d->st_MatrixStack.ast_Stack[0], &d->st_Camera.st_ViewMatrix, sizeof(MATH_tdst_Matrix)), 0);
    GFX_ClearList(&w->pst_GfxFixedList, 0);
    ENG_gi_LoopRunning = 0;
    g_PCClock.m_f_FrameSeconds = 0.0f;
}
} // namespace
