// Operations of the graphics library's later parts that the display calls:
// camera and matrix stack, effects, texture marking.
#pragma once

#include <cstdint>

struct DISP_tdst_DisplayData;
struct WOR_tdst_World;
struct OBJ_tdst_GameObject;
struct GEO_tdst_Object;
struct GEO_tdst_Element;
struct MTL_tdst_Layer;

// Fits viewport and camera to the display's width and height.
void CAM_FitViewport(DISP_tdst_DisplayData* display);
void CAM_ComputeViewMatrix(DISP_tdst_DisplayData* display);

void SOFT_InitSortedList();
void GFX_PrepareWorldLists(WOR_tdst_World* world);
// The depth-sorted draw list: the table transparent parts go to, and the
// queue of objects drawn after the others (0 when the object was not taken).
void SOFT_SetCurrentTable(int32_t table);
int32_t SOFT_AddObject(OBJ_tdst_GameObject* object);
// The deferred pass of objects with keyed texture references.
void DISP_DeferObject(OBJ_tdst_GameObject* object);
// The passes of the view after the display list: the sorted list's queued
// draws and a world's effect list (pass 0 dynamic, 1 fixed, 2 high).
void SOFT_DrawQueued();
void GFX_DrawEffectList(WOR_tdst_World* world, int32_t pass);
