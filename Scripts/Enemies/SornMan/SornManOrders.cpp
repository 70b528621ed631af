// The SornMan's combat orders: up to five stored, the best taken as pending
// then current, its state started on tracks 2 and 4; the walk along the
// waypoint network; the allies standing in one of its zones.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_net.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <algorithm>

namespace
{
// Number of slots in mst_Orders. A slot is free when its i_Type is 0, so clearing the type is
// enough to release it. mi_OrderCount is kept apart from the slots, so code that fills or frees
// one must change the count as well.
constexpr uint32_t StoredOrders = SornMan_C_StoredOrders;
// The combat navigation on track 2.
constexpr uint32_t CombatMoveKey = 0x320007cf;

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

// The order state of an id, on track 2 and on track 4; null for another id.
AI_tdst_Function* OrderState(int32_t id)
{
    // The id is also the order's rank: fn_SelectOrder prefers the higher number, so an engage
    // order (3) wins over an approach (2), and an approach over a walk (1).
    switch (id)
    {
    case 1:
        return AI_pst_FunctionOfKey(SornMan_C_Key_st_SornMan_OrderGoToNode);
    case 2:
        return AI_pst_FunctionOfKey(SornMan_C_Key_st_SornMan_OrderApproach);
    case 3:
        return AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_Engage);
    default:
        return nullptr;
    }
}

bool ScriptedPathActive()
{
    return fn_bIsScriptedPathActive(SM_pst_Ref(SM_C_RefGlobal)) != 0;
}

// Sets a force along z alone. Height grows with z here, so a negative value pulls the actor down.
void SetForce(OBJ_tdst_GameObject* self, float z)
{
    MATH_tdst_Vector force = {0, 0, z};
    AI_DYNSetForce(self, &force);
}
} // namespace

// Overwrites a waiting order of the same type in its slot, so that repeated orders do not fill the
// store. The first slot of that type decides: with ids 3 and 1 stored, the 3 is replaced; with 1
// and 3 stored, the search ends at the 1 and returns 0. The new order's own id is not compared. On
// 1 the caller must not touch mi_OrderCount, since no slot was added.
int32_t fn_bReplaceStoredOrder(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* order)
{
    SM_ENTER(sornMan, 0);
    if (SM_INT("mi_OrderCount") == 0)
        return 0;
    for (uint32_t i = 0; i < StoredOrders; i++)
    {
        AI_tdst_Message& stored = SM_MSG("mst_Orders", i);
        if (stored.i_Type != order->i_Type)
            continue;
        // A move order is never overwritten, and stops the search.
        if (stored.i_Id == 1)
            return 0;
        if (stored.i_Id >= 2 && stored.i_Id <= 5)
        {
            stored = *order;
            return 1;
        }
    }
    return 0;
}

void fn_StoreOrder(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* order)
{
    SM_ENTER(sornMan, );
    if (order->i_Type != SornMan_C_OrderType)
        SM_Report("Invalid use of the Combat Order message", self);
    // A full store is reported but does not end the call, because a replacement needs no free
    // slot. If none can be replaced either, the loop below finds no empty slot and the order is
    // dropped.
    if (SM_INT("mi_OrderCount") >= static_cast<int32_t>(StoredOrders))
        SM_Report("No more place for message", self);
    if (fn_bReplaceStoredOrder(self, order))
        return;
    for (uint32_t i = 0; i < StoredOrders; i++)
    {
        AI_tdst_Message& stored = SM_MSG("mst_Orders", i);
        if (stored.i_Type != 0)
            continue;
        stored = *order;
        SM_INT("mi_OrderCount")++;
        // Raised only when a free slot is filled; an order that replaced a stored one has returned
        // before this.
        SM_INT("mb_NewOrder") = 1;
        return;
    }
}

// The order that hands the actor back: the first kind its set-up allows of
// the walk to its zone's node, the order on its target and the attack on
// the nearest actor, built as its zone orders are. Nothing allowed gives
// the cleared message. The hand-back's flag asks for nothing more.
AI_tdst_Message fn_MakeIdleOrder(OBJ_tdst_GameObject* sornMan, int32_t)
{
    SM_ENTER(sornMan, AI_tdst_Message{});
    const int32_t kind = SM_INT("mi_AllowOrder1") ? 1 : SM_INT("mi_AllowOrder2") ? 2 : 3;
    return fn_MakeZoneOrder(self, kind);
}

