// The hint manager's own rules: hints tied to the hero's gauges, the camera
// mode, his power and slow motion, run once a frame from the main state.
// They only write the request slot and their own bookkeeping.
#include "AIfunctions_snd.h"
#include "AItime.h"
#include "HintKeys.h"
#include "HintPrivate.h"

namespace
{
// Runs one pass of the hint rules: the entry routine reads the hero's state through Hint_i_Ask,
// hands the half steps and tank count to three groups of rules, then handles the remaining hints
// itself. Each rule first asks Hint_b_CanShow for its hint. Progress is kept in the manager's
// variables as started, armed, stage and done marks, so a rule picks up where the previous pass
// left it. The timed rules share the single mf_AutoTimer, so a rule that starts it also moves the
// window of a rule still running.
constexpr uint32_t CameraModeOffset = 68;

int32_t CameraMode()
{
    return GameFlow_i_ObjectVar(GF_pst_Object(GameFlow_C_CameraManagerKey), CameraModeOffset);
}

// The shared timer restarts whenever a timed rule begins.
void StartTimer(char* v)
{
    HM_FLOAT(v, "mf_AutoTimer") = AI_TIMEGetTime();
}
bool Within(char* v, float seconds)
{
    // The time counts from the latest StartTimer, whichever rule called it.
    return !AI_TIMEIsElapsed(HM_FLOAT(v, "mf_AutoTimer"), seconds);
}

// A one-shot timed rule: the first frame starts the timer and marks the
// rule, then the hint is requested for the window.
void TimedRequest(char* v, const char* started, int32_t mark, float seconds, int32_t hint, const AI_tdst_TextRef& t)
{
    int32_t& flag = GF_Ref<int32_t>(v, SCR_Var(HintManager_Vars, started));
    // The mark must be nonzero, since zero means not begun. It is not cleared here, so the timer
    // starts once per rule. Begun at 100 s with a window of 8, the hint is requested until about
    // 108 s.
    if (flag == 0)
    {
        StartTimer(v);
        flag = mark;
    }
    if (Within(v, seconds))
        Hint_Request(hint, t);
}

void StepsRules(char* v, int32_t halfSteps)
{
    if (Hint_b_CanShow(18))
    {
        if (halfSteps == 2)
            TimedRequest(v, "mi_Auto18Started", 1, 8.0f, 18, HM_TEXT(v, "mt_Hint18"));
        // Stands outside the half-step test, so the voice still follows when the count has moved
        // on from 2. Bit 18 keeps it from being queued again.
        if (HM_INT(v, "mi_Auto18Started") != 0 && !Within(v, 8.0f) && !Hint_i_Bit(18))
        {
            AI_SNDQueueVoice(Hint_pst_Manager(), Hint_C_VoiceSteps, 0, 0.1f);
            Hint_SetBit(18, 1);
        }
    }
    if (Hint_b_CanShow(25) && halfSteps == 4)
        TimedRequest(v, "mi_Auto25Started", 1, 8.0f, 25, HM_TEXT(v, "mt_Hint25"));
}

void GaugeRules(char* v, int32_t tanks)
{
    const int32_t full = Hint_i_Ask(fn_bAreHeroGaugesFull);
    if (Hint_b_CanShow(16) && full)
        TimedRequest(v, "mi_Auto16Started", 3, 8.0f, 16, HM_TEXT(v, "mt_Hint16"));
    if (Hint_b_CanShow(17) && Hint_i_Counter(16) == 0 && full && Hint_i_Hero(HintHero_C_Class) == 10)
    {
        Hint_Request(17, HM_TEXT(v, "mt_Hint17"));
        HM_INT(v, "mi_Auto17Requested") = 1;
        HM_INT(v, "mi_Auto7Stage") = 1;
        // Remembers the tank count at hint 17's latest request. Hint 7 needs a higher one: with 3
        // stored, it waits for 4 or more and gauges that are no longer full.
        HM_INT(v, "mi_Auto17Tanks") = tanks;
    }
    if (Hint_b_CanShow(7) && !full && HM_INT(v, "mi_Auto17Requested") != 0 && HM_INT(v, "mi_Auto17Tanks") < tanks)
    {
        // Stage 1 starts the timer once; stage 2 lets the ten seconds run on.
        if (HM_INT(v, "mi_Auto7Stage") == 1)
        {
            StartTimer(v);
            HM_INT(v, "mi_Auto7Stage") = 2;
        }
        if (Within(v, 10.0f))
            Hint_Request(7, HM_TEXT(v, "mt_Hint7"));
    }
}

// Hints 84, 85, 23 and 24 follow hint 7's last showing.
void PowerRules(char* v, int32_t tanks)
{
    const bool afterHint7 = Hint_i_Counter(7) == 1;
    const int32_t power = Hint_i_Ask(fn_bCheckHeroPowerActive);
    if (Hint_b_CanShow(84) && afterHint7)
    {
        if (power && HM_INT(v, "mi_Auto84Done") == 0)
        {
            HM_INT(v, "mi_Auto84Armed") = 1;
            Hint_Request(84, HM_TEXT(v, "mt_Hint84"));
        }
        // The rule ends when the power goes off after having been seen on. That same frame can
        // begin hint 85 below.
        if (!power && HM_INT(v, "mi_Auto84Armed") != 0)
            HM_INT(v, "mi_Auto84Done") = 1;
    }
    if (Hint_b_CanShow(85) && afterHint7 && !power && HM_INT(v, "mi_Auto84Armed") != 0 &&
        HM_INT(v, "mi_Auto85Done") == 0)
    {
        if (HM_INT(v, "mi_Auto85Started") == 0)
        {
            StartTimer(v);
            HM_INT(v, "mi_Auto85Started") = 1;
        }
        // Three quiet seconds come first, then eight seconds of requests, from 3 to 11 on the
        // timer.
        if (!Within(v, 3.0f) && Within(v, 11.0f))
            Hint_Request(85, HM_TEXT(v, "mt_Hint85"));
        if (!Within(v, 11.0f))
            HM_INT(v, "mi_Auto85Done") = 1;
    }
    const int32_t indicator = Hint_i_Ask(fn_iGetHeroIndicatorSize);
    if (Hint_b_CanShow(23) && afterHint7 && tanks == 4 && indicator == 1)
        TimedRequest(v, "mi_Auto23Started", 1, 8.0f, 23, HM_TEXT(v, "mt_Hint23"));
    if (Hint_b_CanShow(24) && afterHint7 && tanks == 5 && indicator == 0)
        TimedRequest(v, "mi_Auto24Started", 1, 8.0f, 24, HM_TEXT(v, "mt_Hint24"));
}
} // namespace

