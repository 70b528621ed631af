// The video layer over movies made at test time, with a display and an
// engine that record what the layer asks of them.
#include "ChildLeakCheck.h"
#include "GameSettingsMgr.h"
#include "INOjoy.h"
#include "Movie.h"
#include "PCClock.h"
#include "PCLocalSettings.h"
#include "PCMovie.h"
#include "PCVideo.h"
#include "PCVideoHooks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Everything the video layer asks of its display, sound and engine hooks ends up here. SetUp
// replaces it with a fresh one, so the counts belong to a single test.
struct Recorder
{
    std::vector<PCVideoVertex> quad;
    uint32_t textureWidth = 0, textureHeight = 0;
    std::vector<uint8_t> texture;
    int locks = 0, draws = 0, clears = 0, restores = 0;
    // Goes up when the display is shared and down when that ends, so 0 means the two calls
    // balanced.
    int shared = 0;
    int pauses = 0, resumes = 0, clockPauses = 0, clockResumes = 0, effectResets = 0;
    std::vector<uint32_t> events;
    bool active = true;
    LPDIRECTSOUND8 sound = nullptr;
};
// The hooks are lambdas without captures and can reach the record only as a global.
Recorder g_rec;

void InstallHooks()
{
    PCVideoHooks& h = PCVideo_Hooks();
    // Starts from an empty table, so nothing set by an earlier test stays in it.
    h = PCVideoHooks{};
    h.pfnul_ScreenWidth = [] { return 800u; };
    h.pfnul_ScreenHeight = [] { return 600u; };
    h.pfnb_CreateFrameTexture = [](uint32_t w, uint32_t hh)
    {
        g_rec.textureWidth = w;
        g_rec.textureHeight = hh;
        // Four bytes a pixel; the cast makes the product a size_t before it can overflow 32 bits.
        g_rec.texture.assign(static_cast<size_t>(w) * hh * 4, 0);
        return true;
    };
    // Leaves the texture with size 0, which is how a test sees that it was released.
    h.pfnv_ReleaseFrameTexture = [] { g_rec.texture.clear(); };
    h.pfnb_LockFrameTexture = [](void** bits, int32_t* pitch)
    {
        // Counts the frames put into the texture; several tests use it as their frame counter.
        ++g_rec.locks;
        *bits = g_rec.texture.data();
        *pitch = static_cast<int32_t>(g_rec.textureWidth * 4);
        return true;
    };
    h.pfnv_UnlockFrameTexture = [] {};
    h.pfnv_ClearAndPresent = [] { ++g_rec.clears; };
    h.pfnb_FillQuad = [](const PCVideoVertex* v)
    {
        // Copies the four corners, as the tests look at them after the call has returned.
        g_rec.quad.assign(v, v + 4);
        return true;
    };
    h.pfnv_DrawQuadAndPresent = [] { ++g_rec.draws; };
    h.pfnv_RestoreAfterMovie = [] { ++g_rec.restores; };
    h.pfnv_ShareDisplay = [](bool on) { g_rec.shared += on ? 1 : -1; };
    h.pfn_GetDirectSound = [] { return g_rec.sound; };
    h.pfnv_PauseAllSounds = [] { ++g_rec.pauses; };
    h.pfnv_ResumeAllSounds = [](float) { ++g_rec.resumes; };
    h.pfnv_PlayEvent = [](uint32_t id) { g_rec.events.push_back(id); };
    h.pfnv_PauseScriptClock = [] { ++g_rec.clockPauses; };
    h.pfnv_ResumeScriptClock = [] { ++g_rec.clockResumes; };
    h.pfnv_ResetEffect1023 = [](float, float, float, float) { ++g_rec.effectResets; };
    h.pfnb_ApplicationActive = [] { return g_rec.active; };
}

// Frame i of a movie is one grey level, 40 * (i + 1).
std::vector<std::vector<uint8_t>> Frames(int width, int height, int count)
{
    std::vector<std::vector<uint8_t>> frames;
    // The levels run 40, 80, 120 and so on; from the seventh frame they wrap, as 280 becomes 24.
    // Tests that look at the level use the first frame.
    for (int i = 0; i < count; ++i)
        frames.emplace_back(static_cast<size_t>(width) * height * 4, static_cast<uint8_t>(40 * (i + 1)));
    return frames;
}

