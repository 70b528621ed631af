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
