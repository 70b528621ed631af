// The camera of the "Training" world when the sample gives it the camera's
// behaviour models: the camera object and the CAM_Manager (invisible boxes
// at their level keys) and the camera zones: a free-camera zone over the
// whole floor and one of higher priority over the gate, the last metres
// before the plain wall. The world's fixed camera then stays out, since it
// would take view 0 back every frame.
#pragma once

#include "SampleTraining.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kTrainingCamera = 0xcc000403;
inline constexpr uint32_t kTrainingCameraManager = 0xb60024ed;
// The free-camera zone over the room and the gate's (the last metres before
// the plain wall), which the room's camera cuts into.
inline constexpr uint32_t kTrainingRoomCameraZone = 0x0E00A0D0;
inline constexpr uint32_t kTrainingGateCameraZone = 0x0E00A0D1;

// Where the camera object starts: where the fixed camera stood.
inline constexpr std::array<float, 3> kTrainingCameraStart{0.0f, 0.0f, kTrainingCameraZ};

struct TrainingCameraZone
{
    uint32_t Key;
    std::array<float, 3> Centre, Half;
    int32_t Priority;
    // The distances beyond the camera's 8 m: the smallest and the largest,
    // the height above the hero's feet the camera stands at the middle
    // distance (the zone's height curve lifts it 0 to 3 m from the smallest
    // to the largest), and the height above his feet it looks at.
    float MinDistance, MaxDistance, Height, LookHeight;
};
// The free-camera zone over the floor, then the gate's.
std::vector<TrainingCameraZone> TrainingCameraZones();

// Whether the scripts give the world its camera object.
bool TrainingHasCamera(const std::vector<TrainingScript>& scripts);
} // namespace fix
