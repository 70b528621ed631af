// The hint manager (HintManager): one hint on screen at a time, chosen
// among the requests of a frame by priority, limited by the game-state show
// counters, faded out and in over an eighth of a second of real time.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_txo.h"
#include "AIfunctions_wor.h"
#include "AIlog.h"
#include "AItime.h"
#include "GameInterface.h"
#include "HintKeys.h"
#include "HintPrivate.h"

#include <cmath>

namespace
{
constexpr int32_t EffectType = 17;
constexpr int32_t EffectId = 111;
constexpr int32_t StringFlags = 5;
constexpr int32_t ShadowColour = static_cast<int32_t>(0xff000000u);
constexpr int32_t TextColour = static_cast<int32_t>(0xff5f7078u);
// Opacity per second: 1.0 divided by 8 is the eighth of a second a full fade takes.
constexpr float FadeRate = 8.0f;
constexpr int32_t MsgReached = 110;

// Hints whose counter the display never lowers.
bool KeepsCounter(int32_t hint)
{
    return hint == 13 || hint == 14 || hint == 19 || hint == 21 || hint == 22;
}

// Seconds a hint stays before another may replace it. The default of -1.0f means no minimum,
// because fn_UpdateHintDisplay applies the time when it is above 0.
float MinDisplayTime(int32_t hint)
{
    switch (hint)
    {
    case 12:
    case 34:
    case 50:
        return 5.0f;
    case 15:
    case 16:
    case 18:
    case 24:
    case 25:
        return 8.0f;
    case 23:
        return 10.0f;
    case 29:
    case 35:
        return 3.0f;
    default:
        return -1.0f;
    }
}

bool Emphasised(int32_t hint)
{
    switch (hint)
    {
    case 11:
    case 13:
    case 16:
    case 26:
    case 45:
    case 49:
    case 54:
    case 63:
    case 77:
    case 78:
    case 80:
    case 84:
        return true;
    default:
        return false;
    }
}

bool InRange(int32_t hint)
{
    return hint >= 0 && hint < Hint_C_Count;
}

// The manager's variables when its buffer holds them all (it comes from
// level data); null otherwise.
char* ManagerVars(OBJ_tdst_GameObject* self)
{
    return GameFlow_pc_ObjectVar(self, 0, SCR_ul_VarsEnd(HintManager_Vars));
}

// String 0 is the shadow and string 1 the text; both get the same alpha so that they fade as one.
void SetAlpha(OBJ_tdst_GameObject* self, int32_t alpha)
{
    AI_TEXTSetLettersAlpha(self, 0, 0, -1, alpha);
    AI_TEXTSetLettersAlpha(self, 1, 0, -1, alpha);
}

// The frame's step in real time whatever the slow motion. A time factor of
// 0 is reported and the last usable step kept: dividing by it would make
// the opacity infinite or undefined.
float FadeStep(char* v)
{
    const float factor = AI_TIMEGetGlobalFactor();
    if (factor == 0.0f)
    {
        EmptyRoutine("Hint fade: the global time factor is 0");
        return HM_FLOAT(v, "mf_LastFadeStep");
    }
    // Dividing by the factor takes the slow motion out again: an object step of 0.008 at factor
    // 0.5 is 0.016 in real time, and times 8 that is 0.128 of full opacity.
    const float step = AI_TIMEGetObjectFrameTime() / factor * FadeRate;
    HM_FLOAT(v, "mf_LastFadeStep") = step;
    return step;
}

float Approach(float current, float target, float step)
{
    float out = current;
    fn_fApproachValue(GF_pst_Object(GameFlow_C_InterfaceManagerKey), &out, current, target, step);
    return out;
}

// A new request's minimum time and, when another hint waits, its text; the
// old one fades out first.
void TakeRequest(OBJ_tdst_GameObject* self, char* v, int32_t f)
{
    HM_FLOAT(v, "mf_HintStart") = AI_TIMEGetTime();
    float min = -1.0f;
    fn_fGetHintMinDisplayTime(self, &min, f);
    HM_FLOAT(v, "mf_MinDisplay") = min;
    if (HM_INT(v, "mi_Waiting") != HM_INT(v, "mi_Request"))
    {
        // The text moves to mt_Shown because mt_RequestText may be overwritten while the old hint
        // fades out; the fade-in reads mt_Shown later. With nothing on screen the fade-out finds
        // opacity 0, ends in its first run and passes on to the fade-in.
        HM_INT(v, "mi_Waiting") = HM_INT(v, "mi_Request");
        HM_TEXT(v, "mt_Shown") = HM_TEXT(v, "mt_RequestText");
        AI_AITrackSet(4, AI_pst_FunctionOfKey(Hint_C_Key_HintManager_FadeOut));
    }
}
} // namespace

