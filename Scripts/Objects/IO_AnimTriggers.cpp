// Animated trigger objects: a message moves on the action their animation
// plays. The two-stage (IO_TwoStageAnim), on/off (IO_OnOffAnim) and
// one-shot (IO_OneShotAnim) models keep that state under their owner keys;
// the random pair (IO_RandomAnimPair) keeps nothing.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AnimVars.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "OwnerKeyState.h"
#include "SCRguard.h"

namespace
{
// The models bind the tables by reference with their row count, so Vars() checks an object's
// buffer against the same table the accessors below read from.
constexpr IO_tdst_Model<sizeof TwoStage_Vars / sizeof TwoStage_Vars[0]> TwoStageModel{TwoStage_Vars};
constexpr IO_tdst_Model<sizeof OnOff_Vars / sizeof OnOff_Vars[0]> OnOffModel{OnOff_Vars};
constexpr IO_tdst_Model<sizeof OneShot_Vars / sizeof OneShot_Vars[0]> OneShotModel{OneShot_Vars};
constexpr IO_tdst_Model<sizeof Pair_Vars / sizeof Pair_Vars[0]> PairModel{Pair_Vars};
constexpr int32_t MsgSave = 7, SaveId = 1, MsgOn = 110, MsgOff = 111, IdOn = 206, CineStart = 2, CineEnd = 3;
constexpr int32_t IdentityMessages = 0x8000, PairStopped = 4;

// The stage is also the number of the action played: 0, 2 and 4 are rests, 1 and 3 the running
// stages between them. The reference points into the object's own variables, so a write through it
// is kept between passes.
int32_t& Stage(char* v)
{
    return IO_I(v, SCR_Var(TwoStage_Vars, "mi_Stage"));
}
int32_t& OnOffState(char* v)
{
    return IO_I(v, SCR_Var(OnOff_Vars, "mi_State"));
}
int32_t& O(char* v, std::string_view name)
{
    return IO_I(v, SCR_Var(OneShot_Vars, name));
}
int32_t& P(char* v, std::string_view name)
{
    return IO_I(v, SCR_Var(Pair_Vars, name));
}

// Saves fold a running stage into the rest it leads to, in the variable
// too; a load plays the action of the state read back.
void TwoStageWords(OBJ_tdst_GameObject* self, char* v, IO_tdst_OwnerWords* out)
{
    int32_t& s = Stage(v);
    if (s == 1 || s == 3)
    {
        // The stage is over for the object too: left running, the stage
        // track would take the folded rest for the start of the next stage.
        s++;
        AI_ACTSetAction(self, s);
        AI_AITrackStop(2);
    }
    out->i_Integer = s;
}

bool TwoStageApply(OBJ_tdst_GameObject* self, char* v, const IO_tdst_OwnerWords& w)
{
    // Read-back values outside 0 to 4 are refused before anything is written, so the object keeps
    // the stage and action its init gave it.
    if (w.i_Integer < 0 || w.i_Integer > 4)
        return false;
    Stage(v) = w.i_Integer;
    AI_ACTSetAction(self, w.i_Integer);
    return true;
}

void OnOffWords(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    int32_t& s = OnOffState(v);
    // A movement is folded into its end: 1 (turning on) becomes 3 (on), 2 (turning off) becomes 0.
    // Unlike the two-stage save, this leaves the action alone, and no run track has to be stopped.
    s = s == 1 ? 3 : (s == 2 ? 0 : s);
    out->i_Integer = s;
}

bool OnOffApply(OBJ_tdst_GameObject* self, char* v, const IO_tdst_OwnerWords& w)
{
    if (w.i_Integer < 0 || w.i_Integer > 3)
        return false;
    OnOffState(v) = w.i_Integer;
    AI_ACTSetAction(self, w.i_Integer);
    return true;
}

void Blocker(char* v, bool solid)
{
    // The two masks are swapped to switch: (-1, 0) for solid, (0, -1) for open. An object without
    // a blocker passes through here with no effect.
    if (OBJ_tdst_GameObject* b = AI_ActorCodeToObject(IO_O(v, SCR_Var(OneShot_Vars, "mo_Blocker")).Get()))
        AI_COLChangeActiveCobs(b, solid ? -1 : 0, solid ? 0 : -1);
}

void OneShotWords(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    // A save taken while the animation still runs stores 0, because mi_Done is set at its very
    // end; such a one-shot counts as not yet played after a load.
    out->i_Integer = O(v, "mi_Done");
}

bool OneShotApply(OBJ_tdst_GameObject* self, char* v, const IO_tdst_OwnerWords& w)
{
    O(v, "mi_Done") = w.i_Integer;
    // A finished one-shot goes straight to its end pose with the way open, skipping action 1. For
    // 0 nothing is touched, and the pose and blocker set by the init stand.
    if (w.i_Integer)
    {
        AI_ACTSetAction(self, 2);
        Blocker(v, false);
    }
    return true;
}

void PlayBoth(char* v, int32_t action)
{
    // Each of the two is resolved on its own, so a missing leader does not keep the follower from
    // playing, nor the other way round.
    for (const char* name : {"mo_Leader", "mo_Follower"})
        if (OBJ_tdst_GameObject* o = AI_ActorCodeToObject(IO_O(v, SCR_Var(Pair_Vars, name)).Get()))
            AI_ACTSetAction(o, action);
}
} // namespace

