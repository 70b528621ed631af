// The puzzle sequence: its messages (triggers, owner, narration trigger),
// the step routine that places the hero, the narration, the portal's
// call-outs and hum, and the cloth markers that point along the steps.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "HeroProcs.h"
#include "PuzzleKeys.h"
#include "PuzzlePrivate.h"
#include "PuzzleSequence.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"
#include "SCRbuiltins.h"

#include <cmath>
#include <vector>

namespace
{
// Runs a puzzle in which the hero must set off triggers in a given order, its routines sharing one
// variables buffer. The message routine compares a sender with the trigger expected at mi_Step and
// installs the step routine on track 0. That routine waits until the hero has settled, then
// restarts, advances or finishes; after a restart or an advance, a second pass gives control back
// and clears mi_Busy. Track 1 carries the voices: narration or a call-out first, then the repeated
// calls. PuzzleSequence_Init must come before the messages, since it resets the step and adds the
// message box.
char* Vars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

// The reference points into the variables buffer, so writing through it changes the saved
// variable. The index is not checked here; callers bound it first.
int32_t& Int(char* v, std::string_view name, uint32_t i = 0)
{
    return LP_I(v, SCR_Var(Sequence_Vars, name), i);
}

OBJ_tdst_GameObject* Obj(char* v, std::string_view name)
{
    return AI_ActorCodeToObject(LP_O(v, SCR_Var(Sequence_Vars, name)));
}

// Null matches nothing, not even another null, so an empty owner or trigger slot cannot match a
// message without a sender.
bool Same(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    a = AI_ActorCodeToObject(a);
    return a && a == AI_ActorCodeToObject(b);
}

MATH_tdst_Vector PosOf(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p = {0.0f, 0.0f, 0.0f};
    if (o)
        AI_OBJGetPos(o, &p);
    return p;
}

// Unit vector between two points: from the origin to (3, 0, 4) the length is 5 and the result
// (0.6, 0, 0.8). Two equal points give the zero vector, which avoids a division by zero.
MATH_tdst_Vector Direction(const MATH_tdst_Vector& from, const MATH_tdst_Vector& to)
{
    MATH_tdst_Vector d = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return l > 0.0f ? MATH_tdst_Vector{d.x / l, d.y / l, d.z / l} : d;
}

// Columns come from the level's data: one outside the table names none.
int32_t Column(int32_t c)
{
    return c >= 0 && c < Seq_C_Columns ? c : -1;
}

// Steps 0 to 8 have a trigger, one more than have a placement: the ninth trigger ends a
// full-length sequence. Step -1, the restart mark, gives -1.
int32_t TriggerColumn(char* v, int32_t step)
{
    return step >= 0 && step < Seq_C_TriggerOrder ? Column(Int(v, "mi_TriggerOrder", static_cast<uint32_t>(step)))
                                                  : -1;
}

// The column the hero is placed in after this step's trigger. PuzzleSequence_Step takes -1 here as
// the end of the sequence.
int32_t PlacementColumn(char* v, int32_t step)
{
    return step >= 0 && step < Seq_C_MostSteps ? Column(Int(v, "mi_PlacementOrder", static_cast<uint32_t>(step)))
                                               : -1;
}

// The play id is the one PuzzleSequence_Hum stores. Setting it to -1 makes a second call harmless
// and lets the hum start afresh at the next portal.
void StopNarrationSound(char* v)
{
    int32_t& play = Int(v, "mi_PlayId");
    if (play >= 0)
        SOUND_StopPlay(play, 0.0f);
    play = -1;
}

// Faces the hero from the stand point towards the look-at object. Without a hero or a stand point
// he stays where he is.
void PlaceHero(char* v, OBJ_tdst_GameObject* stand, OBJ_tdst_GameObject* lookAt)
{
    OBJ_tdst_GameObject* hero = Obj(v, "mo_Hero");
    if (!hero || !stand)
        return;
    const MATH_tdst_Vector at = PosOf(stand);
    const MATH_tdst_Vector d = Direction(at, PosOf(lookAt));
    fn_TeleportHero(hero, &at, &d);
}

// A missing speaker's line is skipped, so callers can queue a whole exchange without checking who
// is there.
void Voice(OBJ_tdst_GameObject* o, int32_t list, int32_t line, int32_t mode, float delay)
{
    if (o)
        AI_SNDPlayVoice(o, list, line, mode, delay);
}

// Three calls of the hero answered each by the portal, the hero's delays
// given.
void CallPairs(char* v, OBJ_tdst_GameObject* portal, const float (&heroDelays)[3])
{
    OBJ_tdst_GameObject* hero = Obj(v, "mo_Hero");
    for (float d : heroDelays)
    {
        Voice(hero, Seq_C_Prompts, 0, 0, d);
        Voice(portal, Seq_C_Prompts, 1, 0, 1.0f);
    }
}

// The portal is the look-at object of the column whose trigger is expected now, so it changes with
// mi_Step. It is null during a restart, when mi_Step is -1.
OBJ_tdst_GameObject* CurrentPortal(char* v)
{
    return Seq_pst_Cell(v, Seq_C_RowLookAt, TriggerColumn(v, Int(v, "mi_Step")));
}

AI_tdst_Function* Routine(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

void SetCloth(OBJ_tdst_GameObject* marker, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    if (!marker)
        return;
    // Local copies are handed over, because the arguments are const and often temporaries.
    MATH_tdst_Vector first = a, second = b;
    AI_MDFClothSetVectors(marker, &first, &second);
}

// Points the column's marker along the line from its look-at object to its feedback object, or the
// opposite way for sign -1. With direction (1, 0, 0) and sign -1 the two vectors are (-10, 0, 0)
// and (-15, 0, 0).
void AimColumn(char* v, int32_t column, float sign)
{
    OBJ_tdst_GameObject* marker = Seq_pst_Cell(v, Seq_C_RowCloth, column);
    if (!marker)
        return;
    const MATH_tdst_Vector d = Direction(PosOf(Seq_pst_Cell(v, Seq_C_RowLookAt, column)),
                                         PosOf(Seq_pst_Cell(v, Seq_C_RowFeedback, column)));
    const float a = 10.0f * sign, b = 15.0f * sign;
    SetCloth(marker, {d.x * a, d.y * a, d.z * a}, {d.x * b, d.y * b, d.z * b});
}

// End leaves the message routine for this run: the message already taken is dropped and the others
// wait in the queue. Consume goes on to the next message.
enum class Next
{
    Consume,
    End,
};

// The order of the tests matters: the owner and the narration trigger are answered even while a
// step is under way, the puzzle's own triggers are not.
Next SwitchOn(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    OBJ_tdst_GameObject* sender = m.pst_Sender.Get();
    if (Same(sender, Obj(v, "mo_Owner")))
    {
        OBJ_tdst_GameObject* place = Obj(v, "mo_OwnerStartPlace");
        OBJ_tdst_GameObject* hero = Obj(v, "mo_Hero");
        if (place && hero)
        {
            const MATH_tdst_Vector at = PosOf(place);
            MATH_tdst_Vector sight;
            AI_OBJGetSight(place, &sight);
            // Measuring from the origin turns the sight vector into a unit direction.
            const MATH_tdst_Vector d = Direction({0, 0, 0}, sight);
            fn_TeleportHero(hero, &at, &d);
        }
        return Next::Consume;
    }
    if (Same(sender, Obj(v, "mo_NarrationTrigger")))
    {
        // The narration routine raises the stage once it has queued its lines, so the trigger
        // works once per step: at step 0 and stage 0 it starts, and afterwards the stage is 1 and
        // no longer matches.
        if (Int(v, "mi_Step") == Int(v, "mi_NarrationStage"))
        {
            StopNarrationSound(v);
            AI_AITrackSet(1, Routine(Level_C_Key_PuzzleSequence_Narration));
        }
        return Next::Consume;
    }
    if (Int(v, "mi_Busy"))
        return Next::End;
    const int32_t step = Int(v, "mi_Step");
    const int32_t right = TriggerColumn(v, step);
    // mi_Step stays as it is here. The step routine still needs the old value to find the
    // placement, and Advance raises it.
    if (right >= 0 && Same(sender, Seq_pst_Cell(v, Seq_C_RowTrigger, right)))
    {
        fn_SendStepMessage(self, Seq_pst_Cell(v, Seq_C_RowFeedback, right), 0);
        AI_AITrackSet(0, Routine(Level_C_Key_PuzzleSequence_Step));
        return Next::Consume;
    }
    // Whatever else switches the puzzle on counts as a mistake, even a sender that is no trigger.
    // The search just finds whose feedback object to report.
    int32_t found = -1;
    for (int32_t c = 0; c < Seq_C_Columns && found < 0; c++)
        if (Same(sender, Seq_pst_Cell(v, Seq_C_RowTrigger, c)))
            found = c;
    if (found >= 0)
        fn_SendStepMessage(self, Seq_pst_Cell(v, Seq_C_RowFeedback, found), 0);
    else
        EmptyRoutine("PuzzleSequence : switch-on from an object that is no trigger");
    // The step routine reads -1 as a restart, and Restart then puts a real step back.
    Int(v, "mi_Step") = -1;
    AI_AITrackSet(0, Routine(Level_C_Key_PuzzleSequence_Step));
    return Next::Consume;
}

// Sends the hero back to the start, or to the checkpoint once Advance has cleared
// mi_BeforeCheckpoint. Both branches replace the -1 in mi_Step, without which the next pass would
// have no trigger to expect.
void Restart(OBJ_tdst_GameObject* self, char* v)
{
    if (Int(v, "mi_BeforeCheckpoint"))
    {
        PlaceHero(v, Obj(v, "mo_StartStand"), Obj(v, "mo_StartLookAt"));
        fn_SendStepMessage(self, Obj(v, "mo_StartLookAt"), 1);
        Int(v, "mi_Step") = 0;
    }
    else
    {
        PlaceHero(v, Obj(v, "mo_CheckpointStand"), Obj(v, "mo_CheckpointLookAt"));
        fn_SendStepMessage(self, Obj(v, "mo_CheckpointLookAt"), 1);
        Int(v, "mi_Step") = Int(v, "mi_CheckpointStep");
    }
    StopNarrationSound(v);
    // PuzzleSequence_CallOut measures its pause from this time, so it is stored before that
    // routine is installed.
    LP_F(v, SeqVar("mf_LastRestart")) = AI_TIMEGetTime();
    AI_AITrackStop(1);
    AI_AITrackSet(1, Routine(Level_C_Key_PuzzleSequence_CallOut));
    AI_GFXResetEffect1023(self, -1, 0.1f, 0.1f, 0.2f);
    if (const int32_t sound = Int(v, "k_RestartSound"); sound && Obj(v, "mo_Hero"))
        AI_SNDPlay(Obj(v, "mo_Hero"), Seq_C_SoundGroup, static_cast<SoundEventEditorId>(sound));
    fn_ResetStepCloths(self, 0);
}

void Finish(OBJ_tdst_GameObject* self, char* v)
{
    if (const int32_t sound = Int(v, "k_EndSound"); sound && Obj(v, "mo_Hero"))
        AI_SNDPlay(Obj(v, "mo_Hero"), Seq_C_SoundGroup, static_cast<SoundEventEditorId>(sound));
    AI_AITrackStop(1);
    AI_AITrackStop(2);
    AI_AITrackCurStop();
    AI_SNDStopVoices();
    // Set before the owner is told. From here on the message routine answers the owner alone.
    Int(v, "mi_Finished") = 1;
    fn_SendSequenceDone(self);
}

void Advance(OBJ_tdst_GameObject* self, char* v, int32_t column)
{
    // A reference into the buffer: the increment below changes mi_Step itself, and the lookups
    // after it already use the new step.
    int32_t& step = Int(v, "mi_Step");
    OBJ_tdst_GameObject* lookAt = Seq_pst_Cell(v, Seq_C_RowLookAt, column);
    PlaceHero(v, Seq_pst_Cell(v, Seq_C_RowStand, column), lookAt);
    fn_SendStepMessage(self, lookAt, 1);
    // The markers belong to the step just solved, so they are aimed before the increment.
    fn_AimStepCloths(self, step);
    step++;
    StopNarrationSound(v);
    AI_AITrackStop(1);
    // New narration plays when the step catches up with the stage. On first reaching step 1 the
    // stage is 1 and narration runs; after a restart the stage is already 2, so reaching step 1
    // again brings the plain calls.
    if (step == Int(v, "mi_NarrationStage"))
        AI_AITrackSet(1, Routine(Level_C_Key_PuzzleSequence_Narration));
    else
    {
        OBJ_tdst_GameObject* hero = Obj(v, "mo_Hero");
        // The answering portal is that of the new step, so the voice leads the hero to the next
        // trigger.
        OBJ_tdst_GameObject* next = Seq_pst_Cell(v, Seq_C_RowLookAt, TriggerColumn(v, step));
        Voice(hero, Seq_C_Prompts, 0, 3, 2.0f);
        for (int k = 0; k < 3; k++)
        {
            Voice(next, Seq_C_Prompts, 1, 0, 1.0f);
            Voice(hero, Seq_C_Prompts, 0, 0, 20.0f);
        }
        Voice(next, Seq_C_Prompts, 1, 0, 1.0f);
        AI_AITrackSet(1, Routine(Level_C_Key_PuzzleSequence_CallAgain));
    }
    // From this step on a mistake costs a return to the checkpoint, not to the start.
    if (step >= Int(v, "mi_CheckpointStep"))
        Int(v, "mi_BeforeCheckpoint") = 0;
}
} // namespace

// Rows run fastest in the table: row 3 of column 2 is element 3 + 2 * 5 = 13, and the last is 4 +
// 16 * 5 = 84. Callers rely on the null for column -1 and pass on unchecked results of
// TriggerColumn and PlacementColumn.
OBJ_tdst_GameObject* Seq_pst_Cell(char* v, int32_t row, int32_t column)
{
    if (!v || row < 0 || row >= Seq_C_Rows || Column(column) < 0)
        return nullptr;
    const uint32_t at = static_cast<uint32_t>(row + column * Seq_C_Rows);
    return AI_ActorCodeToObject(LP_O(v, SeqVar("mo_Columns"), at));
}

// Tells the hero about an object of the puzzle. He is found by his object key, not through
// mo_Hero. Flag 0 goes with a trigger's feedback object and sends parameter 2; any other flag goes
// with a placement's look-at object and sends 4.
void fn_SendStepMessage(OBJ_tdst_GameObject* sequence, OBJ_tdst_GameObject* object, int32_t flag)
{
    SCR_tdst_ProcGuard g(sequence);
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Seq_C_HeroObjectKey);
    if (!hero)
        return;
    object = AI_ActorCodeToObject(object);
    AI_tdst_Message m;
    // Clearing comes first, since the fields set below must survive it.
    AI_MSGClear(g.pst_Object, &m);
    m.pst_Sender = g.pst_Object;
    m.pst_Object = object;
    if (object)
        AI_OBJGetSight(object, &m.st_VectorB);
    m.i_Type = Seq_C_MsgSwitch;
    m.i_Id = Seq_C_IdStep;
    m.i_Param = flag ? 4 : 2;
    AI_MSGSend(hero, &m);
}

