// The Actor_Manager: every fighting actor of the level under one of three
// types, packed lists, and the level's flag word kept in an owner-key
// record across reloads.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfactory.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "ActorPrivate.h"
#include "GameFlowManagers.h"
#include "HurtZone.h"
#include "OBJstruct.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
// Keeps the registry's packed actor lists and its flag word, and runs the manager's own routines.
// Prepare empties the active lists and then raises the ready flag in the game state; Start
// installs the message track, hooks the release callback and loads the saved flags. From then on
// other code adds, removes and reads actors through the fn_ functions, which work on the same
// variables. The flag word goes back to its record when a save message arrives or when Release
// runs.
constexpr int32_t PrepareOrder = 30;
constexpr int32_t ExtFlagReady = 0x4000;
constexpr int32_t RemovalCallback = 6;
constexpr int32_t MessageTrack = 0;

// The lists are flat, one run per type: type 2, entry 3 is element 2 * 50 + 3 = 103. Nothing is
// checked here, so callers must pass a type and an index already in range.
Ptr32<OBJ_tdst_GameObject>& Entry(char* v, const SCR_tdst_Var& list, int32_t type, int32_t i)
{
    return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, list, static_cast<uint32_t>(type * Actor_C_PerType + i));
}

// Gives the raw stored count for writing. Code that uses the count as a loop bound goes through
// Listed, which limits it to 0-50.
int32_t& Count(char* v, const SCR_tdst_Var& counts, int32_t type)
{
    return *SCR_pVar<int32_t>(v, counts, static_cast<uint32_t>(type));
}

// Counts come from the level data: one beyond the list is read as full.
int32_t Listed(char* v, const SCR_tdst_Var& counts, int32_t type)
{
    const int32_t n = Count(v, counts, type);
    return n < 0 ? 0 : n > Actor_C_PerType ? Actor_C_PerType : n;
}

// Index of the actor among the listed entries; -1 when absent. Both sides
// are resolved, so an actor code finds the object it stands for.
int32_t Find(char* v, const SCR_tdst_Var& list, const SCR_tdst_Var& counts, int32_t type, OBJ_tdst_GameObject* actor)
{
    OBJ_tdst_GameObject* resolved = AI_ActorCodeToObject(actor);
    const int32_t n = Listed(v, counts, type);
    // The search stops at the count, so a pointer left beyond it is not found.
    for (int32_t i = 0; i < n; i++)
        if (AI_ActorCodeToObject(Entry(v, list, type, i)) == resolved)
            return i;
    return -1;
}

// Takes entry k out of a packed list: the last entry fills the hole.
void Unlist(char* v, const SCR_tdst_Var& list, const SCR_tdst_Var& counts, int32_t type, int32_t k)
{
    // With five entries and k = 1, entry 4 is copied into entry 1, entry 4 is cleared and the
    // count becomes 4. The order of the actors is therefore not kept, and an index held from
    // before the removal may now name another actor.
    const int32_t last = Listed(v, counts, type) - 1;
    if (last > k)
    {
        Entry(v, list, type, k) = Entry(v, list, type, last);
        k = last;
    }
    // The freed entry must become null, because fn_AddActor finds its place by looking for the
    // first null entry.
    Entry(v, list, type, k) = nullptr;
    Count(v, counts, type) = last;
}

bool ValidType(int32_t type)
{
    if (type >= 0 && type < Actor_C_Types)
        return true;
    EmptyRoutine("Type Out of Bound %d", type);
    return false;
}

OBJ_tdst_GameObject* GameState()
{
    // The reference is static but refreshed on each call, so the object returned comes from the
    // current lookup and not from an earlier one.
    static SCR_tdst_ObjectRef refs[] = {{GameFlow_C_GameStateKey}};
    SCR_b_RefreshObjects(refs);
    return refs[0].pst_Object;
}

void SetRegistryReady(int32_t value)
{
    // Without a game state the value is dropped silently.
    SCR_tdst_ProcGuard g(GameState());
    if (g)
        *SCR_pVar<int32_t>(g.Vars(), SCR_Var(GameState_Vars, "mi_ActorRegistryPrepared")) = value;
}
} // namespace

