// Texture resources decoded by kind, conversions and resizing, palettes.
#include <gtest/gtest.h>

#include <cstring>

#include "DISdata.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "base/memory/Allocator.h"
#include "TextureWriter.h"

namespace
{
using fix::Bytes;

// Holds one image for the length of a scope. The destructor hands the pixels back through
// TEX_FreeImage, so a test that leaves early on a failed ASSERT still releases them.
struct Decoded
{
    TEX_tdst_Image image{};
    // Return value of TEX_ParseImage: 1 for a decoded image, 0 for a refused one. It starts at 0,
    // so an image that was never decoded reads as refused.
    int32_t ok = 0;
    ~Decoded() { TEX_FreeImage(&image); }
    const uint8_t* px() const { return image.puc_Pixels.Get(); }
};

// The request goes into the image before the parse, because TEX_ParseImage has no other parameter
// that says what to produce. The default asks for the header and the pixels.
void Decode(Decoded& out, const Bytes& resource, uint16_t request = TEX_C_ReqHeader | TEX_C_ReqPixels)
{
    out.image.uw_Request = request;
    out.ok = TEX_ParseImage(resource.data(), static_cast<uint32_t>(resource.size()), &out.image);
}

// Sizes and format may stay 0 for kinds whose data states them itself, such as TGA and BMP. Raw
// pixels have no sizes of their own, so those tests pass them here.
fix::TexHeader Header(uint8_t kind, uint16_t w = 0, uint16_t h = 0, uint8_t format = 0)
{
    fix::TexHeader hd;
    hd.kind = kind;
    hd.width = w;
    hd.height = h;
    hd.format = format;
    return hd;
}

// Bytes step by 7 and gain one more every 13 bytes: seed 1 gives 1, 8, 15, and byte 13 is 1 + 91 +
// 1 = 93. Without the i / 13 term the bytes would repeat every 256, and data shifted by that much
// would still compare equal.
Bytes Pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = static_cast<uint8_t>(seed + i * 7 + (i / 13));
    return b;
}

TEST(ImageTest, TgaRawAndRleGiveTheSamePixels)
{
    // The depth also seeds the pattern, so the two depths don't share pixel bytes. The image takes
    // 16 x 8 x 3 = 384 bytes at 24 bits and 512 at 32.
    for (uint8_t bits : {24, 32})
    {
        Bytes px = Pattern(16 * 8 * bits / 8, bits);
        // Runs for the encoder to find.
        std::memset(px.data(), 0x55, 5 * bits / 8);
        for (bool rle : {false, true})
        {
            Decoded d;
            Decode(d, fix::TextureResource(fix::TgaImage(16, 8, bits, px, rle), Header(TEX_C_KindTga)));
            ASSERT_EQ(d.ok, 1) << int(bits) << rle;
            EXPECT_EQ(d.image.uw_Width, 16);
            EXPECT_EQ(d.image.uc_Bpp, bits);
            // Asserted before the memcmp, which reads px.size() bytes from the decoded buffer.
            ASSERT_EQ(d.image.ul_PixelBytes, px.size());
            EXPECT_EQ(std::memcmp(d.px(), px.data(), px.size()), 0);
        }
    }
}

