// The combat manager's questions about an actor of any family: the actor's
// script model picks the procedure that answers, with a neutral answer for
// models that have nothing to say and a report for models not known.
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AIobject.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "CreatureProcs.h"
#include "EnemyModels.h"
#include "OBJstruct.h"
#include "ObjectVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SornManActs.h"

#include <cmath>
#include <cstring>

namespace
{
// A key's position here is also its index in g_Models and its bit in the masks of KnownMask, so
// the table may hold at most 32 keys. Its order is free, because both sides are built from this
// one table.
constexpr uint32_t ModelKeys[] = {
    Enemy_C_ModelHero,      Enemy_C_ModelCompanion, Enemy_C_ModelSornMan, Enemy_C_ModelSornBird,
    Enemy_C_ModelSornKomodo, Enemy_C_ModelOrvane,   Enemy_C_ModelOrvaneBoss, Enemy_C_Model116d,
    Enemy_C_Model2a41,      Enemy_C_Model146e,      Enemy_C_Model0f85,    Enemy_C_Model0399,
    Enemy_C_ModelCbb2,      Enemy_C_Model2491,      Enemy_C_Model011b,
};
constexpr uint32_t ModelCount = sizeof ModelKeys / sizeof ModelKeys[0];
constexpr int32_t ScriptedFlag = 32;
constexpr int32_t MainSide = 2;
constexpr int32_t OrvaneSide = 0;
constexpr int32_t DroneSide = 1;
constexpr int32_t SornBirdHitCategory = 3;
constexpr int32_t ArmourAlways = 100;

// Runs parallel to ModelKeys. An entry is null when its key did not resolve, and the pointers hold
// only for the world load noted in g_ResolvedAt.
AI_tdst_Model* g_Models[ModelCount] = {};
// Starts at the largest value, so that the first call finds a different counter and fills the
// table.
uint32_t g_ResolvedAt = ~0u;

// Costs one comparison until the world load counter changes, then looks up the whole table again.
// Whatever reads g_Models must call this first, or it may compare against pointers from an earlier
// load.
void ResolveModels()
{
    if (g_ResolvedAt == AI_gul_WorldLoadCounter)
        return;
    for (uint32_t i = 0; i < ModelCount; i++)
        g_Models[i] = SCR_pst_ModelOfKey(ModelKeys[i]);
    g_ResolvedAt = AI_gul_WorldLoadCounter;
}
} // namespace

// The models, resolved again after each world load.
AI_tdst_Model* Combat_pst_Model(uint32_t key)
{
    ResolveModels();
    for (uint32_t i = 0; i < ModelCount; i++)
        if (ModelKeys[i] == key)
            return g_Models[i];
    // A key outside the table still gets an answer, but is looked up on every call.
    return SCR_pst_ModelOfKey(key);
}

namespace
{

// The known models that a list of keys names, one bit for each.
consteval uint32_t KnownMask(std::initializer_list<uint32_t> keys)
{
    uint32_t mask = 0;
    for (uint32_t key : keys)
    {
        uint32_t i = 0;
        while (i < ModelCount && ModelKeys[i] != key)
            i++;
        // The function is consteval, so reaching the throw stops the build: a key missing from
        // ModelKeys cannot slip through to run time.
        if (i == ModelCount)
            throw "not a known model";
        // Hero is entry 0 and SornMan entry 2, so a list of these two gives 1 | 4 = 5. Naming a
        // key twice changes nothing.
        mask |= 1u << i;
    }
    return mask;
}

// The key of the actor's model when it is one of the known models the mask
// names; 0 otherwise. Each known key has a model of its own, so the model is
// found once among them and the mask tells whether the caller asked for it.
uint32_t ModelOf(OBJ_tdst_GameObject* actor, uint32_t mask)
{
    // Each step from the object to its AI instance and model may be missing; a null at any of them
    // ends as 0, the same answer as for an unknown model.
    const AI_tdst_Instance* in = actor && actor->pst_Extended ? actor->pst_Extended->pst_Ai.Get() : nullptr;
    const AI_tdst_Model* mine = in ? in->pst_Model.Get() : nullptr;
    if (!mine)
        return 0;
    ResolveModels();
    // The search ends at the actor's model even when the mask refuses it. Unresolved entries are
    // null and cannot match, because mine is not null here.
    for (uint32_t i = 0; i < ModelCount; i++)
        if (g_Models[i] == mine)
            return (mask >> i) & 1u ? ModelKeys[i] : 0;
    return 0;
}

// Called from the case 0 branches, which a null actor, a model outside the table and a model left
// out of the caller's mask all reach.
void Unknown(OBJ_tdst_GameObject* actor)
{
    EmptyRoutine("AI Error: Unknown actor model to use %p", static_cast<void*>(actor));
}

// The actor of the code when it exists and takes part in the game.
OBJ_tdst_GameObject* ActiveActor(OBJ_tdst_GameObject* actor)
{
    // The code is turned into an object first, and the activity test is made on that object, not
    // on the raw code.
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(actor);
    return Combat_b_Active(o) ? o : nullptr;
}

bool Scripted(OBJ_tdst_GameObject* o)
{
    return o && AI_OBJTestIdentityFlags(o, ScriptedFlag);
}
} // namespace

