// The moon-rod puzzle's opening: the speaker talks, two rods are handed
// from holder B to holder A while the pivot sinks, turns and rises, and the
// puzzle is left playable with its levers free.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "GameFlowManagers.h"
#include "MoonRodPrivate.h"
#include "ObjectsProcs.h"
#include "PuzzleKeys.h"
#include "SCRresolve.h"

using namespace moon;

namespace
{
// Changes nothing unless both objects are set.
void Onto(char* v, const char* child, const char* father)
{
    OBJ_tdst_GameObject* c = Obj(v, child);
    OBJ_tdst_GameObject* f = Obj(v, father);
    if (c && f)
        AI_OBJSetFather(c, f);
}

void Detach(char* v, const char* name)
{
    if (OBJ_tdst_GameObject* o = Obj(v, name))
        AI_OBJDetachFromFather(o);
}

void Act(char* v, const char* name, int32_t action)
{
    if (OBJ_tdst_GameObject* o = Obj(v, name))
        AI_ACTSetAction(o, action);
}

// A missing speaker counts as done, so the steps that wait for the animation can't stall on it.
bool SpeakerDone(char* v)
{
    OBJ_tdst_GameObject* s = Obj(v, "mo_Speaker");
    return !s || AI_ANIIsMainPlayerDone(s);
}

// A hand-over to holder A: the holders slide apart, the rod changes holder
// in the frame the slide ends.
bool SlideToHolderA(OBJ_tdst_GameObject* self, int32_t rod)
{
    int32_t done = 0;
    // done stays 0 until the slide ends, so the caller comes back each frame and the rod is handed
    // over once, in the call that returns true.
    fn_MoveRod(self, &done, rod, Moon_C_SlideApart);
    if (!done)
        return false;
    fn_MoveRod(self, &done, rod, Moon_C_ToHolderA);
    return true;
}

// Leaves the puzzle playable: dial at 0, holds clear so that PlayableMessage accepts lever moves,
// and the speaker routine on track 3.
void EndBlock(OBJ_tdst_GameObject* self, char* v)
{
    fn_CutRewindHistory(SCR_pst_ObjectOfKey(Moon_C_RewindManagerKey), 1.0f);
    Int(v, MoonVar("mi_State")) = Moon_C_Playable;
    Int(v, MoonVar("mi_Dial")) = 0;
    Int(v, MoonVar("mi_OpeningFlag")) = 0;
    StartWait(v, 2.0f);
    Int(v, MoonVar("mi_SpeakerStep")) = 0;
    AI_AITrackSet(3, AI_pst_FunctionOfKey(Level_C_Key_GP13_SpeakerActions));
    // Matches where the rods are by now: GP13_Init fathers rods 3 and 0 to holder A, and the
    // opening hands over rods 1 and 2.
    for (uint32_t i = 0; i < Moon_C_Rods; i++)
        Int(v, MoonVar("mi_RodState"), i) = Moon_C_OnHolderA;
    ResetMotion(v);
    Int(v, MoonVar("mi_Hold2")) = 0;
    Int(v, MoonVar("mi_Hold")) = 0;
    struct Value
    {
        const char* Socket;
        int32_t Value;
    };
    for (const Value& s : {Value{"mo_Socket472", 12}, Value{"mo_Socket400", 2}, Value{"mo_Socket424", 14},
                           Value{"mo_Socket212", 0}, Value{"mo_Socket344", 11}, Value{"mo_Socket372", 7}})
        if (OBJ_tdst_GameObject* socket = Obj(v, s.Socket))
            AI_COLSetZoneValue(socket, 2, s.Value);
    for (const char* o : {"mo_Opening224", "mo_Opening572", "mo_Opening336", "mo_Opening332", "mo_Required392",
                          "mo_Required692", "mo_Required352", "mo_Required284"})
        Onto(v, o, "mo_Pivot");
    Detach(v, "mo_LiftPartner");
    // Only socket 3 is lit here; its rod is the one PlacementLine expects first.
    SetSocketLayer(v, 3, Int(v, MoonVar("mi_LitSocketValue")));
    Send(self, Obj(v, "mo_LitSocket3"), Moon_C_MsgOn, 0);
    // mi_Step is left as it is, so without this stop the default case would run the whole block
    // again next frame.
    AI_AITrackCurStop();
    fn_BlockLevers(self, 0);
    if (OBJ_tdst_GameObject* leverA = Obj(v, "mo_LeverA"))
        fn_SetRotationLimits(leverA, Moon_C_Free, Moon_C_Locked);
}
} // namespace