TEST(ImageTest, BadTgaRunsNeverWritePastTheImage)
{
    // A repeat packet of 128 pixels for an image of 4: the run is cut.
    Bytes tga = fix::TgaImage(2, 2, 32, Bytes(16, 0), true);
    // 18 bytes is the length of a TGA header. The writer's own packets are dropped, so the header
    // still announces run-length data but a handmade packet follows.
    tga.resize(18);
    // In 0xFF the top bit marks a repeat packet and the low seven bits hold the count less one,
    // 127 + 1 = 128. One four-byte pixel follows.
    tga.insert(tga.end(), {0xFF, 1, 2, 3, 4});
    Decoded d;
    Decode(d, fix::TextureResource(tga, Header(TEX_C_KindTga)));
    ASSERT_EQ(d.ok, 1);
    EXPECT_EQ(d.image.ul_PixelBytes, 16u);
    // Byte 12 starts the fourth and last pixel, so the run was cut at the end of the image and not
    // dropped whole.
    EXPECT_EQ(d.px()[12], 1);

    // Data that ends before the image is full is refused.
    uint8_t rle[] = {0x83, 1, 2, 3, 4, 0x05, 9};
    uint8_t out[16 * 4];
    // 0x83 repeats one pixel 4 times, then 0x05 announces 6 literal pixels, 24 bytes, with a
    // single byte left. The result is negative.
    EXPECT_LT(TEX_DecodeTgaRle(32, out, 16, rle, sizeof(rle)), 0);
    // With 4 pixels wanted, the first packet fills the image. The return value is the number of
    // source bytes used: 1 packet byte + 4 colour bytes = 5.
    EXPECT_EQ(TEX_DecodeTgaRle(32, out, 4, rle, 5), 5);

    // Sizes past the limit, and truncated raw data.
    Bytes big = fix::TgaImage(2, 2, 32, Bytes(16, 0), false);
    // Bytes 12 and 13 are the width in the TGA header, low byte first, so the image claims to be
    // 65535 pixels wide.
    big[12] = 0xFF, big[13] = 0xFF;
    Decode(d, fix::TextureResource(big, Header(TEX_C_KindTga)));
    EXPECT_EQ(d.ok, 0);
    Bytes cut = fix::TgaImage(4, 4, 32, Bytes(64, 0), false);
    cut.resize(cut.size() - 1);
    Decoded e;
    Decode(e, fix::TextureResource(cut, Header(TEX_C_KindTga)));
    EXPECT_EQ(e.ok, 0);
}

TEST(ImageTest, BmpPaddedRowsAndBottomUpComeOutTopRowFirst)
{
    // 3 pixels of 24 bits: 9 bytes a row, padded to 12 in the file.
    Bytes rows = Pattern(3 * 3 * 4, 1);
    for (bool topDown : {false, true})
    {
        Decoded d;
        Decode(d, fix::TextureResource(fix::BmpImage(3, 4, 24, rows, topDown), Header(TEX_C_KindBmp)));
        ASSERT_EQ(d.ok, 1);
        EXPECT_EQ(d.image.uw_Height, 4);
        // 3 x 3 x 4 = 36 bytes, so the padding at the end of each file row is gone from the
        // decoded pixels.
        ASSERT_EQ(d.image.ul_PixelBytes, rows.size());
        EXPECT_EQ(std::memcmp(d.px(), rows.data(), rows.size()), 0) << topDown;
    }
    Bytes bmp = fix::BmpImage(3, 4, 24, rows, false);
    // Four bytes are cut because a row may end in 3 bytes of padding. The fourth reaches a real
    // pixel byte.
    bmp.resize(bmp.size() - 4);
    Decoded d;
    Decode(d, fix::TextureResource(bmp, Header(TEX_C_KindBmp)));
    EXPECT_EQ(d.ok, 0) << "a cut BMP is refused";
}

TEST(ImageTest, TrailerHeaderAndUnsupportedKinds)
{
    Bytes raw = Pattern(4 * 2 * 4, 3);
    fix::TexHeader h = Header(TEX_C_KindRaw, 4, 2, TEX_C_Fmt32);
    h.extra = 0x1234;
    Decoded d;
    Decode(d, fix::TextureResource(raw, h));
    ASSERT_EQ(d.ok, 1);
    EXPECT_EQ(d.image.st_Header.aul_Extra[0], 0x1234u);
    EXPECT_EQ(d.image.ul_AlphaMask, 0xFF000000u);
    EXPECT_EQ(std::memcmp(d.px(), raw.data(), raw.size()), 0);

    // Header only: nothing decoded.
    Decoded ho;
    // ReqHeaderOnly still counts as success, so callers can't take ok == 1 as proof that there are
    // pixels.
    Decode(ho, fix::TextureResource(raw, h), TEX_C_ReqHeader | TEX_C_ReqHeaderOnly);
    EXPECT_EQ(ho.ok, 1);
    EXPECT_EQ(ho.px(), nullptr);

    // JPEG, an unknown kind, a resource shorter than its header.
    for (uint8_t kind : {TEX_C_KindJpeg, uint8_t{8}, uint8_t{15}})
    {
        Decoded j;
        // The bytes and sizes are those of a valid raw image, which leaves the kind as the reason
        // for the refusal.
        Decode(j, fix::TextureResource(raw, Header(kind, 4, 2, TEX_C_Fmt32)));
        EXPECT_EQ(j.ok, 0) << int(kind);
    }
    Decoded s;
    Decode(s, Bytes(31, 0));
    EXPECT_EQ(s.ok, 0);
}

