// The trapeze trigger (IO_TrapezeTrigger): a bar an actor hangs from and
// pulls down; each pull sends the messages of that pull and relays its
// event, the bar rises when released, and the last pull finishes it.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "IOManager.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "OwnerKeyState.h"
#include "PlateVars.h"
#include "TrapezeVars.h"

#include <cstring>

namespace
{
constexpr IO_tdst_Model<sizeof Trapeze_Vars / sizeof Trapeze_Vars[0]> Model{Trapeze_Vars};
constexpr int32_t MsgArm = 110, MsgRelease = 111, MsgSave = 7, SaveId = 1, RemoveId = 5;
constexpr float DownTime = 0.3f, UpTime = 0.6f;

// Element (i, n) of a two-dimensional array, by the second dimension word
// the buffer holds; null when the number falls outside the array.
template <class T> T* Element(char* v, const SCR_tdst_Var& row, uint32_t i, uint32_t n)
{
    uint32_t second;
    // The second dimension's length sits four bytes into the array's storage; memcpy reads it
    // without relying on alignment.
    std::memcpy(&second, v + row.ul_Offset + 4, sizeof second);
    // Counted in 64 bits, so that a large product cannot wrap round to a small number and pass the
    // test. With a second dimension of 3, entry 1 of pull 2 is 1 + 2 * 3 = 7, which an array of 6
    // elements refuses.
    const uint64_t number = uint64_t(i) + uint64_t(n) * second;
    if (number >= row.ul_Elements)
        return nullptr;
    return SCR_pVar<T>(v, row, static_cast<uint32_t>(number));
}

void Place(OBJ_tdst_GameObject* self, char* v, const SCR_tdst_Var& from, const SCR_tdst_Var& to, float t)
{
    MATH_tdst_Vector at;
    AI_MATHVecLerp(&IO_V(v, from), &IO_V(v, to), t, &at);
    AI_OBJSetPos(self, &at);
}

float Progress(char* v, float duration)
{
    const float t = (AI_TIMEGetTime() - IO_F(v, TrapezeVar("mf_PhaseStart"))) / duration;
    // The cap makes the last Place land on its end point even when a frame runs late: 0.36 into a
    // duration of 0.3 would be 1.2 and counts as 1.
    return t > 1.0f ? 1.0f : t;
}

void SendPull(OBJ_tdst_GameObject* self, char* v, int32_t pull)
{
    // The test has to precede the cast, which would turn -1 into a huge index.
    if (pull < 0)
        return;
    const uint32_t n = static_cast<uint32_t>(pull);
    // Lives outside the loop, so an entry whose kind is none of 0, 1 and 2 goes out with the id
    // last chosen for an earlier entry, or -1 if there was none.
    int32_t id = -1;
    for (uint32_t i = 0; i < Trapeze_C_Entries; i++)
    {
        auto* target = Element<Ptr32<OBJ_tdst_GameObject>>(v, TrapezeVar("mo_PullTargets"), i, n);
        if (!target || !target->Get())
            continue;
        const int32_t* kind = Element<int32_t>(v, TrapezeVar("mi_PullMessageKind"), i, n);
        if (kind && (*kind == 0 || *kind == 2))
            id = Plate_C_IdPressed;
        else if (kind && *kind == 1)
            id = Plate_C_IdReleased;
        const float* delay = Element<float>(v, TrapezeVar("mf_PullDelays"), i, n);
        IO_SendId(target->Get(), self, id, delay ? *delay : 0.0f, IO_O(v, TrapezeVar("mo_PullObject")).Get());
    }
    // The event is relayed once per pull, after the messages, and also when no target is set.
    if (const int32_t* event = SCR_pVarAt<int32_t>(v, TrapezeVar("mi_PullEvents"), pull))
        IO_RelayEvent(self, *event);
}

void Words(OBJ_tdst_GameObject* self, char* v, IO_tdst_OwnerWords* out)
{
    out->i_Integer = IO_I(v, TrapezeVar("mi_Finished"));
    // The position is saved for a finished trigger alone; an unfinished one keeps the place it has
    // when loaded.
    out->b_Position = out->i_Integer != 0;
    if (out->b_Position)
        AI_OBJGetPos(self, &out->st_Position);
}

bool Apply(OBJ_tdst_GameObject* self, char* v, const IO_tdst_OwnerWords& w)
{
    IO_I(v, TrapezeVar("mi_Finished")) = w.i_Integer;
    if (w.i_Integer && w.b_Position)
        AI_OBJSetPos(self, &w.st_Position);
    return true;
}
} // namespace

const IO_tdst_OwnerModel Trapeze_Owner = {TrapezeVar("mk_owner").ul_Offset, IO_sz_OwnerKeyNotSetTrapeze, Words, Apply,
                                          true};

