// The manager's upkeep of the rings: the grid cell under a main actor, the
// attack timers that gate further attacks and slot states.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "SCRguard.h"


namespace
{
// Equal to KeepBit, so a main actor who left the grid carries a cost saying there is no cell to
// give back when he steps onto it again.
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

// Two values per main actor last from call to call: the cell marked and its cost, with a zero
// vector for no cell. A move on the grid gives the old cell back as 0 and then marks the new one;
// a cell whose cost has KeepBit is left unwritten both times.
void fn_MarkMainActorCell(OBJ_tdst_GameObject* manager, int32_t mainActor, int32_t)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || mainActor < 0 || mainActor >= Combat_C_MainActors)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* actor = MainActorAt(v, mainActor);
    if (!actor || !Combat_b_Active(actor))
        return;
    const uint32_t i = static_cast<uint32_t>(mainActor);
    int32_t& cost = CMB_INT(v, "mi_MainCellCost", i);
    MATH_tdst_Vector& marked = CMB_VEC(v, "mv_MainCell", i);
    const MATH_tdst_Vector none{};
    // With no grid there is nothing to write to, so the mark is only forgotten.
    if (AI_GRIDGetGridCount(manager) <= 0)
    {
        if (!Same(marked, none))
        {
            cost = OffGridCost;
            marked = none;
        }
        return;
    }
    MATH_tdst_Vector at{};
    AI_OBJGetPos(actor, &at);
    if (!AI_GRIDIsOnGrid(manager, &at))
    {
        if (!Same(marked, none))
        {
            if (!(cost & KeepBit))
                AI_GRIDSetCellValue(manager, &marked, 0);
            cost = OffGridCost;
            marked = none;
        }
        return;
    }
    // The cost kept is the one found on arrival (the mark hides it later),
    // so a wall cell is never written, neither marked nor given back.
    const int32_t old = cost;
    MATH_tdst_Vector centre = at;
    AI_GRIDSnapToCellCenter(manager, &at, &centre);
    // Read ahead of the same-cell test, so the cost is refreshed even while the actor stands
    // still. The copy in old still tells whether the cell being left was written.
    cost = AI_GRIDGetCellCost(manager, &centre);
    if (Same(centre, marked))
        return;
    // Nothing was marked before the first mark: the cell at the origin is
    // nobody's to give back.
    if (!(old & KeepBit) && !Same(marked, none))
        AI_GRIDSetCellValue(manager, &marked, 0);
    if (!(cost & KeepBit))
        AI_GRIDSetCellValue(manager, &centre, MarkValue);
    marked = centre;
}

void fn_RefreshAttackSlots(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        Combat_RefreshAttackSlots(g.Vars());
}

// A timer of 0 is free; one past the token duration is set back to 0 and no longer counts. With a
// maximum of 2, one running timer leaves the flag at 1 and two turn it to 0. The flag's alias is
// mb_AttackTokenOpen, which Combat_UpdateAttackTokens writes again right after this in a fight
// frame.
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
    // Runs on past a match, so each slot the actor holds gets the state. The new time stamp also
    // renews the claim, as ExpireSlots measures a slot's age from mt_SlotTime.
    for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
        if (AI_ActorCodeToObject(CMB_OBJ(v, "mo_Attacker", Combat_ul_Slot(j, i))) == self)
        {
            CMB_INT(v, "mi_SlotState", Combat_ul_Slot(j, i)) = state;
            CMB_FLOAT(v, "mt_SlotTime", Combat_ul_Slot(j, i)) = AI_TIMEGetTime();
        }
}
