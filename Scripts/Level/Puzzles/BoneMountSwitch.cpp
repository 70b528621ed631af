// The bone-mount switch (BoneMountSwitch, also BoneAttachTrigger): one
// activation mounts two objects on two bones of an animated object, turns
// a third half a turn, passes the activation on and locks two levers.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIinterp.h"
#include "ObjectsProcs.h"
#include "PuzzleKeys.h"
#include "PuzzlePrivate.h"
#include "SCRguard.h"

#include <string_view>

namespace
{
// Offsets are bytes in the instance buffer. The two-element entries take consecutive words:
// mi_Bone covers 20 and 24, which ends exactly where mo_Turned begins at 28.
constexpr SCR_tdst_Var BoneMount_Vars[] = {
    {"mo_Animated", 0, SCR_C_Object}, {"mo_Lever", 8, SCR_C_Object, 2}, {"mi_Bone", 20, SCR_C_Int, 2},
    {"mo_Turned", 28, SCR_C_Object},  {"mo_Notify", 32, SCR_C_Object},  {"mo_Mounted", 40, SCR_C_Object, 2},
};
static_assert(!SCR_b_VarsOverlap(BoneMount_Vars), "two bone-mount variables share bytes");

consteval const SCR_tdst_Var& MountVar(std::string_view name)
{
    return SCR_Var(BoneMount_Vars, name);
}

constexpr int32_t MsgActivate = 110;
constexpr AI_tdst_MessageKind MsgActivateById{2, 206};
constexpr int32_t FirstBone = 3, SecondBone = 2;
constexpr float HalfTurn = 3.141593f;

// Looks the name up at run time, unlike MountVar, which is resolved while compiling; i picks the
// element of an array variable.
OBJ_tdst_GameObject* Obj(char* v, std::string_view name, uint32_t i = 0)
{
    return AI_ActorCodeToObject(LP_O(v, SCR_Var(BoneMount_Vars, name), i));
}

// Each object is optional: a missing one skips its own part and the rest still runs.
void Activate(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* animated = Obj(v, "mo_Animated");
    // Pair k hangs mo_Mounted[k] on bone mi_Bone[k]. With the numbers Init writes, object 0 goes
    // to bone 3 and object 1 to bone 2.
    for (uint32_t k = 0; k < 2; k++)
    {
        OBJ_tdst_GameObject* bone = animated ? AI_ACTGetBone(animated, LP_I(v, MountVar("mi_Bone"), k)) : nullptr;
        if (OBJ_tdst_GameObject* mounted = Obj(v, "mo_Mounted", k); mounted && bone)
            AI_OBJSetFather(mounted, bone);
    }
    if (OBJ_tdst_GameObject* turned = Obj(v, "mo_Turned"))
        AI_OBJRotateZ(turned, HalfTurn);
    AI_tdst_Message m;
    AI_MSGClear(self, &m);
    m.pst_Sender = self;
    m.i_Type = MsgActivate;
    // The same message goes to mo_Notify first and then to the animated object, after the mounting
    // and turning above.
    for (OBJ_tdst_GameObject* to : {Obj(v, "mo_Notify"), animated})
        if (to)
            AI_MSGSend(to, &m);
    for (uint32_t k = 0; k < 2; k++)
    {
        // The first empty entry ends the list, so with mo_Lever[0] missing, lever 1 is not locked
        // either.
        OBJ_tdst_GameObject* lever = Obj(v, "mo_Lever", k);
        if (!lever)
            break;
        // -1 on both sides holds the lever at its current angle.
        fn_SetRotationLimits(lever, -1.0f, -1.0f);
    }
}
} // namespace

// Overwrites both bone numbers on each start, so values already in the buffer do not count. The
// message box is added before track 0 gets the handler that reads it.
int32_t BoneMountSwitch_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    LP_I(v, MountVar("mi_Bone"), 0) = FirstBone;
    LP_I(v, MountVar("mi_Bone"), 1) = SecondBone;
    AI_MSGAddMessageBox(self);
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Level_C_Key_BoneMountSwitch_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t BoneMountSwitch_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Empties the box in one run. The message is copied by value, so no pointer into the box is
    // held while Activate sends messages. Two matching messages in one run activate twice.
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Type 110 counts with any id, type 2 only with id 206; other messages are dropped.
        if (m.i_Type == MsgActivate || (m.i_Type == MsgActivateById.i_Type && m.i_Id == MsgActivateById.i_Id))
            Activate(self, v);
    }
    return AI_C_Code_CompiledEnd;
}
