// Texture resources: header, kinds and their readers.
#include "TEXfile.h"

#include <cstring>

#include "BIGfat.h"
#include "BIGio.h"
#include "BIGread.h"
#include "LOAread.h"
#include "TEXdesc.h"
#include "TEXlist.h"
#include "TEXprivate.h"
#include "TXOfont.h"

// Turns a texture resource into an image: sizes, bit depth, channel masks, pixels, palette and
// keys of other resources. TEX_ReadImage fetches the bytes by key and hands them to
// TEX_ParseImage, which reads the header at the end of the data and picks a reader by kind.
// Callers set uw_Request first, since it decides whether parsing stops at the header, checks sizes
// or also loads pixels. Readers return 0 on failure, and the parser then frees whatever they had
// allocated. Resource words follow the bigfile's byte order, while TGA and BMP fields go through
// the little-endian helpers.
static uint32_t TEX_U32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return LOA_gb_BigEndian ? LOA_SwapLong(v) : v;
}

static uint16_t TEX_U16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return LOA_gb_BigEndian ? LOA_SwapShort(v) : v;
}

// TGA and BMP headers are little-endian whatever the bigfile is.
static uint16_t TEX_Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
static uint32_t TEX_Le32(const uint8_t* p)
{
    // The top byte is widened before the shift, because 0x80 or more shifted by 24 would not fit a
    // signed int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

static void TEX_SetMasks(TEX_tdst_Image* image, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    image->ul_AlphaMask = a;
    image->ul_RedMask = r;
    image->ul_GreenMask = g;
    image->ul_BlueMask = b;
}

// 16 bits means 1-5-5-5 here; 4-4-4-4 has the same depth and sets its own masks. Indexed depths
// get zero masks, as their colours come from a palette.
static void TEX_SetMasksForBits(TEX_tdst_Image* image)
{
    switch (image->uc_Bpp)
    {
    case 32:
        TEX_SetMasks(image, 0xFF000000, 0xFF0000, 0xFF00, 0xFF);
        break;
    case 24:
        TEX_SetMasks(image, 0, 0xFF0000, 0xFF00, 0xFF);
        break;
    case 16:
        TEX_SetMasks(image, 0x8000, 0x7C00, 0x3E0, 0x1F);
        break;
    default:
        TEX_SetMasks(image, 0, 0, 0, 0);
    }
}

// Needs st_Header filled in. A format code not listed leaves uc_Bpp as it was, and the masks then
// follow that old depth.
void TEX_SetFormatFromCode(TEX_tdst_Image* image)
{
    image->uw_Width = image->st_Header.uw_Width;
    image->uw_Height = image->st_Header.uw_Height;
    switch (image->st_Header.uc_Format)
    {
    case TEX_C_Fmt32:
        image->uc_Bpp = 32;
        break;
    case TEX_C_Fmt24:
        image->uc_Bpp = 24;
        break;
    case TEX_C_Fmt1555:
        image->uc_Bpp = 16;
        break;
    case TEX_C_Fmt4444:
        image->uc_Bpp = 16;
        TEX_SetMasks(image, 0xF000, 0xF00, 0xF0, 0xF);
        image->uc_TargetBpp = image->uc_Bpp;
        image->uw_TargetWidth = image->uw_Width;
        image->uw_TargetHeight = image->uw_Height;
        // Returns early because TEX_SetMasksForBits would replace these masks with the 1-5-5-5
        // ones.
        return;
    case TEX_C_Fmt8:
        image->uc_Bpp = 8;
        break;
    case TEX_C_Fmt4:
        image->uc_Bpp = 4;
        break;
    default:
        break;
    }
    TEX_SetMasksForBits(image);
    image->uc_TargetBpp = image->uc_Bpp;
    image->uw_TargetWidth = image->uw_Width;
    image->uw_TargetHeight = image->uw_Height;
}

void TEX_FreeImage(TEX_tdst_Image* image)
{
    nok::Free(image->puc_Pixels.Get());
    nok::Free(image->puc_SecondPixels.Get());
    nok::Free(image->pul_Palette.Get());
    // Cleared pointers and sizes let the same image be filled or freed again.
    image->puc_Pixels = nullptr;
    image->puc_SecondPixels = nullptr;
    image->pul_Palette = nullptr;
    image->ul_PixelBytes = 0;
    image->ul_PixelCapacity = 0;
}

// Every reader fills the whole buffer or fails (and the image is freed).
// 24-bit pixels get room for their 32-bit form, converted in place later.
static uint8_t* TEX_NewPixels(TEX_tdst_Image* image, uint32_t bytes)
{
    nok::Free(image->puc_Pixels.Get());
    // A 4 by 2 image at 24 bits has 24 bytes of pixels and gets 32 bytes of room; ul_PixelBytes
    // still says 24.
    uint32_t capacity = image->uc_Bpp == 24 ? bytes / 3 * 4 : bytes;
    image->puc_Pixels = static_cast<uint8_t*>(TEX_p_Alloc(capacity));
    image->ul_PixelBytes = bytes;
    image->ul_PixelCapacity = capacity;
    return image->puc_Pixels.Get();
}

// One pixel size a loop, so that the copies are of a fixed size.
template <uint32_t BPP> static int32_t TEX_DecodeRle(uint8_t* dst, uint32_t pixels, const uint8_t* src, uint32_t length)
{
    uint32_t in = 0;
    uint32_t done = 0;
    while (done < pixels)
    {
        if (in >= length)
            return -1;
        uint8_t packet = src[in++];
        // The low seven bits hold the count less one and the top bit marks a repeat: 0x83 repeats
        // one pixel 4 times, 0x02 is followed by 3 separate pixels.
        uint32_t count = (packet & 0x7F) + 1u;
        // A run past the image is cut at its last pixel.
        if (count > pixels - done)
            count = pixels - done;
        uint8_t* o = dst + done * BPP;
        if (packet & 0x80)
        {
            if (length - in < BPP)
                return -1;
            uint8_t px[BPP];
            std::memcpy(px, src + in, BPP);
            for (uint32_t i = 0; i < count; i++, o += BPP)
                std::memcpy(o, px, BPP);
            in += BPP;
        }
        else
        {
            // Dividing the bytes left avoids a product that could overflow. The count tested is
            // the one already cut to the image, so a packet may claim more pixels than the data
            // holds if the image needs fewer.
            if ((length - in) / BPP < count)
                return -1;
            std::memcpy(o, src + in, count * BPP);
            in += count * BPP;
        }
        done += count;
    }
    // The number of source bytes used; a negative result means the data ran out before the image
    // was full.
    return static_cast<int32_t>(in);
}

int32_t TEX_DecodeTgaRle(uint32_t bits, uint8_t* dst, uint32_t pixels, const uint8_t* src, uint32_t length)
{
    switch (bits)
    {
    case 32:
        return TEX_DecodeRle<4>(dst, pixels, src, length);
    case 24:
        return TEX_DecodeRle<3>(dst, pixels, src, length);
    case 16:
        return TEX_DecodeRle<2>(dst, pixels, src, length);
    default:
        return TEX_DecodeRle<1>(dst, pixels, src, length);
    }
}

// Fills in size, depth and masks from the 18-byte header, and goes on to the colour map and pixels
// just when TEX_C_ReqPixels is set.
static int32_t TEX_ReadTga(TEX_tdst_Image* image, const uint8_t* d, uint32_t n)
{
    if (n < 18)
        return 0;
    uint8_t type = d[2];
    uint32_t cmapLength = TEX_Le16(d + 5);
    uint8_t cmapEntry = d[7];
    uint32_t w = TEX_Le16(d + 12);
    uint32_t h = TEX_Le16(d + 14);
    uint8_t bits = d[16];
    if (!TEX_SizeOk(w, h) || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return 0;
    image->uw_Width = image->uw_TargetWidth = static_cast<uint16_t>(w);
    image->uw_Height = image->uw_TargetHeight = static_cast<uint16_t>(h);
    image->uc_Bpp = image->uc_TargetBpp = bits;
    image->uc_ColourMapEntry = cmapEntry;
    image->w_ColourMapLength = static_cast<int16_t>(cmapLength);
    TEX_SetMasksForBits(image);
    if (image->st_Header.uw_Flags & 0x08)
        image->uw_Flags |= TEX_C_ImgSettled;
    if (!(image->uw_Request & TEX_C_ReqPixels))
        return 1;

    // The first byte is the length of an identification field between header and colour map. With
    // 10 there and 256 entries of 24 bits, the map starts at 28 and the pixels at 28 + 768 = 796.
    uint64_t at = 18ull + d[0];
    uint64_t cmapBytes = d[1] ? static_cast<uint64_t>(cmapLength) * ((cmapEntry + 7u) / 8u) : 0;
    // Past this test at never exceeds n, so the later n - at cannot wrap round.
    if (at + cmapBytes > n)
        return 0;
    if (bits == 8 && cmapBytes)
    {
        // The colour map becomes the palette (256 entries, unused ones black).
        uint32_t* pal = static_cast<uint32_t*>(TEX_p_AllocZero(256 * 4));
        uint32_t step = (cmapEntry + 7u) / 8u;
        for (uint32_t i = 0; i < cmapLength && i < 256; i++)
        {
            const uint8_t* c = d + at + i * step;
            uint32_t v = 0xFF000000;
            // Three-byte entries are made opaque and four-byte ones keep their own alpha. Shorter
            // entries are not decoded and stay opaque black.
            if (step >= 3)
                v = c[0] | c[1] << 8 | c[2] << 16 | (step >= 4 ? static_cast<uint32_t>(c[3]) << 24 : 0xFF000000u);
            pal[i] = v;
        }
        nok::Free(image->pul_Palette.Get());
        image->pul_Palette = pal;
    }
    at += cmapBytes;
    uint32_t bytes = w * h * (bits / 8);
    uint8_t* px = TEX_NewPixels(image, bytes);
    // TGA types above 8 are the run-length coded ones; the others hold plain pixels.
    if (type > 8)
    {
        if (TEX_DecodeTgaRle(bits, px, w * h, d + at, static_cast<uint32_t>(n - at)) < 0)
            return 0;
    }
    else
    {
        if (n - at < bytes)
            return 0;
        std::memcpy(px, d + at, bytes);
    }
    return 1;
}

// Rows are padded to 4 bytes in the file and stored bottom-up unless the
// height is negative; the image keeps them tight, top row first.
static int32_t TEX_ReadBmp(TEX_tdst_Image* image, const uint8_t* d, uint32_t n)
{
    // 14 bytes of file header and 40 of info header.
    if (n < 54)
        return 0;
    uint32_t offset = TEX_Le32(d + 10);
    int32_t sw = static_cast<int32_t>(TEX_Le32(d + 18));
    int32_t sh = static_cast<int32_t>(TEX_Le32(d + 22));
    uint16_t bits = TEX_Le16(d + 28);
    // INT32_MIN is refused because it has no positive counterpart for the negation below.
    if (sw <= 0 || sh == 0 || sh == INT32_MIN)
        return 0;
    bool topDown = sh < 0;
    uint32_t w = static_cast<uint32_t>(sw);
    uint32_t h = static_cast<uint32_t>(topDown ? -sh : sh);
    if (!TEX_SizeOk(w, h) || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return 0;
    image->uw_Width = image->uw_TargetWidth = static_cast<uint16_t>(w);
    image->uw_Height = image->uw_TargetHeight = static_cast<uint16_t>(h);
    image->uc_Bpp = image->uc_TargetBpp = static_cast<uint8_t>(bits);
    TEX_SetMasksForBits(image);
    if (!(image->uw_Request & TEX_C_ReqPixels))
        return 1;
    // A pixel offset inside the headers or beyond the data is replaced by the first byte after the
    // headers.
    if (offset < 54 || offset > n)
        offset = 54;
    uint32_t row = w * bits / 8;
    // At 24 bits a width of 5 gives a row of 15 bytes and a stride of 16.
    uint64_t stride = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
    // The last row may lack its padding: 3 such rows need 2 * 16 + 15 = 47 bytes after the offset.
    if (offset + stride * (h - 1) + row > n)
        return 0;
    if (bits == 8)
    {
        uint32_t infoSize = TEX_Le32(d + 14);
        uint32_t used = TEX_Le32(d + 46);
        uint64_t palAt = 14ull + infoSize;
        // Zero used colours means the full 256, and larger counts are held to 256.
        uint32_t count = used && used < 256 ? used : 256;
        uint32_t* pal = static_cast<uint32_t*>(TEX_p_AllocZero(256 * 4));
        // Stops where the pixels begin, so a short palette doesn't take pixel bytes for colours.
        // Alpha is forced to opaque since the fourth byte of a BMP palette entry is reserved.
        for (uint32_t i = 0; i < count && palAt + i * 4 + 4 <= offset; i++)
            pal[i] = TEX_Le32(d + palAt + i * 4) | 0xFF000000u;
        nok::Free(image->pul_Palette.Get());
        image->pul_Palette = pal;
    }
    uint8_t* px = TEX_NewPixels(image, row * h);
    for (uint32_t y = 0; y < h; y++)
    {
        // In a bottom-up file of 3 rows, image row 0 comes from file row 2.
        uint32_t fileRow = topDown ? y : h - 1 - y;
        std::memcpy(px + y * row, d + offset + fileRow * stride, row);
    }
    return 1;
}

// The data has no header of its own, so size and depth must already be set by
// TEX_SetFormatFromCode; a zero depth is refused.
static int32_t TEX_ReadRawImage(TEX_tdst_Image* image, const uint8_t* d, uint32_t n)
{
    if (!TEX_SizeOk(image->uw_Width, image->uw_Height) || image->uc_TargetBpp == 0)
        return 0;
    if (!(image->uw_Request & TEX_C_ReqPixels))
        return 1;
    // The depth is multiplied in before dividing by 8, so 4-bit pixels work: 8 by 8 gives 32
    // bytes.
    uint32_t bytes =
        static_cast<uint32_t>(static_cast<uint64_t>(image->uw_Width) * image->uw_Height * image->uc_TargetBpp / 8);
    if (n < bytes)
        return 0;
    std::memcpy(TEX_NewPixels(image, bytes), d, bytes);
    return 1;
}

// Unlike the other readers this one gets the whole length, trailing header included: 40 is two
// keys plus 32 bytes, 44 is three. Any other length succeeds too, with the keys left at -1.
static int32_t TEX_ReadPaletteRef(TEX_tdst_Image* image, const uint8_t* d, uint32_t total)
{
    image->l_ImageKey = image->l_PaletteKey = image->l_ThirdKey = -1;
    if (total == 40 || total == 44)
    {
        image->l_ImageKey = static_cast<int32_t>(TEX_U32(d));
        image->l_PaletteKey = static_cast<int32_t>(TEX_U32(d + 4));
        if (total == 44)
            image->l_ThirdKey = static_cast<int32_t>(TEX_U32(d + 8));
    }
    return 1;
}

// Palette keys for formats 3, 4, 8, 9, 10 and 11, in that order; the index worked out in
// TEX_ReadCompressedImage depends on it.
static const uint32_t TEX_gaul_FixedPaletteKeys[] = {0x24001BFE, 0x24001BFF, 0x24002029,
                                                     0x2400202B, 0x24002028, 0x2400202A};

// Reads a block with its own header, whose size and format replace those of the resource header.
// Formats 5, 6, 7 and 12 are stored under codes of their own, while the palettized ones get the
// plain 4-bit or 8-bit code and a palette key.
static int32_t TEX_ReadCompressedImage(TEX_tdst_Image* image, const uint8_t* d, uint32_t n)
{
    if (n < 20)
        return 0;
    uint32_t version = TEX_U32(d);
    if (version == 0)
        return 0;
    uint32_t format = TEX_U32(d + 4);
    uint32_t w = TEX_U32(d + 8);
    uint32_t h = TEX_U32(d + 12);
    uint32_t mips = TEX_U32(d + 16);
    // Versions above 2 have one more header word, which is skipped.
    uint32_t at = version > 2 ? 24 : 20;
    if (!TEX_SizeOk(w, h) || mips > 16 || format > 12 || at > n)
        return 0;
    uint32_t bits = 0;
    uint8_t code = 0;
    switch (format)
    {
    case 0:
        bits = 32, code = TEX_C_Fmt32;
        break;
    case 5:
    case 12:
        bits = 4, code = 96;
        break;
    case 6:
        bits = 8, code = 112;
        break;
    case 7:
        bits = 8, code = 128;
        break;
    case 1:
    case 2:
        if (at + 4 > n)
            return 0;
        // Formats 1 and 2 carry their palette key just before the pixels, so the pixel start moves
        // on by 4.
        image->l_PaletteKey = static_cast<int32_t>(TEX_U32(d + at));
        at += 4;
        bits = format == 2 ? 4 : 8;
        break;
    case 3:
    case 4:
    case 8:
    case 9:
    case 10:
    case 11:
        // Formats 3 and 4 map to 0 and 1, and 8 to 11 map to 2 to 5 by subtracting 6.
        image->l_PaletteKey = static_cast<int32_t>(TEX_gaul_FixedPaletteKeys[format == 3   ? 0
                                                                             : format == 4 ? 1
                                                                                           : format - 6]);
        bits = (format == 8 || format == 9 || format == 11) ? 4 : 8;
        break;
    default:
        return 0;
    }
    // Code is still 0 for the palettized formats, whose code follows from the depth alone.
    if (!code)
        code = bits == 4 ? TEX_C_Fmt4 : TEX_C_Fmt8;
    image->st_Header.uc_Format = code;
    image->uw_Width = image->uw_TargetWidth = static_cast<uint16_t>(w);
    image->uw_Height = image->uw_TargetHeight = static_cast<uint16_t>(h);
    image->uc_Bpp = image->uc_TargetBpp = static_cast<uint8_t>(bits);
    image->ul_MipCount = mips;
    if (!(image->uw_Request & TEX_C_ReqPixels))
        return 1;
    // A mip count of 0 is sized as one level, though ul_MipCount keeps the 0.
    uint32_t bytes = TEX_MipChainSize(w, h, bits, mips ? mips : 1);
    if (n - at < bytes)
        return 0;
    std::memcpy(TEX_NewPixels(image, bytes), d + at, bytes);
    at += bytes;
    // Format 12 has a second block of the same size right after the first, kept apart in
    // puc_SecondPixels.
    if (format == 12)
    {
        if (n - at < bytes)
            return 0;
        image->puc_SecondPixels = static_cast<uint8_t*>(TEX_p_Alloc(bytes));
        std::memcpy(image->puc_SecondPixels.Get(), d + at, bytes);
    }
    // Inverting a byte turns each 4-bit index i into 15 - i, so 0x2F becomes 0xD0. It covers the
    // whole mip chain.
    if (format == 11)
        for (uint32_t i = 0; i < bytes; i++)
            image->puc_Pixels.Get()[i] = static_cast<uint8_t>(~image->puc_Pixels.Get()[i]);
    return 1;
}

// Makes no pixels, just a size and the parameters for generating them. Data under 12 bytes still
// succeeds, as a 128 by 128 image of kind 0.
static int32_t TEX_ReadProceduralImage(TEX_tdst_Image* image, const uint8_t* d, uint32_t n)
{
    image->uw_Request |= TEX_C_ReqNoData;
    image->uc_Bpp = image->uc_TargetBpp = 32;
    TEX_SetMasksForBits(image);
    image->ul_LinkKind = 0;
    image->ul_MipCount = 0;
    uint32_t w = 128, h = 128;
    if (n >= 12)
    {
        if (TEX_U16(d + 4) & 1)
            image->uw_Flags |= TEX_C_ImgAlternative;
        w = TEX_U16(d + 6);
        h = TEX_U16(d + 8);
        if (!TEX_SizeOk(w, h))
            return 0;
        // The procedural kind, and a copy of the kind's parameters that follow
        // the header, for the registration of the texture (a header size
        // outside the data leaves none).
        image->ul_LinkKind = TEX_U16(d + 10);
        uint32_t at = TEX_U32(d);
        if (at >= 12 && at < n)
        {
            // For this kind ul_MipCount holds the byte length of the parameters in
            // puc_SecondPixels, not a number of levels. With 20 bytes of data and a header size of
            // 12, that is 8.
            image->ul_MipCount = n - at;
            nok::Free(image->puc_SecondPixels.Get());
            image->puc_SecondPixels = static_cast<uint8_t*>(TEX_p_Alloc(n - at));
            std::memcpy(image->puc_SecondPixels.Get(), d + at, n - at);
        }
    }
    image->uw_Width = image->uw_TargetWidth = static_cast<uint16_t>(w);
    image->uw_Height = image->uw_TargetHeight = static_cast<uint16_t>(h);
    return 1;
}

// The resource header sits at the end of the data, so the readers get the bytes before it, with n
// as their length. Null or too short data fails before the image's buffers are touched.
int32_t TEX_ParseImage(const uint8_t* data, uint32_t length, TEX_tdst_Image* image)
{
    uint16_t request = image->uw_Request;
    std::memset(&image->st_Header, 0, sizeof(image->st_Header));
    if (!data || length < TEX_C_HeaderSize)
        return 0;
    const uint8_t* h = data + length - TEX_C_HeaderSize;
    uint32_t n = length - TEX_C_HeaderSize;
    TEX_tdst_FileHeader& hd = image->st_Header;
    hd.ul_FirstWord = TEX_U32(h);
    hd.uw_Flags = TEX_U16(h + 4);
    hd.uc_Kind = h[6];
    hd.uc_Format = h[7];
    hd.uw_Width = TEX_U16(h + 8);
    hd.uw_Height = TEX_U16(h + 10);
    hd.ul_FourthWord = TEX_U32(h + 12);
    for (uint32_t i = 0; i < 4; i++)
        hd.aul_Extra[i] = TEX_U32(h + 16 + 4 * i);
    // When the low three bits are 4 and neither 0x200 nor 0x40 is set, they become 6: 0x0C turns
    // into 0x0E.
    if ((hd.uw_Flags & 7) == 4 && !(hd.uw_Flags & 0x240))
        hd.uw_Flags = static_cast<uint16_t>((hd.uw_Flags & ~7) | 6);

    bool magic = TEX_U32(h + 20) == TEX_C_Magic1 && TEX_U32(h + 24) == TEX_C_Magic2 && TEX_U32(h + 28) == TEX_C_Magic3;
    // Without the three magic words the first word alone describes the resource: its top four bits
    // are the kind and its low 16 the flags. 0x20000008 gives kind 2 and flags 8.
    if (!magic)
    {
        hd.uw_Flags = static_cast<uint16_t>(hd.ul_FirstWord);
        hd.uc_Kind = static_cast<uint8_t>(hd.ul_FirstWord >> 28);
        hd.uc_Format = 0;
    }
    uint8_t kind = hd.uc_Kind;
    // For these kinds the header is not enough: a descriptor's base key, for one, lies in the
    // data. Dropping the bit sends them on to their reader even when just the header was asked
    // for.
    if (magic && (kind == 4 || kind == 5 || kind == 7 || kind == 9 || kind == 10))
        request &= static_cast<uint16_t>(~TEX_C_ReqHeaderOnly);
    // Must be stored before a reader runs, since the readers test it and some add TEX_C_ReqNoData
    // to it.
    image->uw_Request = request;
    if (request & TEX_C_ReqHeader)
    {
        // Comes before the readers because the raw one relies on this size and depth, while TGA
        // and BMP overwrite them with their own.
        TEX_SetFormatFromCode(image);
        if (request & TEX_C_ReqHeaderOnly)
            return 1;
    }

    int32_t ok = 0;
    switch (kind)
    {
    case TEX_C_KindTga:
        ok = TEX_ReadTga(image, data, n);
        break;
    case TEX_C_KindBmp:
        ok = TEX_ReadBmp(image, data, n);
        break;
    case TEX_C_KindDescriptor:
        ok = TEX_ReadDescriptorImage(image, data, n);
        break;
    case TEX_C_KindProcedural:
        ok = TEX_ReadProceduralImage(image, data, n);
        break;
    case TEX_C_KindRaw:
        ok = TEX_ReadRawImage(image, data, n);
        break;
    case TEX_C_KindPaletteRef:
        ok = TEX_ReadPaletteRef(image, data, length);
        break;
    case TEX_C_KindAnimated:
        ok = TEX_ReadAnimatedImage(image, data, n);
        break;
    case TEX_C_KindCompressed:
        ok = TEX_ReadCompressedImage(image, data, n);
        break;
    default: // JPEG (kind 3) among them: never decoded
        ok = 0;
        break;
    }
    if (!ok)
    {
        // A reader can fail after allocating, as when run-length data ends early, so its pixels
        // and palette are dropped here.
        TEX_FreeImage(image);
        return 0;
    }
    // The header had no usable format or size, so they are filled in from what the reader found.
    // Depths other than 32 are put down as TEX_C_Fmt24.
    if (!magic)
    {
        hd.uc_Format = image->uc_Bpp == 32 ? TEX_C_Fmt32 : TEX_C_Fmt24;
        hd.uw_Width = image->uw_Width;
        hd.uw_Height = image->uw_Height;
    }
    return 1;
}

// Expects uw_Request to be set; the two functions below do that for the usual cases. Returns 0
// when the key has no position in the bigfile.
int32_t TEX_ReadImage(uint32_t key, TEX_tdst_Image* image)
{
    uint32_t pos = BIG_KeyToPos(key);
    if (pos == 0xFFFFFFFFu)
        return 0;
    uint32_t length = 0;
    void* data = BIG_ReadFile(pos, &length, true);
    int32_t ok = TEX_ParseImage(static_cast<const uint8_t*>(data), length, image);
    // A descriptor is shared by its texture key: the record keeps it.
    if (ok && image->st_Header.uc_Kind == TEX_C_KindDescriptor)
        image->puc_Source = reinterpret_cast<uint8_t*>(TEX_GetDescriptor(key, static_cast<const uint8_t*>(data), 1));
    // Flag 0x40 marks a font texture, which is handed over just when its pixels were requested,
    // not on a header read.
    if (ok && (image->st_Header.uw_Flags & 0x40) && (image->uw_Request & TEX_C_ReqPixels))
        TXO_SetFontTexture(key, image);
    return ok;
}

// Replaces any earlier request and never asks for pixels. With headerOnly zero the kind's reader
// still runs, so its data gets checked and its own size wins.
int32_t TEX_ReadImageHeader(uint32_t key, TEX_tdst_Image* image, int32_t headerOnly)
{
    image->uw_Request = static_cast<uint16_t>(TEX_C_ReqHeader | (headerOnly ? TEX_C_ReqHeaderOnly : 0));
    return TEX_ReadImage(key, image);
}

int32_t TEX_ReadImageData(uint32_t key, TEX_tdst_Image* image)
{
    // TEX_C_ReqHeaderOnly is left out, as it could end parsing before the pixels are read.
    image->uw_Request = TEX_C_ReqHeader | TEX_C_ReqPixels;
    return TEX_ReadImage(key, image);
}
