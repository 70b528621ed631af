// Hero routines and procedures whose behaviour is not built yet. A pending
// routine keeps its track and does nothing; a pending procedure changes
// nothing. Each goes when its behaviour is built.
#include "HeroKeys.h"
#include "HeroProcs.h"
#include "HeroSave.h"

#define HERO_PENDING_ROUTINE(routine)                                                                                  \
    int32_t routine()                                                                                                  \
    {                                                                                                                  \
        return 1000;                                                                                                   \
    }

HERO_PENDING_ROUTINE(Varek_FrameControl)
HERO_PENDING_ROUTINE(Varek_FrameBookkeeping)
HERO_PENDING_ROUTINE(Varek_Messages)
HERO_PENDING_ROUTINE(Varek_EndSlowMotionEffect)
HERO_PENDING_ROUTINE(Varek_MainState)
HERO_PENDING_ROUTINE(Varek_ForcedStep)
HERO_PENDING_ROUTINE(Varek_SettleOnLedge)
HERO_PENDING_ROUTINE(Varek_OrientToObject)
HERO_PENDING_ROUTINE(Varek_TurnOut)
HERO_PENDING_ROUTINE(Varek_Settle)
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

void SetupZde(OBJ_tdst_GameObject*, int32_t) {}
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
void fn_bIsHeroAvailable(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = 1;
}
void fn_SetHeroEquipment(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, int32_t) {}
// No saved record is read yet: the set-up's counters stand.
void Hero_RestoreCounters(OBJ_tdst_GameObject*) {}
