// The defence help, by which a coordinating script makes a free SornMan
// start an attack that helps a comrade's defence, the small tests and
// setters the behaviours use, and the model's answers to the
// Combat_Manager's questions about a SornMan.
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIobject.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "SornManActs.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"
#include "Spawner.h"

namespace
{
// Keeps the help state in three flags that SetHelp writes together, and raises mb_Helping once
// fn_StartDefenceHelp has started an attack. fn_bMayDefend reads that flag through fn_bIsHelping,
// so an actor that uses defence help does not defend while it helps. The remaining functions work
// out answers from the actor's variables or reset a few of them. The fn_SornManGet functions at
// the end only forward, so a change to the function behind each shows under both names.
constexpr float MoveRayInterval = 1.5f;

void SetHelp(char* v, int32_t enabled, int32_t busy)
{
    SM_INT("mb_HelpEnabled") = enabled;
    SM_INT("mb_HelpBusy") = busy;
    // Each of the three setters passes through here, so changing the availability also ends a help
    // in progress.
    SM_INT("mb_Helping") = 0;
}

int32_t HeroAttackMark(char* v)
{
    OBJ_tdst_GameObject* spawner = SM_OBJ("mo_Spawner");
    return spawner ? fn_iGetHeroAttackMark(spawner) : 0;
}
} // namespace

int32_t fn_bIsHelpAvailable(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    // Enabled but busy answers 0, the same as not enabled at all.
    return SM_INT("mb_HelpEnabled") && !SM_INT("mb_HelpBusy") ? 1 : 0;
}

int32_t fn_bIsHelping(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_INT("mb_Helping") ? 1 : 0;
}

void fn_SetHelpAvailable(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SetHelp(v, 1, 0);
}

void fn_SetHelpBusy(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SetHelp(v, 1, 1);
}

void fn_ClearHelp(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SetHelp(v, 0, 0);
}

void fn_StartDefenceHelp(OBJ_tdst_GameObject* sornMan, int32_t mask)
{
    SM_ENTER(sornMan, );
    // Availability is not tested here; fn_bIsHelpAvailable answers that beforehand. An answer of
    // -1 means no attack fits the mask, and the actor's state is then left as it was.
    const int32_t word = fn_GetAttackAction(self, SM_INT("mi_BehaviorWord"), 0, mask);
    if (word == -1)
    {
        SM_Report("AI Anim Error: Actor cannot be of any help for this defense", self);
        return;
    }
    const int32_t started = fn_StartBehavior(self, word);
    // The started word is split: the top byte is kept in place as the category and the low 16 bits
    // are the action. For example 0x02000033 gives category 0x02000000 and action 0x33.
    SM_INT("mi_BehaviorCategory") = static_cast<int32_t>(static_cast<uint32_t>(started) & 0xff000000u);
    fn_SetCombatAction(self, started & 0xffff);
    fn_SetSight(self, SM_OBJ("mo_Target"), 1.0f, 0);
    // Set last, so that the early return above never leaves the actor marked as helping.
    SM_INT("mb_Helping") = 1;
}

void fn_ResetComboStep(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_ComboStep") = 0;
}

void fn_StartNoBlockTime(OBJ_tdst_GameObject* sornMan, float seconds)
{
    SM_ENTER(sornMan, );
    SM_INT("mb_BlockNow") = 0;
    SM_INT("mi_ComboStep") = 0;
    SM_INT("mi_WallCounters") = 0;
    // Holds the moment the time ends, not its length: 3 seconds asked for at time 20 store 23.
    SM_FLOAT("mf_NoBlockTime") = SM_f_Now() + seconds;
}

int32_t fn_iGetNearZoneMark(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    // SM_ENTER declares v, which this function does not otherwise use; the cast keeps the compiler
    // from warning.
    static_cast<void>(v);
    uint32_t objects[SornMan_C_CollectCapacity] = {};
    const int32_t n = AI_COLCollectObjects(self, objects, 2, 2, -1, 0, 0);
    // Bounded by the array as well as by the count, so a count above the capacity cannot read past
    // the end.
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(SornMan_C_CollectCapacity); i++)
    {
        OBJ_tdst_GameObject* o = reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(objects[i]));
        if (!o)
            continue;
        const int32_t value = AI_COLGetZoneValue(o, 2);
        // The first object with value 1 or 2 decides, in the order collected: a 1 found before a 2
        // gives 8, not 16. Other values are passed over.
        if (value == 2)
            return 16;
        if (value == 1)
            return 8;
    }
    return 0;
}

int32_t fn_bIsTargetInMoveWay(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    const MATH_tdst_Vector delta = SM_VEC("mv_TargetDelta");
    const MATH_tdst_Vector& now = SM_VEC("mv_TargetRelative");
    const MATH_tdst_Vector& before = SM_VEC("mv_PrevTargetRelative");
    const bool moved = now.x != before.x || now.y != before.y || now.z != before.z;
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    // A ray is cast only when the target has moved relative to the actor since the previous
    // position, or 1.5 seconds after the last cast. This spares a cast on each call while both
    // stand still.
    if (!SM_b_IsZero(delta) && target && (moved || SM_f_Now() - SM_FLOAT("mf_MoveRayTime") >= MoveRayInterval))
    {
        SM_FLOAT("mf_MoveRayTime") = SM_f_Now();
        // Starts half a unit above the actor's position; anything other than the target that is
        // hit first makes the answer 0.
        MATH_tdst_Vector from = SM_st_Add(SM_VEC("mv_Position"), {0, 0, 0.5f});
        MATH_tdst_Vector ray = delta;
        return AI_COLRayCastVector(self, &from, &ray, 0, 0, 0, 0) == target ? 1 : 0;
    }
    // Without a new cast, status bit 0x1000 gives the answer.
    return (SM_INT("mi_StatusFlags") & 0x1000) ? 1 : 0;
}

