// The sample's sound project started the way the game starts sound, its
// world-list bank set loaded by the world loader's switch, and its events
// played through the binding on objects around the hero: what SDL's disk
// driver wrote is the mix a player would hear.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "AIobject.h"
#include "ErrorLog.h"
#include "ObjTestSupport.h"
#include "OBJstruct.h"
#include "PackFileWriter.h"
#include "SOUNDbinding.h"
#include "SampleSound.h"
#include "TempFolder.h"
#include "WORdynload.h"
#include "WORworldlist.h"
#include "cmusicmanager.h"
#include "snddir.h"

namespace
{
constexpr uint32_t kList = 0x0E000001;
constexpr double kRate = 44100;

struct Stereo
{
    std::vector<int16_t> Left, Right;
};

double Rms(const std::vector<int16_t>& s, size_t from, size_t n)
{
    double sum = 0;
    for (size_t i = from; i < from + n && i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(n));
}

// From upward zero crossings; 0 when fewer than two.
double Frequency(const std::vector<int16_t>& s, size_t from, size_t n)
{
    size_t crossings = 0, first = 0, last = 0;
    for (size_t i = from + 1; i < from + n && i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0)
        {
            first = crossings ? first : i;
            last = i;
            ++crossings;
        }
    return crossings > 1 ? double(crossings - 1) * kRate / double(last - first) : 0.0;
}

// The first frame at which either channel is loud; the size when none is.
size_t Onset(const Stereo& s, size_t from = 0)
{
    for (size_t i = from; i < s.Left.size(); ++i)
        if (std::abs(s.Left[i]) > 300 || std::abs(s.Right[i]) > 300)
            return i;
    return s.Left.size();
}

class SampleSound : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof cwd));
        m_OldDirectory = cwd;
        std::filesystem::create_directories(m_Folder.Linux("sound"));
        const fix::SampleSoundFiles files = fix::SampleSoundData({kList}, SND_fn_lGenerateSndTocKey);
        fix::PackFileWriter::Save(fix::SampleSoundBigfile(files), m_Folder.Linux("sound/sound"));
        fix::PackFileWriter::Save(fix::PackFileWriter().Build(), m_Folder.Linux("sound/soundlocal"));
        ASSERT_EQ(chdir(m_Folder.Linux("").c_str()), 0);
        m_Disk = m_Folder.Linux("heard.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_Disk.c_str(), 1);

        // The hero at the origin, looking along -y: its right is -x.
        m_Hero = MakeInWorld(0);
        AI_gapst_MainActors[0] = m_Hero;
        SOUND_gb_SoundDisabled = 0;
        SOUND_Startup();
        ASSERT_EQ(SOUND_gb_SoundOn, 1);
        WOR_SwitchBankSet(kList, true);
        ASSERT_EQ(WOR_gul_BankSetKey, kList);
    }
    void TearDown() override
    {
        // The sample's data loads and plays without a complaint.
        for (const auto& [code, text] : m_Errors.Reports())
            ADD_FAILURE() << "sound engine error " << code << ": " << text;
        if (SOUND_gb_SoundOn)
            SOUND_Shutdown();
        SOUND_gb_EditorIdMode = 0;
        WOR_gul_BankSetKey = 0xFFFFFFFFu;
        AI_gapst_MainActors[0] = nullptr;
        ASSERT_EQ(chdir(m_OldDirectory.c_str()), 0);
        WorldTest::TearDown();
    }

    OBJ_tdst_GameObject* At(float x, float y)
    {
        OBJ_tdst_GameObject* o = MakeInWorld(0);
        OBJ_pst_GetGlobalMatrix(o)->st_T = {x, y, 0.0f};
        return o;
    }

    // Frames the disk driver has written so far.
    size_t Recorded() const
    {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(m_Disk, error);
        return error ? 0 : size_t(bytes / 4);
    }

    // Runs the binding's frame (music, voices, synchronisation) until the
    // device has taken `seconds` more of the mix. On a busy machine the disk
    // driver falls behind the clock, and the mix with it: waiting for the
    // clock alone would leave the recording short.
    void Hear(double seconds)
    {
        const size_t until = Recorded() + size_t(seconds * kRate);
        const auto least = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        const auto most = least + std::chrono::duration<double>(30 * seconds);
        for (auto now = std::chrono::steady_clock::now(); now < most && (now < least || Recorded() < until);
             now = std::chrono::steady_clock::now())
        {
            SOUND_UpdateMusic();
            SOUND_UpdateVoices();
            SOUND_Synchronize();
            SOUND_ProgressBankSets();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Hears a while more, then stops sound and reads the recording.
    Stereo Run(double seconds)
    {
        Hear(seconds);
        SOUND_Shutdown();
        Stereo s;
        std::ifstream in(m_Disk, std::ios::binary);
        int16_t pair[2];
        while (in.read(reinterpret_cast<char*>(pair), sizeof pair))
        {
            s.Left.push_back(pair[0]);
            s.Right.push_back(pair[1]);
        }
        return s;
    }

    TempFolder m_Folder;
    ErrorLog m_Errors;
    std::string m_OldDirectory;
    std::string m_Disk;
    OBJ_tdst_GameObject* m_Hero = nullptr;
};
} // namespace