TEST(ImageTest, OlderHeaderTakesKindFromTheFirstWord)
{
    Bytes px = Pattern(2 * 2 * 3, 9);
    fix::TexHeader h;
    // Without the magic, the first word supplies the kind from its top four bits: 0x10000000 >> 28
    // = 1. Size and format are not set here, so the values checked below come from the TGA data.
    h.magic = false;
    h.firstWord = 0x10000000; // kind 1
    Decoded d;
    Decode(d, fix::TextureResource(fix::TgaImage(2, 2, 24, px, false), h));
    ASSERT_EQ(d.ok, 1);
    EXPECT_EQ(d.image.st_Header.uc_Kind, 1);
    EXPECT_EQ(d.image.st_Header.uc_Format, TEX_C_Fmt24);
    EXPECT_EQ(d.image.st_Header.uw_Width, 2);
}

TEST(ImageTest, TwentyFourBitPixelsBecomeOpaqueThirtyTwoBit)
{
    for (int swap : {0, 1})
    {
        TEX_tdst_Image im{};
        im.uw_Width = im.uw_Height = 1;
        im.uc_Bpp = 24;
        // Exactly 3 bytes, with no room for a fourth, so the conversion has to supply a larger
        // buffer. The memory comes from the main allocator because TEX_FreeImage gives it back at
        // the end.
        im.puc_Pixels = static_cast<uint8_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 3));
        im.ul_PixelBytes = 3;
        uint8_t b[] = {1, 2, 3};
        std::memcpy(im.puc_Pixels.Get(), b, 3);
        TEX_Convert24To32(&im, swap);
        uint32_t v;
        std::memcpy(&v, im.puc_Pixels.Get(), 4);
        // The bytes 1, 2, 3 read as a little-endian word give 0x030201, and alpha 255 goes on top.
        // With the swap the first and third bytes change places.
        EXPECT_EQ(v, swap ? 0xFF010203u : 0xFF030201u);
        EXPECT_EQ(im.uc_Bpp, 32);
        TEX_FreeImage(&im);
    }
}

TEST(ImageTest, DecodedTwentyFourBitPixelsWidenInTheirOwnBuffer)
{
    for (bool rle : {false, true})
    {
        Decoded d;
        // The last two pixels are equal, which gives the run-length encoder a run. 9 bytes of
        // colour become 12 after widening.
        Decode(d,
               fix::TextureResource(fix::TgaImage(3, 1, 24, {1, 2, 3, 4, 5, 6, 4, 5, 6}, rle), Header(TEX_C_KindTga)));
        ASSERT_EQ(d.ok, 1);
        const uint8_t* before = d.px();
        TEX_Convert24To32(&d.image, 0);
        // The same address afterwards shows that a decoded 24-bit buffer already has room for
        // 32-bit pixels. A pointer taken before the conversion stays valid here, unlike with the
        // exact 3-byte buffer above.
        EXPECT_EQ(d.px(), before);
        uint32_t px[3];
        std::memcpy(px, d.px(), 12);
        EXPECT_EQ(px[0], 0xFF030201u);
        // Writing pixel 0 as four bytes covers byte 3, where pixel 1 begins. The value 4 surviving
        // in pixel 1 shows that no source byte is overwritten before it is read.
        EXPECT_EQ(px[1], 0xFF060504u);
        EXPECT_EQ(px[2], 0xFF060504u);
        EXPECT_EQ(d.image.ul_PixelBytes, 12u);
    }
}

