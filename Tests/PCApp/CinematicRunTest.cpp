// The Training world's cinematic in the running program: the hero walks
// round the far wall into the sector behind it; the trigger hands the
// camera to the scripted path, which shows the letterbox bands and views
// the room from above its start; the skip key a second later ends it with
// the white flash, and the bands go; no movie goes wrong on the way.
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCinematic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
bool CinematicDark(const std::array<uint8_t, 3>& bgr)
{
    return bgr[0] <= 12 && bgr[1] <= 12 && bgr[2] <= 12;
}

// Rows from the top (or the bottom) that are dark across the middle half
// of the width (the HUD's life bar draws over the top band's left end).
int DarkRows(const apptest::Screenshot& shot, bool fromTop)
{
    int rows = 0;
    for (; rows < shot.Height() / 2; rows++)
    {
        const int y = fromTop ? rows : shot.Height() - 1 - rows;
        for (int x = shot.Width() / 4; x < shot.Width() * 3 / 4; x += 4)
            if (!CinematicDark(shot.Pixel(x, y)))
                return rows;
    }
    return rows;
}

// Both bands of the letterbox's height, within two rows.
bool Letterboxed(const apptest::Screenshot& shot)
{
    const double band = fix::kTrainingLetterbox * shot.Height();
    return std::abs(DarkRows(shot, true) - band) <= 2.0 && std::abs(DarkRows(shot, false) - band) <= 2.0;
}

// The share of the pixels (on a grid of 4) near white.
double WhiteShare(const apptest::Screenshot& shot)
{
    int white = 0, all = 0;
    for (int y = 0; y < shot.Height(); y += 4)
        for (int x = 0; x < shot.Width(); x += 4, all++)
            if (const auto p = shot.Pixel(x, y); p[0] >= 230 && p[1] >= 230 && p[2] >= 230)
                white++;
    return all ? double(white) / all : 0.0;
}

std::string CinematicPlace(const apptest::SteppedRun& run)
{
    apptest::MainActorPlace p;
    if (!run.MainActor(&p))
        return "(no place told)";
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", p.At[0], p.At[1]);
    return text;
}
} // namespace

TEST(TrainingCinematic, WalkingInShowsTheBandsAndTheSkipEndsItWithTheFlash)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "CinematicInput.txt");
    apptest::Screenshot shot = run.WorldShown();
    ASSERT_TRUE(shot.Valid()) << "the world never showed";
    shot = run.Shoot(1.0);
    ASSERT_TRUE(shot.Valid());
    EXPECT_FALSE(Letterboxed(shot)) << "bands before the cinematic: top " << DarkRows(shot, true);

    // He runs over waypoints past the side walls' ends and round the far
    // wall into the sector: W, with A or D while his heading is off to one
    // side (the keys go by the view, which turns after him as he runs).
    // No other trigger may show the bands on the way.
    apptest::HeldKeys keys(run);
    const float route[][2] = {{-0.5f, -12.6f}, {-2.5f, -13.3f}, {-4.5f, -16.0f}};
    bool letterboxed = false;
    for (const auto& to : route)
    {
        bool there = false;
        for (int i = 0; i < 300 && !there && !letterboxed; i++)
        {
            shot = run.Shoot();
            ASSERT_TRUE(shot.Valid()) << "the game ended at " << CinematicPlace(run);
            letterboxed = Letterboxed(shot);
            apptest::MainActorPlace p;
            ASSERT_TRUE(run.MainActor(&p));
            there = std::hypot(to[0] - p.At[0], to[1] - p.At[1]) < 0.6f;
            keys.Hold(there || letterboxed ? "" : apptest::SteerKeys(p, to[0], to[1]));
        }
        if (&to != &route[2])
        {
            ASSERT_FALSE(letterboxed) << "the bands came early at " << CinematicPlace(run);
        }
    }
    keys.Hold("");
    ASSERT_TRUE(letterboxed) << "no bands at " << CinematicPlace(run) << ": top " << DarkRows(shot, true)
                             << " bottom " << DarkRows(shot, false);

    // The camera is on the path, above the start looking down the room:
    // the far wall's face shows, though the hero stands behind it.
    shot = run.Shoot(1.0);
    ASSERT_TRUE(Letterboxed(shot)) << "the bands went within the first second";
    EXPECT_TRUE(apptest::Shows(shot, fix::kTrainingWallColour)) << "the far wall is not in view";

    // The skip: the white flash, then the bands gone while the path had
    // seconds left to play.
    run.Keys("0 key down Space\n+0.2 key up Space\n");
    bool flashed = false;
    for (int i = 0; i < 12 && !flashed; i++)
    {
        shot = run.Shoot(0.05);
        ASSERT_TRUE(shot.Valid());
        flashed = WhiteShare(shot) > 0.5;
    }
    EXPECT_TRUE(flashed) << "no white flash after the skip";
    shot = run.Shoot(1.0);
    ASSERT_TRUE(shot.Valid());
    EXPECT_FALSE(Letterboxed(shot)) << "the bands stayed after the skip: top " << DarkRows(shot, true);
    EXPECT_EQ(DarkRows(shot, true), 0) << "a band stayed after the skip";
    EXPECT_EQ(apptest::MovieTrouble(apptest::ReadWhole(folder / "KVT.LOG")), "");
    run.Stop();
}