// Each sound on an object beside the hero, alone in its own recording (on
// a busy machine one played after another can start late and run into the
// next); +x is its left.
struct SideCase
{
    uint32_t Event;
    int32_t Group;
    float X;
    double Hz, Seconds;
};

class SampleSoundSide : public SampleSound, public ::testing::WithParamInterface<SideCase>
{
};

TEST_P(SampleSoundSide, EachSoundIsHeardFromItsObjectsSide)
{
    const SideCase& c = GetParam();
    ASSERT_NE(SOUND_PlayEvent(At(c.X, 0.0f), c.Group, c.Event, 0), -1) << std::hex << c.Event;
    Hear(c.Seconds + 0.3);
    const Stereo s = Run(0.2);

    const size_t onset = Onset(s);
    ASSERT_LT(onset, s.Left.size()) << std::hex << c.Event << " was not heard";
    const size_t a = onset + size_t(0.05 * kRate);
    const size_t n = size_t((c.Seconds - 0.15) * kRate);
    const std::vector<int16_t>& near = c.X > 0 ? s.Left : s.Right;
    const std::vector<int16_t>& far = c.X > 0 ? s.Right : s.Left;
    EXPECT_NEAR(Frequency(near, a, n), c.Hz, c.Hz * 0.02) << std::hex << c.Event;
    EXPECT_GT(Rms(near, a, n), 2.0 * Rms(far, a, n)) << std::hex << c.Event;
}

INSTANTIATE_TEST_SUITE_P(Sounds, SampleSoundSide,
                         ::testing::Values(SideCase{fix::kSampleChime, 2, 3.0f, fix::kSampleChimeHz, 0.6},
                                           SideCase{fix::kSampleBell, 2, -3.0f, fix::kSampleBellHz, 0.4},
                                           SideCase{fix::kSampleVoice, 1, 3.0f, fix::kSampleVoiceHz, 1.2},
                                           SideCase{fix::kSampleCameraCut, 2, -3.0f, fix::kSampleCameraCutHz, 0.5},
                                           SideCase{fix::kSampleBoxLanding, 2, 3.0f, fix::kSampleBoxLandingHz, 0.5}));

TEST_F(SampleSound, TheMusicThemePlaysItsNotesInTurn)
{
    // Through the music manager, as a sound zone's music entry starts it.
    SOUND_SetMusicEvent(0, fix::kSampleMusic);
    // Room for a slow start and two passes of the theme. On a busy machine
    // the frame that queues the next part may come late and leave a short
    // gap, so the notes are read up to the end of the recording.
    const Stereo s = Run(4.0);

    const size_t onset = Onset(s);
    ASSERT_LT(onset, s.Left.size()) << "the music was not heard";
    const size_t end = s.Left.size();
    ASSERT_GE(end, onset + size_t(2.2 * kRate)) << "the music started too late to be heard looping";
    // The note of each tenth of a second: 220 Hz, then 330 Hz, and again,
    // for the theme loops from its first part.
    std::vector<int> notes;
    for (size_t at = onset + size_t(0.02 * kRate); at + size_t(0.1 * kRate) < end; at += size_t(0.1 * kRate))
    {
        const double hz = Frequency(s.Left, at, size_t(0.08 * kRate));
        const int note = std::abs(hz - fix::kSampleMusicHz[0]) < 8 ? 0 : std::abs(hz - fix::kSampleMusicHz[1]) < 8 ? 1 : -1;
        if (note >= 0 && (notes.empty() || notes.back() != note))
            notes.push_back(note);
    }
    ASSERT_GE(notes.size(), 4u);
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(notes[i], int(i % 2)) << "note " << i;
    // Without an object it sits in the middle.
    const size_t n = size_t(0.8 * kRate);
    EXPECT_NEAR(Rms(s.Left, onset, n), Rms(s.Right, onset, n), 0.05 * Rms(s.Left, onset, n));
}

