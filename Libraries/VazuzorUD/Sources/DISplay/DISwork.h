// The display's work buffer: the colour, point and UV areas that element
// drawing fills for the driver, one object at a time.
#pragma once

#include <cstdint>

#include "DISdata.h"
#include "Math/MATHstruct.h"
#include "Ptr32.h"

inline constexpr int32_t DISP_C_WorkVertices = 15000;
inline constexpr int32_t DISP_C_WorkSecondColours = 500;

// Work flag bit 2: the second colour area holds colours.
inline constexpr uint32_t DISP_C_Work_SecondColours = 0x4;

// Pass flags.
inline constexpr uint32_t DISP_C_Pass_UVPerPoint = 0x2;
inline constexpr uint32_t DISP_C_Pass_AllInOne = 0x4;
inline constexpr uint32_t DISP_C_Pass_Sorted = 0x8;
inline constexpr uint32_t DISP_C_Pass_SpriteCorners = 0x10;
inline constexpr uint32_t DISP_C_Pass_Skinned = 0x400;
inline constexpr uint32_t DISP_C_Pass_Queued = 0x1000;
inline constexpr uint32_t DISP_C_Pass_KeptPerObject = 0x10804;

// Draw-mask bits.
inline constexpr uint32_t DISP_C_Mask_Textures = 0x1;
inline constexpr uint32_t DISP_C_Mask_Geometry = 0x8;
inline constexpr uint32_t DISP_C_Mask_Lit = 0x20;
inline constexpr uint32_t DISP_C_Mask_NoLights = 0x40;
inline constexpr uint32_t DISP_C_Mask_AddColour = 0x100;
inline constexpr uint32_t DISP_C_Mask_ShadowReceiver = 0x10000; // shadows are projected onto it
inline constexpr uint32_t DISP_C_Mask_PointNormals = 0x800000;
inline constexpr uint32_t DISP_C_Mask_Projected = 0x01000000;
inline constexpr uint32_t DISP_C_Mask_DrawNow = 0x10000000;
inline constexpr uint32_t DISP_C_Mask_Sorted = 0x20000000;
inline constexpr uint32_t DISP_C_Mask_CameraAttached = 0x40000000;
// Bits either the display or the object switches on; all others need both.
inline constexpr uint32_t DISP_C_Mask_EitherSide = 0xF2DDAA00;

struct DISP_tdst_UV
{
    float fU, fV;
};

struct DISP_tdst_WorkBuffer
{
    uint32_t ul_Flags; // cleared before each object
    uint32_t ul_ConstantColor;
    uint32_t aul_SecondColors[DISP_C_WorkSecondColours];
    uint32_t aul_Colors[DISP_C_WorkVertices];
    // Colours that vertex lighting writes and colour sources 0 and 6 draw.
    Ptr32<uint32_t> pul_SourceColors;
    // Colours handed to the driver; null for the constant colour.
    Ptr32<uint32_t> pul_DriverColors;
    MATH_tdst_Vector ast_SkinPoints[DISP_C_WorkVertices];
    MATH_tdst_Vector ast_SkinNormals[DISP_C_WorkVertices];
    DISP_tdst_UV ast_UV[DISP_C_WorkVertices];
    // UVs handed to the driver: the geometry's own, the UV area or null.
    Ptr32<DISP_tdst_UV> pst_DriverUVs;
    uint32_t ul_ExtraColor; // added, or used for alpha, by the driver
};
static_assert(sizeof(DISP_tdst_WorkBuffer) <= DISP_C_WorkBufferSize);

inline DISP_tdst_WorkBuffer* DISP_pst_Work(const DISP_tdst_DisplayData* d)
{
    return reinterpret_cast<DISP_tdst_WorkBuffer*>(d->puc_WorkBuffer.Get());
}