// The model hands fn_SaveOwnerState and fn_LoadOwnerState the offset of the owner key and the two
// functions that turn the variables into words and back.
const IO_tdst_OwnerModel TwoStage_Owner = {SCR_Var(TwoStage_Vars, "mk_owner").ul_Offset, IO_sz_OwnerKeyNotSet,
                                           TwoStageWords, TwoStageApply, false};
const IO_tdst_OwnerModel OnOff_Owner = {SCR_Var(OnOff_Vars, "mk_owner").ul_Offset, IO_sz_OwnerKeyNotSet, OnOffWords,
                                        OnOffApply, false};
const IO_tdst_OwnerModel OneShot_Owner = {SCR_Var(OneShot_Vars, "mk_owner").ul_Offset, nullptr, OneShotWords,
                                          OneShotApply, false};

int32_t IO_TwoStageAnim_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!TwoStageModel.Vars(self))
        return AI_C_Code_CompiledEnd;
    // The rest action comes before the load, since applying a saved stage sets its own action; in
    // the other order the restored pose would be overwritten.
    AI_ACTSetAction(self, 0);
    fn_LoadOwnerState(self, TwoStage_Owner);
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_TwoStageAnim_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TwoStageAnim_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = TwoStageModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_tdst_Function* run = AI_pst_FunctionOfKey(Objects_C_Key_IO_TwoStageAnim_Run);
    while (AI_MSGGetCount(self) > 0)
    {
        // The message is copied out of the box, so the handling below does not depend on what
        // happens to the box's storage.
        const AI_tdst_Message m = *AI_MSGPop(self);
        // The pattern is tested first: one of type 7 hides the save.
        if (Anim_b_Matches(m.i_Type, m.i_Id, IO_I(v, SCR_Var(TwoStage_Vars, "mi_TriggerMessage"))))
        {
            // A trigger that arrives while a stage runs is dropped: setting the track again is
            // pointless, and the trigger is not remembered for the next stage.
            if (!AI_AITrackIs(2, run))
                AI_AITrackSet(2, run);
        }
        else if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SaveOwnerState(self, TwoStage_Owner);
    }
    return AI_C_Code_CompiledEnd;
}

// Runs on track 2 and carries the object through one stage per trigger. From rest 0 the first pass
// sets stage 1, later passes wait for the animation, then stage 2 is set and the track stops; the
// next trigger does the same from 2 to 4. At 4 a further trigger starts the track, which stops
// itself on its first pass.
int32_t IO_TwoStageAnim_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = TwoStageModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    int32_t& s = Stage(v);
    // Read before any action is set, so it speaks of the animation that was playing when the pass
    // began.
    const bool done = AI_ANIIsMainPlayerDone(self) != 0;
    if (s == 0 || s == 2)
    {
        AI_ACTSetAction(self, s + 1);
        s++;
    }
    else if ((s == 1 || s == 3) && done)
    {
        AI_ACTSetAction(self, s + 1);
        s++;
        // Without the stop, the next pass would find rest 2 and go on to stage 3 with no trigger.
        AI_AITrackStop(2);
    }
    else if (s >= 4)
        AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TwoStageAnim_Save()
{
    return IO_i_SaveEntry(TwoStage_Owner);
}

