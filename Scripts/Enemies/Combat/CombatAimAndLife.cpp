// More of the combat manager's answers by actor model: where to aim at an
// actor, and the life points of an enemy; and the two answers the model of
// key 0x33000908 gives from its own variables.
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "CreatureProcs.h"
#include "EnemyModels.h"
#include "HeroVars.h"
#include "ObjectVars.h"
#include "SCRguard.h"
#include "SornManActs.h"

namespace
{
constexpr uint32_t BirdLifeOffset = 76;
constexpr uint32_t BirdStateOffset = 176;
constexpr int32_t GriffinLife = 100;

bool Has(OBJ_tdst_GameObject* actor, uint32_t model)
{
    AI_tdst_Model* m = Combat_pst_Model(model);
    return actor && m && AI_AIHasModel(actor, m);
}

MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p{};
    if (o)
        AI_OBJGetPos(o, &p);
    return p;
}
} // namespace

int32_t fn_iGetLifeFromVariable(OBJ_tdst_GameObject* actor)
{
    return Combat_i_RoundedVar(actor, BirdLifeOffset);
}

int32_t fn_iGetStateFlagsFromVariable(OBJ_tdst_GameObject* actor)
{
    return GameFlow_i_ObjectVar(actor, BirdStateOffset);
}

MATH_tdst_Vector fn_GetActorAimPosition(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(actor);
    if (!o)
        EmptyRoutine("Invalid Actor");
    if (Has(o, Enemy_C_ModelHero))
    {
        SCR_tdst_ProcGuard h(o);
        OBJ_tdst_GameObject* aim =
            h && h.Vars() ? AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(h.Vars(),
                                                                                        SCR_Var(Hero_Vars, "mo_Bone1")))
                          : nullptr;
        return Pos(aim);
    }
    // The enemies aim at what she holds (the origin when she holds nothing).
    if (Has(o, Enemy_C_ModelCompanion))
    {
        MATH_tdst_Vector held{};
        fn_GetCompanionHeldObjectPos(o, &held);
        return held;
    }
    if (Has(o, Enemy_C_ModelSornMan))
        return fn_GetSornManAimPosition(o);
    if (Has(o, Enemy_C_ModelSornBird) || Has(o, Enemy_C_ModelOrvane))
        return Pos(o);
    EmptyRoutine("AI Error: Unknown actor model to use %p", static_cast<void*>(o));
    return {0.0f, 0.0f, 0.0f};
}

int32_t fn_iGetEnemyLifePoints(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(actor);
    if (Has(o, Enemy_C_ModelSornMan))
        return fn_SornManGetLifePoints(o);
    if (Has(o, Enemy_C_ModelSornBird))
        return fn_iGetLifeFromVariable(o);
    if (Has(o, Enemy_C_ModelSornKomodo))
        return Combat_i_RoundedVar(o, SornKomodo_C_Armour);
    if (Has(o, Enemy_C_Model116d))
        return GriffinLife;
    return 0;
}