TEST(ImageTest, PowerOfTwoResizeHalvesTwiceEachWay)
{
    TEX_tdst_Settings s;
    TEX_InitSettings(&s);
    Decoded d;
    Bytes px(256 * 256 * 4);
    for (size_t i = 0; i < px.size() / 4; i++)
    {
        // 4x4 blocks of one colour average to that colour.
        uint32_t v =
            0xFF000000u | static_cast<uint32_t>((i % 256) / 4 * 4) << 8 | static_cast<uint32_t>(i / 256 / 4 * 4);
        // Bits 8-15 hold x and bits 0-7 hold y, both rounded down to a multiple of 4, so a wrong
        // column and a wrong row show up in different channels.
        std::memcpy(&px[i * 4], &v, 4);
    }
    Decode(d, fix::TextureResource(px, Header(TEX_C_KindRaw, 256, 256, TEX_C_Fmt32)));
    ASSERT_EQ(d.ok, 1);
    // 256 to 64 takes two halvings each way, so one target pixel covers one 4 x 4 block of the
    // source.
    d.image.uw_TargetWidth = d.image.uw_TargetHeight = 64;
    TEX_ConvertForDriver(&s, &d.image);
    EXPECT_EQ(d.image.uw_Width, 64);
    EXPECT_EQ(d.image.uw_Height, 64);
    ASSERT_EQ(d.image.ul_PixelBytes, 64u * 64 * 4);
    uint32_t v;
    // Target pixel x = 7, y = 5 covers source columns 28-31 and rows 20-23, so 28 is expected from
    // x and 20 from y. The value of y was stored in the lowest byte and is looked for in bits
    // 16-23 because of the swap.
    std::memcpy(&v, d.px() + (5 * 64 + 7) * 4, 4);
    // Channel averages lose their low bit to the 0x7E mask; red and blue are swapped by the settings.
    EXPECT_NEAR(static_cast<double>(v >> 8 & 0xFF), 28.0, 2.0);
    EXPECT_NEAR(static_cast<double>(v >> 16 & 0xFF), 20.0, 2.0);

    // Without the power-of-two flag, the box filter gives the same size.
    s.ul_Flags &= ~0x04u;
    Decoded e;
    Decode(e, fix::TextureResource(px, Header(TEX_C_KindRaw, 256, 256, TEX_C_Fmt32)));
    // Neither side is a power of two, so repeated halving could not reach this size.
    e.image.uw_TargetWidth = 48, e.image.uw_TargetHeight = 40;
    TEX_ConvertForDriver(&s, &e.image);
    EXPECT_EQ(e.image.uw_Width, 48);
    EXPECT_EQ(e.image.ul_PixelBytes, 48u * 40 * 4);
}

TEST(ImageTest, NearestScalePicksTheSourcePixelUnderEachTargetPixel)
{
    Decoded d;
    Bytes px(4 * 2 * 4);
    for (uint32_t i = 0; i < 8; i++)
    {
        const uint32_t v = 0xFF000000u | i; // 4x2: 0 1 2 3 / 4 5 6 7
        std::memcpy(&px[i * 4], &v, 4);
    }
    Decode(d, fix::TextureResource(px, Header(TEX_C_KindRaw, 4, 2, TEX_C_Fmt32)));
    ASSERT_EQ(d.ok, 1);
    d.image.uw_TargetWidth = 2, d.image.uw_TargetHeight = 4;
    // Source and destination are the same image, so the scaler has to manage without destroying
    // pixels it still needs.
    ASSERT_EQ(TEX_ScaleNearest(&d.image, &d.image), 1);
    EXPECT_EQ(d.image.uw_Width, 2);
    EXPECT_EQ(d.image.uw_Height, 4);
    ASSERT_EQ(d.image.ul_PixelBytes, 2u * 4 * 4);
    // Columns 0 and 2 are taken and both rows appear twice. Target x = 1, y = 2 maps to source x =
    // 1 x 4 / 2 = 2, y = 2 x 2 / 4 = 1, which is pixel 4 + 2 = 6.
    const uint32_t expected[8] = {0, 2, 0, 2, 4, 6, 4, 6};
    for (int i = 0; i < 8; i++)
    {
        uint32_t v;
        std::memcpy(&v, d.px() + i * 4, 4);
        EXPECT_EQ(v & 0xFF, expected[i]) << "pixel " << i;
    }

    d.image.uc_Bpp = 4;
    EXPECT_EQ(TEX_ScaleNearest(&d.image, &d.image), 0) << "half-byte pixels are not scaled";
}

