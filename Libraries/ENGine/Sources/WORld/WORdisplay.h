// Drawing a world: its views one after the other, each culled, levelled and
// drawn in display order, and the fog zones around the camera.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct DISP_tdst_DisplayData;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct WOR_tdst_View;

void WOR_DisplayWorld(WOR_tdst_World* world, DISP_tdst_DisplayData* display);
void WOR_SetupViewCamera(WOR_tdst_View* view);
// 1 when the object's volume lies outside the frustum.
int32_t OBJ_IsCulled(OBJ_tdst_GameObject* object);
int32_t OBJ_IsCulledRel(OBJ_tdst_GameObject* object);
// 1-255 from the object's projected size at the squared distance.
uint8_t OBJ_ComputeDisplayLevel(OBJ_tdst_GameObject* object, WOR_tdst_View* view, float distance2);
void WOR_ComputeDisplayLevels(WOR_tdst_World* world, DISP_tdst_DisplayData* display);
void WOR_DrawDisplayList(WOR_tdst_World* world, DISP_tdst_DisplayData* display);
void WOR_AllocBroadPhase(WOR_tdst_World* world);

// A factor the scripts can change; 0.5 at engine start-up.
extern float OBJ_gf_ScriptFactor;
void OBJ_InitScriptFactor();

// Builds the fog-zone table around the view's camera and fills the display's
// light list with the lights that touch the frame.
void WOR_ComputeFogZones(WOR_tdst_World* world, DISP_tdst_DisplayData* display);
