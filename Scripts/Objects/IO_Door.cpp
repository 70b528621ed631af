// The door (IO_Door): opens on a request, waits, closes; sounds for each
// phase, its collision switched, the navigation grid marked, one event
// relayed when fully open, its state under its owner key.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIlog.h"
#include "AItime.h"
#include "DoorVars.h"
#include "IOManager.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
constexpr IO_tdst_Model<sizeof Door_Vars / sizeof Door_Vars[0]> Model{Door_Vars};
constexpr int32_t ExtFlagAsleep = 0x4000, ExtFlagScripted = 0x0001;
constexpr int32_t IdentityCollisionMap = 0x100;
constexpr int32_t MsgSave = 7, SaveId = 1;
constexpr uint32_t DustGenerator = 0x870053e8;
constexpr float GridStep = 0.2f;
// Saved flag bits above the state.
constexpr struct
{
    // The low four bits of the saved integer hold the state, so the flags start at 0x10. The bits
    // are part of the saved data: giving one another meaning would make existing saves load
    // wrongly.
    const SCR_tdst_Var& Name;
    int32_t Bit;
} SavedFlags[] = {{DoorVar("mi_Hold"), 0x10},           {DoorVar("mi_Resync"), 0x20},
                  {DoorVar("mi_Disabled"), 0x40},       {DoorVar("mi_NoticeSent"), 0x80},
                  {DoorVar("mi_HeldBySpecial"), 0x100}, {DoorVar("mi_HoldMode"), 0x200}};

// Returns a reference, so callers set the state by assignment. That alone does not start anything:
// the state is acted on by IO_Door_Run, which has to be on track 2.
int32_t& State(char* v)
{
    return IO_I(v, DoorVar("mi_DoorState"));
}

float Length(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

bool IsZero(const MATH_tdst_Vector& a)
{
    return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f;
}

// A door turns when no offset to an open position is given.
bool Turns(char* v)
{
    // This choice also decides what mv_RestPos and mv_OpenPos hold: positions for a sliding door,
    // sight directions for a turning one. Code that reads them has to know which kind it deals
    // with.
    return IsZero(IO_V(v, DoorVar("mv_OpenOffset"))) && IsZero(IO_V(v, DoorVar("mv_LocalOpenOffset")));
}

// a / b, 0 for a range of 0 (a door whose open and rest places agree).
float Ratio(float a, float b)
{
    return b > 0.0f ? a / b : 0.0f;
}

// How far the door is on its way open, 0 at rest, 1 open.
float OpenFraction(OBJ_tdst_GameObject* self, char* v)
{
    const MATH_tdst_Vector& rest = IO_V(v, DoorVar("mv_RestPos"));
    const MATH_tdst_Vector& open = IO_V(v, DoorVar("mv_OpenPos"));
    MATH_tdst_Vector now;
    if (!Turns(v))
        return Ratio(Length(*AI_OBJGetPos(self, &now), rest), Length(open, rest));
    AI_OBJGetSight(self, &now);
    // The angle turned so far over the full angle, so 45 of 90 gives 0.5. The full angle may be
    // negative for a door that turns the other way, hence fabs.
    return Ratio(AI_MATHVecAngle(&now, &rest), std::fabs(IO_F(v, DoorVar("mf_TurnAngle"))));
}

// The door at t between rest (0) and open (1).
void Place(OBJ_tdst_GameObject* self, char* v, float t)
{
    const MATH_tdst_Vector& rest = IO_V(v, DoorVar("mv_RestPos"));
    const MATH_tdst_Vector& open = IO_V(v, DoorVar("mv_OpenPos"));
    MATH_tdst_Vector at;
    if (!Turns(v))
    {
        AI_MATHVecLerp(&rest, &open, t, &at);
        AI_OBJSetPos(self, &at);
        return;
    }
    // Rest and open are directions here, so the blend runs along the arc between them, and the
    // door is kept upright on world z.
    AI_MATHVecSlerp(&rest, &open, t, &at);
    const MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f};
    AI_OBJSetSightAndUp(self, &at, &up);
}

