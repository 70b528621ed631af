// Hero routines and procedures whose behaviour is not built yet. A pending
// routine keeps its track and does nothing; a pending procedure changes
// nothing. Each goes when its behaviour is built.
#include "AIhook.h"
#include "HeroKeys.h"
#include "HeroProcs.h"
#include "HeroSave.h"
#include "HeroVars.h"
#include "ObjectVars.h"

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
HERO_PENDING_ROUTINE(Varek_FindJumpTarget)
HERO_PENDING_ROUTINE(Varek_FindJumpTargetB)
HERO_PENDING_ROUTINE(Varek_ProbeSideLanding)
HERO_PENDING_ROUTINE(Varek_DebugChecks)
HERO_PENDING_ROUTINE(Varek_EffectsTrack)
HERO_PENDING_ROUTINE(Varek_HandPlacement)
HERO_PENDING_ROUTINE(Varek_LendActionKit)

void fn_SnapSword(OBJ_tdst_GameObject*, int32_t, int32_t) {}
void fn_SetWeaponActivation(OBJ_tdst_GameObject*, int32_t, int32_t) {}
void fn_SetWeaponTrailActivation(OBJ_tdst_GameObject*, int32_t, int32_t) {}
void fn_ResetTrailLayers(OBJ_tdst_GameObject*) {}
void fn_SetCameraOffset(OBJ_tdst_GameObject*, const MATH_tdst_Vector*) {}
void fn_EquipWeapon(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, int32_t) {}
// Until his classes are built the hero counts as available.

// Procedures other models call; they report the call and change nothing.
void fn_SetHeroVisibleFlag(OBJ_tdst_GameObject* hero, int32_t visible)
{
    AI_ReportBuiltin("fn_SetHeroVisibleFlag", hero, {double(visible)});
}
// No hero state is known to allow a shot yet: none is allowed.
void fn_bHeroAllowsShot(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = 0;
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
int32_t fn_bStrikeTouchedObjects(OBJ_tdst_GameObject*, int32_t, int32_t)
{
    return 0;
}
void fn_ResetCollisionZoneCenters(OBJ_tdst_GameObject*) {}
void fn_SetSecondaryReferenceBlendMode(OBJ_tdst_GameObject*, int32_t, float) {}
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

// Hero procedures of neighbouring behaviours not built yet: each changes
// nothing, and a query answers no.
void fn_DropHeldObject(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_DropHeldObject", hero, {});
}
void fn_SetOverlayEffect(OBJ_tdst_GameObject* hero, int32_t on, float fadeTime)
{
    AI_ReportBuiltin("fn_SetOverlayEffect", hero, {double(on), fadeTime});
}
void fn_ProcessMeeleeWeaponHits(OBJ_tdst_GameObject* hero, AI_tdst_Message* message)
{
    AI_ReportBuiltin("fn_ProcessMeeleeWeaponHits", hero, {double(message->i_Id)});
}
void fn_ClearWeaponHitList(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_ClearWeaponHitList", hero, {});
}
void fn_FallFromHit(OBJ_tdst_GameObject* hero, float damage)
{
    AI_ReportBuiltin("fn_FallFromHit", hero, {damage});
}
void fn_TransitionToCombat(OBJ_tdst_GameObject* hero, int32_t action)
{
    AI_ReportBuiltin("fn_TransitionToCombat", hero, {double(action)});
}
void fn_ApplyAppearanceSet(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject*)
{
    AI_ReportBuiltin("fn_ApplyAppearanceSet", hero, {});
}
void fn_ShiftCollisionZones(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* offset, float time)
{
    AI_ReportBuiltin("fn_ShiftCollisionZones", hero, {offset->x, offset->y, offset->z, time});
}
void fn_SpawnGroundImpactEffects(OBJ_tdst_GameObject* hero, int32_t kind)
{
    AI_ReportBuiltin("fn_SpawnGroundImpactEffects", hero, {double(kind)});
}
void fn_SpawnSwordSparkles(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_SpawnSwordSparkles", hero, {});
}
int32_t fn_bDeadSlideOffEdge(OBJ_tdst_GameObject*)
{
    return 0;
}
int32_t fn_bStartGroundRefill(OBJ_tdst_GameObject*)
{
    return 0;
}
void fn_CycleSecondaryWeapon(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_CycleSecondaryWeapon", hero, {});
}
void fn_SetClimbSubtype(OBJ_tdst_GameObject* hero, int32_t subtype)
{
    AI_ReportBuiltin("fn_SetClimbSubtype", hero, {double(subtype)});
}

// The weapon kind as his variables hold it; his weapon procedure is not built.
void fn_iGetWeaponKind(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = GameFlow_i_ObjectVar(hero, Hero_Var("mi_WeaponIndex").ul_Offset);
}

