// Drawing one game object through its visual's graphic object.
#pragma once

struct DISP_tdst_DisplayData;
struct OBJ_tdst_GameObject;

inline constexpr int DISP_C_DefaultSortTable = 4;

void DISP_DrawObject(OBJ_tdst_GameObject* object);
// Pushes the object's matrix turned to face the camera.
void DISP_PushBillboardMatrix(DISP_tdst_DisplayData* display, OBJ_tdst_GameObject* object);
