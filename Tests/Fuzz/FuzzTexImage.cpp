// Random bytes as a texture resource (its 32-byte header at the end), parsed
// and decoded in either byte order, then converted and resized as an upload
// does: to a random target size, with or without power-of-two resizing and
// the red/blue swap. The first byte chooses: bit 0 big-endian, bit 1 header
// only, bit 2 resize by halving and doubling, bit 3 swap; the next two bytes
// give the target size. Every input ends in pixels that are freed again or a
// rejected resource.
#include "FuzzFatal.h"

#include "DISdata.h"
#include "LOAread.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "TXOfont.h"
#include "base/memory/Allocator.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static bool listReady = false;
    if (!listReady)
    {
        TEX_InitGlobalList();
        listReady = true;
    }
    const uint8_t mode = data[0];
    LOA_gb_BigEndian = mode & 1;
    std::vector<uint8_t> file(data + 3, data + size);
    TEX_tdst_Image image{};
    image.uw_Request = (mode & 2) ? TEX_C_ReqHeader | TEX_C_ReqHeaderOnly : TEX_C_ReqHeader | TEX_C_ReqPixels;
    try
    {
        if (TEX_ParseImage(file.data(), static_cast<uint32_t>(file.size()), &image) && image.puc_Pixels)
        {
            TEX_tdst_Settings settings;
            TEX_InitSettings(&settings);
            settings.ul_Flags = (mode & 4 ? 0x04u : 0u) | (mode & 8 ? 0x100000u : 0u);
            image.uw_TargetWidth = static_cast<uint16_t>(1u << (data[1] % 10));
            image.uw_TargetHeight = static_cast<uint16_t>(data[2] % 2 ? 1u << (data[2] % 10) : data[2] + 1u);
            TEX_ConvertForDriver(&settings, &image);
            if (image.pul_Palette && image.ul_PixelBytes)
            {
                std::vector<uint32_t> out(image.ul_PixelBytes);
                TEX_ExpandIndexed(image.puc_Pixels.Get(), 8, image.ul_PixelBytes, image.pul_Palette.Get(), 256,
                                  out.data(), mode & 8);
            }
        }
        TEX_tdst_Palette palette{};
        TEX_ParsePalette(&palette, file.data(), static_cast<uint32_t>(file.size()), mode & 8);
        nok::Free(palette.pul_Colours.Get());
        TXO_tdst_Font font{};
        TXO_ParseFontDesc(&font, file.data(), static_cast<uint32_t>(file.size()));
    }
    catch (const FuzzFatal&)
    {
    }
    TEX_FreeImage(&image);
    LOA_gb_BigEndian = false;
    return 0;
}
