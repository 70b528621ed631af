// Ripple surfaces: the block and mask, the integer wave step, the shade ramp,
// the driver request, disturbances and the ripple list.
#include <cstring>
#include <string>
#include <utility>

#include "EffectTestSupport.h"
#include "GEOstruct.h"
#include "MDFripple.h"
#include "ModifierEffectsWriter.h"
#include "OBJstruct.h"
#include "VISstruct.h"
#include "Win32.h"
#include "base/memory/Allocator.h"

namespace
{
// Lives at namespace scope because the debug hook that appends to it is a lambda without captures.
std::string g_debugText;

class RippleTest : public DisplayModifierTest
{
protected:
    // A ripple on a W x H texture, ready to step (its buffers made by a
    // first step), in the list as drawn.
    MDF_tdst_Ripple* MakeRipple(OBJ_tdst_GameObject* owner, uint16_t w, uint16_t h)
    {
        // The first step needs the image texture's size and the HasTexture bit, so both are set
        // before it. Unapply then puts the ripple in the list and marks it drawn.
        MDF_tdst_Modifier* m = LoadOne(owner, 17, fix::RippleBlock());
        auto* r = static_cast<MDF_tdst_Ripple*>(m->p_Data);
        // The running counter gives each ripple of a test its own texture key, so changing one
        // texture's size leaves the others alone.
        const int16_t t = TEX_AddTexture(0x5000 + m_textures++, 0, 1);
        TEX_GetTexture(t)->w_Width = w;
        TEX_GetTexture(t)->w_Height = h;
        r->uw_ImageTexture = uint16_t(t);
        r->uw_TargetTexture = 77;
        r->ul_State |= MDF_C_Ripple_HasTexture;
        MDF_Ripple_Step(r);
        // Unit axes make a point's x and y fractions of the surface: on 16 columns, x 0.53 gives
        // 8.48, so column 8.
        r->st_U = {1.0f, 0.0f, 0.0f};
        r->st_V = {0.0f, 1.0f, 0.0f};
        MDF_Ripple_Unapply(m, nullptr);
        return r;
    }
    // Heights lie row by row. A step swaps the two buffers, so a reference taken before it names a
    // cell of the other buffer afterwards; call again after each step.
    static int16_t& A(MDF_tdst_Ripple* r, int32_t x, int32_t y) { return r->pw_A[y * r->l_Width + x]; }
    static int16_t& B(MDF_tdst_Ripple* r, int32_t x, int32_t y) { return r->pw_B[y * r->l_Width + x]; }

    // Draws an object whose points are the given ones.
    void Disturb(OBJ_tdst_GameObject* o, std::vector<MATH_tdst_Vector> points)
    {
        // The geometry supplies only the point count, while the positions come from the display's
        // current points. That pointer is cleared at the end because the vector dies with this
        // call.
        GEO_tdst_Object g{};
        g.l_NbPoints = int32_t(points.size());
        d->pst_CurrentPoints = points.data();
        MDF_Ripple_DisturbFromObject(o, &g);
        d->pst_CurrentPoints = nullptr;
    }
    uint32_t m_textures = 0;
};
} // namespace

TEST_F(RippleTest, BlockWithAndWithoutMaskAndACopyOwnsItsMask)
{
    EXPECT_EQ(fix::RippleBlock().size(), 8u);
    const std::vector<uint8_t> rows{1, 0, 2}, cells{4, 5, 6};
    OBJ_tdst_GameObject* o = MakeHost();
    MDF_tdst_Modifier* m = LoadOne(o, 17, fix::RippleBlock(&rows, &cells));
    ASSERT_NE(m, nullptr);
    // The masked block takes 16 bytes plus one for each row count and each cell; the other 8
    // belong to the list around it.
    EXPECT_EQ(m_consumed, 8u + 16u + 3u + 3u);
    EXPECT_EQ(m->ul_Flags, 0u);
    auto* r = static_cast<MDF_tdst_Ripple*>(m->p_Data);
    EXPECT_EQ(r->ul_MaskRows, 3u);
    EXPECT_EQ(r->puc_MaskCells[2], 6);
    EXPECT_EQ(r->pst_Owner, o);

    OBJ_tdst_GameObject* c = MakeHost();
    MDF_CopyModifierList(c, o);
    auto* cr = static_cast<MDF_tdst_Ripple*>(c->pst_Extended->pst_Modifiers->p_Data);
    // Each modifier must have mask arrays of its own, or destroying one would leave the other with
    // freed memory.
    EXPECT_NE(cr->puc_MaskRows, r->puc_MaskRows);
    EXPECT_EQ(cr->puc_MaskCells[1], 5);
    EXPECT_EQ(cr->pw_A, nullptr);
    EXPECT_EQ(cr->pst_Owner, c);

    // One byte short of its last mask cell, the block is refused and the load returns 0.
    auto cut = fix::RippleBlock(&rows, &cells);
    cut.pop_back();
    EXPECT_EQ(Load(MakeHost(), fix::ModifierList({{17, 0, cut}})), 0u);
}

