// The scripts' clock as the engine reads it.
#pragma once

// The global time factor (1.0 at start) by which every frame time is scaled.
float AI_TIMEGetGlobalFactor();
void AI_TIMESetGlobalFactor(float factor);
// The script clock in seconds: engine time less the time spent paused.
float AI_TIMEGetTime();
