#include "COLinit.h"
#include "COLlineevt.h"
#include "COLpass.h"
#include "COLstruct.h"
#include "DYNmain.h"

// Until the collision update keeps the last frame's position, an object is
// taken as not having moved.
#include "OBJstruct.h"
void COL_GetPreviousPosition(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    *out = OBJ_pst_GetGlobalMatrix(object)->st_T;
}
