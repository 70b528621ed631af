// The scripts' clock as the engine reads it.
#pragma once

#include <cstdint>

// The global time factor (1.0 at start) by which every frame time is scaled.
float AI_TIMEGetGlobalFactor();
void AI_TIMESetGlobalFactor(float factor);
// The script clock in seconds: engine time less the time spent paused.
float AI_TIMEGetTime();

// The script clock's nested pause: the new depth (1 for the first level),
// and the remaining depth after a resume (0: the clock runs again).
int32_t AI_TIMEPause();
int32_t AI_TIMEResume();