void fn_bCanShowHint(OBJ_tdst_GameObject* manager, int32_t* out, int32_t hint)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = ManagerVars(guard.pst_Object);
    if (!out)
        return;
    *out = 0;
    // Hints outside 0-90 have neither a counter nor a priority.
    if (!v || !InRange(hint))
        return;
    // A counter at 0 is used up. The display lowers values above 0 and leaves negative ones alone,
    // so a negative counter sets no limit.
    if (hint < Hint_C_Counted && Hint_i_Counter(hint) == 0)
        return;
    const int32_t stored = HM_INT(v, "mi_Request");
    if (stored == -1 || !InRange(stored))
    {
        *out = 1;
        return;
    }
    // Strictly greater, so on equal priority the earlier request stays: after requests of priority
    // 3, 5 and 5 the second one is kept.
    const SCR_tdst_Var& priorities = HintVar("mi_Priorities");
    *out = GF_Ref<int32_t>(v, priorities, uint32_t(hint)) > GF_Ref<int32_t>(v, priorities, uint32_t(stored)) ? 1 : 0;
}

void fn_RequestHint(OBJ_tdst_GameObject* manager, int32_t hint, const AI_tdst_TextRef* text)
{
    int32_t may = 0;
    fn_bCanShowHint(GF_pst_Object(Hint_C_ManagerKey), &may, hint);
    SCR_tdst_ProcGuard guard(manager);
    char* v = ManagerVars(guard.pst_Object);
    if (!may || !v || !text)
        return;
    HM_INT(v, "mi_Request") = hint;
    HM_TEXT(v, "mt_RequestText") = *text;
}

void fn_fGetHintMinDisplayTime(OBJ_tdst_GameObject* manager, float* out, int32_t hint)
{
    SCR_tdst_ProcGuard guard(manager);
    if (out)
        *out = MinDisplayTime(hint);
}

void fn_bIsHintEmphasised(OBJ_tdst_GameObject* manager, int32_t* out, int32_t hint)
{
    SCR_tdst_ProcGuard guard(manager);
    if (out)
        *out = Emphasised(hint) ? 1 : 0;
}

void fn_UpdateHintDisplay(OBJ_tdst_GameObject* manager, int32_t f)
{
    SCR_tdst_ProcGuard guard(manager);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* v = ManagerVars(self);
    if (!v)
        return;
    const int32_t e = HM_INT(v, "mi_Handled");
    const float start = HM_FLOAT(v, "mf_HintStart");
    const float min = HM_FLOAT(v, "mf_MinDisplay");
    // While the minimum time runs nothing changes, mi_Handled included, so the switch is made by a
    // later call, with whatever is requested then.
    if (start > 0.0f && min > 0.0f && !AI_TIMEIsElapsed(start, min))
        return;

    // The count drops when a hint gives way, not when it appears: a counter of 2 goes to 1 after
    // the first showing and to 0 after the second, and then fn_bCanShowHint refuses the hint.
    if (e != f && e >= 0 && e < Hint_C_Counted && !KeepsCounter(e))
    {
        if (int32_t* counter = Hint_pi_Counter(e); counter && *counter > 0)
            --*counter;
    }
    if (f == -1)
    {
        HM_FLOAT(v, "mf_HintStart") = -1.0f;
        HM_FLOAT(v, "mf_MaxDisplay") = -1.0f;
        HM_FLOAT(v, "mf_MinDisplay") = -1.0f;
        // mi_Handled becomes -1 below, so the fade-out is started once and not again on each frame
        // without a request.
        if (e != -1)
        {
            HM_INT(v, "mi_Waiting") = -1;
            AI_AITrackSet(4, AI_pst_FunctionOfKey(Hint_C_Key_HintManager_FadeOut));
        }
    }
    else if (f == e)
    {
        // A positive maximum ends the hint even while it is still requested. mi_Handled keeps its
        // number, so the same request does not bring it back until a different one, or none, has
        // been handled.
        const float max = HM_FLOAT(v, "mf_MaxDisplay");
        if (start > 0.0f && max > 0.0f && AI_TIMEIsElapsed(start, max))
        {
            HM_INT(v, "mi_Waiting") = -1;
            AI_AITrackSet(4, AI_pst_FunctionOfKey(Hint_C_Key_HintManager_FadeOut));
        }
    }
    else
        TakeRequest(self, v, f);
    HM_INT(v, "mi_Handled") = f;
}

