// The forge puzzle: valve turns light the pipes along their path for a
// moment, releases rebuild the steady flow from the four valve states.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_prt.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "ForgePuzzle.h"
#include "PuzzleKeys.h"
#include "PuzzlePrivate.h"
#include "SCRguard.h"

#include <algorithm>

namespace
{
// Lights and darkens pipe generators in answer to lever messages. Init darkens the pipes, lights
// the starting one and adds the message box that the Messages routine empties into
// fn_HandleValveMessage. A turn lights the pipes of the state being left, then changes that state;
// the last release darkens them and moves the flow to the end that SteadyEnd computes. Both sides
// share mi_OpenFlows, which counts turns against releases, and mi_Position, the index of the
// flow's present end. With two or more turns open, a separate track darkens the timed pipes after
// a delay.
OBJ_tdst_GameObject* Pipe(char* v, int32_t offset)
{
    return AI_ActorCodeToObject(*reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(v + offset));
}

void PipeOn(OBJ_tdst_GameObject* pipe)
{
    if (pipe)
        AI_OBJGeneratorSetFlags(pipe, Forge_C_PipeShown, Forge_C_PipeOff);
}

void PipeOff(OBJ_tdst_GameObject* pipe)
{
    if (pipe)
        AI_OBJGeneratorSetFlags(pipe, Forge_C_PipeOff, 0);
}

// The end pipe of each flow position, by its variable.
constexpr int32_t EndPipes[Forge_C_Positions] = {48, 52, 164, 0, 176, 260, 188, 252, 192};

// Moves the flow's end: the old end pipe off, the new one on.
void SetEnd(char* v, int32_t position)
{
    // The old end goes off before the new one goes on, so setting the same position again leaves
    // its pipe lit. The new position must be a valid EndPipes index: callers have to catch the -1
    // of SteadyEnd themselves.
    int32_t& at = LP_I(v, ForgeVar("mi_Position"));
    if (at >= 0 && at < Forge_C_Positions)
        PipeOff(AI_ActorCodeToObject(LP_O(v, ForgeVar("mo_EndPipe"), static_cast<uint32_t>(at))));
    PipeOn(Pipe(v, EndPipes[position]));
    at = position;
}

// While the flow reaches a valve, a turn moves the end back to Position and lights PipesA or
// PipesB, by the state being left. Pipe entries are byte offsets into the variables, so 0 is a
// real pipe and -1 ends a list.
struct ValveFlow
{
    int32_t From;      // the valve applies when the flow ends beyond this position
    int32_t Position;  // where its own end pipe stands
    int32_t StateA, PipesA[3];
    int32_t StateB, PipesB[3];
};
// Timed pipes by state: two, or three for the state that feeds further.
constexpr ValveFlow Flows[Forge_C_Valves] = {
    {-1, 0, 3, {52, 84, -1}, 2, {52, 84, 256}},
    {2, 2, 3, {0, 92, -1}, 4, {0, 92, 248}},
    {4, 4, 2, {260, 168, -1}, 3, {260, 168, 220}},
    {6, 6, 2, {252, 180, -1}, 1, {252, 180, 212}},
};

int32_t ValveOf(char* v, OBJ_tdst_GameObject* sender)
{
    sender = AI_ActorCodeToObject(sender);
    const char* levers[Forge_C_Valves] = {"mo_Lever0", "mo_Lever1", "mo_Lever2", "mo_Lever3"};
    for (int32_t k = 0; k < Forge_C_Valves; k++)
    {
        OBJ_tdst_GameObject* lever = AI_ActorCodeToObject(LP_O(v, SCR_Var(Forge_Vars, levers[k])));
        if (sender && lever == sender)
            return k;
    }
    return -1;
}

OBJ_tdst_GameObject* Lamp(char* v, int32_t valve)
{
    const char* lamps[Forge_C_Valves] = {"mo_Lamp0", "mo_Lamp1", "mo_Lamp2", "mo_Lamp3"};
    return LP_O(v, SCR_Var(Forge_Vars, lamps[valve])).Get();
}

// The steady flow's end from the four valve states; -1 keeps the flow.
int32_t SteadyEnd(const int32_t s[Forge_C_Valves])
{
    // The valves stand in series: the first one that does not pass the flow on decides, and later
    // states are not looked at. States 3, 3, 2, 2 stop at valve 0 and give 1; 2, 4, 2, 2 pass two
    // valves and give 5; 2, 4, 3, 1 give 8.
    if (s[0] == 3)
        return 1;
    if (s[0] != 2)
        return -1;
    if (s[1] == 1 || s[1] == 2)
        return 2;
    if (s[1] == 3)
        return 3;
    if (s[1] != 4)
        return -1;
    if (s[2] == 1 || s[2] == 4)
        return 4;
    if (s[2] == 2)
        return 5;
    if (s[2] != 3)
        return -1;
    if (s[3] == 3 || s[3] == 4)
        return 6;
    if (s[3] == 2)
        return 7;
    return s[3] == 1 ? 8 : -1;
}
} // namespace

