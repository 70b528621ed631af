// The combat manager's answers about any actor that depend on its model
// only: its life points and its priority; and the manager's notices to
// its attackers, the hero-power range and the hero's slow motion.
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "CompanionVars.h"
#include "EnemyModels.h"
#include "HeroVars.h"
#include "SCRguard.h"

#include <cmath>

namespace
{
constexpr float HeroPowerRange = 15.0f;
constexpr int32_t CompanionPriority = 128;
constexpr int32_t HeroPriority = 0;
constexpr int32_t GriffinLife = 100;
constexpr int32_t OneLife = 1;
// Looked up when compiling: by name at run time the lookup compares strings
// down the table on every ask.
constexpr const SCR_tdst_Var& HeroLife = SCR_Var(Hero_Vars, "mi_LifePoints");
constexpr const SCR_tdst_Var& CompanionLife = SCR_Var(Companion_Vars, "mi_LifePoints");

// A model that cannot be found counts as "not this model", so the callers fall through to their
// next test.
bool Has(OBJ_tdst_GameObject* actor, uint32_t model)
{
    AI_tdst_Model* m = Combat_pst_Model(model);
    return m && AI_AIHasModel(actor, m);
}

} // namespace

// Tests the actor against one model after another and reads the life from wherever that model
// keeps it. A result of 0 has several meanings: no life left, a null actor, variables that cannot
// be reached, or an unknown model.
int32_t fn_iGetActorLifePoints(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(actor);
    if (!g || !o)
        return 0;
    if (Has(o, Enemy_C_ModelHero))
    {
        // The life variable belongs to the actor, so a second guard is opened on it; the outer one
        // only gives the manager's variables.
        SCR_tdst_ProcGuard h(o);
        return h ? *SCR_pVar<int32_t>(h.Vars(), HeroLife) : 0;
    }
    if (Has(o, Enemy_C_ModelCompanion))
    {
        SCR_tdst_ProcGuard c(o);
        return c ? *SCR_pVar<int32_t>(c.Vars(), CompanionLife) : 0;
    }
    if (Has(o, Enemy_C_ModelSornMan))
        return fn_SornManGetLifePoints(o);
    // For this model and the next one the armour variable, rounded to an integer, is answered as
    // the life.
    if (Has(o, Enemy_C_ModelSornBird))
        return Combat_i_RoundedVar(o, SornBird_C_Armour);
    if (Has(o, Enemy_C_ModelSornKomodo))
        return Combat_i_RoundedVar(o, SornKomodo_C_Armour);
    // The remaining models get a fixed number, whatever state the actor is in.
    if (Has(o, Enemy_C_Model011b) || Has(o, Enemy_C_ModelOrvane))
        return OneLife;
    if (Has(o, Enemy_C_Model116d))
        return GriffinLife;
    EmptyRoutine("AI Error: Unknown actor model to use %p", static_cast<void*>(o));
    return 0;
}

// The hero's priority is 0, which is also the answer for a null or unknown actor; only the
// EmptyRoutine call tells the two cases apart.
int32_t GetActorPriority(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(actor);
    if (g && o && Has(o, Enemy_C_ModelHero))
        return HeroPriority;
    if (g && o && Has(o, Enemy_C_ModelCompanion))
        return CompanionPriority;
    EmptyRoutine("GetActorPriority: Unknown actor model to use %p", static_cast<void*>(o));
    return 0;
}

// Sends to the entries of mo_AttackerList, not to the holders of ring slots in mo_Attacker. Only a
// recipients value of 1 is accepted; with another value nothing is sent.
void fn_NotifyAttackers(OBJ_tdst_GameObject* manager, int32_t param, int32_t recipients, int32_t id)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    if (recipients != 1)
    {
        EmptyRoutine("AI Error: Notification NOT supported");
        return;
    }
    for (uint32_t i = 0; i < Combat_C_MaxAttackers; i++)
        if (OBJ_tdst_GameObject* a = CMB_OBJ(g.Vars(), "mo_AttackerList", i))
        {
            MATH_tdst_Vector none{};
            AI_MSGSendFull(a, 2, manager, nullptr, &none, &none, 0.0f, 0.0f, id, param);
        }
}

// The mode is handed on as the recipients value, so it must be 1 for a message to go out.
void fn_BroadcastToAttackers(OBJ_tdst_GameObject* manager, int32_t param, int32_t mode, int32_t id)
{
    fn_NotifyAttackers(manager, param, mode, id);
}

// The position must not be null once the power is active and a hero exists, since it is read
// without a test.
int32_t fn_bIsInHeroPowerRange(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* position)
{
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(manager));
    OBJ_tdst_GameObject* hero = Combat_pst_Hero();
    if (!v || !CMB_INT(v, "mi_HeroPowerActive") || !hero)
        return 0;
    MATH_tdst_Vector h{};
    AI_OBJGetPos(hero, &h);
    const float dx = h.x - position->x, dy = h.y - position->y, dz = h.z - position->z;
    // The distance includes height and the limit itself is outside: an offset of (9, 12, 0) gives
    // exactly 15 and answers 0, while (9, 11, 0) gives about 14.2 and answers 1.
    return std::sqrt(dx * dx + dy * dy + dz * dz) < HeroPowerRange ? 1 : 0;
}

int32_t fn_bIsHeroSlowMotion(OBJ_tdst_GameObject* manager)
{
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(manager));
    if (!v || !CMB_INT(v, "mi_SlowMotionActive"))
        return 0;
    OBJ_tdst_GameObject* by = AI_ActorCodeToObject(CMB_OBJ(v, "mo_SlowMotionActor"));
    // Testing by first keeps two nulls, no recorded actor and no main actor, from comparing equal
    // and answering 1.
    return by && by == AI_AIGetMainActor(0) ? 1 : 0;
}

// Refuses a null actor and a full table before handing over to fn_AddMainActor.
int32_t fn_iAddMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return -1;
    // A null actor would take the first free entry with nothing stored.
    if (!actor)
    {
        EmptyRoutine("Invalid Actor");
        return -1;
    }
    char* v = g.Vars();
    // An actor already listed passes even when both entries are taken, and gets its existing index
    // back. The two entries are named one by one here, so a change of Combat_C_MainActors must be
    // followed here too.
    if (Combat_i_MainActorIndex(v, actor) < 0 && CMB_OBJ(v, "mo_MainActor", 0) && CMB_OBJ(v, "mo_MainActor", 1))
    {
        EmptyRoutine("No more place in array");
        return -1;
    }
    return fn_AddMainActor(manager, actor);
}

// The name the generic enemy asks the manager for an actor's life by.
int32_t fn_iGetActorLife(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    return fn_iGetActorLifePoints(manager, actor);
}
