// The movie player as the engine frame sees it.
#pragma once

// A movie plays now.
bool VIDEO_IsActive();
// The active movie is driven by the movie thread (the frame goes on).
bool VIDEO_IsDrivenByThread();
// One step of a movie driven by the main thread.
void VIDEO_Update();
// Deactivation and activation of the application.
void VIDEO_Suspend();
void VIDEO_Resume();

class PCMoviePlayer
{
public:
    // Made on first use.
    static PCMoviePlayer* GetInstance();
    // Opens the two start-up movies in advance.
    void QueueStartMovies();
    ~PCMoviePlayer();
};
// The player made so far, null before its first use; shutdown deletes it.
extern PCMoviePlayer* PCMoviePlayer_gpo_Instance;
