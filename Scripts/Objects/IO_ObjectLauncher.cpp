// The object launcher (ObjectLauncher): while on, it throws copies of a
// template from a pool of five, one every 1 / rate seconds, from a random
// spot near a reference object (the hero by default); copies whose flight
// is over are reset and return to the pool.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIlog.h"
#include "AItime.h"
#include "EnemyModels.h"
#include "IOModelsPrivate.h"
#include "LauncherVars.h"
#include "ObjectsProcs.h"
#include "ObjectsKeys.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace
{
// Runs a timed launcher whose state lives in the owning object's script variables, looked up by
// name in Launcher_Vars. ObjectLauncher_Init puts ObjectLauncher_Messages on track 0, and track 2
// holds ObjectLauncher_Run while the launcher is on. A copy sits in one of two slot sets: Launch
// moves it from mo_Pool to mo_InFlight, and Run moves it back once fn_bIsCopyInFlight answers 0
// and fn_ResetCopy has cleared it. ObjectLauncher_Remove destroys the copies of both sets.
constexpr IO_tdst_Model<sizeof Launcher_Vars / sizeof Launcher_Vars[0]> Model{Launcher_Vars};
// The answer that lets the caller carry on: DestroySet goes to the next slot and the message loop
// to the next message. Another code is handed up at once.
constexpr int32_t KeepCode = 1000;
constexpr int32_t RemovalCallback = 6;
constexpr int32_t MsgSwitchOn = 110, MsgSwitchOff = 111, MsgOffForGood = 104;
constexpr float LaunchA = 10.0f, LaunchB = 4.5f, FirstDelayMax = 1.5f;
// The corners of the four boxes a launch place is drawn from, world axes.
constexpr MATH_tdst_Vector Boxes[4][2] = {{{-1.0f, 2.0f, 0.0f}, {-1.5f, 3.0f, 0.0f}},
                                          {{1.0f, 2.0f, 0.0f}, {1.5f, 3.0f, 0.0f}},
                                          {{-1.0f, -1.0f, 0.0f}, {-1.5f, -2.0f, 0.0f}},
                                          {{1.0f, -1.0f, 0.0f}, {1.5f, -2.0f, 0.0f}}};

const SCR_tdst_Var& LV(std::string_view name)
{
    return SCR_Var(Launcher_Vars, name);
}

// Returns a reference into the variable block, so assigning to the result stores the object in the
// slot.
Ptr32<OBJ_tdst_GameObject>& Slot(char* v, std::string_view set, uint32_t i)
{
    return IO_O(v, LV(set), i);
}

// The first free slot of a set, or -1.
int32_t FreeSlot(char* v, std::string_view set)
{
    for (uint32_t i = 0; i < Launcher_C_Copies; i++)
        if (!Slot(v, set, i).Get())
            return static_cast<int32_t>(i);
    return -1;
}

// Stores the copy in the first free slot. On false nothing was stored, and the caller still has to
// deal with the copy; MakeCopies destroys it.
bool Put(char* v, std::string_view set, OBJ_tdst_GameObject* copy, const char* full)
{
    const int32_t i = FreeSlot(v, set);
    if (i < 0)
    {
        EmptyRoutine("%s", full);
        return false;
    }
    Slot(v, set, static_cast<uint32_t>(i)) = copy;
    return true;
}

// A zero vector is left as it is, which avoids a division by zero when the aim lies exactly on the
// launch place.
void Normalise(MATH_tdst_Vector& d)
{
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (n > 0.0f)
        d = {d.x / n, d.y / n, d.z / n};
}

// Makes the copies still missing into the pool; the last one made, or none.
OBJ_tdst_GameObject* MakeCopies(char* v)
{
    OBJ_tdst_GameObject* source = AI_ActorCodeToObject(Slot(v, "mo_Template", 0).Get());
    OBJ_tdst_GameObject* last = nullptr;
    int32_t& made = IO_I(v, LV("mi_CopiesMade"));
    // k counts attempts and made counts successes. With made at 3 there are two attempts (k = 3
    // and 4); if one is refused, made ends at 4 and one copy is left for the next launch.
    for (int32_t k = made; k < static_cast<int32_t>(Launcher_C_Copies); k++)
    {
        MATH_tdst_Vector origin = {0.0f, 0.0f, 0.0f};
        // Without a template (or a copy refused) nothing is counted: the
        // next launch tries again.
        OBJ_tdst_GameObject* c = source ? AI_OBJCreateCopy(source, &origin, nullptr) : nullptr;
        if (!c)
            continue;
        AI_OBJMoveToDefaultWorld(c);
        if (!Put(v, "mo_Pool", c, "ObjectLauncher_Run : the pool is full"))
        {
            AI_OBJDestroy(c);
            continue;
        }
        made++;
        last = c;
    }
    return last;
}

void Launch(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject* reference)
{
    MATH_tdst_Vector o;
    AI_OBJGetPos(reference, &o);
    const int32_t k = AI_MATHRandomInt(0, 4);
    // The clamp keeps the index within the four boxes whatever the draw gives: a 4 becomes 3.
    const MATH_tdst_Vector(&box)[2] = Boxes[k < 0 ? 0 : (k > 3 ? 3 : k)];
    const float t = AI_MATHRandomFloat(0.0f, 1.0f);
    const float scale = IO_F(v, LV("mf_OffsetScale"));
    // One t serves the three axes, so the place lies on the line between the box's two corners.
    // With box 0, t = 0.5 and scale 2, x moves by (-1 - 0.25) * 2 = -2.5 and y by (2 + 0.5) * 2 =
    // 5.
    o.x += (box[0].x + t * (box[1].x - box[0].x)) * scale;
    o.y += (box[0].y + t * (box[1].y - box[0].y)) * scale;
    o.z += (box[0].z + t * (box[1].z - box[0].z)) * scale;
    OBJ_tdst_GameObject* aim = AI_ActorCodeToObject(Slot(v, "mo_Aim", 0).Get());
    MATH_tdst_Vector d, aimAt = {0.0f, 0.0f, 0.0f};
    if (aim)
    {
        AI_OBJGetPos(aim, &aimAt);
        d = {aimAt.x - o.x, aimAt.y - o.y, aimAt.z - o.z};
    }
    else
    {
        // Without an aim the direction is the reverse of the reference's sight vector.
        AI_OBJGetSight(reference, &d);
        d = {-d.x, -d.y, -d.z};
    }
    Normalise(d);
    const float front = IO_F(v, LV("mf_FrontDistance"));
    // The copy starts mf_FrontDistance along the direction and 1 higher; with an aim, the height
    // is replaced by the aim's own.
    MATH_tdst_Vector at = {o.x + d.x * front, o.y + d.y * front, o.z + 1.0f + d.z * front};
    if (aim)
        at.z = aimAt.z;
    AI_OBJSetPos(copy, &at);
    const MATH_tdst_Vector sight = {-d.x, -d.y, -d.z}, up = {0.0f, 0.0f, 1.0f};
    AI_OBJSetSightAndUp(copy, &sight, &up);
    // The copy leaves the pool before it takes a flight slot, so that it is not held by both sets
    // and handed out again while flying.
    for (uint32_t i = 0; i < Launcher_C_Copies; i++)
        if (Slot(v, "mo_Pool", i).Get() == copy)
            Slot(v, "mo_Pool", i) = nullptr;
    Put(v, "mo_InFlight", copy, "ObjectLauncher_Run : every flight slot is taken");
    // The point sent is the drawn place o, without the front distance or the raised height given
    // to the copy itself.
    fn_SendLaunch(self, copy, LaunchA, LaunchB, &o);
}

// The slot is emptied before the code is looked at, so a call that stops early can be repeated and
// goes on with the remaining copies.
int32_t DestroySet(char* v, std::string_view set)
{
    for (uint32_t i = 0; i < Launcher_C_Copies; i++)
    {
        OBJ_tdst_GameObject* c = Slot(v, set, i).Get();
        if (!c)
            continue;
        AI_OBJDetachFromFather(c);
        const int32_t code = AI_OBJDestroy(c);
        Slot(v, set, i) = nullptr;
        if (code != KeepCode)
            return code;
    }
    return AI_C_Code_CompiledEnd;
}
} // namespace

