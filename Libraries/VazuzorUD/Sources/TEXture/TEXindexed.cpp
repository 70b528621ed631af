// Palettised textures: linking them to their palette and image texture, and
// expanding their indexes to 32-bit pixels for drivers without palettes.
#include "DISplay/DISdata.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "TEXprivate.h"
#include "TXOfont.h"

static bool TEX_PalettesAllowed(const TEX_tdst_Settings* settings)
{
    return (settings->ul_Flags & 0x7000) == 0x7000;
}

void TEX_PrepareIndexedImage(const TEX_tdst_Settings* settings, TEX_tdst_Image* image, int32_t index)
{
    image->w_ReplacementIndex = image->w_ImageIndex = image->w_PaletteIndex = -1;
    if (TEX_PalettesAllowed(settings) || image->l_ThirdKey == -1)
    {
        image->w_PaletteIndex = TEX_AddPalette(static_cast<uint32_t>(image->l_PaletteKey), 0);
        image->w_ImageIndex = TEX_AddTexture(static_cast<uint32_t>(image->l_ImageKey), 0, 0);
        TEX_SetPalette(index, image->w_PaletteIndex);
        TEX_SetSharedImage(index, image->w_ImageIndex);
        // Without palettes in the driver the texture takes the image's pixels
        // and goes up in full colour.
        if (!TEX_PalettesAllowed(settings))
            image->uw_Flags |= TEX_C_ImgReuseImage;
        return;
    }
    image->w_ReplacementIndex = TEX_AddTexture(static_cast<uint32_t>(image->l_ThirdKey), 0, 0);
    TEX_SetSharedImage(index, image->w_ReplacementIndex);
    if (TEX_tdst_TextureRecord* t = TEX_GetTexture(index))
        t->w_Width = 0xFFFF; // no palette
    image->uw_Flags |= TEX_C_ImgReplaced;
}

int32_t TEX_ExpandIndexedImage(DISP_tdst_DisplayData* display, TEX_tdst_TextureRecord* texture, TEX_tdst_Image* image,
                               TEX_tdst_Image* indexImage)
{
    TEX_tdst_TextureRecord* source = TEX_GetTexture(texture->w_Height);
    if (!source || !TEX_ReadImageData(source->ul_Key, indexImage))
        return 0;
    uint32_t bits = indexImage->uc_Bpp;
    if ((bits != 4 && bits != 8) || !indexImage->puc_Pixels)
    {
        TEX_FreeImage(indexImage);
        return 0;
    }
    if (indexImage->st_Header.uw_Flags & 0x40)
        TXO_QueueFontAlias(source->ul_Key, texture->ul_Key);

    uint32_t count = static_cast<uint32_t>(image->uw_Width) * image->uw_Height;
    // A short index block leaves the rest of the image transparent black.
    uint32_t have = indexImage->ul_PixelBytes * (8 / bits);
    auto* out = static_cast<uint32_t*>(TEX_p_AllocZero(count * 4));
    const TEX_tdst_Palette* palette = TEX_GetPalette(texture->w_Width);
    const uint32_t* colours = palette ? palette->pul_Colours.Get() : nullptr;
    uint32_t size = colours ? TEX_PaletteSize(palette) / 4 : 0;
    int32_t swap = (display->st_TexSettings.ul_Flags & 0x100000) ? 1 : 0;
    TEX_ExpandIndexed(indexImage->puc_Pixels.Get(), bits, count < have ? count : have, colours, size, out, swap);
    TEX_FreeImage(indexImage);

    TEX_SetPixels32(image, out, count);
    return 1;
}
