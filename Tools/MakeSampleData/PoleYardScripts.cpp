// The pole yard's scripted objects. The yard is a world list over the
// Training level, whose start checkpoint places the hero first: the yard's
// start point (the boss room's placing routine) then puts him at its own.
#include "PoleYardScripts.h"

#include "BossRoomScripts.h"
#include "ObjectsKeys.h"
#include "PoleYard.h"
#include "ScriptVarsWriter.h"
#include "SwingPole.h"
#include "TrainingCamera.h"
#include "TrainingScripts.h"

namespace
{
// The pole runs the swing pole model, by the key the hero's grab knows it
// by; its start keeps its rest sight.
fix::TrainingScript PoleYardPoleScript()
{
    fix::TrainingScript s;
    s.ObjectKey = fix::kPoleYardPole;
    s.ModelKey = IO_C_SwingPoleModel;
    s.Vars = fix::VarsFileOf(SwingPole_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, Objects_C_Key_SwingPole_Init};
    s.FunctionKeys = SCR_OfcKeys(Objects_KeyList());
    return s;
}

fix::TrainingScript PoleYardCameraZoneScript()
{
    const fix::TrainingCameraZone zone{fix::kPoleYardCameraZone,
                                       {fix::kPoleYardFloorCentre[0], fix::kPoleYardFloorCentre[1],
                                        fix::kTrainingFloorZ + 2.0f},
                                       {fix::kPoleYardFloorHalf[0], fix::kPoleYardFloorHalf[1], 4.0f},
                                       1,
                                       -2.5f,
                                       -0.5f,
                                       2.0f,
                                       1.0f};
    return TrainingCameraZoneScript(zone);
}
} // namespace

void AddSamplePoleYard(fix::BigFileWriter& writer, fix::UniverseFiles& universe)
{
    fix::AddPoleYard(writer, universe, PoleYardPoleScript(),
                     {HeroStartPointScript(fix::kPoleYardStart, fix::kPoleYardHeroAt), PoleYardCameraZoneScript()});
}