int32_t HintManager_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ManagerVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_GFXCreateWithId(self, EffectType, EffectId);
    AI_TEXTSetString(self, 0, "");
    AI_TEXTSetString(self, 1, "");
    SetAlpha(self, 0);
    // The shadow lies 0.002 further along x and y than the text, at the same z.
    const MATH_tdst_Vector shadow{0.502f, 0.852f, 0.2f};
    const MATH_tdst_Vector text{0.5f, 0.85f, 0.2f};
    AI_TEXTSetStringPosition(self, 0, &shadow);
    AI_TEXTSetStringPosition(self, 1, &text);
    AI_TEXTSetStringValue(self, 0, StringFlags);
    AI_TEXTSetStringValue(self, 1, StringFlags);
    AI_GFXSetFlag(self, EffectId, 0, 0);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Hint_C_Key_HintManager_Main));
    // -1 means not worked out yet, so the first question does the real test, and the first
    // engagement or gate opening counts as new.
    HM_INT(v, "mi_EngagedPrevious") = -1;
    HM_INT(v, "mi_EngagedCache") = -1;
    HM_INT(v, "mi_GatePrevious") = -1;
    HM_INT(v, "mi_GateCache") = -1;
    return AI_C_Code_CompiledEnd;
}

int32_t HintManager_Main()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ManagerVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    int32_t active = 0;
    fn_bIsInterfaceActive(GF_pst_Object(GameFlow_C_InterfaceManagerKey), &active);
    if (!active)
    {
        // An inactive interface drops the frame's request, so the display is told that no hint is
        // wanted; the title map without a letterbox is the exception.
        if (Hint_i_State(StateVar("mi_CurrentMap")) == Hint_C_TitleMap && AI_WORGetLetterbox() <= 0.0f)
            active = 1;
        else
            HM_INT(v, "mi_Request") = -1;
    }
    if (active)
    {
        if (HM_INT(v, "mi_AutoRules"))
        {
            const int32_t code = AI_AIExecute(AI_pst_FunctionOfKey(Hint_C_Key_HintManager_AutoRules));
            // Another code goes straight to the caller, so the display update and the resets at
            // the end are skipped and the stored request is not cleared here.
            if (code != AI_C_Code_CompiledEnd)
                return code;
        }
        if (HM_INT(v, "mi_CounterClear"))
        {
            const int32_t code = AI_AIExecute(AI_pst_FunctionOfKey(Hint_C_Key_HintManager_CounterClear));
            if (code != AI_C_Code_CompiledEnd)
                return code;
        }
    }
    fn_UpdateHintDisplay(self, HM_INT(v, "mi_Request"));
    const bool shown = Hint_i_State(StateVar("mi_ShowInterface")) != 0 && active &&
                       Hint_i_State(StateVar("mi_TutorialsOn")) != 0;
    // This switches just the visibility: display times and counters were already updated above,
    // even if the hint is hidden.
    AI_GFXSetFlag(self, EffectId, 0, shown ? 1 : 0);

    // The results are copied before they are cleared, as the next frame compares against them to
    // find the start of an engagement or a gate opening. Clearing mi_Request means a hint must be
    // requested again each frame to stay.
    HM_INT(v, "mi_EngagedPrevious") = HM_INT(v, "mi_EngagedCache");
    HM_INT(v, "mi_Request") = -1;
    HM_INT(v, "mi_EngagedCache") = -1;
    HM_INT(v, "mi_GatePrevious") = HM_INT(v, "mi_GateCache");
    HM_INT(v, "mi_GateCache") = -1;
    return AI_C_Code_CompiledEnd;
}