void fn_AddActor(OBJ_tdst_GameObject* registry, OBJ_tdst_GameObject* actor, int32_t type)
{
    SCR_tdst_ProcGuard g(registry);
    if (!g || !ValidType(type))
        return;
    char* v = g.Vars();
    const SCR_tdst_Var& active = ActorVar("mo_ActiveActors");
    // An actor may stand once per type, in either the active or the inactive list. Other types are
    // not searched.
    if (Find(v, active, ActorVar("mi_ActiveCount"), type, actor) >= 0)
    {
        EmptyRoutine("The Actor is already in the Actor_Manager %p", static_cast<void*>(actor));
        return;
    }
    if (Find(v, ActorVar("mo_InactiveActors"), ActorVar("mi_InactiveCount"), type, actor) >= 0)
    {
        EmptyRoutine("The Actor is already in the Actor_Manager with the inactive actors %p",
                     static_cast<void*>(actor));
        return;
    }
    for (int32_t i = 0; i < Actor_C_PerType; i++)
        if (!Entry(v, active, type, i))
        {
            // The pointer is stored as given, not resolved, which is why readers pass entries
            // through AI_ActorCodeToObject. In a packed list the first null entry is at the index
            // equal to the count: with four actors listed, the new one goes to entry 4 and the
            // count becomes 5.
            Entry(v, active, type, i) = actor;
            // The count follows the packed entries, whatever the data gave.
            Count(v, ActorVar("mi_ActiveCount"), type) = Listed(v, ActorVar("mi_ActiveCount"), type) + 1;
            return;
        }
    EmptyRoutine("The {Actor_Manager} is FULL. No more actor can be added");
}

void fn_RemoveActor(OBJ_tdst_GameObject* registry, OBJ_tdst_GameObject* actor, int32_t type)
{
    SCR_tdst_ProcGuard g(registry);
    if (!g || !ValidType(type))
        return;
    char* v = g.Vars();
    const SCR_tdst_Var* lists[2][2] = {{&ActorVar("mo_ActiveActors"), &ActorVar("mi_ActiveCount")},
                                       {&ActorVar("mo_InactiveActors"), &ActorVar("mi_InactiveCount")}};
    // The active list is searched first and the removal ends at the first match. An actor in
    // neither list is ignored without a message.
    for (const auto& [list, counts] : lists)
    {
        const int32_t k = Find(v, *list, *counts, type, actor);
        if (k >= 0)
        {
            Unlist(v, *list, *counts, type, k);
            return;
        }
    }
}

int32_t fn_iGetActiveActorCount(OBJ_tdst_GameObject* registry, int32_t type)
{
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(registry));
    return v && type >= 0 && type < Actor_C_Types ? Actor_i_Listed(v, type) : 0;
}

OBJ_tdst_GameObject* fn_pst_GetActiveActor(OBJ_tdst_GameObject* registry, int32_t type, int32_t i)
{
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(registry));
    // The upper bound is the limited count and not 50, so an index just past the last listed actor
    // gives null.
    if (!v || type < 0 || type >= Actor_C_Types || i < 0 || i >= Actor_i_Listed(v, type))
        return nullptr;
    return Actor_pst_Active(v, type, i);
}

const Ptr32<OBJ_tdst_GameObject>* fn_pst_ActiveActors(OBJ_tdst_GameObject* registry, int32_t type, int32_t* count)
{
    *count = 0;
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(registry));
    if (!v || type < 0 || type >= Actor_C_Types)
        return nullptr;
    *count = Actor_i_Listed(v, type);
    // Points straight into the registry's variables, at the start of the type's run. Only the
    // first *count entries are meaningful, they are still unresolved, and a later add or remove
    // changes them under the caller.
    return SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, ActorVar("mo_ActiveActors"),
                                                static_cast<uint32_t>(type * Actor_C_PerType));
}

void fn_bTestActorManagerFlag(OBJ_tdst_GameObject* registry, int32_t* out, int32_t bit)
{
    // The result is the masked bit and not 1: bit 5 gives 32 when set, so callers should test for
    // nonzero. The bit number wraps at 32, so 33 means bit 1.
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(registry));
    *out = v ? *SCR_pVar<int32_t>(v, ActorVar("mi_Flags")) & static_cast<int32_t>(1u << (bit & 31)) : 0;
}

void fn_SetActorManagerFlag(OBJ_tdst_GameObject* registry, int32_t bit, int32_t value)
{
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(registry));
    if (!v)
        return;
    // Changes the variable alone; the record keeps its old value until fn_SaveActorManagerFlags
    // runs.
    int32_t& flags = *SCR_pVar<int32_t>(v, ActorVar("mi_Flags"));
    const int32_t mask = static_cast<int32_t>(1u << (bit & 31));
    flags = value ? flags | mask : flags & ~mask;
}

namespace
{
// The registry's record under its owner key, attached (created when
// missing); null for key -1 or when every record slot is taken.
char* FlagsRecord(SCR_tdst_ProcGuard& g)
{
    if (!g)
        return nullptr;
    const int32_t key = *SCR_pVar<int32_t>(g.Vars(), ActorVar("mk_FlagsOwnerKey"));
    if (key == -1)
        return nullptr;
    // The attach can fail, so the instance's factory data is tested afterwards before anyone reads
    // or writes the record.
    AI_FACTAttachOrCreate(g.pst_Object, static_cast<uint32_t>(key));
    return g.pst_Instance->pst_FactoryData ? g.Vars() : nullptr;
}
} // namespace

