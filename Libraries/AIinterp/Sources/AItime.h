// The script clock: the engine time less every span during which it was
// paused. Its pause is the game-time pause of the whole engine.
#pragma once

#include "PCClock.h"

#include <cstdint>

// The global time factor (1.0 at start) by which every frame time is scaled;
// the setter returns it.
float AI_TIMEGetGlobalFactor();
float AI_TIMESetGlobalFactor(float factor);
// The seconds of the ended pauses, left out of the script clock.
extern float AI_gf_PausedSpan;
// The script clock in seconds, and in microseconds. Read inline: the
// scripts ask it many times a frame.
inline float AI_TIMEGetTime()
{
    return g_PCClock.m_f_TotalSeconds - AI_gf_PausedSpan;
}
int64_t AI_TIMEGetTimeUs();
// 1 when the script clock less start has reached the duration.
int32_t AI_TIMEIsElapsed(float start, float duration);
// The frame time times the running object's own time factor.
float AI_TIMEGetObjectFrameTime();
// The running track waits the seconds; returns control code 0, which a
// compiled caller passes up.
int32_t AI_TIMEWait(float seconds);

// The script clock's nested pause: the new depth (1 for the first level),
// and the remaining depth after a resume (0: the clock runs again). A resume
// without a pause goes below 0.
int32_t AI_TIMEPause();
int32_t AI_TIMEResume();
