// The video layer: one movie at a time, requested, loaded at the next update,
// decoded into a texture and drawn as a screen quad until it ends. The movie
// thread and the main thread both call in: one lock guards the state.
#include "GameSettingsMgr.h"
#include "INOjoy.h"
#include "PCClock.h"
#include "PCClockHooks.h"
#include "PCLocalSettings.h"
#include "PCLog.h"
#include "Movie.h"
#include "PCMovie.h"
#include "PCVideo.h"
#include "PCVideoHooks.h"

#include "Win32.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
constexpr uint32_t kOpenFlags = 0x4000;      // use the chosen sound track
constexpr uint32_t kReopenFlags = 0x8204000; // the second open, with the track chosen
constexpr uint32_t kCopyFlags = 0x80000005;  // 32-bit pixels
// With this bit the frame texture takes the movie's exact size; without it VIDEO_TextureSide
// rounds each side up.
constexpr uint32_t kAnySizeTextures = 1u << 11;
constexpr uint32_t kLoadingEndEvent = 0xE0005;

struct VideoState
{
    char sz_Name[128] = {};
    HBINK h_Bink = nullptr;
    HBINK h_Preset = nullptr; // a pre-opened movie for the next load
    uint32_t ul_TextureWidth = 0;
    uint32_t ul_TextureHeight = 0;
    // The part of the texture that the movie fills, used as the quad's far texture coordinates.
    float f_ScaleU = 1.0f;
    float f_ScaleV = 1.0f;
    LPDIRECTSOUND8 pst_OwnSound = nullptr;
    bool b_Requested = false;
    std::atomic<bool> b_Playing{false};
    // Set by VIDEO_Close and cleared by VIDEO_PlayFile. To VIDEO_Update it means that VIDEO_Close
    // has already run, so only the closing steps around it are left.
    bool b_StopRequested = false;
    bool b_Skippable = false;
    bool b_Loading = false;
    bool b_Suspended = false;
    // Good for one movie: VIDEO_Load clears it once the texture is made, so a load that fails
    // before that leaves it for the next one.
    bool b_SkipFirstClear = false;
    bool b_QuadOutdated = false;
    bool b_TextureMade = false;
    // Ends a movie that is not a loading one at the next VIDEO_DecodeFrame. A failed decode sets
    // it too.
    bool b_LastShown = false;
    float f_StartTime = 0.0f;
};

VideoState g_st_Video;
// Recursive because locked functions call each other: VIDEO_Update holds it through VIDEO_Load,
// which takes it again in VIDEO_SelectSound and VIDEO_BuildQuad. A plain mutex would deadlock
// there.
std::recursive_mutex g_o_VideoLock;
PCVideoHooks g_st_Hooks;
// Joined to the movie name as it stands, so it has to end with its own separator.
std::string g_o_Folder = "Video\\";

float TotalSeconds()
{
    return g_PCClock.m_f_TotalSeconds;
}

// Keeps the atomic flag, the plain global that other subsystems read and the clock's frame mode in
// step. Setting one of them alone would let them disagree.
void SetPlaying(bool _b_On)
{
    g_st_Video.b_Playing = _b_On;
    VIDEO_gi_Playing = _b_On ? 1 : 0;
    PCClock_SetMeasuredFrames(_b_On);
}

// The two parameter packs are deduced apart, so an argument needs only to convert to the hook's
// parameter type, not match it exactly. An unset hook is skipped.
template <typename... Args, typename... Given> void Call(void (*_pfn)(Args...), Given... _args)
{
    if (_pfn)
        _pfn(_args...);
}

void ClearAndPresentTwice()
{
    // Both buffers end black.
    Call(g_st_Hooks.pfnv_ClearAndPresent);
    Call(g_st_Hooks.pfnv_ClearAndPresent);
}

void ResumeAfterMovie()
{
    Call(g_st_Hooks.pfnv_ResumeAllSounds, 1.0f);
    g_st_Video.f_StartTime = TotalSeconds();
    Call(g_st_Hooks.pfnv_ResumeScriptClock);
}

