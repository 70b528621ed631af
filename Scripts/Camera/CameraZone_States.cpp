// The CameraZone model's states: reference and box set-up, registration
// with the CAM_Manager, the message handler and the two ways out of the
// manager's table.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "CamManagerProcs.h"
#include "CameraVars.h"
#include "CameraZoneKeys.h"
#include "CameraZonePrivate.h"
#include "GameFlowManagers.h"
#include "SCRresolve.h"

namespace
{
// Measures a camera zone, enters it in the camera manager's table and keeps that entry in step
// with the messages the zone gets. CameraZone_ReferenceSetup and CameraZone_BoxSetup fill the
// zone's variables, and the first also puts CameraZone_Messages on track 0. CameraZone_Register
// adds the zone and installs CameraZone_OnRemove as its removal listener; the rewind messages undo
// and redo that pair. The states work on the running instance's variables, so they must run on the
// zone object itself. Each returns 1000 on its normal path, and CameraZone_Messages hands any
// other code straight back.
char* Vars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

int32_t& IntVar(std::string_view name)
{
    return *SCR_pVar<int32_t>(Vars(), CameraZone_Var(name));
}

MATH_tdst_Vector& VecVar(std::string_view name)
{
    return *SCR_pVar<MATH_tdst_Vector>(Vars(), CameraZone_Var(name));
}

OBJ_tdst_GameObject* Manager()
{
    return SCR_pst_ObjectOfKey(Camera_C_ManagerObject);
}

// False while the game state's variables cannot be reached, so a caller then leaves the manager
// alone. The second argument is the end of the flag, its offset plus four bytes.
bool ManagerReady()
{
    const char* state = CameraZone_pc_VarsOf(SCR_pst_ObjectOfKey(GameFlow_C_GameStateKey),
                                             SCR_Var(GameState_Vars, "mi_CameraManagerReady").ul_Offset + 4);
    return state && *SCR_pVar<int32_t>(const_cast<char*>(state), SCR_Var(GameState_Vars, "mi_CameraManagerReady"));
}

bool Is(const AI_tdst_Message& m, AI_tdst_MessageKind kind)
{
    return m.i_Type == kind.i_Type && m.i_Id == kind.i_Id;
}
} // namespace

int32_t CameraZone_ReferenceSetup()
{
    const int32_t type = IntVar("mi_ZoneType");
    OBJ_tdst_GameObject* reference = CameraZone_pst_Object(Vars(), "mo_Reference");
    // A look-object zone without a reference fails this test and ends in the last branch, which
    // logs its type and stops track 2; a free zone passes through in silence.
    if ((type == CameraZone_C_TypeReference || type == CameraZone_C_TypeLookObject) && reference)
    {
        MATH_tdst_Vector position;
        AI_OBJGetPos(reference, &position);
        AI_MATHVecWorldToLocal(reference, &position, &VecVar("mv_ReferenceLocalPos"));
        AI_OBJGetSight(reference, &VecVar("mv_ReferenceSight"));
    }
    else if (type == CameraZone_C_TypeReference)
        // Nothing to measure: the zone keeps what its data holds.
        EmptyRoutine("CameraZone: no reference object for a reference zone");
    else if (type != CameraZone_C_TypeFree)
    {
        EmptyRoutine("CameraZone: zone type %d has no reference set-up", type);
        AI_AITrackStop(2);
    }
    AI_AITrackSet(0, AI_pst_FunctionOfKey(CameraZone_C_Key_CameraZone_Messages));
    AI_AITrackStop(2);
    return 1000;
}

int32_t CameraZone_BoxSetup()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    AI_MSGAddMessageBox(self);
    AI_AISetExecOrder(self, CameraZone_C_ExecOrder);
    MATH_tdst_Vector position, low, high;
    AI_OBJGetPos(self, &position);
    AI_COLGetBVMin(self, &low);
    AI_COLGetBVMax(self, &high);
    // The box is the position plus the bounding offsets, with no rotation applied: a zone at x 10
    // with offsets -2 and 3 spans 8 to 13. A later move of the zone does not change it until this
    // state runs again.
    VecVar("mv_BoxMin") = {position.x + low.x, position.y + low.y, position.z + low.z};
    VecVar("mv_BoxMax") = {position.x + high.x, position.y + high.y, position.z + high.z};
    if (IntVar("mi_DetectShape") == CameraZone_C_VolumeZone)
        AI_COLSetZoneValue(self, CameraZone_C_DetectSlot, CameraZone_C_DetectValue);
    return 1000;
}

int32_t CameraZone_Register()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (IntVar("mb_Registered"))
        fn_AddZone(Manager(), self);
    AI_AIAddListener(self, self, CameraZone_C_RemovalCallback,
                     AI_pst_FunctionOfKey(CameraZone_C_Key_CameraZone_OnRemove));
    return 1000;
}

int32_t CameraZone_OnRemove()
{
    if (ManagerReady() && IntVar("mb_Registered"))
        fn_RemoveZone(Manager(), AI_gpst_CurrentGameObject);
    return 1000;
}

int32_t CameraZone_Unregister()
{
    if (IntVar("mb_ZoneOn"))
        fn_RemoveZone(Manager(), AI_gpst_CurrentGameObject);
    return 1000;
}

int32_t CameraZone_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message* popped = AI_MSGPop(self);
        if (!popped)
            break;
        // A copy, because a branch below may clear the box the popped message came from.
        const AI_tdst_Message m = *popped;
        // Registering and unregistering go by type alone, with any id; the tests further down need
        // type and id to match.
        if (m.i_Type == CameraZone_C_MsgRegister)
        {
            fn_AddZone(Manager(), self);
            // The zone sits in the table again: its removal must take it out.
            IntVar("mb_ZoneOn") = 1;
        }
        else if (m.i_Type == CameraZone_C_MsgUnregister)
        {
            fn_RemoveZone(Manager(), self);
            IntVar("mb_ZoneOn") = 0;
        }
        else if (Is(m, CameraZone_C_MsgSelectOn))
            fn_OnZoneOn(Manager(), self, 0);
        else if (Is(m, CameraZone_C_MsgSelectOff))
            fn_OnZoneOff(Manager(), 0);
        else if (Is(m, CameraZone_C_MsgClearBox))
            AI_MSGClearBox(self);
        else if (Is(m, CameraZone_C_MsgRewindLeave))
        {
            // The listener goes first, since CameraZone_Register adds it again on the way back;
            // state 5 records that the zone has left.
            AI_AIRemoveListener(self, self, CameraZone_C_RemovalCallback,
                                AI_pst_FunctionOfKey(CameraZone_C_Key_CameraZone_OnRemove));
            if (const int32_t code = CameraZone_OnRemove(); code != 1000)
                return code;
            IntVar("mi_ZoneRewindState") = 5;
        }
        else if (Is(m, CameraZone_C_MsgRewindReturn))
        {
            // Only a zone that left registers again. A second return finds 6 here and skips it, so
            // the listener is not added twice.
            if (IntVar("mi_ZoneRewindState") == 5)
                if (const int32_t code = CameraZone_Register(); code != 1000)
                    return code;
            IntVar("mi_ZoneRewindState") = 6;
        }
    }
    AI_OBJSetExtFlagsA(self, CameraZone_C_FlagMessagesDone, 0);
    return 1000;
}
