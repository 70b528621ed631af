// The sample's entry to the area script 1100: the Training world has no
// area loading, so the area enters on the first event message its sector
// sends (the hero walking in), and its messages then go to the area.
#include "AIcontext.h"
#include "AIfunctions_msg.h"
#include "AIinterp.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "LevelKeys.h"
#include "SCRmessages.h"

namespace
{
// Set as the area enters: the hero it found.
constexpr uint32_t HeroOffset = LEV_ul_Off(EventScript1100_Vars, "mo_Hero");
} // namespace

int32_t TrainingArea1100_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    if (!LEV_pst_VarObject(self, HeroOffset))
    {
        // Until it enters, the area takes no message as one of its events.
        // The sector's relay passes its event on in the frame of the entry,
        // and the box is read newest first: once the entry is in the box,
        // the messages beside it are the area's.
        const int32_t enter = AI_MSGFindMessage(self, C_Msg_EventRun.i_Type, C_Msg_EventRun.i_Id);
        if (enter < 0)
        {
            AI_MSGClearBox(self);
            return AI_C_Code_CompiledEnd;
        }
        AI_MSGTakeMessage(self, enter);
        const int32_t code = EventScript1100_Register();
        if (code != AI_C_Code_CompiledEnd)
            return code;
    }
    return EventScript1100_Messages();
}
