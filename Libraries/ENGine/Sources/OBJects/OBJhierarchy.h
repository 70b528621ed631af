// Object matrices and the hierarchy of fathers and children.
#pragma once

#include <cstdint>

#include "OBJstruct.h"

// Reads and writes an object's global, initial and local matrices and converts between them along
// the chain of fathers. Under a father, global is local times the father's global. Setting the
// global matrix does not refresh the local one, so OBJ_ComputeLocalMatrix must follow; after a
// change to the local matrix, OBJ_ComputeGlobalMatrix does the reverse. Initial matrices are kept
// relative to the initial father, and OBJ_RestoreInitialMatrix puts them back.
void OBJ_SetGlobalMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
void OBJ_GetGlobalMatrix(const OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out);
void OBJ_SetPosition(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void OBJ_SetInitialPosition(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position);
void OBJ_SetInitialMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
// Sight is -Y, up is Z.
void OBJ_GetSight(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void OBJ_GetInitialSight(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void OBJ_GetUp(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void OBJ_GetXAxis(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void OBJ_SetSight(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight);
void OBJ_SetSightUp(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up);
void OBJ_SetUp(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* up);
void OBJ_SetSightAndUp(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up);
// Keeps the current matrix of a pair as the previous one, then takes the source (or its translation only).
void OBJ_SetMatrixKeepPrevious(MATH_tdst_Matrix* pair, const MATH_tdst_Matrix* source, int32_t translationOnly);
MATH_tdst_Matrix* OBJ_GetLocalMatrix(const OBJ_tdst_GameObject* object);

// Returns 0 and leaves out as the identity when the object has no father, whatever withTop says.
int32_t OBJ_ComputeChainMatrix(const OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out, int32_t withTop);
void OBJ_ComputeLocalMatrix(OBJ_tdst_GameObject* object);
void OBJ_ComputeGlobalMatrix(OBJ_tdst_GameObject* object);
void OBJ_ComputeGlobalMatrixRecursive(OBJ_tdst_GameObject* object);
void OBJ_RestoreInitialMatrix(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* OBJ_GetFirstListedAncestor(OBJ_tdst_GameObject* object);

// Radians between -Pi and Pi, measured from a to b; z and the object are ignored.
float OBJ_AngleXY(const OBJ_tdst_GameObject* object, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
// Elevation of a minus that of b, the opposite order to OBJ_AngleXY.
float OBJ_PitchDelta(const OBJ_tdst_GameObject* object, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
