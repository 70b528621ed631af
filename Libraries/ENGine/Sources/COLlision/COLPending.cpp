// Rotation dynamics are built by a later issue: a rotating object does not
// turn until then.
#include "COLinit.h"
#include "COLlineevt.h"
#include "COLpass.h"
#include "COLstruct.h"
#include "DYNmain.h"

void DYN_IntegrateTorque(OBJ_tdst_GameObject*, DYN_tdst_Dyna*, float) {}
void DYN_LimitAngularMomentum(DYN_tdst_Dyna*) {}
void DYN_Rotate(OBJ_tdst_GameObject*, DYN_tdst_Dyna*, float) {}

// Neither reports nor ray hits exist yet: a border walk finds no start.
int32_t COL_GetBorderWalkStart(WOR_tdst_World*, OBJ_tdst_GameObject*, int32_t, COL_tdst_BorderStart*)
{
    return 0;
}

// Collision-map pairs and report hand-over come with the rest of dynamics.
void COL_ColMapVsColMapPass(WOR_tdst_World*) {}
void DYN_ApplyCollisionReports(WOR_tdst_World*, int32_t) {}