void SetTrackVolumes(HBINK _h_Bink, float _f_Volume)
{
    // Bink counts 32768 as full volume, so a setting of 0.5 becomes 16384.
    for (U32 ul_Track = 0; ul_Track < _h_Bink->NumTracks; ++ul_Track)
        BinkSetVolume(_h_Bink, ul_Track, static_cast<S32>(_f_Volume * 32768.0f));
}

// The graphic effect 1023 is reset after every movie but the intro and the
// visions.
bool KeepsEffect1023(const char* _sz_Name)
{
    if (std::strncmp(_sz_Name, "Vis_", 4) == 0)
        return true;
    // The length up to the first dot must be exactly 6: "kvt_in.int" keeps the effect, while
    // "kvt_intro.int" has 9 characters before the dot and does not.
    const size_t ul_Base = std::strcspn(_sz_Name, ".");
    return ul_Base == 6 && std::strncmp(_sz_Name, "kvt_in", 6) == 0;
}
} // namespace

int32_t VIDEO_gi_Playing = 0;

// Hands out the live table itself. Entries are looked up at each use, so one that is set late
// works from the next call on.
PCVideoHooks& PCVideo_Hooks()
{
    return g_st_Hooks;
}

void VIDEO_SetFolder(const char* prefix)
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    // A null prefix becomes an empty one, which leaves movie names as they were given.
    g_o_Folder = prefix ? prefix : "";
}

const char* VIDEO_GetFolder()
{
    // The pointer belongs to the folder string and may dangle after the next VIDEO_SetFolder, so
    // callers should not keep it.
    return g_o_Folder.c_str();
}

bool VIDEO_IsActive()
{
    // Read without the lock, which the atomic flag allows; a caller does not wait while another
    // thread loads or decodes.
    return g_st_Video.b_Playing;
}

// Number 7 of kind 0 gives "Vis_007.int", and number 3 of kind 1 gives "Cine_003.int". An unknown
// kind returns false and leaves the buffer untouched.
bool VIDEO_NameByKind(int32_t kind, int32_t number, char* out, size_t size)
{
    switch (kind)
    {
    case 0:
        std::snprintf(out, size, "Vis_%03d.int", number);
        return true;
    case 1:
        std::snprintf(out, size, "Cine_%03d.int", number);
        return true;
    case 2:
        std::snprintf(out, size, "Intersti\\Inter_%02d.int", number);
        return true;
    default:
        return false;
    }
}

// Only records the request; the next VIDEO_Update opens the movie. The result is true even for a
// file that cannot be opened, and that failure shows later when the playing state drops back to
// false.
bool VIDEO_PlayFile(const char* name, bool skippable, bool loading)
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    g_st_Video.b_Requested = true;
    SetPlaying(true);
    // A stop left over from the previous VIDEO_Close would otherwise end the new movie at its
    // first update.
    g_st_Video.b_StopRequested = false;
    std::snprintf(g_st_Video.sz_Name, sizeof(g_st_Video.sz_Name), "%s", name ? name : "");
    g_st_Video.b_Loading = loading;
    // A loading movie can be skipped whatever the caller passes, because it loops and has no end
    // of its own.
    g_st_Video.b_Skippable = skippable || loading;
    return true;
}

bool VIDEO_PlayByKind(int32_t kind, int32_t number, bool skippable, bool loading)
{
    char sz_Name[64];
    // An unknown kind leaves before any state changes, so a movie already playing goes on.
    if (!VIDEO_NameByKind(kind, number, sz_Name, sizeof(sz_Name)))
        return false;
    return VIDEO_PlayFile(sz_Name, skippable, loading);
}

VIDEO_tdst_Request VIDEO_GetRequest()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    VIDEO_tdst_Request st_Request = {};
    std::memcpy(st_Request.sz_Name, g_st_Video.sz_Name, sizeof(st_Request.sz_Name));
    st_Request.b_Skippable = g_st_Video.b_Skippable;
    st_Request.b_Loading = g_st_Video.b_Loading;
    return st_Request;
}

