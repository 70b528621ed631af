// The flyer yard in the running program: the hero runs south through the
// rewind yard and east along the walkway into the yard; crossing its
// sector, three flyers come from their spots over the yard's east side,
// fly round to him and dive at him in turn.
#include "HintYardWalk.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "TrainingCamera.h"
#include "TrainingFlyerYard.h"
#include "YardStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Rows of the 800 x 600 view with the camera behind him: above the first
// the air over his head, below the second his legs.
constexpr int kFlyerHeadLine = 320;
constexpr int kFlyerLegsLine = 400;

struct FlyerBlob
{
    int Left = 0, Right = 0, Top = 0, Bottom = 0, Pixels = 0;
};

bool FlyerPixel(const apptest::Screenshot& shot, int x, int y)
{
    // Blue, green, red.
    const auto p = shot.Pixel(x, y);
    const auto& c = fix::kTrainingFlyerColour;
    return std::abs(p[2] - c[0]) <= 24 && std::abs(p[1] - c[1]) <= 24 && std::abs(p[0] - c[2]) <= 24;
}

// The flyers' pixels in the shot, gathered into blobs of neighbours (a
// 2-pixel grid; pixels within 6 of a blob join it).
std::vector<FlyerBlob> FlyerBlobs(const apptest::Screenshot& shot)
{
    std::vector<FlyerBlob> blobs;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
        {
            if (!FlyerPixel(shot, x, y))
                continue;
            auto near =
                std::find_if(blobs.begin(), blobs.end(),
                             [&](const FlyerBlob& b)
                             { return x >= b.Left - 6 && x <= b.Right + 6 && y >= b.Top - 6 && y <= b.Bottom + 6; });
            if (near == blobs.end())
                blobs.push_back({x, x, y, y, 1});
            else
                near->Left = std::min(near->Left, x), near->Right = std::max(near->Right, x),
                near->Bottom = std::max(near->Bottom, y), near->Pixels++;
        }
    return blobs;
}

std::string Describe(const std::vector<FlyerBlob>& blobs)
{
    std::string s = " [";
    for (const FlyerBlob& b : blobs)
        s += " " + std::to_string(b.Left) + ".." + std::to_string(b.Right) + "x" + std::to_string(b.Top) + ".." +
             std::to_string(b.Bottom) + ":" + std::to_string(b.Pixels);
    return s + " ]";
}

// Three flyers in the air (above his head, the camera behind him) at
// places of their own: three blobs well apart (a far one shows a few
// pixels only).
bool ThreeApartInTheAir(const std::vector<FlyerBlob>& blobs)
{
    std::vector<FlyerBlob> seen;
    for (const FlyerBlob& b : blobs)
        if (b.Pixels >= 3 && b.Bottom < kFlyerHeadLine)
            seen.push_back(b);
    if (seen.size() < 3)
        return false;
    for (size_t i = 0; i < seen.size(); i++)
        for (size_t j = i + 1; j < seen.size(); j++)
            if (std::abs((seen[i].Left + seen[i].Right) - (seen[j].Left + seen[j].Right)) / 2 < 30 &&
                std::abs((seen[i].Top + seen[i].Bottom) - (seen[j].Top + seen[j].Bottom)) / 2 < 30)
                return false;
    return true;
}

// A flyer come down onto him: a blob low in the middle of the view, where
// his legs stand. Its flight keeps a flyer 3.5 m up; only a dive brings it
// down there.
bool DownAtHim(const std::vector<FlyerBlob>& blobs, int width)
{
    return std::any_of(blobs.begin(), blobs.end(),
                       [&](const FlyerBlob& b)
                       {
                           const int x = (b.Left + b.Right) / 2;
                           return b.Pixels >= 8 && b.Top > kFlyerLegsLine && std::abs(x - width / 2) < width / 6;
                       });
}

// The yard walk, asking again for a shot a busy machine gave too late
// rather than taking the game for gone.
class FlyerYardWalk : public apptest::YardWalk
{
public:
    using YardWalk::YardWalk;
    bool Look(double after) override
    {
        for (int misses = 0; misses <= 4; misses++, after = 0.0)
            if (YardWalk::Look(after))
                return true;
        return false;
    }
};
} // namespace

// One run: nothing flies before he crosses the sector; then three flyers
// are seen at once in the air at places of their own, and one comes down
// onto him. He starts on the walkway short of the yard (its world list).
TEST(FlyerYardRun, ThreeFlyersComeRoundHimAndDiveAtHim)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "FlyerYardInput.txt",
                            {{"VAREK_START_LIST", fix::kFlyerYardStart.Name},
                             apptest::YardCameraTrace(fix::kTrainingCamera)});
    FlyerYardWalk walk(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero: " << run.Err();
    ASSERT_TRUE(walk.Look(1.0));
    ASSERT_LT(std::hypot(walk.Place.At[0] - fix::kFlyerYardStart.HeroAt[0],
                         walk.Place.At[1] - fix::kFlyerYardStart.HeroAt[1]),
              0.5f)
        << "he did not start at the yard's way in:" << walk.SeenLast();

    // East along the walkway into the yard, over its sector.
    // Once over the sector, each shot is looked at for them.
    int before = 0;
    bool apart = false, down = false;
    const auto look = [&]
    {
        const std::vector<FlyerBlob> blobs = FlyerBlobs(walk.Shot);
        walk.Seen += Describe(blobs);
        apart = apart || ThreeApartInTheAir(blobs);
        down = down || DownAtHim(blobs, walk.Shot.Width());
    };
    const float sectorWest = fix::kTrainingFlyerSectorCentre[0] - fix::kTrainingFlyerSectorHalf[0];
    ASSERT_TRUE(walk.StrideTo(24.0f, 11.0f,
                              [&](const apptest::MainActorPlace& p)
                              {
                                  if (p.At[0] > 16.0f && p.At[0] < sectorWest - 0.4f)
                                      before += static_cast<int>(FlyerBlobs(walk.Shot).size());
                                  if (p.At[0] > sectorWest + 0.6f)
                                      look();
                                  return p.At[0] > 23.0f;
                              }))
        << walk.SeenLast();
    EXPECT_EQ(before, 0) << "flyers were out before he crossed the sector:" << walk.SeenLast();

    // He stands; they come.
    for (int i = 0; i < 60 && !(apart && down) && walk.Look(0.25); i++)
        look();
    EXPECT_TRUE(apart) << "three flyers were never seen apart in the air:" << walk.SeenLast(3000);
    EXPECT_TRUE(down) << "no flyer came down onto him:" << walk.SeenLast(3000);
}
