// The beam yard's scripted objects. The yard is a world list over the
// Training level, whose start checkpoint places the hero first: the yard's
// start point (the boss room's placing routine) then puts him at its own.
#include "BeamYardScripts.h"

#include "BeamYard.h"
#include "BossRoomScripts.h"
#include "TrainingCamera.h"
#include "TrainingScripts.h"

namespace
{
// The Training camera follows the hero in its zones: one over the yard.
fix::TrainingScript BeamYardCameraZoneScript()
{
    const fix::TrainingCameraZone zone{fix::kBeamYardCameraZone,
                                       {fix::kBeamYardFloorCentre[0], fix::kBeamYardFloorCentre[1],
                                        fix::kTrainingFloorZ + 2.0f},
                                       {fix::kBeamYardFloorHalf[0], fix::kBeamYardFloorHalf[1], 4.0f},
                                       1,
                                       -2.5f,
                                       -0.5f,
                                       2.0f,
                                       1.0f};
    return TrainingCameraZoneScript(zone);
}
} // namespace

void AddSampleBeamYard(fix::BigFileWriter& writer, fix::UniverseFiles& universe)
{
    fix::AddBeamYard(writer, universe, {HeroStartPointScript(fix::kBeamYardStart, fix::kBeamYardHeroAt), BeamYardCameraZoneScript()});
}
