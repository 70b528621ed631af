// The camera benches build three worlds in one program, whose objects share
// key numbers (the camera's, the hero's) and globals (the loader's keys, the
// current world, main actor 0). A case makes its own world the current one
// before it runs, so that it measures the same work in any order of cases.
#pragma once

#include "AIfunctions_ai.h"
#include "AIhook.h"
#include "AIlog.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "Ptr32.h"
#include "WORstruct.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace cambench
{
// A frame's casts and projections, as the wrappers the program is linked
// with see them.
struct Cast
{
    OBJ_tdst_GameObject* object;
    MATH_tdst_Vector origin, ray;
    int32_t a, b, c, pass;
};
struct Projection
{
    int32_t view;
    MATH_tdst_Vector point;
};
struct Recorded
{
    std::vector<Cast> casts;
    std::vector<Projection> projections;
};
// The frame being recorded, or none.
inline Recorded* g_Recording = nullptr;

struct KeyedWorld
{
    std::vector<std::pair<uint32_t, OBJ_tdst_GameObject*>> keyed;
    WOR_tdst_World* world = nullptr;
    OBJ_tdst_GameObject* mainActor = nullptr;

    // An object made under a key, kept to be found by it again.
    OBJ_tdst_GameObject* Keyed(uint32_t key, OBJ_tdst_GameObject* o)
    {
        keyed.emplace_back(key, o);
        return o;
    }
    // This world's keys, world and main actor, and no script log or
    // built-in recorder (the game runs without them).
    void MakeCurrent() const
    {
        for (const auto& [key, o] : keyed)
            LOA_AddAddress(key, host::Addr32(o));
        WOR_gpst_CurrentWorld = world;
        if (mainActor)
            AI_AISetMainActor(mainActor, 0);
        AI_gpfv_ScriptLogHook = nullptr;
        AI_gpfv_BuiltinHook = nullptr;
    }
};
} // namespace cambench
