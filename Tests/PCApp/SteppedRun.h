// The game on the Training world, its sound going to a file, steered by
// lines added to its input script; each screenshot is asked for with the
// Print Screen key, so the steps wait for the game's frames, however slow
// a busy machine makes them. The script counts the game's frame clock: a
// line timed "+2" plays two game seconds after the game reads it, however
// long those take on the wall clock.
#pragma once

#include "ChildRun.h"
#include "Screenshot.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace apptest
{
struct MainActorPlace
{
    float At[3] = {};
    float Facing[3] = {};
    int Action = -1; // -1: not told
    int Life = -1;   // his life points; -1: not told
};

// Whether a pixel (blue, green, red) is of the colour (red, green, blue),
// each channel within a margin for the driver's filtering.
bool NearColour(const std::array<uint8_t, 3>& bgr, const std::array<uint8_t, 3>& rgb);
// Whether the colour shows anywhere in the shot (on a grid of 2 pixels,
// each channel within a margin for the driver's filtering).
bool Shows(const Screenshot& shot, const std::array<uint8_t, 3>& rgb);

class SteppedRun
{
public:
    // The input script and the sound file go in the folder under the names;
    // `settings` are added to the run's own (a profile, a save to load).
    SteppedRun(const GameFolder& folder, const std::string& inputName,
               const std::vector<std::pair<std::string, std::string>>& settings = {});
    ~SteppedRun() { Stop(); }
    SteppedRun(const SteppedRun&) = delete;
    SteppedRun& operator=(const SteppedRun&) = delete;

    void Keys(const std::string& lines);
    // Keys pressed and let go in turn, a fifth of a game second apart, each
    // counted from when the game reads them; the game seconds until the last
    // is let go.
    double Tap(const std::vector<std::string>& keys);
    // A new screenshot, `afterSeconds` of the game's clock after the game
    // reads the request; an invalid one when the game ended or gave none in
    // time. The game then stands a frame after the shot until the next
    // request, so that the keys added in between play from that frame
    // whatever time this process took (unless the run goes freely).
    Screenshot Shoot(double afterSeconds = 0.0);
    // From now on the game runs on between shots: for tests that wait on
    // its sound or its log without asking for shots.
    void RunFreely();
    // Shots until the test holds of one (true, the shot kept in `*shot`), or
    // false once the game ended or five minutes passed (a loaded machine
    // may take most of them to start the game and load its world).
    template <class Test> bool ShootUntil(Test test, Screenshot* shot)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (std::chrono::steady_clock::now() < deadline)
        {
            *shot = Shoot();
            if (!shot->Valid())
                return false;
            if (test(*shot))
                return true;
        }
        return false;
    }
    // Shots until the hero's colour shows (the world runs); an invalid shot
    // when it never did.
    Screenshot WorldShown();
    // What the game (through the launcher) wrote so far.
    std::string Out() const { return ReadWhole(m_Child.OutPath); }
    std::string Err() const { return ReadWhole(m_Child.ErrPath); }
    // Seconds of sound the game has mixed so far.
    double SoundSeconds() const;
    std::string Sound() const { return ReadWhole(m_Sound); }
    // Where the game put the main actor at the last screenshot; false when
    // it told none.
    bool MainActor(MainActorPlace* place) const;
    // Where the game put the traced object at the last screenshot, and the
    // action it played (-1 when not told); false when it told none.
    bool TracedObject(std::array<float, 3>* at, int* action = nullptr) const;
    // Ends the game (the launcher's child, named in its first line), then
    // the launcher.
    void Stop();
    // Once the game has ended by itself (a shot came back invalid): the
    // launcher's output and exit code.
    const Result& Ending() const { return m_Result; }

private:
    std::filesystem::path m_Folder, m_Input, m_Sound;
    unsigned m_Shots = 0;
    bool m_Hold = true;
    bool m_Standing = false; // at a wait after the last shot
    Child m_Child;
    Result m_Result;
};

// The game's sound played by the audio device on the wall clock, as a
// player hears it, into the run's sound file.
inline std::vector<std::pair<std::string, std::string>>
SoundByWallClock(std::vector<std::pair<std::string, std::string>> settings = {})
{
    settings.push_back({"SDL_AUDIODRIVER", "disk"});
    settings.push_back({"VAREK_SOUND_FILE", ""});
    return settings;
}

// The sound on the wall clock, a run drawn only at its shots kept at half
// the wall clock's pace: for a run whose steps were timed so.
inline std::vector<std::pair<std::string, std::string>>
SoundPaced(std::vector<std::pair<std::string, std::string>> settings = {})
{
    settings.push_back({"VAREK_GAME_PACE", "0.5"});
    return SoundByWallClock(std::move(settings));
}

// The sound mixed by the game's frame clock into the run's sound file (as
// every run has it), the game kept to the wall clock's pace, which the sound
// engine's mixer thread keeps up with: for runs that listen to the sound.
inline std::vector<std::pair<std::string, std::string>>
SoundByGameClock(std::vector<std::pair<std::string, std::string>> settings = {})
{
    settings.push_back({"VAREK_GAME_PACE", "1"});
    return settings;
}

// Runs whose steps were timed against a game drawing every frame with the
// sound on the wall clock (and at the pace that gives) keep both.
inline std::vector<std::pair<std::string, std::string>>
EveryFrameDrawn(std::vector<std::pair<std::string, std::string>> settings = {})
{
    settings.push_back({"VAREK_DRAW_FRAMES", "all"});
    return SoundByWallClock(std::move(settings));
}

// Keys held down, by their names in the input script: Hold("W A") presses
// W and A and lets go of every other key it pressed before.
class HeldKeys
{
public:
    explicit HeldKeys(SteppedRun& run) : m_Run(run) {}
    void Hold(const std::string& keys);

private:
    SteppedRun& m_Run;
    std::set<std::string> m_Held;
};

// The keys that run the hero toward a point: W, with A or D while his
// heading is off to one side (the keys go by the view, which turns after
// him as he runs).
std::string SteerKeys(const MainActorPlace& place, float x, float y);

// The lines of a game log that tell of a movie going wrong: an error, or a
// movie skipped or stopped; empty when there are none.
std::string MovieTrouble(const std::string& log);
} // namespace apptest