// Moves one stored order out of the store. An order of the same id as the running one updates
// mst_CurrentOrder directly; another goes to mst_PendingOrder, where fn_TakeOrder picks it up.
// With force 1 the store is ignored and the idle order becomes pending. An empty store does the
// same, but only while there is no current order.
void fn_SelectOrder(OBJ_tdst_GameObject* sornMan, int32_t force, int32_t floorFromPending)
{
    SM_ENTER(sornMan, );
    AI_tdst_Message& current = SM_MSG("mst_CurrentOrder");
    AI_tdst_Message& pending = SM_MSG("mst_PendingOrder");
    if (SM_INT("mi_OrderCount") == 0 || force == 1)
    {
        if (current.i_Type == 0 || force == 1)
            pending = fn_MakeIdleOrder(self, 0);
        return;
    }
    // Lowest id that may be taken. With floorFromPending set it is the pending order's id, else
    // the current one's, else 0. While an approach (2) runs, a stored walk (1) is then passed over
    // and stays in its slot.
    int32_t floor = 0;
    if (floorFromPending)
        floor = pending.i_Type != 0 ? pending.i_Id : current.i_Type != 0 ? current.i_Id : 0;
    AI_tdst_Message* best = nullptr;
    // The floor rises with each candidate, so the highest id wins, and on a tie the later slot.
    // Stored ids 2, 3, 3 with floor 0 raise it to 2, then 3, and the third slot is taken.
    for (uint32_t i = 0; i < StoredOrders; i++)
    {
        AI_tdst_Message& stored = SM_MSG("mst_Orders", i);
        if (stored.i_Type == 0)
            continue;
        // f_ValueA is read as the order's time stamp. An order more than 10 behind the present
        // time is released here, so the scan may empty the store and end with no best order.
        if (SM_INT("mb_OrdersExpire") == 1 && SM_f_Now() - stored.f_ValueA > 10.0f)
        {
            stored.i_Type = 0;
            SM_INT("mi_OrderCount")--;
            continue;
        }
        if (stored.i_Id >= floor)
        {
            floor = stored.i_Id;
            best = &stored;
        }
    }
    if (!best)
        return;
    // The same kind of order is already running, so its data is swapped without going through
    // pending and without restarting its state. The old order is saved first, because the
    // comparison below needs its object to tell whether the target changed.
    if (current.i_Type != 0 && best->i_Id == current.i_Id)
    {
        SM_MSG("mst_PreviousOrder") = current;
        current = *best;
        if (current.pst_Object.Get() != SM_MSG("mst_PreviousOrder").pst_Object.Get())
        {
            fn_UpdateTargetData(self, current.pst_Object);
            fn_PlaceAtNode(self, SM_OBJ("mo_CurrentNode"));
        }
    }
    else
        pending = *best;
    // best points into the store, so the slot may be released only after the order has been copied
    // out of it.
    best->i_Type = 0;
    SM_INT("mi_OrderCount")--;
}

// Makes the pending order the current one and starts its state on track 4. mb_OrderChanged is
// cleared at each call and ends as 1 only when this call switched orders, so it must be read
// before the next call.
void fn_TakeOrder(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mb_OrderChanged") = 0;
    AI_tdst_Message& current = SM_MSG("mst_CurrentOrder");
    AI_tdst_Message& pending = SM_MSG("mst_PendingOrder");
    if (current.i_Type != 0 && pending.i_Type == 0)
        return;
    const int32_t id = pending.i_Id;
    // Only ids that OrderState knows may pass; when this returns, current and previous orders are
    // untouched.
    if (id < 1 || id > 3 || pending.i_Type == 0)
        return;
    SM_MSG("mst_PreviousOrder") = current;
    current = pending;
    SM_INT("mb_OrderChanged") = 1;
    // A walk order brings its node in pst_Sender and needs no target; its state clears
    // mo_OrderTarget itself. For the other ids a null object is reported but still stored, and
    // st_SornMan_OrderApproach falls back to the walk when it finds no target at all.
    if (id != 1)
    {
        SM_OBJ("mo_OrderTarget") = current.pst_Object;
        if (!current.pst_Object)
            SM_Report("AI Error: Order without a target", self);
    }
    fn_ApplyTransition(self, &current);
    pending.i_Type = 0;
}

