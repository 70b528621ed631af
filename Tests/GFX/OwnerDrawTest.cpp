// Effects that draw something of their owner: the text burst, which copies
// a text of the owner's text object into fading screen quads, and the object
// display, which draws the owner itself somewhere else.
#include "CAMera/VIEWcamera.h"
#include "GfxTestSupport.h"
#include "MATerial/MATstruct.h"
#include "TEXture/TXOedit.h"
#include "TEXture/TXOfont.h"
#include "TEXture/TXOstruct.h"

namespace
{
class TextBurstTest : public GfxTest
{
protected:
    // An owner whose text object holds one string of three letters "AB\x01",
    // each 64 by 48 units (a tenth of the screen), at x = 0, 64, 128.
    OBJ_tdst_GameObject* TextOwner(uint16_t stringFlags)
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0x5000);
        m_objects.push_back(o);
        TXO_tdst_TextObject* t = TXO_Create();
        t->ul_NbLetters = 3;
        t->dst_Letters = static_cast<TXO_tdst_Letter*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), 3 * sizeof(TXO_tdst_Letter)));
        const uint32_t codes[3] = {'A', 'B', 1};
        for (int32_t i = 0; i < 3; i++)
            t->dst_Letters.Get()[i] = {codes[i], static_cast<int16_t>(64 * i), 0, 64, 48, 0xFFFFFFFFu};
        TXO_tdst_String& s = t->dst_Strings.Get()[0];
        s.uw_Number = 3;
        s.uw_Flags = stringFlags;
        s.f_X = 0.5f;
        s.f_Y = 0.5f;
        OBJ_pst_GetVisual(o)->pst_Object = GOBJ_AddRef(&t->st_Header);
        MTL_tdst_Material* m = MTL_Create();
        OBJ_pst_GetVisual(o)->pst_Material = GOBJ_AddRef(&m->st_Header);
        TXO_tdst_Font* f = TXO_GetFontOfMaterial(&m->st_Header, 0);
        f->ast_Glyph['A' - 32] = {0.1f, 0.2f, 0.3f, 0.4f};
        f->ast_Glyph[0] = {0.5f, 0.6f, 0.7f, 0.8f};
        return o;
    }
    // The world point of a screen point given in viewport fractions.
    MATH_tdst_Vector World(float x, float y, float depth) const
    {
        const VIEW_tdst_Camera& c = d->st_Camera;
        const MATH_tdst_Vector s = {c.f_CenterX + (x - 0.5f) * c.f_ScreenWidth,
                                    c.f_CenterY + (y - 0.5f) * c.f_ScreenHeight, depth};
        MATH_tdst_Vector w;
        VIEW_ScreenToWorld(&c, &w, &s);
        return w;
    }
};

void ExpectNear(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TextBurstTest, NeedsAnOwnerWithATextObject)
{
    EXPECT_EQ(GFX_Create(&list, GFX_C_TextBurst, 1, Owner()), -1);
    EXPECT_EQ(GFX_Create(&list, GFX_C_TextBurst, 1, nullptr), -1);
    EXPECT_EQ(GFX_CreateDynamic(&list, GFX_C_TextBurst, Owner()), -1);
    EXPECT_EQ(Count(), 0);
    ASSERT_EQ(GFX_Create(&list, GFX_C_TextBurst, 1, TextOwner(0)), 1);
    EXPECT_EQ(Find(1)->uw_Flags, GFX_C_Drawn | GFX_C_RemoveWhenFinished);
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 19101), -1);
    EXPECT_EQ(static_cast<uint32_t>(GFX_GetIntParam(&list, 1, 19102)), 0xFFFFFF00u);
    // No text taken yet, or a text that does not exist: nothing drawn, not over.
    EXPECT_TRUE(Frame(1).empty());
    GFX_SetIntParam(&list, 1, 19100, 70);
    EXPECT_TRUE(Frame(1).empty());
    GFX_SetIntParam(&list, 1, 19100, 1); // an empty string
    EXPECT_TRUE(Frame(1).empty());
    EXPECT_EQ(Find(1)->uw_Flags & GFX_C_Finished, 0);
}