void fn_SendSequenceDone(OBJ_tdst_GameObject* sequence)
{
    SCR_tdst_ProcGuard g(sequence);
    char* v = g.Vars();
    OBJ_tdst_GameObject* owner = v ? Obj(v, "mo_Owner") : nullptr;
    if (!owner)
        return;
    AI_tdst_Message m;
    AI_MSGClear(g.pst_Object, &m);
    m.pst_Sender = g.pst_Object;
    m.i_Type = Seq_C_MsgOn;
    AI_MSGSend(owner, &m);
}

// The argument is a column, not a step. A negative one starts at column 0, and 17 or more clears
// nothing.
void fn_ResetStepCloths(OBJ_tdst_GameObject* sequence, int32_t first)
{
    SCR_tdst_ProcGuard g(sequence);
    char* v = g.Vars();
    for (int32_t c = first < 0 ? 0 : first; v && c < Seq_C_Columns; c++)
        if (OBJ_tdst_GameObject* marker = Seq_pst_Cell(v, Seq_C_RowCloth, c))
        {
            SetCloth(marker, {0, 0, 0}, {0, 0, 0});
            AI_MDFClothReinit(marker);
        }
}

// The marker of the trigger's column points forwards, that of the column the hero is placed in
// backwards. A step outside either order leaves that marker alone.
void fn_AimStepCloths(OBJ_tdst_GameObject* sequence, int32_t step)
{
    SCR_tdst_ProcGuard g(sequence);
    char* v = g.Vars();
    if (!v)
        return;
    AimColumn(v, TriggerColumn(v, step), 1.0f);
    AimColumn(v, PlacementColumn(v, step), -1.0f);
}