// The share of the duration gone since mf_DoorStateTime, held within 0 and 1: half a second into a
// duration of 2 gives 0.25. A duration of 0 or less gives 1, which finishes the move at once.
float Blend(char* v, const SCR_tdst_Var& duration)
{
    const float d = IO_F(v, duration);
    const float t = d > 0.0f ? (AI_TIMEGetTime() - IO_F(v, DoorVar("mf_DoorStateTime"))) / d : 1.0f;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// Keeps the play that IO_i_Play returns in its own variable so that Stop can end it later; -1 in
// such a variable stands for no play.
void Play(OBJ_tdst_GameObject* self, char* v, const SCR_tdst_Var& sound, const SCR_tdst_Var& group,
          const SCR_tdst_Var& play)
{
    IO_I(v, play) = IO_i_Play(self, IO_I(v, group), IO_I(v, sound), true);
}

// The list holds pointers because an initializer_list cannot hold references; they point at the
// entries DoorVar returns.
void Stop(char* v, std::initializer_list<const SCR_tdst_Var*> plays)
{
    for (const SCR_tdst_Var* p : plays)
        IO_StopPlay(IO_I(v, *p));
}

AI_tdst_Function* RunFunction()
{
    return AI_pst_FunctionOfKey(Objects_C_Key_IO_Door_Run);
}

void ResumeFrom(char* v, float fraction, const SCR_tdst_Var& duration)
{
    IO_F(v, DoorVar("mf_DoorStateTime")) = AI_TIMEGetTime() - fraction * IO_F(v, duration);
}

// An open request: the sender is remembered in a free slot.
void OpenRequest(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* sender)
{
    OBJ_tdst_GameObject* who = AI_ActorCodeToObject(sender);
    int32_t slot = -1, free = -1;
    // One pass finds both the sender's own slot and the first free one. A slot whose content no
    // longer resolves to an object counts as free, and senders are compared as resolved objects.
    for (uint32_t i = 0; i < 2; i++)
    {
        OBJ_tdst_GameObject* a = AI_ActorCodeToObject(IO_O(v, DoorVar("mo_Activators"), i).Get());
        if (a && a == who)
            slot = static_cast<int32_t>(i);
        if (!a && free < 0)
            free = static_cast<int32_t>(i);
    }
    if (slot < 0 && free >= 0 && who)
    {
        IO_O(v, DoorVar("mo_Activators"), free) = sender;
        slot = free;
    }
    else if (slot < 0)
        EmptyRoutine("IO_Door : no slot left for another activator");
    // Only an activator the door keeps can hold it open.
    if (slot >= 0)
        if (AI_tdst_Model* holding = SCR_pst_ModelOfKey(Door_C_HoldingModel); holding && AI_AIHasModel(who, holding))
            IO_I(v, DoorVar("mi_HeldBySpecial")) = 1;
    // A door that has closed but not yet been wound up goes straight back to rest, so that it can
    // open again.
    if (State(v) == Door_C_Closed)
        State(v) = Door_C_Rest;
    // If Run is already on the track it is not set again; mi_Resync asks it to carry on opening
    // from wherever the door stands.
    if (!AI_AITrackIs(2, RunFunction()))
        AI_AITrackSet(2, RunFunction());
    else
        IO_I(v, DoorVar("mi_Resync")) = 1;
    (void)self;
}

bool IsActivator(char* v, OBJ_tdst_GameObject* sender)
{
    OBJ_tdst_GameObject* who = AI_ActorCodeToObject(sender);
    for (uint32_t i = 0; i < 2; i++)
        if (who && AI_ActorCodeToObject(IO_O(v, DoorVar("mo_Activators"), i).Get()) == who)
            return true;
    return false;
}

void Reopen(OBJ_tdst_GameObject* self, char* v)
{
    // In hold mode a clear mi_Hold is what keeps the door open, as Run shows, so reopening clears
    // it and closing sets it.
    const bool holdMode = IO_I(v, DoorVar("mi_HoldMode")) != 0;
    if (State(v) == Door_C_CloseAsked)
    {
        if (holdMode)
            IO_I(v, DoorVar("mi_Hold")) = 0;
        // Pushes the end of the open wait back by one open time: with a state time of 10 and an
        // open time of 5, the door stays until 20 instead of 15.
        IO_F(v, DoorVar("mf_DoorStateTime")) += IO_F(v, DoorVar("mf_OpenTime"));
        Stop(v, {&DoorVar("mi_OpenedPlay"), &DoorVar("mi_CloseStartPlay")});
        State(v) = Door_C_Open;
    }
    else if (State(v) == Door_C_Closing)
    {
        // A sliding door 0.3 open carries on opening from 0.3, because the state time is set back
        // by 0.3 of the open duration.
        if (Turns(v))
            EmptyRoutine("IO_Door : a turning door cannot turn back");
        else
            ResumeFrom(v, OpenFraction(self, v), DoorVar("mf_OpenDuration"));
        if (holdMode)
            IO_I(v, DoorVar("mi_Hold")) = 0;
        State(v) = Door_C_Opening;
    }
    // Set whatever the state was, so a door at rest that is not disabled goes through a full
    // opening from here.
    AI_AITrackSet(2, RunFunction());
}

void CloseOrHold(OBJ_tdst_GameObject* self, char* v)
{
    const bool holdMode = IO_I(v, DoorVar("mi_HoldMode")) != 0;
    switch (State(v))
    {
    case Door_C_Rest:
        // A door at rest has nothing to close, so it is barred from opening instead: Run stops its
        // track as soon as it sees this flag.
        IO_I(v, DoorVar("mi_Disabled")) = 1;
        break;
    case Door_C_OpenAsked:
        IO_F(v, DoorVar("mf_DoorStateTime")) = AI_TIMEGetTime();
        Stop(v, {&DoorVar("mi_MovePlayOpen"), &DoorVar("mi_OpenedPlay")});
        if (holdMode)
            IO_I(v, DoorVar("mi_Hold")) = 1;
        State(v) = Door_C_Closed;
        break;
    case Door_C_Opening:
        // Closing counts from the open end, so the fraction is turned round: a sliding door 0.25
        // open resumes 0.75 into its closing, and Place gets 1 - 0.75 = 0.25, the same spot.
        if (Turns(v))
            EmptyRoutine("IO_Door : a turning door cannot turn back");
        else
            ResumeFrom(v, 1.0f - OpenFraction(self, v), DoorVar("mf_CloseDuration"));
        if (holdMode)
            IO_I(v, DoorVar("mi_Hold")) = 1;
        State(v) = Door_C_Closing;
        break;
    default:
        // In hold mode this lets an open door start its open wait and then close.
        IO_I(v, DoorVar("mi_Hold")) = 1;
    }
}

// Positioning by a drive (moving doors): the sounds of a move toward open
// or rest, then the door at the blend.
void Position(OBJ_tdst_GameObject* self, char* v, float t)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // Both ends are read as positions. The drive changes the place and the sounds but not the
    // state, and Run does not place a door that is fully open, so the two do not compete there.
    const MATH_tdst_Vector& rest = IO_V(v, DoorVar("mv_RestPos"));
    MATH_tdst_Vector p, now;
    AI_MATHVecLerp(&rest, &IO_V(v, DoorVar("mv_OpenPos")), t, &p);
    AI_OBJGetPos(self, &now);
    const bool open = State(v) == Door_C_Open;
    const bool canMove = IO_I(v, DoorVar("mi_MovePlayClose")) == -1 && IO_I(v, DoorVar("mk_OpenedSound")) != 0;
    // The drive asks for the place the door already has, so it has stopped and the move sounds
    // end.
    if (p.x == now.x && p.y == now.y && p.z == now.z)
        Stop(v, {&DoorVar("mi_MovePlayClose"), &DoorVar("mi_MovePlayOpen")});
    else if (Length(rest, p) > Length(rest, now))
    {
        if (open && t != 0.0f && t != 1.0f && canMove)
            Play(self, v, DoorVar("mk_MoveSound"), DoorVar("mi_MoveSoundGroup"), DoorVar("mi_MovePlayClose"));
    }
    else
    {
        IO_I(v, DoorVar("mi_MovePlayOpen")) = -1;
        if (open && t == 1.0f)
        {
            Play(self, v, DoorVar("mk_CloseStartSound"), DoorVar("mi_CloseStartSoundGroup"),
                 DoorVar("mi_CloseStartPlay"));
            IO_I(v, DoorVar("mi_MovePlayOpen")) = IO_I(v, DoorVar("mi_MovePlayClose")) = -1;
        }
        else if (open && t == 0.0f)
        {
            Play(self, v, DoorVar("mk_ClosedSound"), DoorVar("mi_ClosedSoundGroup"), DoorVar("mi_ClosedPlay"));
            // Both move plays are forgotten on arrival, so that the next drive away from rest can
            // start a fresh move sound.
            IO_I(v, DoorVar("mi_MovePlayOpen")) = IO_I(v, DoorVar("mi_MovePlayClose")) = -1;
        }
        else if (open && canMove)
            Play(self, v, DoorVar("mk_MoveSound"), DoorVar("mi_MoveSoundGroup"), DoorVar("mi_MovePlayClose"));
    }
    AI_OBJSetPos(self, &p);
}