TEST_F(TextBurstTest, FadesInOverAFifthOfASecondAndLastsFiveSeconds)
{
    ASSERT_EQ(GFX_Create(&list, GFX_C_TextBurst, 1, TextOwner(0)), 1);
    GFX_SetIntParam(&list, 1, 19100, 0);
    g_PCClock.m_f_FrameSeconds = 0.05f;
    for (int32_t frame = 1; frame <= 4; frame++)
    {
        std::vector<GfxDraw> w = Frame(1);
        ASSERT_EQ(w.size(), 1u);
        ASSERT_EQ(w[0].colours.size(), 12u);
        // Alpha 255 * (elapsed / 0.2), full from 0.2 s on.
        const double alpha = frame < 4 ? 255.0 * 0.25 * frame : 255.0;
        EXPECT_NEAR(static_cast<double>(w[0].colours[0] >> 24), alpha, 3.0) << frame;
        EXPECT_NEAR(static_cast<double>(w[0].colours[1] >> 24), alpha, 3.0) << frame;
        EXPECT_EQ(w[0].colours[1] & 0xFF, 0u);
    }
    // Vertices 0 and 3 of each quad are the top ones.
    std::vector<GfxDraw> w = Frame(1);
    for (int32_t v = 0; v < 12; v++)
        EXPECT_EQ(w[0].colours[v], (v & 3) == 0 || (v & 3) == 3 ? 0xFFFFFFFFu : 0xFFFFFF00u) << v;
    EXPECT_EQ(w[0].triangles[0], 6);
    EXPECT_EQ(w[0].firstElement[1].auw_Index[0], 2);
    EXPECT_EQ(w[0].firstElement[1].auw_Index[1], 3);
    EXPECT_EQ(w[0].firstElement[1].auw_Index[2], 0);
    // 5 s in all: drawn through 4.95 s, finished by 5.05 s and then removed.
    for (int32_t frame = 6; frame < 100; frame++)
        ASSERT_EQ(Frame(1).size(), 1u) << frame;
    Frame(1);
    EXPECT_TRUE(Frame(1).empty());
    Frame(1);
    EXPECT_EQ(Find(1), nullptr);
}

TEST_F(TextBurstTest, QuadsFollowTheAlignmentAndTheGlyphs)
{
    // Centred both ways: the letters' extent (0.3 by 0.1) is centred on (0.5, 0.5).
    ASSERT_EQ(GFX_Create(&list, GFX_C_TextBurst, 1, TextOwner(1 | 4)), 1);
    GFX_SetIntParam(&list, 1, 19100, 0);
    std::vector<GfxDraw> w = Frame(1);
    ASSERT_EQ(w.size(), 1u);
    ExpectNear(w[0].points[0], World(0.35f, 0.45f, 0.06f));
    ExpectNear(w[0].points[2], World(0.45f, 0.55f, 0.06f));
    ExpectNear(w[0].points[10], World(0.65f, 0.55f, 0.06f));
    // Right and bottom aligned: the extent ends at (0.5, 0.5).
    ASSERT_EQ(GFX_Create(&list, GFX_C_TextBurst, 2, TextOwner(2 | 8)), 2);
    GFX_SetIntParam(&list, 2, 19100, 0);
    GFX_SetFlagBit(&list, 1, 0, 0);
    w = Frame(1);
    ASSERT_EQ(w.size(), 1u);
    ExpectNear(w[0].points[0], World(0.2f, 0.4f, 0.06f));
    ExpectNear(w[0].points[10], World(0.5f, 0.5f, 0.06f));
}

