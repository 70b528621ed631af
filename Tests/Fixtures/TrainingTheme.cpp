/*
 * Builds one object whose modifier list holds a single sound zone, and appends it to the world;
 * the zone's bytes sit in the object itself, so no writer is needed.
 */
#include "TrainingTheme.h"

#include "GaoWriter.h"
#include "ModifierWriter.h"
#include "SampleSound.h"

namespace fix
{
void AddTrainingTheme(UniverseWorld& world)
{
    constexpr uint32_t kSoundZone = 15;
    SoundZoneBlock zone;
    zone.Enter = {{kSampleSteadyMusic, 0}}; // kind 0: the main music
    zone.EnterZone = {2, {0, 0, 0}, {}, kTrainingThemeRadius};
    UniverseObject object{kTrainingTheme, {}};
    // The modifier list sits in the extended block, hence that flag; no visual flag is set.
    object.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdExtended;
    object.Object.ObjectMatrix = Matrix::Translated(kTrainingThemeAt[0], kTrainingThemeAt[1], kTrainingThemeAt[2]);
    object.Object.Extended.ModifierList = ModifierRecords({{kSoundZone, 0, SoundZoneBlockBytes(zone)}});
    world.Objects.push_back(object);
}
} // namespace fix