void fn_ReaimAllStepCloths(OBJ_tdst_GameObject* sequence)
{
    SCR_tdst_ProcGuard g(sequence);
    char* v = g.Vars();
    if (!v)
        return;
    // Clearing first leaves the markers of steps not yet solved blank. With mi_Step at 3, steps 0,
    // 1 and 2 are then aimed again; with -1 none are.
    fn_ResetStepCloths(g.pst_Object, 0);
    for (int32_t n = 0; n < Int(v, "mi_Step") && n < Seq_C_TriggerOrder; n++)
        fn_AimStepCloths(g.pst_Object, n);
}

int32_t PuzzleSequence_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    Int(v, "mi_Step") = 0;
    fn_ResetStepCloths(self, 0);
    Int(v, "mi_BeforeCheckpoint") = 1;
    for (const char* name : {"mi_Busy", "mi_Finished", "mi_CallOut", "mi_NarrationStage"})
        Int(v, name) = 0;
    AI_MSGAddMessageBox(self);
    return AI_C_Code_CompiledEnd;
}

int32_t PuzzleSequence_FindHero()
{
    // While mo_Hero is empty, PlaceHero and the hero's voice lines do nothing.
    if (char* v = Vars())
        LP_O(v, SeqVar("mo_Hero")) = AI_AIGetMainActor(0);
    return AI_C_Code_CompiledEnd;
}

