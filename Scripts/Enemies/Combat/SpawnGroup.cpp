// The SpawnGroup: members from its spawner, woken when the hero enters a
// trigger zone, sent into the fight a few at a time and stood down when he
// leaves; each departing member goes back to the spawner.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "EnemyModels.h"
#include "ObjectVars.h"
#include "ObjectsKeys.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SpawnGroupVars.h"
#include "Spawner.h"

namespace
{
constexpr int32_t RemovalCallback = 6;
// SpawnGroup_Waiting and SpawnGroup_Engaged take turns on this one track, so the group is in one
// of them or in neither. Register starts it when it is empty.
constexpr int32_t GroupTrack = 2;
constexpr int32_t MsgActivate = 107;
constexpr int32_t MsgTrace = 110;
constexpr int32_t MsgClear = 111;
// GoFight and StandDown travel as the float of the message that Order sends; fn_iWakeMembers also
// compares against GoFight to know whether it is still filling the sent list.
constexpr float GoFight = 1.0f;
constexpr float StandDown = 3.0f;
constexpr float KnockDownLife = 10.0f;

// Both macros give an lvalue, so they can be read, assigned or bound to a reference; the optional
// last argument is the array index. SpawnGroupVar is consteval, so the name must be a compile-time
// constant.
#define GRP_INT(v, name, ...) (*SCR_pVar<int32_t>(v, SpawnGroupVar(name) __VA_OPT__(, ) __VA_ARGS__))
#define GRP_OBJ(v, name, ...) (*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SpawnGroupVar(name) __VA_OPT__(, ) __VA_ARGS__))

// The entries in use, never past the arrays.
uint32_t Capacity(char* v)
{
    const int32_t n = GRP_INT(v, "mi_Capacity");
    // The sign is tested before the cast, as a negative number would turn into a huge unsigned
    // one: -1 gives 0, 7 gives 7 and 25 gives 10.
    return n < 0 ? 0u : n > SpawnGroup_C_MaxMembers ? uint32_t(SpawnGroup_C_MaxMembers) : uint32_t(n);
}

bool IsFlyer(OBJ_tdst_GameObject* o)
{
    AI_tdst_Model* m = SCR_pst_ModelOfKey(Enemy_C_ModelSornBird);
    return o && m && AI_AIHasModel(o, m);
}

// A member's variable at the flyer's offset; null when the member's data
// ends before it.
template <class T> T* MemberVar(OBJ_tdst_GameObject* member, uint32_t offset)
{
    return reinterpret_cast<T*>(GameFlow_pc_ObjectVar(member, offset, sizeof(T)));
}

template <class T> void SetMemberVar(OBJ_tdst_GameObject* member, uint32_t offset, T value)
{
    if (T* p = MemberVar<T>(member, offset))
        *p = value;
}

// Clears the member's links (+52, +404) where they name the group.
void Unlink(OBJ_tdst_GameObject* group, OBJ_tdst_GameObject* member)
{
    SCR_tdst_ProcGuard m(member);
    if (!m)
        return;
    // A link that names another group is left alone, so turning a member away here does not detach
    // it from the group it belongs to.
    for (uint32_t offset : {uint32_t(Flyer_C_Group), uint32_t(Flyer_C_PlaceGroup)})
        if (Ptr32<OBJ_tdst_GameObject>* link = MemberVar<Ptr32<OBJ_tdst_GameObject>>(m.pst_Object, offset);
            link && AI_ActorCodeToObject(*link) == group)
            *link = nullptr;
}

// Answers 0 when the member is gone or its data is too short. That is none of the modes
// fn_iWakeMembers tests for, so such a member is treated as idle.
int32_t ModeOf(OBJ_tdst_GameObject* member)
{
    SCR_tdst_ProcGuard m(member);
    const int32_t* mode = m ? MemberVar<int32_t>(m.pst_Object, Flyer_C_Mode) : nullptr;
    return mode ? *mode : 0;
}

void Order(OBJ_tdst_GameObject* group, OBJ_tdst_GameObject* member, float value)
{
    MATH_tdst_Vector none{};
    AI_MSGSendFull(member, Spawner_C_Msg_Setup.i_Type, group, nullptr, &none, &none, value, 0.0f,
                   Spawner_C_Msg_Setup.i_Id, 0);
}

void ClearPlaces(char* v)
{
    for (uint32_t i = 0; i < SpawnGroup_C_Places; i++)
        GRP_OBJ(v, "mo_PlaceOwners", i) = nullptr;
}

// Runs for each new-member message. The anchor and the waiting state are set up before the member
// is examined; the count then serves as the index of the first free entry, which holds because
// fn_RemoveGroupMember keeps the list packed.
void Register(OBJ_tdst_GameObject* group, char* v, OBJ_tdst_GameObject* member)
{
    if (!GRP_OBJ(v, "mo_Anchor"))
        GRP_OBJ(v, "mo_Anchor") = AI_AIGetMainActor(0);
    // A message naming no flyer registers nothing but still wakes the group.
    if (!AI_AITrackGet(GroupTrack))
        AI_AITrackSet(GroupTrack, AI_pst_FunctionOfKey(SpawnGroup_C_Key_SpawnGroup_Waiting));
    if (!IsFlyer(member))
        return;
    int32_t& count = GRP_INT(v, "mi_GroupCount");
    if (count >= 0 && static_cast<uint32_t>(count) < Capacity(v))
    {
        const uint32_t at = static_cast<uint32_t>(count);
        GRP_OBJ(v, "mo_GroupMembers", at) = member;
        SCR_tdst_ProcGuard m(member);
        if (m)
        {
            SetMemberVar<int32_t>(m.pst_Object, Flyer_C_KnockDownDies, GRP_INT(v, "mb_MembersKnockDownDie"));
            SetMemberVar<Ptr32<OBJ_tdst_GameObject>>(m.pst_Object, Flyer_C_PlaceGroup, group);
            // The side belongs to the entry, not to the creature: the member stored at index 2
            // takes mi_MemberSide[2]. Later packing moves members to other entries without
            // changing the side they were given.
            SetMemberVar<int32_t>(m.pst_Object, Flyer_C_Side, GRP_INT(v, "mi_MemberSide", at));
            if (GRP_INT(v, "mb_MembersKnockDownDie"))
            {
                // Current life is set together with the maximum, so that both agree at 10.
                SetMemberVar<float>(m.pst_Object, Flyer_C_MaxLife, KnockDownLife);
                SetMemberVar<float>(m.pst_Object, Flyer_C_Life, KnockDownLife);
            }
        }
        count++;
    }
    else
        Unlink(group, member);
}
} // namespace

