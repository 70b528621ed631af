// A world's textures and palettes brought into the driver from a data
// bigfile: only marked textures go up, palettes through their own slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "BIGopen.h"
#include "BIGio.h"
#include "BIGread.h"
#include "BigFileWriter.h"
#include "BigStreamWriter.h"
#include "ByteWriter.h"
#include "DISdata.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "RecordingDriver.h"
#include "TEXdesc.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "TexBigfileTest.h"
#include "TextureWriter.h"
#include "TXOfont.h"
#include "VISstruct.h"
#include "WORfile.h"
#include "WORobjects.h"
#include "WORstruct.h"

namespace
{
// Adds nothing to its base, which supplies the display d, the two bigfile paths and WorldShowing.
// The separate name gives these tests a suite of their own.
class LoadTexturesTest : public TexBigfileTest
{
};

// The byte count is passed apart from the format, and the caller has to keep them in step: 4 x 4
// pixels at 32 bits need 64, at 8 bits 16.
fix::Bytes Raw(uint8_t format, uint16_t w, uint16_t h, size_t bytes)
{
    fix::TexHeader hd;
    hd.kind = TEX_C_KindRaw;
    hd.format = format;
    hd.width = w;
    hd.height = h;
    return fix::TextureResource(fix::Bytes(bytes, 0x5A), hd);
}

TEST_F(LoadTexturesTest, OnlyMarkedTexturesGoUpAndPalettesThroughTheirSlots)
{
    fix::BigFileWriter big;
    big.AddFile(0xA1, Raw(TEX_C_Fmt32, 4, 4, 64));
    fix::TexHeader tga;
    tga.kind = TEX_C_KindTga;
    big.AddFile(0xB1, fix::TextureResource(fix::TgaImage(2, 2, 24, fix::Bytes(12, 7), true), tga));
    // Present in the bigfile and registered below, but shown by no object of the world. It must
    // stay out of the driver.
    big.AddFile(0xC1, Raw(TEX_C_Fmt32, 4, 4, 64));
    fix::TexHeader ref;
    ref.kind = TEX_C_KindPaletteRef;
    // 0xD1 has no pixels; it pairs the index image 0xD2 with the palette 0xD3. Both are brought in
    // through it, as the world names neither.
    big.AddFile(0xD1, fix::TextureResource(fix::PaletteRefData(0xD2, 0xD3), ref));
    big.AddFile(0xD2, Raw(TEX_C_Fmt8, 4, 4, 16));
    big.AddFile(0xD3, fix::Bytes(1024, 0x11));
    fix::Descriptor desc;
    desc.baseKey = 0xF2;
    fix::TexHeader descHeader;
    descHeader.kind = TEX_C_KindDescriptor;
    big.AddFile(0xF1, fix::TextureResource(fix::DescriptorData(desc), descHeader));
    big.AddFile(0xF2, Raw(TEX_C_Fmt32, 2, 2, 16));
    // The file must be complete on disk before BIG_Open reads it. m_Linux and m_Windows are two
    // spellings of one path, the first for the writer and the second for the engine.
    big.WriteTo(m_Linux);
    BIG_Open(m_Windows.c_str());

    int16_t unused = TEX_AddTexture(0xC1, 0, 0);
    WOR_tdst_World* w = WorldShowing({{0xA1, 0xB1}, {0xD1, 0xF1}});
    TEX_LoadDisplayTextures(d, w);

    auto& r = fix::RecordingDriver::Get();
    std::vector<uint32_t> uploaded;
    // Slot 15 receives the texture uploads, with the texture's index in args[3]. The index is
    // turned back into a key because indexes depend on the order of registration.
    for (const fix::DriverCall& c : r.Of(15))
        uploaded.push_back(TEX_GetTexture(static_cast<int32_t>(c.args[3]))->ul_Key);
    // Sorted so that the check doesn't depend on the order of the uploads.
    std::sort(uploaded.begin(), uploaded.end());
    // The descriptor's base texture goes up in its place.
    EXPECT_EQ(uploaded, (std::vector<uint32_t>{0xA1, 0xB1, 0xD2, 0xF2}));
    TEX_tdst_TextureRecord* f = TEX_FindByKey(0xF1);
    EXPECT_TRUE(f->uw_Flags & TEX_C_Procedural);
    uint32_t address;
    // A procedural texture keeps no size in its record. The four bytes from w_Width on hold the
    // 32-bit address of its descriptor, so reading w_Width as a width would give half an address.
    std::memcpy(&address, &f->w_Width, 4);
    EXPECT_EQ(host::FromAddr32<TEX_tdst_Descriptor>(address)->ul_BaseKey, 0xF2u);
    EXPECT_FALSE(TEX_GetTexture(unused)->ul_State & TEX_C_Loaded);

    TEX_tdst_TextureRecord* a = TEX_FindByKey(0xA1);
    EXPECT_TRUE(a->ul_State & TEX_C_Loaded);
    EXPECT_EQ(a->w_Width, 4);
    EXPECT_EQ(a->ul_Size, 64u);
    // 2 x 2 x 4 = 16 bytes, where the file holds 12.
    EXPECT_EQ(TEX_FindByKey(0xB1)->ul_Size, 16u) << "24-bit pixels go up as 32-bit";

    ASSERT_EQ(r.Count(17), 1u);
    TEX_tdst_TextureRecord* p = TEX_FindByKey(0xD1);
    ASSERT_TRUE(p->uw_Flags & TEX_C_Palettised);
    ASSERT_EQ(r.Count(18), 1u);
    const fix::DriverCall bind = r.Of(18)[0];
    EXPECT_EQ(bind.args[1], p->w_Index);
    EXPECT_EQ(bind.args[2], TEX_FindByKey(0xD2)->w_Index);
    // In a palettised record w_Width is the index of the palette and not a width, which is why it
    // goes to TEX_GetPalette below.
    EXPECT_EQ(bind.args[3], p->w_Width);
    EXPECT_EQ(static_cast<int64_t>(bind.args[4]), -1);
    EXPECT_TRUE(TEX_GetPalette(p->w_Width)->ul_State & TEX_C_Loaded);
    EXPECT_FALSE(TEX_IsPending());
    // The sum of 0xA1, 0xB1, 0xD2 and 0xF2 in that order. The palette's 1024 bytes are not part of
    // it.
    EXPECT_EQ(DISP_gul_TextureMemory, 64u + 16u + 16u + 16u);

    // Nothing new: a second load changes nothing in the driver.
    r.Clear();
    TEX_LoadDisplayTextures(d, w);
    // The Loaded state set by the first pass is what keeps this pass from sending the same
    // textures and palette again.
    EXPECT_EQ(r.Count(15), 0u);
    EXPECT_EQ(r.Count(17), 0u);
    WOR_FreeWorld(w);
}
} // namespace

