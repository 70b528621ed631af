// The Combat_Manager's main actors: the targets that own a formation ring,
// their per-slot counters, and freeing a slot of a ring.
#include "AIfunctions_msg.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "SCRguard.h"
#include "SCRmessages.h"

#include <cmath>

namespace
{
constexpr float TwoPi = 6.283185f;
}

// Answers -1 also when the manager's variables cannot be reached.
int32_t fn_iGetMainActorIndex(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    return g ? Combat_i_MainActorIndex(g.Vars(), actor) : -1;
}

// Adding the same actor twice is harmless to the table: the known index comes back and the ring is
// not laid out again. A new actor takes the first empty entry, which may be a gap left by
// fn_RemoveMainActor.
int32_t fn_AddMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return -1;
    char* v = g.Vars();
    const int32_t known = Combat_i_MainActorIndex(v, actor);
    if (known >= 0)
        return known;
    for (uint32_t i = 0; i < Combat_C_MainActors; i++)
    {
        if (CMB_OBJ(v, "mo_MainActor", i))
            continue;
        CMB_OBJ(v, "mo_MainActor", i) = actor;
        float& phase = CMB_FLOAT(v, "mf_LayoutPhase", i);
        // The spin counts full turns per unit of frame time, and fmod keeps the phase within one
        // turn. With phase 6.2, spin 0.5 and a frame time of 0.04 the sum is about 6.3257, which
        // wraps to about 0.0425.
        phase = std::fmod(phase + CMB_FLOAT(v, "mf_LayoutSpin", i) * TwoPi * AI_TIMEGetObjectFrameTime(), TwoPi);
        fn_ComputeFormationRing(manager, static_cast<int32_t>(i), 0, CMB_INT(v, "mi_LayoutSlotCount"),
                                CMB_FLOAT(v, "mf_RingRadius"), CMB_FLOAT(v, "mf_RingDepth"), phase);
        return static_cast<int32_t>(i);
    }
    EmptyRoutine("AI Error: No room for another main actor");
    return -1;
}

// Tells each slot holder that its main actor is gone, but does not empty the slots; that is the
// work of fn_FreeSlot.
void fn_RemoveMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    if (!actor)
    {
        EmptyRoutine("AI Error: Invalid Actor to search for");
        return;
    }
    char* v = g.Vars();
    const int32_t i = Combat_i_MainActorIndex(v, actor);
    if (i < 0)
        return;
    for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
    {
        OBJ_tdst_GameObject* holder = AI_ActorCodeToObject(CMB_OBJ(v, "mo_Attacker", Combat_ul_Slot(j, i)));
        if (!holder)
            continue;
        AI_tdst_Message m = SCR_st_Message(Combat_C_Msg_MainActorGone);
        m.pst_Object = AI_ActorCodeToObject(actor);
        AI_MSGSend(holder, &m);
    }
    // Cleared after the sends, so the actor keeps its index while they go out. The entry is
    // emptied in place, which leaves the other main actor's index and ring unchanged.
    CMB_OBJ(v, "mo_MainActor", static_cast<uint32_t>(i)) = nullptr;
}

// Raises mi_SlotMode of the first slot that the actor holds in this main actor's ring; an actor
// without a slot there changes nothing.
void fn_IncrementMainActorCounter(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                  OBJ_tdst_GameObject* mainActor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    const int32_t i = Combat_i_MainActorIndex(v, mainActor);
    OBJ_tdst_GameObject* resolved = AI_ActorCodeToObject(actor);
    if (i < 0 || !resolved)
        return;
    for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
        if (AI_ActorCodeToObject(CMB_OBJ(v, "mo_Attacker", Combat_ul_Slot(j, i))) == resolved)
        {
            CMB_INT(v, "mi_SlotMode", Combat_ul_Slot(j, i))++;
            return;
        }
}

// Resets the four per-slot values together, so the next holder starts from zero. An index out of
// range is ignored, and mi_NbAttackers is not touched.
void fn_FreeSlot(OBJ_tdst_GameObject* manager, int32_t slot, int32_t mainActor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || slot < 0 || slot >= Combat_C_SlotsPerRing || mainActor < 0 || mainActor >= Combat_C_MainActors)
        return;
    const uint32_t e = Combat_ul_Slot(slot, mainActor);
    CMB_OBJ(g.Vars(), "mo_Attacker", e) = nullptr;
    CMB_INT(g.Vars(), "mi_SlotMode", e) = 0;
    CMB_INT(g.Vars(), "mi_SlotState", e) = 0;
    CMB_FLOAT(g.Vars(), "mf_SlotValue", e) = 0.0f;
}
