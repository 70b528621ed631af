#include "TrainingCamera.h"

namespace fix
{
std::vector<TrainingCameraZone> TrainingCameraZones()
{
    const float floor = kTrainingFloorZ;
    return {
        // The whole room: the camera keeps 6.5 m from the hero (the middle
        // of 5.5 to 7.5), 2 m above his feet there, and looks level; the
        // zone's height curve takes it 1.5 m lower at its nearest and up to
        // 1.5 m higher as it moves out.
        {kTrainingRoomCameraZone, {0.0f, -7.0f, floor + 2.0f}, {8.0f, 9.0f, 3.0f}, 1, -2.5f, -0.5f, 2.0f, 2.0f},
        // The gate, the last 3 m before the plain wall (a hero running from
        // his start for two seconds stops short of it): of higher priority,
        // the camera 2 m from him (inside the plate's door, which stands at
        // the gate) and 3 m up, looking down at his chest.
        {kTrainingGateCameraZone, {0.0f, kTrainingWallY + 1.5f, floor + 2.0f}, {2.0f, 1.5f, 3.0f}, 5, -6.5f, -5.5f, 3.0f, 1.2f},
        // The gate yard's west half and the west yard, as the room: out of
        // every zone the view would stop turning after him.
        {0x0E04E000, {-9.25f, -22.5f, floor + 2.0f}, {10.75f, 6.5f, 3.0f}, 1, -2.5f, -0.5f, 2.0f, 2.0f},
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