void VIDEO_SetHandle(HBINK bink)
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    // The layer owns the preset handle: a different one replaces and closes it, the same one again
    // is kept open, and null drops it.
    if (g_st_Video.h_Preset && g_st_Video.h_Preset != bink)
        BinkClose(g_st_Video.h_Preset);
    g_st_Video.h_Preset = bink;
}

HBINK VIDEO_GetMovie()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    // The handle stays owned by this layer and is closed by VIDEO_Close, so the caller must not
    // close it.
    return g_st_Video.h_Bink;
}

void VIDEO_SetLoadingFlag(bool value)
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    // Turning this off while a movie loops lets it run to its last frame and end there. Whether it
    // can be skipped stays as VIDEO_PlayFile set it.
    g_st_Video.b_Loading = value;
}

void VIDEO_SkipFirstClear()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    g_st_Video.b_SkipFirstClear = true;
}

void VIDEO_Suspend()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    // The last picture goes on being drawn and skipping still works; only decoding stops. A new
    // request does not lift this, so each suspend needs its VIDEO_Resume.
    g_st_Video.b_Suspended = true;
}

void VIDEO_Resume()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    g_st_Video.b_Suspended = false;
}

uint32_t VIDEO_TrackForLanguage(int32_t language)
{
    switch (language)
    {
    case 1:
        return 1; // French
    case 2:
        return 4; // German
    case 3:
        return 2; // Spanish
    case 4:
        return 3; // Italian
    default:
        return 0;
    }
}

// Gives the first power of two above the side, not equal to it: 640 gives 1024, and 512 also gives
// 1024 because the loop runs on equality. Sides from 4096 up come back unchanged, which also keeps
// the shift from overflowing.
uint32_t VIDEO_TextureSide(uint32_t movieSide)
{
    if (movieSide >= 4096)
        return movieSide;
    uint32_t ul_Side = 1;
    while (ul_Side <= movieSide)
        ul_Side <<= 1;
    return ul_Side;
}

void VIDEO_BuildQuad()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    HBINK h_Bink = g_st_Video.h_Bink;
    if (!h_Bink)
        return;
    // Without the driver's hooks the screen counts as 640 x 480, the same size the margins are
    // measured against.
    const float f_W = g_st_Hooks.pfnul_ScreenWidth ? static_cast<float>(g_st_Hooks.pfnul_ScreenWidth()) : 640.0f;
    const float f_H = g_st_Hooks.pfnul_ScreenHeight ? static_cast<float>(g_st_Hooks.pfnul_ScreenHeight()) : 480.0f;
    // The movie's margins within 640 x 480 become pixel margins on the screen.
    const float f_MarginX = (640.0f - static_cast<float>(h_Bink->Width)) / 2.0f;
    // A movie of 640 x 352 has margins 0 and 64. On a 1024 x 768 screen its quad spans x 0 to 1024
    // and y 64 to 704, since the margins are not scaled with the screen.
    const float f_MarginY = (480.0f - static_cast<float>(h_Bink->Height)) / 2.0f;
    const float f_U = g_st_Video.f_ScaleU;
    const float f_V = g_st_Video.f_ScaleV;
    // Corners run top left, top right, bottom left, bottom right. The texture coordinates stop at
    // the scales, so the unused padding of a rounded-up texture is not drawn.
    const PCVideoVertex ast_Quad[4] = {
        {f_MarginX, f_MarginY, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
        {f_W - f_MarginX, f_MarginY, 0.0f, 1.0f, 0xFFFFFFFFu, f_U, 0.0f},
        {f_MarginX, f_H - f_MarginY, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, f_V},
        {f_W - f_MarginX, f_H - f_MarginY, 0.0f, 1.0f, 0xFFFFFFFFu, f_U, f_V},
    };
    if (g_st_Hooks.pfnb_FillQuad)
        g_st_Hooks.pfnb_FillQuad(ast_Quad);
    g_st_Video.b_QuadOutdated = false;
}