// Rebuilds the sent list from nothing on each call, walking the members in order. With
// mi_MaxEngaged 2 and four members of which the second is down, the first and third get 1.0 and
// fill entries 0 and 1, the fourth gets 3.0, and the answer is 2. The caller must store that
// answer in mi_SentCount.
int32_t fn_iWakeMembers(OBJ_tdst_GameObject* group)
{
    SCR_tdst_ProcGuard g(group);
    char* v = g.Vars();
    if (!v)
        return 0;
    float value = GoFight;
    int32_t k = 0;
    for (uint32_t i = 0; i < Capacity(v); i++)
    {
        // Clearing entry i inside the loop cannot wipe a member already written, because k never
        // runs ahead of i.
        GRP_OBJ(v, "mo_SentMembers", i) = nullptr;
        OBJ_tdst_GameObject* m = GRP_OBJ(v, "mo_GroupMembers", i);
        const int32_t mode = m ? ModeOf(m) : 0;
        if (!m || mode == Flyer_C_ModeDown || mode == Flyer_C_ModeDead)
            continue;
        // A member already attacking gets no second order, but it still takes up one of the
        // engaged places below.
        if (mode != Flyer_C_ModeAttacking)
            Order(group, m, value);
        if (value == GoFight)
            GRP_OBJ(v, "mo_SentMembers", static_cast<uint32_t>(k++)) = m;
        if (k >= GRP_INT(v, "mi_MaxEngaged"))
            value = StandDown;
    }
    return k;
}

// The sent list is only blanked where the member stood, while the member list is closed up. The
// lowered mi_SentCount is what makes SpawnGroup_Engaged send a replacement at a later check.
int32_t fn_RemoveGroupMember(OBJ_tdst_GameObject* group, OBJ_tdst_GameObject* member, int32_t flag)
{
    SCR_tdst_ProcGuard g(group);
    char* v = g.Vars();
    if (!v || !member)
        return 0;
    OBJ_tdst_GameObject* who = AI_ActorCodeToObject(member);
    bool held = false;
    for (uint32_t i = 0; i < Capacity(v); i++)
        if (AI_ActorCodeToObject(GRP_OBJ(v, "mo_SentMembers", i)) == who)
        {
            GRP_OBJ(v, "mo_SentMembers", i) = nullptr;
            GRP_INT(v, "mi_SentCount")--;
            held = true;
        }
    // The members stay packed and counted, so that a freed entry takes a
    // new member.
    const uint32_t n = Capacity(v);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* m = GRP_OBJ(v, "mo_GroupMembers", i);
        if (m && AI_ActorCodeToObject(m) == who)
        {
            held = true;
            continue;
        }
        // kept never passes i, so packing in place overwrites no entry still to be read. Removing
        // B from A, B, C leaves A, C, an empty third entry and a count of 2.
        if (m)
            GRP_OBJ(v, "mo_GroupMembers", kept++) = m;
    }
    for (uint32_t i = kept; i < n; i++)
        GRP_OBJ(v, "mo_GroupMembers", i) = nullptr;
    GRP_INT(v, "mi_GroupCount") = static_cast<int32_t>(kept);
    for (uint32_t i = 0; i < SpawnGroup_C_Places; i++)
        if (AI_ActorCodeToObject(GRP_OBJ(v, "mo_PlaceOwners", i)) == who)
            GRP_OBJ(v, "mo_PlaceOwners", i) = nullptr;
    if (OBJ_tdst_GameObject* spawner = GRP_OBJ(v, "mo_GroupSpawner"))
        ChildActorKilled(spawner, member);
    if (IsFlyer(who))
    {
        Unlink(group, who);
        fn_SornFlyerKnockDown(who, flag);
    }
    return held ? 1 : 0;
}

