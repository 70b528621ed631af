// The other description names the swarm's routines apart: each name here is
// the same routine as the one it calls.
#include "BatSwarmPrivate.h"

int32_t st_BatSwarm_Messages()
{
    return BatSwarm_ProcessMessages();
}

int32_t st_BatSwarm_WaitHero()
{
    return BatSwarm_Wake();
}

int32_t st_BatSwarm_Flight()
{
    return BatSwarm_Fly();
}

int32_t st_BatSwarm_Sound()
{
    return BatSwarm_IdleSound();
}

void fn_SwarmSteer(OBJ_tdst_GameObject* swarm, MATH_tdst_Vector* out, int32_t index, float radiusSquared)
{
    *out = fn_GetBatSeparation(swarm, index, radiusSquared);
}

void fn_SwarmRemoveBat(OBJ_tdst_GameObject* swarm, int32_t* out, int32_t index, int32_t killed)
{
    *out = 0;
    fn_RemoveBat(swarm, index, killed);
}

void fn_SwarmSaveState(OBJ_tdst_GameObject* swarm)
{
    fn_SaveKilledCount(swarm);
}