void VIDEO_OnDisplayReset()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    // With no movie open there is no size to build from, so the quad is only marked and VIDEO_Load
    // or VIDEO_Render rebuilds it.
    if (g_st_Video.b_Playing && g_st_Video.h_Bink)
        VIDEO_BuildQuad();
    else
        g_st_Video.b_QuadOutdated = true;
}

void VIDEO_SelectSound()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    VideoState& st = g_st_Video;
    // The movie's sound goes where the game's goes, or to a device of its own.
    LPDIRECTSOUND8 pst_Sound = g_st_Hooks.pfn_GetDirectSound ? g_st_Hooks.pfn_GetDirectSound() : nullptr;
    // A device of its own is made only when the game offers none and none is left from before;
    // VIDEO_Close releases it.
    if (!pst_Sound && !st.pst_OwnSound)
    {
        if (DirectSoundCreate8(nullptr, &st.pst_OwnSound, nullptr) == DS_OK)
            st.pst_OwnSound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
        else
            st.pst_OwnSound = nullptr;
    }
    if (!pst_Sound)
        pst_Sound = st.pst_OwnSound;
    // With no device at all the sound system is set to null and the movie plays silently.
    BinkSetSoundSystem(pst_Sound ? BinkOpenDirectSound : nullptr, reinterpret_cast<uintptr_t>(pst_Sound));
}

// Opens the requested movie, sizes and creates its texture and builds the quad. On false
// VIDEO_Update drops the request and gives the sounds back.
bool VIDEO_Load()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    VideoState& st = g_st_Video;

    // Bink picks up its sound system when a movie is opened, so this has to come before any
    // BinkOpen below.
    VIDEO_SelectSound();

    const std::string o_Path = g_o_Folder + st.sz_Name;
    const char* sz_Path = o_Path.c_str();
    U32 ul_Track = VIDEO_TrackForLanguage(PCLocalSettings::Get().GetLanguage());
    const float f_Volume = GameSettingsMgr::Get().GetVolume(0);

    if (st.h_Preset)
    {
        // Ownership moves from the preset to the playing movie. The handle is already open, so
        // neither the path nor the language track is applied to it.
        st.h_Bink = st.h_Preset;
        st.h_Preset = nullptr;
        SetTrackVolumes(st.h_Bink, f_Volume);
    }
    else
    {
        // The first open only counts the sound tracks. BinkSetSoundTrack affects movies opened
        // after it, hence the close and second open.
        HBINK h_Probe = BinkOpen(sz_Path, kOpenFlags);
        if (!h_Probe)
        {
            PCLog_Printf("[Warning] VIDEO_Load() - Movie '%s' skipped: %s\n", sz_Path, BinkGetError());
            return false;
        }
        // One track plays whatever the language.
        if (h_Probe->NumTracks <= 1)
            ul_Track = 0;
        BinkSetSoundTrack(1, &ul_Track);
        BinkClose(h_Probe);
        st.h_Bink = BinkOpen(sz_Path, kReopenFlags);
        if (!st.h_Bink)
        {
            PCLog_Printf("[Warning] VIDEO_Load() - Movie '%s' skipped: %s\n", sz_Path, BinkGetError());
            return false;
        }
        SetTrackVolumes(st.h_Bink, f_Volume);
    }

    if (st.b_TextureMade)
    {
        Call(g_st_Hooks.pfnv_ReleaseFrameTexture);
        st.b_TextureMade = false;
    }
    const uint32_t ul_W = st.h_Bink->Width;
    const uint32_t ul_H = st.h_Bink->Height;
    // Rounding up leaves the movie covering part of the texture: 640 x 480 in 1024 x 512 gives
    // scales of 0.625 and 0.9375.
    if (GameSettingsMgr::Get().GetCapabilityBits() & kAnySizeTextures)
    {
        st.ul_TextureWidth = ul_W;
        st.ul_TextureHeight = ul_H;
    }
    else
    {
        st.ul_TextureWidth = VIDEO_TextureSide(ul_W);
        st.ul_TextureHeight = VIDEO_TextureSide(ul_H);
    }
    st.f_ScaleU = static_cast<float>(ul_W) / static_cast<float>(st.ul_TextureWidth);
    st.f_ScaleV = static_cast<float>(ul_H) / static_cast<float>(st.ul_TextureHeight);

    const bool b_Made = g_st_Hooks.pfnb_CreateFrameTexture &&
                        g_st_Hooks.pfnb_CreateFrameTexture(st.ul_TextureWidth, st.ul_TextureHeight);
    if (!b_Made)
    {
        // Closing here keeps the rule that a non-null handle means a movie with its texture, on
        // which VIDEO_Close and VIDEO_DecodeFrame rely.
        BinkClose(st.h_Bink);
        st.h_Bink = nullptr;
        OutputDebugStringA("VIDEO_Load(): Unable to create textures\n");
        return false;
    }
    st.b_TextureMade = true;
    st.b_LastShown = false;

    if (!st.b_SkipFirstClear)
        ClearAndPresentTwice();
    st.b_SkipFirstClear = false;
    VIDEO_BuildQuad();
    return true;
}