// The cells along the vector from the start, one every 0.2, given the
// value; nothing without a grid mode or grids.
void fn_MarkGridLine(OBJ_tdst_GameObject* door, const MATH_tdst_Vector* start, const MATH_tdst_Vector* vector,
                     int32_t value)
{
    char* v = Model.Vars(door);
    if (!v || !IO_I(v, DoorVar("mi_GridMode")) || AI_GRIDGetGridCount(door) <= 0)
        return;
    const float length = std::sqrt(vector->x * vector->x + vector->y * vector->y + vector->z * vector->z);
    // Written as a negation so that a NaN length is turned away along with 0; the length is a
    // divisor below.
    if (!(length > 0.0f))
        return;
    // The far end is left out: a length of 0.5 marks the points at 0, 0.2 and 0.4.
    for (int32_t k = 0; k * GridStep < length; k++)
    {
        const float d = k * GridStep;
        const MATH_tdst_Vector at = {start->x + d * vector->x / length, start->y + d * vector->y / length,
                                     start->z + d * vector->z / length};
        AI_GRIDSetCellValue(door, &at, value);
    }
}

// The door's grid line: through its origin along its own direction.
void MarkGridLine(OBJ_tdst_GameObject* self, char* v, int32_t value)
{
    MATH_tdst_Vector w, start;
    AI_MATHVecLocalToWorld(self, &IO_V(v, DoorVar("mv_GridLineDir")), &w);
    const float half = IO_F(v, DoorVar("mf_GridLineHalfLength"));
    AI_OBJGetPos(self, &start);
    // The line reaches half a length to either side of the door: with a unit direction and a half
    // length of 0.25, the marked points lie at -0.25, -0.05 and 0.15 from its origin.
    start = {start.x - half * w.x, start.y - half * w.y, start.z - half * w.z};
    const MATH_tdst_Vector line = {2.0f * half * w.x, 2.0f * half * w.y, 2.0f * half * w.z};
    fn_MarkGridLine(self, &start, &line, value);
}