namespace
{
// In a speed-mode stream the textures of a world end at a marker file: the
// load leaves the stream just past it, even when the world marks nothing.
TEST_F(LoadTexturesTest, StreamIsSkippedToTheMarker)
{
    // The stream is stored under a key derived from this world key, so BIG_SpeedMode_Start must be
    // given the same value to find it.
    constexpr uint32_t kWorld = 0x0B200000;
    fix::BigFileWriter big;
    fix::BigStreamWriter stream;
    stream.AddFile(0xE1, fix::Bytes(40, 1));
    stream.AddFile(0xE2, fix::Bytes(12, 2));
    fix::ByteWriter marker;
    // This word is the file's whole content, and it is how the loader recognises the end of the
    // textures. The two files before it belong to no texture the world shows and have to be passed
    // over.
    marker.U32(0x0FF7C0DE);
    stream.AddFile(0xE3, marker.Buffer());
    stream.AddText(0xE4, "after the marker");
    big.AddRaw(fix::BigWorldStreamKey(kWorld), stream.Build());
    big.WriteTo(m_Linux);
    BIG_Open(m_Windows.c_str());

    // Has to be set for the start to take effect, and is put back to 0 at the end because it is
    // global and would carry over into other tests.
    BIG_gb_SpeedModeAllowed = 1;
    BIG_SpeedMode_Start(kWorld, false);
    ASSERT_TRUE(BIG_IsStreaming());
    WOR_tdst_World* w = WorldShowing({});
    TEX_LoadDisplayTextures(d, w);
    // With any key accepted, a read with key 0 returns the next file of the stream. That makes the
    // position left by the load visible.
    LOA_SetFetchAnyKey(true);
    uint32_t length = 0;
    const char* next = static_cast<const char*>(BIG_ReadFile(0, &length, true));
    LOA_SetFetchAnyKey(false);
    ASSERT_NE(next, nullptr);
    // The text is 16 characters long. Just that much is compared, so extra bytes at the end of the
    // file don't matter.
    EXPECT_EQ(std::string(next, length).substr(0, 16), "after the marker");
    BIG_SpeedMode_Stop();
    BIG_gb_SpeedModeAllowed = 0;
    WOR_FreeWorld(w);
}
} // namespace

