// Each yard start is a world list over the Training level, whose start
// checkpoint places the hero first: the list's start point (the boss
// room's placing routine) then puts him at its own place.
#include "YardStartScripts.h"

#include "ScriptVarsWriter.h"
#include "TrainingCamera.h"
#include "TrainingScripts.h"
#include "VillainKeys.h"
#include "VillainVars.h"
#include "YardStart.h"

namespace
{
fix::TrainingScript StartPoint(const fix::YardStart& start)
{
    fix::TrainingScript s;
    s.ObjectKey = fix::YardStartPoint(start);
    s.Vars = fix::VarsFileOf(BossRoomPlace_Vars);
    s.Vars.WithCallbacks = true;
    s.Vars.CallbackKeys = {0, 0, 0, 0, 0, 0};
    s.Vars.TrackKeys[0] = Villain_C_Key_BossRoom_PlaceHero;
    s.FunctionKeys = {Villain_C_Key_BossRoom_PlaceHero};
    s.Centre = start.HeroAt;
    s.Half = {0.1f, 0.1f, 0.1f};
    return s;
}

// The camera keeps to the Training room's distances and heights.
fix::TrainingScript CameraZone(const fix::YardStart& start)
{
    return TrainingCameraZoneScript(
        {fix::YardStartCameraZone(start), start.ViewCentre, start.ViewHalf, 1, -2.5f, -0.5f, 2.0f, 2.0f});
}
} // namespace

void AddSampleYardStarts(fix::BigFileWriter& writer, fix::UniverseFiles& universe)
{
    for (const fix::YardStart& start : {fix::kFlyerYardStart, fix::kFlockYardStart})
        fix::AddYardStart(writer, universe, start, {StartPoint(start), CameraZone(start)});
}