host::movie::SoundTrack Track(int16_t level)
{
    host::movie::SoundTrack track;
    track.rate = 8000;
    // Every sample has the same level, so reading any one of them tells which track is playing.
    track.samples.assign(800, level);
    return track;
}

class VideoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SDL's dummy driver lets the sound code run on machines without an audio device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        g_rec = Recorder{};
        InstallHooks();
        m_folder = ::testing::TempDir() + "video" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(m_folder);
        VIDEO_SetFolder(m_folder.c_str());
        // The clock is moved by hand in these tests, so waiting for the first second to pass costs
        // no real time.
        g_PCClock.m_f_TotalSeconds = 100.0f;
        JoyActionMask = 0;
        PCLocalSettings::Get().SetLanguage(0);
    }
    void TearDown() override
    {
        // Whatever a test left playing ends here.
        VIDEO_Close();
        VIDEO_Update();
        // The player goes while the hooks, the sound object and the movie folder still exist, as
        // its thread may be using them. Deleting a null pointer does nothing, so tests without a
        // player need no check.
        delete PCMoviePlayer_gpo_Instance;
        JoyActionMask = 0;
        // The sound system is detached before the DirectSound object it was given can be released.
        BinkSetSoundSystem(nullptr, 0);
        if (g_rec.sound)
            g_rec.sound->Release();
        PCVideo_Hooks() = PCVideoHooks{};
        std::filesystem::remove_all(m_folder);
    }

    void Write(const std::string& name, int width, int height, int frames, int fps,
               const std::vector<host::movie::SoundTrack>& tracks = {})
    {
        ASSERT_TRUE(
            host::movie::WriteMovie(m_folder + name, width, height, fps, Frames(width, height, frames), tracks));
    }

    // Updates until the movie ends (or the limit).
    void PlayOut(int limitMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        // The limit is real time, so a movie that never ends makes the check after this call fail
        // and doesn't hang the run.
        while (VIDEO_IsActive() && std::chrono::steady_clock::now() < end)
        {
            VIDEO_Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::string m_folder;
};
} // namespace

TEST(Video, NamesTextureSidesAndTracks)
{
    char name[64];
    ASSERT_TRUE(VIDEO_NameByKind(0, 7, name, sizeof name));
    EXPECT_STREQ(name, "Vis_007.int");
    ASSERT_TRUE(VIDEO_NameByKind(1, 12, name, sizeof name));
    EXPECT_STREQ(name, "Cine_012.int");
    ASSERT_TRUE(VIDEO_NameByKind(2, 3, name, sizeof name));
    // This kind has a folder of its own and pads the number to two digits, where the other two use
    // three.
    EXPECT_STREQ(name, "Intersti\\Inter_03.int");
    EXPECT_FALSE(VIDEO_NameByKind(3, 1, name, sizeof name));
    // An unknown kind is turned down at once and leaves no movie playing.
    EXPECT_FALSE(VIDEO_PlayByKind(3, 1, true, false));
    EXPECT_FALSE(VIDEO_IsActive());

    // The side is the next power of two strictly above the movie's, so 512 gives 1024 and not 512.
    // From 4096 on it is returned unchanged.
    const std::pair<uint32_t, uint32_t> sides[] = {{0, 1},      {1, 2},       {320, 512},   {512, 1024},
                                                   {640, 1024}, {4095, 4096}, {4096, 4096}, {5000, 5000}};
    for (const auto& [movie, texture] : sides)
        EXPECT_EQ(VIDEO_TextureSide(movie), texture) << movie;
    // The mapping isn't in order: languages 2, 3 and 4 use tracks 4, 2 and 3. A number outside the
    // table, such as 9, falls back to track 0.
    const std::pair<int32_t, uint32_t> tracks[] = {{0, 0}, {1, 1}, {2, 4}, {3, 2}, {4, 3}, {9, 0}};
    for (const auto& [language, track] : tracks)
        EXPECT_EQ(VIDEO_TrackForLanguage(language), track) << language;
}