int32_t PuzzleSequence_ReaimCloths()
{
    fn_ReaimAllStepCloths(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t PuzzleSequence_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        // Copied, so the handling below does not depend on the storage AI_MSGPop points to.
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (Int(v, "mi_Finished") && !Same(m.pst_Sender.Get(), Obj(v, "mo_Owner")))
            return AI_C_Code_CompiledEnd;
        // On and off each come in two forms: a type of their own, or the switch type with an id.
        const bool on = m.i_Type == Seq_C_MsgOn || (m.i_Type == Seq_C_MsgSwitch && m.i_Id == Seq_C_IdOn);
        const bool off = m.i_Type == Seq_C_MsgOff || (m.i_Type == Seq_C_MsgSwitch && m.i_Id == Seq_C_IdOff);
        if (on && SwitchOn(self, v, m) == Next::End)
            return AI_C_Code_CompiledEnd;
        if (off)
        {
            AI_AITrackStop(1);
            AI_SNDStopVoices();
            // Brings the stage back to the current step, so the narration trigger can start that
            // step's narration again.
            Int(v, "mi_NarrationStage") = Int(v, "mi_Step");
            // No narration sound is playing any more: none, not play 0.
            Int(v, "mi_PlayId") = -1;
        }
    }
    return AI_C_Code_CompiledEnd;
}