// The offsets are the models' own, but the buffer's size comes from the
// actor's data, which may end before them.
int32_t Combat_i_RoundedVar(OBJ_tdst_GameObject* actor, uint32_t offset)
{
    // The size is passed along so that the whole float must fit in the actor's data; if it does
    // not, the answer is 0.
    const char* p = GameFlow_pc_ObjectVar(actor, offset, sizeof(float));
    if (!p)
        return 0;
    float value = 0.0f;
    // Copied bytewise, since the address in the buffer need not be aligned for a float.
    std::memcpy(&value, p, sizeof value);
    // Rounds by the current rounding mode. In the default one 2.6 becomes 3, and a half goes to
    // the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<int32_t>(std::lrint(value));
}

// A 0 means either the same side or no side to compare: inactive actors, actors without the
// ScriptedFlag identity and models without a side all give 0. Callers cannot read it as proof of
// an ally.
int32_t fn_bIsOtherSide(OBJ_tdst_GameObject* manager, int32_t i_Side, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = ActiveActor(actor);
    if (!g || !o || !Scripted(o))
        return 0;
    int32_t its = 0;
    // Key 0 has no case of its own here, so an unknown model is answered by the default without a
    // report.
    switch (ModelOf(o, KnownMask({Enemy_C_ModelHero, Enemy_C_ModelCompanion, Enemy_C_ModelSornMan,
                                  Enemy_C_ModelSornBird, Enemy_C_ModelOrvane, Enemy_C_ModelOrvaneBoss})))
    {
    case Enemy_C_ModelHero:
    case Enemy_C_ModelCompanion:
        its = MainSide;
        break;
    case Enemy_C_ModelSornMan:
        // The SornMan is the one model here whose side is asked of the actor; the others have a
        // fixed one.
        its = fn_SornManGetSide(o);
        break;
    case Enemy_C_ModelOrvane:
        its = OrvaneSide;
        break;
    case Enemy_C_ModelOrvaneBoss:
        its = DroneSide;
        break;
    default: // SornBird and the rest take no i_Side
        return 0;
    }
    // With i_Side 2 the hero gives 0, as its side is 2 as well, while an Orvane with side 0 gives
    // 1.
    return its != i_Side ? 1 : 0;
}

int32_t fn_iGetActorCombatCategory(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    // ActiveActor is not used, so an actor that exists but is not active still gets its category.
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(actor);
    // The message does not end the call. A null object goes on to ModelOf, which gives 0, and so
    // leaves through the unknown branch with the answer 0.
    if (!o)
        EmptyRoutine("Invalid Actor");
    // The mask separates silence from a report. SornBird is named without a case, so it falls to
    // the default and quietly gives 0; a model not named comes back as key 0 and is reported. A
    // new model with nothing to say therefore belongs in the mask.
    switch (ModelOf(o, KnownMask({Enemy_C_ModelHero, Enemy_C_ModelCompanion, Enemy_C_ModelSornMan,
                                  Enemy_C_ModelSornBird, Enemy_C_ModelOrvane, Enemy_C_Model116d, Enemy_C_Model146e,
                                  Enemy_C_Model2a41})))
    {
    case Enemy_C_ModelHero:
        return fn_iGetCombatCategory(o);
    case Enemy_C_ModelCompanion: {
        // Set beforehand, so the answer is 0 if the procedure writes nothing.
        int32_t category = 0;
        fn_iGetCompanionCombatCategory(o, &category);
        return category;
    }
    case Enemy_C_ModelSornMan:
        return fn_iGetSornManCombatFlags(o);
    case 0:
        Unknown(o);
        return 0;
    default:
        return 0;
    }
}

