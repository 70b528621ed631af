// Companion procedures whose model is not built yet (her terrain moves,
// combat, chat and bone items, and the gauge queries): they report the call
// and answer "none", so that she keeps walking on flat ground.
#include "AIfunctions_grid.h"
#include "AIhook.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "SCRguard.h"

namespace
{
void Report(const char* name, OBJ_tdst_GameObject* companion, std::initializer_list<double> args = {})
{
    AI_ReportBuiltin(name, companion, args);
}

void ReportNone(const char* name, OBJ_tdst_GameObject* companion, int32_t* out)
{
    Report(name, companion);
    if (out)
        *out = 0;
}
} // namespace

void fn_bIsCompanionGaugeShown(OBJ_tdst_GameObject* companion, int32_t* out)
{
    ReportNone("fn_bIsCompanionGaugeShown", companion, out);
}

void fn_iGetCounterValue(OBJ_tdst_GameObject* companion, int32_t* out)
{
    ReportNone("fn_iGetCounterValue", companion, out);
}

void fn_bIsGroundMissing(OBJ_tdst_GameObject* companion, int32_t* out)
{
    ReportNone("fn_bIsGroundMissing", companion, out);
}

void fn_StartAirborne(OBJ_tdst_GameObject* companion, int32_t action, int32_t takeOff, int32_t jump)
{
    Report("fn_StartAirborne", companion, {double(action), double(takeOff), double(jump)});
}

void fn_bUseLadder(OBJ_tdst_GameObject* companion, int32_t* out)
{
    ReportNone("fn_bUseLadder", companion, out);
}

void fn_bUseInteractionObject(OBJ_tdst_GameObject* companion, int32_t* out)
{
    ReportNone("fn_bUseInteractionObject", companion, out);
}

// What every call does (the way's start here, the wanted sight toward the
// path target) is built; the jump over a gap cell is not, and reports.
void fn_bJumpGapOnPath(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    const MATH_tdst_Vector here = TW_VEC(v, "mv_Position");
    AI_GRIDSnapToCellCenter(guard.pst_Object, &here, &TW_VEC(v, "mv_PathStart"));
    TW_VEC(v, "mv_GapTarget") = TW_VEC(v, "mv_PathTarget");
    const MATH_tdst_Vector& target = TW_VEC(v, "mv_PathTarget");
    TW_VEC(v, "mv_WantedSight") = Tw_st_Normalised({target.x - here.x, target.y - here.y, 0.0f});
    const MATH_tdst_Vector* point =
        SCR_pVarAt<MATH_tdst_Vector>(v, TwVar("mv_Path"), TW_INT(v, "mi_PathIndex"));
    if (point && (AI_GRIDGetCellCost(guard.pst_Object, point) & 0x3f) == 16)
        Report("fn_bJumpGapOnPath", guard.pst_Object);
}

void fn_bClimbDownLedgeOnPath(OBJ_tdst_GameObject* companion, int32_t* out)
{
    ReportNone("fn_bClimbDownLedgeOnPath", companion, out);
}

void fn_bClimbStepAhead(OBJ_tdst_GameObject* companion, int32_t* out)
{
    ReportNone("fn_bClimbStepAhead", companion, out);
}

void fn_AttachToGround(OBJ_tdst_GameObject* companion)
{
    Report("fn_AttachToGround", companion);
}

void fn_JoinCombat(OBJ_tdst_GameObject* companion, int32_t action)
{
    Report("fn_JoinCombat", companion, {double(action)});
}

void fn_GetAimOffset(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    Report("fn_GetAimOffset", companion);
    *out = {0, 0, 0};
}

void fn_NoticeCompanionDeath(OBJ_tdst_GameObject* companion)
{
    Report("fn_NoticeCompanionDeath", companion);
}

void fn_ReactToHit(OBJ_tdst_GameObject* companion, AI_tdst_Message* message)
{
    Report("fn_ReactToHit", companion, {double(message ? message->i_Id : 0)});
}

void fn_StepAsideFromHero(OBJ_tdst_GameObject* companion)
{
    Report("fn_StepAsideFromHero", companion);
}

void fn_UpdateNearHero(OBJ_tdst_GameObject* companion)
{
    Report("fn_UpdateNearHero", companion);
}

// Without fidgets she keeps the idle action she has.
void fn_iGetFidgetAction(OBJ_tdst_GameObject* companion, int32_t*)
{
    Report("fn_iGetFidgetAction", companion);
}

void fn_SetBone8Pose(OBJ_tdst_GameObject* companion)
{
    Report("fn_SetBone8Pose", companion);
}

void fn_SetBone7Pose(OBJ_tdst_GameObject* companion)
{
    Report("fn_SetBone7Pose", companion);
}

void fn_ShowBone10Item(OBJ_tdst_GameObject* companion, int32_t shown)
{
    Report("fn_ShowBone10Item", companion, {double(shown)});
}

// Her states of the terrain, the objects she uses and combat.
#define COMPANION_PENDING_STATE(name)                                                                                  \
    int32_t name()                                                                                                     \
    {                                                                                                                  \
        Report(#name, nullptr);                                                                                        \
        return 1000;                                                                                                   \
    }
COMPANION_PENDING_STATE(Taweli_ClimbStepEnd)
COMPANION_PENDING_STATE(Taweli_UseObject)
COMPANION_PENDING_STATE(Taweli_ReleaseObject)
COMPANION_PENDING_STATE(Taweli_WaitForObject)
COMPANION_PENDING_STATE(Taweli_TakeOff)
COMPANION_PENDING_STATE(Taweli_Airborne)
COMPANION_PENDING_STATE(Taweli_Ledge)
COMPANION_PENDING_STATE(Taweli_Combat)
COMPANION_PENDING_STATE(Taweli_SlotAction)
COMPANION_PENDING_STATE(Taweli_ClimbLadder)
COMPANION_PENDING_STATE(Taweli_LeaveLadder)
COMPANION_PENDING_STATE(Taweli_HangFromObject)
#undef COMPANION_PENDING_STATE

// Her landing moves are not built yet: reported.
void fn_StartLanding(OBJ_tdst_GameObject* actor, int32_t action)
{
    Report("fn_StartLanding", actor, {double(action)});
}