void fn_bIsCopyInFlight(OBJ_tdst_GameObject* copy, int32_t* out)
{
    // Starting from 1 means that a copy whose variable can't be reached counts as landed, not as
    // flying for good.
    float over = 1.0f;
    if (const char* p = IO_pc_ObjectVar(copy, Launcher_C_CopyFlightOver, 4))
        std::memcpy(&over, p, sizeof over);
    *out = over == 0.0f ? 1 : 0;
}

// Zeroes the flight-over variable, so fn_bIsCopyInFlight answers 1 for a reset copy even though it
// rests in the pool. Ask that test of the in-flight set alone, as Run does.
void fn_ResetCopy(OBJ_tdst_GameObject* copy)
{
    SCR_tdst_ProcGuard guard(copy);
    OBJ_tdst_GameObject* c = guard.pst_Object;
    if (!c)
        return;
    if (char* p = IO_pc_ObjectVar(c, Launcher_C_CopyFlightOver, 4))
        std::memset(p, 0, 4);
    if (char* p = IO_pc_ObjectVar(c, Launcher_C_CopyState, 4))
        std::memset(p, 0, 4);
    AI_OBJDetachFromFather(c);
    fn_ShowBoneParts(c, 0);
    int32_t trails = 0;
    if (const char* p = IO_pc_ObjectVar(c, Launcher_C_CopyTrails, 4))
        std::memcpy(&trails, p, sizeof trails);
    if (trails)
        AI_MDFEnableTrails(c, 0, 0);
    AI_COLActivateZones(c, 0, -1);
    // The track call names no object, so it depends on the guard having been entered for the copy.
    if (guard)
        AI_AITrackStop(2);
}

