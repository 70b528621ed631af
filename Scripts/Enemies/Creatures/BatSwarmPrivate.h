// Private to the bat swarm's routines.
#pragma once

#include "CreaturesBirdsPrivate.h"

// The largest swarm, the swarm being made and the bats alive, each kept
// within the 15 bats the arrays hold.
int32_t Swarm_i_Max(char* v);
int32_t Swarm_i_Size(char* v);
uint32_t Swarm_u_Count(char* v);
// The three kill effects burst at the point.
void Swarm_KillEffects(const MATH_tdst_Vector& at);

// The swarm's routines and procedures under the names the other
// description gives them: each is the routine it calls.
int32_t st_BatSwarm_Messages();
int32_t st_BatSwarm_WaitHero();
int32_t st_BatSwarm_Flight();
int32_t st_BatSwarm_Sound();
// The separation push of bat i from the others within the squared radius.
void fn_SwarmSteer(OBJ_tdst_GameObject* swarm, MATH_tdst_Vector* out, int32_t index, float radiusSquared);
// Bat i taken out, counted as killed in mode 1; out is always 0.
void fn_SwarmRemoveBat(OBJ_tdst_GameObject* swarm, int32_t* out, int32_t index, int32_t killed);
void fn_SwarmSaveState(OBJ_tdst_GameObject* swarm);
