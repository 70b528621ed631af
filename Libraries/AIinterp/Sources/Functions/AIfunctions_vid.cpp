// Movie built-ins.
#include "AIfunctions_vid.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"

#include "PCClock.h"
#include "PCMovie.h"

// The answer is 1 whatever the name: the script learns that the request was passed on, not that
// the movie exists.
int32_t AI_VIDPlayMovieFile(const char* name, int32_t skippable, int32_t loading)
{
    VIDEO_PlayFile(name, skippable != 0, loading != 0);
    return 1;
}

// Unlike the file form, this one hands back the video layer's own answer as 1 or 0, so a script
// can see a refusal.
int32_t AI_VIDPlayMovie(int32_t kind, int32_t number, int32_t skippable, int32_t loading)
{
    return VIDEO_PlayByKind(kind, number, skippable != 0, loading != 0) ? 1 : 0;
}

void AI_VIDStartLoadingMovie()
{
    PCMoviePlayer::GetInstance()->Start();
}

void AI_VIDQueueMovie(int32_t kind, int32_t number)
{
    // The player's naming knows only the three kinds: the rest are cinematics.
    PCMoviePlayer::GetInstance()->SetLoadingMovie(kind == 0 || kind == 2 ? kind : 1, number);
}

float AI_VIDGetRealTime()
{
    return PCClock_GetRealSeconds();
}

AI_FUNCTIONS_VID(AI_DEFINE_EVALUATOR, AI_NO_ROW)