// The track calls name no actor, so they must run inside the scope that the guard opens for this
// one. An unknown id returns before either track is touched, leaving the running states as they
// were.
void fn_ApplyTransition(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* order)
{
    SCR_tdst_ProcGuard guard(sornMan);
    if (!guard)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    if (order->i_Type != SornMan_C_OrderType)
        SM_Report("Invalid Message", self);
    AI_tdst_Function* state = OrderState(order->i_Id);
    if (!state)
    {
        SM_Report("AI Error: Unknown Transition Behavior to used", self);
        return;
    }
    AI_AITrackSet(4, state);
    // The movement of the former order ends here. The walk and approach states put their own
    // movement on track 2 once their first steps are through.
    AI_AITrackStop(2);
}

// Unlike fn_ApplyTransition this puts the order's state on track 2 and leaves track 4 alone.
// Without a current order, or with an id that has no state, track 2 keeps what it runs.
void fn_StartOrderState(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    const AI_tdst_Message& current = SM_MSG("mst_CurrentOrder");
    if (AI_tdst_Function* state = current.i_Type != 0 ? OrderState(current.i_Id) : nullptr)
        AI_AITrackSet(2, state);
}

int32_t fn_bHasCurrentOrder(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_MSG("mst_CurrentOrder").i_Type != 0;
}

// The parameter looks unused, but SM_MSG reads the actor's variables through a v in scope, so it
// must keep that name.
bool SM_b_HasPendingOrder(char* v)
{
    return SM_MSG("mst_PendingOrder").i_Type != 0;
}

int32_t fn_bHasPendingOrder(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_b_HasPendingOrder(v) ? 1 : 0;
}

int32_t fn_bIsOrderPending(OBJ_tdst_GameObject* sornMan)
{
    return fn_bHasPendingOrder(sornMan);
}

// Starts no movement itself: it reads the flags of the network link between the two nodes and
// keeps them for the walk that follows. The early returns leave mi_NodeFlags and mb_DirectPath at
// their former values.
void fn_GoToNode(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to)
{
    SM_ENTER(sornMan, );
    if (!to)
    {
        SM_Report("AI Error: Cannout use an Empty Node", self);
        return;
    }
    OBJ_tdst_GameObject* toObject = AI_ActorCodeToObject(to);
    WOR_tdst_Network* network = toObject ? AI_NETGetObjectNetwork(toObject) : nullptr;
    if ((SM_INT("mi_RulesAIFlags") & 0x800000) || from == to || !network)
        return;
    OBJ_tdst_GameObject* first = AI_NETGetFirstNode(network);
    // With no node to come from, the link that leaves the destination is read instead. For a
    // destination B followed by C, the flags are those of B to C.
    if (!AI_ActorCodeToObject(from))
    {
        OBJ_tdst_GameObject* next = fn_NextNetworkNode(first, toObject);
        if (!next)
        {
            SM_Report("AI Error: Bad Node. Need a Valid Net Node", self);
            return;
        }
        from = toObject;
        toObject = next;
    }
    SM_FLOAT("mf_NodeTime") = SM_f_Now();
    const int32_t flags = fn_iGetNetworkLinkFlags(first, AI_ActorCodeToObject(from), toObject);
    SM_INT("mi_NodeFlags") = flags;
    // Bit 0 makes fn_ComputePath skip the grid search and head straight for the destination. Flags
    // of 5 give a direct path, and since bit 2 is set too, no report below.
    SM_INT("mb_DirectPath") = flags & 1;
    if (!(flags & 4))
    {
        if (flags & 2)
            SM_Report("AI DEVELOPMENT ERROR: Presentation Wait - In Construction. Talk to an engeneer", self);
        else if (flags & 16)
            SM_Report("AI DEVELOPMENT ERROR: Presentation Wait Fight - In Construction. Talk to an engeneer", self);
    }
}

