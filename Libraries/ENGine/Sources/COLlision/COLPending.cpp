#include "COLinit.h"
#include "COLlineevt.h"
#include "COLpass.h"
#include "COLstruct.h"
#include "DYNmain.h"

// Neither reports nor ray hits exist yet: a border walk finds no start.
int32_t COL_GetBorderWalkStart(WOR_tdst_World*, OBJ_tdst_GameObject*, int32_t, COL_tdst_BorderStart*)
{
    return 0;
}

// Collision-map pairs and report hand-over come with the rest of dynamics.
void COL_ColMapVsColMapPass(WOR_tdst_World*) {}
void DYN_ApplyCollisionReports(WOR_tdst_World*, int32_t) {}

// The dynamics factors and the collision part's reset come with the
// component records: nothing reads the factors yet, and an object's
// collision part keeps nothing a reset would put back.
void DYN_InitFactors() {}
void COL_ResetObjectCollision(OBJ_tdst_GameObject*) {}