void fn_LoadActorManagerFlags(OBJ_tdst_GameObject* registry)
{
    SCR_tdst_ProcGuard g(registry);
    // A record that holds no integer yet, such as one just created, leaves mi_Flags at its present
    // value.
    if (char* v = FlagsRecord(g); v && AI_FACTTestFlags(g.pst_Object, AI_C_Factory_Integer))
        *SCR_pVar<int32_t>(v, ActorVar("mi_Flags")) = AI_FACTGetInteger(g.pst_Object);
}

void fn_SaveActorManagerFlags(OBJ_tdst_GameObject* registry)
{
    SCR_tdst_ProcGuard g(registry);
    if (char* v = FlagsRecord(g))
        AI_FACTSetInteger(g.pst_Object, *SCR_pVar<int32_t>(v, ActorVar("mi_Flags")));
}

int32_t fn_iHurtActorsInVolume(OBJ_tdst_GameObject* registry, OBJ_tdst_GameObject* volume)
{
    int32_t hit = 0;
    SCR_tdst_ProcGuard g(registry);
    if (!g || !volume)
        return hit;
    char* v = g.Vars();
    // Goes through the active actors of all three types; inactive ones are not hurt.
    for (int32_t type = 0; type < Actor_C_Types; type++)
        for (int32_t i = 0; i < Actor_i_Listed(v, type); i++)
        {
            OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(Actor_pst_Active(v, type, i));
            if (!actor)
                continue;
            MATH_tdst_Vector at{};
            AI_OBJGetPos(actor, &at);
            // The test is on the actor's position alone, so a body that merely overlaps the volume
            // does not count.
            if (!AI_COLBVContainsPoint(volume, &at))
                continue;
            AI_tdst_Message m{};
            // The message is built anew for each actor, since it takes the receiver as an
            // argument.
            fn_BuildHurtMessage(volume, &m, actor);
            AI_MSGSend(actor, &m);
            ++hit;
        }
    return hit;
}

int32_t st_Actor_Manager_Prepare()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, PrepareOrder);
    AI_OBJSetExtFlagsA(self, ExtFlagReady, 0);
    // All 150 entries are cleared, not just the counted ones, because fn_AddActor would pass over
    // a leftover pointer and leave a gap in the packed run.
    for (uint32_t i = 0; i < Actor_C_Types * Actor_C_PerType; i++)
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, ActorVar("mo_ActiveActors"), i) = nullptr;
    // The data's counts would keep entries nobody holds: the lists start
    // empty, so the counts do too.
    for (int32_t type = 0; type < Actor_C_Types; type++)
        Count(v, ActorVar("mi_ActiveCount"), type) = 0;
    if (self != SCR_pst_ObjectOfKey(Actor_C_ManagerKey))
        EmptyRoutine("st_Actor_Manager_Prepare runs on %p", static_cast<void*>(self));
    // Raised last, so the registry is not marked as prepared before its lists are empty.
    SetRegistryReady(1);
    return AI_C_Code_CompiledEnd;
}

int32_t st_Actor_Manager_Delay()
{
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    // Without the delay option the track stops here and the wait is never entered.
    if (!v || !*SCR_pVar<int32_t>(v, ActorVar("mb_UseDelay")))
        return AI_AITrackCurStop();
    *SCR_pVar<float>(v, ActorVar("mf_DelayStart")) = AI_TIMEGetTime();
    // The start time has to be stamped before this change, since the wait routine measures
    // mf_Delay from it.
    return AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(Actor_C_Key_st_Actor_Manager_Wait));
}

int32_t st_Actor_Manager_Wait()
{
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    // Keeps the track waiting until mf_Delay has passed since mf_DelayStart. Missing variables end
    // the routine instead of waiting forever.
    if (v && !AI_TIMEIsElapsed(*SCR_pVar<float>(v, ActorVar("mf_DelayStart")), *SCR_pVar<float>(v, ActorVar("mf_Delay"))))
        return AI_C_Code_Wait;
    return AI_C_Code_CompiledEnd;
}

int32_t st_Actor_Manager_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    AI_AITrackSet(MessageTrack, AI_pst_FunctionOfKey(Actor_C_Key_st_Actor_Manager_Messages));
    // The manager listens to itself, so its own callback 6 runs the release routine, which saves
    // the flags.
    AI_AIAddListener(self, self, RemovalCallback, AI_pst_FunctionOfKey(Actor_C_Key_st_Actor_Manager_Release));
    fn_LoadActorManagerFlags(self);
    return AI_C_Code_CompiledEnd;
}

int32_t st_Actor_Manager_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    // Empties the whole queue in one run. Messages other than the save request are taken out and
    // dropped, and a save request the manager sent itself is ignored.
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id && m.pst_Sender.Get() != self)
            fn_SaveActorManagerFlags(self);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_Actor_Manager_Release()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    // The ready flag is lowered before the save and even when there is no current object.
    SetRegistryReady(0);
    if (self)
        fn_SaveActorManagerFlags(self);
    return AI_C_Code_CompiledEnd;
}
