// The direct forms of the movie built-ins: they only record requests with the
// video layer and the movie player; the main loop's movie step plays them.
#pragma once

#include <cstdint>

// Requests the movie file; 1.
int32_t AI_VIDPlayMovieFile(const char* name, int32_t skippable, int32_t loading);
// Requests the numbered movie of the kind (0 visions, 1 cinematics,
// 2 interstitials); 1, or 0 for another kind (nothing requested).
int32_t AI_VIDPlayMovie(int32_t kind, int32_t number, int32_t skippable, int32_t loading);
// The movie player starts the loading movie on its thread.
void AI_VIDStartLoadingMovie();
// The movie player keeps the numbered name as its pending movie; kinds other
// than 0 and 2 name a cinematic.
void AI_VIDQueueMovie(int32_t kind, int32_t number);
// Real seconds, which go on while game time is paused.
float AI_VIDGetRealTime();
