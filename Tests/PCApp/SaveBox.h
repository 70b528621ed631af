// Answering a save point's "Save the game?" in a run: Yes, then the save
// page's new-save row, each a plain Return.
#pragma once

#include "Screenshot.h"
#include "SteppedRun.h"

#include <filesystem>

namespace apptest
{
// Between the widths of the question's title ("Save the game?") and the
// slot page's ("Save game").
inline constexpr int kSaveTitleWidths = 265;
// White across the title rows: the screen itself.
inline constexpr int kWhiteScreenWidth = 500;

// White pixels of a menu page's title band: the save box shows one.
inline int SaveBoxTitlePixels(const Screenshot& shot)
{
    int n = 0;
    for (int y = 55; y < 95; y += 2)
        for (int x = 280; x < 520; x += 2)
        {
            const auto [b, g, r] = shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600);
            n += b >= 240 && g >= 240 && r >= 240 ? 1 : 0;
        }
    return n;
}

// A page's title, not the save point's white screen before the question.
inline bool SaveBoxShows(const Screenshot& shot)
{
    return SaveBoxTitlePixels(shot) >= 100 && TitleWidth(shot) < kWhiteScreenWidth;
}

inline bool SaveQuestionShows(const Screenshot& shot)
{
    return SaveBoxShows(shot) && TitleWidth(shot) > kSaveTitleWidths;
}

inline bool SaveSlotPageShows(const Screenshot& shot)
{
    return SaveBoxShows(shot) && TitleWidth(shot) <= kSaveTitleWidths;
}

// Once the box has asked: Return until the file is written (the page may
// come late on a busy machine), then shots until the game goes on. False
// when no file was written or the menu stayed.
inline bool SaveAtTheBox(SteppedRun& run, const std::filesystem::path& save)
{
    for (int i = 0; i < 12 && !std::filesystem::exists(save); i++)
    {
        run.Keys("0 key down Return\n0 key up Return\n");
        run.Shoot(0.7);
    }
    for (int i = 0; i < 20; i++)
    {
        const Screenshot shot = run.Shoot(0.5);
        if (!shot.Valid())
            return false;
        if (!SaveBoxShows(shot) && std::filesystem::exists(save))
            return true;
    }
    return false;
}
} // namespace apptest
