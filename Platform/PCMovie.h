// Movies: the video layer plays one movie at a time into a texture drawn as a
// screen quad; the movie player runs the start-up and loading-screen movies
// on a thread of its own.
#pragma once


#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

// An open movie of the movie library ("Movie.h").
struct BINK;
typedef BINK* HBINK;

// A movie plays now.
bool VIDEO_IsActive();
// The active movie is driven by the movie thread (the frame goes on).
bool VIDEO_IsDrivenByThread();
// One step of the playing movie, once a frame (main thread or movie thread).
void VIDEO_Update();
// Deactivation and activation of the application.
void VIDEO_Suspend();
void VIDEO_Resume();

// Requests a movie ("Video\" + name); a loading movie loops, is skippable and
// ends with a sound. True.
bool VIDEO_PlayFile(const char* name, bool skippable, bool loading);
// By kind: 0 "Vis_%03d.int", 1 "Cine_%03d.int", 2 "Intersti\Inter_%02d.int";
// another kind requests nothing and answers false.
bool VIDEO_PlayByKind(int32_t kind, int32_t number, bool skippable, bool loading);
// The movie's file name by kind, false for an unknown kind.
bool VIDEO_NameByKind(int32_t kind, int32_t number, char* out, size_t size);
// The name and flags of the last movie requested.
struct VIDEO_tdst_Request
{
    char sz_Name[128];
    bool b_Skippable;
    bool b_Loading;
};
VIDEO_tdst_Request VIDEO_GetRequest();
void VIDEO_SetHandle(HBINK bink);
// The sound device the next movies open with: the game's, or one of the
// video layer's own while the game has none.
void VIDEO_SelectSound();
// The movie now loaded, null when none.
HBINK VIDEO_GetMovie();
void VIDEO_SetLoadingFlag(bool value);
void VIDEO_SkipFirstClear();
bool VIDEO_Load();
bool VIDEO_DecodeFrame();
void VIDEO_Render();
void VIDEO_Close();
void VIDEO_BuildQuad();
void VIDEO_OnDisplayReset();
// The sound track a movie plays in a language (0 English, 1 French,
// 2 German, 3 Spanish, 4 Italian) when it has several.
uint32_t VIDEO_TrackForLanguage(int32_t language);
// The texture side for a movie side when textures must be powers of two.
uint32_t VIDEO_TextureSide(uint32_t movieSide);

// The movie folder prefix set at start-up.
void VIDEO_SetFolder(const char* prefix);
const char* VIDEO_GetFolder();

class PCMoviePlayer
{
public:
    // Made on first use.
    static PCMoviePlayer* GetInstance();
    // Opens the two start-up movies in advance.
    void QueueStartMovies();
    // A run that starts in a world list of the host's choice shows no logo:
    // its first start is a loading screen like any later one.
    void SkipLogo() { m_b_FirstStart = false; }
    // "Video\" + name, with whole-file preloading when asked; null on failure.
    HBINK Open(const char* name, bool preload);
    // Names a level's loading movie by kind.
    void SetLoadingMovie(int32_t kind, int32_t number);
    // First call: the logo, then "kvt_out.int"; later calls: the loading screen.
    void Start();
    // Ends the thread's movie and waits for it.
    void Stop();
    // The pre-opened loading movie, forgotten here.
    HBINK TakeLoadingHandle();

    bool IsActive() const { return m_b_Active.load(); }
    bool HasLoadingMovieRequest() const { return m_b_LoadingMovieRequested.load(); }
    void ClearLoadingMovieRequest() { m_b_LoadingMovieRequested = false; }
    bool IsLoadingMode() const { return m_b_LoadingMode; }
    const char* GetLoadingMovieName() const { return m_sz_LoadingMovieName; }

    ~PCMoviePlayer();

private:
    PCMoviePlayer() = default;
    void ThreadMain();

    std::thread m_o_Thread;
    std::atomic<bool> m_b_Stop{false};
    bool m_b_FirstStart = true;
    bool m_b_LoadingMode = false;
    std::atomic<bool> m_b_Active{false};
    bool m_b_LogoPlaying = false;
    std::atomic<bool> m_b_LoadingMovieRequested{false};
    char m_sz_LoadingMovieName[35] = {};
    HBINK m_h_Logo = nullptr;
    HBINK m_h_Closing = nullptr;
    HBINK m_h_LoadingMovie = nullptr;
};
// The player made so far, null before its first use; shutdown deletes it.
extern PCMoviePlayer* PCMoviePlayer_gpo_Instance;
