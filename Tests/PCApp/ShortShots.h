// Letting game seconds pass in a run by short shots: each shot waits about
// a minute of the wall clock for its frames, so a long stretch asked for
// in one shot may not come in time on a busy machine while short ones do.
#pragma once

#include "Screenshot.h"
#include "SteppedRun.h"

namespace apptest
{
// The last shot, after the game seconds in steps of at most half a second;
// an invalid one when any did not come.
inline Screenshot ShootAfter(SteppedRun& run, double seconds)
{
    Screenshot shot;
    do
    {
        const double step = seconds > 0.5 ? 0.5 : seconds;
        shot = run.Shoot(step);
        seconds -= step;
    } while (shot.Valid() && seconds > 1e-6);
    return shot;
}
} // namespace apptest