// Works in two passes. The first moves the hero and sets mi_Busy; a later one, once he has
// settled, gives the player control and stops the track.
int32_t PuzzleSequence_Step()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* hero = Obj(v, "mo_Hero");
    // Stays 1 without a hero, so the sequence does not wait for one who is missing.
    int32_t settled = 1;
    if (hero)
        fn_bIsHeroSettled(hero, &settled);
    if (!settled)
        return AI_C_Code_CompiledEnd;
    if (Int(v, "mi_Busy"))
    {
        if (hero)
            fn_SetPlayerControl(hero, 1);
        Int(v, "mi_Busy") = 0;
        AI_AITrackCurStop();
        return AI_C_Code_CompiledEnd;
    }
    const int32_t step = Int(v, "mi_Step");
    const int32_t column = PlacementColumn(v, step);
    // The restart test must come first, because PlacementColumn gives -1 for step -1 too and the
    // mistake would otherwise finish the puzzle. An order that holds -1 at step 5 ends after five
    // placements, on the sixth right trigger.
    if (step < 0)
        Restart(self, v);
    else if (step >= Seq_C_MostSteps || column < 0)
        Finish(self, v);
    else
        Advance(self, v, column);
    Int(v, "mi_Busy") = 1;
    return AI_C_Code_CompiledEnd;
}