// Unlike fn_iWakeMembers this orders attacking members too. The member list stays as it is, so the
// same members can be woken when the hero returns.
void fn_StandDownMembers(OBJ_tdst_GameObject* group)
{
    SCR_tdst_ProcGuard g(group);
    char* v = g.Vars();
    if (!v)
        return;
    GRP_INT(v, "mi_SentCount") = 0;
    for (uint32_t i = 0; i < Capacity(v); i++)
    {
        GRP_OBJ(v, "mo_SentMembers", i) = nullptr;
        if (OBJ_tdst_GameObject* m = GRP_OBJ(v, "mo_GroupMembers", i))
        {
            EmptyRoutine("SpawnGroup: %p stands down", static_cast<void*>(m));
            Order(group, m, StandDown);
        }
    }
}

// Tests the position of mo_Anchor, which this code sets to the main actor. One zone containing it
// is enough, empty zone entries are skipped, and a group with no zones at all never wakes.
int32_t fn_bIsHeroInTriggerZones(OBJ_tdst_GameObject* group)
{
    SCR_tdst_ProcGuard g(group);
    char* v = g.Vars();
    if (!v || !GRP_INT(v, "mb_Active"))
        return 0;
    OBJ_tdst_GameObject* anchor = AI_ActorCodeToObject(GRP_OBJ(v, "mo_Anchor"));
    if (!anchor)
        return 0;
    MATH_tdst_Vector at{};
    AI_OBJGetPos(anchor, &at);
    for (uint32_t i = 0; i < SpawnGroup_C_Zones; i++)
        if (OBJ_tdst_GameObject* zone = GRP_OBJ(v, "mo_TriggerZones", i); zone && AI_COLBVContainsPoint(zone, &at))
            return 1;
    return 0;
}

void fn_ClearGroup(OBJ_tdst_GameObject* group)
{
    SCR_tdst_ProcGuard g(group);
    char* v = g.Vars();
    if (!v)
        return;
    GRP_INT(v, "mi_SentCount") = GRP_INT(v, "mi_GroupCount") = 0;
    for (uint32_t i = 0; i < Capacity(v); i++)
    {
        const char* lists[] = {"mo_GroupMembers", "mo_SentMembers", "mo_PlaceOwners"};
        for (const char* list : lists)
        {
            // mo_PlaceOwners has 4 entries while the other two lists have 10, so a larger index
            // must not reach it.
            if (list == lists[2] && i >= SpawnGroup_C_Places)
                continue;
            // The name varies with the loop, so it is looked up at run time; the GRP_OBJ macro
            // accepts only constants.
            Ptr32<OBJ_tdst_GameObject>& entry =
                *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(SpawnGroup_Vars, list), i);
            if (OBJ_tdst_GameObject* m = entry)
                fn_RemoveGroupMember(group, m, 0);
            entry = nullptr;
        }
    }
    // The counts are zeroed again because fn_RemoveGroupMember lowers mi_SentCount and rewrites
    // mi_GroupCount as it goes.
    GRP_INT(v, "mi_SentCount") = GRP_INT(v, "mi_GroupCount") = 0;
}

// With the spawner forgotten, fn_RemoveGroupMember and SpawnGroup_Release skip their
// ChildActorKilled call.
void fn_ClearGroupSpawner(OBJ_tdst_GameObject* group)
{
    SCR_tdst_ProcGuard g(group);
    if (g)
        GRP_OBJ(g.Vars(), "mo_GroupSpawner") = nullptr;
}

