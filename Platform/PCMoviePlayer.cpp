// The start-up logo and the loading screens, played on a thread of their own
// while the main thread loads.
#include "Movie.h"
#include "PCMovie.h"
#include "PCVideoHooks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

PCMoviePlayer* PCMoviePlayer_gpo_Instance = nullptr;

namespace
{
void Sleep(int _i_Milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(_i_Milliseconds));
}

// A player still running when the process exits would go on allocating from a
// heap the exit has already torn down; shutdown normally deletes it first.
void DeletePlayerAtExit()
{
    delete PCMoviePlayer_gpo_Instance;
    PCMoviePlayer_gpo_Instance = nullptr;
}
} // namespace

bool VIDEO_IsDrivenByThread()
{
    // Reads the pointer directly, as GetInstance would create a player merely to answer.
    return PCMoviePlayer_gpo_Instance && PCMoviePlayer_gpo_Instance->IsActive();
}

PCMoviePlayer* PCMoviePlayer::GetInstance()
{
    if (!PCMoviePlayer_gpo_Instance)
    {
        // Made before the exit handler is registered, so the handler runs
        // before the heap's own.
        PCMoviePlayer_gpo_Instance = new PCMoviePlayer();
        // Registered once, even if the player is deleted and made again; the handler deletes
        // whichever player the pointer then holds.
        static const bool s_b_AtExit = std::atexit(DeletePlayerAtExit) == 0;
        (void)s_b_AtExit;
    }
    return PCMoviePlayer_gpo_Instance;
}

HBINK PCMoviePlayer::Open(const char* name, bool preload)
{
    const std::string o_Path = std::string(VIDEO_GetFolder()) + name;
    // Must come before BinkOpen, because it selects the sound device the movie opens with.
    VIDEO_SelectSound();
    return BinkOpen(o_Path.c_str(), BINKSNDTRACK | (preload ? BINKPRELOADALL : 0));
}

void PCMoviePlayer::QueueStartMovies()
{
    m_h_Logo = Open("kvtlogo.int", true);
    m_h_Closing = Open("kvt_out.int", true);
}

void PCMoviePlayer::SetLoadingMovie(int32_t kind, int32_t number)
{
    // An unknown kind leaves the request flag as it was.
    if (VIDEO_NameByKind(kind, number, m_sz_LoadingMovieName, sizeof(m_sz_LoadingMovieName)))
        m_b_LoadingMovieRequested = true;
}

// The caller owns the handle from here on, and a second call gives null.
HBINK PCMoviePlayer::TakeLoadingHandle()
{
    HBINK h_Taken = m_h_LoadingMovie;
    m_h_LoadingMovie = nullptr;
    return h_Taken;
}

void PCMoviePlayer::Start()
{
    // The old thread has to be joined first: assigning to a joinable std::thread ends the program.
    if (m_o_Thread.joinable())
        Stop();
    m_b_Active = true;
    if (m_b_FirstStart)
    {
        VIDEO_SetHandle(m_h_Logo);
        // Handed over, so the destructor must not close it.
        m_h_Logo = nullptr;
        VIDEO_SkipFirstClear();
        VIDEO_PlayFile("kvtlogo.int", false, false);
        m_b_FirstStart = false;
        m_b_LogoPlaying = true;
    }
    else
    {
        m_b_LoadingMode = true;
        VIDEO_SetHandle(Open("loading.int", true));
        VIDEO_PlayFile("loading.int", false, true);
        VIDEO_Update();
        if (m_b_LoadingMovieRequested)
        {
            // A movie opened by an earlier start that nobody took is closed before its handle is
            // replaced.
            if (m_h_LoadingMovie)
                BinkClose(m_h_LoadingMovie);
            m_h_LoadingMovie = Open(m_sz_LoadingMovieName, false);
        }
    }
    // Stop leaves this set; it is cleared before the thread exists, or the thread's loop would end
    // at once.
    m_b_Stop = false;
    if (PCVideo_Hooks().pfnv_ShareDisplay)
        PCVideo_Hooks().pfnv_ShareDisplay(true);
    m_o_Thread = std::thread(&PCMoviePlayer::ThreadMain, this);
}

// Updates the movie until Stop asks for the end. m_b_LoadingMode needs no atomic because it
// changes only before the thread is created or after it is joined.
void PCMoviePlayer::ThreadMain()
{
    while (!m_b_Stop)
    {
        if (m_b_Active)
            VIDEO_Update();
        // At most about 50 updates a second on a loading screen, and up to 1000 for the logo.
        Sleep(m_b_LoadingMode ? 20 : 1);
    }
    const PCVideoHooks& st_Hooks = PCVideo_Hooks();
    if (m_b_LoadingMovieRequested && st_Hooks.pfnb_LoaderExists && st_Hooks.pfnb_LoaderExists())
    {
        if (st_Hooks.pfnv_SetLoadingEnabled)
            st_Hooks.pfnv_SetLoadingEnabled(false);
        if (st_Hooks.pfnv_FlushLoader)
            st_Hooks.pfnv_FlushLoader();
    }
    // A loading movie is left as it is; Stop closes it after the join.
    if (m_b_LoadingMode)
        return;

    // After the logo comes the closing movie; both play to their end.
    VIDEO_SetLoadingFlag(false);
    while (VIDEO_IsActive())
    {
        VIDEO_Update();
        Sleep(1);
    }
    m_b_LogoPlaying = false;
    VIDEO_SetHandle(m_h_Closing);
    m_h_Closing = nullptr;
    VIDEO_SkipFirstClear();
    VIDEO_PlayFile("kvt_out.int", false, false);
    while (VIDEO_IsActive())
    {
        VIDEO_Update();
        Sleep(1);
    }
    m_b_Active = false;
}

// Blocks until the thread ends. On a loading screen that is soon, but on the first start the logo
// and the closing movie play out before the join returns.
void PCMoviePlayer::Stop()
{
    if (!m_b_Active && !m_o_Thread.joinable())
        return;
    m_b_Stop = true;
    if (m_b_LoadingMode)
    {
        if (m_o_Thread.joinable())
            m_o_Thread.join();
        // Only after the join, so that no update runs on the thread while the movie closes.
        VIDEO_Close();
        if (VIDEO_IsActive())
            VIDEO_Update();
    }
    else
    {
        if (m_o_Thread.joinable())
            m_o_Thread.join();
        // Later starts are loading screens.
        m_b_LoadingMode = true;
    }
    if (PCVideo_Hooks().pfnv_ShareDisplay)
        PCVideo_Hooks().pfnv_ShareDisplay(false);
    m_b_Active = false;
}

PCMoviePlayer::~PCMoviePlayer()
{
    // The thread uses the members, so it must have ended before the handles are closed. Those left
    // are movies that were opened but never handed over.
    Stop();
    for (HBINK h_Bink : {m_h_Logo, m_h_Closing, m_h_LoadingMovie})
        if (h_Bink)
            BinkClose(h_Bink);
    if (PCMoviePlayer_gpo_Instance == this)
        PCMoviePlayer_gpo_Instance = nullptr;
}