namespace
{
// The level of one frequency over n frames of the left channel (the
// amplitude of a steady tone of that frequency, about 0 without it).
double ToneLevel(const std::vector<int16_t>& s, size_t from, size_t n, double hz)
{
    double re = 0, im = 0;
    size_t count = 0;
    for (size_t i = from; i < from + n && i < s.size(); ++i, ++count)
    {
        const double phase = 2 * M_PI * hz * double(i) / kRate;
        re += s[i] * std::cos(phase);
        im += s[i] * std::sin(phase);
    }
    return count ? 2 * std::hypot(re, im) / double(count) : 0.0;
}
} // namespace

TEST_F(SampleSound, TheFightsThemesTakeThePlaceOfTheMainMusicAndGiveItBack)
{
    // As Training names them: the steady theme as the main music, the battle
    // and victory themes for kinds 3 and 4.
    CMusicManager* music = CMusicManager::GetInstance();
    ASSERT_NE(music, nullptr);
    SOUND_SetMusicEvent(3, fix::kSampleBattleMusic);
    SOUND_SetMusicEvent(4, fix::kSampleVictoryMusic);
    SOUND_SetMusicEvent(0, fix::kSampleSteadyMusic);
    Hear(1.5);
    const size_t battleAsked = Recorded();
    ASSERT_NE(music->PlayKind(3), -1);
    Hear(2.0);
    // Once the main music has faded out only one music plays: a streamed
    // voice line would not wait.
    EXPECT_EQ(music->GetPlayingCount(), 1);
    const size_t victoryAsked = Recorded();
    ASSERT_NE(music->PlayKind(4), -1);
    // Its fade, its note of 1.5 s, then the main music again.
    Hear(3.5);
    const size_t end = Recorded();
    const Stereo s = Run(0.1);

    const auto level = [&](size_t from, size_t to, double hz)
    { return ToneLevel(s.Left, from, to > from ? to - from : 0, hz); };
    const size_t second = size_t(kRate);
    const size_t steadyBefore = battleAsked - second;
    // From 0.9 s after each request, past its fade and a late mix.
    const size_t battleFrom = battleAsked + size_t(0.9 * kRate), victoryFrom = victoryAsked + size_t(0.9 * kRate);
    const size_t victoryTo = victoryAsked + size_t(1.9 * kRate);
    ASSERT_GT(s.Left.size(), end - second / 2) << "the recording is short";
    const double steady = level(steadyBefore, battleAsked, fix::kSampleSteadyMusicHz);
    ASSERT_GT(steady, 1000.0) << "the main music was not heard before the fight";
    // The battle theme alone: its notes, and nothing of the main music.
    EXPECT_LT(level(battleFrom, victoryAsked, fix::kSampleSteadyMusicHz), steady / 20)
        << "the main music played on under the battle theme";
    EXPECT_GT(level(battleFrom, battleFrom + second / 2, fix::kSampleBattleMusicHz[0]) +
                  level(battleFrom, battleFrom + second / 2, fix::kSampleBattleMusicHz[1]),
              500.0)
        << "no battle theme";
    // The victory note alone.
    EXPECT_GT(level(victoryFrom, victoryTo, fix::kSampleVictoryMusicHz), 500.0) << "no victory theme";
    EXPECT_LT(level(victoryFrom, victoryTo, fix::kSampleBattleMusicHz[0]) +
                  level(victoryFrom, victoryTo, fix::kSampleBattleMusicHz[1]),
              100.0)
        << "the battle theme played on under the victory theme";
    EXPECT_LT(level(victoryFrom, victoryTo, fix::kSampleSteadyMusicHz), steady / 20);
    // Then the main music is back.
    EXPECT_GT(level(end - second / 2, end, fix::kSampleSteadyMusicHz), steady / 2) << "the main music did not come back";
}