TEST(ImageTest, PalettesByLength)
{
    // 48 and 64 bytes are 16 colours of three and four bytes; 768 and 1024 are 256 colours of the
    // same two widths. Lengths that aren't in the accepted set fail, including 0.
    const std::pair<uint32_t, bool> cases[] = {{48, true},   {64, true},   {256, true},  {768, true},
                                               {1024, true}, {2176, true}, {100, false}, {0, false}};
    for (auto [len, ok] : cases)
    {
        TEX_tdst_Palette p{};
        Bytes data = Pattern(len, 1);
        EXPECT_EQ(TEX_ParsePalette(&p, data.data(), len, 0), ok ? 1 : 0) << len;
        // A palette has no owner like Decoded, so its colours are freed by hand.
        nok::Free(p.pul_Colours.Get());
    }
    // Three-byte colours gain alpha 255; the swap exchanges red and blue.
    Bytes rgb(768, 0);
    rgb[0] = 1, rgb[1] = 2, rgb[2] = 3;
    TEX_tdst_Palette p{};
    TEX_ParsePalette(&p, rgb.data(), 768, 0);
    EXPECT_EQ(p.pul_Colours.Get()[0], 0xFF030201u);
    TEX_ParsePalette(&p, rgb.data(), 768, 1);
    EXPECT_EQ(p.pul_Colours.Get()[0], 0xFF010203u);
    nok::Free(p.pul_Colours.Get());
}

TEST(ImageTest, IndexesPastThePaletteShowTransparentBlack)
{
    const uint32_t palette[2] = {0xFF112233, 0xFF445566};
    const uint8_t idx[] = {0, 1, 200};
    uint32_t out[3];
    // Two colours are given, so index 200 is out of range and must come out as 0 without a read
    // past the array.
    TEX_ExpandIndexed(idx, 8, 3, palette, 2, out, 0);
    EXPECT_EQ(out[1], 0xFF445566u);
    EXPECT_EQ(out[2], 0u);
    // Indexed TGA with a short colour map: its palette has 256 entries, unused black.
    Decoded d;
    // The map holds one colour stored blue, green, red, so 3, 2, 1 becomes 0xFF010203. Index 250
    // lies outside that map, yet it can be looked up because the decoded palette is filled up to
    // 256 entries.
    Decode(d, fix::TextureResource(fix::TgaIndexed(2, 1, {0, 250}, {3, 2, 1}), Header(TEX_C_KindTga)));
    ASSERT_EQ(d.ok, 1);
    EXPECT_EQ(d.image.pul_Palette.Get()[0], 0xFF010203u);
    EXPECT_EQ(d.image.pul_Palette.Get()[250], 0u);
}

TEST(ImageTest, PaletteReferencesAndCompressedImages)
{
    const uint32_t third = 0x33;
    Decoded a, b;
    Decode(a, fix::TextureResource(fix::PaletteRefData(0x11, 0x22), Header(TEX_C_KindPaletteRef)));
    Decode(b, fix::TextureResource(fix::PaletteRefData(0x11, 0x22, &third), Header(TEX_C_KindPaletteRef)));
    EXPECT_EQ(a.image.l_ImageKey, 0x11);
    EXPECT_EQ(a.image.l_PaletteKey, 0x22);
    // -1 stands for no third key, so it can't be used as a real one.
    EXPECT_EQ(a.image.l_ThirdKey, -1);
    EXPECT_EQ(b.image.l_ThirdKey, 0x33);

    // 32-bit with 2 levels: 16x16x4 + 8x8x4 bytes.
    Bytes px = Pattern(16 * 16 * 4 + 8 * 8 * 4, 5);
    Decoded c;
    Decode(c, fix::TextureResource(fix::CompressedData(3, 0, 16, 16, 2, px), Header(TEX_C_KindCompressed)));
    ASSERT_EQ(c.ok, 1);
    EXPECT_EQ(c.image.ul_PixelBytes, px.size());
    EXPECT_EQ(c.image.uc_Bpp, 32);
    // Palettised by a fixed key, 4 bits, every byte inverted (format 11).
    Decoded f;
    // 8 x 8 pixels at 4 bits take 32 bytes, and 0x0F inverted is 0xF0. The data names no palette;
    // the key is set by the decoder.
    Decode(f, fix::TextureResource(fix::CompressedData(1, 11, 8, 8, 1, Bytes(32, 0x0F)), Header(TEX_C_KindCompressed)));
    ASSERT_EQ(f.ok, 1);
    EXPECT_EQ(f.image.l_PaletteKey, 0x2400202A);
    EXPECT_EQ(f.px()[0], 0xF0);
    EXPECT_EQ(f.image.st_Header.uc_Format, TEX_C_Fmt4);
    // A chain the data cannot hold.
    Decoded g;
    // 64 x 64 pixels need 2048 bytes even at half a byte each, and 100 are there.
    Decode(g, fix::TextureResource(fix::CompressedData(1, 0, 64, 64, 1, Bytes(100)), Header(TEX_C_KindCompressed)));
    EXPECT_EQ(g.ok, 0);
}