int32_t fn_GetDefenceFlags(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    int32_t f = SM_INT("mi_DefenceFlagsBase");
    // With the mark set, bits are only taken away; without it, or without a spawner, bit 4 is
    // added. From a base of 3, a marked actor with a teleport delay and no rules bit 2 ends at
    // 0x800, an unmarked one at 0x807.
    if (SM_OBJ("mo_Spawner") && HeroAttackMark(v))
    {
        if (SM_FLOAT("mf_TeleportDelay") > 0.0f)
            f &= ~2;
        if (!(SM_INT("mi_RulesAIFlags") & 2))
            f &= ~1;
    }
    else
        f |= 4;
    return f | 0x800;
}

MATH_tdst_Vector fn_GetHoldOffset(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, (MATH_tdst_Vector{0, 0, 0}));
    const MATH_tdst_Vector sight = SM_VEC("mv_Sight");
    const float range = SM_FLOAT("mf_HoldRange");
    const bool direct = SM_INT("mb_DirectPath") == 1;
    // The usual hold is the range along the sight, halved on a direct path: a range of 6 gives 3.
    if ((SM_INT("mi_RulesAIFlags") & 2) || !SM_OBJ("mo_Spawner") || !HeroAttackMark(v))
        return SM_st_Scale(sight, direct ? range / 2.0f : range);
    if (!direct)
        return SM_st_Scale(sight, 100.0f);
    const int32_t node = SM_INT("mi_NodeFlags");
    // Bit 0x80 is tested before 0x40 and wins when both are set; with neither, the offset is zero.
    if (node & 0x80)
        return SM_st_Scale(sight, 100.0f);
    if (node & 0x40)
        return SM_st_Scale(sight, range / 2.0f);
    return {0, 0, 0};
}

int32_t fn_bIsTargetAlive(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    OBJ_tdst_GameObject* target = SM_OBJ("mo_Target");
    return target && fn_iGetActorLifePoints(SM_pst_Ref(SM_C_RefCombatManager), target) != 0 ? 1 : 0;
}

void fn_ClearStatusBit40000(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_StatusFlags") &= ~0x40000;
}

void fn_ClearStatusBits48000(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_StatusFlags") &= ~0x48000;
}

int32_t fn_bCanApproachTarget(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    if (SM_INT("mb_Dormant"))
        return 0;
    // The layout index goes in as the slot, so only index 0 can pass.
    return fn_bCanApproach(self, SM_OBJ("mo_Target"), SM_INT("mi_LayoutIndex"));
}

int32_t fn_iGetSornManSide(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_INT("mi_AllyZone");
}

int32_t fn_iGetSornManReactionCode(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_INT("mi_Variant");
}

MATH_tdst_Vector fn_GetSornManAimPosition(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, (MATH_tdst_Vector{0, 0, 0}));
    OBJ_tdst_GameObject* bone = SM_OBJ("mo_Bone30");
    // Falls back to the actor's own position when the bone is not there.
    return bone ? SM_st_Pos(bone) : SM_VEC("mv_Position");
}

int32_t fn_iGetSornManLifePoints(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    // Guard and life are summed, so an actor with 0 life and 20 guard answers 20 while fn_bIsDead
    // already answers 1.
    return SM_INT("mi_GuardPoints") + SM_INT("mi_LifePoints");
}

int32_t fn_iGetSornManCombatFlags(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 64);
    // 64 is the answer until the spawner, the weapons and presence 2 are all in place, and also
    // when SM_ENTER fails.
    if (!SM_OBJ("mo_Spawner") || !SM_INT("mb_WeaponsOut") || !SM_INT("mb_WeaponsSpawned") || SM_INT("mi_Presence") != 2)
        return 64;
    const int32_t flags = SM_INT("mi_BehaviorBit");
    // A frozen actor with bit 256 is not turned into 2; it goes on to the class test and answers
    // 512 for class 80, else 256.
    if (flags == 256 && !SM_INT("mb_Frozen"))
        return 2;
    if (flags != 512 && SM_INT("mi_BehaviorClass") == 80)
        return 512;
    return flags;
}

// The Combat_Manager's dispatch asks by these names.
int32_t fn_SornManGetSide(OBJ_tdst_GameObject* sornMan)
{
    return fn_iGetSornManSide(sornMan);
}

int32_t fn_SornManGetStateFlags(OBJ_tdst_GameObject* sornMan)
{
    return fn_iGetSornManCombatFlags(sornMan);
}

int32_t fn_SornManGetLifePoints(OBJ_tdst_GameObject* sornMan)
{
    return fn_iGetSornManLifePoints(sornMan);
}