int32_t IO_OnOffAnim_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!OnOffModel.Vars(self))
        return AI_C_Code_CompiledEnd;
    AI_ACTSetAction(self, 0);
    fn_LoadOwnerState(self, OnOff_Owner);
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_OnOffAnim_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_OnOffAnim_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = OnOffModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const int32_t off = IO_I(v, SCR_Var(OnOff_Vars, "mi_OffMessage"));
    const int32_t on = IO_I(v, SCR_Var(OnOff_Vars, "mi_OnMessage"));
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        int32_t& s = OnOffState(v);
        // Off is tested first, so a message that fits both patterns counts as off. A match is used
        // up even when the state ignores it, and is then not tried as on or as a save.
        if (Anim_b_Matches(m.i_Type, m.i_Id, off))
        {
            // States 1 and 3 both count as on, 0 and 2 as off. The folding done by a save (1 to 3,
            // 2 to 0) therefore never changes which messages are accepted, and a repeated message
            // does not restart the action.
            if (s == 1 || s == 3)
            {
                s = 2;
                AI_ACTSetAction(self, 2);
            }
        }
        else if (Anim_b_Matches(m.i_Type, m.i_Id, on))
        {
            if (s == 0 || s == 2)
            {
                s = 1;
                AI_ACTSetAction(self, 1);
            }
        }
        else if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SaveOwnerState(self, OnOff_Owner);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_OnOffAnim_Save()
{
    return IO_i_SaveEntry(OnOff_Owner);
}

int32_t IO_OneShotAnim_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = OneShotModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    // The flags are only reported on; the init goes on without them.
    if (!AI_OBJTestExtFlagsA(self, 0x1000) || !AI_OBJTestExtFlagsA(self, 0x0400))
        EmptyRoutine("IO_OneShotAnim_Init : extended flags 0x1000 and 0x0400 expected");
    EmptyRoutine(O(v, "mk_owner") == -1 ? "IO_OneShotAnim_Init : owner key not set"
                                        : "IO_OneShotAnim_Init : owner key set");
    AI_ACTSetAction(self, 0);
    // Set from the variable first, then corrected by the load: with mi_Done 0 the blocker is made
    // solid, and a saved 1 opens it again and moves the action to 2.
    Blocker(v, O(v, "mi_Done") == 0);
    fn_LoadOwnerState(self, OneShot_Owner);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_OneShotAnim_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = OneShotModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (O(v, "mi_AddGridCost"))
    {
        MATH_tdst_Vector p, bmin, bmax;
        AI_OBJGetPos(self, &p);
        AI_COLGetBVMin(self, &bmin);
        AI_COLGetBVMax(self, &bmax);
        MATH_tdst_Vector& lo = IO_V(v, SCR_Var(OneShot_Vars, "mv_CostMin"));
        MATH_tdst_Vector& hi = IO_V(v, SCR_Var(OneShot_Vars, "mv_CostMax"));
        // The bounds are relative to the object, so its position is added: at x 10 with bounds -1
        // and 1 the rectangle runs from 9 to 11. It is written to the object's variables and stays
        // there after the call.
        lo = {p.x + bmin.x, p.y + bmin.y, p.z + bmin.z};
        hi = {p.x + bmax.x, p.y + bmax.y, p.z + bmax.z};
        AI_GRIDAddCostInRect(self, &lo, &hi, O(v, "mi_GridCost"));
    }
    // The message track is set here and not in the init, so messages wait in the box until this
    // step has run.
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_OneShotAnim_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_OneShotAnim_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = OneShotModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Type 110 starts it with any id, type 2 with id 206 alone. mi_Running blocks a second
        // start during the animation, mi_Done one after it.
        if ((m.i_Type == MsgOn || (m.i_Type == 2 && m.i_Id == IdOn)) && !O(v, "mi_Running") && !O(v, "mi_Done"))
        {
            O(v, "mi_Running") = 1;
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_OneShotAnim_Run));
        }
        else if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SaveOwnerState(self, OneShot_Owner);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_OneShotAnim_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = OneShotModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // The action playing is itself the state of this routine, so no stage variable is kept: 0
    // leads to 1, 1 to 2 once its animation is done, and anything else to the finish.
    const int32_t action = AI_ACTGetCurrentAction(self);
    if (action == 0)
        AI_ACTSetAction(self, 1);
    else if (action == 1)
    {
        if (AI_ANIIsMainPlayerDone(self))
            AI_ACTSetAction(self, 2);
    }
    else
    {
        // Reached a pass after action 2 was set. The way opens and the one-shot is marked as done
        // together, so a save from here on restores both.
        Blocker(v, false);
        O(v, "mi_Done") = 1;
        AI_AITrackStop(2);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_OneShotAnim_Save()
{
    return IO_i_SaveEntry(OneShot_Owner);
}

int32_t IO_RandomAnimPair_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PairModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (P(v, "mi_AutoStart"))
    {
        PlayBoth(v, 0);
        P(v, "mi_Action") = 0;
        // Marks the pair as running, so a type 110 message does not start it a second time.
        P(v, "mi_Running") = 1;
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_RandomAnimPair_Run));
    }
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_RandomAnimPair_Messages));
    return AI_C_Code_CompiledEnd;
}

