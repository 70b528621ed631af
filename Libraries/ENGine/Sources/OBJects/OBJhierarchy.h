// Object matrices and the hierarchy of fathers and children.
#pragma once

#include <cstdint>

#include "OBJstruct.h"

void OBJ_SetGlobalMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
void OBJ_GetGlobalMatrix(const OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out);
void OBJ_SetPosition(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void OBJ_SetInitialPosition(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void OBJ_SetInitialMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
MATH_tdst_Matrix* OBJ_GetLocalMatrix(const OBJ_tdst_GameObject* object);

int32_t OBJ_ComputeChainMatrix(const OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out, int32_t withTop);
void OBJ_ComputeLocalMatrix(OBJ_tdst_GameObject* object);
void OBJ_ComputeGlobalMatrix(OBJ_tdst_GameObject* object);
void OBJ_ComputeGlobalMatrixRecursive(OBJ_tdst_GameObject* object);
void OBJ_RestoreInitialMatrix(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* OBJ_GetFirstListedAncestor(OBJ_tdst_GameObject* object);

float OBJ_AngleXY(const OBJ_tdst_GameObject* object, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
float OBJ_PitchDelta(const OBJ_tdst_GameObject* object, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
