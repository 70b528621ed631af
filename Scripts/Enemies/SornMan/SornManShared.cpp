// The SornMan's shared steps: cached references, variable access, vector
// helpers and the small services the procedures share.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AIobject.h"
#include "AItime.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "ObjectVars.h"
#include "SCRresolve.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <cmath>
#include <cstring>

namespace
{
SCR_tdst_ObjectRef g_SornManRefs[SM_C_RefCount] = {
    {Combat_C_ManagerKey},        {Actor_C_ManagerKey},       {SornMan_C_GlobalKey},
    {SornMan_C_HeroObject},       {SornMan_C_CameraManagerKey}, {SornMan_C_GameStateKey},
    {SornMan_C_RewindManagerKey}, {SornMan_C_PulseRequestKey},
};
} // namespace

// The routines share one cache: each would otherwise resolve only while it
// is the running function.
OBJ_tdst_GameObject* SM_pst_Ref(SM_tde_Ref ref)
{
    static uint32_t resolvedAt = ~0u;
    if (resolvedAt != AI_gul_WorldLoadCounter)
    {
        for (SCR_tdst_ObjectRef& r : g_SornManRefs)
            r.pst_Object = SCR_pst_ObjectOfKey(r.ul_Key);
        resolvedAt = AI_gul_WorldLoadCounter;
    }
    return g_SornManRefs[ref].pst_Object;
}

bool SM_b_HasModel(OBJ_tdst_GameObject* object, uint32_t modelKey)
{
    object = AI_ActorCodeToObject(object);
    AI_tdst_Model* model = SCR_pst_ModelOfKey(modelKey);
    return object && model && AI_AIHasModel(object, model);
}

namespace
{
// Where the whole-table mark points when no buffer holds it: never a
// buffer, not even a missing one.
char g_c_NoWholeVars;
} // namespace

char* SM_gpc_WholeVars = &g_c_NoWholeVars;

char* SM_pc_Enter()
{
    const AI_tdst_Instance* in = AI_gpst_CurrentInstance;
    char* vars = SCR_pc_Vars(AI_gpst_CurrentInstance);
    const AI_tdst_Model* model = in ? in->pst_Model.Get() : nullptr;
    const AI_tdst_Vars* layout = model ? model->pst_Vars.Get() : nullptr;
    SM_gpc_WholeVars = vars && layout && layout->ul_BufferSize >= SM_C_VarsEnd ? vars : &g_c_NoWholeVars;
    return vars;
}

char* SM_pc_Vars(OBJ_tdst_GameObject* object)
{
    return SCR_pc_Vars(AI_ActorCodeToInstance(object));
}

float SM_f_Now()
{
    return AI_TIMEGetTime();
}

float SM_f_FrameTime()
{
    return AI_TIMEGetObjectFrameTime();
}

int32_t SM_i_BaseId(char* v, int32_t id)
{
    return SM_INT("mi_AlternateActionSet") && id > 149 ? id - 150 : id;
}

int32_t SM_i_Registered(OBJ_tdst_GameObject* self, char* v, int32_t id)
{
    const int32_t count = SM_INT("mi_RegisteredCount");
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(SornMan_C_MaxRegistered); i++)
    {
        const int32_t word = SM_INT("mi_RegisteredActions", static_cast<uint32_t>(i));
        if ((word & 0xffff) == (id & 0xffff))
            return word;
    }
    SM_Report("Action was not registered as a valid action", self);
    return -1;
}

int32_t SM_i_PlayedAction(OBJ_tdst_GameObject* self, char* v)
{
    return SM_i_BaseId(v, AI_ACTGetCurrentAction(self));
}

void SM_StartWord(OBJ_tdst_GameObject* self, char* v, int32_t word, bool bit31)
{
    const int32_t behaviour = fn_StartBehavior(self, word);
    SM_INT("mi_BehaviorFlags") = static_cast<int32_t>(static_cast<uint32_t>(behaviour) & 0xff000000u);
    fn_SetCombatAction(self, (behaviour & 0xffff) | (bit31 ? static_cast<int32_t>(0x80000000u) : 0));
}

bool SM_b_HasGrid(OBJ_tdst_GameObject* self)
{
    return AI_GRIDGetGridCount(self) > 0;
}

void SM_Report(const char* text, OBJ_tdst_GameObject* about)
{
    EmptyRoutine("%s %p", text, static_cast<void*>(about));
}

// ---- small services -------------------------------------------------------

int32_t fn_iGetRegisteredAction(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, -1);
    return SM_i_Registered(self, v, id);
}