TEST(ImageTest, SizeHelpers)
{
    EXPECT_EQ(TEX_NextPowerOfTwo(5), 8u);
    EXPECT_EQ(TEX_NextPowerOfTwo(64), 64u);
    EXPECT_EQ(TEX_MipChainSize(32, 32, 32, 3), 32u * 32 * 4 + 16 * 16 * 4 + 8 * 8 * 4);
    // The sides go 16, 8, 8, so the third level costs as much as the second: 1024 + 256 + 256 =
    // 1536.
    EXPECT_EQ(TEX_MipChainSize(16, 16, 32, 3), 16u * 16 * 4 + 8 * 8 * 4 * 2) << "sides stop halving at 8";
    TEX_tdst_Image im{};
    im.uw_TargetWidth = 64, im.uw_TargetHeight = 32, im.uc_TargetBpp = 16;
    // Worked out from the target fields, as the current sizes are still 0: 64 x 32 x 16 / 8 =
    // 4096.
    EXPECT_EQ(TEX_ImageSize(&im), 4096u);
}
} // namespace

namespace
{
TEST(ImageTest, MemoryBudgetCountsTargetDepths)
{
    TEX_tdst_Settings s;
    TEX_InitSettings(&s);
    s.ul_Flags &= ~0x600u; // neither 24- nor 16-bit pixels kept
    TEX_tdst_Image im[3]{};
    const uint8_t bits[3] = {24, 16, 32};
    for (int i = 0; i < 3; i++)
        im[i].uw_Width = im[i].uw_Height = 16, im[i].uc_Bpp = bits[i];
    im[2].uw_Flags = TEX_C_ImgSettled; // nothing to upload: left out
    // Neither depth is kept, so both images are counted at four bytes a pixel: 2 x 1024 = 2048.
    // The call also writes the chosen depth into uc_TargetBpp and the remainder into
    // ul_BudgetLeft.
    EXPECT_EQ(TEX_ComputeMemoryBudget(&s, im, 3, 0), 2u * 16 * 16 * 4);
    EXPECT_EQ(im[0].uc_TargetBpp, 32);
    EXPECT_EQ(s.ul_BudgetLeft, 0x1000000u - 2048);
    // 0x200 lets 24-bit pixels stay as they are, so the first image drops to 768 bytes. The 16-bit
    // one is still widened to 1024.
    s.ul_Flags |= 0x200;
    EXPECT_EQ(TEX_ComputeMemoryBudget(&s, im, 2, 0), 16u * 16 * 3 + 16 * 16 * 4);
    EXPECT_EQ(TEX_ComputeMemoryBudget(&s, im, 2, 1), 0u) << "none asks for the alternative path";
}
} // namespace

namespace
{
TEST(ImageTest, ProceduralImagesHaveNoPixelsOfTheirOwn)
{
    Decoded d;
    Decode(d, fix::TextureResource(fix::ProceduralData(1, 64, 32, 2), Header(TEX_C_KindProcedural)));
    ASSERT_EQ(d.ok, 1);
    // The parser adds this bit to the request itself; Decode didn't ask for it. Code that runs
    // after the parse has to read the request from the image again.
    EXPECT_TRUE(d.image.uw_Request & TEX_C_ReqNoData);
    EXPECT_TRUE(d.image.uw_Flags & TEX_C_ImgAlternative);
    EXPECT_EQ(d.image.uw_Width, 64);
    EXPECT_EQ(d.image.uc_Bpp, 32);
    Decoded e;
    Decode(e, fix::TextureResource({}, Header(TEX_C_KindProcedural)));
    EXPECT_EQ(e.image.uw_Width, 128) << "without data, 128 x 128";
}
} // namespace
