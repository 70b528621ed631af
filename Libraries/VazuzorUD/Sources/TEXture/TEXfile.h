// Texture resources: the 32-byte trailer header, the image kinds and their
// readers, palettes, conversions and resizing.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct DISP_tdst_DisplayData;
struct TEX_tdst_TextureRecord;
struct TEX_tdst_Palette;
struct TEX_tdst_Settings;

// Request flags.
inline constexpr uint16_t TEX_C_ReqHeader = 0x01;
inline constexpr uint16_t TEX_C_ReqPixels = 0x02;
inline constexpr uint16_t TEX_C_ReqHeaderOnly = 0x04;
inline constexpr uint16_t TEX_C_ReqNoData = 0x20;

// Image flags.
inline constexpr uint16_t TEX_C_ImgAlternative = 0x02;
// Palettised textures reuse bits 1 and 2: shown through their full-colour
// replacement, or expanded from their image texture's indexes.
inline constexpr uint16_t TEX_C_ImgReplaced = 0x02;
inline constexpr uint16_t TEX_C_ImgReuseImage = 0x04;
inline constexpr uint16_t TEX_C_ImgMipMaps = 0x08;
inline constexpr uint16_t TEX_C_ImgSettled = 0x10;

// Image kinds of the header.
inline constexpr uint8_t TEX_C_KindTga = 1;
inline constexpr uint8_t TEX_C_KindBmp = 2;
inline constexpr uint8_t TEX_C_KindJpeg = 3;
inline constexpr uint8_t TEX_C_KindDescriptor = 4;
inline constexpr uint8_t TEX_C_KindProcedural = 5;
inline constexpr uint8_t TEX_C_KindRaw = 6;
inline constexpr uint8_t TEX_C_KindPaletteRef = 7;
inline constexpr uint8_t TEX_C_KindAnimated = 9;
inline constexpr uint8_t TEX_C_KindCompressed = 10;

inline constexpr uint32_t TEX_C_Magic1 = 0xCAD01234;
inline constexpr uint32_t TEX_C_Magic2 = 0x00FF00FF;
inline constexpr uint32_t TEX_C_Magic3 = 0xC0DEC0DE;
inline constexpr uint32_t TEX_C_HeaderSize = 32;

// Format codes.
inline constexpr uint8_t TEX_C_Fmt32 = 16;
inline constexpr uint8_t TEX_C_Fmt24 = 32;
inline constexpr uint8_t TEX_C_Fmt1555 = 48;
inline constexpr uint8_t TEX_C_Fmt4444 = 49;
inline constexpr uint8_t TEX_C_Fmt8 = 64;
inline constexpr uint8_t TEX_C_Fmt4 = 80;

// Largest side an image may have; larger ones are refused as corrupt.
inline constexpr uint32_t TEX_C_MaxSide = 8192;
inline bool TEX_SizeOk(uint32_t w, uint32_t h)
{
    return w > 0 && h > 0 && w <= TEX_C_MaxSide && h <= TEX_C_MaxSide;
}

struct TEX_tdst_FileHeader
{
    uint32_t ul_FirstWord;
    uint16_t uw_Flags;
    uint8_t uc_Kind;
    uint8_t uc_Format;
    uint16_t uw_Width;
    uint16_t uw_Height;
    uint32_t ul_FourthWord;
    uint32_t aul_Extra[4]; // the first is the font description key, or a count
};

struct TEX_tdst_Image
{
    uint16_t uw_Request;
    uint16_t uw_Flags;
    uint16_t uw_Width;
    uint16_t uw_Height;
    uint16_t uw_TargetWidth;
    uint16_t uw_TargetHeight;
    uint8_t uc_Bpp;
    uint8_t uc_TargetBpp;
    uint8_t uc_ColourMapEntry;
    uint8_t uc_Pad;
    int16_t w_ColourMapLength;
    uint32_t ul_RedMask;
    uint32_t ul_GreenMask;
    uint32_t ul_BlueMask;
    uint32_t ul_AlphaMask;
    Ptr32<uint8_t> puc_Pixels;
    Ptr32<uint8_t> puc_SecondPixels;
    Ptr32<uint32_t> pul_Palette;
    Ptr32<uint8_t> puc_Source;
    int32_t l_ThirdKey;
    int32_t l_ImageKey;
    int32_t l_PaletteKey;
    uint32_t ul_LinkKind;
    TEX_tdst_FileHeader st_Header;
    uint32_t ul_MipCount;
    uint32_t ul_PixelBytes;    // bytes of pixels at puc_Pixels
    uint32_t ul_PixelCapacity; // bytes the buffer has room for (24-bit images: room for 32 bits)
    // Palettised textures: the replacement, the image texture and the palette.
    int16_t w_ReplacementIndex;
    int16_t w_ImageIndex;
    int16_t w_PaletteIndex;
};