int32_t fn_iGetActorStateFlags(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    // Asked for every candidate of a registry query: the answer is the
    // actor's own, so the context stays the caller's until the actor's
    // procedure switches to the actor.
    OBJ_tdst_GameObject* o = ActiveActor(actor);
    // The manager is only checked for an instance; no guard is opened on it.
    if (!AI_ActorCodeToInstance(manager) || !o)
        return 0;
    // The numbers come from each family's own procedure and are passed on unchanged, so a caller
    // must know the model before reading bits or states out of them. Hero, companion and the
    // numbered models in the mask give 0 without a report.
    switch (ModelOf(o, KnownMask({Enemy_C_ModelHero, Enemy_C_ModelCompanion, Enemy_C_ModelSornMan,
                                  Enemy_C_ModelSornBird, Enemy_C_ModelSornKomodo, Enemy_C_ModelOrvane,
                                  Enemy_C_Model116d, Enemy_C_ModelOrvaneBoss, Enemy_C_Model2a41, Enemy_C_Model146e})))
    {
    case Enemy_C_ModelSornMan:
        return fn_SornManGetStateFlags(o);
    case Enemy_C_ModelSornBird:
        return fn_SornBirdGetState(o);
    case Enemy_C_ModelSornKomodo:
        return fn_SornKomodoGetStateFlags(o);
    case Enemy_C_ModelOrvane:
        return fni_GetCurrentAction(o);
    case Enemy_C_ModelOrvaneBoss:
        return fn_DroneGetState(o);
    case 0:
        Unknown(o);
        return 0;
    default:
        return 0;
    }
}

int32_t fn_bActorAcceptsInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* requester,
                                    OBJ_tdst_GameObject* actor, int32_t i_Interaction)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = ActiveActor(actor);
    if (!g || !o)
        return 0;
    switch (ModelOf(o, KnownMask({Enemy_C_ModelHero, Enemy_C_ModelSornMan, Enemy_C_ModelSornBird,
                                  Enemy_C_ModelSornKomodo, Enemy_C_ModelOrvane, Enemy_C_Model116d,
                                  Enemy_C_ModelOrvaneBoss, Enemy_C_Model2a41, Enemy_C_Model146e,
                                  Enemy_C_ModelCompanion})))
    {
    // Named in the mask to get its own message instead of the unknown model report; the request is
    // refused either way.
    case Enemy_C_ModelHero:
        EmptyRoutine("Error. No Varek intearction allowed");
        return 0;
    case Enemy_C_ModelSornMan:
        // Only the SornMan's procedure is told who asks; the other families decide on the
        // interaction alone.
        return fn_SornManAcceptInteraction(o, requester, i_Interaction);
    case Enemy_C_ModelSornBird:
        return fn_SornBirdAcceptInteraction(o, i_Interaction);
    case Enemy_C_ModelSornKomodo:
        return fn_SornKomodoAcceptInteraction(o, i_Interaction);
    case Enemy_C_ModelOrvane:
        return fni_Action_ActionInterraction(o, i_Interaction);
    case Enemy_C_ModelOrvaneBoss:
        return fn_DroneAcceptInteraction(o, i_Interaction);
    case 0:
        Unknown(o);
        return 0;
    default:
        return 0;
    }
}

