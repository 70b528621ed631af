// Hero routines and procedures whose behaviour is not built yet. A pending
// routine keeps its track and does nothing; a pending procedure changes
// nothing. Each goes when its behaviour is built.
#include "AIhook.h"
#include "HeroKeys.h"
#include "HeroProcs.h"
#include "HeroSave.h"
#include "HeroVars.h"
#include "HeroAir.h"
#include "HeroEdges.h"
#include "HeroRope.h"
#include "ObjectVars.h"

#define HERO_PENDING_ROUTINE(routine)                                                                                  \
    int32_t routine()                                                                                                  \
    {                                                                                                                  \
        return 1000;                                                                                                   \
    }

void fn_ResetTrailLayers(OBJ_tdst_GameObject*) {}

// Procedures other models call; they report the call and change nothing.
void fn_ResetAttackState(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_ResetAttackState", hero, {});
}
void fn_ResetAttackChain(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_ResetAttackChain", hero, {});
}
void fn_SetSecondaryReferenceBlendMode(OBJ_tdst_GameObject*, int32_t, float) {}

void fn_SpawnGroundImpactEffects(OBJ_tdst_GameObject* hero, int32_t kind)
{
    AI_ReportBuiltin("fn_SpawnGroundImpactEffects", hero, {double(kind)});
}
// The fight's finishing move from the ground is not built: it never acts.
void fn_bTryFinishFromGround(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = 0;
}
