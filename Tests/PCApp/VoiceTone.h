// The sample voice line's tone in a run's sound file (16-bit stereo at
// 44100 Hz, the left channel read): its level in each 50 ms window, and the
// runs of windows that hold it.
#pragma once

#include <string>
#include <vector>

namespace apptest
{
inline constexpr double kToneWindowSeconds = 0.05;

std::vector<double> VoiceToneLevels(const std::string& raw);
// The same for a tone of any frequency.
std::vector<double> ToneLevels(const std::string& raw, double hz);

// Where a tone is first held from `from` on, in seconds of the sound (-1:
// never): the first of `windows` windows in a row above `heard`. A single
// window is not enough: a music part joined late on a loaded machine
// breaks the steady theme's phase and spills into its neighbours' windows.
double FirstHeld(const std::vector<double>& levels, double heard, double from = 0.0, int windows = 2);

struct ToneBursts
{
    int Count = 0;
    int Windows = 0; // windows holding the tone
};

// Gaps shorter than 0.3 s (a busy machine mixing late) do not split a run.
// A line at the listener plays at about 4000; one on an object far off is
// quieter (a line on the companion 15 m away at about 270), and no tone
// reads about 0.
ToneBursts CountToneBursts(const std::vector<double>& levels, double heard = 500.0);
} // namespace apptest