void MarkGrid(OBJ_tdst_GameObject* door, const SCR_tdst_Var& value)
{
    SCR_tdst_ProcGuard guard(door);
    char* v = Model.Vars(guard.pst_Object);
    if (!v)
        return;
    // Mode 1 sets the cells on a line worked out from where the door is now. Mode 2 adds a cost
    // over the box that Init stored, which does not follow the door. Other modes mark nothing.
    if (IO_I(v, DoorVar("mi_GridMode")) == 1)
        MarkGridLine(guard.pst_Object, v, IO_I(v, value));
    else if (IO_I(v, DoorVar("mi_GridMode")) == 2 && AI_GRIDGetGridCount(guard.pst_Object) > 0)
        AI_GRIDAddCostInRect(guard.pst_Object, &IO_V(v, DoorVar("mv_GridMin")), &IO_V(v, DoorVar("mv_GridMax")),
                             IO_I(v, value));
}

void Collide(OBJ_tdst_GameObject* self, char* v, const SCR_tdst_Var& flag)
{
    fn_SetDoorCollision(self, IO_I(v, flag));
}

void Words(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    int32_t state = State(v);
    // A door on the move is saved as the end it is heading for, so no half-done move has to be
    // restored: opening with mi_Hold set is saved as Door_C_Open | 0x10. A door held by a special
    // activator is saved as closed, whatever it is doing.
    if (IO_I(v, DoorVar("mi_HeldBySpecial")))
        state = Door_C_Closed;
    else if (state == Door_C_CloseAsked || state == Door_C_Closing)
        state = Door_C_Closed;
    else if (state == Door_C_OpenAsked || state == Door_C_Opening)
        state = Door_C_Open;
    for (const auto& f : SavedFlags)
        if (IO_I(v, f.Name))
            state |= f.Bit;
    out->i_Integer = state;
}

bool Apply(OBJ_tdst_GameObject* self, char* v, const IO_tdst_OwnerWords& w)
{
    const int32_t state = w.i_Integer & 0xF;
    // Refused before anything is written, so the door keeps what it had.
    if (state > Door_C_Open)
        return false;
    // Flags are set but not cleared here, so a flag missing from the save keeps the value it
    // already has. Init has zeroed mi_Disabled, mi_Hold and mi_Resync by then.
    for (const auto& f : SavedFlags)
        if (w.i_Integer & f.Bit)
            IO_I(v, f.Name) = 1;
    State(v) = state;
    // Run takes over in whichever state was loaded: a closed door, for example, is wound up there
    // and brought back to rest.
    if (state != Door_C_Rest)
        AI_AITrackSet(2, RunFunction());
    // An open door is put at its open place at once, which needs the mv_OpenPos that Init worked
    // out. The state time starts now, so the open time is counted afresh after a load.
    if (state == Door_C_Open)
    {
        if (Turns(v))
        {
            const MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f};
            AI_OBJSetSightAndUp(self, &IO_V(v, DoorVar("mv_OpenPos")), &up);
        }
        else
        {
            AI_OBJSetPos(self, &IO_V(v, DoorVar("mv_OpenPos")));
            // Brings the zone's previous position to the same point, so that the jump from rest
            // does not show as a distance between the two.
            AI_COLSetZonePrevPosition(self, &IO_V(v, DoorVar("mv_OpenPos")));
        }
        IO_F(v, DoorVar("mf_DoorStateTime")) = AI_TIMEGetTime();
    }
    return true;
}
} // namespace