int32_t IO_TrapezeTrigger_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, 64);
    AI_MSGAddMessageBox(self);
    AI_OBJSetExtFlagsA(self, 0x0001, 0);
    IO_I(v, TrapezeVar("mi_Released")) = 0;
    if (!AI_OBJTestExtFlagsA(self, 0x1000))
        EmptyRoutine("IO_TrapezeTrigger_Init : extended flag 0x1000 expected");
    if (!AI_OBJTestExtFlagsA(self, 0x0100))
        EmptyRoutine("IO_TrapezeTrigger_Init : extended flag 0x0100 expected");
    EmptyRoutine(IO_I(v, TrapezeVar("mk_owner")) == -1 ? "IO_TrapezeTrigger_Init : owner key not set"
                                                       : "IO_TrapezeTrigger_Init : owner key set");
    MATH_tdst_Vector p;
    AI_OBJGetPos(self, &p);
    IO_V(v, TrapezeVar("mv_RestPos")) = p;
    // Both ends of the travel are taken from the placed position before the load below, which may
    // move a finished trigger. A rest height of 5 and a pull distance of 0.5 give a low point of
    // 4.5.
    IO_V(v, TrapezeVar("mv_DownPos")) = {p.x, p.y, p.z - IO_F(v, TrapezeVar("mf_PullDistance"))};
    fn_LoadOwnerState(self, Trapeze_Owner);
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
    {
        fn_RegisterObject(manager, IO_C_KindHanging, self);
        fn_RegisterKeyedObject(manager, self, *SCR_pVar<int32_t>(v, TrapezeVar("mi_PullEvents")));
    }
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_TrapezeTrigger_Messages));
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_TrapezeTrigger_Run));
    // Starting in Grabbed makes the first run send the pull for the count as it stands, without
    // raising it or calling IO_StartGrab.
    if (IO_I(v, TrapezeVar("mi_StartPulled")))
        IO_I(v, TrapezeVar("mi_PullState")) = Trapeze_C_Grabbed;
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TrapezeTrigger_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_tdst_Function* run = AI_pst_FunctionOfKey(Objects_C_Key_IO_TrapezeTrigger_Run);
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Arming also sets Run on track 2 again, which the last pull has stopped. The pull count
        // is left as it was.
        if (m.i_Type == MsgArm || (m.i_Type == 2 && m.i_Id == Plate_C_IdPressed))
        {
            IO_I(v, TrapezeVar("mi_PullState")) = Trapeze_C_Idle;
            AI_AITrackSet(2, run);
        }
        else if (m.i_Type == MsgRelease || (m.i_Type == 2 && m.i_Id == Plate_C_IdReleased))
        {
            IO_I(v, TrapezeVar("mi_Released")) = 1;
            // A release sends the bar up when it is fully down; at another stage it sets just the
            // flag and leaves the movement as it is.
            if (IO_I(v, TrapezeVar("mi_PullState")) == Trapeze_C_Down)
            {
                IO_I(v, TrapezeVar("mi_PullState")) = Trapeze_C_Released;
                if (!AI_AITrackIs(2, run))
                    AI_AITrackSet(2, run);
            }
        }
        else if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SaveOwnerState(self, Trapeze_Owner);
        else if (m.i_Type == MsgSave && m.i_Id == RemoveId)
        {
            EmptyRoutine("IO_TrapezeTrigger : removed by message");
            // A code other than the normal end leaves the handler at once, with the remaining
            // messages unread.
            const int32_t code = AI_AIExecute(AI_pst_FunctionOfKey(Objects_C_Key_IO_TrapezeTrigger_Remove));
            if (code != AI_C_Code_CompiledEnd)
                return code;
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TrapezeTrigger_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    int32_t& state = IO_I(v, TrapezeVar("mi_PullState"));
    const bool hangs = IO_b_ActorHangsFrom(self);
    if (state == Trapeze_C_Idle && hangs)
    {
        IO_O(v, TrapezeVar("mo_PullObject")) = nullptr;
        // Raised before the messages go out, so the new number picks the row: from a count of 0,
        // the first pull sends row 1.
        IO_I(v, TrapezeVar("mi_PullCount"))++;
        state = Trapeze_C_Grabbed;
        IO_StartGrab(self, IO_I(v, TrapezeVar("mi_CutRewind")), IO_I(v, TrapezeVar("mi_TakeControl")));
    }
    if (state == Trapeze_C_Grabbed)
    {
        SendPull(self, v, IO_I(v, TrapezeVar("mi_PullCount")));
        IO_F(v, TrapezeVar("mf_PhaseStart")) = AI_TIMEGetTime();
        state = Trapeze_C_Lowering;
        // The movement begins on the next run, measured from the time just stored.
        return AI_C_Code_CompiledEnd;
    }
    if (state == Trapeze_C_Lowering)
    {
        const float t = Progress(v, DownTime);
        Place(self, v, TrapezeVar("mv_RestPos"), TrapezeVar("mv_DownPos"), t);
        if (t < 1.0f)
            return AI_C_Code_CompiledEnd;
        state = Trapeze_C_Down;
    }
    // Nothing in Run leaves this state; the message handler does, on a release or by arming again.
    if (state == Trapeze_C_Down)
        return AI_C_Code_CompiledEnd;
    if (state == Trapeze_C_Released)
    {
        IO_F(v, TrapezeVar("mf_PhaseStart")) = AI_TIMEGetTime();
        state = Trapeze_C_Rising;
        return AI_C_Code_CompiledEnd;
    }
    if (state == Trapeze_C_Rising)
    {
        const float t = Progress(v, UpTime);
        Place(self, v, TrapezeVar("mv_DownPos"), TrapezeVar("mv_RestPos"), t);
        if (t < 1.0f)
            return AI_C_Code_CompiledEnd;
        state = Trapeze_C_Up;
    }
    if (state == Trapeze_C_Up)
    {
        state = Trapeze_C_Idle;
        // The state is back at Idle first, so a later grab counts as a new pull. On the last one
        // track 2 stops, and hanging from the bar goes unnoticed until an arm message.
        if (IO_I(v, TrapezeVar("mi_PullCount")) == IO_I(v, TrapezeVar("mi_LastPull")))
        {
            IO_I(v, TrapezeVar("mi_Finished")) = 1;
            AI_AITrackStop(2);
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TrapezeTrigger_Remove()
{
    return IO_i_LeaveHanging(Trapeze_Owner, SCR_ul_VarsEnd(Trapeze_Vars));
}
