// The game on the Training world, its sound going to a file, steered by
// lines added to its input script; each screenshot is asked for with the
// Print Screen key, so the steps wait for the game's frames, however slow
// a busy machine makes them.
#pragma once

#include "ChildRun.h"
#include "Screenshot.h"

#include <filesystem>
#include <string>

namespace apptest
{
struct MainActorPlace
{
    float At[3] = {};
    float Facing[3] = {};
};

class SteppedRun
{
public:
    // The input script and the sound file go in the folder under the names.
    SteppedRun(const GameFolder& folder, const std::string& inputName);
    ~SteppedRun() { Stop(); }
    SteppedRun(const SteppedRun&) = delete;
    SteppedRun& operator=(const SteppedRun&) = delete;

    void Keys(const std::string& lines);
    // A new screenshot; an invalid one when the game ended or gave none in time.
    Screenshot Shoot();
    // Seconds of sound the game has mixed so far.
    double SoundSeconds() const;
    std::string Sound() const { return ReadWhole(m_Sound); }
    // What the game has told on standard error so far.
    std::string Err() const { return ReadWhole(m_Child.ErrPath); }
    // Where the game put the main actor at the last screenshot; false when
    // it told none.
    bool MainActor(MainActorPlace* place) const;
    // Ends the game (the launcher's child, named in its first line), then
    // the launcher.
    void Stop();

private:
    std::filesystem::path m_Folder, m_Input, m_Sound;
    unsigned m_Shots = 0;
    Child m_Child;
    Result m_Result;
};
} // namespace apptest
