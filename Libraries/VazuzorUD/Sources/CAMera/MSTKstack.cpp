// Matrix stack of 16 slots; the top two are never filled, so at most 14
// matrices go above the base.
#include "MSTKstack.h"

#include "Math/MATHmatrix.h"

int32_t MSTK_Init(MSTK_tdst_MatrixStack* stack)
{
    stack->uw_Capacity = MSTK_C_Capacity;
    stack->uw_Depth = 0;
    stack->uw_SavedDepth = 0;
    MTX_SetIdentity(&stack->ast_Stack[0]);
    stack->pst_Top = &stack->ast_Stack[0];
    return MSTK_C_Capacity;
}

// With capacity 0, MSTK_Reset and MSTK_PushMultiply do nothing until MSTK_Init runs again.
void MSTK_Clear(MSTK_tdst_MatrixStack* stack)
{
    stack->uw_Capacity = 0;
    stack->uw_Depth = 0;
    stack->pst_Top = &stack->ast_Stack[0];
}

// Replaces the base and drops whatever was pushed; a null matrix gives an identity base.
void MSTK_Reset(MSTK_tdst_MatrixStack* stack, const MATH_tdst_Matrix* matrix)
{
    if (!stack->uw_Capacity)
        return;
    if (matrix)
        MTX_Copy(&stack->ast_Stack[0], matrix);
    else
        MTX_SetIdentity(&stack->ast_Stack[0]);
    stack->uw_Depth = 0;
    stack->pst_Top = &stack->ast_Stack[0];
}

int32_t MSTK_PushMultiply(MSTK_tdst_MatrixStack* stack, const MATH_tdst_Matrix* matrix)
{
    // A cleared stack (capacity 0) refuses as a full one does.
    if (stack->uw_Depth + 2 >= stack->uw_Capacity)
        return 0;
    MATH_tdst_Matrix* top = &stack->ast_Stack[stack->uw_Depth + 1];
    MATH_MulMatrix(top, matrix, stack->pst_Top.Get());
    top->f_W = 1.0f;
    stack->pst_Top = top;
    return ++stack->uw_Depth;
}

// Returns the depth before the drop, or 0 when only the base is left.
int32_t MSTK_Drop(MSTK_tdst_MatrixStack* stack)
{
    if (!stack->uw_Depth)
        return 0;
    const int32_t old = stack->uw_Depth--;
    stack->pst_Top = &stack->ast_Stack[stack->uw_Depth];
    return old;
}

// Keeps the depth alone, and only one of it: a second save replaces the first, and pushes made
// before MSTK_Restore write over slots 1 and up.
void MSTK_SaveAndReset(MSTK_tdst_MatrixStack* stack)
{
    stack->uw_SavedDepth = stack->uw_Depth;
    stack->uw_Depth = 0;
    stack->pst_Top = &stack->ast_Stack[0];
}

void MSTK_Restore(MSTK_tdst_MatrixStack* stack)
{
    stack->uw_Depth = stack->uw_SavedDepth;
    stack->pst_Top = &stack->ast_Stack[stack->uw_Depth];
}