// Other models ask through an out-value, which keeps the id for an actor
// without the action (or without the registry).
void fn_iGetRegisteredAction(OBJ_tdst_GameObject* actor, int32_t* out, int32_t id)
{
    *out = id;
    const int32_t word = fn_iGetRegisteredAction(actor, id);
    if (word >= 0)
        *out = word;
}

void fn_StartActionWord(OBJ_tdst_GameObject* sornMan, int32_t word, int32_t bit31, int32_t isId)
{
    SM_ENTER(sornMan, );
    if (isId)
        word = SM_i_Registered(self, v, word);
    if (word == -1)
        return;
    SM_StartWord(self, v, word, bit31 != 0);
}

bool SM_b_CanAttack(char* v, float distance, float height, float draw)
{
    if (!SM_b_HasTarget(v) || SM_INT("mi_Suspended") || !SM_INT("mi_AttackEnabled"))
        return 0;
    if (height < SM_FLOAT("mf_AttackHeightMin") || height > SM_FLOAT("mf_AttackHeightMax"))
        return 0;
    if (SM_f_Dot(SM_VEC("mv_Sight"), SM_VEC("mv_FromTargetDir")) > 0.0f)
        return 0;
    for (uint32_t i = 0; i < SornMan_C_Attacks; i++)
    {
        if (SM_FLOAT("mf_AttackRange", i) < distance)
            continue;
        if (!fn_bIsCombatFree(SM_pst_Ref(SM_C_RefCombatManager)))
            return 0;
        return SM_FLOAT("mf_AttackChance") > draw && distance < SM_FLOAT("mf_AttackDistanceMax");
    }
    return 0;
}

int32_t fn_bCanAttack(OBJ_tdst_GameObject* sornMan, float distance, float height, float draw)
{
    SM_ENTER(sornMan, 0);
    return SM_b_CanAttack(v, distance, height, draw) ? 1 : 0;
}

int32_t fn_bCanSpecialAttack(OBJ_tdst_GameObject* sornMan, float distance, float height, float draw)
{
    SM_ENTER(sornMan, 0);
    if (!fn_bTestGlobalFlags(SM_pst_Ref(SM_C_RefGlobal), 1) || !fn_bCanAttack(self, distance, height, draw))
        return 0;
    for (uint32_t i = 0; i < SornMan_C_Attacks; i++)
        if (SM_INT("mi_AttackActions", i) != 0 && (SM_INT("mi_AttackFlags", i) & 1))
            return 1;
    return 0;
}

bool SM_b_ShouldReposition(char* v)
{
    if (SM_b_IsAwayOrTeleporting(v) || SM_INT("mi_SlotLayout") == -1 || SM_b_IsZero(SM_VEC("mv_SlotPoint")))
        return 0;
    const MATH_tdst_Vector slot = SM_st_Normalised(SM_st_Sub(SM_VEC("mv_SlotPoint"), SM_VEC("mv_TargetPos")));
    const MATH_tdst_Vector self2 = SM_st_Normalised(SM_st_Sub(SM_VEC("mv_Pos"), SM_VEC("mv_TargetPos")));
    const bool sameSide = SM_f_Dot(slot, self2) >= 0.0f;
    const bool settled =
        !SM_INT("mi_MovePointActive") && SM_FLOAT("mf_SlotAlignment") >= 0.825467f && SM_b_CanEngage(v, 1) && sameSide;
    return settled ? 0 : 1;
}

int32_t fn_bShouldReposition(OBJ_tdst_GameObject* sornMan, float, float)
{
    SM_ENTER(sornMan, 0);
    return SM_b_ShouldReposition(v) ? 1 : 0;
}

int32_t fn_bHistoryHas(OBJ_tdst_GameObject* sornMan, int32_t mask)
{
    SM_ENTER(sornMan, 0);
    return (SM_INT("mi_HitHistory") & mask) == mask;
}

int32_t fn_bIsFacedByTarget(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_INT("mi_Blocking") && !SM_INT("mb_StanceSwitching") &&
           SM_f_Dot(SM_VEC("mv_Sight"), SM_VEC("mv_TargetSight")) < 0.0f;
}

bool SM_b_IsHurtAction(char* v, int32_t id)
{
    id = SM_i_BaseId(v, id);
    return id == 23 || id == 24 || id == 27 || id == 28;
}

int32_t fn_bIsHurtAction(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, 0);
    return SM_b_IsHurtAction(v, id) ? 1 : 0;
}

bool SM_b_IsUninterruptibleAction(char* v, int32_t id)
{
    id = SM_i_BaseId(v, id);
    return id == 25 || id == 46 || id == 84 || id == 96 || id == 122;
}

int32_t fn_bIsUninterruptibleAction(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, 0);
    return SM_b_IsUninterruptibleAction(v, id) ? 1 : 0;
}

