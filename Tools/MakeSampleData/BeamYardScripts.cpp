// The beam yard's scripted objects. The yard is a world list over the
// Training level, whose start checkpoint places the hero first: the yard's
// start point (the boss room's placing routine) then puts him at its own.
#include "BeamYardScripts.h"

#include "BeamYard.h"
#include "TrainingCamera.h"
#include "TrainingScripts.h"
#include "ScriptVarsWriter.h"
#include "VillainKeys.h"
#include "VillainVars.h"

namespace
{
fix::TrainingScript BeamYardStart()
{
    fix::TrainingScript s;
    s.ObjectKey = fix::kBeamYardStart;
    s.Vars = fix::VarsFileOf(BossRoomPlace_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Vars.TrackKeys[0] = Villain_C_Key_BossRoom_PlaceHero;
    s.FunctionKeys = {Villain_C_Key_BossRoom_PlaceHero};
    s.Centre = fix::kBeamYardHeroAt;
    s.Half = {0.1f, 0.1f, 0.1f};
    return s;
}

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
    fix::AddBeamYard(writer, universe, {BeamYardStart(), BeamYardCameraZoneScript()});
}
