// The in-game menu trigger: with the hero inside its volume it plays its
// vision and waits for it, or freezes the game and asks a two-answer
// question; the answer sends the hero to one of two targets, and the
// trigger gives the controls back once he has settled. It also relays
// on/off messages by the direction of an incoming message, and shows a
// one-answer box after a timer.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vid.h"
#include "AItime.h"
#include "FlowModelsKeys.h"
#include "HeroProcs.h"
#include "MenusPrivate.h"
#include "MenuTriggerVars.h"
#include "SCRbuiltins.h"
#include "SCRmessages.h"
#include "SOUNDbinding.h"
#include "VisionTrigger.h"

#include <cmath>
#include <numbers>

namespace
{
using Object = OBJ_tdst_GameObject;
using ObjectRef = Ptr32<OBJ_tdst_GameObject>;

// Passed to AI_TIMEWait after each hero command, so the settle state does not test the hero in the
// same step that sent him off.
constexpr float StepWait = 0.2f;
// Raw values kept in the current track node to mark that a state has already sent the hero off.
// The raw value -1 stands for no mark, so it must stay different from 5, 3 and 0.
constexpr uint32_t ResumeAfterVision = 5;
constexpr uint32_t ResumeAnswer1 = 3;
constexpr uint32_t ResumeOther = 0;
constexpr int32_t MsgFull = 110;
constexpr int32_t MsgReduced = 111;
constexpr int32_t QuestionText = 16, YesText = 12, NoText = 11, TimedText = 18;
// The mi_SaveFlow value that makes MenuTrigger_VisionWait ask the question instead of sending the
// hero on.
constexpr int32_t SaveWritten = 2;

// The hidden movie: while the two actions are held, fresh presses of the
// third count; past the count the movie plays (debug builds only, as the
// other debug combinations).
constexpr int32_t ComboHeld[] = {11, 7};
constexpr int32_t ComboPress = 3;
// The count must exceed this number, so the movie starts on the sixth fresh press.
constexpr int32_t ComboPresses = 5;
// The movie file is named in the model's data; ours by the same bounded
// format as the other start-up movies.
constexpr const char* ComboMovie = "Hidden_000.int";
#ifdef NDEBUG
// With NDEBUG defined, HiddenMovie returns before it reads a button.
constexpr bool DebugBuild = false;
#else
constexpr bool DebugBuild = true;
#endif

// The direction ranges of the relay, in radians.
constexpr float AheadLow = 0.349066f, AheadHigh = 5.934120f;
// In degrees the ranges are about 70 to 110 here, 160 to 200 for the back, and below 20 or above
// 340 for ahead. An angle between them, such as 45, matches no branch and changes no relay.
constexpr float SideLow = 1.221730f, SideHigh = 1.919862f;
constexpr float BackLow = 2.792527f, BackHigh = 3.490659f;

template <class T> T& TV(char* v, std::string_view name, uint32_t i = 0)
{
    // The result refers into the variable buffer itself, so assigning to it changes the trigger's
    // stored state. The callers test v for null first.
    return *SCR_pVar<T>(v, SCR_Var(MenuTrigger_Vars, name), i);
}

Object* Obj(char* v, std::string_view name, uint32_t i = 0)
{
    return TV<ObjectRef>(v, name, i);
}

AI_tdst_Function* Fn(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

Object* Hero()
{
    return GF_pst_Object(Menus_C_HeroKey);
}

Object* Menu()
{
    return GF_pst_Object(GameFlow_C_InGameMenuKey);
}

// Menu text n of the in-game menu's game texts ("" without the menu).
const char* MenuText(int32_t n)
{
    char* m = GF_pc_VarsOf(Menu());
    return m ? Menus_sz_Text(Menus_st_Text(MN_TEXT(m, "mt_GameTexts"), n)) : "";
}

void Send(Object* target, int32_t type, int32_t id)
{
    // A missing target drops the message, so relay slots and the box receiver may be left empty.
    if (target)
        SCR_Send(target, {type, id});
}

// The command that sends the hero to the target, facing its sight.
void HeroCommand(Object* self, Object* target, int32_t param)
{
    Object* hero = Hero();
    if (!hero)
        return;
    // The zero vector doubles as the default sight, which is what the hero receives when there is
    // no target.
    MATH_tdst_Vector none = {0.0f, 0.0f, 0.0f};
    MATH_tdst_Vector sight = none;
    if (target)
        AI_OBJGetSight(target, &sight);
    // The trigger is passed as the sender and the target as the object that goes with the command.
    // The last value is the parameter that tells the two answers apart: 2 for answer 1 and 0
    // otherwise.
    AI_MSGSendFull(hero, MenuTrigger_C_MsgEvent, self, target, &none, &sight, 0.0f, 0.0f,
                   MenuTrigger_C_IdHeroCommand, param);
}

// Freezes the game under the two-answer box and waits for its answer.
void AskQuestion(char* v)
{
    if (Object* menu = Menu())
        fn_PauseForMenu(menu);
    // The box id is kept because MenuTrigger_AnswerWait polls it on later runs, where zero means
    // that no box is open.
    TV<int32_t>(v, "mi_Box") =
        AI_GUIShowMessageBox(MenuText(QuestionText), 2, 1, MenuText(YesText), MenuText(NoText), "");
    SOUND_PauseAll();
    AI_AITrackSet(2, Fn(FlowModels_C_Key_MenuTrigger_AnswerWait));
}

uint32_t Label()
{
    // Without a track node the result is -1, which equals none of the resume marks.
    return AI_gp_CurrentTrackNode ? AI_gp_CurrentTrackNode->Raw() : static_cast<uint32_t>(-1);
}

void SetLabel(uint32_t label)
{
    if (AI_gp_CurrentTrackNode)
        *AI_gp_CurrentTrackNode = Ptr32<AI_tdst_Node>::FromRaw(label);
}

bool Settled()
{
    // Starts at zero, so a missing hero counts as not settled and the settle states keep waiting.
    int32_t settled = 0;
    if (Object* hero = Hero())
        fn_bIsHeroSettled(hero, &settled);
    return settled != 0;
}

void HiddenMovie(char* v)
{
    int32_t& count = TV<int32_t>(v, "mi_ComboCount");
    char* state = GF_pc_StateVars();
    // Leaves without touching the count when the build, the state variables or the debug switch
    // rule the combination out.
    if (!DebugBuild || !state || !GF_INT(state, StateVar, "mi_DebugAllowed"))
        return;
    for (int32_t held : ComboHeld)
        if (!AI_INOIsPressed(0, held))
        {
            // Letting go of either held action loses the presses counted so far, so all six must
            // fall within one unbroken hold.
            count = 0;
            return;
        }
    // The count rises only on a fresh press, because the right side is not evaluated otherwise.
    // Presses one to five give 1 to 5, and the sixth gives 6 and passes the test.
    if (AI_INOIsJustPressed(0, ComboPress) && ++count > ComboPresses)
    {
        count = 0;
        AI_VIDPlayMovieFile(ComboMovie, 0, 0);
    }
}
} // namespace

int32_t MenuTrigger_Start()
{
    AI_AITrackSet(2, Fn(FlowModels_C_Key_MenuTrigger_Watch));
    return AI_C_Code_CompiledEnd;
}

int32_t MenuTrigger_DirectionRelay()
{
    Object* self = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Empties the whole queue in one run. Messages of another type, id or sender are taken out and
    // dropped.
    while (AI_MSGGetCount(self) > 0)
    {
        // Copied by value, so the message stays valid whatever the sends below do to the queue.
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type != MenuTrigger_C_MsgEvent || m.i_Id != MenuTrigger_C_IdOn ||
            m.pst_Sender.Raw() != TV<ObjectRef>(v, "mo_DirectionSender").Raw())
            continue;
        constexpr float Turn = 2.0f * std::numbers::pi_v<float>;
        // std::fmod keeps the sign of its input, so a negative angle is moved up by a full turn.
        // For example, -0.1 becomes about 6.18, which lies above AheadHigh and counts as ahead.
        float a = std::fmod(m.f_ValueA, Turn);
        if (a < 0.0f)
            a += Turn;
        Object* first = Obj(v, "mo_Relays", 0);
        Object* second = Obj(v, "mo_Relays", 1);
        Object* third = Obj(v, "mo_Relays", 2);
        // The ahead range wraps around zero, so it is tested with "or" while the other two use
        // "and".
        if (a < AheadLow || a > AheadHigh)
        {
            Send(first, MenuTrigger_C_MsgEvent, MenuTrigger_C_IdOn);
            Send(second, MenuTrigger_C_MsgEvent, MenuTrigger_C_IdOff);
        }
        else if (a > SideLow && a < SideHigh)
        {
            // The middle relay has a neighbour on both sides, so both are switched off. The outer
            // two switch off only the middle one.
            Send(second, MenuTrigger_C_MsgEvent, MenuTrigger_C_IdOn);
            Send(first, MenuTrigger_C_MsgEvent, MenuTrigger_C_IdOff);
            Send(third, MenuTrigger_C_MsgEvent, MenuTrigger_C_IdOff);
        }
        else if (a > BackLow && a < BackHigh)
        {
            Send(third, MenuTrigger_C_MsgEvent, MenuTrigger_C_IdOn);
            Send(second, MenuTrigger_C_MsgEvent, MenuTrigger_C_IdOff);
            // Reaching the back range also hands over to the watch state, though this loop still
            // handles the messages left in the queue.
            AI_AITrackSet(2, Fn(FlowModels_C_Key_MenuTrigger_Watch));
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t MenuTrigger_Watch()
{
    Object* self = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    char* state = GF_pc_StateVars();
    Object* source = Obj(v, "mo_TimedBoxSource");
    // The collision map's value is its active-cob mask (0 without a map).
    if (state && !(GF_INT(state, StateVar, "mi_StateFlagWord") & MenuTrigger_C_FlagTimedBoxDone) && source &&
        AI_COLGetColMapValue(source) == 0)
    {
        // Set before the change of state, so the timed box opens only once for as long as this
        // flag stays in the state word.
        GF_INT(state, StateVar, "mi_StateFlagWord") |= MenuTrigger_C_FlagTimedBoxDone;
        Send(Obj(v, "mo_BoxReceiver"), MsgFull, 0);
        // Zero tells MenuTrigger_TimedBox that it still has to open its box.
        TV<int32_t>(v, "mi_Box") = 0;
        TV<float>(v, "mf_Timer") = TV<float>(v, "mf_TimerStart");
        return AI_AITrackCurChangeNow(Fn(FlowModels_C_Key_MenuTrigger_TimedBox));
    }
    Object* hero = Hero();
    if (!hero || !AI_COLBVContainsObject(self, hero))
        return AI_C_Code_CompiledEnd;
    if (Object* vision = Obj(v, "mo_Vision"))
    {
        Send(vision, MsgFull, 0);
        // Cleared so that the result of an earlier showing cannot end the new wait at once.
        TV<int32_t>(v, "mb_VisionFinished") = 0;
        AI_AITrackSet(2, Fn(FlowModels_C_Key_MenuTrigger_VisionWait));
    }
    else
        AskQuestion(v);
    return AI_C_Code_CompiledEnd;
}

int32_t MenuTrigger_VisionWait()
{
    Object* self = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // The mark set below shows that the hero has already been sent off, so a later run only clears
    // the finished flag and does not repeat the command.
    if (Label() == ResumeAfterVision)
    {
        TV<int32_t>(v, "mb_VisionFinished") = 0;
        return AI_C_Code_CompiledEnd;
    }
    Object* vision = Obj(v, "mo_Vision");
    int32_t finished = 0;
    if (vision)
        fn_bIsVisionFinished(vision, &finished);
    // The result is latched in the variable, so it is not lost while the menu's save sequence is
    // still running.
    if (finished == 1)
        TV<int32_t>(v, "mb_VisionFinished") = 1;
    char* menu = GF_pc_VarsOf(Menu());
    if (TV<int32_t>(v, "mb_VisionFinished") != 1 || (menu && MN_INT(menu, "mi_SaveSequence") != 0))
        return AI_C_Code_CompiledEnd;
    if (vision)
        fn_RearmVision(vision);
    // Without the menu the flow counts as 0 and the hero goes to the other target. A value outside
    // the cases leaves the finished flag at 1, so the next run tests the flow again.
    switch (menu ? MN_INT(menu, "mi_SaveFlow") : 0)
    {
    case 0:
    case 3:
        HeroCommand(self, Obj(v, "mo_OtherTarget"), 0);
        AI_AITrackSet(2, Fn(FlowModels_C_Key_MenuTrigger_Settle));
        SetLabel(ResumeAfterVision);
        return AI_TIMEWait(StepWait);
    case SaveWritten:
        AskQuestion(v);
        TV<int32_t>(v, "mb_VisionFinished") = 0;
        return AI_C_Code_CompiledEnd;
    default:
        return AI_C_Code_CompiledEnd;
    }
}

int32_t MenuTrigger_AnswerWait()
{
    Object* self = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const uint32_t label = Label();
    int32_t& box = TV<int32_t>(v, "mi_Box");
    // Marks 3 and 0 mean the answer has been handled, and box zero means there is nothing to poll.
    if (label == ResumeAnswer1 || label == ResumeOther || box == 0)
        return AI_C_Code_CompiledEnd;
    const int32_t answer = AI_GUIGetPCMenuAnswer(box);
    // Zero means no answer yet. The label is put back to -1 so that the next run polls again and
    // does not stop at the test above.
    if (answer == 0)
    {
        SetLabel(static_cast<uint32_t>(-1));
        return AI_C_Code_CompiledEnd;
    }
    // Cleared before anything else so that the answered box is not polled twice.
    box = 0;
    SOUND_ResumeAll();
    if (Object* menu = Menu())
        fn_ResumeGameFromMenu(menu);
    // Controls are taken away only after the game resumes, so the player cannot disturb the
    // commanded move. MenuTrigger_Settle gives them back.
    if (Object* hero = Hero())
        fn_SetPlayerControl(hero, 0);
    if (answer == 1)
    {
        HeroCommand(self, Obj(v, "mo_Answer1Target"), 2);
        AI_AITrackSet(2, Fn(FlowModels_C_Key_MenuTrigger_SettleAfterAnswer1));
        SetLabel(ResumeAnswer1);
    }
    else
    {
        HeroCommand(self, Obj(v, "mo_OtherTarget"), 0);
        AI_AITrackSet(2, Fn(FlowModels_C_Key_MenuTrigger_Settle));
        SetLabel(ResumeOther);
    }
    return AI_TIMEWait(StepWait);
}

int32_t MenuTrigger_Settle()
{
    if (!Settled())
        return AI_C_Code_CompiledEnd;
    // Settled() is true only when a hero was found, so the lookup here relies on that test.
    fn_SetPlayerControl(Hero(), 1);
    AI_AITrackSet(2, Fn(FlowModels_C_Key_MenuTrigger_Watch));
    return AI_C_Code_CompiledEnd;
}

int32_t MenuTrigger_SettleAfterAnswer1()
{
    if (Settled())
        return AI_AITrackCurStop();
    // The hidden combination is polled only in this state, while the hero is still on his way
    // after answer 1.
    if (char* v = GF_pc_CurrentVars())
        HiddenMovie(v);
    return AI_C_Code_CompiledEnd;
}

int32_t MenuTrigger_TimedBox()
{
    Object* self = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    float& timer = TV<float>(v, "mf_Timer");
    if (timer > 0.0f)
        timer -= AI_TIMEGetObjectFrameTime();
    int32_t& box = TV<int32_t>(v, "mi_Box");
    // The first run opens the box and returns, and later runs poll the stored id.
    if (box == 0)
    {
        box = AI_GUIShowMessageBox(MenuText(TimedText), 1, 0, "", "", "");
        return AI_C_Code_CompiledEnd;
    }
    if (AI_GUIGetPCMenuAnswer(box) == 0)
    {
        SetLabel(static_cast<uint32_t>(-1));
        return AI_C_Code_CompiledEnd;
    }
    box = 0;
    // Answers the MsgFull that MenuTrigger_Watch sent to the same receiver when it started this
    // state.
    Send(Obj(v, "mo_BoxReceiver"), MsgReduced, 0);
    AI_AITrackSet(2, Fn(FlowModels_C_Key_MenuTrigger_Watch));
    return AI_C_Code_CompiledEnd;
}
