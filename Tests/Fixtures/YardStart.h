// Quick ways into the Training level's far yards: a world list named for
// the yard loads the Training world for the hero, his camera and the
// level's managers, and a small world of its own holding a start point,
// which brings the hero in at the yard's way in (the boss room's placing
// routine), and a camera zone over the way and the yard, so that the view
// follows him there. A run in the yard then starts there, not across the
// level.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
struct YardStart
{
    // The list's key; its world and object list follow it (key + 1, + 2),
    // then the start point (+ 3) and the camera zone (+ 4); the scripts'
    // files from key + 8, three each.
    uint32_t ListKey;
    const char* Name;
    std::array<float, 3> HeroAt;
    // The start point's turn about z from facing -y (north), in radians:
    // he faces as it does.
    float Turn;
    // The camera zone's middle and half size.
    std::array<float, 3> ViewCentre, ViewHalf;
};

// On the walkway east of the rewind yard, facing east, eight metres short
// of the flyer sector; the view over the way and the yard.
inline constexpr YardStart kFlyerYardStart{0x0E07C000,
                                           "FlyerYard",
                                           {14.0f, 11.0f, kTrainingFloorZ},
                                           1.5707964f,
                                           {22.0f, 11.0f, kTrainingFloorZ + 2.0f},
                                           {10.0f, 10.0f, 3.0f}};
// On the walkway east of the flock yard, facing west, five metres short of
// its sector; the view over the way and the yard.
inline constexpr YardStart kFlockYardStart{0x0E07C020,
                                           "FlockYard",
                                           {-16.0f, 11.0f, kTrainingFloorZ},
                                           -1.5707964f,
                                           {-24.0f, 15.0f, kTrainingFloorZ + 2.0f},
                                           {10.0f, 10.0f, 3.0f}};

// On the walkway north of the lift yard's east side, facing south down
// its east edge; the view over the yard and up the lift's shaft to the
// ledge it rises to.
inline constexpr YardStart kLiftYardStart{0x0E07D000,
                                          "LiftYard",
                                          {17.5f, 11.0f, kTrainingFloorZ},
                                          3.1415927f,
                                          {14.0f, 18.0f, kTrainingFloorZ + 11.0f},
                                          {8.0f, 8.0f, 13.0f}};

// On the trap yard's upper floor, facing south, 3.5 m north of the box
// beside the ledge; the view over the upper floor.
inline constexpr YardStart kTrapYardStart{0x0E07E000,
                                          "TrapYard",
                                          {-1.5f, 15.0f, kTrainingFloorZ},
                                          3.1415927f,
                                          {0.0f, 16.0f, kTrainingFloorZ + 2.0f},
                                          {8.0f, 3.0f, 3.0f}};

inline constexpr uint32_t YardStartPoint(const YardStart& start)
{
    return start.ListKey + 3;
}
inline constexpr uint32_t YardStartCameraZone(const YardStart& start)
{
    return start.ListKey + 4;
}

// The list and its world with the given scripted objects (the start point
// and the camera zone, each keyed, placed and sized by the caller, but for
// the start point's turn, which is the yard's).
void AddYardStart(BigFileWriter& writer, UniverseFiles& universe, const YardStart& start,
                  const std::vector<TrainingScript>& scripts);
} // namespace fix
