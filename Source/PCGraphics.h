// The display driver's entry points: the 24-slot table the graphics library
// draws through, and the few entries it calls by name.
#pragma once

#include <cstdint>

#include "DISdata.h"
#include "Math/MATHstruct.h"
#include "d3d9.h"

struct VIEW_tdst_Camera;

// The requests slot 11 answers; any other id is told on the debugger output.
enum DriverRequestId : uint32_t
{
    DriverRequest_Fog = 1,
    DriverRequest_ReloadPalette = 22,
    DriverRequest_Accepted31 = 31,
    DriverRequest_Accepted32 = 32,
    DriverRequest_ListLoaded = 35,
};

int32_t Xbox_l_Init(void* window, DISP_tdst_DisplayData* display);
int32_t Xbox_l_Close(DISP_tdst_DisplayData* display);
int32_t Xbox_l_Clear(uint32_t flags, uint32_t colour);
void Xbox_v_Flip();
int32_t Xbox_l_SetWorldMatrix(const MATH_tdst_Matrix* matrix);
void Xbox_v_SetCamera(VIEW_tdst_Camera* camera);
int32_t Xbox_l_Request(uint32_t id, uintptr_t argument);
void Xbox_v_SetRenderTarget(int32_t n, int32_t clear);
void Xbox_v_AddLight(const void* light);

// Drawing, textures and the render-state word.
int32_t Xbox_l_DrawRectangle(float x, float y, float width, float height, uint32_t colour, uint32_t blend);
int32_t Xbox_l_DrawElement(void* element, const MATH_tdst_Vector* points, const void* uvs, int32_t count);
int32_t Xbox_l_DrawSprites(void* sprites, void* positions);
void Xbox_v_SetRenderState(uint32_t texture, uint32_t word, uint32_t extra);
int32_t Xbox_l_LoadTexture(DISP_tdst_DisplayData* display, TEX_tdst_TextureRecord* texture, TEX_tdst_Image* image,
                           int32_t n);
int32_t Xbox_l_LoadPalette(DISP_tdst_DisplayData* display, TEX_tdst_Palette* palette, int32_t n);
int32_t Xbox_l_SetTexturePalette(DISP_tdst_DisplayData* display, int32_t n, int32_t shared, int32_t p,
                                 int32_t source);
int32_t Xbox_l_UnloadTexture(DISP_tdst_DisplayData* display, int32_t n);
int32_t Xbox_l_UnloadPalette(DISP_tdst_DisplayData* display, int32_t n);

// The viewport and projection of a camera on a screen of W x H pixels; the
// camera's viewport x and y are written back.
void PCGraphics_CameraProjection(const DISP_tdst_Viewport& display, VIEW_tdst_Camera* camera, uint32_t W, uint32_t H,
                                 D3DVIEWPORT9* viewport, MATH_tdst_Matrix* projection);
