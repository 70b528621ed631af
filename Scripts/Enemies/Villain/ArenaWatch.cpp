// The sample's arena: the villain's own encounter keeps him closed to the
// hero's blows until a copy of his has fallen; in the arena a watch opens
// him from the start, so that the blows he takes count. The watch stands
// as far east of its rest place as the blows he has taken, as high over
// it as his action code, and as far north of it as the listed copies lying
// stunned, knocked down with one life left: a run follows them by it.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "AIfunctions_obj.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

namespace
{
constexpr int32_t KnockedDown = 10;
} // namespace

int32_t Arena_WatchVillain()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    char* v = s.vars;
    OBJ_tdst_GameObject* villain = VL_Ref<VL_Obj>(v, SCR_Var(ArenaWatch_Vars, "mo_Villain"));
    char* o = villain ? VL_pc_Vars(villain) : nullptr;
    if (!o)
        return AI_C_Code_CompiledEnd;
    fnv_Orvane_Set_Vulnerable(villain, 1);
    MATH_tdst_Vector at = VL_Ref<MATH_tdst_Vector>(v, SCR_Var(ArenaWatch_Vars, "mv_Rest"));
    at.x += static_cast<float>(OV_INT("mi_HitCount"));
    at.z += static_cast<float>(OV_INT("mi_Action"));
    OBJ_tdst_GameObject* manager = VL_Ref<VL_Obj>(v, SCR_Var(ArenaWatch_Vars, "mo_Manager"));
    int32_t count = 0;
    fni_Get_Drone_Count(manager, &count);
    char* m = count > 0 ? VL_pc_Vars(manager) : nullptr;
    for (int32_t i = 0; m && i < count; i++)
        if (OBJ_tdst_GameObject* drone = DM_OBJ("mo_Drones", static_cast<uint32_t>(i)).Get())
            if (char* d = VL_pc_Vars(drone))
            {
                if (VL_Ref<int32_t>(d, OrvaneBoss_Var("mi_Behaviour")) == KnockedDown)
                    at.y -= 1.0f;
            }
    AI_OBJSetPos(s.self, &at);
    return AI_C_Code_CompiledEnd;
}