int32_t HintManager_AutoRules()
{
    char* v = Hint_pc_ManagerVars();
    if (!v)
        return AI_C_Code_CompiledEnd;

    const int32_t mode = Hint_i_Ask(fn_iGetHeroClass7Mode);
    if (Hint_b_CanShow(0) && (mode == 1 || mode == 2))
        Hint_Set(0, HM_TEXT(v, "mt_Hint0"));
    if (Hint_b_CanShow(6) && Hint_i_Ask(fn_bIsHeroClass9State1091))
        Hint_Set(6, HM_TEXT(v, "mt_Hint6"));
    if (Hint_b_CanShow(8) || Hint_b_CanShow(9))
    {
        const int32_t camera = CameraMode();
        if (camera == 1)
        {
            if (Hint_b_CanShow(8))
                Hint_Set(8, HM_TEXT(v, "mt_Hint8"));
        }
        else if (camera == 2 && Hint_b_CanShow(9))
            Hint_Set(9, HM_TEXT(v, "mt_Hint9"));
    }

    const int32_t halfSteps = Hint_i_Ask(fn_iGetHeroHalfSteps);
    const int32_t tanks = Hint_i_Ask(fn_iGetHeroTankCount);
    StepsRules(v, halfSteps);
    GaugeRules(v, tanks);
    PowerRules(v, tanks);

    if (Hint_b_CanShow(15))
    {
        // Two half steps arm the rule. The first qualifying frame below two disarms it and starts
        // the timer, so going from 2 to 1 opens one window, and climbing back to 2 allows another.
        if (halfSteps >= 2)
            HM_INT(v, "mi_Auto15Armed") = 1;
        if (Hint_i_Counter(14) == 0 && Hint_i_Counter(17) != 0 && halfSteps < 2)
        {
            if (HM_INT(v, "mi_Auto15Armed") != 0)
            {
                HM_INT(v, "mi_Auto15Armed") = 0;
                StartTimer(v);
            }
            if (Within(v, 8.0f))
                Hint_Request(15, HM_TEXT(v, "mt_Hint15"));
        }
    }
    if (Hint_b_CanShow(26) && Hint_i_Ask(fn_bCheckHeroSlowMotion))
        Hint_Request(26, HM_TEXT(v, "mt_Hint26"));
    return AI_C_Code_CompiledEnd;
}