TEST_F(RippleTest, WaveStepDampsClampsAndSwaps)
{
    MDF_tdst_Ripple* r = MakeRipple(MakeHost(), 16, 8);
    struct Case
    {
        // The new height is half the sum of the four neighbours in B less the cell's own height in
        // A, then less its own 256th, then clamped. With 5000 around, 10000 damps to 9961 and is
        // cut to 8192; clamping first would give 8160.
        int16_t neighbour, own, expected;
    } cases[] = {
        {128, 0, 255},     // h 256 damps to 255
        {0, 256, -255},    // h -256 damps to -255
        {5000, 0, 8192},   // above the bound
        {-5000, 0, -8192}, // below it
        {1000, 1000, 997}, // (4000 >> 1) - 1000, damped
    };
    for (const Case& c : cases)
    {
        std::memset(r->pw_A, 0, size_t(r->l_Width * r->l_Height) * 2);
        std::memset(r->pw_B, 0, size_t(r->l_Width * r->l_Height) * 2);
        for (auto [x, y] : {std::pair{4, 4}, {6, 4}, {5, 3}, {5, 5}})
            B(r, x, y) = c.neighbour;
        A(r, 5, 4) = c.own;
        // Kept from before the step, since the result overwrites A and the pointers are then
        // exchanged.
        int16_t* oldA = r->pw_A;
        MDF_Ripple_Step(r);
        EXPECT_EQ(r->pw_B, oldA); // the computed buffer becomes B
        EXPECT_EQ(B(r, 5, 4), c.expected) << c.neighbour << " " << c.own;
    }
}

TEST_F(RippleTest, FlatFieldShadesTransparentAndTheRequestIsTheDriversToServe)
{
    MDF_tdst_Ripple* r = MakeRipple(MakeHost(), 8, 8);
    EXPECT_EQ(MDF_gaul_RippleRamp[128], 0u);
    EXPECT_EQ(MDF_gaul_RippleRamp[32], 0xFF000000u);  // a quarter turn: opaque, no grey below 129
    EXPECT_EQ(MDF_gaul_RippleRamp[160], 0xFF808080u); // past the middle the grey shows
    fix::RecordingDriver::Get().Clear();
    MDF_tdst_RippleRequest seen{};
    fix::RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        // The request is copied during the call, so the checks below do not depend on how long the
        // caller's structure lives.
        if (c.slot == 11 && c.args[0] == MDF_C_RippleRequest)
            seen = *reinterpret_cast<const MDF_tdst_RippleRequest*>(c.args[1]);
    };
    MDF_Ripple_Step(r);
    for (int32_t i = 0; i < 64; i++)
        ASSERT_EQ(r->pul_Colours[i], 0u) << i;
    EXPECT_EQ(seen.pul_Colours, r->pul_Colours);
    EXPECT_EQ(seen.ul_Texture, 77u);

    // The placeholder driver only tells it cannot.
    DISP_SetupDriverTable(d);
    host::SetDebugOutputHook([](const char* text) { g_debugText += text; });
    // Emptied after the driver table is set up, so that only text from the step is searched.
    g_debugText.clear();
    MDF_Ripple_Step(r);
    host::SetDebugOutputHook(nullptr);
    EXPECT_NE(g_debugText.find("Unsupported request id (0x00000025)"), std::string::npos);
}

TEST_F(RippleTest, ObjectsCloseToThePlaneDropAnImpulseThatWraps)
{
    MDF_tdst_Ripple* r = MakeRipple(MakeHost(), 16, 16);
    OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_Dyna);
    Disturb(o, {{0.53f, 0.53f, 0.15f}}); // 0.15 off the plane: none
    EXPECT_EQ(A(r, 8, 8), 0);
    // The first two points fall on the same cell from either side of the plane, yet it ends at
    // 1024, as with a single point: impulses do not add up. The third lies at three times the
    // surface's width, outside it.
    Disturb(o, {{0.53f, 0.53f, 0.1f}, {0.53f, 0.53f, -0.1f}, {3.0f, 0.5f, 0.0f}});
    EXPECT_EQ(A(r, 8, 8), 1024);
    EXPECT_EQ(B(r, 8, 8), -1024);
    // Strength falls off in square rings, by the larger of the column and row distances: 1024 at
    // 1, 768 at 2, 256 at 4 and nothing at 5. So the corner (12, 12) is reached while (13, 8) is
    // not.
    EXPECT_EQ(A(r, 9, 7), 1024);
    EXPECT_EQ(A(r, 10, 8), 768);
    EXPECT_EQ(A(r, 12, 12), 256);
    EXPECT_EQ(A(r, 13, 8), 0);

    std::memset(r->pw_A, 0, 16 * 16 * 2);
    Disturb(o, {{0.97f, 0.5f, 0.0f}}); // column 15: wraps to the left
    EXPECT_EQ(A(r, 15, 8), 1024);
    // Column 3 is four columns from 15 across the edge (19 - 15), hence 256; column 4 is five away
    // and stays 0.
    EXPECT_EQ(A(r, 3, 8), 256);
    EXPECT_EQ(A(r, 4, 8), 0);

    // Neither the owner nor an object without those identity bits disturbs.
    std::memset(r->pw_A, 0, 16 * 16 * 2);
    Disturb(r->pst_Owner, {{0.5f, 0.5f, 0.0f}});
    Disturb(MakeHost(), {{0.5f, 0.5f, 0.0f}});
    EXPECT_EQ(A(r, 8, 8), 0);
}

