// The matrix stack: object matrices composed with the view matrix while
// objects are drawn.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

inline constexpr uint16_t MSTK_C_Capacity = 16;

struct MSTK_tdst_MatrixStack
{
    MATH_tdst_Matrix ast_Stack[MSTK_C_Capacity]; // slot 0 holds the base
    Ptr32<MATH_tdst_Matrix> pst_Top;
    uint16_t uw_Capacity;
    uint16_t uw_Depth;
    uint16_t uw_SavedDepth;
};

int32_t MSTK_Init(MSTK_tdst_MatrixStack* stack);
void MSTK_Clear(MSTK_tdst_MatrixStack* stack);
void MSTK_Reset(MSTK_tdst_MatrixStack* stack, const MATH_tdst_Matrix* matrix);
int32_t MSTK_PushMultiply(MSTK_tdst_MatrixStack* stack, const MATH_tdst_Matrix* matrix);
int32_t MSTK_Drop(MSTK_tdst_MatrixStack* stack);
void MSTK_SaveAndReset(MSTK_tdst_MatrixStack* stack);
void MSTK_Restore(MSTK_tdst_MatrixStack* stack);
