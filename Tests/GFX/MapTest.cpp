// The map effect: showing and hiding with a fade, the palette rebuilt from
// the region bits, the tracked objects' marker layers, and the release that
// gives the material back what the map changed.
#include <cmath>

#include "DISplay/DISpending.h"
#include "GfxTestSupport.h"
#include "MATerial/MATstruct.h"
#include "TEXture/TEXlist.h"
#include "TEXture/TEXprivate.h"
#include "WORstruct.h"

namespace
{
class MapTest : public GfxTest
{
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        owner = OBJ_GameObject_Create(0x5000);
        m_objects.push_back(owner);
        material = MTL_Create();
        OBJ_pst_GetVisual(owner)->pst_Material = GOBJ_AddRef(&material->st_Header);
        // The map texture's palette: 256 colours, colour i = i.
        const int16_t pi = TEX_AddPalette(0x7700, 0);
        palette = TEX_GetPalette(pi);
        palette->uw_Flags = 0x08;
        colours = static_cast<uint32_t*>(TEX_p_AllocZero(256 * 4));
        for (uint32_t i = 0; i < 256; i++)
            colours[i] = i;
        palette->pul_Colours = colours;
        texture = TEX_AddTexture(0x7701, 0, 1);
        TEX_GetTexture(texture)->uw_Flags |= TEX_C_Palettised;
        TEX_GetTexture(texture)->w_Width = static_cast<uint16_t>(pi);
        // Layers: the base, the map, then three marker layers (textures 100-102).
        for (int32_t i = 0; i < 5; i++)
        {
            layers[i] = Block<MTL_tdst_Layer>();
            layers[i]->w_Texture = static_cast<int16_t>(i == 1 ? texture : i < 2 ? -1 : 98 + i);
            if (i)
                layers[i - 1]->pst_Next = layers[i];
        }
        material->pst_FirstLayer = layers[0];
        ASSERT_EQ(GFX_Create(&list, GFX_C_Map, 1, owner), 1);
        GFX_SetMaterial(&list, 1, &material->st_Header);
        GFX_SetFlagBit(&list, 1, 0, 1);
        const MATH_tdst_Vector c1 = {0.25f, 0.25f, 1.0f}, c2 = {0.75f, 0.75f, 0.0f};
        GFX_SetVectorParam(&list, 1, 16200, &c1);
        GFX_SetVectorParam(&list, 1, 16201, &c2);
        GFX_SetVectorParam(&list, 1, 16205, &c1);
        GFX_SetVectorParam(&list, 1, 16206, &c2);
        const MATH_tdst_Vector size = {100, 100, 0};
        GFX_SetVectorParam(&list, 1, 16203, &size);
        GFX_SetFloatParam(&list, 1, 16000, 1.0f);
        GFX_MapTrack(&list, 1, Owner({25, 25, 0}), 0, 0);
    }
    void TearDown() override
    {
        GFX_ClearList(&list, 0);
        material->pst_FirstLayer = nullptr;
        GfxTest::TearDown();
    }
    // Driver requests 22 made since the last call, with their texture.
    std::vector<uint64_t> PaletteRequests()
    {
        std::vector<uint64_t> r;
        for (const fix::DriverCall& c : rec().Of(11))
            if (c.args[0] == 22)
                r.push_back(c.args[1]);
        rec().Clear();
        return r;
    }
    static float Width(const GfxDraw& w)
    {
        const MATH_tdst_Vector& a = w.points[0];
        const MATH_tdst_Vector& b = w.points[1];
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    // The quad's width as a fraction of its full width, or -1 when not drawn.
    float Scale()
    {
        std::vector<GfxDraw> w = Frame(1);
        return w.empty() ? -1.0f : Width(w[0]) / m_full;
    }

    OBJ_tdst_GameObject* owner = nullptr;
    MTL_tdst_Material* material = nullptr;
    TEX_tdst_Palette* palette = nullptr;
    uint32_t* colours = nullptr;
    int16_t texture = -1;
    MTL_tdst_Layer* layers[5] = {};
    float m_full = 0.0f;
};

TEST_F(MapTest, HidingAFadingInMapReversesTheFade)
{
    g_PCClock.m_f_FrameSeconds = 0.05f;
    EXPECT_TRUE(Frame(1).empty()); // hidden at creation
    // Entering screen mode shows it; the full width is the screen rectangle's.
    GFX_SetIntParam(&list, 1, 16102, 0);
    for (int32_t i = 0; i < 5; i++)
        Frame(1);
    std::vector<GfxDraw> w = Frame(1);
    ASSERT_EQ(w.size(), 1u);
    m_full = Width(w[0]);
    EXPECT_EQ(w[0].points.size(), 4u);
    EXPECT_TRUE(w[0].colours.empty());
    // Show, hide and show again: each turn goes back the way it came.
    GFX_SetIntParam(&list, 1, 16100, 0);
    const float hide[2] = {0.75f, 0.5f};
    for (float k : hide)
        EXPECT_NEAR(Scale(), k, 1e-4f);
    GFX_SetIntParam(&list, 1, 16100, 1);
    EXPECT_NEAR(GFX_GetFloatParam(&list, 1, 16003), 0.1f, 1e-6f);
    EXPECT_NEAR(Scale(), 0.75f, 1e-4f);
    GFX_SetIntParam(&list, 1, 16100, 0);
    GFX_SetIntParam(&list, 1, 16100, 0); // already fading out: no change
    EXPECT_NEAR(Scale(), 0.5f, 1e-4f);
    GFX_SetIntParam(&list, 1, 16100, 1);
    GFX_SetIntParam(&list, 1, 16100, 1); // already fading in: no change
    const float show[3] = {0.75f, 1.0f, 1.0f};
    for (float k : show)
        EXPECT_NEAR(Scale(), k, 1e-4f);
    // Leaving screen mode hides at once.
    GFX_SetIntParam(&list, 1, 16102, 1);
    EXPECT_TRUE(Frame(1).empty());
    GFX_SetIntParam(&list, 1, 16100, 0); // hidden: ignored
    GFX_SetIntParam(&list, 1, 16102, 0);
    const float again[5] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float k : again)
        EXPECT_NEAR(Scale(), k, 1e-4f);
}