void fn_SendLaunch(OBJ_tdst_GameObject* launcher, OBJ_tdst_GameObject* copy, float a, float b,
                   const MATH_tdst_Vector* point)
{
    char* v = Model.Vars(launcher);
    OBJ_tdst_GameObject* to = AI_ActorCodeToObject(copy);
    if (!v || !to)
        return;
    AI_tdst_Message m{};
    m.pst_Sender = launcher;
    m.st_VectorA = {IO_F(v, LV("mf_LaunchValueA")), IO_F(v, LV("mf_LaunchValueB")), 0.0f};
    m.st_VectorB = *point;
    m.f_ValueA = a;
    m.f_ValueB = b;
    m.i_Id = Launcher_C_IdLaunch;
    m.i_Param = Launcher_C_LaunchParam;
    m.i_Type = 2;
    AI_MSGSend(to, &m);
}

int32_t ObjectLauncher_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // A reference already set is kept; the main actor just fills an empty slot.
    if (!Slot(v, "mo_Reference", 0).Get())
        Slot(v, "mo_Reference", 0) = AI_AIGetMainActor(0);
    if (IO_I(v, LV("mi_StartAtInit")))
    {
        IO_I(v, LV("mi_Running")) = 1;
        // Back-dating the last launch by up to 1.5 seconds shortens the first wait at random. At a
        // rate of 0.5 the period is 2 seconds, so the first launch comes 0.5 to 2 seconds after
        // this.
        IO_F(v, LV("mf_LastLaunch")) = AI_TIMEGetTime() - AI_MATHRandomFloat(0.0f, FirstDelayMax);
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_ObjectLauncher_Run));
    }
    IO_ListenRemoval(self, AI_pst_FunctionOfKey(Objects_C_Key_ObjectLauncher_Remove));
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_ObjectLauncher_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t ObjectLauncher_Remove()
{
    char* v = Model.Vars(AI_gpst_CurrentGameObject);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // The pool is reached once the in-flight set has been emptied without an early code; otherwise
    // the call has to be repeated.
    const int32_t code = DestroySet(v, "mo_InFlight");
    return code != AI_C_Code_CompiledEnd ? code : DestroySet(v, "mo_Pool");
}

