// The sample's event relay and the start of the Training world's area
// script 200 (entered on its first frame, as the world has no area
// loading).
#include "TrainingEventRelay.h"

#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIinterp.h"
#include "AreaProcs.h"
#include "LevelKeys.h"
#include "SCRmessages.h"

namespace
{
constexpr uint32_t RelayTarget = SCR_Var(TrainingEventRelay_Vars, "mo_Target").ul_Offset;
constexpr uint32_t RelayParam = SCR_Var(TrainingEventRelay_Vars, "mi_Param").ul_Offset;
} // namespace

int32_t TrainingEventRelay_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* target = LEV_pst_VarObject(self, RelayTarget);
    const int32_t* param = LEV_pi_Var(self, RelayParam);
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (!target || !param)
            continue;
        if (m.i_Type == TrainingEventRelay_C_MsgSwitchOn)
        {
            SCR_Send(target, C_Msg_EventOn, *param);
            continue;
        }
        // Only the event kinds go on: a stray message must not become one.
        if (m.i_Type != C_Msg_EventOn.i_Type ||
            (m.i_Id != C_Msg_EventOn.i_Id && m.i_Id != C_Msg_EventOff.i_Id && m.i_Id != C_Msg_EventRun.i_Id))
            continue;
        SCR_Send(target, {m.i_Type, m.i_Id}, *param);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t TrainingArea200_Start()
{
    const int32_t code = EventScript200_Register();
    return code == AI_C_Code_CompiledEnd ? AI_AITrackCurStop() : code;
}
