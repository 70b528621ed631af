// Font glyph tables, animated textures and texture descriptors.
#include <gtest/gtest.h>

#include <cstring>

#include "TEXdesc.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "TXOfont.h"
#include "LOAread.h"
#include "base/memory/Allocator.h"
#include "TextureWriter.h"

namespace
{
// Checks font glyph tables, animated textures, image resources and shared descriptors by building
// their binary form in memory and reading back what the parsers stored. Each test runs on a global
// texture list opened in SetUp and closed in TearDown, so the indices from TEX_AddTexture hold for
// that one test. Animations and descriptors refer to entries of this list and hold counted
// references to them, which the tests follow through the count bits and TEX_TextureExists.
class TexturesTest : public ::testing::Test
{
protected:
    void SetUp() override { TEX_InitGlobalList(); }
    void TearDown() override
    {
        TEX_CloseGlobalList();
        TXO_FreeFonts();
    }
};

TEST_F(TexturesTest, FontDescriptionsLoadOnlyWhenWellFormed)
{
    TXO_tdst_Font f{};
    // The size must be set before parsing, because the half-texel offset is divided by it.
    f.uw_Width = 256, f.uw_Height = 128;
    fix::Bytes good = fix::FontDesc({{'A', 0.25f, 0.5f, 0.375f, 0.625f}});
    ASSERT_EQ(TXO_ParseFontDesc(&f, good.data(), static_cast<uint32_t>(good.size())), 1);
    // The glyph table starts at code 32, so 'A' (65) sits at index 33. Only the first corner moves
    // in by half a texel: U0 is 0.25 + 0.5/256 = 0.251953125, while U1 and V1 stay as written.
    const TXO_tdst_Glyph& g = f.ast_Glyph['A' - 32];
    EXPECT_FLOAT_EQ(g.f_U0, 0.25f + 0.5f / 256);
    EXPECT_FLOAT_EQ(g.f_U1, 0.375f);
    EXPECT_FLOAT_EQ(g.f_V0, 0.5f + 0.5f / 128);
    EXPECT_FLOAT_EQ(g.f_V1, 0.625f);

    TXO_tdst_Font e{};
    fix::Bytes open = fix::FontDesc({{'A', 0.25f, 0.5f, 0.375f, 0.625f}}, false);
    EXPECT_EQ(TXO_ParseFontDesc(&e, open.data(), static_cast<uint32_t>(open.size())), 0);
    EXPECT_EQ(e.ast_Glyph['A' - 32].f_U1, 0.0f) << "no glyph loaded";
    // The valid 'A' comes before code 300, yet it is not kept either: one bad entry refuses the
    // whole table.
    fix::Bytes badCode = fix::FontDesc({{'A', 0, 0, 0, 0}, {300, 0.5f, 0, 0, 0}});
    EXPECT_EQ(TXO_ParseFontDesc(&e, badCode.data(), static_cast<uint32_t>(badCode.size())), 0);
    EXPECT_EQ(e.ast_Glyph['A' - 32].f_U0, 0.0f);
    fix::Bytes tiny(11, 'F');
    EXPECT_EQ(TXO_ParseFontDesc(&e, tiny.data(), 11), 0);
}

TEST_F(TexturesTest, AnimatedTextureStepsWhenItsCounterFallsBelowZero)
{
    int16_t t = TEX_AddTexture(0x500, 0, 0);
    int16_t f0 = TEX_AddTexture(0x501, 0, 0), f1 = TEX_AddTexture(0x502, 0, 0);
    // Two frames of 8 bytes each: a 32-bit key, a 16-bit duration and a 16-bit texture index.
    auto* frames = static_cast<TEX_tdst_AnimFrame*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 16));
    frames[0] = {0x501, 3, f0};
    frames[1] = {0x502, 5, f1};
    // The animation needs one reference on each frame texture; TEX_RemoveAnimated gives them back,
    // which is why f0 is gone afterwards.
    TEX_AddTextureRef(f0), TEX_AddTextureRef(f1);
    TEX_AddAnimated(t, 2, 0, frames);
    // An animated texture keeps the index of its current frame in w_Height.
    EXPECT_EQ(TEX_GetTexture(t)->w_Height, f0);
    // A little over 1/60 s, so that float rounding cannot leave a tick short of a whole step.
    const float tick = 1.0f / 60.0f + 1e-6f;
    // Duration 3 counts 3, 2, 1, 0 over these ticks; only the fourth takes it below zero and steps
    // to f1.
    for (int i = 0; i < 3; i++)
        TEX_UpdateAnimated(tick);
    EXPECT_EQ(TEX_GetTexture(t)->w_Height, f0) << "frame 0 for 4 ticks";
    TEX_UpdateAnimated(tick);
    EXPECT_EQ(TEX_GetTexture(t)->w_Height, f1);
    // Removal releases the frames and frees the slot for the next one.
    TEX_RemoveAnimated(t);
    EXPECT_FALSE(TEX_TextureExists(f0));
    EXPECT_EQ(TEX_FindAnimated(t), nullptr);
    EXPECT_EQ(TEX_AddAnimated(t, 0, 0, nullptr)->uc_Current, 255);
    TEX_RemoveAnimated(t);
}

