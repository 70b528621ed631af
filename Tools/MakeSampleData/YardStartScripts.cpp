// Each yard start is a world list over the Training level, whose start
// checkpoint places the hero first: the list's start point (the boss
// room's placing routine) then puts him at its own place.
#include "YardStartScripts.h"

#include "BossRoomScripts.h"
#include "CutYardScripts.h"
#include "SwarmYardScripts.h"
#include "TrainingCamera.h"
#include "TrainingCutYard.h"
#include "TrainingScripts.h"
#include "TrainingSwarmYard.h"
#include "YardStart.h"

namespace
{
// The camera keeps to the Training room's distances and heights.
fix::TrainingScript CameraZone(const fix::YardStart& start)
{
    return TrainingCameraZoneScript(
        {fix::YardStartCameraZone(start), start.ViewCentre, start.ViewHalf, 1, -2.5f, -0.5f, 2.0f, 2.0f});
}
} // namespace

void AddSampleYardStarts(fix::BigFileWriter& writer, fix::UniverseFiles& universe)
{
    for (const fix::YardStart& start : {fix::kFlyerYardStart, fix::kFlockYardStart, fix::kLiftYardStart,
                                          fix::kTrapYardStart})
        fix::AddYardStart(writer, universe, start,
                          {HeroStartPointScript(fix::YardStartPoint(start), start.HeroAt), CameraZone(start)});
    // The swarm's start also holds the swarm and the sector that wakes it.
    const fix::YardStart& swarm = fix::kSwarmYardStart;
    std::vector<fix::TrainingScript> scripts = {HeroStartPointScript(fix::YardStartPoint(swarm), swarm.HeroAt),
                                                CameraZone(swarm)};
    AddSwarmYardScripts(scripts);
    fix::AddYardStart(writer, universe, swarm, scripts);
    fix::FurnishTrainingSwarmYard(writer, universe, universe.LaterWorlds.back());
    // The cut yard's also holds its SornMan, the spawner that makes it and
    // the sector that starts the spawner.
    const fix::YardStart& cut = fix::kCutYardStart;
    scripts = {HeroStartPointScript(fix::YardStartPoint(cut), cut.HeroAt), CameraZone(cut)};
    AddCutYardScripts(scripts);
    fix::AddYardStart(writer, universe, cut, scripts);
    FurnishCutYard(writer, universe, universe.LaterWorlds.back());
}
