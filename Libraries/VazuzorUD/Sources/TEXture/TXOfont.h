// Glyph tables of font textures, and animated textures.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct TEX_tdst_Image;

inline constexpr int32_t TXO_C_Glyphs = 224; // character codes 32-255

struct TXO_tdst_Glyph
{
    float f_U0, f_U1, f_V0, f_V1;
};

struct TXO_tdst_Font
{
    uint32_t ul_Key;
    uint32_t ul_SecondKey;
    Ptr32<void> pst_Material;
    TXO_tdst_Glyph ast_Glyph[TXO_C_Glyphs];
    uint16_t uw_Width;
    uint16_t uw_Height;
};

// The glyph of a character code (its low byte): codes below 32 use glyph 0.
inline const TXO_tdst_Glyph& TXO_GlyphOf(const TXO_tdst_Font* font, uint32_t code)
{
    const uint32_t c = code & 0xFF;
    return font->ast_Glyph[c < 32 ? 0 : c - 32];
}

extern Ptr32<TXO_tdst_Font> TXO_gdst_Fonts;
extern int32_t TXO_gl_FontCount;

TXO_tdst_Font* TXO_SetFontTexture(uint32_t key, const TEX_tdst_Image* image);
// 1 when the description loaded.
int32_t TXO_LoadFontDesc(TXO_tdst_Font* font, uint32_t key);
int32_t TXO_ParseFontDesc(TXO_tdst_Font* font, const uint8_t* data, uint32_t length);
void TXO_QueueFontAlias(uint32_t key, uint32_t secondKey);
void TXO_ApplyFontAliases();
TXO_tdst_Font* TXO_FindFont(uint32_t key);
struct GOBJ_tdst_Object;
// The glyph table of a material's sub-material (a new one for a material
// that has none yet); null without a material. Appending may move the table:
// callers keep the answer only while no font is added.
TXO_tdst_Font* TXO_GetFontOfMaterial(GOBJ_tdst_Object* material, int32_t subMaterial);
void TXO_FreeFonts();

struct TEX_tdst_AnimFrame
{
    uint32_t ul_Key;
    uint16_t uw_Duration; // 1/60 s
    int16_t w_Texture;
};
static_assert(sizeof(TEX_tdst_AnimFrame) == 8);

struct TEX_tdst_AnimatedTexture
{
    int16_t w_Texture; // -1: free slot
    uint16_t uw_Value;
    uint8_t uc_FrameCount;
    uint8_t uc_Current; // 255 without frames
    int16_t w_TicksLeft;
    Ptr32<TEX_tdst_AnimFrame> dst_Frames;
};

extern Ptr32<TEX_tdst_AnimatedTexture> TEX_gdst_Animated;
extern int32_t TEX_gl_AnimatedCount;

// Takes the frames (a main-heap block) over.
TEX_tdst_AnimatedTexture* TEX_AddAnimated(int32_t texture, int32_t frameCount, uint16_t value,
                                          TEX_tdst_AnimFrame* frames);
TEX_tdst_AnimatedTexture* TEX_FindAnimated(int32_t texture);
void TEX_RemoveAnimated(int32_t texture);
void TEX_UpdateAnimated(float frameTime);

// Kind 9: the frames go to the image's second pixel block, their count to
// its mip-map count, until the texture list registers them.
int32_t TEX_ReadAnimatedImage(TEX_tdst_Image* image, const uint8_t* data, uint32_t length);