void fn_SendForgeMessage(OBJ_tdst_GameObject* forge, int32_t type, int32_t param, OBJ_tdst_GameObject* target)
{
    SCR_tdst_ProcGuard g(forge);
    target = AI_ActorCodeToObject(target);
    if (!target)
    {
        EmptyRoutine("GP73_Forges : _GP63_70_Forges : Trying to send a message to a NULL destination!");
        return;
    }
    AI_tdst_Message m;
    AI_MSGClear(g.pst_Object, &m);
    m.i_Type = type;
    m.i_Param = param;
    m.pst_Sender = g.pst_Object;
    AI_MSGSend(target, &m);
}

void fn_OpenValveFlow(OBJ_tdst_GameObject* forge, int32_t valve)
{
    SCR_tdst_ProcGuard g(forge);
    char* v = g.Vars();
    if (!v || valve < 0 || valve >= Forge_C_Valves)
        return;
    Ptr32<OBJ_tdst_GameObject>* timed = SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, ForgeVar("mo_TimedPipes"));
    int32_t free = 0;
    while (free < Forge_C_TimedPipes && timed[free])
        free++;
    if (free == Forge_C_TimedPipes)
        EmptyRoutine("GP73_Forges : _GP63_70_Forges : Out of space in TimedPipes");
    int32_t& open = LP_I(v, ForgeVar("mi_OpenFlows"));
    // Counted even when the flow does not reach this valve, because its release takes one off
    // either way.
    open++;
    const ValveFlow& f = Flows[valve];
    // Valve 0 has From -1 and applies at any valid position; valve 1 needs position 3 or more.
    // Moving the end back also cuts off the valves further along: after valve 1 the position is 2,
    // which fails valve 2's test against 4.
    if (LP_I(v, ForgeVar("mi_Position")) > f.From)
    {
        SetEnd(v, f.Position);
        const int32_t state = LP_I(v, ForgeVar("mi_ValveState"), static_cast<uint32_t>(valve));
        // Valve 1 leaving state 4 lights offsets 0, 92 and 248; leaving state 3 it lights 0 and
        // 92. A state that is neither A nor B lights no timed pipes.
        const int32_t* pipes = state == f.StateA ? f.PipesA : state == f.StateB ? f.PipesB : nullptr;
        for (int32_t k = 0; pipes && k < 3 && pipes[k] >= 0; k++)
        {
            // Past the tenth entry a pipe is neither recorded nor lit: it
            // would stay lit with nothing to switch it off.
            if (free >= Forge_C_TimedPipes)
                break;
            OBJ_tdst_GameObject* pipe = Pipe(v, pipes[k]);
            timed[free++] = pipe;
            PipeOn(pipe);
        }
    }
    // A single open turn leaves the shut-off to its release; from the second on, the track does it
    // once mf_LastTurn is old enough.
    if (open >= 2)
        AI_AITrackSet(4, AI_pst_FunctionOfKey(Level_C_Key_GP73_Forges_ShutTimedPipes));
}

void fn_TurnValve(OBJ_tdst_GameObject* forge, int32_t valve, int32_t id)
{
    SCR_tdst_ProcGuard g(forge);
    char* v = g.Vars();
    if (!v || valve < 0 || valve >= Forge_C_Valves)
        return;
    const uint32_t u = static_cast<uint32_t>(valve);
    int32_t& state = LP_I(v, ForgeVar("mi_ValveState"), u);
    LP_I(v, ForgeVar("mi_PreviousState"), u) = state;
    // States run from 1 to 4 and wrap: up from 4 gives 1, down from 1 gives 4.
    if (id == Forge_C_IdUp)
        state = state >= 4 ? 1 : state + 1;
    else if (id == Forge_C_IdDown)
        state = state <= 1 ? 4 : state - 1;
}

