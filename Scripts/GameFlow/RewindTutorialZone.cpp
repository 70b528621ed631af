// The hint zone states that follow the rewind recorder: the hints and voice
// lines around the hero's death and his rewinds.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AIlog.h"
#include "AItime.h"
#include "HeroProcs.h"
#include "HintKeys.h"
#include "HintZonePrivate.h"

namespace
{
// Runs two hint zone states that poll the recorder and the hero, keep their progress in the zone's
// variables, and show hints or queue voice lines as conditions change. Both return
// AI_C_Code_CompiledEnd to go on and stop their track once the counters they watch are 0. They
// share mi_Stage and mf_Timer but read them differently: HintZone_RewindDeath uses a 0/1 mark and
// a start time, HintZone_AroundRewinds a phase and a running total of seconds.
constexpr int32_t HeroList = 20101;
constexpr int32_t CompanionList = 110101;
constexpr int32_t RewindAction = 4;
constexpr int32_t CompanionMap = 0x4d0006e2;
// The rewind tutorial's values in the game-state object share the bytes of
// the show counters of hints 11 and 12.
constexpr int32_t FirstLineValue = 11;
constexpr int32_t SecondLineValue = 12;

// Phases of HintZone_AroundRewinds, kept in mi_Stage. RewindStart and RewindEnd last one pass
// each, so work tied to them happens once per change. AfterRewind holds until ten seconds have
// added up, then the phase returns to Idle.
enum : int32_t
{
    Idle = 0,
    RewindStart = 1,
    Rewinding = 2,
    RewindEnd = 3,
    AfterRewind = 4,
};

void Voice(OBJ_tdst_GameObject* object, int32_t list, int32_t line, float delay)
{
    if (object)
        AI_SNDPlayVoice(object, list, line, 0, delay);
}

// The companion's lines of a fight in the companion's map once the
// recorder is full; false when there is no companion to speak them.
bool CompanionLines(char* v)
{
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    if (!companion)
        return false;
    // Still true while the recorder fills: false is kept for a missing companion, which makes the
    // caller end the state.
    if (AI_VCRGetFillRatio() < 1.0f)
        return true;
    int32_t& step = HZ_INT(v, "mi_Flag32");
    if (step == 0)
    {
        Voice(companion, CompanionList, 3, 0.1f);
        step = 1;
        HZ_FLOAT(v, "mf_Timer2") = AI_TIMEGetTime();
    }
    else if (step == 1 && AI_TIMEIsElapsed(HZ_FLOAT(v, "mf_Timer2"), 5.0f))
    {
        Voice(companion, CompanionList, 4, 0.1f);
        step = 2;
    }
    if (step == 3 && AI_TIMEIsElapsed(HZ_FLOAT(v, "mf_Timer"), 10.0f) && AI_SNDIsVoiceQueueEmpty())
    {
        Voice(companion, CompanionList, 3, 0.1f);
        Voice(Hint_pst_Hero(), CompanionList, 5, 0.5f);
        Voice(companion, CompanionList, 6, 0.5f);
        step = 4;
    }
    return true;
}
} // namespace

