// The moon-rod puzzle's machine: set-up, messages (levers and sockets), the
// lever-turn and hand-over states on track 2, the hint lines on track 4,
// and the two clean-up routines.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_snd.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "MoonRodPrivate.h"
#include "ObjectVars.h"
#include "PuzzleKeys.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"

using namespace moon;

namespace
{
char* Vars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

AI_tdst_Function* Routine(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

bool From(const AI_tdst_Message& m, char* v, const char* name)
{
    // An unset variable gives a null object and returns false, so a sender that resolves to null
    // never matches it.
    OBJ_tdst_GameObject* o = Obj(v, name);
    return o && AI_ActorCodeToObject(m.pst_Sender.Get()) == o;
}

// The socket (rod 0-3) that sent the message; -1 for any other sender.
int32_t SocketRod(const AI_tdst_Message& m, char* v)
{
    for (int32_t i = 0; i < Moon_C_Rods; i++)
        if (From(m, v, Rods[i].LitSocket))
            return i;
    return -1;
}

// Says the line once: only while its flag is clear, which it then sets.
void SayOnce(char* v, const char* flag, int32_t line, int32_t mode, float delay)
{
    int32_t& said = Int(v, SCR_Var(MoonRod_Vars, flag));
    if (said)
        return;
    Voice(v, line, mode, delay);
    said = 1;
}

// The speaker's comment on a rod being placed: each rod has its place in
// the expected order (full moon first, then new, half and crescent).
void PlacementLine(char* v, int32_t rod)
{
    // One entry per rod, indexed by rod number. Order is how many rods must already be on holder B
    // for this placement to be in turn.
    struct Line
    {
        int32_t Order, Line, Mode;
        const char* Flag;
    };
    const Line lines[Moon_C_Rods] = {{1, 7, 2, "mi_SaidLine7"}, {3, 9, 2, "mi_SaidLine9"}, {2, 8, 2, "mi_SaidLine8"},
                                     {0, 6, 0, "mi_SaidLine6"}};
    const Line& l = lines[rod];
    const int32_t placed = Int(v, MoonVar("mi_RodsOnB"));
    if (placed == l.Order)
    {
        // Returns even if the line was said before, so a rod placed in turn never gets an
        // out-of-turn line.
        SayOnce(v, l.Flag, l.Line, l.Mode, 1.0f);
        return;
    }
    if (rod == 3)
        return;
    if (placed == 0 && !Int(v, MoonVar("mi_SaidLine22")))
    {
        Voice(v, 22, 2, 1.0f);
        Int(v, MoonVar("mi_SaidLine22")) = 1;
    }
    else
        Voice(v, 26, 2, 1.0f);
}

// Starts a lift or a turn: picks the step, sets both holds and puts GP13_MachineMotion on track 2.
// The motion itself runs there over later frames, and FinishMotion clears the holds.
void LeverMoved(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    // The flag is set only when the line is really given, so if other voices are queued it gets
    // another chance at the next lever move.
    if (!Int(v, MoonVar("mi_SaidLine5")) && AI_SNDIsVoiceQueueEmpty())
    {
        Voice(v, 5, 0, 0.0f);
        Int(v, MoonVar("mi_SaidLine5")) = 1;
    }
    // The sockets stay dark while the machine moves; fn_CheckRodAlignment works them out again in
    // FinishMotion.
    for (uint32_t i = 0; i < Moon_C_Rods; i++)
        SetSocketLayer(v, i, Int(v, MoonVar("mi_DarkSocketValue")));
    for (const char* to : {"mo_LitSocket0", "mo_LitSocket1", "mo_LitSocket2", "mo_LitSocket3", "mo_RodTargetA0",
                           "mo_RodTargetA1", "mo_Required244", "mo_RodTargetA3"})
        Send(self, Obj(v, to), Moon_C_MsgOff);
    const bool leverA = From(m, v, "mo_LeverA");
    const bool raise = m.i_Id == Moon_C_IdRaise;
    // Lever A lifts and lever B turns. Raising B gives StepTurnBack and lowering it gives
    // StepTurn.
    Int(v, MoonVar("mi_Step")) = raise ? (leverA ? Moon_C_StepRaise : Moon_C_StepTurnBack)
                                       : (leverA ? Moon_C_StepLower : Moon_C_StepTurn);
    fn_PlayPivotFeedback(self, 1, raise && leverA, !raise && leverA);
    // While either is set PlayableMessage drops lever moves, so a second one in the same message
    // run can't overwrite mi_Step.
    Int(v, MoonVar("mi_Hold2")) = 1;
    Int(v, MoonVar("mi_Hold")) = 1;
    AI_AITrackSet(2, Routine(Level_C_Key_GP13_MachineMotion));
}

// A socket operated: the machine hands its rod over when the rod faces the
// socket's holder. False when the run ends here.
bool SocketOperated(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    const int32_t i = SocketRod(m, v);
    if (i < 0)
    {
        EmptyRoutine("GP13 : socket message from an unknown sender");
        return false;
    }
    const RodNames& r = Rods[i];
    // Despite its name this holds the rod's state, Moon_C_OnHolderA or Moon_C_OnHolderB, not a yes
    // or no.
    const int32_t onA = Int(v, MoonVar("mi_RodState"), static_cast<uint32_t>(i));
    int32_t facing = 0;
    fn_bAreObjectsAligned(self, &facing, Obj(v, r.HolderB), Obj(v, r.HolderA));
    // No exchange starts when the holders don't face each other. mi_ReleaseReady is set so that a
    // release request is granted at once, as no EndExchange will follow to grant it.
    if (!facing)
    {
        if (onA == Moon_C_OnHolderB && AI_SNDIsVoiceQueueEmpty())
            Voice(v, 25, 2, 1.0f);
        Int(v, MoonVar("mi_ReleaseReady")) = 1;
        return false;
    }
    Sound(self, Int(v, MoonVar("k_SndAccepted")));
    Puff(Obj(v, r.GenStart));
    Puff(Obj(v, r.GenEnd));
    Int(v, MoonVar("mi_ExchangeRod")) = i;
    // Holder B is detached for the exchange; GP13_MachineMotion fathers it to the pivot again at
    // the end.
    if (OBJ_tdst_GameObject* holderB = Obj(v, r.HolderB))
        AI_OBJDetachFromFather(holderB);
    if (onA == Moon_C_OnHolderA)
    {
        Int(v, MoonVar("mi_Step")) = Moon_C_StepPlace;
        PlacementLine(v, i);
        SayOnce(v, "mi_SaidLine28", 28, 0, 1.0f);
    }
    else
        Int(v, MoonVar("mi_Step")) = Moon_C_StepTakeOut;
    Send(self, Obj(v, r.Target), Moon_C_MsgOn);
    // The levers stay blocked until EndExchange. An exchange relies on this and leaves mi_Hold and
    // mi_Hold2 alone.
    fn_BlockLevers(self, 1);
    AI_AITrackSet(2, Routine(Level_C_Key_GP13_MachineMotion));
    return true;
}

// Tells GP13_Messages what to do with a message once its handler returns. The handlers only
// answer; the popping is left to that loop.
enum class Next
{
    Consume, // taken: on to the next message
    Keep,    // left in the box for a later frame; the run ends
    End,     // taken; the run ends
};

// Handles messages while the puzzle can be played. The holds are checked before anything is acted
// on, so no turn, lift or exchange starts during a lever motion.
Next PlayableMessage(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    const bool fromLever = From(m, v, "mo_LeverA") || From(m, v, "mo_LeverB");
    // Taken before the hold check, which would otherwise keep this message in the box until the
    // motion ends.
    if (m.i_Type == Moon_C_MsgLever && m.i_Id == Moon_C_IdFree && fromLever)
        return Next::End;
    if (Int(v, MoonVar("mi_Hold2")) || Int(v, MoonVar("mi_Hold")))
    {
        // A lever moved while the machine moves is dropped; a socket's or a
        // release request waits until the machine is free.
        const bool lever = m.i_Type == Moon_C_MsgLever && (m.i_Id == Moon_C_IdRaise || m.i_Id == Moon_C_IdLower);
        // Messages of other types are dropped here too. A kept message stays on top of the box, so
        // older ones wait behind it.
        return lever || m.i_Type != Moon_C_MsgLever ? Next::End : Next::Keep;
    }
    if (m.i_Type != Moon_C_MsgLever)
        return Next::Consume;
    switch (m.i_Id)
    {
    case Moon_C_IdRaise:
    case Moon_C_IdLower:
        LeverMoved(self, v, m);
        return Next::Consume;
    case Moon_C_IdSocket:
        return SocketOperated(self, v, m) ? Next::Consume : Next::End;
    case Moon_C_IdFree:
        return Next::End;
    case Moon_C_IdReleaseAsk:
        // Request and readiness can come in either order. The request is noted and answered at
        // once if the machine is ready; if not, EndExchange answers it. Both flags are cleared
        // with the answer, so it is given once.
        Int(v, MoonVar("mi_ReleaseAsked")) = 1;
        if (Int(v, MoonVar("mi_ReleaseReady")))
        {
            Send(self, m.pst_Sender.Get(), Moon_C_MsgLever, Moon_C_IdFree);
            Int(v, MoonVar("mi_ReleaseAsked")) = 0;
            Int(v, MoonVar("mi_ReleaseReady")) = 0;
        }
        return Next::Consume;
    default:
        EmptyRoutine("GP13 : unknown message id %d", m.i_Id);
        return Next::End;
    }
}

// Handles messages in the released state. Lever senders, on-messages from two named objects and
// the lit sockets are sorted out first; a Moon_C_MsgLever message still left, whatever its id,
// starts the finale.
Next ReleasedMessage(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    if (From(m, v, "mo_LeverA") || From(m, v, "mo_LeverB"))
        return Next::End;
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (m.i_Type == Moon_C_MsgOn && From(m, v, "mo_CommentSender"))
    {
        if (hero)
            AI_SNDPlayVoice(hero, Moon_C_VoiceList, 14, 0, 0.0f);
        Voice(v, 15, 0, 0.5f);
        Voice(v, 16, 0, 8.0f);
        StartWait(v, 5.0f);
        Int(v, MoonVar("mi_SpeakerStep")) = 6;
        AI_AITrackSet(3, Routine(Level_C_Key_GP13_SpeakerActions));
        return Next::Consume;
    }
    if (m.i_Type == Moon_C_MsgOn && From(m, v, "mo_IgnoredSender"))
        return Next::Consume;
    // Compared as stored, actor codes not resolved.
    bool fromSocket = false;
    for (const RodNames& r : Rods)
        fromSocket = fromSocket || LP_O(v, SCR_Var(MoonRod_Vars, r.LitSocket)) == m.pst_Sender;
    if (m.i_Type != Moon_C_MsgLever || fromSocket)
        return Next::Consume;
    Sound(self, Int(v, MoonVar("k_SndFinaleTriggered")));
    // Track 3 is set again below with step 8, which cuts off what the speaker was doing. Track 4,
    // the hint lines, isn't restarted here.
    AI_AITrackStop(3);
    AI_AITrackStop(4);
    Voice(v, 17, 2, 0.1f);
    Voice(v, 18, 0, 3.0f);
    Voice(v, 19, 0, 5.0f);
    StartWait(v, 0.1f);
    Int(v, MoonVar("mi_SpeakerStep")) = 8;
    AI_AITrackSet(3, Routine(Level_C_Key_GP13_SpeakerActions));
    // Holds the current time for once; around the rod slides and lever motions the same variable
    // is reset to 0.
    Float(v, MoonVar("mf_Covered")) = AI_TIMEGetTime();
    Send(self, Obj(v, "mo_FinaleStartTarget"), Moon_C_MsgOn);
    AI_AITrackSet(2, Routine(Level_C_Key_GP13_FinaleBeams));
    return Next::Consume;
}

// The end of a lever motion: the machine is free again, the sockets light
// by the rods' places and the levers turn by the socket values.
void FinishMotion(OBJ_tdst_GameObject* self, char* v, int32_t raising, int32_t lowering)
{
    Float(v, MoonVar("mf_Covered")) = 0.0f;
    Float(v, MoonVar("mf_Turned")) = 0.0f;
    Int(v, MoonVar("mi_Hold")) = 0;
    // The lever's hold ends with its motion too: left set, every later
    // lever or socket message would be dropped.
    Int(v, MoonVar("mi_Hold2")) = 0;
    // Without this GP13_MachineMotion would run the same step again next frame and start another
    // move.
    AI_AITrackCurStop();
    fn_CheckRodAlignment(self);
    fn_BlockLevers(self, 0);
    // Ends the feedback LeverMoved started, with the same up and down values; both are 0 after a
    // turn.
    fn_PlayPivotFeedback(self, 0, raising, lowering);
}

// Ends an exchange: stops track 2, updates the lever limits for the new placing, unblocks the
// levers and answers a release request that came in meanwhile. With no request waiting,
// mi_ReleaseReady stays set for PlayableMessage to use.
void EndExchange(OBJ_tdst_GameObject* self, char* v, uint32_t rod)
{
    AI_AITrackCurStop();
    fn_UpdateLeverLimits(self);
    fn_BlockLevers(self, 0);
    Sound(self, Int(v, MoonVar("k_SndExchangeDone")));
    Int(v, MoonVar("mi_ReleaseReady")) = 1;
    if (Int(v, MoonVar("mi_ReleaseAsked")))
    {
        Send(self, Obj(v, Rods[rod].LitSocket), Moon_C_MsgLever, Moon_C_IdFree);
        Int(v, MoonVar("mi_ReleaseAsked")) = 0;
        Int(v, MoonVar("mi_ReleaseReady")) = 0;
    }
}
} // namespace

// Puts the machine in its waiting state, with no rods counted on holder B and the levers blocked.
// EndBlock unblocks them when the opening is over.
int32_t GP13_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    for (const char* required : {"mo_Required284", "mo_Required692", "mo_Required352", "mo_Required392",
                                 "mo_RodTargetA0", "mo_RodTargetA1", "mo_Required244", "mo_RodTargetA3"})
        if (!Obj(v, required))
            EmptyRoutine("GP13 : %s is not set", required);
    Int(v, MoonVar("mi_State")) = Moon_C_Waiting;
    OBJ_tdst_GameObject* frame = Obj(v, "mo_Frame");
    if (frame)
        AI_ACTSetAction(frame, 0);
    const int32_t bones[Moon_C_Rods] = {10, 11, 12, 13};
    // Rod i takes bone 10 + i, so rod 3 takes bone 13. Without a frame the entry becomes null and
    // no old reference is left.
    for (uint32_t i = 0; i < Moon_C_Rods; i++)
        LP_O(v, SCR_Var(MoonRod_Vars, Rods[i].Bone)) = frame ? AI_ACTGetBone(frame, bones[i]) : nullptr;
    Layer(Obj(v, "mo_Anchor0"), 25, 2, Int(v, MoonVar("mi_HubLayerInit")));
    for (uint32_t i = 0; i < Moon_C_Rods; i++)
        SetSocketLayer(v, i, Int(v, MoonVar("mi_DarkSocketValue")));
    Layer(Obj(v, "mo_SolvedLookObject"), 1, 0, Int(v, MoonVar("mi_SolvedLayerInit")));
    if (OBJ_tdst_GameObject* core = Obj(v, "mo_Core"))
        for (int32_t e = 0; e < 8; e++)
            AI_GROSetLayerMode(core, e, 2, Int(v, MoonVar("mi_CoreLayerInit")));
    // Rods 1 and 2 are left out: the opening puts them on holder B and hands them over to holder A
    // itself.
    for (uint32_t i : {3u, 0u})
        if (OBJ_tdst_GameObject* rod = Obj(v, Rods[i].Rod))
            if (OBJ_tdst_GameObject* holder = Obj(v, Rods[i].HolderA))
                AI_OBJSetFather(rod, holder);
    if (OBJ_tdst_GameObject* pivot = Obj(v, "mo_Pivot"))
        AI_OBJGetSight(pivot, &LP_V(v, MoonVar("mv_PivotSight")));
    Int(v, MoonVar("mi_RodsOnB")) = 0;
    if (OBJ_tdst_GameObject* a = Obj(v, "mo_Animated404"))
        AI_ACTSetAction(a, 0);
    fn_BlockLevers(self, 1);
    return AI_C_Code_CompiledEnd;
}

