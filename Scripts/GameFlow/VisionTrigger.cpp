// The save-point vision trigger's steps that reach other models.
#include "VisionTrigger.h"

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "GameFlowManagers.h"
#include "GameFlowPrivate.h"
#include "MenusProcs.h"
#include "OBJstruct.h"
#include "ObjectVars.h"
#include "SCRguard.h"
#include "SavePointKeys.h"
#include "SectorProcs.h"

namespace
{
template <class T> T& Var(char* v, std::string_view name)
{
    // The reference points into the trigger's own buffer, so assigning through it changes the
    // stored variable.
    return *SCR_pVar<T>(v, SCR_Var(VisionTrigger_Vars, name));
}
// The trigger's variables when its buffer holds them all (it comes from
// level data); null otherwise.
char* TriggerVars(OBJ_tdst_GameObject* self)
{
    return GameFlow_pc_ObjectVar(self, 0, SCR_ul_VarsEnd(VisionTrigger_Vars));
}
} // namespace

void fn_StartVisionSequence(OBJ_tdst_GameObject* trigger)
{
    SCR_tdst_ProcGuard guard(trigger);
    char* v = guard.Vars();
    if (!v)
        return;
    // The checkpoint is stored as an actor code in a 32-bit slot, so it is resolved first; a
    // trigger without one plays nothing.
    OBJ_tdst_GameObject* sector = AI_ActorCodeToObject(Var<Ptr32<OBJ_tdst_GameObject>>(v, "mo_Checkpoint"));
    if (!sector)
        return;
    if (sector->pst_World.Get() != guard.pst_Object->pst_World.Get())
        EmptyRoutine("AI Error: The Checkpoint in the vision is not part of the same world as the SornVision");
    fn_ReplaySectorAction(sector);
}

void fn_RequestVisionSave(OBJ_tdst_GameObject* trigger)
{
    SCR_tdst_ProcGuard guard(trigger);
    char* v = guard.Vars();
    if (!v)
        return;
    fn_SavegameRequest(GF_pst_Object(GameFlow_C_GlobalKey));
    // The box takes the group before the number, the reverse of their order in the variable table.
    SaveGameMessageBox(GF_pst_Object(GameFlow_C_InGameMenuKey), Var<int32_t>(v, "mi_SavePointGroup"),
                       Var<int32_t>(v, "mi_SavePointNumber"));
}

void fn_bIsVisionFinished(OBJ_tdst_GameObject* trigger, int32_t* out)
{
    SCR_tdst_ProcGuard guard(trigger);
    char* v = guard.Vars();
    // A trigger without variables answers 0, and a null out is tolerated.
    if (out)
        *out = v && Var<int32_t>(v, "mi_SequenceState") == VisionTrigger_C_Finished ? 1 : 0;
}

void fn_RearmVision(OBJ_tdst_GameObject* trigger)
{
    SCR_tdst_ProcGuard guard(trigger);
    // Only the state is rewritten. The sequence starts again when VisionTrigger_Messages next
    // accepts a message and sets track 2.
    if (char* v = guard.Vars())
        Var<int32_t>(v, "mi_SequenceState") = VisionTrigger_C_Armed;
}

int32_t VisionTrigger_Start()
{
    AI_AITrackSet(0, AI_pst_FunctionOfKey(SavePoint_C_Key_VisionTrigger_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t VisionTrigger_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = TriggerVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // The filter packs two tests: the low 16 bits are the message type, the high 16 bits the id,
    // where zero accepts any id. 0x00050012 takes type 0x12 with id 5 only, 0x00000012 takes type
    // 0x12 with any id. The unsigned cast keeps the shift from spreading a set top bit.
    const uint32_t filter = static_cast<uint32_t>(Var<int32_t>(v, "mi_MessageFilter"));
    // The whole queue is drained, so messages that fail the filter are dropped rather than left
    // for the next run.
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message* m = AI_MSGPop(self);
        if (!m || uint32_t(m->i_Type) != (filter & 0xffffu))
            continue;
        if (filter >= 0x10000u && uint32_t(m->i_Id) != (filter >> 16))
            continue;
        AI_AITrackSet(2, AI_pst_FunctionOfKey(SavePoint_C_Key_VisionTrigger_Sequence));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t VisionTrigger_Sequence()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = TriggerVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    int32_t& state = Var<int32_t>(v, "mi_SequenceState");
    // One step per call: 1, 2, 3, 4, 8, then 9. States 2 to 4 only let calls pass between the
    // start of the vision and the first look at the commit. Any other value, such as 0, idles
    // until the trigger is armed.
    switch (state)
    {
    case VisionTrigger_C_Armed:
        fn_StartVisionSequence(self);
        fn_CutRewindHistory(GF_pst_Object(GameFlow_C_VcrManagerKey), 1.0f);
        state = 2;
        return AI_C_Code_CompiledEnd;
    case 2:
    case 3:
        state++;
        return AI_C_Code_CompiledEnd;
    case 4:
        state = VisionTrigger_C_Waiting;
        return AI_C_Code_CompiledEnd;
    case VisionTrigger_C_Waiting:
    {
        // Starting from 0 means the trigger goes on waiting unless the commit is reported done
        // with exactly 1.
        int32_t done = 0;
        fn_bIsFactoryCommitDone(GF_pst_Object(GameFlow_C_GlobalKey), &done);
        if (done != 1)
            return AI_C_Code_CompiledEnd;
        fn_RequestVisionSave(self);
        // Leaving the waiting state in the same call keeps the save from being requested twice.
        state = VisionTrigger_C_Finished;
        [[fallthrough]];
    }
    case VisionTrigger_C_Finished:
        AI_OBJSetExtFlagsA(self, VisionTrigger_C_ExtFlag, 0);
        // The state stays 9 after the track stops, so fn_bIsVisionFinished goes on answering 1,
        // and a further message only ends here again until fn_RearmVision.
        return AI_AITrackCurStop();
    default:
        return AI_C_Code_CompiledEnd;
    }
}