// Rebuilds the ally list from the objects in the actor's zone. Only mo_Allies is cleared;
// mb_AllySeen and mf_AllyTimes keep old values past the new count, so readers must stop at
// mi_AllyCount.
void SM_CollectAllies(OBJ_tdst_GameObject* self, char* v)
{
    SM_INT("mi_AllyOverlap") = 0;
    // Every entry is cleared, not only the first ones, so that no ally of an
    // earlier frame stays listed.
    if (Ptr32<OBJ_tdst_GameObject>* allies =
            SM_pRun<Ptr32<OBJ_tdst_GameObject>>(v, SornMan_Var("mo_Allies"), SornMan_C_Allies))
        std::fill_n(allies, SornMan_C_Allies, nullptr);
    else
        for (uint32_t i = 0; i < SornMan_C_Allies; i++)
            SM_OBJ("mo_Allies", i) = nullptr;
    // The collection may list up to 255 objects: only the first 20 are kept.
    uint32_t found[255] = {};
    const int32_t zone = SM_INT("mi_AllyZone") == 1 ? 2 : 1;
    int32_t count = AI_COLCollectObjectsInZone(self, found, zone, 0, 0, 0);
    if (count >= static_cast<int32_t>(SornMan_C_Allies))
    {
        SM_Report("Communication Stack is too small for the current number of allied", self);
        count = static_cast<int32_t>(SornMan_C_Allies);
    }
    // A negative answer must become 0, since the loop bound is cast to unsigned and would
    // otherwise be huge.
    if (count < 0)
        count = 0;
    SM_INT("mi_AllyCount") = count;
    const MATH_tdst_Vector pos = SM_VEC("mv_Position");
    bool overlap = false;
    for (uint32_t i = 0; i < static_cast<uint32_t>(count); i++)
    {
        OBJ_tdst_GameObject* ally = host::FromAddr32<OBJ_tdst_GameObject>(found[i]);
        SM_OBJ("mo_Allies", i) = ally;
        SM_INT("mb_AllySeen", i) = 1;
        SM_FLOAT("mf_AllyTimes", i) = SM_f_Now();
        // Overlap means exactly the same coordinates in x, y and z; an ally a hair's breadth away
        // does not count.
        const MATH_tdst_Vector at = SM_st_Pos(ally);
        overlap = overlap || (at.x == pos.x && at.y == pos.y && at.z == pos.z);
    }
    SM_INT("mi_AllyOverlap") = overlap ? 1 : 0;
}

void fn_CollectAllies(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_CollectAllies(self, v);
}

void fn_UpdateTargetData(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* target)
{
    // The target and sight refresh the choice built as fn_SetTarget.
    fn_SetTarget(sornMan, target);
}

// ---- order states on track 4 --------------------------------------------

