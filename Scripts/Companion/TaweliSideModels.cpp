// The companion's interaction objects: held in her slots they are requests
// (CompanionSlots.cpp); triggered by a message they send her a command
// after their delay.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIobject.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "SCRmessages.h"

#include <iterator>

namespace
{
constexpr AI_tdst_MessageKind Trigger{2, 206};
constexpr AI_tdst_MessageKind ReleaseTrigger{2, 207};
constexpr int32_t TriggerType = 110;
constexpr int32_t ReleaseTriggerType = 111;

// The command of each interaction type: message id and whether the object
// itself is the first object (else its destination).
struct Command
{
    int32_t Id;
    bool FromSelf;
};
// Indexed by mi_InteractionType, so the rows must keep the order of the slot types 0 to 5. Cancel
// and script (6 and 7) have no row.
constexpr Command Commands[] = {
    {300, false}, {300, false}, {301, false}, {110, true}, {111, true}, {303, false},
};

bool Is(const AI_tdst_Message& m, AI_tdst_MessageKind kind, int32_t type)
{
    // A trigger comes in two forms: an event message with the matching type and id, or a message
    // whose type alone says it.
    return (m.i_Type == kind.i_Type && m.i_Id == kind.i_Id) || m.i_Type == type;
}
} // namespace

int32_t TaweliSideModels_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return 1000;
    AI_MSGAddMessageBox(self);
    AI_AISetExecOrder(self, 130);
    return 1000;
}

int32_t TaweliSideModels_ProcessMessages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    if (!self || !v)
        return 1000;
    // About half of what waits: the rest stays for the next frame.
    for (int32_t taken = 0; taken < AI_MSGGetCount(self); taken++)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (Is(m, Trigger, TriggerType))
        {
            const int32_t most = SIDE_INT(v, "mi_MaxTriggers");
            // -1 means no limit. With a limit of 2 the third trigger is dropped, and 0 refuses
            // them all.
            if (most != -1 && SIDE_INT(v, "mi_TriggerCount") >= most)
                continue;
            SIDE_INT(v, "mi_TriggerCount")++;
            // A new trigger during the delay overwrites the time, so the delay starts over and one
            // command is sent, not two.
            SIDE_FLOAT(v, "mt_Triggered") = Tw_f_Now();
            AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_TaweliSideModels_SendCommand));
        }
        else if (Is(m, ReleaseTrigger, ReleaseTriggerType))
        {
            // A release is not counted against mi_MaxTriggers. It takes over track 2, so a command
            // still waiting out its delay there is not sent.
            SIDE_FLOAT(v, "mt_Triggered") = Tw_f_Now();
            AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_SideModelReleaseScript));
        }
    }
    return 1000;
}

int32_t TaweliSideModels_SendCommand()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    if (!self || !v)
        return 1000;
    // The track calls this again each time until mf_Delay has passed since the last trigger.
    if (Tw_f_Now() - SIDE_FLOAT(v, "mt_Triggered") < SIDE_FLOAT(v, "mf_Delay"))
        return 1000;
    if (OBJ_tdst_GameObject* companion = AI_gapst_MainActors[1])
    {
        AI_tdst_Message m{};
        m.i_Type = 2;
        const int32_t type = SIDE_INT(v, "mi_InteractionType");
        // The bound keeps types without a row from reading past the table.
        if (type >= 0 && type < static_cast<int32_t>(std::size(Commands)))
        {
            m.i_Id = Commands[type].Id;
            // The sender field carries the object the command is about, so for most types it is
            // the destination and not this object.
            m.pst_Sender = Commands[type].FromSelf ? self : SIDE_OBJ(v, "mo_Destination").Get();
            if (type == Companion_C_SlotUse)
                m.pst_Object = SIDE_OBJ(v, "mo_UseObject");
        }
        AI_MSGSend(companion, &m);
    }
    // One command for each trigger: without the stop it would be sent again on every later call.
    AI_AITrackStop(2);
    return 1000;
}

int32_t TaweliSideModels_Release()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    // Withdraws this object's own request from her; without a companion there is nothing to
    // withdraw.
    if (OBJ_tdst_GameObject* companion = AI_gapst_MainActors[1])
        fn_RemovePendingInteraction(companion, self);
    return 1000;
}
