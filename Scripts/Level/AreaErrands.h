// The steps the larger area scripts build their errands from: keyed
// objects of the IO manager, the hero's heading, the companion led to an
// interaction object or made to follow, and the notices sent to level
// objects.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The object the IO manager holds under the key; null when none.
OBJ_tdst_GameObject* LEV_pst_Keyed(int32_t key);

// Whether the hero moves along the axis: his speed's dot product with it is
// above 0 (standing still, or no hero, is not).
bool LEV_b_HeroMovingAlong(OBJ_tdst_GameObject* hero, float x, float y, float z);

// Her interactions cancelled, then led to the interaction object / made to
// follow the hero.
void LEV_LeadCompanion(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target);
void LEV_CompanionFollows(OBJ_tdst_GameObject* companion);

// A message of the type (id 0, parameter 0) to the target, the event
// object as sender and second object; nothing without a target.
void LEV_Notify(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* target, int32_t type);