namespace
{
// The shared first steps of the order states; false when the state waits
// this frame.
bool OrderStatePrelude(OBJ_tdst_GameObject* self, char* v)
{
    // Shown and made present again (fn_ShowActor) as the hurt procedure does.
    const int32_t played = SM_i_PlayedAction(self, v);
    // An actor whose presence is not 2 is brought back before its order can start, except during
    // actions 94 and 98. 94 is the behaviour that the teleport request asks for, so a teleport
    // under way is not cut short.
    if (played != 94 && played != 98 && SM_INT("mi_Presence") != 2)
        fn_ReturnToFight(self);
    const int32_t action = AI_ACTGetCurrentAction(self);
    // During actions 4 and 5 a finished state is enough to go on. In other actions the actor must
    // also be present and off a scripted path, though a behaviour marked SornMan_C_RunsToEnd may
    // pass by its animation ending instead of mb_StateDone.
    if (fn_bIsAction(self, action, 5) || fn_bIsAction(self, action, 4))
    {
        if (!SM_INT("mb_StateDone"))
            return false;
    }
    else
    {
        if (SM_INT("mi_Presence") != 2 || ScriptedPathActive())
            return false;
        const bool ranOut = (SM_INT("mi_BehaviorCategory") & SornMan_C_RunsToEnd) && AI_ANIIsMainPlayerDone(self);
        if (!ranOut && !SM_INT("mb_StateDone"))
            return false;
    }
    if (!fn_bIsCombatFree(Manager()))
    {
        // While combat is not free the order waits on track 4. A new wait action is asked for only
        // once the last animation has ended, so that it is not restarted at each update.
        if (AI_ANIIsMainPlayerDone(self))
            fn_RequestBehavior(self, fn_iChooseWaitAction(self), 1, 1);
        return false;
    }
    if (!SM_INT("mb_WeaponsSpawned"))
    {
        fn_CreateWeapons(self);
        SM_INT("mb_WeaponsSpawned") = 1;
    }
    fn_CheckHeroPowerFreeze(self);
    return true;
}

void ReadyToMove(OBJ_tdst_GameObject* self, char* v)
{
    AI_COLActivateZones(self, 4, 0);
    SetForce(self, -25.0f);
    SM_INT("mb_SideStepping") = 0;
}

// Heads for the place at mo_CurrentNode, so callers must have set the node, and mb_DirectPath for
// its link, beforehand.
void WalkToCurrentNode(OBJ_tdst_GameObject* self, char* v)
{
    const MATH_tdst_Vector place = fn_PlaceAtNode(self, SM_OBJ("mo_CurrentNode"));
    fn_ComputePath(self, &place);
}
} // namespace

int32_t st_SornMan_OrderGoToNode()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (!OrderStatePrelude(self, v))
        return AI_C_Code_CompiledEnd;
    const AI_tdst_Message& order = SM_MSG("mst_CurrentOrder");
    if (order.i_Type != 0)
    {
        ReadyToMove(self, v);
        // Must come before mo_CurrentNode is overwritten: the old node and the new one are the two
        // ends of the link whose flags are read.
        fn_GoToNode(self, SM_OBJ("mo_CurrentNode"), order.pst_Sender);
        SM_OBJ("mo_CurrentNode") = order.pst_Sender;
        if (!order.pst_Sender)
            SM_Report("AI Error: Order without a node", self);
        SM_VEC("mv_Destination") = order.st_VectorA;
        if (SM_b_IsZero(order.st_VectorA))
            SM_Report("AI Error: Order without a destination", self);
        const MATH_tdst_Vector destination = SM_VEC("mv_Destination");
        fn_SetLookPoint(self, &destination);
        if (SM_INT("mb_StateDone") == 1)
            SM_INT("mi_BehaviorCategory") = 0;
        SM_INT("mi_MoveFlags") &= ~1;
        AI_AITrackSet(2, AI_pst_FunctionOfKey(CombatMoveKey));
        SM_INT("mb_NoTeleportChance") = 0;
        // The slot state is set while mo_Target still names the target, before the null target is
        // passed on below.
        if (SM_b_HasTarget(v))
            fn_SetFormationSlotState(Manager(), SM_OBJ("mo_Self"), SM_OBJ("mo_Target"), 0);
        SM_OBJ("mo_OrderTarget") = nullptr;
        fn_UpdateTargetData(self, nullptr);
        SM_INT("mb_PathRequested") = 0;
        SM_INT("mb_StateDone") = 1;
        WalkToCurrentNode(self, v);
        fn_ResetStanceSwitchDelay(self);
    }
    // Reached without a current order too, so the state does not stay on track 4 with nothing to
    // do.
    AI_AITrackStop(4);
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornMan_OrderApproach()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (!OrderStatePrelude(self, v))
        return AI_C_Code_CompiledEnd;
    SM_INT("mi_MoveFlags") &= ~1;
    ReadyToMove(self, v);
    fn_ResetStanceSwitchDelay(self);
    fn_CancelTeleportRequest(self);
    OBJ_tdst_GameObject* orderTarget = SM_OBJ("mo_OrderTarget");
    // Taken before fn_UpdateTargetData can change the target; the tests below need to know whether
    // there was one on entry.
    const bool hadTarget = SM_b_HasTarget(v);
    if (!hadTarget && !orderTarget)
    {
        AI_AITrackSet(4, AI_pst_FunctionOfKey(SornMan_C_Key_st_SornMan_OrderGoToNode));
        return AI_C_Code_CompiledEnd;
    }
    // The layout place belonged to the former target. A zero position and index -1 mark it as not
    // chosen.
    if (hadTarget && SM_OBJ("mo_Target").Get() != orderTarget)
    {
        SM_VEC("mv_LayoutPos") = {0, 0, 0};
        SM_INT("mi_LayoutIndex") = -1;
    }
    if (orderTarget)
        fn_UpdateTargetData(self, orderTarget);
    // Restarts the velocity samples from the target's present speed, or from zero without a
    // target, so that movement of the former target does not enter the prediction.
    MATH_tdst_Vector speed = {0, 0, 0};
    if (OBJ_tdst_GameObject* target = SM_pst_Target(v))
        AI_DYNGetSpeed(target, &speed);
    fn_ResetTargetVelocitySamples(self, &speed);
    if (SM_b_HasTarget(v))
        fn_SetFormationSlotState(Manager(), SM_OBJ("mo_Self"), SM_OBJ("mo_Target"), 0);
    WalkToCurrentNode(self, v);
    // fn_ComputePath returns before following when the path is direct, so the first step is taken
    // here.
    fn_FollowPath(self);
    if (hadTarget || !(SM_INT("mi_BehaviorCategory") & SornMan_C_Interruptible))
        SM_INT("mb_StateDone") = 1;
    AI_AITrackSet(2, AI_pst_FunctionOfKey(SornMan_C_Key_st_SornMan_Approach));
    AI_AITrackStop(4);
    return AI_C_Code_CompiledEnd;
}