TEST_F(RippleTest, MaskHoldsCellsAndOnlyDrawnRipplesStayListed)
{
    OBJ_tdst_GameObject* o = MakeHost();
    MDF_tdst_Ripple* r = MakeRipple(o, 8, 4);
    // Row 1 holds columns 2 and 3; a count past the cells is not followed.
    const std::vector<uint8_t> rows{0, 2, 0, 9}, cells{2, 3, 200};
    OBJ_tdst_GameObject* m = MakeHost();
    MDF_tdst_Modifier* masked = LoadOne(m, 17, fix::RippleBlock(&rows, &cells));
    auto* mr = static_cast<MDF_tdst_Ripple*>(masked->p_Data);
    // Sharing the first ripple's texture gives this one the same 8 x 4 size, which the buffer
    // sizes and indices below rely on.
    mr->uw_ImageTexture = r->uw_ImageTexture;
    mr->ul_State |= MDF_C_Ripple_HasTexture;
    MDF_Ripple_Step(mr);
    std::memset(mr->pw_B, 0, 8 * 4 * 2);
    for (int32_t x = 0; x < 8; x++)
        mr->pw_A[8 + x] = 100;
    MDF_Ripple_Step(mr);
    // Cells (2, 1) and (3, 1) were held at 0 before the wave read them.
    EXPECT_EQ(mr->pw_B[8 + 2], 0);
    EXPECT_EQ(mr->pw_B[8 + 3], 0);
    // With B flat the wave gives 0 - 100, and -100 >> 8 is -1, so the result is -99. The held
    // cells would show the same value had the mask not zeroed them first.
    EXPECT_EQ(mr->pw_B[8 + 4], -100 - (-100 >> 8));

    // Drawn in two views: stepped once; not drawn: unlisted, heights kept.
    MDF_Ripple_Unapply(o->pst_Extended->pst_Modifiers.Get(), nullptr);
    // Written to B because the step's swap turns B into A, where the height is read back below.
    B(r, 3, 2) = 40;
    MDF_Ripple_StepAll();
    EXPECT_EQ(MDF_pst_RippleList(), r);
    EXPECT_EQ(r->ul_State & (MDF_C_Ripple_Drawn | MDF_C_Ripple_Stepped), MDF_C_Ripple_Stepped);
    const int16_t kept = A(r, 3, 2);
    // Nothing has drawn the ripple since the last pass, so this one unlists it without stepping; a
    // step would have swapped the buffers and changed the height read.
    MDF_Ripple_StepAll();
    EXPECT_EQ(MDF_pst_RippleList(), nullptr);
    EXPECT_EQ(r->ul_State & MDF_C_Ripple_Listed, 0u);
    EXPECT_EQ(A(r, 3, 2), kept);
    MDF_Ripple_Unapply(o->pst_Extended->pst_Modifiers.Get(), nullptr);
    EXPECT_EQ(MDF_pst_RippleList(), r);
    // Destroying the modifier must also unlink its ripple, or the list would keep a pointer to
    // freed memory. The ripple must not be used after this.
    MDF_DestroyModifierList(o);
    EXPECT_EQ(MDF_pst_RippleList(), nullptr);
}

TEST_F(RippleTest, TheGeometryDrawHandsEachDrawnGeometryToTheRipples)
{
    MDF_tdst_Ripple* r = MakeRipple(MakeHost(), 16, 16);
    OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Dyna);
    GEO_tdst_Object* g = GEO_Create(1, 0, 0, 0);
    g->dst_Point[0] = {0.53f, 0.53f, 0.05f};
    OBJ_pst_GetVisual(o)->pst_Object = &g->st_Header;
    d->ul_CurrentDrawMask = 0xFFFFFFFFu;
    GEO_Draw(o);
    // Detached before the geometry is freed, so the object never points at released memory. The
    // geometry's data goes first, then the structure itself.
    OBJ_pst_GetVisual(o)->pst_Object = nullptr;
    GEO_FreeData(g);
    nok::Free(g);
    EXPECT_EQ(A(r, 8, 8), 1024);
}
