// Private to the actor registry's routines: its active lists.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Entries of the type's active list in use (the count, bounded by the list).
int32_t Actor_i_Listed(char* vars, int32_t type);
OBJ_tdst_GameObject* Actor_pst_Active(char* vars, int32_t type, int32_t i);
// 1 when a ray between the two at eye height first meets the candidate.
bool Actor_b_Visible(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* candidate);