// Start, Remove, the save entry and the save message share this one description, so Words and
// Apply have to agree on the layout of the integer.
const IO_tdst_OwnerModel Door_Owner = {DoorVar("mk_owner").ul_Offset, "The owner key is not set for this object", Words,
                                       Apply, false};

// Works out the rest and open places from where the door stands, so it has to run before Start
// loads a state, and with the door still at rest. A world offset wins over a local one, and with
// neither the door turns.
int32_t IO_Door_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, 64);
    // IO_Door_Messages reads its requests from this box.
    AI_MSGAddMessageBox(self);
    AI_OBJSetExtFlagsA(self, ExtFlagScripted, 0);
    if (!AI_OBJTestExtFlagsA(self, 0x1000))
        EmptyRoutine("IO_Door_Init : extended flag 0x1000 missing");
    if (IO_I(v, DoorVar("mk_owner")) == -1)
        EmptyRoutine("IO_Door_Init : owner key not set");
    IO_I(v, DoorVar("mi_Disabled")) = IO_I(v, DoorVar("mi_Hold")) = IO_I(v, DoorVar("mi_Resync")) = 0;
    MATH_tdst_Vector& rest = IO_V(v, DoorVar("mv_RestPos"));
    MATH_tdst_Vector& open = IO_V(v, DoorVar("mv_OpenPos"));
    AI_OBJGetPos(self, &rest);
    const MATH_tdst_Vector& offset = IO_V(v, DoorVar("mv_OpenOffset"));
    if (!IsZero(offset))
        open = {rest.x + offset.x, rest.y + offset.y, rest.z + offset.z};
    else if (!IsZero(IO_V(v, DoorVar("mv_LocalOpenOffset"))))
    {
        MATH_tdst_Vector w;
        AI_MATHVecLocalToWorld(self, &IO_V(v, DoorVar("mv_LocalOpenOffset")), &w);
        open = {rest.x + w.x, rest.y + w.y, rest.z + w.z};
    }
    else
    {
        // Replaces the position stored above with the sight, since a turning door keeps directions
        // in both variables.
        AI_OBJGetSight(self, &rest);
        MATH_tdst_Vector axis;
        AI_MATHVecLocalToWorld(self, &IO_V(v, DoorVar("mv_RotationAxis")), &axis);
        // A turning door without an axis turns about world z rather than
        // about nothing.
        if (IsZero(axis))
        {
            EmptyRoutine("IO_Door_Init : a turning door without a rotation axis");
            axis = {0.0f, 0.0f, 1.0f};
        }
        AI_MATHVecRotateAxis(&rest, &axis, IO_F(v, DoorVar("mf_TurnAngle")), &open);
    }
    if (IO_I(v, DoorVar("mi_GridMode")))
    {
        MATH_tdst_Vector p, bmin, bmax;
        // The position is read again because mv_RestPos holds a direction when the door turns. The
        // bounds are relative to it and become a world box here.
        AI_OBJGetPos(self, &p);
        AI_COLGetBVMin(self, &bmin);
        AI_COLGetBVMax(self, &bmax);
        IO_V(v, DoorVar("mv_GridMin")) = {p.x + bmin.x, p.y + bmin.y, p.z + bmin.z};
        IO_V(v, DoorVar("mv_GridMax")) = {p.x + bmax.x, p.y + bmax.y, p.z + bmax.z};
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Door_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    fn_LoadOwnerState(self, Door_Owner);
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_Door_Messages));
    // Set for a closed door first; ApplyState then switches the collision to suit the state that
    // was loaded.
    Collide(self, v, DoorVar("mi_SolidWhenClosed"));
    const int32_t code = AI_AIExecute(AI_pst_FunctionOfKey(Objects_C_Key_IO_Door_ApplyState));
    if (code != AI_C_Code_CompiledEnd)
        return code;
    fn_MarkGridClosed(self);
    if (IO_I(v, DoorVar("mi_Enabled")))
    {
        if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
            fn_RegisterKeyedObject(manager, self, IO_I(v, DoorVar("mi_EventNumber")));
        if (IO_I(v, DoorVar("mi_StartOpen")))
        {
            // Starting at Door_C_OpenAsked passes over the rest step of Run, so the door opens
            // without the open start sound and without the switch to the opening collision. The
            // return keeps the asleep flag from being set on it.
            State(v) = Door_C_OpenAsked;
            AI_AITrackSet(2, RunFunction());
            return AI_C_Code_CompiledEnd;
        }
    }
    AI_OBJSetExtFlagsA(self, ExtFlagAsleep, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Door_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // The box gives the most recent message first.
    while (AI_MSGGetCount(self) > 0)
    {
        // The message is copied out of the box before it is handled, so the handlers do not work
        // on the box's own storage.
        const AI_tdst_Message msg = *AI_MSGPop(self);
        const AI_tdst_Message* m = &msg;
        if (m->i_Type == 2 && m->i_Id == Door_C_IdOpen)
            OpenRequest(self, v, m->pst_Sender.Get());
        else if (m->i_Type == 2 && m->i_Id == Door_C_IdHold)
            IO_I(v, DoorVar("mi_Hold")) = 1;
        else if (m->i_Type == 2 && (m->i_Id == Door_C_IdRelease || m->i_Id == Door_C_IdClose))
        {
            // Both requests count only while the door is fully open; during a move they are
            // dropped. Run is still on its track in that state and starts the closing.
            if (State(v) == Door_C_Open)
                State(v) = Door_C_CloseAsked;
        }
        // Only an activator may finish the door's cycle.
        else if (m->i_Type == 2 && m->i_Id == Door_C_IdFinish && IsActivator(v, m->pst_Sender.Get()))
            State(v) = Door_C_Closed;
        else if (m->i_Type == Door_C_MsgReopen)
            Reopen(self, v);
        else if (m->i_Type == Door_C_MsgCloseOrHold)
            CloseOrHold(self, v);
        else if (m->i_Type == Door_C_MsgPosition && m->i_Id == 1)
            Position(self, v, IO_f_Value(*m));
        else if (m->i_Type == MsgSave && m->i_Id == SaveId)
            fn_SaveOwnerState(self, Door_Owner);
    }
    return AI_C_Code_CompiledEnd;
}

