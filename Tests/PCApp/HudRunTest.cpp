// The heads-up display in the running program: the life bar drawn at its
// rectangle in the top-left corner once the interface manager's main state
// runs, and nothing there before.
#include "ChildRun.h"
#include "LifeBar.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
using apptest::kLifeBarHeight;
using apptest::kLifeBarWidth;
// The corner of the screen that holds the bar.
constexpr float kCorner = 0.25f;

struct Box
{
    int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
    bool Any() const { return Right >= 0; }
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
};

// The topmost run of rows whose bar pixels in the screen's top-left
// corner span the life bar's width: the life bar. The rewind gauge right
// under it (it shows once the recorder holds time) and the power gauges
// below are narrower.
Box BarInCorner(const apptest::Screenshot& shot)
{
    Box b;
    const int w = static_cast<int>(shot.Width() * kCorner), h = static_cast<int>(shot.Height() * kCorner);
    const int wide = static_cast<int>(0.9f * kLifeBarWidth * static_cast<float>(shot.Width()));
    for (int y = 0; y < h; y++)
    {
        int left = w, right = -1;
        for (int x = 0; x < w; x++)
            if (apptest::LifeBarPixel(shot.Pixel(x, y)))
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (right - left + 1 < wide)
        {
            if (b.Any())
                break;
            continue;
        }
        b.Left = std::min(b.Left, left);
        b.Right = std::max(b.Right, right);
        b.Top = std::min(b.Top, y);
        b.Bottom = std::max(b.Bottom, y);
    }
    return b;
}
} // namespace

// The interface manager waits 2 s of the script clock after its
// initialisation, as the world starts: the first shot that shows the world
// comes before the display, one seven game seconds later well after it.
TEST(HudRun, TheLifeBarShowsAtItsRectangleOnceTheInterfaceRuns)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "HudInput.txt");
    const apptest::Screenshot before = run.WorldShown();
    ASSERT_TRUE(before.Valid()) << "the world never shows";
    const apptest::Screenshot after = run.Shoot(7.0);
    run.Stop();
    ASSERT_TRUE(after.Valid());

    EXPECT_FALSE(BarInCorner(before).Any()) << "a display before the interface manager's main state";
    const Box bar = BarInCorner(after);
    ASSERT_TRUE(bar.Any()) << "no life bar in the top-left corner";
    EXPECT_NEAR(bar.Width(), kLifeBarWidth * static_cast<float>(after.Width()), 3.0f);
    EXPECT_NEAR(bar.Height(), kLifeBarHeight * static_cast<float>(after.Height()), 3.0f);
    // A solid block: every pixel of its box is the bar's.
    int holes = 0;
    for (int y = bar.Top; y <= bar.Bottom; y++)
        for (int x = bar.Left; x <= bar.Right; x++)
            holes += !apptest::LifeBarPixel(after.Pixel(x, y));
    EXPECT_EQ(holes, 0);
    // At his full life the fill reaches the bar's right end.
    EXPECT_NEAR(apptest::LifeBarFillSeen(after), 1.0f, 0.04f);
}
