// Operations of the graphics library's later parts that the display calls:
// camera and matrix stack, procedural textures, effects, texture marking.
#pragma once

#include <cstdint>

struct DISP_tdst_DisplayData;
struct VIEW_tdst_Camera;
struct MSTK_tdst_MatrixStack;
struct WOR_tdst_World;

void CAM_SetDefaults(VIEW_tdst_Camera* camera);
// Fits viewport and camera to the display's width and height.
void CAM_FitViewport(DISP_tdst_DisplayData* display);
void CAM_ComputeViewMatrix(DISP_tdst_DisplayData* display);
void CAM_FreeWork(DISP_tdst_DisplayData* display);
void MSTK_Init(MSTK_tdst_MatrixStack* stack);
void MSTK_Empty(MSTK_tdst_MatrixStack* stack);
void MSTK_Reset(MSTK_tdst_MatrixStack* stack, const VIEW_tdst_Camera* camera);

void PRO_InitKinds();
void PRO_ReleaseAll();
void PRO_AllocateBuffers();
void SOFT_InitSortedList();
void TXT_CloseFontContext();
void GFX_CloseScratch();
void GFX_PrepareWorldLists(WOR_tdst_World* world);
void GFX_DrawWorldList(WOR_tdst_World* world);
