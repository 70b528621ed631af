/*
 * Measures one tone's strength in raw sound bytes and finds where it holds or how often it comes.
 * ToneLevels makes one level per 50 ms window; the searches read only that list, so a window's
 * index gives its time.
 */
#include "VoiceTone.h"

#include "SampleSound.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace apptest
{
std::vector<double> VoiceToneLevels(const std::string& raw)
{
    return ToneLevels(raw, fix::kSampleVoiceHz);
}

std::vector<double> ToneLevels(const std::string& raw, double hz)
{
    constexpr size_t kFrameBytes = 4, kRate = 44100, kWindow = kRate / 20;
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
    std::vector<double> levels;
    // A last part shorter than a window is dropped.
    for (size_t start = 0; (start + kWindow) * kFrameBytes <= raw.size(); start += kWindow)
    {
        double s1 = 0.0, s2 = 0.0;
        for (size_t i = start; i < start + kWindow; ++i)
        {
            const auto lo = static_cast<uint8_t>(raw[i * kFrameBytes]),
                       hi = static_cast<uint8_t>(raw[i * kFrameBytes + 1]);
            const double x = static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8));
            const double s = x + k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // The Goertzel filter's power can round to just below zero, whose root would be NaN. A
        // steady sine of amplitude A reads about A / 2.
        levels.push_back(std::sqrt(std::max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0)) / kWindow);
    }
    return levels;
}

double FirstHeld(const std::vector<double>& levels, double heard, double from, int windows)
{
    int held = 0;
    for (size_t w = static_cast<size_t>(std::max(from, 0.0) / kToneWindowSeconds); w < levels.size(); w++)
    {
        held = levels[w] > heard ? held + 1 : 0;
        // The run's first window counts: with two windows wanted, 7 and 8 loud give 7 * 0.05 =
        // 0.35 s.
        if (held == windows)
            return static_cast<double>(w + 1 - static_cast<size_t>(windows)) * kToneWindowSeconds;
    }
    return -1.0;
}

ToneBursts CountToneBursts(const std::vector<double>& levels, double heard)
{
    constexpr int kGap = 6;
    ToneBursts b;
    // Starts as if after a full gap, so the first loud window opens a burst.
    int quiet = kGap;
    for (double level : levels)
    {
        if (level < heard)
        {
            quiet++;
            continue;
        }
        if (quiet >= kGap)
            b.Count++;
        b.Windows++;
        quiet = 0;
    }
    return b;
}
} // namespace apptest
