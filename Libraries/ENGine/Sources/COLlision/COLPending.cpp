#include "COLinit.h"
#include "COLlineevt.h"
#include "COLstruct.h"
#include "DYNmain.h"

// Neither reports nor ray hits exist yet: a border walk finds no start.
int32_t COL_GetBorderWalkStart(WOR_tdst_World*, OBJ_tdst_GameObject*, int32_t, COL_tdst_BorderStart*)
{
    return 0;
}
