// The SornMan's main fight state, as far as its choices exist: until its
// navigation and its behaviours take over, it notices the hero within
// sight range, faces him and walks straight at him, stopping short of his
// reach, and strikes him while he is within it. On a navigation grid it
// keeps to the grid: it takes the hero on only while he stands on it, and
// when he leaves it, lets him go and walks back to the cell it started from.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_grid.h"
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
// How long a blow's reaction shows, and how far it leans back (the
// tangent of about 25 degrees).
constexpr float HurtPose = 0.5f;
constexpr float HurtLean = 0.47f;
// Near enough to its first cell to stop there.
constexpr float BackAt = 0.15f;
// In reach it strikes, a blow every so often, the first one as long after
// it comes within reach; a blow taken puts its next one off as long again.
// One with no blow strength set up strikes none.
constexpr float Reach = StopShort + 0.2f;
constexpr float BlowEvery = 3.0f;

// A walk toward a point, at most one frame's step and never past it.
void WalkToward(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& from, const MATH_tdst_Vector& to, float stopShort)
{
    const MATH_tdst_Vector flat = {to.x - from.x, to.y - from.y, 0.0f};
    const float d = SM_f_Length(flat);
    if (d <= stopShort)
        return;
    const MATH_tdst_Vector move = SM_st_Scale(flat, std::min(WalkSpeed * SM_f_FrameTime(), d - stopShort) / d);
    AI_OBJMove(self, &move);
}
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
    MATH_tdst_Vector heroAt = SM_st_Pos(hero);
    if (SM_b_HasGrid(self) && !AI_GRIDIsOnGrid(self, &heroAt))
    {
        if (SM_b_HasTarget(v))
            fn_SetTarget(self, nullptr);
        WalkToward(self, pos, SM_VEC("mv_InitCell"), BackAt);
        return AI_C_Code_CompiledEnd;
    }
    if (!SM_b_HasTarget(v))
    {
        if (d > NoticeRange)
            return AI_C_Code_CompiledEnd;
        fn_SetTarget(self, C_ActorCode_Hero);
    }
    fn_SetTarget(self, SM_OBJ("mo_Target"));
    fn_SetSight(self, SM_OBJ("mo_Target"), 1.0f, 0);
    SM_FLOAT("mf_TargetDistance") = d;
    const float reaction = SM_FLOAT("mf_ReactionStartTime");
    if (reaction > 0.0f && SM_f_Now() - reaction < HurtPose)
    {
        // Struck: it reels back from the blow, leaning away, and stands
        // its ground until the reaction is over.
        const MATH_tdst_Vector sight = SM_VEC("mv_Sight"), up = {0, 0, 1};
        MATH_tdst_Vector leanSight = SM_st_Add(sight, SM_st_Scale(up, HurtLean));
        MATH_tdst_Vector leanUp = SM_st_Sub(up, SM_st_Scale(sight, HurtLean));
        leanSight = SM_st_Scale(leanSight, 1.0f / SM_f_Length(leanSight));
        leanUp = SM_st_Scale(leanUp, 1.0f / SM_f_Length(leanUp));
        AI_OBJSetSightAndUp(self, &leanSight, &leanUp);
        return AI_C_Code_CompiledEnd;
    }
    if (d > Reach)
        SM_FLOAT("mf_AttackStartTime") = SM_f_Now();
    else if (SM_FLOAT("mf_AttackStrength") * SM_FLOAT("mf_AttackFactor") > 0.0f &&
             SM_f_Now() - std::max(SM_FLOAT("mf_AttackStartTime"), reaction) >= BlowEvery)
    {
        fn_SendAttack(self, SM_OBJ("mo_Target"));
        SM_FLOAT("mf_AttackStartTime") = SM_f_Now();
    }
    if (d <= StopShort)
        return AI_C_Code_CompiledEnd;
    const float step = std::min(WalkSpeed * SM_f_FrameTime(), d - StopShort);
    const MATH_tdst_Vector move = SM_st_Scale(SM_st_Flat(SM_VEC("mv_ToTarget")), step);
    AI_OBJMove(self, &move);
    return AI_C_Code_CompiledEnd;
}
