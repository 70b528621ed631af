// A world of game objects for the benchmarks: a third of them children of
// the others, at random places (the same on every run).
#pragma once

#include <random>
#include <vector>

#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "WORobjects.h"
#include "WORstruct.h"

namespace bench
{
inline void RandomPlacement(MATH_tdst_Matrix* m, std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    MTX_SetIdentity(m);
    MATH_MakeRotationZ(m, 3.0f * u(rng), false);
    m->st_T = {10 * u(rng), 10 * u(rng), 10 * u(rng)};
    m->ul_Type |= MATH_Cul_Translation;
}

// Creates the objects into the world's tables, children first so that the
// hierarchy table does not list fathers before children; with dynaEvery set,
// every n-th object also has dynamics. Returns them, children first.
inline std::vector<OBJ_tdst_GameObject*> FillWorld(WOR_tdst_World* world, int count, int dynaEvery)
{
    std::mt19937 rng(7);
    std::vector<OBJ_tdst_GameObject*> children, others;
    for (int i = 0; i < count; i++)
    {
        const bool child = i % 3 == 2;
        uint32_t id = OBJ_C_IdentityFlag_BaseObject | (child ? OBJ_C_IdentityFlag_Hierarchy : 0u);
        if (dynaEvery && i % dynaEvery == 0)
            id |= OBJ_C_IdentityFlag_Dyna;
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(id);
        RandomPlacement(OBJ_pst_GetGlobalMatrix(o), rng);
        (child ? children : others).push_back(o);
    }
    for (size_t i = 0; i < children.size(); i++)
    {
        OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(children[i]);
        h->pst_Father = others[(i * 7) % others.size()];
        RandomPlacement(&h->st_LocalMatrix, rng);
    }
    std::vector<OBJ_tdst_GameObject*> objects = children;
    objects.insert(objects.end(), others.begin(), others.end());
    for (OBJ_tdst_GameObject* o : objects)
    {
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
        WOR_AddObjectToTables(world, o, o->ul_IdentityFlags);
    }
    return objects;
}
} // namespace bench
