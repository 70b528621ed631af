// The mover (IO_Mover): on activation, up to five objects slide along or
// turn about one of their own axes, each over its own duration, with start
// and end sounds and navigation costs; a repeatable mover moves them again
// by the same amount at each activation. What moved is kept under the
// owner key and re-applied at load.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "IOModelsPrivate.h"
#include "MoverVars.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <string_view>

namespace
{
// Moves a row of objects over time and remembers what moved. Init prepares axes, start positions
// and radians; Start, which must come later because Apply uses them, applies the saved word and
// then installs Messages on track 0. An activation notes the start time and sets Move on track 2,
// which advances the objects through MoveObject until the last one ends, then sets mi_MoveDone and
// stops itself. mi_ObjectState, mf_MoveProgress and mv_MoveFrom carry each object between frames.
constexpr IO_tdst_Model<sizeof Mover_Vars / sizeof Mover_Vars[0]> Model{Mover_Vars};
constexpr int32_t ExtFlagAsleep = 0x4000, ExtFlagSetUp = 0x1000, ExtFlagSlides = 0x100, ExtFlagTurns = 0x200;
constexpr int32_t MsgActivate = 110, MsgSave = 7, SaveId = 1, IdOn = 206, IdOnToo = 207;
constexpr int32_t ModeSlide = 0, ModeTurn = 1;
constexpr float DegreesToRadians = 0.017453f;
// The three flags lie above the SavedObjects mask, which covers the bits ObjectBit hands out and
// tells whether an object moved at all.
constexpr int32_t SavedDone = 0x40000000, SavedOnce = 0x20000000, SavedTwice = 0x10000000, SavedObjects = 0x3FFF;

const SCR_tdst_Var& MV(std::string_view name)
{
    return SCR_Var(Mover_Vars, name);
}

int32_t& I(char* v, std::string_view name, uint32_t i = 0)
{
    return IO_I(v, MV(name), i);
}

float& F(char* v, std::string_view name, uint32_t i = 0)
{
    return IO_F(v, MV(name), i);
}

MATH_tdst_Vector& Vec(char* v, std::string_view name, uint32_t i)
{
    return *SCR_pVar<MATH_tdst_Vector>(v, MV(name), i);
}

OBJ_tdst_GameObject* Moved(char* v, uint32_t i)
{
    // Null for an empty entry or an absent actor; callers pass over those.
    return AI_ActorCodeToObject(IO_O(v, MV("mo_MovedObjects"), i).Get());
}

// Bit 5 for object 0 down to bit 1 for object 4.
int32_t ObjectBit(uint32_t i)
{
    return 1 << (5 - i);
}

AI_tdst_Function* MoveFunction()
{
    return AI_pst_FunctionOfKey(Objects_C_Key_IO_Mover_Move);
}

// The cost added over the object's footprint: its position plus its
// bounding volume.
void AddFootprintCost(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* o, int32_t cost)
{
    MATH_tdst_Vector p, bmin, bmax;
    AI_OBJGetPos(o, &p);
    AI_COLGetBVMin(o, &bmin);
    AI_COLGetBVMax(o, &bmax);
    const MATH_tdst_Vector a = {p.x + bmin.x, p.y + bmin.y, p.z + bmin.z};
    const MATH_tdst_Vector b = {p.x + bmax.x, p.y + bmax.y, p.z + bmax.z};
    AI_GRIDAddCostInRect(self, &a, &b, cost);
}

void TurnBy(OBJ_tdst_GameObject* o, char* v, uint32_t i, float angle)
{
    AI_OBJRotateLocalAxis(o, &Vec(v, "mv_MoveAxis", i), angle);
}

void Words(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    // An object under way counts as moved, like a finished one. With objects 0 and 1 finished
    // after one repeat the word is 32 + 16 + SavedOnce + SavedDone = 0x60000030.
    int32_t word = 0;
    for (uint32_t i = 0; i < Mover_C_Objects; i++)
        if (Moved(v, i) && I(v, "mi_ObjectState", i) != Mover_C_ToStart)
            word |= ObjectBit(i);
    // The count is of repeats: it is 0 during the first move and 1 during the second.
    if (I(v, "mi_MoveCount") == 1)
        word |= SavedOnce;
    else if (I(v, "mi_MoveCount") == 2)
        word |= SavedTwice;
    if (I(v, "mi_MoveDone"))
        word |= SavedDone;
    out->i_Integer = word;
}

bool Apply(OBJ_tdst_GameObject*, char* v, const IO_tdst_OwnerWords& w)
{
    I(v, "mi_MoveDone") = (w.i_Integer & SavedDone) ? 1 : 0;
    if (w.i_Integer & SavedOnce)
        I(v, "mi_MoveCount") = 1;
    else if (w.i_Integer & SavedTwice)
        I(v, "mi_MoveCount") = 2;
    // Without an object bit nothing has moved, so the method leaves before it touches a matrix.
    if (!(w.i_Integer & SavedObjects))
        return true;
    for (uint32_t n = Mover_C_Objects; n-- > 0;)
    {
        OBJ_tdst_GameObject* o = Moved(v, n);
        if (!o)
            continue;
        // The slide below covers the whole distance from the initial placement, so the matrix goes
        // back first unless the data asks to keep it.
        if (!I(v, "mi_KeepMatrix"))
            AI_OBJRestoreInitialMatrix(o);
        if (!(w.i_Integer & ObjectBit(n)))
            continue;
        if (I(v, "mi_MoveMode", n) == ModeSlide)
        {
            // The first move counts as well: one repeat at distance 2 gives (1 + 1) * 2 = 4.
            const float d = static_cast<float>(I(v, "mi_MoveCount") + 1) * F(v, "mf_MoveDistance", n);
            const MATH_tdst_Vector& axis = Vec(v, "mv_MoveAxis", n);
            const MATH_tdst_Vector offset = {axis.x * d, axis.y * d, axis.z * d};
            AI_OBJMoveLocal(o, &offset);
        }
        else if (I(v, "mi_MoveMode", n) == ModeTurn)
            TurnBy(o, v, n, F(v, "mf_TurnAmount", n));
        if (I(v, "mi_Repeatable") && I(v, "mi_MoveDone"))
        {
            F(v, "mf_MoveProgress", n) = 0.0f;
            AI_OBJGetPos(o, &Vec(v, "mv_MoveFrom", n));
        }
        // An object saved in mid-move also comes back as finished, so its move is not resumed.
        I(v, "mi_ObjectState", n) = Mover_C_Finished;
        if (I(v, "mi_CollideWhenMoving", n))
            AI_COLChangeActiveCobs(o, -1, 0);
    }
    return true;
}

// Sign of the axis code: -1, 0 or 1.
float Sign(int32_t code)
{
    return code > 0 ? 1.0f : (code < 0 ? -1.0f : 0.0f);
}

// One frame of object i's move; whether it has ended.
bool MoveObject(OBJ_tdst_GameObject* self, char* v, uint32_t i, OBJ_tdst_GameObject* o)
{
    int32_t& state = I(v, "mi_ObjectState", i);
    // The first frame plays the sounds and reports the move as unfinished; movement begins with
    // the next call.
    if (state == Mover_C_ToStart)
    {
        IO_i_Play(o, I(v, "mi_StartSoundGroupA", i), I(v, "mi_StartSoundsA", i));
        IO_i_Play(o, I(v, "mi_StartSoundGroupB", i), I(v, "mi_StartSoundsB", i));
        state = Mover_C_Moving;
        return false;
    }
    if (state == Mover_C_Finished)
        return true;
    const float duration = F(v, "mf_MoveDuration", i);
    // The objects share one start time and differ in their durations.
    const float elapsed = AI_TIMEGetTime() - F(v, "mf_MoveStart");
    // A duration of 0 (or less) ends the move at once.
    float p = duration > 0.0f ? elapsed / duration : 1.0f;
    // With duration 4 and elapsed 1, p is 0.25. The clamp makes the last step land exactly on 1,
    // however late the frame is.
    p = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
    const int32_t mode = I(v, "mi_MoveMode", i);
    if (mode == ModeSlide)
    {
        // Placed from mv_MoveFrom each frame, not added to the last position, so rounding does not
        // build up: at p 0.25 a distance of 8 puts the object 2 along its axis.
        const float d = p * F(v, "mf_MoveDistance", i);
        const MATH_tdst_Vector& axis = Vec(v, "mv_MoveAxis", i);
        const MATH_tdst_Vector local = {axis.x * d, axis.y * d, axis.z * d};
        MATH_tdst_Vector world;
        AI_MATHVecLocalToWorld(o, &local, &world);
        const MATH_tdst_Vector& from = Vec(v, "mv_MoveFrom", i);
        MATH_tdst_Vector at = {from.x + world.x, from.y + world.y, from.z + world.z};
        AI_OBJSetPos(o, &at);
        AI_COLSetZonePrevPosition(o, &at);
    }
    else if (mode == ModeTurn)
        TurnBy(o, v, i, (p - F(v, "mf_MoveProgress", i)) * F(v, "mf_TurnAmount", i));
    else
        EmptyRoutine("IO_Mover_Move : unknown move mode %d", mode);
    // Stored after the turn, which rotates by the difference only: going from 0.25 to 0.5 turns a
    // quarter of mf_TurnAmount. The steps add up to the full amount when p reaches 1.
    F(v, "mf_MoveProgress", i) = p;
    if (p < 1.0f)
        return false;
    // Reached once in a move, since a later call finds the object finished and returns above. The
    // costs go to the end position because the object has already been placed.
    IO_i_Play(o, I(v, "mi_EndSoundGroup", i), I(v, "mi_EndSounds", i));
    if (I(v, "mi_EndGridCost", i) == 1)
        AddFootprintCost(self, o, I(v, "mi_GridValueA", i));
    if (I(v, "mi_EndGridCostB", i) == 1)
        AddFootprintCost(self, o, I(v, "mi_GridValueB", i));
    state = Mover_C_Finished;
    return true;
}

bool IsActivation(const AI_tdst_Message& m)
{
    // Both ids activate: a 207 starts the mover just as a 206 does.
    return m.i_Type == MsgActivate || (m.i_Type == 2 && (m.i_Id == IdOn || m.i_Id == IdOnToo));
}

const IO_tdst_OwnerModel Mover_Owner = {MV("mk_owner").ul_Offset, nullptr, Words, Apply, false};
} // namespace

