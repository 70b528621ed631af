// A blended object drawn the way the world draws it: queued in the
// depth-sorted list by its geometry draw, then drawn with the list at the end
// of the view, on the 32 x 24 target with identity projection.
#include <array>
#include <memory>

#include "DISobject.h"
#include "DISpending.h"
#include "DISwork.h"
#include "DriverFixture.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "MATerial/MATstruct.h"
#include "MSTKstack.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "PCVertexShaderState.h"
#include "PixelShaderSet.h"
#include "SORTlist.h"
#include "VISstruct.h"

namespace
{
// A square of half-size 0.25 in its object's xy plane, white at half alpha,
// alpha-blended: a material the geometry draw sorts.
struct GlassSquare
{
    std::array<MATH_tdst_Vector, 4> points{{{-0.25f, 0.25f, 0}, {0.25f, 0.25f, 0}, {-0.25f, -0.25f, 0}, {0.25f, -0.25f, 0}}};
    std::array<GEO_tdst_UV, 4> uvs{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    std::array<GEO_tdst_Triangle, 3> tris{{{{0, 2, 1}, {0, 2, 1}, 0}, {{1, 2, 3}, {1, 2, 3}, 0}, {{}, {}, 0xFFFFFFFFu}}};
    GEO_tdst_Element element{};
    GEO_tdst_Object geometry{};
    MTL_tdst_Layer layer{};
    MTL_tdst_Material material{};
    VIS_tdst_Visual visual{};
    OBJ_tdst_Base base{};
    MATH_tdst_Matrix matrix{};
    OBJ_tdst_GameObject object{};

    explicit GlassSquare(const MATH_tdst_Vector& at)
    {
        element.l_NbTriangles = 2;
        element.dst_Triangles = tris.data();
        GOBJ_Init(&geometry.st_Header, GOBJ_C_Type_Geometry);
        geometry.l_NbPoints = geometry.l_NbUVs = 4;
        geometry.dst_Point = points.data();
        geometry.dst_UV = uvs.data();
        geometry.l_NbElements = 1;
        geometry.dst_Element = &element;
        layer.w_Texture = -1;
        // Colour source 2 (the material's colour), blending mode 1 (alpha),
        // the layer's alpha 255 - 0x7F from its generation parameters.
        layer.ul_Flags = 2u << 13 | 1u << 16 | MTL_C_Layer_Transparency;
        layer.uw_GenParams = 0x7F00;
        GOBJ_Init(&material.st_Header, GOBJ_C_Type_Material);
        material.ul_Color = 0xFFFFFFFFu;
        material.pst_FirstLayer = &layer;
        MTL_ComputeSummaryFlags(&material);
        visual.pst_Object = &geometry.st_Header;
        visual.pst_Material = &material.st_Header;
        // Geometry drawn, no lights, either side; neither "draw now" nor "sorted" forced.
        visual.ul_DrawMask = 0x0D2255FF;
        base.p_VisuOrAnim = reinterpret_cast<uint8_t*>(&visual);
        MTX_SetIdentity(&matrix);
        matrix.st_T = at;
        matrix.ul_Type |= MATH_Cul_Translation;
        object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject;
        object.pst_Matrices = &matrix;
        object.pst_Base = &base;
    }
};

class SortedDrawTest : public DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        m_work.reset(new uint8_t[DISP_C_WorkBufferSize]());
        g_st_Display.puc_WorkBuffer = m_work.get();
        DISP_pst_Work(&g_st_Display)->pul_SourceColors = DISP_pst_Work(&g_st_Display)->aul_Colors;
        g_st_Display.ul_GlobalDrawMask = 0xFFFFFFFFu;
        MSTK_Init(&g_st_Display.st_MatrixStack);
        DISP_gpst_Current = &g_st_Display;
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        GameSettingsMgr::Get().SetHardwareCaps(c_ul_CapPixelShader | c_ul_CapVertexShader);
        PixelShaderSet::Init(m_device);
        SORT_Init();
    }
    std::unique_ptr<uint8_t[]> m_work;
};
} // namespace

TEST_F(SortedDrawTest, BlendedObjectIsQueuedThenDrawnWhereItStands)
{
    MATH_tdst_Matrix identity{};
    MTX_SetIdentity(&identity);
    PCVertexShaderState::SetProjection(&identity);
    // The view moves everything right by 0.5 and the object stands 0.5 left
    // of the origin: it is seen in the middle. Drawn with the view alone (the
    // matrix left current by the last sorted list), it would stand right.
    MATH_tdst_Matrix view = identity;
    view.st_T = {0.5f, 0, 0};
    view.ul_Type |= MATH_Cul_Translation;
    MSTK_Reset(&g_st_Display.st_MatrixStack, &view);
    SORT_DrawAll();
    ASSERT_EQ(g_st_Display.pst_CurrentMatrix.Get(), &g_st_Display.st_MatrixStack.ast_Stack[0]);

    // Engine records hold their parts' addresses in 4-byte fields: on the heap.
    auto glass = std::make_unique<GlassSquare>(MATH_tdst_Vector{-0.5f, 0, 0.5f});
    Xbox_l_Clear(3, 0xFF000000u);
    DISP_DrawObject(&glass->object);
    // Blended: not drawn with the world, but queued.
    std::vector<D3DCOLOR> px = ReadBack();
    ASSERT_EQ(px.size(), 32u * 24u);
    EXPECT_EQ(px[12 * 32 + 16] & 0xFFFFFFu, 0u) << "drawn at once";

    SOFT_DrawQueued();
    px = ReadBack();
    // Half-size 0.25 of the 32 x 24 target: pixels 12 to 19 across, 9 to 14 down.
    auto red = [&](int x, int y) { return static_cast<int>(px[y * 32 + x] >> 16 & 0xFF); };
    for (auto [x, y] : {std::pair{16, 12}, {13, 10}, {18, 13}})
        EXPECT_NEAR(red(x, y), 0x80, 2) << x << "," << y;
    for (auto [x, y] : {std::pair{24, 12}, {8, 12}, {16, 4}, {16, 20}, {0, 0}})
        EXPECT_EQ(px[y * 32 + x] & 0xFFFFFFu, 0u) << x << "," << y;
}