// Turns the sockets off and fills in the object references found by key or at run time. The saved
// state is loaded last, when these are in place.
int32_t GP13_Setup()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    for (const char* socket : {"mo_LitSocket0", "mo_LitSocket1", "mo_LitSocket2", "mo_LitSocket3"})
        Send(self, Obj(v, socket), Moon_C_MsgOff);
    struct Generator
    {
        const char* Name;
        uint32_t Key;
    };
    const Generator generators[] = {{"mo_Gen0Start", 0x87005394}, {"mo_Gen0End", 0x87005396},
                                    {"mo_Gen1Start", 0x87005398}, {"mo_Gen1End", 0x870098ed},
                                    {"mo_Gen3Start", 0x8700538e}, {"mo_Gen3End", 0x87005390},
                                    {"mo_Gen2Start", 0x870098eb}, {"mo_Gen2End", 0x870053a2}};
    for (const Generator& g : generators)
        LP_O(v, SCR_Var(MoonRod_Vars, g.Name)) = SCR_pst_ObjectOfKey(g.Key);
    LP_O(v, MoonVar("mo_Hero")) = AI_AIGetMainActor(0);
    fn_LoadGP13State(self);
    return AI_C_Code_CompiledEnd;
}

// Works through the message box, newest first. A refused sender and a save request are handled in
// every mode but the finished one, which drops one message per run. In the opening mode other
// messages are taken and ignored.
int32_t GP13_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        // The message the box gives next (its newest), read before taking.
        const AI_tdst_Message m = *AI_MSGGetMessage(self, AI_MSGGetCount(self) - 1);
        // Read again for each message, because one can change the mode for the next: after the
        // on-message that starts the opening, the rest of the box is treated in the opening mode.
        const int32_t mode = Int(v, MoonVar("mi_State"));
        Next next = Next::Consume;
        if (mode == Moon_C_Finished)
            next = Next::End;
        else if (From(m, v, "mo_RefusedSender"))
            Voice(v, 29, 2, 0.0f);
        else if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
            fn_SaveGP13State(self);
        else if (mode == Moon_C_Waiting)
        {
            if (m.i_Type == Moon_C_MsgOn)
            {
                Int(v, MoonVar("mi_State")) = Moon_C_Opening;
                // GP13_Opening and GP13_MachineMotion share mi_Step and track 2, so the step is
                // reset before the opening goes on the track.
                Int(v, MoonVar("mi_Step")) = 0;
                AI_AITrackSet(4, Routine(Level_C_Key_GP13_Hints));
                AI_AITrackSet(2, Routine(Level_C_Key_GP13_Opening));
            }
        }
        else if (mode == Moon_C_Playable)
            next = PlayableMessage(self, v, m);
        else if (mode == Moon_C_Released)
            next = ReleasedMessage(self, v, m);
        if (next == Next::Keep)
            return AI_C_Code_CompiledEnd;
        // Popped only after handling, which lets Next::Keep leave the message to be read again in
        // a later run.
        AI_MSGPop(self);
        if (next == Next::End)
            return AI_C_Code_CompiledEnd;
    }
    return AI_C_Code_CompiledEnd;
}