int32_t IO_Mover_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, 64);
    AI_MSGAddMessageBox(self);
    if (I(v, "mk_owner") == IO_C_NoOwnerKey)
        EmptyRoutine("IO_Mover_Init : owner key not set");
    if (!AI_OBJTestExtFlagsA(self, ExtFlagSetUp))
        EmptyRoutine("IO_Mover_Init : extended flag 0x1000 missing");
    for (uint32_t n = 0; n < Mover_C_Objects; n++)
    {
        OBJ_tdst_GameObject* o = Moved(v, n);
        if (!o)
            continue;
        const int32_t mode = I(v, "mi_MoveMode", n);
        if (mode == ModeSlide && !AI_OBJTestExtFlagsA(o, ExtFlagSlides))
            EmptyRoutine("IO_Mover_Init : a sliding object lacks extended flag 0x100");
        else if (mode == ModeTurn && !AI_OBJTestExtFlagsA(o, ExtFlagTurns))
            EmptyRoutine("IO_Mover_Init : a turning object lacks extended flag 0x200");
        I(v, "mi_ObjectState", n) = Mover_C_ToStart;
        F(v, "mf_MoveProgress", n) = 0.0f;
        const int32_t code = I(v, "mi_AxisCode", n);
        const float s = Sign(code);
        // Codes 1, 2 and 3 stand for x, y and z, and the sign gives the direction: -2 becomes (0,
        // -1, 0). With another code the axis is left as the data has it.
        MATH_tdst_Vector& axis = Vec(v, "mv_MoveAxis", n);
        if (code == 1 || code == -1)
            axis = {s, 0.0f, 0.0f};
        else if (code == 2 || code == -2)
            axis = {0.0f, s, 0.0f};
        else if (code == 3 || code == -3)
            axis = {0.0f, 0.0f, s};
        AI_OBJGetPos(o, &Vec(v, "mv_MoveFrom", n));
        // Converted in place, 90 becoming about 1.571, so a second run on the same variables would
        // scale the amount again.
        F(v, "mf_TurnAmount", n) *= DegreesToRadians;
        // Messages and Apply pass the two masks the other way round once the object is activated
        // or restored as moved.
        if (I(v, "mi_CollideWhenMoving", n))
            AI_COLChangeActiveCobs(o, 0, -1);
        if (I(v, "mi_EndGridCost", n) == 1)
            AddFootprintCost(self, o, I(v, "mi_GridValueA", n));
    }
    I(v, "mi_MoveCount") = 0;
    F(v, "mf_MoveStart") = 0.0f;
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Mover_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!Model.Vars(self))
        return AI_C_Code_CompiledEnd;
    AI_OBJSetExtFlagsA(self, ExtFlagAsleep, 0);
    // Loaded before the message track is set, so an activation meets the restored state.
    fn_LoadOwnerState(self, Mover_Owner);
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_Mover_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Mover_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == MsgSave && m.i_Id == SaveId)
        {
            fn_SaveOwnerState(self, Mover_Owner);
            continue;
        }
        if (!IsActivation(m))
            continue;
        // Asked anew for each message, because an earlier one in this run may have started the
        // move.
        const bool running = AI_AITrackIs(2, MoveFunction());
        if (I(v, "mi_Repeatable"))
        {
            // Readies a finished mover for another move: the objects start from where they now
            // stand, and clearing mi_MoveDone lets the test below pass.
            if (I(v, "mi_MoveDone") == 1)
            {
                for (uint32_t n = 0; n < Mover_C_Objects; n++)
                    if (OBJ_tdst_GameObject* o = Moved(v, n))
                    {
                        I(v, "mi_ObjectState", n) = Mover_C_ToStart;
                        F(v, "mf_MoveProgress", n) = 0.0f;
                        AI_OBJGetPos(o, &Vec(v, "mv_MoveFrom", n));
                    }
                I(v, "mi_MoveCount") += 1;
                I(v, "mi_MoveDone") = 0;
            }
            else if (running)
                return AI_C_Code_CompiledEnd; // the rest of the box waits a frame
        }
        // Keeps a finished single-use mover at rest, and keeps a move under way from having its
        // start time reset.
        if (I(v, "mi_MoveDone") == 1 || running)
            continue;
        F(v, "mf_MoveStart") = AI_TIMEGetTime();
        for (uint32_t n = 0; n < Mover_C_Objects; n++)
            if (OBJ_tdst_GameObject* o = Moved(v, n); o && I(v, "mi_CollideWhenMoving", n))
                AI_COLChangeActiveCobs(o, -1, 0);
        AI_AITrackSet(2, MoveFunction());
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Mover_Move()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    bool done = true;
    // MoveObject stands first in the condition so that it is called for each object even after one
    // has reported unfinished. Without objects done stays true and the move ends at once.
    for (uint32_t i = 0; i < Mover_C_Objects; i++)
        if (OBJ_tdst_GameObject* o = Moved(v, i))
            done = MoveObject(self, v, i, o) && done;
    if (done)
    {
        I(v, "mi_MoveDone") = 1;
        AI_OBJSetExtFlagsA(self, ExtFlagAsleep, 0);
        AI_AITrackStop(2);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Mover_SaveEntry()
{
    return IO_i_SaveEntry(Mover_Owner);
}