int32_t PuzzleSequence_Narration()
{
    char* v = Vars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    struct Line
    {
        bool Hero;
        int32_t Line, Mode;
        float Delay;
    };
    // One list per stage; the flag tells whether the hero or the current portal speaks the line.
    static const std::vector<Line> stages[7] = {
        {{true, 7, 3, 2.0f}, {false, 8, 0, 1.0f}, {true, 9, 0, 0.5f}, {false, 10, 0, 10.0f}, {false, 11, 0, 2.0f},
         {true, 12, 0, 0.5f}, {false, 13, 0, 5.0f}},
        {{true, 14, 3, 2.0f}, {false, 10, 0, 5.0f}, {false, 11, 0, 15.0f}, {true, 15, 0, 0.5f}},
        {{true, 14, 3, 2.0f}, {false, 16, 0, 5.0f}, {true, 17, 0, 0.5f}, {true, 7, 0, 0.5f}, {false, 18, 0, 5.0f}},
        {{true, 19, 3, 2.0f}, {false, 20, 0, 0.5f}, {true, 21, 0, 0.5f}},
        {{true, 30, 3, 2.0f}, {true, 22, 0, 2.0f}, {false, 23, 0, 0.5f}, {true, 24, 0, 0.5f}, {false, 25, 0, 5.0f},
         {true, 26, 0, 0.5f}},
        {{false, 27, 3, 5.0f}, {true, 22, 0, 5.0f}, {true, 28, 0, 1.0f}, {false, 29, 0, 0.5f}},
        {{true, 14, 3, 2.0f}, {true, 14, 0, 10.0f}},
    };
    // Past stage 6 there is nothing left to tell, and the track goes straight on to the repeated
    // calls.
    int32_t& stage = Int(v, "mi_NarrationStage");
    if (stage >= 0 && stage < 7)
    {
        OBJ_tdst_GameObject* hero = Obj(v, "mo_Hero");
        OBJ_tdst_GameObject* portal = CurrentPortal(v);
        for (const Line& l : stages[stage])
            Voice(l.Hero ? hero : portal, Seq_C_Narration, l.Line, l.Mode, l.Delay);
        stage++;
    }
    AI_AITrackCurChange(Routine(Level_C_Key_PuzzleSequence_CallAgain));
    return AI_C_Code_CompiledEnd;
}

// Waits until 0.5 has passed since the restart, then queues one remark and its calls and hands the
// track to PuzzleSequence_CallAgain.
int32_t PuzzleSequence_CallOut()
{
    char* v = Vars();
    if (!v || !(LP_F(v, SeqVar("mf_LastRestart")) + 0.5f < AI_TIMEGetTime()))
        return AI_C_Code_CompiledEnd;
    int32_t& count = Int(v, "mi_CallOut");
    if (count < 7)
    {
        Voice(Obj(v, "mo_Hero"), Seq_C_Narration, count, 3, 0.0f);
        CallPairs(v, CurrentPortal(v), {10.0f, 20.0f, 20.0f});
    }
    // The count runs from 0 to 14. Values 0 to 6 each speak the narration line of that number, 7
    // to 14 speak none, and after 14 it starts at 0 again.
    count = count >= 14 ? 0 : count + 1;
    AI_AITrackCurChange(Routine(Level_C_Key_PuzzleSequence_CallAgain));
    return AI_C_Code_CompiledEnd;
}

int32_t PuzzleSequence_CallAgain()
{
    char* v = Vars();
    // Waiting for an empty queue keeps the calls from piling up, as this routine stays on its
    // track.
    if (v && AI_SNDIsVoiceQueueEmpty())
        CallPairs(v, CurrentPortal(v), {20.0f, 20.0f, 20.0f});
    return AI_C_Code_CompiledEnd;
}

int32_t PuzzleSequence_Hum()
{
    char* v = Vars();
    if (!v || Int(v, "mi_Step") < 0 || !Int(v, "k_Hum") || !Int(v, "mi_HumEnabled"))
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* portal = CurrentPortal(v);
    if (!portal)
        return AI_C_Code_CompiledEnd;
    int32_t& play = Int(v, "mi_PlayId");
    // A negative id is tested first, so SOUND_IsPlaying is not asked about a play that does not
    // exist.
    if (play < 0 || !SOUND_IsPlaying(play))
        play = AI_SNDPlayAndTrack(portal, Seq_C_SoundGroup, static_cast<SoundEventEditorId>(Int(v, "k_Hum")));
    const MATH_tdst_Vector a = PosOf(Obj(v, "mo_Hero")), b = PosOf(portal);
    const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    // Out of range the hum is turned down, not stopped, so coming back just raises the volume. At
    // distance 24 it is 0, at exactly 25 it is -96.
    SOUND_SetObjectVolume(portal, Seq_C_SoundGroup, d < Seq_C_HumRange ? 0.0f : Seq_C_HumSilent);
    return AI_C_Code_CompiledEnd;
}