TEST_F(VideoTest, QuadKeepsTheMarginsOfASmallMovie)
{
    Write("small.int", 320, 240, 2, 50);
    ASSERT_TRUE(VIDEO_PlayFile("small.int", true, false));
    VIDEO_Update();
    ASSERT_NE(VIDEO_GetMovie(), nullptr);
    EXPECT_EQ(g_rec.textureWidth, 512u);
    EXPECT_EQ(g_rec.textureHeight, 256u);
    ASSERT_EQ(g_rec.quad.size(), 4u);
    // The margins are those of a 640 by 480 picture, (640 - 320) / 2 = 160 and (480 - 240) / 2 =
    // 120, and they aren't scaled to the 800 by 600 screen. The quad therefore ends at 800 - 160 =
    // 640 and 600 - 120 = 480.
    EXPECT_FLOAT_EQ(g_rec.quad[0].x, 160.0f);
    EXPECT_FLOAT_EQ(g_rec.quad[0].y, 120.0f);
    EXPECT_FLOAT_EQ(g_rec.quad[3].x, 640.0f);
    EXPECT_FLOAT_EQ(g_rec.quad[3].y, 480.0f);
    // The movie fills only part of its texture, so the coordinates stop at 0.625 across and 0.9375
    // down; going to 1 would show the unused border.
    EXPECT_FLOAT_EQ(g_rec.quad[3].u, 320.0f / 512.0f);
    EXPECT_FLOAT_EQ(g_rec.quad[3].v, 240.0f / 256.0f);
    // Both buffers cleared before the first frame.
    EXPECT_EQ(g_rec.clears, 2);
    EXPECT_EQ(g_rec.pauses, 1);
    EXPECT_EQ(g_rec.clockPauses, 1);
}

TEST_F(VideoTest, FramesReachTheTextureAndTheMovieEndsByItself)
{
    Write("grey.int", 16, 16, 3, 100);
    VIDEO_PlayFile("grey.int", false, false);
    VIDEO_Update();
    // The first update already shows frame 0, whose grey level is 40.
    EXPECT_EQ(g_rec.texture[0], 40);
    EXPECT_EQ(g_rec.draws, 1);
    PlayOut();
    EXPECT_FALSE(VIDEO_IsActive());
    EXPECT_EQ(VIDEO_gi_Playing, 0);
    // One lock for each of the three frames: none is dropped and none is shown twice.
    EXPECT_EQ(g_rec.locks, 3);
    EXPECT_EQ(g_rec.texture.size(), 0u); // released
    EXPECT_EQ(g_rec.restores, 1);
    EXPECT_EQ(g_rec.resumes, 1);
    EXPECT_EQ(g_rec.clockResumes, 1);
    EXPECT_EQ(g_rec.effectResets, 1);
    EXPECT_TRUE(g_rec.events.empty());
}

TEST_F(VideoTest, SkipWorksOnlyAfterTheFirstSecond)
{
    // 200 frames at 50 a second last four seconds, so the movie can't reach its own end during the
    // checks.
    Write("long.int", 16, 16, 200, 50);
    VIDEO_PlayFile("long.int", true, false);
    VIDEO_Update();
    JoyActionMask = 1; // action 0 held
    g_PCClock.m_f_TotalSeconds += 0.5f;
    VIDEO_Update();
    EXPECT_TRUE(VIDEO_IsActive());
    // Two steps of 0.5 make exactly 1.0, so the skip works from the full second on and not only
    // after it.
    g_PCClock.m_f_TotalSeconds += 0.5f;
    VIDEO_Update();
    EXPECT_FALSE(VIDEO_IsActive());
    // One update both notices the held action and finishes the movie, sound included.
    EXPECT_EQ(g_rec.resumes, 1);
    EXPECT_EQ(VIDEO_GetMovie(), nullptr);

    // Not skippable: the key does nothing.
    JoyActionMask = 1u << 9;
    VIDEO_PlayFile("long.int", false, false);
    VIDEO_Update();
    // Five seconds on this clock are more than the movie's length, yet it plays on: neither the
    // held action nor the clock ends it.
    g_PCClock.m_f_TotalSeconds += 5.0f;
    VIDEO_Update();
    EXPECT_TRUE(VIDEO_IsActive());
}