// Reads a texture resource by key; 0 on failure.
int32_t TEX_ReadImageHeader(uint32_t key, TEX_tdst_Image* image, int32_t headerOnly);
int32_t TEX_ReadImageData(uint32_t key, TEX_tdst_Image* image);
int32_t TEX_ReadImage(uint32_t key, TEX_tdst_Image* image);
// The same over one resource's bytes (the header at their end).
int32_t TEX_ParseImage(const uint8_t* data, uint32_t length, TEX_tdst_Image* image);
void TEX_SetFormatFromCode(TEX_tdst_Image* image);
// Frees the buffers of an image record.
void TEX_FreeImage(TEX_tdst_Image* image);

// Run-length decoding into exactly `pixels` pixels; returns the source bytes
// used, or -1 when the data ends before the image is full.
int32_t TEX_DecodeTgaRle(uint32_t bits, uint8_t* dst, uint32_t pixels, const uint8_t* src, uint32_t length);

// Reads a palette resource; 0 when its length is none of the known ones.
int32_t TEX_LoadPalette(TEX_tdst_Palette* palette, int32_t swap);
int32_t TEX_ParsePalette(TEX_tdst_Palette* palette, const uint8_t* data, uint32_t length, int32_t swap);

// Size helpers.
uint32_t TEX_ImageSize(const TEX_tdst_Image* image);
uint32_t TEX_MipChainSize(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t levels);
uint32_t TEX_NextPowerOfTwo(uint32_t n);

// Conversions and resizing of the pixels to the target size and depth.
void TEX_Convert24To32(TEX_tdst_Image* image, int32_t swap);
// Makes the image 32-bit ARGB over `pixels`, freeing the buffer it had.
void TEX_SetPixels32(TEX_tdst_Image* image, uint32_t* pixels, uint32_t count);
void TEX_SwapRedBlue32(uint32_t* pixels, uint32_t count);
int32_t TEX_ResizePowerOfTwo(TEX_tdst_Image* image);
int32_t TEX_ResampleImage(TEX_tdst_Image* image, TEX_tdst_Image* target);
// Each target pixel takes the source pixel under its top-left corner (32, 24,
// 16 and 8 bits: indexes are picked, never mixed); 0 when it cannot.
int32_t TEX_ScaleNearest(TEX_tdst_Image* image, TEX_tdst_Image* target);
void TEX_ExpandIndexed(const uint8_t* indexes, uint32_t bits, uint32_t count, const uint32_t* palette,
                       uint32_t paletteSize, uint32_t* out, int32_t swap);

// Conversion and upload through the driver's texture slot.
int32_t TEX_PrepareAndUpload(DISP_tdst_DisplayData* display, TEX_tdst_TextureRecord* texture, TEX_tdst_Image* image,
                             int32_t index);
// Converts and resizes the image's pixels as the settings ask (steps the
// upload takes between reading and handing over).
void TEX_ConvertForDriver(const TEX_tdst_Settings* settings, TEX_tdst_Image* image);
void TEX_InitSettings(TEX_tdst_Settings* settings);
// Settles the target depth of every image on the path asked for (images
// flagged settled are left out) and stores the budget used and left;
// returns the bytes used.
uint32_t TEX_ComputeMemoryBudget(TEX_tdst_Settings* settings, TEX_tdst_Image* images, int32_t count,
                                 int32_t alternative);

// Links a palettised texture to its palette and image texture, or to its
// full-colour replacement when the driver takes no palettes.
void TEX_PrepareIndexedImage(const TEX_tdst_Settings* settings, TEX_tdst_Image* image, int32_t index);
// Turns a palettised texture into 32-bit pixels: the indexes are read into
// `indexImage` (the image texture's record) and looked up in the palette.
int32_t TEX_ExpandIndexedImage(DISP_tdst_DisplayData* display, TEX_tdst_TextureRecord* texture, TEX_tdst_Image* image,
                               TEX_tdst_Image* indexImage);
