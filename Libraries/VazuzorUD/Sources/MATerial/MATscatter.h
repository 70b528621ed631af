// The surface scatter renderer: a layer whose texture is a texture
// descriptor drawn as small sprites of its base texture spread over the
// element's triangles, handed to the driver one by one.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct DISP_tdst_DisplayData;
struct GEO_tdst_Object;
struct GEO_tdst_Element;
struct MTL_tdst_Layer;

// Driver requests of a sprite batch: begin (argument 0), one sprite (the
// record), end (argument 0).
inline constexpr uint32_t MTL_C_Request_SpriteBegin = 18;
inline constexpr uint32_t MTL_C_Request_Sprite = 19;
inline constexpr uint32_t MTL_C_Request_SpriteEnd = 20;

// Sprites sit on a grid of 32 cells per unit of texture coordinate.
inline constexpr float MTL_C_ScatterGrid = 32.0f;

struct MTL_tdst_ScatterSprite
{
    MATH_tdst_Vector ast_Corner[4];
    uint32_t ul_Color; // blue in bits 0-7, green, red, alpha in bits 24-31
};
static_assert(sizeof(MTL_tdst_ScatterSprite) == 52);

// Descriptor flags the renderer reads.
inline constexpr uint16_t MTL_C_Scatter_FadeColour = 0x01;
inline constexpr uint16_t MTL_C_Scatter_FadeSize = 0x02;
inline constexpr uint16_t MTL_C_Scatter_SizeByAlpha = 0x08;
inline constexpr uint16_t MTL_C_Scatter_PremultiplyAlpha = 0x10;
inline constexpr uint16_t MTL_C_Scatter_SkipClear = 0x08 | 0x10 | 0x20;
inline constexpr uint16_t MTL_C_Scatter_AbsoluteSize = 0x40;
inline constexpr uint16_t MTL_C_Scatter_AlongSurface = 0x100;

void MTL_DrawScatterLayer(DISP_tdst_DisplayData* display, GEO_tdst_Object* geometry, MTL_tdst_Layer* layer,
                          GEO_tdst_Element* element);

// The jitter tables, filled on first use: 0 the size table (J1, ±0.5), 1 the
// column table (J2, ±0.05), 2 the row table (J3, ±0.05); 256 entries each.
const float* MTL_pf_ScatterJitter(int32_t table);
