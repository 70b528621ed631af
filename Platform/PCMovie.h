// The movie player as the engine frame sees it.
#pragma once

// A movie plays now.
bool VIDEO_IsActive();
// The active movie is driven by the movie thread (the frame goes on).
bool VIDEO_IsDrivenByThread();
// One step of a movie driven by the main thread.
void VIDEO_Update();
