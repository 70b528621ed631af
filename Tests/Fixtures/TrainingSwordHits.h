// What the hero's blows need in the "Training" world: the weapon whose
// blade his frame's hit step sweeps (his first weapon, riding on the sword
// he draws, with its blade zone), the power item in his left hand and the
// kick's object with theirs, a body zone on the dummy that a blow can meet,
// and the weapon-on and weapon-off events of his combo's swings.
#pragma once

#include "BigFileWriter.h"
#include "CollisionWriter.h"
#include "EventTrackWriter.h"
#include "GaoWriter.h"
#include "UniverseWriter.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace fix
{
// His first weapon: the one his hit step takes the sword's blade from.
inline constexpr uint32_t kTrainingSwordBlade = 0x057cc7ff;
// When in a swing (frames from its start) the blade goes on and off.
inline constexpr uint16_t kTrainingSwordBladeOn = 4;
inline constexpr uint16_t kTrainingSwordBladeOff = 20;

// The swing's events (his event messages 213 and 214, for the sword, or for
// the power item in a power strike) for his swings (TrainingSwordIsSwing);
// none for other actions.
std::optional<EventTrackFile> TrainingSwordHitEvents(uint16_t action, uint16_t frames);

// His swings (TrainingSwordIsSwing) carry his sword hand out in front of him,
// a little to the right, the left or the middle by turns, where the blade
// meets what stands before him; nothing for other actions or bones.
std::optional<Vector3> TrainingSwordSwingPose(uint16_t action, uint32_t bone);
// The action whose poses his swings' way back plays: his stance with the
// sword, without the swing's blade events.
inline constexpr uint16_t kTrainingSwordWayBack = 2;

// Gives the blade and the dummy their zones, their files to the writer.
// After AddTrainingSword.
void AddTrainingSwordHits(BigFileWriter& writer, UniverseWorld& world);
// How many files AddTrainingSwordHits adds.
inline constexpr size_t kTrainingSwordHitsFileCount = 8;
// The zone files of an object under `key` and the key after: zone i of the
// list answers the id ids[i]; the zones of the mask start on (all of them
// when none is given); the object gains the identity flags.
void AddTrainingZoneSet(BigFileWriter& writer, GaoFile& object, uint32_t key, const std::vector<Zone>& zones,
                        const std::vector<uint8_t>& ids, int32_t ownMask = -1,
                        uint32_t identityFlags = kGaoIdExtended | kGaoIdZoneSetB);
// A body zone the hero's blows can meet, from the feet up and out to the
// half width around; its two files go under `files` and the key after.
void AddTrainingBodyZone(BigFileWriter& writer, GaoFile& object, uint32_t files, float half, float height);
} // namespace fix