TEST_F(TexturesTest, AnimatedResourceFramesDirectAndStreamed)
{
    fix::TexHeader h;
    h.kind = TEX_C_KindAnimated;
    TEX_tdst_Image im{};
    im.uw_Request = TEX_C_ReqHeader | TEX_C_ReqPixels;
    fix::Bytes r = fix::TextureResource(fix::AnimatedData(9, {{0x10, 3}, {0x20, 5}}), h);
    ASSERT_EQ(TEX_ParseImage(r.data(), static_cast<uint32_t>(r.size()), &im), 1);
    // For an animated resource the mip count carries the number of frames, and the frame array
    // arrives in puc_SecondPixels.
    ASSERT_EQ(im.ul_MipCount, 2u);
    auto* frames = reinterpret_cast<TEX_tdst_AnimFrame*>(im.puc_SecondPixels.Get());
    EXPECT_EQ(frames[1].ul_Key, 0x20u);
    EXPECT_EQ(frames[1].uw_Duration, 5);
    // Parsing leaves the key unresolved; -1 means no texture index yet.
    EXPECT_EQ(frames[1].w_Texture, -1);
    TEX_FreeImage(&im);
    // More frames than the data holds.
    fix::Bytes cut = fix::AnimatedData(9, {{0x10, 3}});
    cut[6] = 200;
    fix::Bytes rc = fix::TextureResource(cut, h);
    EXPECT_EQ(TEX_ParseImage(rc.data(), static_cast<uint32_t>(rc.size()), &im), 0);
}

TEST_F(TexturesTest, DescriptorsAreSharedByKeyAndReferenceTheirBase)
{
    TEX_tdst_Descriptor* d0 = TEX_GetDescriptor(0x900, nullptr, 0);
    EXPECT_EQ(d0->ul_Magic1, TEX_C_DescMagic1);
    EXPECT_EQ(d0->f_CellShapeLimit, 1.2f);
    EXPECT_EQ(d0->f_Size, 1.0f);
    EXPECT_EQ(d0->f_ViewDistance, 1.0f);
    EXPECT_EQ(d0->f_Reserved52, 1.0f);
    EXPECT_EQ(d0->w_BaseIndex, -1);

    fix::Descriptor written;
    written.baseKey = 0x777;
    written.size = 3.0f;
    written.work = 0xDEADBEEF;
    fix::Bytes data = fix::DescriptorData(written);
    ASSERT_EQ(data.size(), 64u);
    TEX_tdst_Descriptor* a = TEX_GetDescriptor(0x901, data.data(), 1);
    EXPECT_EQ(a->f_Size, 3.0f);
    EXPECT_EQ(a->pst_Work.Raw(), 0u) << "the run-time pointer is cleared";
    ASSERT_GE(a->w_BaseIndex, 0);
    EXPECT_EQ(TEX_GetTexture(a->w_BaseIndex)->ul_State & TEX_C_CountMask, 1u);
    // Asking again gives the same record but takes another reference on the base texture, from 1
    // to 2.
    TEX_tdst_Descriptor* b = TEX_GetDescriptor(0x901, data.data(), 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(TEX_GetTexture(a->w_BaseIndex)->ul_State & TEX_C_CountMask, 2u);

    // Big-endian data reads the same.
    LOA_gb_BigEndian = true;
    fix::Bytes swapped = fix::DescriptorData(written, true);
    TEX_tdst_Descriptor* c = TEX_GetDescriptor(0x902, swapped.data(), 1);
    // The flag is global, so it goes back at once; later reads would otherwise swap little-endian
    // data.
    LOA_gb_BigEndian = false;
    EXPECT_EQ(c->f_Size, 3.0f);
    EXPECT_EQ(c->ul_BaseKey, 0x777u);

    // A work record held by a descriptor is released when the key is asked again.
    a->pst_Work = TEX_NewWorkRecord(nullptr, 1);
    // Counted after the record is attached, so the next request must lower it by one.
    int32_t before = TEX_WorkRecordCount();
    TEX_GetDescriptor(0x901, nullptr, 0);
    EXPECT_EQ(TEX_WorkRecordCount(), before - 1);
    EXPECT_EQ(a->pst_Work.Raw(), 0u);
}
} // namespace
