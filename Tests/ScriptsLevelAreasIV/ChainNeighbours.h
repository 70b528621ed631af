// What the chained areas' tests set beyond the area tests' neighbours: the
// IO_Manager's keyed objects by key, the hero's current action, whether the
// hint manager sees him in action 382 or 383, and the random draw.
#pragma once

#include <cstdint>
#include <map>

struct OBJ_tdst_GameObject;

namespace chain
{
struct Neighbours
{
    std::map<int32_t, OBJ_tdst_GameObject*> Keyed;
    int32_t HeroAction = 0;
    bool HeroIn382Or383 = false;
    float Random = 0.25f;
};
extern Neighbours g;
} // namespace chain