// Walks through the states in order, and one call can pass through several of them: from rest it
// gets as far as opening, and a finished opening goes on into the open wait. The returns mark
// where the next frame has to take over.
int32_t IO_Door_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (IO_I(v, DoorVar("mi_Disabled")))
    {
        AI_AITrackStop(2);
        return AI_C_Code_CompiledEnd;
    }
    const float now = AI_TIMEGetTime();
    // A reference, not a copy: when ResumeFrom moves the state time, the elapsed tests further
    // down see the new value.
    float& since = IO_F(v, DoorVar("mf_DoorStateTime"));
    // A new open request came while Run was on the track. A door caught 0.4 open while closing
    // turns to opening, and with an open duration of 2 its state time is set 0.8 back.
    if (IO_I(v, DoorVar("mi_Resync")) && State(v) != Door_C_OpenAsked && State(v) != Door_C_Opening)
    {
        if (State(v) != Door_C_Open)
            State(v) = Door_C_Opening;
        ResumeFrom(v, OpenFraction(self, v), DoorVar("mf_OpenDuration"));
        IO_I(v, DoorVar("mi_Resync")) = 0;
    }
    if (State(v) == Door_C_Rest)
    {
        Play(self, v, DoorVar("mk_OpenStartSound"), DoorVar("mi_OpenStartSoundGroup"), DoorVar("mi_OpenStartPlay"));
        Collide(self, v, DoorVar("mi_SolidWhileOpening"));
        State(v) = Door_C_OpenAsked;
    }
    if (State(v) == Door_C_OpenAsked)
    {
        since = now;
        // The grid changes as soon as the opening begins, not when the door is fully open; closing
        // likewise marks it at its start.
        fn_MarkGridOpen(self);
        // The play is forgotten, not stopped, so the start sound can run out under the move sound.
        IO_I(v, DoorVar("mi_OpenStartPlay")) = -1;
        Play(self, v, DoorVar("mk_MoveSound"), DoorVar("mi_MoveSoundGroup"), DoorVar("mi_MovePlayOpen"));
        State(v) = Door_C_Opening;
        return AI_C_Code_CompiledEnd;
    }
    if (State(v) == Door_C_Opening)
    {
        // Placed before the elapsed test so that the last frame, where Blend is held at 1, puts
        // the door exactly on its open place.
        Place(self, v, Blend(v, DoorVar("mf_OpenDuration")));
        if (!AI_TIMEIsElapsed(since, IO_F(v, DoorVar("mf_OpenDuration"))))
            return AI_C_Code_CompiledEnd;
        since = now;
        IO_I(v, DoorVar("mi_MovePlayOpen")) = -1;
        Play(self, v, DoorVar("mk_OpenedSound"), DoorVar("mi_OpenedSoundGroup"), DoorVar("mi_OpenedPlay"));
        IO_RelayEvent(self, IO_I(v, DoorVar("mi_EventNumber")));
        Collide(self, v, DoorVar("mi_SolidWhenOpen"));
        State(v) = Door_C_Open;
    }
    if (State(v) == Door_C_Open)
    {
        const bool held = IO_I(v, DoorVar("mi_HeldBySpecial")) != 0;
        // Moving the state time along each frame keeps the open time from running out. Once
        // mi_Hold is set, the full open time counts from the last such frame. A special holder
        // skips this and reaches the notice below.
        if (IO_I(v, DoorVar("mi_HoldMode")) && !IO_I(v, DoorVar("mi_Hold")) && !held)
        {
            since = now;
            return AI_C_Code_CompiledEnd;
        }
        if (!AI_TIMEIsElapsed(since, IO_F(v, DoorVar("mf_OpenTime"))))
            return AI_C_Code_CompiledEnd;
        if (!IO_I(v, DoorVar("mi_StayOpen")) && !held)
            State(v) = Door_C_CloseAsked;
        else if (!IO_I(v, DoorVar("mi_NoticeSent")))
        {
            for (uint32_t i = 0; i < 2; i++)
                if (OBJ_tdst_GameObject* a = IO_O(v, DoorVar("mo_Activators"), i).Get())
                {
                    IO_SendType(a, self, Door_C_MsgStaysOpen);
                    break;
                }
            IO_I(v, DoorVar("mi_NoticeSent")) = 1;
        }
    }
    if (State(v) == Door_C_CloseAsked)
    {
        IO_I(v, DoorVar("mi_NoticeSent")) = 0;
        // The closing time counts from here, whether the open time ran out or a message asked for
        // the closing.
        since = now;
        fn_MarkGridClosed(self);
        Collide(self, v, DoorVar("mi_SolidWhileClosing"));
        IO_I(v, DoorVar("mi_OpenedPlay")) = -1;
        Play(self, v, DoorVar("mk_MoveSound"), DoorVar("mi_MoveSoundGroup"), DoorVar("mi_MovePlayClose"));
        Play(self, v, DoorVar("mk_CloseStartSound"), DoorVar("mi_CloseStartSoundGroup"), DoorVar("mi_CloseStartPlay"));
        State(v) = Door_C_Closing;
        return AI_C_Code_CompiledEnd;
    }
    if (State(v) == Door_C_Closing)
    {
        // The opening run backwards: 0.25 into the closing the door is 0.75 open, and the last
        // frame puts it on its rest place.
        Place(self, v, 1.0f - Blend(v, DoorVar("mf_CloseDuration")));
        if (!AI_TIMEIsElapsed(since, IO_F(v, DoorVar("mf_CloseDuration"))))
            return AI_C_Code_CompiledEnd;
        IO_I(v, DoorVar("mi_MovePlayClose")) = IO_I(v, DoorVar("mi_CloseStartPlay")) = -1;
        Play(self, v, DoorVar("mk_ClosedSound"), DoorVar("mi_ClosedSoundGroup"), DoorVar("mi_ClosedPlay"));
        if (IO_I(v, DoorVar("mi_CloseDust")))
            if (OBJ_tdst_GameObject* dust = SCR_pst_ObjectOfKey(DustGenerator))
            {
                // The axes form a right-handed frame, x cross y giving z, with y pointing down the
                // world's z axis. The point lies 0.1 in front of the door along its sight.
                MATH_tdst_Vector p, s, x = {1.0f, 0.0f, 0.0f}, y = {0.0f, 0.0f, -1.0f}, z = {0.0f, 1.0f, 0.0f};
                AI_OBJGetPos(self, &p);
                AI_OBJGetSight(self, &s);
                p = {p.x + 0.1f * s.x, p.y + 0.1f * s.y, p.z + 0.1f * s.z};
                AI_OBJGeneratorAddElement(dust, &p, &x, &y, &z, nullptr);
            }
        State(v) = Door_C_Closed;
    }
    // Also reached without a closing move, by the finish message, by CloseOrHold or by a loaded
    // state, so the messages, the collision and the flags are dealt with here and not at the end
    // of the move.
    if (State(v) == Door_C_Closed)
    {
        for (uint32_t i = 0; i < 2; i++)
            if (OBJ_tdst_GameObject* a = IO_O(v, DoorVar("mo_Activators"), i).Get())
                IO_SendType(a, self, Door_C_MsgClosed);
        Collide(self, v, DoorVar("mi_SolidWhenClosed"));
        IO_I(v, DoorVar("mi_Hold")) = IO_I(v, DoorVar("mi_Resync")) = IO_I(v, DoorVar("mi_NoticeSent")) = 0;
        // Back at rest before the track stops, so that the next open request starts a whole cycle.
        State(v) = Door_C_Rest;
        AI_OBJSetExtFlagsA(self, ExtFlagAsleep, 0);
        AI_AITrackStop(2);
        IO_I(v, DoorVar("mi_ClosedPlay")) = -1;
    }
    return AI_C_Code_CompiledEnd;
}

