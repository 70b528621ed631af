// Camera, matrix stack, procedural textures, the sorted list, text and
// effects are built by later issues. Until then: a camera that stays at the
// origin, a matrix stack of one level, and nothing registered or drawn.
#include <cstring>

#include "DISdata.h"
#include "DISpending.h"
#include "Math/MATHmatrix.h"

void CAM_SetDefaults(VIEW_tdst_Camera* camera)
{
    MTX_SetIdentity(&camera->st_Matrix);
    MTX_SetIdentity(&camera->st_ViewMatrix);
}
void CAM_FitViewport(DISP_tdst_DisplayData*) {}
void CAM_ComputeViewMatrix(DISP_tdst_DisplayData*) {}
void CAM_FreeWork(DISP_tdst_DisplayData* display)
{
    display->pst_CameraWork = nullptr;
}
void MSTK_Init(MSTK_tdst_MatrixStack* stack)
{
    MTX_SetIdentity(&stack->ast_Stack[0]);
    stack->pst_Top = &stack->ast_Stack[0];
    stack->l_Count = 1;
}
void MSTK_Empty(MSTK_tdst_MatrixStack* stack)
{
    stack->pst_Top = &stack->ast_Stack[0];
    stack->l_Count = 0;
}
void MSTK_Reset(MSTK_tdst_MatrixStack* stack, const VIEW_tdst_Camera* camera)
{
    stack->ast_Stack[0] = camera->st_ViewMatrix;
    stack->pst_Top = &stack->ast_Stack[0];
    stack->l_Count = 1;
}

void PRO_InitKinds() {}
void PRO_ReleaseAll() {}
void PRO_AllocateBuffers() {}
void SOFT_InitSortedList() {}
void TXT_CloseFontContext() {}
void GFX_CloseScratch() {}
void GFX_PrepareWorldLists(WOR_tdst_World*) {}
void GFX_DrawWorldList(WOR_tdst_World*) {}
