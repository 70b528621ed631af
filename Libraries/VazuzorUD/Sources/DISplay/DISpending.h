// Operations of the graphics library's later parts that the display calls:
// camera and matrix stack, procedural textures, effects, texture marking.
#pragma once

#include <cstdint>

struct DISP_tdst_DisplayData;
struct WOR_tdst_World;

// Fits viewport and camera to the display's width and height.
void CAM_FitViewport(DISP_tdst_DisplayData* display);
void CAM_ComputeViewMatrix(DISP_tdst_DisplayData* display);

void PRO_InitKinds();
void PRO_ReleaseAll();
void PRO_AllocateBuffers();
void SOFT_InitSortedList();
void TXT_CloseFontContext();
void GFX_PrepareWorldLists(WOR_tdst_World* world);