// Runs one frame of the step set by LeverMoved or SocketOperated. A lift or turn is a single step
// that ends in FinishMotion. An exchange takes two: TakeOut or Place slides the holders apart and
// moves the rod, then BackToA or BackToB closes them and ends in EndExchange.
int32_t GP13_MachineMotion()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (Int(v, MoonVar("mi_State")) != Moon_C_Playable)
        EmptyRoutine("GP13 : machine motion in mode %d", Int(v, MoonVar("mi_State")));
    int32_t& dial = Int(v, MoonVar("mi_Dial"));
    int32_t& step = Int(v, MoonVar("mi_Step"));
    const int32_t rodIndex = Int(v, MoonVar("mi_ExchangeRod"));
    // An index out of range falls back to rod 0 so that Rods[rod] stays valid; lifts and turns
    // don't use it.
    const uint32_t rod = rodIndex >= 0 && rodIndex < Moon_C_Rods ? static_cast<uint32_t>(rodIndex) : 0u;
    int32_t done = 0;
    switch (step)
    {
    case Moon_C_StepRaise:
    case Moon_C_StepLower:
    {
        const bool up = step == Moon_C_StepRaise;
        // Level 4 is never held: between 3 and 5 the platform goes at once.
        const bool far = up ? dial == 3 : dial == 5;
        fn_LiftPivot(self, &done, up, far ? 10 : 5, far ? 2.0f : 1.0f);
        if (!done)
            break;
        // Changed only once the lift is done. Going up, 2 becomes 3 and 3 becomes 5; going down, 5
        // becomes 3 and 3 becomes 2.
        dial = far ? (up ? 5 : 3) : dial + (up ? 1 : -1);
        const int32_t placed = Int(v, MoonVar("mi_RodsOnB"));
        if (up && dial == 5 && placed == Moon_C_Rods)
            SayOnce(v, "mi_SaidLine10", 10, 2, 0.0f);
        else if (up && dial == 5 && placed >= 1)
            SayOnce(v, "mi_SaidLine21", 21, 2, 0.0f);
        FinishMotion(self, v, up, !up);
        break;
    }
    case Moon_C_StepTurn:
    case Moon_C_StepTurnBack:
        fn_TurnPivot(self, &done, step == Moon_C_StepTurn, Moon_C_QuarterTurn);
        if (done)
            FinishMotion(self, v, 0, 0);
        break;
    case Moon_C_StepTakeOut:
    case Moon_C_StepPlace:
        fn_MoveRod(self, &done, static_cast<int32_t>(rod), Moon_C_SlideApart);
        if (!done)
            break;
        // Reached in the one frame the slide apart ends. The rod changes holder and mf_Covered is
        // cleared for the closing slide of the next step.
        fn_MoveRod(self, &done, static_cast<int32_t>(rod),
                   step == Moon_C_StepPlace ? Moon_C_ToHolderB : Moon_C_ToHolderA);
        Float(v, MoonVar("mf_Covered")) = 0.0f;
        step = step == Moon_C_StepPlace ? Moon_C_StepBackToB : Moon_C_StepBackToA;
        break;
    case Moon_C_StepBackToA:
    case Moon_C_StepBackToB:
    {
        fn_MoveRod(self, &done, static_cast<int32_t>(rod), Moon_C_SlideTogether);
        if (!done)
            break;
        const bool placed = step == Moon_C_StepBackToB;
        // The count, the holder's father and mi_RodState change together, when the holders have
        // closed. PlacementLine relies on the count and SocketOperated on the state, so they must
        // agree.
        Int(v, MoonVar("mi_RodsOnB")) += placed ? 1 : -1;
        if (OBJ_tdst_GameObject* holderB = Obj(v, Rods[rod].HolderB))
            if (OBJ_tdst_GameObject* pivot = Obj(v, "mo_Pivot"))
                AI_OBJSetFather(holderB, pivot);
        Send(self, Obj(v, Rods[rod].Target), Moon_C_MsgOff);
        Float(v, MoonVar("mf_Covered")) = 0.0f;
        Int(v, MoonVar("mi_RodState"), rod) = placed ? Moon_C_OnHolderB : Moon_C_OnHolderA;
        EndExchange(self, v, rod);
        break;
    }
    default:
        EmptyRoutine("GP13 : machine motion step %d", step);
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t GP13_Hints()
{
    char* v = Vars();
    OBJ_tdst_GameObject* hero = v ? Obj(v, "mo_Hero") : nullptr;
    if (!hero)
        return AI_C_Code_CompiledEnd;
    const int32_t* behaviour = GameFlow_pObjectVar<int32_t>(hero, SCR_tdst_Var{"mi_Class", 1208, SCR_C_Int});
    const int32_t* state = GameFlow_pObjectVar<int32_t>(hero, SCR_tdst_Var{"mi_State", 196, SCR_C_Int});
    int32_t& said = Int(v, MoonVar("mi_HintsSaid"));
    int32_t& latch = Int(v, MoonVar("mi_HintLatch"));
    if ((behaviour && *behaviour == 7) || (state && *state == 20))
    {
        if (said == 0)
        {
            Voice(v, 30, 1, 0.0f);
            latch = 1;
            said = 1;
        }
        else if (said == 1 && !latch)
        {
            Voice(v, 31, 1, 0.0f);
            said = 2;
        }
    }
    else
        latch = 0;
    return AI_C_Code_CompiledEnd;
}

// Does nothing while mi_Hold2 is set, so the sound isn't cut off during a lever motion.
int32_t GP13_StopPivotSound()
{
    char* v = Vars();
    if (!v || Int(v, MoonVar("mi_Hold2")))
        return AI_C_Code_CompiledEnd;
    // -1 means no sound is playing. It is stored after the stop, so a repeated call doesn't stop
    // the same play twice.
    int32_t& play = Int(v, MoonVar("mi_PivotPlay"));
    if (play != -1)
        SOUND_StopPlay(play, 0.0f);
    play = -1;
    return AI_C_Code_CompiledEnd;
}

int32_t GP13_DeleteBeams()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    for (uint32_t k = 0; k < Moon_C_Beams; k++)
    {
        // -1 marks an empty slot, written back after each deletion so that a second call deletes
        // nothing.
        int32_t& id = Int(v, MoonVar("mi_BeamId"), k);
        if (id != -1)
            AI_GFXDelete(self, id);
        id = -1;
    }
    return AI_C_Code_CompiledEnd;
}
