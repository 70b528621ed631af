// Hero routines and procedures whose behaviour is not built yet. A pending
// routine keeps its track and does nothing; a pending procedure changes
// nothing. Each goes when its behaviour is built.
#include "AIhook.h"
#include "HeroKeys.h"
#include "HeroProcs.h"
#include "HeroSave.h"
#include "HeroVars.h"

#define HERO_PENDING_ROUTINE(routine)                                                                                  \
    int32_t routine()                                                                                                  \
    {                                                                                                                  \
        return 1000;                                                                                                   \
    }

HERO_PENDING_ROUTINE(Varek_ForcedStep)
HERO_PENDING_ROUTINE(Varek_SettleOnLedge)
HERO_PENDING_ROUTINE(Varek_JumpToTarget)
HERO_PENDING_ROUTINE(Varek_Jump)
HERO_PENDING_ROUTINE(Varek_PoleJumpTurn)
HERO_PENDING_ROUTINE(Varek_AltFall)
HERO_PENDING_ROUTINE(Varek_Walling)
HERO_PENDING_ROUTINE(Varek_Hang)
HERO_PENDING_ROUTINE(Varek_HangAttack)
HERO_PENDING_ROUTINE(Varek_HangSwing)
HERO_PENDING_ROUTINE(Varek_HangSwinging)
HERO_PENDING_ROUTINE(Varek_LedgeEntry)
HERO_PENDING_ROUTINE(Varek_PoleSwing)
HERO_PENDING_ROUTINE(Varek_EdgeWalk)
HERO_PENDING_ROUTINE(Varek_EdgeWalkStrike)
HERO_PENDING_ROUTINE(Varek_EdgeWalkHop)
HERO_PENDING_ROUTINE(Varek_RopeClimb)
HERO_PENDING_ROUTINE(Varek_RopeAttack)
HERO_PENDING_ROUTINE(Varek_RopeSwing)
HERO_PENDING_ROUTINE(Varek_Column)
HERO_PENDING_ROUTINE(Varek_ColumnAttack)
HERO_PENDING_ROUTINE(Varek_ColumnJumpAcross)
HERO_PENDING_ROUTINE(Varek_SwordFight)
HERO_PENDING_ROUTINE(Varek_FinishingStab)
HERO_PENDING_ROUTINE(Varek_Beam)
HERO_PENDING_ROUTINE(Varek_BeamAttack)
HERO_PENDING_ROUTINE(Varek_VaultOverEnemy)
HERO_PENDING_ROUTINE(Varek_KnockedDown)
HERO_PENDING_ROUTINE(Varek_HitStagger)
HERO_PENDING_ROUTINE(Varek_Death)
HERO_PENDING_ROUTINE(Varek_WallAttack)
HERO_PENDING_ROUTINE(Varek_PowerStance)
HERO_PENDING_ROUTINE(Varek_PowerCharge)
HERO_PENDING_ROUTINE(Varek_LandingRecovery)
HERO_PENDING_ROUTINE(Varek_LifeUpgrade)
HERO_PENDING_ROUTINE(Varek_PushPull)
HERO_PENDING_ROUTINE(Varek_PushPullAlign)
HERO_PENDING_ROUTINE(Varek_LeverPush)
HERO_PENDING_ROUTINE(Varek_LeverFollowThrough)
HERO_PENDING_ROUTINE(Varek_Drink)
HERO_PENDING_ROUTINE(Varek_FreeFly)
HERO_PENDING_ROUTINE(Varek_FindJumpTarget)
HERO_PENDING_ROUTINE(Varek_FindJumpTargetB)
HERO_PENDING_ROUTINE(Varek_ProbeSideLanding)
HERO_PENDING_ROUTINE(Varek_DebugChecks)
HERO_PENDING_ROUTINE(Varek_ReapplyState)
HERO_PENDING_ROUTINE(Varek_EffectsTrack)
HERO_PENDING_ROUTINE(Varek_HandPlacement)
HERO_PENDING_ROUTINE(Varek_LendActionKit)

void fn_SnapSword(OBJ_tdst_GameObject*, int32_t, int32_t) {}
void fn_SetWeaponActivation(OBJ_tdst_GameObject*, int32_t, int32_t) {}
void fn_SetWeaponTrailActivation(OBJ_tdst_GameObject*, int32_t, int32_t) {}
void fn_ResetTrailLayers(OBJ_tdst_GameObject*) {}
void fn_SetupExpressionRows(OBJ_tdst_GameObject*) {}
void fn_SetupIdleSequences(OBJ_tdst_GameObject*) {}
void fn_SetExpression(OBJ_tdst_GameObject*, int32_t, int32_t, float) {}
void fn_SetIdleExpression(OBJ_tdst_GameObject*, int32_t) {}
void fn_SetCameraOffset(OBJ_tdst_GameObject*, const MATH_tdst_Vector*) {}
void fn_EquipWeapon(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, int32_t) {}
void fn_ResetPowerItemEffect(OBJ_tdst_GameObject*) {}
void fn_SetPowerItemGlow(OBJ_tdst_GameObject*, float) {}
// Until his classes are built the hero counts as available.