// True means there is a picture to draw, new or old; false means there is no movie or it is over.
// VIDEO_Update draws or closes by this result.
bool VIDEO_DecodeFrame()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    VideoState& st = g_st_Video;
    HBINK h_Bink = st.h_Bink;
    if (!h_Bink)
        return false;
    if (st.b_LastShown && !st.b_Loading)
        return false;
    const bool b_Active = !g_st_Hooks.pfnb_ApplicationActive || g_st_Hooks.pfnb_ApplicationActive();
    // Before the next frame is due, while suspended or with the window inactive, nothing is
    // decoded, and true keeps the old picture on screen.
    if (BinkWait(h_Bink) || st.b_Suspended || !b_Active)
        return true;
    if (BinkDoFrame(h_Bink) != 0)
    {
        // A broken movie stops here.
        PCLog_Printf("[Warning] VIDEO_DecodeFrame() - Movie '%s' stopped: %s\n", st.sz_Name, BinkGetError());
        st.b_LastShown = true;
        return false;
    }
    void* p_Bits = nullptr;
    int32_t l_Pitch = 0;
    // If the texture cannot be locked the picture is left out, but the movie still advances below.
    if (g_st_Hooks.pfnb_LockFrameTexture && g_st_Hooks.pfnb_LockFrameTexture(&p_Bits, &l_Pitch))
    {
        BinkCopyToBuffer(h_Bink, p_Bits, l_Pitch, st.ul_TextureHeight, 0, 0, kCopyFlags);
        Call(g_st_Hooks.pfnv_UnlockFrameTexture);
    }
    // Frames count from 1. In a movie of 100 frames the flag is set at frame 100, this call still
    // returns true so that the frame is drawn, and the next call returns false.
    if (h_Bink->FrameNum >= h_Bink->Frames)
        st.b_LastShown = true;
    // A loading movie runs past its last frame and so loops.
    BinkNextFrame(h_Bink);
    if (st.b_Loading)
        st.b_LastShown = false;
    return true;
}

void VIDEO_Render()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    // The reset hook answers true once, so a quad marked outdated is rebuilt at the following
    // render.
    if (g_st_Hooks.pfnb_DeviceWasReset && g_st_Hooks.pfnb_DeviceWasReset())
        ClearAndPresentTwice();
    else if (g_st_Video.b_QuadOutdated)
        VIDEO_BuildQuad();
    Call(g_st_Hooks.pfnv_DrawQuadAndPresent);
}

