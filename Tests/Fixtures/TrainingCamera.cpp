#include "TrainingCamera.h"

namespace fix
{
std::vector<TrainingCameraZone> TrainingCameraZones()
{
    const float floor = kTrainingFloorZ;
    return {
        // The whole room: the camera keeps 6.5 m from the hero (the middle
        // of 5.5 to 7.5), 2 m above his feet.
        {0x0E00A0E0, {0.0f, -7.0f, floor + 2.0f}, {8.0f, 9.0f, 3.0f}, 1, -2.5f, -0.5f, 2.0f},
    };
}

bool TrainingHasCamera(const std::vector<TrainingScript>& scripts)
{
    for (const TrainingScript& s : scripts)
        if (s.ObjectKey == kTrainingCamera)
            return true;
    return false;
}
} // namespace fix