// Uses up the counters of these four hints, so fn_bCanShowHint refuses them.
int32_t HintManager_CounterClear()
{
    for (const int32_t hint : {1, 2, 3, 5})
        Hint_SetCounter(hint, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t HintManager_FadeOut()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ManagerVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    float& opacity = HM_FLOAT(v, "mf_Opacity");
    opacity = Approach(opacity, 0.0f, FadeStep(v));
    int32_t alpha = static_cast<int32_t>(std::lround(opacity * 255.0f));
    if (alpha < 1)
        alpha = 0;
    SetAlpha(self, alpha);
    if (alpha != 0)
        return AI_C_Code_CompiledEnd;
    // Alpha can round to 0 from a small remainder: opacity 0.001 gives 0.255. The remainder must
    // go, because the fade-in loads its text when opacity is exactly 0.
    opacity = 0.0f;
    AI_TEXTSetString(self, 0, "");
    AI_TEXTSetString(self, 1, "");
    if (HM_INT(v, "mi_Waiting") == -1)
        return AI_AITrackCurStop();
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Hint_C_Key_HintManager_FadeIn));
    return AI_C_Code_CompiledEnd;
}

int32_t HintManager_FadeIn()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ManagerVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const float step = FadeStep(v);
    if (HM_INT(v, "mi_Waiting") == -1)
        EmptyRoutine("Hint fade-in: no hint waiting");
    float& opacity = HM_FLOAT(v, "mf_Opacity");
    // Exactly 0 marks the start of a fade-in, when text, colours and size are set; later steps
    // just raise the alpha.
    if (opacity == 0.0f)
    {
        // A text the bank cannot give (not loaded, index past its end)
        // leaves the strings empty rather than handing on a null text.
        if (const char* text = AI_GetTextRefString(&HM_TEXT(v, "mt_Shown")))
        {
            AI_TEXTSetString(self, 0, text);
            AI_TEXTSetString(self, 1, text);
        }
        else
            EmptyRoutine("Hint fade-in: the hint's text is missing");
        AI_TEXTSetLettersColor(self, 0, 0, -1, ShadowColour);
        AI_TEXTSetLettersColor(self, 1, 0, -1, TextColour);
        const MATH_tdst_Vector size{-1.0f, 1.0f, 0.0f};
        AI_TEXTSetLettersSize(self, 0, 0, -1, &size);
        AI_TEXTSetLettersSize(self, 1, 0, -1, &size);
        // An emphasised hint gains an effect at the end of its fade-in, which must not carry over
        // to the next text.
        AI_TEXTRemoveEffect(self, -1);
    }
    opacity = Approach(opacity, 1.0f, step);
    int32_t alpha = static_cast<int32_t>(std::lround(opacity * 255.0f));
    if (alpha > 255)
        alpha = 255;
    SetAlpha(self, alpha);
    if (alpha != 255)
        return AI_C_Code_CompiledEnd;
    // Alpha rounds to 255 from an opacity of about 0.998, so the value is set to the full 1.0 for
    // the next fade-out to start from.
    opacity = 1.0f;
    int32_t emphasised = 0;
    fn_bIsHintEmphasised(self, &emphasised, HM_INT(v, "mi_Waiting"));
    if (emphasised)
    {
        const int32_t id = AI_TEXTAddEffect(self, 2, 1, 0, -1);
        AI_TEXTSetEffectInt(self, id, 0, 1);
        AI_TEXTSetEffectInt(self, id, 200, static_cast<int32_t>(0xff6f787cu));
        AI_TEXTSetEffectInt(self, id, 201, static_cast<int32_t>(0xc04f6c74u));
        AI_TEXTSetEffectFloat(self, id, 250, 0.1f);
    }
    // Stopping the track leaves the hint standing until fn_UpdateHintDisplay sets the fade-out on
    // track 4.
    return AI_AITrackCurStop();
}

// Empties the queue in one run: message 110 sets mi_Message110 and other types are dropped.
// Without the manager's variables the messages are still removed.
int32_t HintManager_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ManagerVars(self);
    while (self && AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message* m = AI_MSGPop(self);
        if (m && m->i_Type == MsgReached && v)
            HM_INT(v, "mi_Message110") = 1;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t HintManager_MessageBox()
{
    if (AI_gpst_CurrentGameObject)
        AI_MSGAddMessageBox(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}
