// Palettes, pixel conversions, resizing and the upload to the driver.
#include <cstring>

#include "BIGfat.h"
#include "BIGread.h"
#include "DISplay/DISdata.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "TEXprivate.h"

// Brings images and palettes into the form the driver takes. TEX_ComputeMemoryBudget picks the
// target size and depth of images, which must be set before TEX_PrepareAndUpload reads the pixels,
// has TEX_ConvertForDriver resize and widen them, calls the driver and frees the image. Resizers
// and converters that make a new buffer put it in puc_Pixels and keep ul_PixelBytes and
// ul_PixelCapacity in step, since the next stage checks its input against them. Bits of the
// settings' ul_Flags steer which conversions run.
void TEX_InitSettings(TEX_tdst_Settings* s)
{
    std::memset(s, 0, sizeof(*s));
    s->ul_Flags = 0x90710D;
    s->ul_Word1024 = 1024;
    s->ul_Budget = s->ul_BudgetLeft = 0x1000000;
    s->ul_AltBudget = s->ul_AltBudgetLeft = 0x80000;
}

// The length alone tells the layout: 48 and 768 bytes hold 3-byte colours, the other accepted
// lengths 4-byte ones. Of 256 bytes only the first 64 are read, and of 2176 the first 1024. An
// unknown length returns 0 and leaves the palette as it was.
int32_t TEX_ParsePalette(TEX_tdst_Palette* palette, const uint8_t* d, uint32_t length, int32_t swap)
{
    uint32_t count, step;
    switch (length)
    {
    case 48:
        count = 16, step = 3;
        break;
    case 64:
    case 256:
        count = 16, step = 4;
        break;
    case 1024:
    case 2176:
        count = 256, step = 4;
        break;
    case 768:
        count = 256, step = 3;
        break;
    default:
        return 0;
    }
    palette->uw_Flags =
        static_cast<uint16_t>((palette->uw_Flags & ~TEX_C_Palette16) | (count == 16 ? TEX_C_Palette16 : 0));
    uint32_t size = TEX_PaletteSize(palette);
    nok::Free(palette->pul_Colours.Get());
    uint32_t* c = static_cast<uint32_t*>(TEX_p_AllocZero(size));
    palette->pul_Colours = c;
    for (uint32_t i = 0; i < count; i++)
    {
        const uint8_t* s = d + i * step;
        uint32_t v;
        // Three-byte colours have no alpha and become opaque. Bytes 10 20 30 (hex) give
        // 0xFF302010, or 0xFF102030 with swap.
        if (step == 3)
            v = 0xFF000000u | (swap ? (s[0] << 16 | s[1] << 8 | s[2]) : (s[0] | s[1] << 8 | s[2] << 16));
        else
        {
            v = s[0] | s[1] << 8 | s[2] << 16 | static_cast<uint32_t>(s[3]) << 24;
            if (swap)
                v = (v & 0xFF00FF00u) | (v >> 16 & 0xFF) | (v & 0xFF) << 16;
        }
        c[i] = v;
    }
    return 1;
}

int32_t TEX_LoadPalette(TEX_tdst_Palette* palette, int32_t swap)
{
    uint32_t pos = BIG_KeyToPos(palette->ul_Key);
    if (pos == 0xFFFFFFFFu)
        return 0;
    uint32_t length = 0;
    void* data = BIG_ReadFile(pos, &length, true);
    return data ? TEX_ParsePalette(palette, static_cast<const uint8_t*>(data), length, swap) : 0;
}