// ---- the order chain as the fight procedures call it ---------------------

// The combat manager passes the order on to the actor's message box, where
// the message track stores and selects it. A message without a type is no
// order: sent, it would take a queue record it cannot fill.
void fn_SubmitOrder(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, const AI_tdst_Message* order)
{
    if (!order || order->i_Type == 0)
    {
        SM_Report("AI Error: empty order not submitted", AI_ActorCodeToObject(actor));
        return;
    }
    fn_GiveOrder(manager, actor, order);
}

int32_t fn_bHasOrder(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    // Counts orders still waiting, pending or stored. The one being carried out is not included;
    // fn_bHasCurrentOrder answers for that.
    return SM_MSG("mst_PendingOrder").i_Type != 0 || SM_INT("mi_OrderCount") > 0;
}

void fn_SetOrderState(OBJ_tdst_GameObject* sornMan, int32_t force, int32_t floorFromPending)
{
    fn_SelectOrder(sornMan, force, floorFromPending);
}

void fn_ApplyOrder(OBJ_tdst_GameObject* sornMan)
{
    fn_TakeOrder(sornMan);
}

// The zone's orders are the flags of the network link that leads from the
// old zone to the new one; no link (or no old zone) gives none, and so no
// hold.
void fn_ReadZoneOrders(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* oldZone, OBJ_tdst_GameObject* newZone)
{
    SM_ENTER(sornMan, );
    OBJ_tdst_GameObject* from = AI_ActorCodeToObject(oldZone);
    OBJ_tdst_GameObject* to = AI_ActorCodeToObject(newZone);
    int32_t flags = 0;
    if (from && to && from != to)
        if (WOR_tdst_Network* network = AI_NETGetObjectNetwork(to))
            flags = fn_iGetNetworkLinkFlags(AI_NETGetFirstNode(network), from, to);
    SM_INT("mi_ZoneOrders") = flags;
    // Bit 0 is the same link flag that fn_GoToNode keeps as mb_DirectPath.
    SM_INT("mi_ZoneHold") = flags & 1;
    SM_FLOAT("mt_ZoneOrders") = SM_f_Now();
}

// Entering the fight draws the hand weapons; those already out stay.
void fn_EnterFight(OBJ_tdst_GameObject* sornMan)
{
    fn_CreateWeapons(sornMan);
}