bool SM_b_IsInIdleList(char* v, int32_t id)
{
    id = SM_i_BaseId(v, id);
    if (id == 0)
        return 1;
    for (uint32_t i = 0; i < SornMan_C_IdleActions; i++)
        if (SM_INT("mi_IdleActions", i) == id)
            return 1;
    return 0;
}

int32_t fn_bIsInIdleList(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, 0);
    return SM_b_IsInIdleList(v, id) ? 1 : 0;
}

int32_t SM_b_IsAttackAction([[maybe_unused]] OBJ_tdst_GameObject* self, char* v, int32_t id)
{
    id = SM_i_BaseId(v, id);
    if (id == 0)
        return 0;
    for (uint32_t i = 0; i < SornMan_C_Attacks; i++)
        if (SM_INT("mi_AttackActions", i) == id)
            return 1;
    return 0;
}

int32_t fn_bIsAttackAction(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, 0);
    return SM_b_IsAttackAction(self, v, id);
}

int32_t SM_b_IsFrozen([[maybe_unused]] OBJ_tdst_GameObject* self, char* v)
{
    return SM_INT("mi_TimeFactorCount") > 0;
}

int32_t fn_bIsFrozen(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_b_IsFrozen(self, v);
}

int32_t fn_bIsBlockLimitReached(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_INT("mi_GuardBroken") || (SM_INT("mi_AttackKind") != 3 && SM_INT("mi_MaxBlocks") >= 1 &&
                                         SM_INT("mi_BlockCount") >= SM_INT("mi_MaxBlocks"));
}

int32_t fn_bIsLethal(OBJ_tdst_GameObject* sornMan, float damage)
{
    SM_ENTER(sornMan, 0);
    if (SM_INT("mi_CountedLife"))
        return SM_INT("mi_ArmourCount") + SM_INT("mi_StaggerHits") == 0;
    return damage == 1000.0f && !SM_INT("mi_Blocking");
}

bool SM_b_IsZoneHoldRunning(char* v)
{
    if (!SM_INT("mi_ZoneHold"))
        return 0;
    const int32_t orders = SM_INT("mi_ZoneOrders");
    float hold = 0.0f;
    static constexpr float Adds[4] = {2.0f, 5.0f, 8.0f, 11.0f};
    for (int32_t b = 0; b < 4; b++)
        if (orders & (1 << (10 + b)))
            hold += Adds[b];
    return SM_f_Now() - SM_FLOAT("mt_ZoneOrders") < hold;
}

int32_t fn_bIsZoneHoldRunning(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_b_IsZoneHoldRunning(v) ? 1 : 0;
}

int32_t SM_b_IsCellBlockedAround([[maybe_unused]] OBJ_tdst_GameObject* self, char* v)
{
    const int32_t here = SM_INT("mi_CellHere");
    const bool clear = SM_INT("mi_CellAhead") == 0 && SM_INT("mi_CellLeft") == 0 && (here & 0x38) == 0 &&
                       SM_INT("mi_CellRight") == 0 && SM_INT("mi_CellBehind") == 0;
    return clear ? 0 : 1;
}

int32_t fn_bIsCellBlockedAround(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_b_IsCellBlockedAround(self, v);
}

int32_t fn_bWasBumpedRecently(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_f_Now() - SM_FLOAT("mt_BumpedActor") < 1.0f;
}

int32_t fn_bIsAtPathPoint(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    if (SM_INT("mi_PathNode") == -1)
        return 1;
    MATH_tdst_Vector a = {0, 0, 0};
    MATH_tdst_Vector b = {0, 0, 0};
    const MATH_tdst_Vector pos = SM_VEC("mv_Pos");
    const MATH_tdst_Vector point = SM_VEC("mv_PathPoints", 0);
    if (!SM_b_HasGrid(self) || !AI_GRIDSnapToCellCenter(self, &pos, &a) || !AI_GRIDSnapToCellCenter(self, &point, &b))
        return 0;
    return a.x == b.x && a.y == b.y;
}

int32_t fn_bHoldsGuard(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    if (AI_ActorCodeToObject(SM_OBJ("mo_Target")) == AI_AIGetMainActor(1) && AI_AIGetMainActor(1))
        return 0;
    const int32_t defence = SM_INT("mi_DefenceFlags");
    if ((defence & 0x1000000) && (SM_INT("mi_TurnRatesAction") & 0xffff) == 39)
        return 1;
    if ((defence & 0x40000) || (SM_INT("mi_RulesOfEngagement") & 0x20000))
    {
        const int32_t running = SM_INT("mi_CurrentAction") & 0xffff;
        const int32_t id = SM_i_BaseId(v, running);
        const bool calm = fn_bIsInIdleList(self, running) || (id >= 19 && id <= 21);
        return calm && SM_INT("mi_Blocking");
    }
    return 0;
}