// Brings sounds and collision in line with the state and leaves the state and the place alone. At
// rest or open the six plays are stopped; in the other states those that belong to the phase run
// on, such as the closed sound of a door that has just closed.
int32_t IO_Door_ApplyState()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const int32_t s = State(v);
    if (s == Door_C_Rest || s == Door_C_Open)
    {
        Stop(v, {&DoorVar("mi_OpenStartPlay"), &DoorVar("mi_MovePlayOpen"), &DoorVar("mi_OpenedPlay"),
                 &DoorVar("mi_CloseStartPlay"), &DoorVar("mi_MovePlayClose"), &DoorVar("mi_ClosedPlay")});
        Collide(self, v, s == Door_C_Rest ? DoorVar("mi_SolidWhenClosed") : DoorVar("mi_SolidWhenOpen"));
    }
    else if (s == Door_C_OpenAsked || s == Door_C_Opening)
    {
        if (s == Door_C_OpenAsked)
            Stop(v, {&DoorVar("mi_MovePlayOpen")});
        Stop(v, {&DoorVar("mi_OpenedPlay"), &DoorVar("mi_CloseStartPlay"), &DoorVar("mi_MovePlayClose"),
                 &DoorVar("mi_ClosedPlay")});
        Collide(self, v, DoorVar("mi_SolidWhileOpening"));
    }
    else if (s == Door_C_CloseAsked || s == Door_C_Closing)
    {
        if (s == Door_C_CloseAsked)
            Stop(v, {&DoorVar("mi_MovePlayOpen")});
        Stop(v, {&DoorVar("mi_OpenedPlay"), &DoorVar("mi_ClosedPlay")});
        Collide(self, v, DoorVar("mi_SolidWhileClosing"));
    }
    else if (s == Door_C_Closed)
    {
        Stop(v, {&DoorVar("mi_OpenStartPlay"), &DoorVar("mi_MovePlayOpen"), &DoorVar("mi_OpenedPlay"),
                 &DoorVar("mi_CloseStartPlay"), &DoorVar("mi_MovePlayClose")});
        Collide(self, v, DoorVar("mi_SolidWhenClosed"));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Door_Remove()
{
    return IO_i_SaveAndLeaveKeyed(Door_Owner, SCR_ul_VarsEnd(Door_Vars));
}

int32_t IO_Door_SaveEntry()
{
    return IO_i_SaveEntry(Door_Owner);
}

// Does nothing unless the door asks for switching and its identity flags include the collision
// map. The mask -1 has all bits set, so the two calls are exact opposites: what one passes as the
// second argument, the other passes as the third.
void fn_SetDoorCollision(OBJ_tdst_GameObject* door, int32_t flag)
{
    SCR_tdst_ProcGuard guard(door);
    char* v = Model.Vars(guard.pst_Object);
    if (!v || !IO_I(v, DoorVar("mi_SwitchCollision")) ||
        !AI_OBJTestIdentityFlags(guard.pst_Object, IdentityCollisionMap))
        return;
    if (flag)
        AI_COLChangeActiveCobs(guard.pst_Object, -1, 0);
    else
        AI_COLChangeActiveCobs(guard.pst_Object, 0, -1);
}

void fn_MarkGridOpen(OBJ_tdst_GameObject* door)
{
    MarkGrid(door, DoorVar("mi_GridValueOpen"));
}

void fn_MarkGridClosed(OBJ_tdst_GameObject* door)
{
    MarkGrid(door, DoorVar("mi_GridValueClosed"));
}
