/*
 * Adds one object to the given world, with a single sound-zone modifier that names the battle and
 * victory music; no file is written, as the record travels inside the object.
 */
#include "TrainingBattleMusic.h"

#include "GaoWriter.h"
#include "ModifierWriter.h"
#include "SampleSound.h"

namespace fix
{
void AddTrainingBattleMusic(UniverseWorld& world)
{
    constexpr uint32_t kSoundZone = 15;
    SoundZoneBlock zone;
    zone.Enter = {{kSampleBattleMusic, 3}, {kSampleVictoryMusic, 4}};
    zone.EnterZone = {2, {0, 0, 0}, {}, kTrainingBattleMusicRadius}; // a sphere round the object
    UniverseObject object{kTrainingBattleMusic, {}};
    // ModifierList belongs to the Extended part, so that flag goes with it.
    object.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdExtended;
    object.Object.ObjectMatrix =
        Matrix::Translated(kTrainingBattleMusicAt[0], kTrainingBattleMusicAt[1], kTrainingBattleMusicAt[2]);
    object.Object.Extended.ModifierList = ModifierRecords({{kSoundZone, 0, SoundZoneBlockBytes(zone)}});
    world.Objects.push_back(object);
}
} // namespace fix