void SM_ClearHurtReaction([[maybe_unused]] OBJ_tdst_GameObject* self, char* v)
{
    SM_INT("mi_HurtKind") = 0;
    SM_INT("mi_GuardBroken") = 0;
}

void fn_ClearHurtReaction(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_ClearHurtReaction(self, v);
}

void fn_ClearInteractionMark(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_InteractionMark") = 0;
}

void fn_ExpireBlockRoll(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_FLOAT("mt_BlockRoll") -= SM_FLOAT("mf_BlockRollInterval");
}

void fn_ResetGuard(OBJ_tdst_GameObject* sornMan, float time)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_Blocking") = 0;
    SM_INT("mi_HitsTaken") = 0;
    SM_INT("mi_WallCounters") = 0;
    SM_FLOAT("mt_BlockPause") = SM_f_Now() + time;
}

void fn_SetNearHeroFactor(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* position)
{
    SM_ENTER(sornMan, );
    const MATH_tdst_Vector d = SM_st_Sub(SM_VEC("mv_Pos"), *position);
    const float f = 0.35f - SM_f_Dot(d, d) / 50.0f;
    SM_FLOAT("mf_NearHeroFactor") = f > 0.0f ? f : 0.0f;
}

void fn_UpdateArmour(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    const int32_t kind = SM_INT("mi_HurtKind");
    if (kind == 1)
    {
        SM_INT("mi_ArmourCount") = 0;
        SM_INT("mi_StaggerHits") = 0;
        return;
    }
    if (kind != 4)
        return;
    if (!SM_INT("mi_ArmourWears"))
    {
        SM_INT("mi_ArmourCount") = SM_INT("mi_ArmourStart");
        SM_INT("mi_StaggerHits") = SM_INT("mi_StaggerStart");
        return;
    }
    const float damage = SM_FLOAT("mf_Damage");
    if (SM_INT("mi_AttackKind") == 3 || damage == 1000.0f)
    {
        SM_INT("mi_ArmourCount") = 0;
        SM_INT("mi_StaggerHits") = 0;
    }
    else if (SM_INT("mi_ArmourCount") > 0)
    {
        const int32_t left = SM_INT("mi_ArmourCount") - static_cast<int32_t>(damage);
        SM_INT("mi_ArmourCount") = left > 0 ? left : 0;
    }
    else if (damage > 0.0f)
        SM_INT("mi_StaggerHits") = 0;
}

void fn_ScheduleNextDelay(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (!SM_INT("mb_StanceSwitching"))
        return;
    SM_FLOAT("mf_ActionDelay") = fn_fGetStanceSwitchDelay(self);
}

void fn_ClearReactionTargets(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    for (uint32_t i = 0; i < 3; i++)
        if (SM_OBJ("mo_Attachments", i))
            SM_INT("mb_WeaponHitFlags", i) = 0;
}

void fn_StartReactionId(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, );
    fn_StartActionWord(self, id, 0, 1);
    SM_INT("mi_StaggerHits") = 0;
    SM_INT("mi_ArmourCount") = 0;
    fn_ClearReactionTargets(self);
}

// Any model's word at offset 36 (a spawner's resume flag, a partner's copy
// reference); nothing when its buffer is shorter.
void fn_SetSharedValue(OBJ_tdst_GameObject* object, int32_t value)
{
    if (char* p = GameFlow_pc_ObjectVar(object, 36, sizeof value))
        std::memcpy(p, &value, sizeof value);
}

void fn_ReturnToFight(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mi_Dead"))
        return;
    SM_INT("mi_PresenceState") = 2;
    SM_INT("mi_StateDone") = 1;
    AI_OBJSetHidden(self, 0);
    fn_ResetEffects(self);
}

void fn_QueueOrder(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* order)
{
    SM_ENTER(sornMan, );
    // A record without a type is free: queueing one would only miscount.
    if (order->i_Type == 0)
        return;
    for (uint32_t i = 0; i < 5; i++)
    {
        AI_tdst_Message& slot = SM_MSG("mst_Orders", i);
        if (slot.i_Type == 0)
        {
            if (i >= 4)
                SM_Report("AI Error: more than four orders queued", self);
            slot = *order;
            // Counted as the store counts, or the selection never sees it.
            SM_INT("mi_OrderCount")++;
            SM_INT("mb_NewOrder") = 1;
            return;
        }
    }
    SM_Report("AI Error: order queue full", self);
}