TEST_F(VideoTest, LoadingMovieLoopsAndEndsWithItsSound)
{
    Write("loading.int", 16, 16, 2, 100);
    VIDEO_PlayFile("loading.int", false, true);
    // The two frames last 20 ms and the loop sleeps at least 120 ms in all, so the movie must
    // start over several times.
    for (int i = 0; i < 40; ++i)
    {
        VIDEO_Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_TRUE(VIDEO_IsActive());
    EXPECT_GT(g_rec.locks, 2); // past its last frame
    // A looping movie has no end of its own. The tests always follow VIDEO_Close with an update
    // before they check that the movie is gone.
    VIDEO_Close();
    VIDEO_Update();
    EXPECT_FALSE(VIDEO_IsActive());
    // Ending the loading movie plays this one event; a movie played the ordinary way plays none.
    EXPECT_EQ(g_rec.events, std::vector<uint32_t>{0xE0005});
    EXPECT_EQ(g_rec.effectResets, 1);
}

TEST_F(VideoTest, EffectIsKeptAfterTheIntroAndVisions)
{
    // These two names keep effect 1023 as it is, where other movies reset it once when they end.
    for (const char* name : {"Vis_001.int", "kvt_in.int"})
    {
        Write(name, 16, 16, 1, 100);
        VIDEO_PlayFile(name, false, false);
        PlayOut();
        EXPECT_FALSE(VIDEO_IsActive()) << name;
    }
    EXPECT_EQ(g_rec.effectResets, 0);
}

TEST_F(VideoTest, InactiveApplicationHoldsTheFrame)
{
    Write("hold.int", 16, 16, 50, 100);
    VIDEO_PlayFile("hold.int", false, false);
    VIDEO_Update();
    const int locks = g_rec.locks;
    g_rec.active = false;
    for (int i = 0; i < 10; ++i)
    {
        VIDEO_Update();
        // A frame lasts 10 ms, so after each sleep the next one is due and only the inactive state
        // holds it back.
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
    }
    EXPECT_EQ(g_rec.locks, locks);
    EXPECT_TRUE(VIDEO_IsActive());
    g_rec.active = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
    VIDEO_Update();
    // More than 120 ms were spent inactive, yet only one frame follows: the missed ones aren't
    // caught up.
    EXPECT_EQ(g_rec.locks, locks + 1);
}

TEST_F(VideoTest, MissingOrBrokenMoviesAreSkipped)
{
    VIDEO_PlayFile("nothing.int", true, false);
    VIDEO_Update();
    EXPECT_FALSE(VIDEO_IsActive());
    // Sounds are resumed even though nothing could be opened, while the script clock was never
    // paused and so needs no resume.
    EXPECT_EQ(g_rec.resumes, 1);
    EXPECT_EQ(g_rec.clockPauses, 0);

    Write("cut.int", 16, 16, 20, 100);
    // Half the file is left, so the movie runs out of data before its 20 frames are done; it has
    // to end and not wait for more.
    std::filesystem::resize_file(m_folder + "cut.int", std::filesystem::file_size(m_folder + "cut.int") / 2);
    VIDEO_PlayFile("cut.int", false, false);
    PlayOut();
    EXPECT_FALSE(VIDEO_IsActive());
}

TEST_F(VideoTest, SoundTrackFollowsTheLanguage)
{
    ASSERT_EQ(DirectSoundCreate8(nullptr, &g_rec.sound, nullptr), DS_OK);
    g_rec.sound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
    std::vector<host::movie::SoundTrack> five;
    for (int16_t t = 0; t < 5; ++t)
        five.push_back(Track(static_cast<int16_t>(1000 * (t + 1))));
    Write("five.int", 16, 16, 20, 50, five);
    Write("one.int", 16, 16, 20, 50, {Track(777)});

    // The first sample of the buffer the movie plays tells its track.
    auto playedLevel = [](const char* name)
    {
        VIDEO_PlayFile(name, false, false);
        VIDEO_Update();
        IDirectSoundBuffer* buffer = host::movie::SoundBufferOf(VIDEO_GetMovie());
        int16_t level = 0;
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD b1 = 0, b2 = 0;
        // Two bytes are one 16-bit sample. It is copied before Unlock, after which the pointer may
        // no longer be used.
        if (buffer && buffer->Lock(0, 2, &p1, &b1, &p2, &b2, 0) == DS_OK)
        {
            level = *static_cast<int16_t*>(p1);
            buffer->Unlock(p1, b1, p2, b2);
        }
        // Ends the movie so that the next call starts with none playing.
        VIDEO_Close();
        VIDEO_Update();
        return level;
    };
    PCLocalSettings::Get().SetLanguage(2); // German
    // Language 2 asks for track 4, whose level is 5000. The movie with a single track has no track
    // 4 and plays the one it has.
    EXPECT_EQ(playedLevel("five.int"), 5000);
    EXPECT_EQ(playedLevel("one.int"), 777);
    PCLocalSettings::Get().SetLanguage(1); // French
    EXPECT_EQ(playedLevel("five.int"), 2000);
}

TEST_F(VideoTest, PlayerRunsTheLogoThenTheClosingMovieOnItsThread)
{
    // All the files are written before Start, because from then on the player's thread opens them
    // by itself.
    Write("kvtlogo.int", 16, 16, 3, 100);
    Write("kvt_out.int", 16, 16, 3, 100);
    Write("loading.int", 16, 16, 2, 100);
    PCMoviePlayer* player = PCMoviePlayer::GetInstance();
    player->QueueStartMovies();
    player->Start();
    EXPECT_TRUE(VIDEO_IsDrivenByThread());
    EXPECT_EQ(g_rec.shared, 1); // the thread draws on the shared display
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (player->IsActive() && std::chrono::steady_clock::now() < end)
    {
        // The logo plays to its end once stopped, then the closing movie.
        player->Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(VIDEO_IsActive());
    EXPECT_EQ(g_rec.shared, 0);
    // Three frames of the logo and three of the closing movie: the repeated Stop calls cut neither
    // of them short.
    EXPECT_EQ(g_rec.locks, 6);
    // The logo skipped the first clear, and so did the closing movie.
    EXPECT_EQ(g_rec.clears, 0);

    // A later start shows the loading screen until stopped.
    player->SetLoadingMovie(1, 4);
    Write("Cine_004.int", 16, 16, 2, 100);
    player->Start();
    EXPECT_TRUE(player->IsLoadingMode());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(VIDEO_IsActive());
    // Unlike with the start movies, a single Stop ends the loading screen, and the movie is
    // already gone when the call returns.
    player->Stop();
    EXPECT_FALSE(VIDEO_IsActive());
    EXPECT_FALSE(player->IsActive());
    EXPECT_EQ(g_rec.events, std::vector<uint32_t>{0xE0005});
    // The level's movie was opened along the way, and taking the handle makes the caller its
    // owner, hence the BinkClose below.
    HBINK level = player->TakeLoadingHandle();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Frames, 2u);
    BinkClose(level);
}

namespace
{
void FailIfPlayerOutlivesExit()
{
    // Ending with 3 here replaces the 5 that the parent expects, so a player that is still alive
    // fails the test.
    if (PCMoviePlayer_gpo_Instance)
        _exit(3);
}
} // namespace

// A process that exits with the player's thread still running (no shutdown)
// has the player deleted before the heap goes away.
TEST_F(VideoTest, APlayerLeftRunningIsStoppedAtExit)
{
    // In this style the child starts the test program again and runs this test from its beginning,
    // SetUp included. It therefore has its own process id and its own movie folder, which is why
    // it has to tell the parent the name.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fix::ChildLeakCheckOff noLeakCheck;
    EXPECT_EXIT(
        {
            // The child's movie folder goes when it exits, after everything
            // else: the player still reads from it until then.
            static std::string s_folder;
            s_folder = m_folder;
            std::atexit([] { std::filesystem::remove_all(s_folder); });
            // The test's own process (the parent) learns the folder's name.
            std::ofstream(::testing::TempDir() + "video" + std::to_string(getppid()) + "/child") << m_folder;
            // Registered before the player's own handler, so it runs after it.
            std::atexit(FailIfPlayerOutlivesExit);
            delete PCMoviePlayer_gpo_Instance;
            Write("loading.int", 16, 16, 2, 100);
            PCMoviePlayer* player = PCMoviePlayer::GetInstance();
            player->SetLoadingMovie(1, 4);
            player->Start();
            player->Start();
            std::exit(5);
        },
        ::testing::ExitedWithCode(5), "");
    // The child's movie folder went with it.
    std::ifstream told(m_folder + "child");
    // Read from the parent's folder, where the child left it under its parent's process id.
    const std::string childFolder((std::istreambuf_iterator<char>(told)), {});
    // An empty name would mean the child never got as far as writing it, and the last check would
    // then prove nothing.
    ASSERT_FALSE(childFolder.empty());
    EXPECT_NE(childFolder, m_folder);
    EXPECT_FALSE(std::filesystem::exists(childFolder)) << childFolder << " was left behind";
}
