// The manager's upkeep of the rings: the grid cell under a main actor, the
// attack timers that gate further attacks, slot requests and slot states.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "SCRguard.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t OffGridCost = 32;
constexpr int32_t MarkValue = 8;
constexpr int32_t KeepBit = 0x20;
constexpr uint32_t TokensPerMainActor = 4;

OBJ_tdst_GameObject* MainActorAt(char* v, int32_t i)
{
    return AI_ActorCodeToObject(CMB_OBJ(v, "mo_MainActor", static_cast<uint32_t>(i)));
}

bool Same(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

void fn_SetMainActorCell(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || mainActor < 0 || mainActor >= Combat_C_MainActors || AI_GRIDGetGridCount(manager) <= 0)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* actor = MainActorAt(v, mainActor);
    if (!actor)
        return;
    const uint32_t i = static_cast<uint32_t>(mainActor);
    MATH_tdst_Vector at{};
    AI_OBJGetPos(actor, &at);
    if (!AI_GRIDIsOnGrid(manager, &at))
    {
        CMB_INT(v, "mi_MainActorCellCost", i) = OffGridCost;
        return;
    }
    MATH_tdst_Vector centre = at;
    AI_GRIDSnapToCellCenter(manager, &at, &centre);
    const MATH_tdst_Vector previous = CMB_VEC(v, "mv_MainActorCell", i);
    const int32_t cost = AI_GRIDGetCellCost(manager, &centre);
    if (!Same(previous, centre) && !Same(previous, MATH_tdst_Vector{}) &&
        !(AI_GRIDGetCellCost(manager, &previous) & KeepBit))
        AI_GRIDSetCellValue(manager, &previous, 0);
    AI_GRIDSetCellValue(manager, &centre, MarkValue);
    CMB_VEC(v, "mv_MainActorCell", i) = centre;
    CMB_INT(v, "mi_MainActorCellCost", i) = cost;
}

void fn_RefreshAttackSlots(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        Combat_RefreshAttackSlots(g.Vars());
}

void Combat_RefreshAttackSlots(char* v)
{
    const float period = CMB_FLOAT(v, "mf_AttackTokenDuration");
    for (uint32_t i = 0; i < Combat_C_MainActors; i++)
    {
        int32_t running = 0;
        for (uint32_t k = 0; k < TokensPerMainActor; k++)
        {
            float& started = CMB_FLOAT(v, "mf_AttackTokenTimes", i + Combat_C_MainActors * k);
            if (started != 0.0f && AI_TIMEIsElapsed(started, period))
                started = 0.0f;
            running += started != 0.0f ? 1 : 0;
        }
        CMB_INT(v, "mi_MayBeAttacked", i) = running < CMB_INT(v, "mi_AttackTokenMax", i) ? 1 : 0;
    }
}

void fn_RequestSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, OBJ_tdst_GameObject* attacker,
                    int32_t)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    CMB_INT(v, "mi_SlotResultLayout") = -1;
    const int32_t i = Combat_i_MainActorIndex(v, mainActor);
    OBJ_tdst_GameObject* owner = AI_ActorCodeToObject(mainActor);
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(attacker);
    if (i < 0 || !self || CMB_FLOAT(v, "mf_LayoutRadius", static_cast<uint32_t>(i)) == 0.0f)
        return;
    MATH_tdst_Vector centre{}, at{};
    AI_OBJGetPos(owner, &centre);
    AI_OBJGetPos(self, &at);
    const float dx = at.x - centre.x, dy = at.y - centre.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    int32_t best = -1;
    float bestDot = -2.0f;
    const int32_t n = std::min(CMB_INT(v, "mi_NbAttackers", static_cast<uint32_t>(i)), Combat_C_SlotsPerRing);
    for (int32_t j = 0; j < n; j++)
    {
        OBJ_tdst_GameObject* h = AI_ActorCodeToObject(CMB_OBJ(v, "mo_Attacker", Combat_ul_Slot(j, i)));
        if (h && h != self)
            continue;
        const MATH_tdst_Vector& d = CMB_VEC(v, "mv_SlotDirection", Combat_ul_Slot(j, i));
        const float dot = len > 0.0f ? (d.x * dx + d.y * dy) / len : 0.0f;
        if (h == self || dot > bestDot)
        {
            best = j;
            bestDot = h == self ? 2.0f : dot;
        }
    }
    if (best < 0)
        return;
    const uint32_t e = Combat_ul_Slot(best, i);
    if (AI_ActorCodeToObject(CMB_OBJ(v, "mo_Attacker", e)) != self)
    {
        CMB_OBJ(v, "mo_Attacker", e) = attacker;
        CMB_FLOAT(v, "mt_SlotTime", e) = AI_TIMEGetTime();
    }
    const float distance = CMB_FLOAT(v, "mf_SlotDistance", static_cast<uint32_t>(i));
    const MATH_tdst_Vector& d = CMB_VEC(v, "mv_SlotDirection", e);
    CMB_INT(v, "mi_SlotResultLayout") = 0;
    CMB_VEC(v, "mv_SlotCentre") = centre;
    CMB_VEC(v, "mv_SlotOffset") = {d.x * distance, d.y * distance, 0.0f};
    CMB_FLOAT(v, "mf_SlotResultA") = static_cast<float>(best);
    CMB_FLOAT(v, "mf_SlotResultB") = distance;
    CMB_FLOAT(v, "mf_SlotResultC") = CMB_FLOAT(v, "mf_LayoutRadius", static_cast<uint32_t>(i));
}

void fn_SetFormationSlotState(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                              OBJ_tdst_GameObject* mainActor, int32_t state)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    const int32_t i = Combat_i_MainActorIndex(v, mainActor);
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(actor);
    if (i < 0 || !self)
        return;
    for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
        if (AI_ActorCodeToObject(CMB_OBJ(v, "mo_Attacker", Combat_ul_Slot(j, i))) == self)
        {
            CMB_INT(v, "mi_SlotState", Combat_ul_Slot(j, i)) = state;
            CMB_FLOAT(v, "mt_SlotTime", Combat_ul_Slot(j, i)) = AI_TIMEGetTime();
        }
}