int32_t ObjectLauncher_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // A stop is carried out here, not when its message is read. It returns before the slots are
    // checked, so copies still flying keep their slots until the launcher runs again.
    if (IO_I(v, LV("mi_StopRequest")))
    {
        IO_I(v, LV("mi_StopRequest")) = 0;
        IO_I(v, LV("mi_Running")) = 0;
        AI_AITrackStop(2);
        return AI_C_Code_CompiledEnd;
    }
    for (uint32_t i = 0; i < Launcher_C_Copies; i++)
    {
        OBJ_tdst_GameObject* c = Slot(v, "mo_InFlight", i).Get();
        // An empty slot keeps the 1 and is skipped below, so fn_ResetCopy isn't given a null copy.
        int32_t flying = 1;
        if (c)
            fn_bIsCopyInFlight(c, &flying);
        if (flying)
            continue;
        fn_ResetCopy(c);
        // The flight slot is emptied after the pool has accepted the copy; the other order could
        // lose it from both sets.
        if (Put(v, "mo_Pool", c, "ObjectLauncher_Run : the pool is full"))
            Slot(v, "mo_InFlight", i) = nullptr;
    }
    const float rate = IO_F(v, LV("mf_LaunchRate"));
    // The rate is tested first because it is a divisor; zero or less means no launch. A rate of 4
    // gives one launch every 0.25 seconds.
    if (rate <= 0.0f || !AI_TIMEIsElapsed(IO_F(v, LV("mf_LastLaunch")), 1.0f / rate))
        return AI_C_Code_CompiledEnd;
    // The time is taken before a copy is found, so a turn with no free copy also waits a full
    // period before the next try.
    IO_F(v, LV("mf_LastLaunch")) = AI_TIMEGetTime();
    OBJ_tdst_GameObject* copy = nullptr;
    // Until the five copies exist, the launch uses one that was just made; after that, the first
    // one resting in the pool. With none resting, copy stays null and the turn passes.
    if (IO_I(v, LV("mi_CopiesMade")) < static_cast<int32_t>(Launcher_C_Copies))
        copy = MakeCopies(v);
    else
        for (uint32_t i = 0; i < Launcher_C_Copies && !copy; i++)
            copy = Slot(v, "mo_Pool", i).Get();
    OBJ_tdst_GameObject* reference = AI_ActorCodeToObject(Slot(v, "mo_Reference", 0).Get());
    if (copy && reference)
        Launch(self, v, copy, reference);
    return AI_C_Code_CompiledEnd;
}

// Type 110 starts the launcher (unless it runs or is off for good), 111
// asks it to stop, 104 asks it to stop and switches it off for good; the
// paths' cinematic broadcasts empty the box, and type 7 id 5 removes the
// copies at once.
int32_t ObjectLauncher_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    int32_t& running = IO_I(v, LV("mi_Running"));
    int32_t& stop = IO_I(v, LV("mi_StopRequest"));
    int32_t& offForGood = IO_I(v, LV("mi_OffForGood"));
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == MsgSwitchOn)
        {
            // mi_Running stays 1 until Run handles the stop, so a switch-on read between the
            // request and that Run is ignored and the stop still takes effect.
            if (running || offForGood)
                continue;
            running = 1;
            // Unlike the start at init, the first launch here waits one whole period.
            IO_F(v, LV("mf_LastLaunch")) = AI_TIMEGetTime();
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_ObjectLauncher_Run));
        }
        else if (m.i_Type == MsgSwitchOff || m.i_Type == MsgOffForGood)
        {
            if (running)
                stop = 1;
            if (m.i_Type == MsgOffForGood)
                offForGood = 1;
        }
        else if (m.i_Type == 7 && (m.i_Id == 2 || m.i_Id == 3))
            AI_MSGClearBox(self);
        else if (m.i_Type == 7 && m.i_Id == 5)
        {
            AI_tdst_Function* remove = AI_pst_FunctionOfKey(Objects_C_Key_ObjectLauncher_Remove);
            const int32_t code = remove ? AI_AIExecute(remove) : KeepCode;
            // Dropped whatever the removal answered, so that it never runs twice.
            AI_AIRemoveListener(self, self, RemovalCallback, remove);
            // Returning here leaves later messages in the box unread.
            if (code != KeepCode)
                return code;
        }
    }
    return AI_C_Code_CompiledEnd;
}
