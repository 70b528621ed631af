// The script clock built-ins: the clock, elapsed tests, the wait, the nested
// pause, frame times and the global time factor. The pause depth and the
// moment of the outermost pause are the game clock's own fields.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AItime.h"

#include "CVCRManager.h"
#include "OBJstruct.h"
#include "PCClock.h"

namespace
{
// The engine second when the outermost pause began (-1 when not paused),
// and the spans of the ended pauses.
float s_f_PauseMoment = -1.0f;
int64_t s_ll_PausedSpanUs = 0;

int32_t AI_TIMEIsPaused()
{
    return g_PCClock.m_i_PauseNesting != 0 ? 1 : 0;
}

void AI_TIMEResetGameTime()
{
    if (g_PCClock.m_i_PauseNesting > 0)
    {
        g_PCClock.m_i_PauseNesting = 1;
        AI_TIMEResume();
    }
    PCClock_ResetGameTime();
}

// Reads its first value as an unsigned count and compares the clock less
// that count with the count itself; the second value is not read.
int32_t AI_TIMEIsElapsedInt(uint32_t first, uint32_t)
{
    const float v = static_cast<float>(first);
    return AI_TIMEGetTime() - v >= v ? 1 : 0;
}
} // namespace

float AI_gf_PausedSpan = 0.0f;

int64_t AI_TIMEGetTimeUs()
{
    return g_PCClock.m_ll_TotalMicroseconds - s_ll_PausedSpanUs;
}

int32_t AI_TIMEIsElapsed(float start, float duration)
{
    return AI_TIMEGetTime() - start >= duration ? 1 : 0;
}

float AI_TIMEGetObjectFrameTime()
{
    const OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
    const float factor = o && o->pst_Extended ? o->pst_Extended->f_TimeFactor : 1.0f;
    return g_PCClock.m_f_FrameSeconds * factor;
}

float AI_TIMESetGlobalFactor(float factor)
{
    g_PCClock.m_f_TimeScale = factor;
    return factor;
}

float AI_TIMEGetGlobalFactor()
{
    return g_PCClock.m_f_TimeScale;
}

int32_t AI_TIMEWait(float seconds)
{
    AI_ResetTarget();
    AI_tdst_Instance* in = AI_gpst_TargetInstance;
    if (in && AI_gi_CurrentTrack >= 0 && AI_gi_CurrentTrack < AI_C_NumTracks)
        in->af_Wait[AI_gi_CurrentTrack] = seconds;
    return AI_C_Code_Wait;
}

int32_t AI_TIMEPause()
{
    PCClock& c = g_PCClock;
    if (c.m_i_PauseNesting == 0)
    {
        s_f_PauseMoment = c.m_f_TotalSeconds;
        c.m_ll_PauseStart = c.m_ll_TotalMicroseconds;
    }
    return ++c.m_i_PauseNesting;
}

int32_t AI_TIMEResume()
{
    PCClock& c = g_PCClock;
    if (c.m_i_PauseNesting == 1)
    {
        AI_gf_PausedSpan += c.m_f_TotalSeconds - s_f_PauseMoment;
        const int64_t d = c.m_ll_TotalMicroseconds - c.m_ll_PauseStart;
        s_ll_PausedSpanUs += d;
        // Game seconds and the rewind's samples skip the pause too.
        c.m_ll_GameTimeBase += d;
        if (CVCRManager::IsRewinding())
            CVCRManager::ShiftSampleTime(d);
        c.m_ll_PauseStart = -1;
        s_f_PauseMoment = -1.0f;
    }
    return --c.m_i_PauseNesting;
}

AI_tdst_Node* AI_EvalFunc_TIMEWait(AI_tdst_Node* node)
{
    AI_TIMEWait(AI_PopFloat());
    if (AI_gp_CurrentTrackNode)
        *AI_gp_CurrentTrackNode = node + 1;
    return AI_CodeNode(AI_C_Code_Wait);
}

// The low word of the microseconds, tagged as a function value as the
// scripts have always had it.
AI_tdst_Node* AI_EvalFunc_TIMEGetTimeUs(AI_tdst_Node* node)
{
    const uint32_t low = static_cast<uint32_t>(AI_TIMEGetTimeUs());
    AI_PushValue(&low, 5);
    return node + 1;
}


AI_FUNCTIONS_TIME(AI_DEFINE_EVALUATOR, AI_NO_ROW)