// Runs one step per frame, kept in mi_Step. Steps 0 to 9 are speech and waits, 100 to 103 bring
// the pivot to the first hand-over, 104 to 106 hand over rod 1, 107 and 108 move the pivot on, 109
// to 111 hand over rod 2, and 112 sinks the pivot. Step 113 has no case of its own and so reaches
// EndBlock.
int32_t GP13_Opening()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (Int(v, MoonVar("mi_State")) != Moon_C_Opening)
        EmptyRoutine("GP13 : opening in state %d", Int(v, MoonVar("mi_State")));
    int32_t& step = Int(v, MoonVar("mi_Step"));
    const int32_t dark = Int(v, MoonVar("mi_DarkSocketValue"));
    const int32_t lit = Int(v, MoonVar("mi_LitSocketValue"));
    int32_t done = 0;
    switch (step)
    {
    case 0:
        Send(self, Obj(v, "mo_StartTarget"), Moon_C_MsgOn, 0);
        Act(v, "mo_Speaker", 1);
        Voice(v, 0, 2, 0.0f);
        StartWait(v, 0.5f);
        step = 1;
        break;
    case 1:
        if (!WaitOver(v))
            break;
        // The skip watcher runs beside the opening until step 111 stops track 3.
        AI_AITrackSet(3, AI_pst_FunctionOfKey(Level_C_Key_GP13_SkipWatcher));
        step = 3;
        break;
    case 3:
        if (SpeakerDone(v))
            step = 6;
        break;
    case 4:
        StartWait(v, 2.0f);
        step = 5;
        break;
    case 5:
        if (WaitOver(v))
            step = 6;
        break;
    case 6:
        Act(v, "mo_Speaker", 2);
        Voice(v, 1, 0, 0.5f);
        Act(v, "mo_Opening264", 2);
        step = 7;
        break;
    case 7:
        if (SpeakerDone(v))
            step = 8;
        break;
    case 8:
        StartWait(v, 0.5f);
        step = 9;
        break;
    case 9:
        if (WaitOver(v))
            step = 100;
        break;
    case 100:
        // Rods 1 and 2 go on their B holders, ready to be handed over. The B holders ride on the
        // pivot from here, while the A holders are detached and don't follow it.
        Onto(v, "mo_Rod1", "mo_HolderB1");
        Onto(v, "mo_Rod2", "mo_HolderB2");
        for (const char* holder : {"mo_HolderB0", "mo_HolderB1", "mo_HolderB3", "mo_HolderB2"})
            Onto(v, holder, "mo_Pivot");
        for (const char* holder : {"mo_HolderA0", "mo_HolderA1", "mo_HolderA3", "mo_HolderA2"})
            Detach(v, holder);
        ResetMotion(v);
        step = 101;
        fn_PlayPivotFeedback(self, 1, 0, 1);
        Act(v, "mo_Speaker", 3);
        Voice(v, 2, 0, 0.5f);
        Voice(v, 3, 0, 5.0f);
        Voice(v, 4, 0, 5.0f);
        break;
    case 101:
        // The lifts add up to 25 down: 10 and 5 down for rod 1, 5 up for rod 2, then 15 down.
        // GP13_MachineMotion covers the same 25 between levels 5 and 0, in one move of 10 and
        // three of 5.
        fn_LiftPivotAtUnitSpeed(self, &done, 0, 10);
        if (!done)
            break;
        step = 102;
        ResetMotion(v);
        // Feedback is ended with the same directions it was started with before the next motion's
        // begins; 0, 0 is used for a turn.
        fn_PlayPivotFeedback(self, 0, 0, 1);
        fn_PlayPivotFeedback(self, 1, 0, 0);
        break;
    case 102:
        fn_TurnPivot(self, &done, 0, Moon_C_QuarterTurn);
        if (!done)
            break;
        step = 103;
        ResetMotion(v);
        fn_PlayPivotFeedback(self, 0, 0, 0);
        fn_PlayPivotFeedback(self, 1, 0, 1);
        break;
    case 103:
        fn_LiftPivotAtUnitSpeed(self, &done, 0, 5);
        if (!done)
            break;
        step = 104;
        ResetMotion(v);
        fn_PlayPivotFeedback(self, 0, 0, 1);
        break;
    case 104:
    case 109:
    {
        // Both hand-overs share their code. The rod is worked out from step before step is raised,
        // as the number alone tells them apart.
        const uint32_t rod = step == 104 ? 1 : 2;
        // Taken off the pivot for the slides, and fathered to it again once the holders have
        // closed.
        Detach(v, Rods[rod].HolderB);
        SetSocketLayer(v, rod, lit);
        Sound(self, Int(v, MoonVar("k_SndAccepted")));
        step = step + 1;
        Puff(Obj(v, Rods[rod].GenStart));
        Puff(Obj(v, Rods[rod].GenEnd));
        break;
    }
    case 105:
    case 110:
    {
        const uint32_t rod = step == 105 ? 1 : 2;
        if (!SlideToHolderA(self, static_cast<int32_t>(rod)))
            break;
        Float(v, MoonVar("mf_Covered")) = 0.0f;
        Onto(v, Rods[rod].Rod, Rods[rod].HolderA);
        step = step + 1;
        break;
    }
    case 106:
    case 111:
    {
        const uint32_t rod = step == 106 ? 1 : 2;
        fn_MoveRod(self, &done, static_cast<int32_t>(rod), Moon_C_SlideTogether);
        if (!done)
            break;
        if (step == 111)
            AI_AITrackStop(3);
        Sound(self, Int(v, MoonVar("k_SndExchangeDone")));
        Onto(v, Rods[rod].HolderB, "mo_Pivot");
        Float(v, MoonVar("mf_Covered")) = 0.0f;
        step = step + 1;
        SetSocketLayer(v, rod, dark);
        // step has already been raised here. Coming from 106 it is 107 and the feedback is for
        // rising; coming from 111 it is 112 and the feedback is for sinking.
        fn_PlayPivotFeedback(self, 1, step == 107, step == 112);
        break;
    }
    case 107:
        fn_LiftPivotAtUnitSpeed(self, &done, 1, 5);
        if (!done)
            break;
        step = 108;
        ResetMotion(v);
        fn_PlayPivotFeedback(self, 0, 1, 0);
        fn_PlayPivotFeedback(self, 1, 0, 0);
        break;
    case 108:
        // Undoes the quarter turn of step 102, so rod 2 is handed over with the pivot turned back.
        fn_TurnPivot(self, &done, 1, Moon_C_QuarterTurn);
        if (!done)
            break;
        step = 109;
        ResetMotion(v);
        fn_PlayPivotFeedback(self, 0, 0, 0);
        break;
    case 112:
        fn_LiftPivotAtUnitSpeed(self, &done, 0, 15);
        if (!done)
            break;
        step = 113;
        ResetMotion(v);
        fn_PlayPivotFeedback(self, 0, 0, 1);
        break;
    default:
        EndBlock(self, v);
        break;
    }
    return AI_C_Code_CompiledEnd;
}