TEST_F(MapTest, PaletteBitsRebuildThePaletteOnlyWhenTheyChange)
{
    GFX_SetIntParam(&list, 1, 16102, 0);
    GFX_SetIntParam(&list, 1, 16103, 0x5); // slots 1 and 3 on
    rec().Clear();
    Frame(1);
    EXPECT_EQ(PaletteRequests(), (std::vector<uint64_t>{static_cast<uint64_t>(texture)}));
    // Slot k takes the on set (the captured colours 16-23) when its bit is
    // set, else set A (colours 0-7); slot 0 keeps its colours.
    for (uint32_t i = 0; i < 256; i++)
    {
        const uint32_t slot = i / 8, c = i % 8;
        const uint32_t want = slot == 0 ? i : (slot == 1 || slot == 3) ? 16 + c : c;
        ASSERT_EQ(colours[i], want) << i;
    }
    EXPECT_EQ(MTL_ul_ColorSource(layers[1]->ul_Flags), 4u);
    // Equal bits: no rebuild, no request.
    GFX_SetIntParam(&list, 1, 16103, 0x5);
    Frame(1);
    Frame(1);
    EXPECT_TRUE(PaletteRequests().empty());
    // Set B: the slots without their bit take colours 8-15.
    GFX_SetIntParam(&list, 1, 16101, 1);
    Frame(1);
    EXPECT_EQ(PaletteRequests().size(), 1u);
    EXPECT_EQ(colours[8 * 2], 8u);
    EXPECT_EQ(colours[8 * 3], 16u);
    // A new world given to the display invalidates the cached bits of the
    // maps of its lists.
    GFX_InvalidateMapPalettes(&list);
    Frame(1);
    EXPECT_EQ(PaletteRequests().size(), 1u);
    auto* world = Block<WOR_tdst_World>();
    world->pst_GfxHighList = list;
    GFX_PrepareWorldLists(world);
    world->pst_GfxHighList = nullptr;
    Frame(1);
    EXPECT_EQ(PaletteRequests().size(), 1u);
    // A palette that cannot be rewritten: no request; with set A the layer
    // shows set A by its colour kind.
    palette->uw_Flags = 0x08 | TEX_C_Palette16;
    GFX_SetIntParam(&list, 1, 16101, 0);
    Frame(1);
    EXPECT_TRUE(PaletteRequests().empty());
    EXPECT_EQ(MTL_ul_ColorSource(layers[1]->ul_Flags), 7u);
    GFX_SetIntParam(&list, 1, 16101, 1);
    Frame(1);
    EXPECT_EQ(MTL_ul_ColorSource(layers[1]->ul_Flags), 4u);
    // Removing the map gives the palette its first 24 colours and the marker
    // layers their textures back.
    palette->uw_Flags = 0x08;
    layers[2]->w_Texture = 7;
    GFX_RemoveById(&list, 1);
    for (uint32_t i = 0; i < 24; i++)
        ASSERT_EQ(colours[i], i);
    EXPECT_EQ(layers[2]->w_Texture, 100);
}