TEST_F(TextBurstTest, UVsComeFromTheLettersGlyphs)
{
    OBJ_tdst_GameObject* o = TextOwner(0);
    ASSERT_EQ(GFX_Create(&list, GFX_C_TextBurst, 1, o), 1);
    GFX_SetIntParam(&list, 1, 19100, 0);
    GEO_tdst_UV uv[12];
    GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_Draw = nullptr;
    GFX_RenderList(&list, 1);
    ASSERT_NE(GFX_gpst_SharedGeometry, nullptr);
    std::memcpy(uv, reinterpret_cast<GEO_tdst_Object*>(GFX_gpst_SharedGeometry)->dst_UV.Get(), sizeof(uv));
    // 'A' (u 0.1-0.2, v 0.3-0.4); a code below 32 takes glyph 0.
    const float a[4][2] = {{0.1f, 0.3f}, {0.1f, 0.4f}, {0.2f, 0.4f}, {0.2f, 0.3f}};
    for (int32_t k = 0; k < 4; k++)
    {
        EXPECT_EQ(uv[k].fU, a[k][0]) << k;
        EXPECT_EQ(uv[k].fV, a[k][1]) << k;
    }
    EXPECT_EQ(uv[8].fU, 0.5f);
    EXPECT_EQ(uv[8].fV, 0.7f);
    EXPECT_EQ(uv[10].fU, 0.6f);
    EXPECT_EQ(uv[10].fV, 0.8f);
}

// What the object display's owner looked like while it was drawn.
struct OwnerAtDraw
{
    int32_t count;
    MATH_tdst_Vector at;
    uint32_t status;
    uint8_t level;
} g_atDraw;
OBJ_tdst_GameObject* g_shown;

using ObjectDisplayTest = TextBurstTest;

TEST_F(ObjectDisplayTest, DrawsItsOwnerWhereTheVectorSaysAndPutsItBack)
{
    EXPECT_EQ(GFX_Create(&list, GFX_C_ObjectDisplay, 1, Owner()), -1); // no visual
    EXPECT_EQ(GFX_Create(&list, GFX_C_ObjectDisplay, 1, nullptr), -1);
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0x5000);
    m_objects.push_back(o);
    OBJ_pst_GetVisual(o)->pst_Object = &GEO_Create(3, 3, 1, 0)->st_Header;
    OBJ_pst_GetGlobalMatrix(o)->st_T = {1, 2, 3};
    o->uc_DisplayLevel = 0;
    g_shown = o;
    GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_Draw = [](OBJ_tdst_GameObject* drawn)
    {
        if (drawn != g_shown)
            return;
        g_atDraw = {g_atDraw.count + 1, OBJ_pst_GetGlobalMatrix(drawn)->st_T, drawn->ul_StatusFlags,
                    drawn->uc_DisplayLevel};
    };
    ASSERT_EQ(GFX_Create(&list, GFX_C_ObjectDisplay, 1, o), 1);
    EXPECT_EQ(Find(1)->uw_Flags, GFX_C_Drawn);
    const MATH_tdst_Vector* v = GFX_GetVectorParam(&list, 1, 17200);
    ASSERT_NE(v, nullptr);
    ExpectNear(*v, {1, 1, 1});
    const MATH_tdst_Vector place = {10, 20, 30};
    GFX_SetVectorParam(&list, 1, 17200, &place);
    g_atDraw = {};
    Frame(1);
    EXPECT_EQ(g_atDraw.count, 1);
    ExpectNear(g_atDraw.at, place);
    EXPECT_NE(g_atDraw.status & OBJ_C_StatusFlag_Visible, 0u);
    EXPECT_EQ(g_atDraw.level, 1);
    ExpectNear(OBJ_pst_GetGlobalMatrix(o)->st_T, {1, 2, 3});
    EXPECT_EQ(o->ul_StatusFlags & OBJ_C_StatusFlag_Visible, 0u);
    EXPECT_EQ(o->uc_DisplayLevel, 0);
    // Flag 0x100: an offset from where the owner stands.
    GFX_SetFlagBit(&list, 1, 8, 1);
    Frame(1);
    ExpectNear(g_atDraw.at, {11, 22, 33});
    // Flag 0x200: a screen point in viewport fractions with a depth.
    GFX_SetFlagBit(&list, 1, 8, 0);
    GFX_SetFlagBit(&list, 1, 9, 1);
    const MATH_tdst_Vector screen = {0.25f, 0.75f, 2.0f};
    GFX_SetVectorParam(&list, 1, 17200, &screen);
    Frame(1);
    ExpectNear(g_atDraw.at, World(0.25f, 0.75f, 2.0f));
    EXPECT_EQ(g_atDraw.count, 3);
    // Never finished.
    EXPECT_EQ(Find(1)->uw_Flags & GFX_C_Finished, 0);
}
} // namespace
