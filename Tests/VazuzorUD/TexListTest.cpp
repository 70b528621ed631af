// The texture list: sharing, slots, references, releases and the full list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ChildLeakCheck.h"
#include "DISdata.h"
#include "RecordingDriver.h"
#include "TEXlist.h"
#include "base/memory/Allocator.h"

namespace
{
// Each test works on the one global texture list, so it is opened before the test and closed after
// it; indexes therefore start at 0 in every test.
class TexListTest : public ::testing::Test
{
protected:
    void SetUp() override { TEX_InitGlobalList(); }
    void TearDown() override
    {
        TEX_CloseGlobalList();
        // The current display is a global that can point at a display on a test's own stack, so it
        // must not live on into the next test.
        DISP_gpst_Current = nullptr;
    }
    // The state word holds other bits beside the reference count, hence the mask. The index must
    // name an existing texture, because a null record is not checked for here.
    static uint32_t Count(int32_t i) { return TEX_GetTexture(i)->ul_State & TEX_C_CountMask; }
};

TEST_F(TexListTest, SharedKeysGiveOneIndexWithoutReferenceAndNoShareTakesANewSlot)
{
    int16_t a = TEX_AddTexture(0x100, 0, 0);
    // Adding a key takes no reference. Two adds and this one call leave the count at 1.
    TEX_AddTextureRef(a);
    EXPECT_EQ(TEX_AddTexture(0x100, 0, 0), a);
    EXPECT_EQ(Count(a), 1u);
    // The last argument 1 turns sharing off: the same key gets a second slot and the list grows to
    // 2.
    int16_t b = TEX_AddTexture(0x100, 0, 1);
    EXPECT_NE(b, a);
    EXPECT_EQ(TEX_gst_GlobalTexList.l_NumberOfTextures, 2);
    EXPECT_EQ(TEX_AddTexture(0xFFFFFFFFu, 0, 0), -1);
    EXPECT_TRUE(TEX_IsPending());
    // Only the shared one waits for the driver.
    EXPECT_EQ(TEX_gst_GlobalTexList.st_WaitingTextures.ul_Count, 1u);
}

TEST_F(TexListTest, OutOfRangeIndexesGiveNone)
{
    TEX_AddTexture(1, 0, 0);
    EXPECT_EQ(TEX_GetTexture(-1), nullptr);
    EXPECT_EQ(TEX_GetTexture(500), nullptr);
    // Index 1 lies inside the list's range but holds no texture, so it gives null just as -1 and
    // 500 do.
    EXPECT_EQ(TEX_GetTexture(1), nullptr);
    EXPECT_NE(TEX_GetTexture(0), nullptr);
    EXPECT_EQ(TEX_AddTextureRef(7), nullptr);
}

TEST_F(TexListTest, ReleasedSlotsAreReusedLowestFirst)
{
    // Keys 0x1000 to 0x1009 fill slots 0 to 9 with one reference each, so a single release frees a
    // slot.
    for (uint32_t k = 0; k < 10; k++)
        TEX_AddTextureRef(TEX_AddTexture(0x1000 + k, 0, 0));
    // 7 is freed before 3, yet 3 is handed out first: the lowest free slot counts, not the order
    // of release. With both refilled, the next add takes slot 10.
    TEX_ReleaseTexture(7);
    TEX_ReleaseTexture(3);
    EXPECT_FALSE(TEX_TextureExists(3));
    EXPECT_EQ(TEX_AddTexture(0x2000, 0, 0), 3);
    EXPECT_EQ(TEX_AddTexture(0x2001, 0, 0), 7);
    EXPECT_EQ(TEX_AddTexture(0x2002, 0, 0), 10);
    // A release of a count-0 texture changes nothing.
    TEX_ReleaseTexture(10);
    EXPECT_TRUE(TEX_TextureExists(10));
}

TEST_F(TexListTest, WaitingListIsSortedByKey)
{
    for (uint32_t k : {50u, 10u, 30u})
        TEX_AddTexture(k, 0, 0);
    LST_tdst_Node* cur;
    TEX_WaitingIterBegin(&cur);
    std::vector<uint32_t> keys;
    while (TEX_tdst_TextureRecord* t = TEX_NextWaitingTexture(&cur))
        keys.push_back(t->ul_Key);
    EXPECT_EQ(keys, (std::vector<uint32_t>{10, 30, 50}));
    // Index 1 is key 10, the second one added. Loading it takes it off the waiting list, leaving
    // 30 and 50.
    TEX_MarkTextureLoaded(1);
    EXPECT_EQ(TEX_gst_GlobalTexList.st_WaitingTextures.ul_Count, 2u);
}

TEST_F(TexListTest, LoadedTexturesAndPalettesAreUnloadedThroughTheDriver)
{
    DISP_tdst_DisplayData d{};
    fix::RecordingDriver::Install(&d);
    fix::RecordingDriver::Get().Clear();
    // Unloading goes through the driver of the current display, so this must be set before the
    // releases below.
    DISP_gpst_Current = &d;
    int16_t t = TEX_AddTexture(5, 0, 0);
    TEX_AddTextureRef(t);
    TEX_MarkTextureLoaded(t);
    int16_t p = TEX_AddPalette(9, 0);
    // Giving the palette to a texture is the one step that refers to it, so the one release below
    // is enough to free it.
    TEX_SetPalette(TEX_AddTexture(6, 0, 0), p);
    TEX_MarkPaletteLoaded(p);
    TEX_ReleaseTexture(t);
    TEX_ReleasePalette(p);
    auto& r = fix::RecordingDriver::Get();
    ASSERT_EQ(r.Count(20), 1u);
    EXPECT_EQ(r.Of(20)[0].args[1], static_cast<uint64_t>(t));
    ASSERT_EQ(r.Count(21), 1u);
    EXPECT_EQ(TEX_GetPalette(p), nullptr);
}

TEST_F(TexListTest, SelfSharedPalettisedTextureIsFreedByOneRelease)
{
    int16_t p = TEX_AddPalette(0x77, 0);
    int16_t t = TEX_AddTexture(0x70, 0, 0);
    TEX_tdst_TextureRecord* r = TEX_GetTexture(t);
    r->uw_Flags |= TEX_C_Palettised;
    TEX_SetPalette(t, p);
    TEX_AddTextureRef(t);
    // Sharing its own image adds a reference of the texture to itself: 1 + 1 = 2. One release must
    // drop both, or the texture would keep itself alive; its palette goes with it.
    TEX_SetSharedImage(t, t);
    EXPECT_EQ(Count(t), 2u);
    TEX_ReleaseTexture(t);
    EXPECT_FALSE(TEX_TextureExists(t));
    EXPECT_EQ(TEX_GetPalette(p), nullptr);
    EXPECT_EQ(TEX_gst_GlobalTexList.l_NumberOfTextures, 0);
}

TEST_F(TexListTest, DuplicateGivesAPalettisedCopyWithItsOwnPalette)
{
    int16_t p = TEX_AddPalette(0x77, 0);
    // 1024 bytes are 256 colours of four bytes, the size for palette flags 0. Colour 5 is marked
    // to show that the copy takes the contents.
    TEX_GetPalette(p)->pul_Colours = static_cast<uint32_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 1024));
    TEX_GetPalette(p)->pul_Colours.Get()[5] = 0x12345678;
    int16_t t = TEX_AddTexture(0x70, 0, 0);
    TEX_GetTexture(t)->uw_Flags |= TEX_C_Palettised;
    TEX_SetPalette(t, p);
    int16_t d = TEX_DuplicateTexture(t);
    ASSERT_NE(d, t);
    TEX_tdst_TextureRecord* r = TEX_GetTexture(d);
    EXPECT_EQ(r->uw_Flags, TEX_C_Palettised | TEX_C_Duplicated);
    // In a palettised record w_Width holds the palette's index, so a different value means a
    // palette of its own.
    ASSERT_NE(r->w_Width, p);
    TEX_tdst_Palette* np = TEX_GetPalette(r->w_Width);
    EXPECT_EQ(np->pul_Colours.Get()[5], 0x12345678u);
    EXPECT_TRUE(np->ul_State & TEX_C_Loaded);
    int16_t plain = TEX_AddTexture(0x99, 0, 0);
    EXPECT_EQ(TEX_DuplicateTexture(plain), plain) << "a plain texture is not duplicated";
}