TEST_F(MapTest, PulsingSlotBlinksBetweenItsBitAndTheChosenSet)
{
    GFX_SetIntParam(&list, 1, 16102, 0);
    GFX_SetIntParam(&list, 1, 16103, 0x1); // slot 1 on
    GFX_SetIntParam(&list, 1, 16105, 0);   // slot 1 pulses
    g_PCClock.m_f_FrameSeconds = 0.125f;
    rec().Clear();
    // Timer 1.875: 1 - t/2 = 0.0625 below |sin(t 4 pi)| = 1: set A shows.
    Frame(1);
    EXPECT_EQ(colours[8], 0u);
    // Timer 1.75: |sin| = 0: the bit's on set shows.
    Frame(1);
    EXPECT_EQ(colours[8], 16u);
    // A pulse rebuilds every frame, and ends after 2 s.
    EXPECT_EQ(PaletteRequests().size(), 2u);
    for (int32_t i = 0; i < 15; i++)
        Frame(1);
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 16105), -1); // 255 read back as a byte
    rec().Clear();
    Frame(1);
    EXPECT_TRUE(PaletteRequests().empty());
    // A slot byte past the 31 palette slots has no colours to blink: the
    // palette (256 colours) is not written past its end.
    GFX_SetIntParam(&list, 1, 16105, 40);
    Frame(1);
    EXPECT_EQ(PaletteRequests().size(), 1u);
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(colours[8 + i], 16 + i);
}

TEST_F(MapTest, TrackedObjectsScrollTheLayersAndBlink)
{
    // A camera looking straight down has no heading: nothing is drawn.
    d->st_Camera.st_Matrix.st_Z = {0, 0, -1};
    GFX_SetIntParam(&list, 1, 16100, 1);
    EXPECT_TRUE(Frame(1).empty());
    // A camera looking along +y: the map quad is not turned.
    d->st_Camera.st_Matrix.st_Z = {0, 1, 0};
    GFX_SetFloatParam(&list, 1, 16001, 0.0f); // blink phase flips every draw
    const MATH_tdst_Vector off = {0.5f, 0.25f, 0};
    GFX_SetVectorParam(&list, 1, 16204, &off);
    OBJ_tdst_GameObject* a = Owner({75, 50, 0});
    OBJ_tdst_GameObject* b = Owner({50, 75, 0});
    GFX_MapTrack(&list, 1, a, 1, 0x11); // blinking, marker 1
    GFX_MapTrack(&list, 1, b, 1, 2);
    std::vector<GfxDraw> w = Frame(1);
    ASSERT_EQ(w.size(), 1u);
    // Map layer: (1 - 25/100)/1 - 0.5 on both axes.
    EXPECT_EQ(MTL_GetLayerUVOffset(layers[1]->ul_UWord), 0.25f);
    EXPECT_EQ(MTL_GetLayerUVOffset(layers[1]->ul_VWord), 0.25f);
    EXPECT_EQ(layers[2]->w_Texture, 100);
    EXPECT_EQ(MTL_GetLayerUVOffset(layers[2]->ul_UWord), 0.0f);
    EXPECT_EQ(MTL_GetLayerUVOffset(layers[2]->ul_VWord), -0.25f);
    // Blink phase on: a shows marker 1 at 0.25 - 0.25 + 0.5, 0.25 - 0.5 + 0.25.
    EXPECT_EQ(layers[3]->ul_Flags & MTL_C_Layer_Disabled, 0u);
    EXPECT_EQ(layers[3]->w_Texture, 101);
    EXPECT_EQ(MTL_GetLayerUVOffset(layers[3]->ul_UWord), 0.5f);
    EXPECT_EQ(MTL_GetLayerUVOffset(layers[3]->ul_VWord), 0.0f);
    EXPECT_EQ(layers[4]->w_Texture, 102);
    Frame(1); // blink phase off: a is hidden, b is not
    EXPECT_EQ(layers[3]->ul_Flags & MTL_C_Layer_Disabled, MTL_C_Layer_Disabled);
    EXPECT_EQ(layers[4]->ul_Flags & MTL_C_Layer_Disabled, 0u);
    // Removing a moves b into its place; the layer after it is hidden.
    GFX_MapTrack(&list, 1, Owner(), -1, 0); // not listed: nothing
    GFX_MapTrack(&list, 1, a, -1, 0);
    Frame(1);
    EXPECT_EQ(layers[3]->w_Texture, 102);
    EXPECT_EQ(layers[4]->ul_Flags & MTL_C_Layer_Disabled, MTL_C_Layer_Disabled);
    // Sixteen entries at most: the last of them takes b's place.
    for (int32_t i = 0; i < 20; i++)
        GFX_MapTrack(&list, 1, a, 1, i < 13 ? 0 : i == 13 ? 1 : 2);
    GFX_MapTrack(&list, 1, b, -1, 0);
    Frame(1);
    EXPECT_EQ(layers[3]->w_Texture, 101);
    EXPECT_EQ(layers[4]->w_Texture, 100);
}
} // namespace
