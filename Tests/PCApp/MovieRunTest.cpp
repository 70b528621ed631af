// The Training world's movie corner in the running program: the hero runs
// from his start over the corner where the floors meet into the corner's
// sector, and its trigger plays the movie once, whole and without an error.
#include "SampleTraining.h"
#include "SteppedRun.h"
#include "TrainingMovie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
size_t MovieCount(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        n++;
    return n;
}

// The keys go by the view, which turns after the hero as he runs: W runs
// him along the view, A to its left, S A back and to the left, and so on.
struct MovieWay
{
    const char* Keys;
    float Angle; // to the left of the view, in radians
};
constexpr float kMovieQuarter = 1.5707963f;
constexpr MovieWay kMovieWays[] = {{"W", 0.0f},
                                   {"W A", 0.5f * kMovieQuarter},
                                   {"A", kMovieQuarter},
                                   {"S A", 1.5f * kMovieQuarter},
                                   {"S", 2.0f * kMovieQuarter},
                                   {"S D", -1.5f * kMovieQuarter},
                                   {"D", -kMovieQuarter},
                                   {"W D", -0.5f * kMovieQuarter}};

float MovieTurn(float angle)
{
    return std::remainder(angle, 4.0f * kMovieQuarter);
}

// Steers him at a point: the view's heading is his own less the angle of
// the keys he ran by (he turns to them within a step); the keys chosen are
// those whose way lies nearest the point.
class MovieSteer
{
public:
    explicit MovieSteer(apptest::SteppedRun& run) : m_Keys(run) {}
    void Toward(const apptest::MainActorPlace& p, float x, float y)
    {
        const float view = std::atan2(p.Facing[1], p.Facing[0]) - m_Way->Angle;
        const float wanted = std::atan2(y - p.At[1], x - p.At[0]);
        for (const MovieWay& way : kMovieWays)
            if (std::abs(MovieTurn(view + way.Angle - wanted)) <
                std::abs(MovieTurn(view + m_Way->Angle - wanted)) - 0.2f)
                m_Way = &way;
        m_Keys.Hold(m_Way->Keys);
    }
    void Stop() { m_Keys.Hold(""); }

private:
    apptest::HeldKeys m_Keys;
    // Standing, the view is behind him: his heading is the view's.
    const MovieWay* m_Way = &kMovieWays[0];
};

std::string MoviePlace(const apptest::MainActorPlace& p)
{
    char text[48];
    std::snprintf(text, sizeof text, " (%.2f %.2f %.2f)", p.At[0], p.At[1], p.At[2]);
    return text;
}

// Whether his body (a half metre round his place) touches the sector.
bool MovieInSector(const apptest::MainActorPlace& p)
{
    const auto& c = fix::kTrainingMovieSectorCentre;
    const auto& h = fix::kTrainingMovieSectorHalf;
    return std::abs(p.At[0] - c[0]) < h[0] + 0.5f && std::abs(p.At[1] - c[1]) < h[1] + 0.5f;
}
} // namespace

TEST(MovieRun, TheCornersSectorPlaysTheMovieOnceWholeAndWithoutAnError)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "MovieInput.txt");
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world never showed";
    const std::string played = std::string("Movie '") + fix::kTrainingMovieFile + "' played";
    const auto log = [&] { return apptest::ReadWhole(folder / "KVT.LOG"); };

    // He runs at the sector's middle, his place read every few tenths of a
    // second (more often near it); nothing plays before his body reaches
    // the sector.
    const auto& to = fix::kTrainingMovieSectorCentre;
    const auto away = [&](const apptest::MainActorPlace& at) { return std::hypot(to[0] - at.At[0], to[1] - at.At[1]); };
    MovieSteer steer(run);
    apptest::MainActorPlace p;
    ASSERT_TRUE(run.Shoot(1.0).Valid()) << "the game ended";
    ASSERT_TRUE(run.MainActor(&p)) << "the game told no place of the hero";
    std::string seen = MoviePlace(p);
    ASSERT_EQ(MovieCount(log(), played), 0u) << "the movie played at the start";
    for (int i = 0; i < 60 && away(p) >= 0.5f; i++)
    {
        steer.Toward(p, to[0], to[1]);
        ASSERT_TRUE(run.Shoot(away(p) > 2.0f ? 0.4 : 0.15).Valid()) << "the game ended; seen" << seen;
        ASSERT_TRUE(run.MainActor(&p));
        seen += MoviePlace(p);
        ASSERT_GT(p.At[2], fix::kTrainingFloorZ - 1.0f) << "he fell; seen" << seen;
        if (!MovieInSector(p))
        {
            ASSERT_EQ(MovieCount(log(), played), 0u) << "the movie played before the sector; seen" << seen;
        }
    }
    steer.Stop();
    ASSERT_LT(away(p), 0.5f) << "he never got to the sector's middle; seen" << seen;

    // The movie plays to its end: the log says so once the game goes on.
    bool done = false;
    for (int i = 0; i < 20 && !done; i++)
    {
        ASSERT_TRUE(run.Shoot(0.5).Valid()) << "the game ended while the movie played";
        done = MovieCount(log(), played) > 0;
    }
    ASSERT_TRUE(done) << "the movie did not play to its end; he stands at" << MoviePlace(p);

    // Standing on in the sector plays nothing more.
    ASSERT_TRUE(run.Shoot(3.0).Valid());
    ASSERT_TRUE(run.MainActor(&p));
    EXPECT_TRUE(MovieInSector(p)) << "he left the sector:" << MoviePlace(p);
    const std::string text = log();
    EXPECT_EQ(MovieCount(text, played), 1u) << "the movie played again";
    EXPECT_EQ(apptest::MovieTrouble(text), "");
    run.Stop();
}