TEST_F(TexListTest, PaletteSizesFollowTheFlags)
{
    TEX_tdst_Palette p{};
    // Bit 0x01 selects a base of 64 bytes instead of 1024, and bit 0x40 adds 128: 0x41 gives 64 +
    // 128 = 192.
    const std::pair<uint16_t, uint32_t> cases[] = {{0, 1024}, {0x40, 1152}, {0x41, 192}, {0x01, 64}};
    for (auto [flags, size] : cases)
    {
        p.uw_Flags = flags;
        EXPECT_EQ(TEX_PaletteSize(&p), size) << flags;
    }
}

using TexListDeathTest = TexListTest;
TEST_F(TexListDeathTest, TheFiveHundredAndFirstTextureIsFatal)
{
    // The child starts again from the top; it ends inside the report, with the
    // test's own frames still holding memory, which is no leak.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fix::ChildLeakCheckOff noLeakCheck;
    // The keys all differ, so none is shared: 0 to 499 fill the list and key 500 ends the process
    // with code 255.
    EXPECT_EXIT(
        {
            for (uint32_t k = 0; k < 501; k++)
                TEX_AddTexture(k, 0, 0);
        },
        ::testing::ExitedWithCode(255), "Too many referenced textures, check your multi-materials for unused textures");
}
} // namespace
