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
void GFX_CloseScratch();
void GFX_PrepareWorldLists(WOR_tdst_World* world);
void GFX_DrawWorldList(WOR_tdst_World* world);

// The per-frame texture updates: procedural and animated textures.
void TEX_UpdateProceduralTextures(DISP_tdst_DisplayData* display);
void TEX_UpdateAnimatedTextures(DISP_tdst_DisplayData* display);
// Per-world state that a world-list load drops: the effects' shared dynamic
// object, the text objects' key table and the sort tables.
void GFX_ReleaseSharedObject();
void TXO_ClearKeyTable();
void SORT_Reset();