OBJ_tdst_GameObject* fno_GetLinkedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = ActiveActor(actor);
    if (!g || !o || !Scripted(o))
        return nullptr;
    // Only Enemy_C_Model0f85 keeps a link that is read here. The other models in the mask give
    // null quietly, so a null does not tell whether the link is empty or the model has none.
    switch (ModelOf(o, KnownMask({Enemy_C_Model0f85, Enemy_C_Model0399, Enemy_C_Model146e, Enemy_C_ModelCbb2,
                                  Enemy_C_ModelOrvane, Enemy_C_ModelSornMan, Enemy_C_Model2491})))
    {
    case Enemy_C_Model0f85:
        return fno_GetBoundActor(o);
    case 0:
        Unknown(o);
        return nullptr;
    default:
        return nullptr;
    }
}

int32_t fn_iGetActorHitCategory(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(actor);
    if (!g || !o)
        return 0;
    // There is no case 0: every model but these two has the hit category 0, and none is reported.
    // Inactive actors are answered too.
    switch (ModelOf(o, KnownMask({Enemy_C_ModelSornMan, Enemy_C_ModelSornBird})))
    {
    case Enemy_C_ModelSornMan:
        return fn_SornManGetHitCategory(o);
    case Enemy_C_ModelSornBird:
        return SornBirdHitCategory;
    default:
        return 0;
    }
}

int32_t fn_bDeliverHit(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, AI_tdst_Message* message)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = ActiveActor(actor);
    if (!g || !o)
        return 0;
    // These three models take the hit in their own procedure, and its result is handed back to the
    // caller. The mask needs no further names, since everything else shares the default.
    switch (ModelOf(o, KnownMask({Enemy_C_ModelSornMan, Enemy_C_ModelOrvaneBoss, Enemy_C_ModelOrvane})))
    {
    case Enemy_C_ModelSornMan:
        return fn_SornManProcessHit(o, message);
    case Enemy_C_ModelOrvaneBoss:
        return fn_DroneProcessHit(o, message);
    case Enemy_C_ModelOrvane:
        return fn_OrvaneProcessHit(o, message);
    default:
        // Any other active actor, of a known model or not, gets the hit as a plain message. The 1
        // says that it was sent, not what the actor made of it.
        AI_MSGSend(o, message);
        return 1;
    }
}

int32_t fn_iGetActorArmour(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(actor);
    if (!g || !o)
        return 0;
    // Models without a case give 0 whether the mask names them or not, as the default covers key 0
    // as well.
    switch (ModelOf(o, KnownMask({Enemy_C_ModelSornMan, Enemy_C_ModelSornBird, Enemy_C_ModelSornKomodo,
                                  Enemy_C_Model011b, Enemy_C_ModelOrvane, Enemy_C_Model116d})))
    {
    case Enemy_C_ModelSornMan: {
        int32_t armour = 0;
        fn_SornManGetArmour(o, &armour);
        return armour;
    }
    case Enemy_C_ModelSornBird:
        return fn_SornBirdGetArmour(o);
    case Enemy_C_ModelSornKomodo:
        // Read straight from the actor's variables, as a float rounded to a whole number;
        // fn_SornBirdGetArmour does the same for its own offset.
        return Combat_i_RoundedVar(o, SornKomodo_C_Armour);
    case Enemy_C_Model116d:
        // A fixed value: nothing is read from the actor.
        return ArmourAlways;
    default:
        return 0;
    }
}

void fn_SornManGetArmour(OBJ_tdst_GameObject* sornMan, int32_t* armour)
{
    // The SornMan's count is read as an integer variable, unlike the float armour of SornBird and
    // SornKomodo, so the two readers must not be swapped. A null result pointer is ignored.
    if (armour)
        *armour = GameFlow_i_ObjectVar(sornMan, SornMan_C_ArmourCount);
}

int32_t fn_SornBirdGetArmour(OBJ_tdst_GameObject* sornBird)
{
    return Combat_i_RoundedVar(sornBird, SornBird_C_Armour);
}

OBJ_tdst_GameObject* fno_GetBoundActor(OBJ_tdst_GameObject* actor)
{
    // Asks for the size of the stored 32-bit pointer, not of a native one; null comes back when
    // the actor's data ends before the field.
    const char* p = GameFlow_pc_ObjectVar(actor, BoundActor_C_Actor, sizeof(Ptr32<OBJ_tdst_GameObject>));
    if (!p)
        return nullptr;
    Ptr32<OBJ_tdst_GameObject> bound;
    std::memcpy(&bound, p, sizeof bound);
    return bound;
}