namespace
{
// What slot 15 was handed: the texture's key and its first pixels.
struct Upload
{
    uint32_t key;
    uint8_t bpp;
    // Filled for 32-bit uploads that have pixels, and left empty for other depths.
    std::vector<uint32_t> pixels;
};
// Global because the driver slot takes a plain function pointer. The lambda stored there can't
// capture anything.
std::vector<Upload> g_Uploads;

// Puts a function of its own in the upload slot, so uploads land in g_Uploads and no longer in the
// recording driver. Other slots still record. Call it before the load; it also empties the list
// from an earlier round.
void CaptureUploads(DISP_tdst_DisplayData* d)
{
    g_Uploads.clear();
    d->st_Driver.pfnl_LoadTexture = [](DISP_tdst_DisplayData*, TEX_tdst_TextureRecord* t, TEX_tdst_Image* im, int32_t)
    {
        Upload u{t->ul_Key, im->uc_TargetBpp, {}};
        const auto* p = reinterpret_cast<const uint32_t*>(im->puc_Pixels.Get());
        for (uint32_t i = 0; p && im->uc_TargetBpp == 32 && i < im->ul_PixelBytes / 4; i++)
            u.pixels.push_back(p[i]);
        g_Uploads.push_back(u);
        return 1;
    };
}

// Like Raw, but with chosen index bytes and header flags. At 4 bits one byte holds two pixels, so
// a 4 x 1 image takes 2 bytes.
fix::Bytes Indexes(uint8_t format, uint16_t w, uint16_t h, const fix::Bytes& indexes, uint16_t flags = 0)
{
    fix::TexHeader hd;
    hd.flags = flags;
    hd.kind = TEX_C_KindRaw;
    hd.format = format;
    hd.width = w;
    hd.height = h;
    return fix::TextureResource(indexes, hd);
}

fix::Bytes PaletteRef(uint32_t imageKey, uint32_t paletteKey, const uint32_t* third = nullptr)
{
    fix::TexHeader ref;
    ref.kind = TEX_C_KindPaletteRef;
    return fix::TextureResource(fix::PaletteRefData(imageKey, paletteKey, third), ref);
}

// A driver without palettes gets a palettised texture as 32-bit pixels looked
// up in its palette; the index image does not go up on its own. The colours
// come out as the driver's palette holds them, with or without the red/blue
// swap, and an index past a 16-colour palette shows transparent black.
TEST_F(LoadTexturesTest, PalettisedTextureIsExpandedWhenTheDriverTakesNoPalettes)
{
    const std::vector<uint32_t> colours = {0x80102030, 0xFF405060, 0x01A0B0C0, 0x7F0000FF, 0, 0, 0, 0,
                                           0,          0,          0,          0,          0, 0, 0, 0x11223344};
    fix::BigFileWriter big;
    big.AddFile(0xD1, PaletteRef(0xD2, 0xD3));
    // Index 15 is the last valid entry of the 16 colours and 20 lies past it, so both sides of the
    // limit are covered.
    big.AddFile(0xD2, Indexes(TEX_C_Fmt8, 3, 2, fix::Bytes{0, 1, 2, 3, 15, 20}));
    big.AddFile(0xD3, fix::PaletteData(colours, 4));
    // The low nibble comes first: 0x10 gives 0, 1 and 0x3F gives 15, 3.
    big.AddFile(0xA1, Indexes(TEX_C_Fmt4, 4, 1, fix::Bytes{0x10, 0x3F}, 0x40)); // a font's glyphs
    big.AddFile(0xA2, PaletteRef(0xA1, 0xD3));
    big.WriteTo(m_Linux);
    BIG_Open(m_Windows.c_str());

    for (uint32_t swap : {0u, 0x100000u})
    {
        SCOPED_TRACE(swap);
        // Bits 0x7000 are cleared so the driver offers no palettes. 0x100000 is the red/blue swap,
        // which is cleared and then set again for the second round alone.
        d->st_TexSettings.ul_Flags = (d->st_TexSettings.ul_Flags & ~0x107000u) | swap | 0x800000;
        CaptureUploads(d);
        auto& r = fix::RecordingDriver::Get();
        r.Clear();
        WOR_tdst_World* w = WorldShowing({{0xD1, 0xA2}});
        TEX_LoadDisplayTextures(d, w);

        ASSERT_EQ(g_Uploads.size(), 2u) << "the index images stay out of the driver";
        // Descending keys put 0xD1 at position 0 and 0xA2 at position 1, whatever the order of the
        // uploads was.
        std::sort(g_Uploads.begin(), g_Uploads.end(), [](const Upload& a, const Upload& b) { return a.key > b.key; });
        const TEX_tdst_Palette* p = TEX_GetPalette(TEX_FindByKey(0xD1)->w_Width);
        ASSERT_NE(p, nullptr);
        // The expected pixels are taken from the loaded palette and not from the list above, since
        // the swap changes the stored colours. One set of checks then serves both rounds.
        const uint32_t* c = p->pul_Colours.Get();
        EXPECT_EQ(g_Uploads[0].key, 0xD1u);
        EXPECT_EQ(g_Uploads[0].bpp, 32);
        EXPECT_EQ(g_Uploads[0].pixels, (std::vector<uint32_t>{c[0], c[1], c[2], c[3], c[15], 0}));
        EXPECT_EQ(g_Uploads[1].key, 0xA2u);
        EXPECT_EQ(g_Uploads[1].pixels, (std::vector<uint32_t>{c[0], c[1], c[15], c[3]})) << "4-bit, low nibble first";
        ASSERT_NE(TXO_FindFont(0xA1), nullptr);
        EXPECT_EQ(TXO_FindFont(0xA1)->ul_SecondKey, 0xA2u) << "the font is found by the expanded texture too";

        EXPECT_EQ(r.Count(18), 0u) << "nothing is bound to a palette";
        TEX_tdst_TextureRecord* t = TEX_FindByKey(0xD1);
        EXPECT_TRUE(t->ul_State & TEX_C_Loaded);
        EXPECT_EQ(t->ul_Size, 3u * 2 * 4);
        EXPECT_FALSE(TEX_FindByKey(0xD2)->ul_State & TEX_C_Loaded);
        // 24 bytes for the 3 x 2 image and 16 for the 4 x 1 glyphs. The index images add nothing.
        EXPECT_EQ(DISP_gul_TextureMemory, 3u * 2 * 4 + 4 * 1 * 4);
        WOR_FreeWorld(w);
        // Records and their Loaded state outlive the world. Without a fresh list the second round
        // would find its textures already there and upload nothing.
        TEX_CloseGlobalList();
        TEX_InitGlobalList();
    }
    TXO_FreeFonts();
}

// With a full-colour replacement, a driver without palettes shows the
// replacement and neither the palette nor the index image is added; a driver
// with palettes keeps the palettised form.
TEST_F(LoadTexturesTest, ReplacementStandsInForAPalettisedTextureWithoutPalettes)
{
    const uint32_t replacement = 0xE1;
    fix::BigFileWriter big;
    big.AddFile(0xD1, PaletteRef(0xD2, 0xD3, &replacement));
    big.AddFile(0xD2, Indexes(TEX_C_Fmt8, 2, 2, fix::Bytes(4, 1)));
    big.AddFile(0xD3, fix::PaletteData(std::vector<uint32_t>(256, 0x112233), 4));
    big.AddFile(0xE1, Raw(TEX_C_Fmt32, 2, 2, 16));
    big.WriteTo(m_Linux);
    BIG_Open(m_Windows.c_str());

    for (bool palettes : {false, true})
    {
        SCOPED_TRACE(palettes);
        // All of 0x7000 means the driver takes palettes; 0x1000 alone doesn't. The round without
        // palettes runs first.
        d->st_TexSettings.ul_Flags = (d->st_TexSettings.ul_Flags & ~0x7000u) | (palettes ? 0x7000u : 0x1000u);
        CaptureUploads(d);
        auto& r = fix::RecordingDriver::Get();
        r.Clear();
        WOR_tdst_World* w = WorldShowing({{0xD1, 0xFFFFFFFFu}});
        TEX_LoadDisplayTextures(d, w);

        TEX_tdst_TextureRecord* t = TEX_FindByKey(0xD1);
        // One upload in both rounds: the index image with palettes, the replacement without.
        ASSERT_EQ(g_Uploads.size(), 1u);
        ASSERT_EQ(r.Count(18), 1u);
        const fix::DriverCall bind = r.Of(18)[0];
        EXPECT_EQ(bind.args[1], t->w_Index);
        EXPECT_TRUE(t->ul_State & TEX_C_Loaded);
        if (palettes)
        {
            EXPECT_EQ(g_Uploads[0].key, 0xD2u);
            EXPECT_EQ(TEX_FindByKey(0xE1), nullptr);
            EXPECT_EQ(bind.args[3], t->w_Width);
            EXPECT_EQ(r.Count(17), 1u);
        }
        else
        {
            EXPECT_EQ(g_Uploads[0].key, 0xE1u);
            EXPECT_EQ(TEX_FindByKey(0xD2), nullptr);
            EXPECT_EQ(TEX_FindPaletteByKey(0xD3), nullptr);
            // The bind call takes the replacement where the index image would go, and the palette
            // argument becomes -1.
            EXPECT_EQ(bind.args[2], TEX_FindByKey(0xE1)->w_Index);
            EXPECT_EQ(static_cast<int64_t>(bind.args[3]), -1) << "no palette";
            // Releasing the texture releases its replacement with it.
            int32_t e = TEX_FindByKey(0xE1)->w_Index;
            // The loop below releases as often as the count says. At 0 it would not run at all, so
            // one reference is added first.
            if ((t->ul_State & TEX_C_CountMask) == 0)
                TEX_AddTextureRef(t->w_Index);
            r.Clear();
            // The count is copied into n before the first release, because the releases change
            // ul_State and the last one ends the record. The index e was saved earlier for the
            // same reason.
            for (uint32_t n = t->ul_State & TEX_C_CountMask; n > 0; n--)
                TEX_ReleaseTexture(t->w_Index);
            EXPECT_FALSE(TEX_TextureExists(e));
            // Slot 20 is called for the texture and again for its replacement.
            ASSERT_EQ(r.Count(20), 2u);
        }
        WOR_FreeWorld(w);
        TEX_CloseGlobalList();
        TEX_InitGlobalList();
    }
}
} // namespace
