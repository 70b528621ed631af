// The follower set (IO_FollowerSet): every frame each follower takes the
// position and heading of its source, so that decoration and collision
// proxies move with the objects that carry them.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIfunctions_obj.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "SCRguard.h"
#include "ScriptedMoverVars.h"

#include <string_view>

namespace
{
constexpr IO_tdst_Model<sizeof Follow_Vars / sizeof Follow_Vars[0]> Model{Follow_Vars};

OBJ_tdst_GameObject* Obj(char* v, std::string_view name, uint32_t i)
{
    return AI_ActorCodeToObject(IO_O(v, SCR_Var(Follow_Vars, name), i).Get());
}

void Follow(OBJ_tdst_GameObject* source, OBJ_tdst_GameObject* follower)
{
    // The first pairs are filled by the data; an empty one is passed over.
    if (!source || !follower)
        return;
    MATH_tdst_Vector at, sight;
    const MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f};
    AI_OBJGetPos(source, &at);
    AI_OBJSetPos(follower, &at);
    AI_OBJGetSight(source, &sight);
    AI_OBJSetUpAndSight(follower, &sight, &up);
}
} // namespace

int32_t IO_FollowerSet_Run()
{
    char* v = Model.Vars(AI_gpst_CurrentGameObject);
    if (!v)
        return AI_C_Code_CompiledEnd;
    for (uint32_t i = 0; i < Follow_C_FirstPairs; i++)
        Follow(Obj(v, "mo_Sources1", i), Obj(v, "mo_Followers1", i));
    for (uint32_t i = 0; i < Follow_C_SecondPairs; i++)
        Follow(Obj(v, "mo_Sources2", i), Obj(v, "mo_Followers2", i));
    return AI_C_Code_CompiledEnd;
}
