// Private to the actor registry's routines: its active lists.
#pragma once

#include "ActorManagerVars.h"
#include "Ptr32.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Entries of the type's active list in use (the count, bounded by the list).
// Inline: the queries read them for every candidate.
inline int32_t Actor_i_Listed(char* vars, int32_t type)
{
    const int32_t n = *SCR_pVar<int32_t>(vars, ActorVar("mi_ActiveCount"), static_cast<uint32_t>(type));
    return n < 0 ? 0 : n > Actor_C_PerType ? Actor_C_PerType : n;
}
inline OBJ_tdst_GameObject* Actor_pst_Active(char* vars, int32_t type, int32_t i)
{
    return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(vars, ActorVar("mo_ActiveActors"),
                                                 static_cast<uint32_t>(type * Actor_C_PerType + i));
}
// 1 when a ray between the two at eye height first meets the candidate.
bool Actor_b_Visible(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* candidate);