// May be called from outside or by VIDEO_Update. From outside it frees the movie, and the next
// VIDEO_Update then clears the playing state and resumes sounds and script clock.
void VIDEO_Close()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    VideoState& st = g_st_Video;
    st.b_StopRequested = true;
    PCMoviePlayer* po_Player = PCMoviePlayer_gpo_Instance;
    // Read before the request is cleared at the end of this function. While a level movie is still
    // asked for, loading is not switched back on.
    const bool b_LevelMovie = po_Player && po_Player->HasLoadingMovieRequest();
    if (g_st_Hooks.pfnb_StreamedReading && g_st_Hooks.pfnb_StreamedReading() && !b_LevelMovie)
        Call(g_st_Hooks.pfnv_SetLoadingEnabled, true);
    // A repeated call stops here, so the release steps below run once for each opened movie.
    if (!st.h_Bink)
        return;
    Call(g_st_Hooks.pfnv_RestoreAfterMovie);
    BinkClose(st.h_Bink);
    st.h_Bink = nullptr;
    if (st.b_TextureMade)
    {
        Call(g_st_Hooks.pfnv_ReleaseFrameTexture);
        st.b_TextureMade = false;
    }
    // The movie library lets go of the sound device until the next movie.
    BinkSetSoundSystem(nullptr, 0);
    if (st.pst_OwnSound)
    {
        // Released only after the movie is closed and Bink has been detached from the device,
        // since both may use it until then.
        st.pst_OwnSound->Release();
        st.pst_OwnSound = nullptr;
    }
    Call(g_st_Hooks.pfnv_ReleaseQuad);
    Call(g_st_Hooks.pfnv_ResetCaches);
    if (po_Player)
        po_Player->ClearLoadingMovieRequest();
}

// Called once per update: it first serves a pending request, then ends the movie or decodes and
// draws one step of it.
void VIDEO_Update()
{
    std::lock_guard<std::recursive_mutex> o_Lock(g_o_VideoLock);
    VideoState& st = g_st_Video;
    if (st.b_Requested)
    {
        // Sounds stop before the load, but the script clock only after it succeeds. That is why
        // the failure path resumes the sounds alone.
        Call(g_st_Hooks.pfnv_PauseAllSounds);
        st.b_Requested = false;
        if (VIDEO_Load())
        {
            st.f_StartTime = TotalSeconds();
            Call(g_st_Hooks.pfnv_PauseScriptClock);
        }
        else
        {
            // Not shown: the sounds come back and nothing else happens.
            SetPlaying(false);
            Call(g_st_Hooks.pfnv_ResumeAllSounds, 1.0f);
            return;
        }
    }
    if (!st.b_Playing)
        return;

    bool b_Ended = false;
    // Presses in the first second are ignored, so one still held from before the movie does not
    // end it at once.
    const bool b_Skipped =
        st.b_Skippable && TotalSeconds() - st.f_StartTime >= 1.0f && (INO_JoyPressed(0, 0) || INO_JoyPressed(0, 9));
    if (st.b_StopRequested || b_Skipped)
    {
        SetPlaying(false);
        // After an outside VIDEO_Close the movie is already freed; only a skip still has to close
        // it here.
        if (!st.b_StopRequested)
            VIDEO_Close();
        ResumeAfterMovie();
        if (st.b_Loading)
            Call(g_st_Hooks.pfnv_PlayEvent, kLoadingEndEvent);
        b_Ended = true;
    }
    else if (VIDEO_DecodeFrame())
    {
        VIDEO_Render();
    }
    else if (!st.b_Loading)
    {
        // A movie the game asked for leaves a trace of having played whole.
        PCLog_Printf("VIDEO_Update() - Movie '%s' played\n", st.sz_Name);
        VIDEO_Close();
        SetPlaying(false);
        ResumeAfterMovie();
        b_Ended = true;
    }
    // The name is still there because VIDEO_Close does not clear it.
    if (b_Ended && !KeepsEffect1023(st.sz_Name))
        Call(g_st_Hooks.pfnv_ResetEffect1023, 0.0f, 0.0f, 0.5f, 0.5f);
}
