// The sample's boss room has the villain make his two copies at run time,
// as a level would: its summoner, which is his summoning point, steps to
// each copy's place and orders him (type 2, id 1) to make a copy there
// (parameter 4) and to wake it (parameter 5); the next copy only once the
// link that wakes the last is over. A mark stands where the drone of its
// index in the drone manager's list stands, at its rest place while there
// is none: a run follows the list by it.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

namespace
{
constexpr int32_t MakeCopy = 4;
constexpr int32_t WakeCopy = 5;

void Order(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* villain, int32_t param)
{
    AI_tdst_Message m{};
    m.pst_Sender = self;
    m.i_Type = 2;
    m.i_Id = 1;
    m.i_Param = param;
    AI_MSGSend(villain, &m);
}
} // namespace

int32_t BossRoom_SummonCopies()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    char* v = s.vars;
    int32_t& orders = VL_Ref<int32_t>(v, SCR_Var(BossRoomSummon_Vars, "mi_Orders"));
    float& next = VL_Ref<float>(v, SCR_Var(BossRoomSummon_Vars, "mf_Next"));
    OBJ_tdst_GameObject* villain = VL_Ref<VL_Obj>(v, SCR_Var(BossRoomSummon_Vars, "mo_Villain"));
    const float now = VL_f_Now();
    if (orders >= 2 * BossRoomSummon_C_Copies || !villain)
    {
        AI_AITrackCurStop();
        return AI_C_Code_CompiledEnd;
    }
    if (next <= 0.0f)
        next = now + BossRoomSummon_C_FirstDelay;
    if (now < next)
        return AI_C_Code_CompiledEnd;
    // A message box is read last in first out: the wake goes out frames
    // after the make, or it would wake the copy made before.
    if (orders % 2 == 0)
    {
        MATH_tdst_Vector at =
            VL_Ref<MATH_tdst_Vector>(v, SCR_Var(BossRoomSummon_Vars, "mv_Points"), static_cast<uint32_t>(orders / 2));
        AI_OBJSetPos(s.self, &at);
        Order(s.self, villain, MakeCopy);
        next = now + BossRoomSummon_C_WakeDelay;
    }
    else
    {
        Order(s.self, villain, WakeCopy);
        next = now + BossRoomSummon_C_Gap;
    }
    orders++;
    return AI_C_Code_CompiledEnd;
}

int32_t BossRoom_MarkDrone()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    char* v = s.vars;
    OBJ_tdst_GameObject* manager = VL_Ref<VL_Obj>(v, SCR_Var(BossRoomMark_Vars, "mo_Manager"));
    const int32_t index = VL_Ref<int32_t>(v, SCR_Var(BossRoomMark_Vars, "mi_Index"));
    int32_t count = 0;
    fni_Get_Drone_Count(manager, &count);
    char* m = index >= 0 && index < count ? VL_pc_Vars(manager) : nullptr;
    OBJ_tdst_GameObject* drone = m ? DM_OBJ("mo_Drones", static_cast<uint32_t>(index)).Get() : nullptr;
    MATH_tdst_Vector at = drone ? VL_st_Pos(drone) : VL_Ref<MATH_tdst_Vector>(v, SCR_Var(BossRoomMark_Vars, "mv_Rest"));
    AI_OBJSetPos(s.self, &at);
    return AI_C_Code_CompiledEnd;
}