// A start or stop message only changes flags and tracks; the actions are chosen in the run
// routine. Type 7 with id 2 or 3 empties the box, which drops the messages queued behind it and
// ends the loop.
int32_t IO_RandomAnimPair_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PairModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == MsgOn && !P(v, "mi_Running") && !P(v, "mi_Finished"))
        {
            P(v, "mi_Running") = 1;
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_RandomAnimPair_Run));
        }
        else if (m.i_Type == MsgOff && P(v, "mi_Running"))
            P(v, "mi_StopRequested") = 1;
        else if (m.i_Type == MsgSave && (m.i_Id == CineStart || m.i_Id == CineEnd))
            AI_MSGClearBox(self);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_RandomAnimPair_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PairModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* leader = AI_ActorCodeToObject(IO_O(v, SCR_Var(Pair_Vars, "mo_Leader")).Get());
    // A missing follower is reported but does not stop the routine, since the timing is read from
    // the leader alone. Without a leader there is nothing to time by.
    if (!leader || !AI_ActorCodeToObject(IO_O(v, SCR_Var(Pair_Vars, "mo_Follower")).Get()))
        EmptyRoutine("IO_RandomAnimPair_Run : the pair needs its leader and its follower");
    if (!leader)
        return AI_C_Code_CompiledEnd;
    const int32_t item = AI_ACTGetCurrentItem(leader);
    // A stop request waits until the leader moves to another item, so the action is not cut in the
    // middle of one. With item 3 noted, a pass that reads 3 goes on and one that reads 4 stops. A
    // noted -1 stands for no item yet and holds the stop back.
    if (P(v, "mi_LastItem") != -1 && item != P(v, "mi_LastItem") && P(v, "mi_StopRequested"))
    {
        PlayBoth(v, PairStopped);
        AI_AITrackStop(2);
        // The message track ends too, so the stop is final: no later message is read, and
        // mi_Finished would refuse a new start.
        AI_AITrackStop(0);
        AI_OBJSetIdentityFlags(self, 0, IdentityMessages);
        P(v, "mi_Action") = PairStopped;
        P(v, "mi_Running") = 0;
        P(v, "mi_StopRequested") = 0;
        P(v, "mi_Finished") = 1;
        return AI_C_Code_CompiledEnd;
    }
    if (AI_ANIIsMainPlayerDone(leader))
    {
        int32_t next = AI_MATHRandomInt(0, 4);
        // A draw that repeats the action playing is drawn again.
        while (next == P(v, "mi_Action"))
            next = AI_MATHRandomInt(0, 4);
        PlayBoth(v, next);
        P(v, "mi_Action") = next;
    }
    // This is the item read before any new action was set in this pass, so the switch to that
    // action can itself show as a change in the next pass and let a waiting stop through.
    P(v, "mi_LastItem") = item;
    return AI_C_Code_CompiledEnd;
}