// Procedures other models call; they report the call and change nothing.
void fn_SetPlayerControl(OBJ_tdst_GameObject* hero, int32_t control)
{
    AI_ReportBuiltin("fn_SetPlayerControl", hero, {double(control)});
}
void fn_SetHeroVisibleFlag(OBJ_tdst_GameObject* hero, int32_t visible)
{
    AI_ReportBuiltin("fn_SetHeroVisibleFlag", hero, {double(visible)});
}
// No hero state is known to allow a shot yet: none is allowed.
void fn_bHeroAllowsShot(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = 0;
}
void fn_StopSlowMotion(OBJ_tdst_GameObject* hero, int32_t flag)
{
    AI_ReportBuiltin("fn_StopSlowMotion", hero, {double(flag)});
}
void fn_CreateRewindEffect(OBJ_tdst_GameObject* manager)
{
    AI_ReportBuiltin("fn_CreateRewindEffect", manager, {});
}
void fn_SetHeroEquipment(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject*, int32_t value)
{
    AI_ReportBuiltin("fn_SetHeroEquipment", hero, {double(value)});
}
void fn_ResetHeroEffectState(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_ResetHeroEffectState", hero, {});
}
void fn_SetHeroEffectLevel(OBJ_tdst_GameObject* hero, float level)
{
    AI_ReportBuiltin("fn_SetHeroEffectLevel", hero, {double(level)});
}
void fn_PlayReaction(OBJ_tdst_GameObject* hero, int32_t column, int32_t restart, float duration)
{
    AI_ReportBuiltin("fn_PlayReaction", hero, {double(column), double(restart), duration});
}
void fn_PlayExpression(OBJ_tdst_GameObject* hero, int32_t column, float duration)
{
    AI_ReportBuiltin("fn_PlayExpression", hero, {double(column), duration});
}
void fn_SendCompanionMessage(OBJ_tdst_GameObject* hero, int32_t id, OBJ_tdst_GameObject*)
{
    AI_ReportBuiltin("fn_SendCompanionMessage", hero, {double(id)});
}
void fn_ResetAttackState(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_ResetAttackState", hero, {});
}
void fn_ResetAttackChain(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_ResetAttackChain", hero, {});
}
// No object is found to orient to.
MATH_tdst_Vector* fn_vScanForNearbyAutoOrientObject(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                                    const MATH_tdst_Vector*, float distance, float height,
                                                    float halfAngle, int32_t kinds)
{
    AI_ReportBuiltin("fn_vScanForNearbyAutoOrientObject", hero, {distance, height, halfAngle, double(kinds)});
    *out = {0, 0, 0};
    return out;
}
int32_t fn_bCheckDebugButtons(OBJ_tdst_GameObject*)
{
    return 0;
}
int32_t fn_bStrikeTouchedObjects(OBJ_tdst_GameObject*, int32_t, int32_t)
{
    return 0;
}
void fn_ResetCollisionZoneCenters(OBJ_tdst_GameObject*) {}
void fn_SetSecondaryReferenceBlendMode(OBJ_tdst_GameObject*, int32_t, float) {}
void ProcessHurtMessages(OBJ_tdst_GameObject*, int32_t* handled, AI_tdst_Message*)
{
    *handled = 0;
}
void ProcessEventMessages(OBJ_tdst_GameObject*, int32_t* handled, AI_tdst_Message*)
{
    *handled = 0;
}
void fn_bProcessSequenceMessages(OBJ_tdst_GameObject*, int32_t* handled, AI_tdst_Message*)
{
    *handled = 0;
}
void fn_SetHangType(OBJ_tdst_GameObject*, int32_t) {}
int32_t fn_GotoWallingEntry(OBJ_tdst_GameObject*)
{
    return 0;
}
int32_t fn_bSendCrushMessage(OBJ_tdst_GameObject*, int32_t, int32_t)
{
    return 0;
}
int32_t fn_bNudgeTouchedBoxes(OBJ_tdst_GameObject*, int32_t)
{
    return 0;
}
int32_t fn_bStartPushPull(OBJ_tdst_GameObject*)
{
    return 0;
}
int32_t fn_bCollectNearestItem(OBJ_tdst_GameObject*)
{
    return 0;
}
void fn_AttachToCarrier(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
int32_t fn_bTryGroundRefill(OBJ_tdst_GameObject*)
{
    return 0;
}
void fn_RegenerateLife(OBJ_tdst_GameObject*) {}
void fn_RunIdleSequencer(OBJ_tdst_GameObject*) {}
void fn_RestartIdle(OBJ_tdst_GameObject*) {}
void fn_ReduceBodyDirt(OBJ_tdst_GameObject*, int32_t, int32_t) {}
void fn_ChangeBodyDirt(OBJ_tdst_GameObject*, int32_t) {}
void fn_UpdateGlow(OBJ_tdst_GameObject*) {}
void fn_UpdateFlash(OBJ_tdst_GameObject*) {}
void fn_UpdateExpressionValue(OBJ_tdst_GameObject*) {}
void fn_UpdateFaceTimers(OBJ_tdst_GameObject*) {}
int32_t fn_bSlideOffUnstandable(OBJ_tdst_GameObject*, int32_t)
{
    return 0;
}
int32_t fn_bStepOntoEdgeLine(OBJ_tdst_GameObject*, int32_t)
{
    return 0;
}
int32_t fn_bTryClimbUpLedgeAhead(OBJ_tdst_GameObject*, int32_t)
{
    return 0;
}
int32_t fn_bTryGrabColumn(OBJ_tdst_GameObject*, int32_t)
{
    return 0;
}
int32_t fn_bTryCatchColumnOrRope(OBJ_tdst_GameObject*, int32_t)
{
    return 0;
}
int32_t fn_bTryJumpOffWallAhead(OBJ_tdst_GameObject*)
{
    return 0;
}
MATH_tdst_Vector* fn_vFindHangPointAhead(OBJ_tdst_GameObject*, MATH_tdst_Vector* out, float, float, float, float)
{
    *out = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};
    return out;
}
void fn_UpdateWeaponSweep(OBJ_tdst_GameObject*) {}

// The sword fight keeps no combat target yet.
void fn_ForgetTarget(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}

void fn_LeverNotify(OBJ_tdst_GameObject* linked, OBJ_tdst_GameObject*)
{
    AI_ReportBuiltin("fn_LeverNotify", linked, {});
}