void fn_SornBirdGroupProcessMessage(OBJ_tdst_GameObject* group, int32_t* out, const AI_tdst_Message* m)
{
    *out = 0;
    SCR_tdst_ProcGuard g(group);
    char* v = g.Vars();
    if (!v || !m || m->i_Type != Spawner_C_Msg_NewMember.i_Type)
        return;
    if (!GRP_OBJ(v, "mo_Anchor"))
        GRP_OBJ(v, "mo_Anchor") = AI_AIGetMainActor(0);
    if (m->i_Id == Spawner_C_Msg_ChildGone.i_Id)
        fn_RemoveGroupMember(g.pst_Object, m->pst_Sender, 1);
    else if (m->i_Id == Spawner_C_Msg_NewMember.i_Id)
    {
        // The sender is stored before Register runs, and a later message from another spawner
        // replaces it for the whole group, earlier members included.
        GRP_OBJ(v, "mo_GroupSpawner") = m->pst_Sender.Get();
        Register(g.pst_Object, v, m->pst_Object);
        *out = 1;
    }
}

int32_t SpawnGroup_Init()
{
    // The group listens to itself, so that SpawnGroup_Release runs on its own removal callback and
    // hands the remaining members back.
    if (OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject)
        AI_AIAddListener(self, self, RemovalCallback, AI_pst_FunctionOfKey(SpawnGroup_C_Key_SpawnGroup_Release));
    return AI_C_Code_CompiledEnd;
}

int32_t SpawnGroup_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        // Works on a copy, so the handlers below do not depend on the queue's own entry.
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == Spawner_C_Msg_NewMember.i_Type)
        {
            int32_t handled = 0;
            fn_SornBirdGroupProcessMessage(self, &handled, &m);
        }
        else if (m.i_Type == MsgActivate)
            GRP_INT(v, "mb_Active") = 1;
        else if (m.i_Type == MsgTrace)
            EmptyRoutine("SpawnGroup: message 110 from %p", static_cast<void*>(m.pst_Sender.Get()));
        else if (m.i_Type == MsgClear)
        {
            fn_ClearGroup(self);
            AI_AITrackStop(GroupTrack);
        }
    }
    // Refreshed after the queue on each run, so the zone test follows the main actor if it
    // changes.
    GRP_OBJ(v, "mo_Anchor") = AI_AIGetMainActor(0);
    return AI_C_Code_CompiledEnd;
}

// Costly zone tests are held back by AI_AIEvery11Frames. When the hero is inside but no member can
// fight, the track stops instead of polling on; the next new-member message starts it again
// through Register.
int32_t SpawnGroup_Waiting()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v || !AI_AIEvery11Frames(self) || !GRP_INT(v, "mb_Active") || !fn_bIsHeroInTriggerZones(self))
        return AI_C_Code_CompiledEnd;
    GRP_INT(v, "mi_SentCount") = fn_iWakeMembers(self);
    ClearPlaces(v);
    if (GRP_INT(v, "mi_SentCount") > 0)
        return AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(SpawnGroup_C_Key_SpawnGroup_Engaged));
    return AI_AITrackCurStop();
}

int32_t SpawnGroup_Engaged()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v || !AI_AIEvery11Frames(self) || !GRP_INT(v, "mb_Active"))
        return AI_C_Code_CompiledEnd;
    // Fewer sent than allowed means a member was removed or too few were fit, so the whole
    // selection is made again. With mi_MaxEngaged 3 and one of three removed, the count is 2 and a
    // waiting member can step in.
    if (GRP_INT(v, "mi_SentCount") < GRP_INT(v, "mi_MaxEngaged"))
    {
        GRP_INT(v, "mi_SentCount") = fn_iWakeMembers(self);
        if (GRP_INT(v, "mi_SentCount") == 0)
            return AI_AITrackCurStop();
    }
    if (fn_bIsHeroInTriggerZones(self))
        return AI_C_Code_CompiledEnd;
    // The members are stood down and the places freed before the change of state, so the next
    // waking starts with no one sent and no place taken.
    fn_StandDownMembers(self);
    ClearPlaces(v);
    return AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(SpawnGroup_C_Key_SpawnGroup_Waiting));
}

// Each member is reported to the spawner before it is unlinked and dropped. Entries are emptied in
// place without packing, so the index still reaches each one.
int32_t SpawnGroup_Release()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    for (uint32_t i = 0; i < Capacity(v); i++)
    {
        OBJ_tdst_GameObject* m = GRP_OBJ(v, "mo_GroupMembers", i);
        if (!m)
            continue;
        if (OBJ_tdst_GameObject* spawner = GRP_OBJ(v, "mo_GroupSpawner"))
            ChildActorKilled(spawner, m);
        if (IsFlyer(m))
        {
            Unlink(self, m);
            fn_SornFlyerKnockDown(m, 0);
        }
        else
            EmptyRoutine("SpawnGroup: %p is no flyer", static_cast<void*>(m));
        GRP_OBJ(v, "mo_GroupMembers", i) = nullptr;
    }
    return AI_C_Code_CompiledEnd;
}
