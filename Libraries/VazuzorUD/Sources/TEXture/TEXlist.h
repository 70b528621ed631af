// The global list of textures and palettes: every texture the engine uses is
// counted here and known by its 16-bit index (-1 none).
#pragma once

#include <cstdint>

#include "Math/LSTlist.h"
#include "Ptr32.h"

inline constexpr int32_t TEX_C_MaxTextures = 500;
inline constexpr int32_t TEX_C_MaxPalettes = 150;

// Texture record flags.
inline constexpr uint16_t TEX_C_ImageKept = 0x10;
inline constexpr uint16_t TEX_C_Procedural = 0x20;
inline constexpr uint16_t TEX_C_Palettised = 0x40;
inline constexpr uint16_t TEX_C_Animated = 0x80;
inline constexpr uint16_t TEX_C_Duplicated = 0x100;

// State word: a reference count under three state bits.
inline constexpr uint32_t TEX_C_CountMask = 0x1FFFFFFF;
inline constexpr uint32_t TEX_C_InUse = 0x20000000;
inline constexpr uint32_t TEX_C_HeaderRead = 0x40000000;
inline constexpr uint32_t TEX_C_Loaded = 0x80000000;

// Palette flags.
inline constexpr uint16_t TEX_C_Palette16 = 0x01;
inline constexpr uint16_t TEX_C_PaletteKeep = 0x10;
inline constexpr uint16_t TEX_C_PaletteExtra = 0x40;

struct TEX_tdst_TextureRecord
{
    uint32_t ul_Key;
    uint16_t w_Width;  // palette index when palettised
    uint16_t w_Height; // shared-image index when palettised, first frame when animated
    uint16_t uw_Flags;
    uint16_t w_Index;
    uint32_t ul_State;
    uint32_t ul_Size;
};
static_assert(sizeof(TEX_tdst_TextureRecord) == 20);

struct TEX_tdst_Palette
{
    uint32_t ul_Key;
    Ptr32<uint32_t> pul_Colours;
    uint16_t uw_Flags;
    uint16_t w_Index;
    uint32_t ul_State;
};
static_assert(sizeof(TEX_tdst_Palette) == 16);

struct TEX_tdst_List
{
    int32_t l_NumberMaxOfTextures;
    int32_t l_NumberOfTextures;
    Ptr32<TEX_tdst_TextureRecord> dst_Texture;
    uint32_t ul_Pending;
    int32_t l_FirstFreeTexture;
    int32_t l_FirstFreePalette;
    int32_t l_NumberMaxOfPalettes;
    int32_t l_NumberOfPalettes;
    Ptr32<TEX_tdst_Palette> dst_Palette;
    LST_tdst_List st_WaitingTextures;
    LST_tdst_List st_WaitingPalettes;
};

extern TEX_tdst_List TEX_gst_GlobalTexList;

void TEX_InitGlobalList();
void TEX_CloseGlobalList();

int16_t TEX_AddTexture(uint32_t key, int32_t ignored, int32_t noShare);
TEX_tdst_TextureRecord* TEX_AddTextureRef(int32_t index);
void TEX_ReleaseTexture(int32_t index);
TEX_tdst_TextureRecord* TEX_GetTexture(int32_t index);
TEX_tdst_Palette* TEX_GetPalette(int32_t index);
TEX_tdst_TextureRecord* TEX_FindByKey(uint32_t key);
TEX_tdst_Palette* TEX_FindPaletteByKey(uint32_t key);
bool TEX_TextureExists(int32_t index);
int32_t TEX_GetMaxTextures();
int32_t TEX_GetMaxPalettes();
uint32_t TEX_IsPending();
void TEX_ClearPending();

void TEX_IterBegin(uint16_t* cursor);
TEX_tdst_TextureRecord* TEX_IterNextTexture(uint16_t* cursor);
void TEX_WaitingIterBegin(LST_tdst_Node** cursor);
TEX_tdst_TextureRecord* TEX_NextWaitingTexture(LST_tdst_Node** cursor);
TEX_tdst_Palette* TEX_NextWaitingPalette(LST_tdst_Node** cursor);

void TEX_MarkHeaderRead(int32_t index);
void TEX_MarkPaletteHeaderRead(int32_t index);
void TEX_MarkTextureLoaded(int32_t index);
void TEX_MarkPaletteLoaded(int32_t index);
void TEX_SetSharedImage(int32_t index, int32_t imageIndex);
void TEX_SetPalette(int32_t index, int32_t paletteIndex);

int16_t TEX_AddPalette(uint32_t key, int32_t noSort);
void TEX_ReleasePalette(int32_t index);
int16_t TEX_DuplicateTexture(int32_t index);
uint32_t TEX_PaletteSize(const TEX_tdst_Palette* palette);
// The names the engine's effect modifiers use for these two.
inline int16_t TEX_Duplicate(int32_t index)
{
    return TEX_DuplicateTexture(index);
}
inline uint32_t TEX_GetPaletteSize(const TEX_tdst_Palette* palette)
{
    return TEX_PaletteSize(palette);
}

// Frees the frames of an animated texture (in the animated-texture table).
void TEX_RemoveAnimated(int32_t index);