void fn_CloseTimedPipes(OBJ_tdst_GameObject* forge)
{
    SCR_tdst_ProcGuard g(forge);
    char* v = g.Vars();
    if (!v)
        return;
    int32_t& open = LP_I(v, ForgeVar("mi_OpenFlows"));
    // A release that opened no flow does not take the count below zero.
    open = std::max(open - 1, 0);
    if (open > 0)
        return;
    // The last release forgets the timed pipes: they go off first, or no
    // later shut-off could find them and they would stay lit.
    for (uint32_t k = 0; k < Forge_C_TimedPipes; k++)
    {
        Ptr32<OBJ_tdst_GameObject>& pipe = LP_O(v, ForgeVar("mo_TimedPipes"), k);
        PipeOff(AI_ActorCodeToObject(pipe));
        pipe = nullptr;
    }
    // The flow's end may have been among them.
    const int32_t at = LP_I(v, ForgeVar("mi_Position"));
    if (at >= 0 && at < Forge_C_Positions)
        PipeOn(AI_ActorCodeToObject(LP_O(v, ForgeVar("mo_EndPipe"), static_cast<uint32_t>(at))));
    const int32_t* states = SCR_pVar<int32_t>(v, ForgeVar("mi_ValveState"));
    const int32_t end = SteadyEnd(states);
    if (end < 0)
        return;
    // If valve 0 is turned down from the starting states, they become 2, 3, 2, 2: the end stood at
    // 0 during the turn and now moves to 3.
    SetEnd(v, end);
    // States 2, 4, 3, 1, the ones Init stores in mi_Solution, give position 8, the last entry.
    // Only then are the levers sent the off message and the two targets the on message.
    if (end != Forge_C_Positions - 1)
        return;
    for (const char* lever : {"mo_Lever0", "mo_Lever1", "mo_Lever2", "mo_Lever3"})
        fn_SendForgeMessage(g.pst_Object, Forge_C_MsgOff, 0, LP_O(v, SCR_Var(Forge_Vars, lever)));
    for (const char* target : {"mo_DoneTargetA", "mo_DoneTargetB"})
        fn_SendForgeMessage(g.pst_Object, Forge_C_MsgOn, 0, LP_O(v, SCR_Var(Forge_Vars, target)));
}

void fn_HandleValveMessage(OBJ_tdst_GameObject* forge, OBJ_tdst_GameObject* sender, int32_t id)
{
    SCR_tdst_ProcGuard g(forge);
    char* v = g.Vars();
    if (!v)
        return;
    const int32_t valve = ValveOf(v, sender);
    if (valve < 0)
        return;
    if (id == Forge_C_IdReleased)
    {
        fn_SendForgeMessage(g.pst_Object, Forge_C_MsgOff, 0, Lamp(v, valve));
        fn_CloseTimedPipes(g.pst_Object);
        return;
    }
    if (id != Forge_C_IdUp && id != Forge_C_IdDown)
        return;
    // Restarts the delay that the shut-off track waits for, so a further turn keeps the timed
    // pipes lit longer.
    LP_F(v, ForgeVar("mf_LastTurn")) = AI_TIMEGetTime();
    // Tested before fn_OpenValveFlow raises the count, so a lamp is switched on only by a turn
    // that finds no other open.
    if (LP_I(v, ForgeVar("mi_OpenFlows")) == 0)
        fn_SendForgeMessage(g.pst_Object, Forge_C_MsgOn, 0, Lamp(v, valve));
    // The flow has to open before the valve turns, since it picks its pipes by the state being
    // left.
    fn_OpenValveFlow(g.pst_Object, valve);
    fn_TurnValve(g.pst_Object, valve, id);
}

int32_t GP73_Forges_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    LP_I(v, ForgeVar("mi_OpenFlows")) = 0;
    // Position 1 is what SteadyEnd gives for the starting states below, and offset 52, lit at the
    // end, is its pipe; the three must change together.
    LP_I(v, ForgeVar("mi_Position")) = 1;
    const int32_t start[Forge_C_Valves] = {3, 3, 2, 2};
    const int32_t solution[Forge_C_Valves] = {2, 4, 3, 1};
    for (uint32_t k = 0; k < Forge_C_Valves; k++)
    {
        LP_I(v, ForgeVar("mi_ValveState"), k) = start[k];
        LP_I(v, ForgeVar("mi_PreviousState"), k) = start[k];
        LP_I(v, ForgeVar("mi_Solution"), k) = solution[k];
    }
    for (uint32_t p = 0; p < Forge_C_Positions; p++)
        LP_O(v, ForgeVar("mo_EndPipe"), p) = *reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(v + EndPipes[p]);
    for (int32_t offset : {48, 52, 84, 256, 164, 0, 92, 248, 176, 260, 168, 220, 188, 252, 180, 212, 192})
        PipeOff(Pipe(v, offset));
    PipeOn(Pipe(v, 52));
    AI_MSGAddMessageBox(self);
    return AI_C_Code_CompiledEnd;
}

int32_t GP73_Forges_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == Forge_C_MsgLever)
            fn_HandleValveMessage(self, m.pst_Sender.Get(), m.i_Id);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t GP73_Forges_ShutTimedPipes()
{
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!v || !(LP_F(v, ForgeVar("mf_LastTurn")) + Forge_C_PuffTime < AI_TIMEGetTime()))
        return AI_C_Code_CompiledEnd;
    for (uint32_t k = 0; k < Forge_C_TimedPipes; k++)
    {
        OBJ_tdst_GameObject* pipe = AI_ActorCodeToObject(LP_O(v, ForgeVar("mo_TimedPipes"), k));
        // The table fills from the front, so an empty entry ends the list. Entries stay recorded
        // here; fn_CloseTimedPipes clears them on the last release.
        if (!pipe)
            break;
        PipeOff(pipe);
    }
    AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}