int32_t HintZone_RewindDeath()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    OBJ_tdst_GameObject* hero = Hint_pst_Hero();
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (Hint_i_Hero(HintHero_C_Gauges) != 0)
    {
        const int32_t life = Hint_i_Hero(HintHero_C_Life);
        const int32_t fullTanks = Hint_i_Hero(HintHero_C_FullTanks);
        const bool press = hero && fn_bIsActionJustPressed(hero, Hint_i_Hero(HintHero_C_Pad), RewindAction);
        const bool rewinding = AI_VCRIsRewinding() != 0;
        if (life <= 0)
        {
            if (rewinding)
            {
                // Marks a rewind made at zero life. The mark is used up below, once life is above
                // 0 and the rewind has stopped. The timer is set only while it is 0, so it keeps
                // the time of the first such pass.
                HZ_INT(v, "mi_Stage") = 1;
                if (HZ_FLOAT(v, "mf_Timer") == 0.0f)
                    HZ_FLOAT(v, "mf_Timer") = AI_TIMEGetTime();
            }
            else if (fullTanks > 0)
            {
                // An almost empty recorder leaves nothing to rewind to, so the hint waits for at
                // least 1% of recording.
                if (AI_VCRGetFillRatio() >= 0.01f)
                    Hint_Request(11, HZ_TEXT(v, "mt_Text40"));
            }
            else if (press)
                Hint_Request(12, HZ_TEXT(v, "mt_Text48"));
        }
        else
        {
            int32_t& step = HZ_INT(v, "mi_Flag32");
            // A press at step 0 does not count, since the companion has not yet spoken, and at 3
            // or 4 it would restart an exchange already under way or done.
            if (press && (step == 1 || step == 2))
            {
                step = 3;
                HZ_FLOAT(v, "mf_Timer") = AI_TIMEGetTime();
            }
            if (HZ_INT(v, "mi_Stage") == 1 && !rewinding)
            {
                if (Hint_i_Counter(FirstLineValue) == 2)
                    Voice(hero, HeroList, 0, 0.1f);
                HZ_INT(v, "mi_Stage") = 0;
                HZ_FLOAT(v, "mf_Timer") = 0.0f;
            }
            if (fullTanks < 1 && press)
            {
                Hint_Request(12, HZ_TEXT(v, "mt_Text48"));
                if (Hint_i_Counter(SecondLineValue) == 3)
                {
                    Voice(hero, HeroList, 1, 0.1f);
                    HZ_INT(v, "mi_Flag20") = 1;
                }
            }
            // CompanionLines must stay last: it speaks and advances the step, so it may run only
            // when the other tests hold. Life is already above 0 here, so the range is 1 to 49.
            if (life < 50 && step <= 3 && Hint_i_State(StateVar("mi_CurrentMap")) == CompanionMap &&
                Hint_i_Ask(fn_iUpdateCombatState) != 0 && fullTanks > 0 && !CompanionLines(v))
            {
                // Without the companion the lines can never come: the state
                // ends rather than asking again every frame.
                EmptyRoutine("Rewind tutorial: no companion in the companion's map");
                return AI_AITrackCurStop();
            }
        }
    }
    if (Hint_i_Counter(FirstLineValue) == 0 && Hint_i_Counter(SecondLineValue) == 0)
        return AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}

int32_t HintZone_AroundRewinds()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    if (!v)
        return AI_C_Code_CompiledEnd;
    int32_t& phase = HZ_INT(v, "mi_Stage");
    float& since = HZ_FLOAT(v, "mf_Timer");
    const float frame = AI_TIMEGetObjectFrameTime();
    if (AI_VCRIsRewinding() && Hint_i_State(StateVar("mi_Area1100CounterA")) == 3)
    {
        if (phase == Idle)
        {
            phase = RewindStart;
            // Starts the total afresh with this frame's time. A second rewind before the phase is
            // back at Idle takes the other branch: the total runs on and counter 20 is not raised
            // again.
            since = frame;
        }
        else
        {
            phase = Rewinding;
            since += frame;
        }
    }
    else if (phase != Idle)
    {
        // Rewinding gives RewindEnd on the first pass without a rewind, and AfterRewind on the
        // next.
        phase = phase == AfterRewind || phase == RewindEnd ? AfterRewind : RewindEnd;
        since += frame;
    }
    if (phase == RewindStart)
    {
        // A counter at 0 stays there, because 0 is what ends this state. A counter of 1 becomes 2
        // before the test below, so that same pass asks for hint 67, not 68.
        if (int32_t* counter = Hint_pi_Counter(20); counter && *counter > 0)
            ++*counter;
    }
    // Only a rewind shows the hints: at entry the time since is 0 with no
    // rewind made.
    if (phase != Idle)
    {
        if (since < 10.0f)
        {
            const int32_t counter = Hint_i_Counter(20);
            if (counter == 2)
                Hint_SetIfAllowed(67, HZ_TEXT(v, "mt_Text40"));
            else if (counter == 1)
                Hint_SetIfAllowed(68, HZ_TEXT(v, "mt_Text48"));
        }
        else
            phase = Idle;
    }
    if (Hint_i_Counter(20) == 0)
        return AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}
