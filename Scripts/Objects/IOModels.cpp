// Helpers that the interactive object models share.
#include "IOModelsPrivate.h"

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "IOManager.h"
#include "IOManagerPrivate.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cstring>

namespace
{
constexpr int32_t RemovalCallback = 6;
} // namespace

OBJ_tdst_GameObject* IO_pst_PresentManager()
{
    // Stays 0 when the game-state object's buffer cannot supply the four bytes, so that case reads
    // as no manager.
    int32_t present = 0;
    if (const char* p = IO_pc_ObjectVar(SCR_pst_ObjectOfKey(IO_C_GameStateKey), IO_C_ManagerPresentOffset, 4))
        std::memcpy(&present, p, sizeof present);
    return present ? SCR_pst_ObjectOfKey(IO_C_ManagerKey) : nullptr;
}

void IO_RelayEvent(OBJ_tdst_GameObject* sender, int32_t event, float valueA, float valueB)
{
    OBJ_tdst_GameObject* manager = SCR_pst_ObjectOfKey(IO_C_ManagerKey);
    if (event == -1 || !manager)
        return;
    // The braces zero the fields that are not set below, so the receiver finds no leftover values
    // in them.
    AI_tdst_Message run{};
    run.pst_Sender = sender;
    run.i_Type = C_Msg_EventRun.i_Type;
    run.i_Id = C_Msg_EventRun.i_Id;
    run.i_Param = event;
    run.f_ValueA = valueA;
    run.f_ValueB = valueB;
    fn_RelayMessage(manager, &run);
}

int32_t IO_i_Play(OBJ_tdst_GameObject* object, int32_t group, int32_t event, bool tracked)
{
    // The early -1 is the value IO_StopPlay skips, so a silent play can be stored and stopped like
    // a real one.
    if (!event)
        return -1;
    const uint32_t e = static_cast<uint32_t>(event);
    return tracked ? AI_SNDPlayAndTrack(object, group, e) : AI_SNDPlay(object, group, e);
}

void IO_StopPlay(int32_t& play)
{
    if (play != -1)
        AI_SNDStopPlay(play, 0.0f);
    // With the id cleared, a second call stops nothing.
    play = -1;
}

void IO_SendId(OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* sender, int32_t id, float delay,
               OBJ_tdst_GameObject* second, float value)
{
    OBJ_tdst_GameObject* to = AI_ActorCodeToObject(target);
    if (!to)
        return;
    AI_tdst_Message m{};
    m.pst_Sender = sender;
    m.pst_Object = second;
    m.i_Type = 2;
    m.i_Id = id;
    m.f_ValueA = value;
    if (delay == 0.0f)
        AI_MSGSend(to, &m);
    else
        AI_MSGSendDelayed(to, &m, delay);
}

void IO_SendType(OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* sender, int32_t type, int32_t id, float value)
{
    OBJ_tdst_GameObject* to = AI_ActorCodeToObject(target);
    if (!to)
        return;
    AI_tdst_Message m{};
    m.pst_Sender = sender;
    m.i_Type = type;
    m.i_Id = id;
    m.f_ValueA = value;
    AI_MSGSend(to, &m);
}

// The target is used as given: unlike IO_SendId and IO_SendType, this neither resolves actor codes
// nor tests for null, so both are left to the caller.
void IO_SendEnd(OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* self, bool asSender)
{
    AI_tdst_Message m{};
    m.pst_Sender = asSender ? target : self;
    m.pst_Object = self;
    m.i_Type = asSender ? 104 : 110;
    AI_MSGSend(target, &m);
}

void IO_ListenRemoval(OBJ_tdst_GameObject* self, AI_tdst_Function* removal)
{
    // Taking the listener off first keeps a repeated call from leaving two entries for the same
    // function.
    AI_AIRemoveListener(self, self, RemovalCallback, removal);
    AI_AIAddListener(self, self, RemovalCallback, removal);
}

void IO_TurnFromRest(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& restSight, float angle)
{
    MATH_tdst_Vector z = {0.0f, 0.0f, 1.0f}, sight;
    // The turn starts from the rest sight and not from the current one, so repeated calls do not
    // add up: angle 0 gives the rest pose back whatever came before.
    AI_MATHVecRotateAxis(&restSight, &z, -angle, &sight);
    const MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f};
    AI_OBJSetSightAndUp(self, &sight, &up);
}

int32_t IO_i_SaveAndLeaveKeyed(const IO_tdst_OwnerModel& owner, uint32_t varsEnd)
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    // A buffer that ends before varsEnd stops the routine before anything is saved or
    // unregistered.
    if (!IO_pc_ObjectVar(self, 0, varsEnd))
        return AI_C_Code_CompiledEnd;
    fn_SaveOwnerState(self, owner);
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
        fn_UnregisterKeyedObject(manager, self);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_i_SaveEntry(const IO_tdst_OwnerModel& owner)
{
    fn_SaveOwnerState(AI_gpst_CurrentGameObject, owner);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_i_RemoveNow(OBJ_tdst_GameObject* self, uint32_t removalKey, const char* report)
{
    EmptyRoutine("%s", report);
    AI_tdst_Function* removal = AI_pst_FunctionOfKey(removalKey);
    // The listener goes first, so that the object's later removal callback does not run the same
    // function a second time.
    AI_AIRemoveListener(self, self, RemovalCallback, removal);
    const int32_t code = AI_AIExecute(removal);
    // A plain end becomes 0, so a caller can tell a finished removal from a control code it has to
    // pass on.
    return code == AI_C_Code_CompiledEnd ? 0 : code;
}

int32_t IO_i_LeaveHanging(const IO_tdst_OwnerModel& owner, uint32_t varsEnd)
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!IO_pc_ObjectVar(self, 0, varsEnd))
        return AI_C_Code_CompiledEnd;
    // Both tables are left under one presence test; without a manager the state is still saved
    // below.
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
    {
        fn_UnregisterObject(manager, IO_C_KindHanging, self);
        fn_UnregisterKeyedObject(manager, self);
    }
    fn_SaveOwnerState(self, owner);
    return AI_C_Code_CompiledEnd;
}
