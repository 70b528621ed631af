// The drone manager's attack turns: the copies round the hero strike one at
// a time. The drone whose turn it is gets the order to attack; the others
// hold their places, their own waits kept from running out, and one that
// comes to its attack choice out of turn is sent back to hold. A turn ends
// when its drone's attack is over, when the drone leaves the list, or when
// it has not begun its attack in time; the next turn, after a pause, goes to
// the next waiting drone of the list.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_msg.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

#include <algorithm>

namespace
{
constexpr int32_t MaxDrones = static_cast<int32_t>(Drone_C_MaxDrones);
constexpr int32_t OrderType = 500000;
constexpr int32_t OrderId = 500000;
constexpr int32_t CloseAttack = 1;
constexpr int32_t StateDead = 64;

struct Drone
{
    OBJ_tdst_GameObject* Object = nullptr;
    char* v = nullptr;
    int32_t Behaviour() const { return OB_INT("mi_Behaviour"); }
    bool Dead() const { return OB_INT("mi_StateFlags") == StateDead; }
    // The waits of guard, strafe and hold, whose end orders an attack.
    bool Waiting() const
    {
        const int32_t b = Behaviour();
        return b == 11 || b == 12 || b == 16;
    }
};

Drone At(char* m, int32_t i)
{
    Drone d;
    d.Object = DM_OBJ("mo_Drones", static_cast<uint32_t>(i));
    d.v = d.Object ? VL_pc_Vars(d.Object) : nullptr;
    return d;
}

// The list index of the drone, -1 when it has left the list.
int32_t IndexOf(char* m, int32_t n, OBJ_tdst_GameObject* drone)
{
    for (int32_t i = 0; drone && i < n; i++)
        if (VL_b_Same(DM_OBJ("mo_Drones", static_cast<uint32_t>(i)), drone))
            return i;
    return -1;
}

void EndTurn(char* m, int32_t index, float now)
{
    DM_OBJ("mo_Attacker") = nullptr;
    DM_INT("mb_TurnStarted") = 0;
    DM_INT("mi_NextTurn") = index + 1;
    DM_FLOAT("mf_TurnTime") = now;
}

void SendBackToHold(OBJ_tdst_GameObject* drone)
{
    VL_ENTER(drone, v, );
    OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Hold, 16);
}

void Order(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone)
{
    AI_tdst_Message order{};
    order.pst_Sender = manager;
    order.i_Type = OrderType;
    order.i_Id = OrderId;
    AI_MSGSend(drone, &order);
}
} // namespace

int32_t Orvane_Combat_Manager_Coordinate()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    char* m = s.vars;
    const int32_t n = std::clamp(DM_INT("mi_DroneCount"), 0, MaxDrones);
    const float now = VL_f_Now();

    OBJ_tdst_GameObject* attacker = DM_OBJ("mo_Attacker");
    if (attacker)
    {
        const int32_t index = IndexOf(m, n, attacker);
        const Drone d = index >= 0 ? At(m, index) : Drone{};
        if (!d.v || d.Dead())
            EndTurn(m, index, now);
        else if (d.Behaviour() == CloseAttack)
            DM_INT("mb_TurnStarted") = 1;
        else if (DM_INT("mb_TurnStarted") || now - DM_FLOAT("mf_TurnTime") > DM_FLOAT("mf_TurnLimit"))
            EndTurn(m, index, now);
        attacker = DM_OBJ("mo_Attacker");
    }
    const bool pauseOver = now - DM_FLOAT("mf_TurnTime") >= DM_FLOAT("mf_TurnGap");

    for (int32_t i = 0; i < n; i++)
    {
        const Drone d = At(m, i);
        if (!d.v || d.Dead() || (attacker && VL_b_Same(d.Object, attacker)))
            continue;
        if (d.Behaviour() == CloseAttack)
        {
            // Come to its attack on its own: its turn when the turn is free.
            if (!attacker && pauseOver)
            {
                attacker = d.Object;
                DM_OBJ("mo_Attacker") = attacker;
                DM_INT("mb_TurnStarted") = 1;
                DM_FLOAT("mf_TurnTime") = now;
            }
            else
                SendBackToHold(d.Object);
        }
        else if (d.Waiting())
        {
            char* v = d.v;
            OB_FLOAT("mf_WaitStart") = now;
        }
    }

    if (attacker || !pauseOver || n == 0)
        return AI_C_Code_CompiledEnd;
    const int32_t first = std::max(DM_INT("mi_NextTurn"), 0);
    for (int32_t k = 0; k < n; k++)
    {
        const int32_t i = (first + k) % n;
        const Drone d = At(m, i);
        if (!d.v || d.Dead() || !d.Waiting())
            continue;
        DM_OBJ("mo_Attacker") = d.Object;
        DM_INT("mb_TurnStarted") = 0;
        DM_FLOAT("mf_TurnTime") = now;
        Order(s.self, d.Object);
        break;
    }
    return AI_C_Code_CompiledEnd;
}