// 0 and 1 give 1, 5 gives 8, 8 stays 8. The second test ends the loop at the top bit; without it a
// larger n would shift p to 0 and loop for ever.
uint32_t TEX_NextPowerOfTwo(uint32_t n)
{
    uint32_t p = 1;
    while (p < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

// Sizes in bits per pixel so that 4-bit chains count half bytes.
uint32_t TEX_MipChainSize(uint32_t w, uint32_t h, uint32_t bitsPerPixel, uint32_t levels)
{
    // Summed in 64 bits and capped at the end. A side stops halving once it is 8 or less: 32 x 32
    // at 8 bits with 4 levels counts 1024 + 256 + 64 + 64 = 1408 bytes.
    uint64_t total = 0;
    for (uint32_t i = 0; i < levels; i++)
    {
        total += static_cast<uint64_t>(w) * h * bitsPerPixel / 8;
        if (w > 8)
            w /= 2;
        if (h > 8)
            h /= 2;
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

uint32_t TEX_ImageSize(const TEX_tdst_Image* image)
{
    uint32_t size = static_cast<uint32_t>(static_cast<uint64_t>(image->uw_TargetWidth) * image->uw_TargetHeight *
                                          image->uc_TargetBpp / 8);
    if (!(image->uw_Flags & TEX_C_ImgMipMaps))
        return size;
    uint32_t total = size;
    uint32_t small = image->uw_TargetWidth < image->uw_TargetHeight ? image->uw_TargetWidth : image->uw_TargetHeight;
    // While both sides can halve, each level takes a quarter of the one before: 8 x 8 at 8 bits
    // gives 64 + 16 + 4 + 1 = 85.
    for (; small > 1 && size >= 4; small /= 2)
        total += size /= 4;
    // Once the shorter side is 1 only the longer one halves: 16 x 1 at 32 bits gives 64 + 32 + 16
    // + 8 + 4 = 124.
    for (; size > 4; size /= 2)
        total += size / 2;
    return total;
}

// 0xAABBCCDD becomes 0xAADDCCBB; a second call restores it.
void TEX_SwapRedBlue32(uint32_t* px, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        px[i] = (px[i] & 0xFF00FF00u) | (px[i] >> 16 & 0xFF) | (px[i] & 0xFF) << 16;
}

void TEX_SetPixels32(TEX_tdst_Image* image, uint32_t* pixels, uint32_t count)
{
    // The image takes ownership of the new buffer. After an in-place conversion both pointers are
    // the same, and freeing would destroy the result.
    if (image->puc_Pixels.Get() != reinterpret_cast<uint8_t*>(pixels))
    {
        nok::Free(image->puc_Pixels.Get());
        image->puc_Pixels = reinterpret_cast<uint8_t*>(pixels);
    }
    image->ul_PixelBytes = image->ul_PixelCapacity = count * 4;
    image->uc_Bpp = image->uc_TargetBpp = 32;
    image->ul_AlphaMask = 0xFF000000;
    image->ul_RedMask = 0xFF0000;
    image->ul_GreenMask = 0xFF00;
    image->ul_BlueMask = 0xFF;
}

void TEX_Convert24To32(TEX_tdst_Image* image, int32_t swap)
{
    uint32_t count = static_cast<uint32_t>(image->uw_Width) * image->uw_Height;
    if (!image->puc_Pixels || image->ul_PixelBytes < count * 3)
        return;
    uint8_t* buffer = image->puc_Pixels.Get();
    // Pixel 10 is read from bytes 30 to 32 and written to 40 to 43, while the pixels still to be
    // read lie below byte 30. Going forwards would overwrite them.
    const bool inPlace = image->ul_PixelCapacity >= count * 4;
    auto* out = inPlace ? reinterpret_cast<uint32_t*>(buffer) : static_cast<uint32_t*>(TEX_p_Alloc(count * 4));
    // In place the pixels are widened from the last one back, each written
    // at or past where it was read.
    const uint8_t* s = buffer + count * 3;
    if (swap)
        for (uint32_t i = count; i-- > 0;)
        {
            s -= 3;
            out[i] = 0xFF000000u | s[0] << 16 | s[1] << 8 | s[2];
        }
    else
        for (uint32_t i = count; i-- > 0;)
        {
            s -= 3;
            out[i] = 0xFF000000u | s[0] | s[1] << 8 | s[2] << 16;
        }
    TEX_SetPixels32(image, out, count);
}

// In 4-bit data the low half of a byte comes first: 0x21 gives index 1, then 2. paletteSize counts
// colours, and out needs room for count of them.
void TEX_ExpandIndexed(const uint8_t* idx, uint32_t bits, uint32_t count, const uint32_t* palette, uint32_t paletteSize,
                       uint32_t* out, int32_t swap)
{
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t k = bits == 4 ? (idx[i / 2] >> ((i & 1) ? 4 : 0)) & 0xF : idx[i];
        // An index past the palette shows transparent black.
        uint32_t v = k < paletteSize ? palette[k] : 0;
        if (swap)
            v = (v & 0xFF00FF00u) | (v >> 16 & 0xFF) | (v & 0xFF) << 16;
        out[i] = v;
    }
}

// Halving and doubling along one axis for whole-byte pixels (32, 24, 8 bits);
// 4-bit images work on bytes of two pixels along x.
static uint8_t* TEX_ScaleAxis(const uint8_t* src, uint32_t w, uint32_t h, uint32_t bpp, uint32_t nw, uint32_t nh)
{
    uint32_t bytesPx = bpp >= 8 ? bpp / 8 : 1;
    uint32_t rowW = bpp >= 8 ? w : (w + 1) / 2;
    uint32_t rowNw = bpp >= 8 ? nw : (nw + 1) / 2;
    auto* dst = static_cast<uint8_t*>(TEX_p_AllocZero(rowNw * nh * bytesPx));
    for (uint32_t y = 0; y < nh; y++)
    {
        for (uint32_t x = 0; x < rowNw; x++)
        {
            uint8_t* o = dst + (y * rowNw + x) * bytesPx;
            if (nh < h || nw < w)
            {
                // Halving: average the pixel pair along the shrinking axis.
                uint32_t sx = nw < w ? x * 2 : x;
                uint32_t sy = nh < h ? y * 2 : y;
                const uint8_t* a = src + (sy * rowW + sx) * bytesPx;
                // The partner is the next pixel in the row when the width shrinks, else the same
                // pixel one row down, so one call may shrink only one axis.
                const uint8_t* b = nw < w ? a + bytesPx : a + rowW * bytesPx;
                // Narrowing a 4-bit image keeps the low half of each byte, which is every second
                // pixel. Other depths average by channel: 200 and 100 give (50 + 25) x 2 = 150,
                // and two bytes of 255 give 252.
                if (bpp == 8)
                    *o = *a; // indexes are picked, never averaged
                else if (bpp == 4)
                    *o = static_cast<uint8_t>((a[0] & 0xF) | (b[0] & 0xF) << 4);
                else
                    for (uint32_t c = 0; c < bytesPx; c++)
                        o[c] = static_cast<uint8_t>((a[c] / 4 + b[c] / 4) * 2);
            }
            else
            {
                uint32_t sx = nw > w ? x / 2 : x;
                uint32_t sy = nh > h ? y / 2 : y;
                const uint8_t* a = src + (sy * rowW + sx) * bytesPx;
                if (bpp == 4 && nw > w)
                {
                    // Times 17 puts the same index in both halves of the byte: 0xA becomes 0xAA.
                    uint8_t nib = (x & 1) ? a[0] >> 4 : a[0] & 0xF;
                    *o = static_cast<uint8_t>(nib * 17);
                }
                else
                    std::memcpy(o, a, bytesPx);
            }
        }
    }
    return dst;
}

// Halves or doubles one axis per pass, width first: 16 x 4 to 4 x 8 goes through 8 x 4 and 4 x 4.
// The sizes must be reachable that way, which the power-of-two test in TEX_ConvertForDriver
// ensures; 3 to 4 would go 6, 3, 6 without end.
int32_t TEX_ResizePowerOfTwo(TEX_tdst_Image* image)
{
    uint32_t bpp = image->uc_Bpp;
    if (bpp != 32 && bpp != 24 && bpp != 8 && bpp != 4)
        return 0;
    uint32_t w = image->uw_Width, h = image->uw_Height;
    const uint32_t tw = image->uw_TargetWidth, th = image->uw_TargetHeight;
    if (!image->puc_Pixels || image->ul_PixelBytes < static_cast<uint64_t>(w) * h * bpp / 8)
        return 0;
    while (w != tw || h != th)
    {
        uint32_t nw = w, nh = h;
        if (w > tw)
            nw = w / 2;
        else if (w < tw)
            nw = w * 2;
        else if (h > th)
            nh = h / 2;
        else
            nh = h * 2;
        if (nw == 0 || nh == 0)
            return 0;
        uint8_t* n = TEX_ScaleAxis(image->puc_Pixels.Get(), w, h, bpp, nw, nh);
        nok::Free(image->puc_Pixels.Get());
        image->puc_Pixels = n;
        w = nw, h = nh;
        image->ul_PixelBytes = image->ul_PixelCapacity = bpp >= 8 ? w * h * (bpp / 8) : (w + 1) / 2 * h;
    }
    image->uw_Width = static_cast<uint16_t>(w);
    image->uw_Height = static_cast<uint16_t>(h);
    return 1;
}

// Position of the lowest set bit: 0xFF00 gives 8. An absent channel has mask 0 and gives 0, as the
// first test stops the loop.
static uint32_t TEX_MaskShift(uint32_t mask)
{
    uint32_t s = 0;
    while (mask && !(mask & 1))
        mask >>= 1, s++;
    return s;
}

// The image takes the resized pixels in place of its own.
static int32_t TEX_TakeResized(TEX_tdst_Image* image, uint8_t* out, uint32_t tw, uint32_t th, uint32_t bytes)
{
    nok::Free(image->puc_Pixels.Get());
    image->puc_Pixels = out;
    image->ul_PixelBytes = image->ul_PixelCapacity = tw * th * bytes;
    image->uw_Width = static_cast<uint16_t>(tw);
    image->uw_Height = static_cast<uint16_t>(th);
    return 1;
}

// Box filter: each target pixel averages the source area it covers, with
// 8-bit fractional weights at its borders, channel by channel.
int32_t TEX_ResampleImage(TEX_tdst_Image* image, TEX_tdst_Image* target)
{
    uint32_t bpp = image->uc_Bpp;
    if (bpp != 32 && bpp != 16 && bpp != 24)
        return 0;
    // image and target may be the same object, as in TEX_ConvertForDriver, so the sizes are read
    // here before the image is changed.
    uint32_t sw = image->uw_Width, sh = image->uw_Height, tw = target->uw_TargetWidth, th = target->uw_TargetHeight;
    uint32_t bytes = bpp / 8;
    if (!TEX_SizeOk(tw, th) || !image->puc_Pixels || image->ul_PixelBytes < sw * sh * bytes)
        return 0;
    const uint32_t masks[4] = {image->ul_RedMask, image->ul_GreenMask, image->ul_BlueMask, image->ul_AlphaMask};
    auto* out = static_cast<uint8_t*>(TEX_p_AllocZero(tw * th * bytes));
    const uint8_t* src = image->puc_Pixels.Get();
    // Source pixels per target pixel, in 1/256: 6 to 4 gives 384, or 1.5. Target pixel 1 then
    // covers 384 to 768, which is half of source pixel 1 (weight 128) and all of pixel 2 (weight
    // 256).
    const uint64_t fx = (static_cast<uint64_t>(sw) << 8) / tw, fy = (static_cast<uint64_t>(sh) << 8) / th;
    for (uint32_t y = 0; y < th; y++)
    {
        uint64_t y0 = y * fy, y1 = y0 + fy;
        for (uint32_t x = 0; x < tw; x++)
        {
            uint64_t x0 = x * fx, x1 = x0 + fx;
            uint64_t acc[4] = {0, 0, 0, 0}, wsum = 0;
            for (uint64_t sy = y0 >> 8; sy < sh && (sy << 8) < y1; sy++)
            {
                uint64_t wy = ((sy + 1) << 8 < y1 ? (sy + 1) << 8 : y1) - ((sy << 8) > y0 ? sy << 8 : y0);
                for (uint64_t sx = x0 >> 8; sx < sw && (sx << 8) < x1; sx++)
                {
                    uint64_t wx = ((sx + 1) << 8 < x1 ? (sx + 1) << 8 : x1) - ((sx << 8) > x0 ? sx << 8 : x0);
                    uint32_t v = 0;
                    std::memcpy(&v, src + (sy * sw + sx) * bytes, bytes);
                    for (int c = 0; c < 4; c++)
                        acc[c] += ((v & masks[c]) >> TEX_MaskShift(masks[c])) * wx * wy;
                    wsum += wx * wy;
                }
            }
            uint32_t v = 0;
            // Dividing by the summed weights gives the average even where the covered area is cut
            // off at the image edge; the test avoids a division by 0.
            for (int c = 0; c < 4; c++)
                if (masks[c] && wsum)
                    v |= (static_cast<uint32_t>(acc[c] / wsum) << TEX_MaskShift(masks[c])) & masks[c];
            std::memcpy(out + (y * tw + x) * bytes, &v, bytes);
        }
    }
    return TEX_TakeResized(image, out, tw, th, bytes);
}

// Copies whole pixels without mixing, so 8-bit indexes are accepted here, unlike in
// TEX_ResampleImage.
int32_t TEX_ScaleNearest(TEX_tdst_Image* image, TEX_tdst_Image* target)
{
    const uint32_t bpp = image->uc_Bpp;
    if (bpp != 32 && bpp != 24 && bpp != 16 && bpp != 8)
        return 0;
    const uint32_t sw = image->uw_Width, sh = image->uw_Height;
    const uint32_t tw = target->uw_TargetWidth, th = target->uw_TargetHeight;
    const uint32_t bytes = bpp / 8;
    if (!TEX_SizeOk(tw, th) || !image->puc_Pixels || !sw || !sh ||
        image->ul_PixelBytes < static_cast<uint64_t>(sw) * sh * bytes)
        return 0;
    auto* out = static_cast<uint8_t*>(TEX_p_AllocZero(tw * th * bytes));
    const uint8_t* src = image->puc_Pixels.Get();
    for (uint32_t y = 0; y < th; y++)
    {
        // Rounds down, so the result stays below sh: 3 rows to 6 reads 0, 0, 1, 1, 2, 2.
        const uint64_t sy = static_cast<uint64_t>(y) * sh / th;
        for (uint32_t x = 0; x < tw; x++)
            std::memcpy(out + (y * tw + x) * bytes, src + (sy * sw + static_cast<uint64_t>(x) * sw / tw) * bytes,
                        bytes);
    }
    return TEX_TakeResized(image, out, tw, th, bytes);
}

static bool TEX_IsPowerOfTwo(uint32_t n)
{
    return n && !(n & (n - 1));
}

void TEX_ConvertForDriver(const TEX_tdst_Settings* settings, TEX_tdst_Image* image)
{
    if (image->uw_Width != image->uw_TargetWidth || image->uw_Height != image->uw_TargetHeight)
    {
        bool pow2 = TEX_IsPowerOfTwo(image->uw_Width) && TEX_IsPowerOfTwo(image->uw_Height) &&
                    TEX_IsPowerOfTwo(image->uw_TargetWidth) && TEX_IsPowerOfTwo(image->uw_TargetHeight);
        // A 16-bit image goes to the box filter even when all sizes are powers of two, since
        // TEX_ResizePowerOfTwo refuses that depth.
        if (!((settings->ul_Flags & 0x04) && pow2 && TEX_ResizePowerOfTwo(image)))
            TEX_ResampleImage(image, image);
    }
    bool swap = (settings->ul_Flags & 0x100000) != 0;
    // Widening already applies the swap and leaves the image at 32 bits. As two separate tests
    // instead of an else, the second would swap red and blue back.
    if (image->uc_Bpp == 24)
        TEX_Convert24To32(image, swap);
    else if (image->uc_Bpp == 32 && swap && image->puc_Pixels)
        TEX_SwapRedBlue32(reinterpret_cast<uint32_t*>(image->puc_Pixels.Get()), image->ul_PixelBytes / 4);
}

// Returns 0 when the pixels cannot be read, and then the image is neither marked loaded nor freed.
// Otherwise it is freed at the end, so its pixels are gone once this returns.
int32_t TEX_PrepareAndUpload(DISP_tdst_DisplayData* display, TEX_tdst_TextureRecord* texture, TEX_tdst_Image* image,
                             int32_t index)
{
    const TEX_tdst_Settings* settings = &display->st_TexSettings;
    // Such images, among them those from TEX_ReadAnimatedImage, have no pixels of their own to
    // read and get a zeroed buffer of the target size.
    if (image->uw_Request & TEX_C_ReqNoData)
    {
        uint32_t bytes = static_cast<uint32_t>(static_cast<uint64_t>(image->uw_TargetWidth) * image->uw_TargetHeight *
                                               image->uc_TargetBpp / 8);
        nok::Free(image->puc_Pixels.Get());
        image->puc_Pixels = static_cast<uint8_t*>(TEX_p_AllocZero(bytes));
        image->ul_PixelBytes = image->ul_PixelCapacity = bytes;
    }
    else if (image->st_Header.uc_Kind != TEX_C_KindPaletteRef && !image->puc_Pixels)
    {
        if (!TEX_ReadImageData(texture->ul_Key, image))
            return 0;
    }
    TEX_ConvertForDriver(settings, image);
    if (image->st_Header.uc_Kind != TEX_C_KindPaletteRef && !(texture->uw_Flags & TEX_C_Palettised))
    {
        texture->w_Width = image->uw_TargetWidth;
        texture->w_Height = image->uw_TargetHeight;
    }
    // Cleared before the driver is called, so that it sees no mip-map request the settings do not
    // allow.
    if (!(settings->ul_Flags & 0x08))
        image->uw_Flags &= static_cast<uint16_t>(~TEX_C_ImgMipMaps);
    int32_t taken = 0;
    // The ordinary loader is the fallback: it runs when this one is not wanted, not present or
    // returns 0.
    if ((image->uw_Flags & TEX_C_ImgAlternative) && (settings->ul_Flags & 0x200000) &&
        display->st_Driver.pfnl_LoadTextureAlternative)
        taken = display->st_Driver.pfnl_LoadTextureAlternative(display, texture, image, index);
    if (!taken && display->st_Driver.pfnl_LoadTexture)
        display->st_Driver.pfnl_LoadTexture(display, texture, image, index);
    TEX_MarkTextureLoaded(index);
    TEX_FreeImage(image);
    return 1;
}

// Each call handles one group, ordinary or alternative, so both budgets take two calls. An image
// flagged as alternative counts as ordinary while the settings lack 0x200000. Settled images and
// those of width 0 are left out.
uint32_t TEX_ComputeMemoryBudget(TEX_tdst_Settings* s, TEX_tdst_Image* images, int32_t count, int32_t alternative)
{
    uint64_t used = 0;
    for (int32_t i = 0; i < count; i++)
    {
        TEX_tdst_Image* im = &images[i];
        bool alt = (im->uw_Flags & TEX_C_ImgAlternative) && (s->ul_Flags & 0x200000);
        if ((im->uw_Flags & TEX_C_ImgSettled) || alt != (alternative != 0) || !im->uw_Width)
            continue;
        im->uw_TargetWidth = im->uw_Width;
        im->uw_TargetHeight = im->uw_Height;
        uint8_t bits = im->uc_Bpp;
        // Depths the settings do not allow are counted as 32 bits, and so are 4- and 8-bit palette
        // references: 64 x 64 at 8 bits then takes 16384 bytes without mip maps, not 4096.
        if ((bits == 24 && !(s->ul_Flags & 0x200)) || (bits == 16 && !(s->ul_Flags & 0x400)) ||
            (im->st_Header.uc_Kind == TEX_C_KindPaletteRef && (bits == 4 || bits == 8)))
            bits = 32;
        im->uc_TargetBpp = bits;
        used += TEX_ImageSize(im);
    }
    uint32_t u = used > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(used);
    uint32_t budget = alternative ? s->ul_AltBudget : s->ul_Budget;
    // Stops at 0 when the budget is exceeded; the overrun shows only in the used amount, which is
    // also returned.
    uint32_t left = u < budget ? budget - u : 0;
    if (alternative)
        s->ul_AltBudgetUsed = u, s->ul_AltBudgetLeft = left;
    else
        s->ul_BudgetUsed = u, s->ul_BudgetLeft = left;
    return u;
}
