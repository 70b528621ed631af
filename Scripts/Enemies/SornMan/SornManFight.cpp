// The SornMan's main fight state, as far as its choices exist: until its
// navigation and its behaviours take over, it notices the hero within
// sight range, faces him and walks straight at him, stopping short of his
// reach.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "CombatManager.h"
#include "SornManKeys.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <algorithm>

namespace
{
constexpr float NoticeRange = 12.0f;
constexpr float StopShort = 1.1f;
constexpr float WalkSpeed = 1.5f;
} // namespace

int32_t SornMan_Fight()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v || SM_INT("mi_Dead"))
        return AI_C_Code_CompiledEnd;
    fn_UpdatePositionAndCells(self);
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!hero)
        return AI_C_Code_CompiledEnd;
    const MATH_tdst_Vector pos = SM_VEC("mv_Pos");
    const float d = SM_f_Dist2D(pos, SM_st_Pos(hero));
    if (!SM_b_HasTarget(v))
    {
        if (d > NoticeRange)
            return AI_C_Code_CompiledEnd;
        fn_SetTarget(self, C_ActorCode_Hero);
    }
    fn_SetTarget(self, SM_OBJ("mo_Target"));
    fn_SetSight(self, SM_OBJ("mo_Target"), 1.0f, 0);
    SM_FLOAT("mf_TargetDistance") = d;
    if (d <= StopShort)
        return AI_C_Code_CompiledEnd;
    const float step = std::min(WalkSpeed * SM_f_FrameTime(), d - StopShort);
    const MATH_tdst_Vector move = SM_st_Scale(SM_st_Flat(SM_VEC("mv_ToTarget")), step);
    AI_OBJMove(self, &move);
    return AI_C_Code_CompiledEnd;
}
