// Stand-ins of the neighbours the SornMan tests watch: the orders it makes
// (type 2048 with the order code as id) and the deaths it reports to its
// spawner.
#include "SornManBench.h"
#include "SornManNeighbours.h"

AI_tdst_Message fn_MakeNavigationOrder(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, int32_t,
                                       int32_t i_Order, float)
{
    AI_tdst_Message m{};
    m.i_Type = Combat_C_OrderType;
    m.i_Id = i_Order;
    return m;
}

AI_tdst_Message fn_MakeTargetOrder(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* target)
{
    AI_tdst_Message m{};
    m.i_Type = Combat_C_OrderType;
    m.i_Id = 2;
    m.pst_Object = target;
    return m;
}

void ChildActorKilled(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    SornManRecord::Killed.push_back(actor);
}

// The bench has no ground: the quick death of an actor without ground for
// 10 s is left out of these tests (it has its own in ScriptsEnemiesSornManIII).
void fn_CheckFall(OBJ_tdst_GameObject*) {}
