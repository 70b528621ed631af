// The hero's stand-in in the "Training" world: his body box with a skeleton
// of 22 bones (0 the root, 1-21 the ones his routines name), dynamics, his
// own detection zones 0-4, and an action kit that holds every action number
// his routines start. Each action is one item (looping, but for the stop
// steps and the climb) that puts the bones in a pose of its own, so that a
// screenshot or a test tells the actions apart; the walk, the runs and the
// roll carry the body along his sight, the shimmies along the edge he hangs
// from, the climb up over it, the wall run's legs along the wall, the walks
// along a narrow edge sideways; the others keep it where it is. His
// players have 8 blend channels, but only the fight stance's strafes (452,
// 453) use more than one: steps ahead, to either side and back, and
// standing, which his stance weighs by the stick. The hang
// actions, the wall run's entry and legs and his holds and climbs on a
// column or a rope turn his gravity off while they play.
#pragma once

#include "ActionWriter.h"
#include "BigFileWriter.h"
#include "GaoWriter.h"
#include "UniverseWriter.h"

#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kTrainingHeroKit = 0x0E00B000;
inline constexpr uint32_t kTrainingHeroSkeleton = 0x0E00C000;
inline constexpr uint32_t kTrainingHeroBones = 22;
inline constexpr uint32_t kTrainingHeroZones = 6;
// How far out from his axis his detection zones reach (the widest, 0.5 m
// round his feet, as his set-up places it): his bounding volume reaches a
// little further.
inline constexpr float kTrainingHeroZoneReach = 0.55f;
// The action the hero stands in when the world loads: idle.
inline constexpr uint16_t kTrainingHeroIdle = 1;
// A stride of the run actions: its frames and how far it carries him.
inline constexpr uint16_t kTrainingHeroRunStride = 12;
inline constexpr float kTrainingHeroRunTravel = 1.5f;
// The walk (action 3): a loop of 30 frames carries him a metre. His walk has
// no blend channels, so his ground state leaves the walk at its own pace:
// the one it gives a walk at the walk key's 0.4 of the stick (a walk blend
// of 0.24 on its 20-75 frames a second), 1.1 m a second.
inline constexpr uint16_t kTrainingHeroWalkFrames = 30;
inline constexpr float kTrainingHeroWalkTravel = 1.0f;
inline constexpr float kTrainingHeroWalkRate = 33.2f;

// Action numbers the kit holds: idle, the movement table and the
// turn-arounds, the roll and the jumps, the air (take-off, fall, landing),
// the hang set, the hurts, death, and the attacks, ascending; then the wall
// run's and the rest; last the fight stance's guard and strafes (450-453).
std::vector<uint16_t> TrainingHeroActions();

// Where bone b (1-21) stands, relative to the hero's origin at his feet, in
// the pose of the action number.
Vector3 TrainingHeroBonePose(uint16_t action, uint32_t bone);

// The kit (at kTrainingHeroKit, one entry for each number up to the
// highest; numbers without an action hold no key), its actions and their
// event-track lists.
std::vector<KeyedFile> TrainingHeroKit();

// Gives the hero object its animation (the kit, the skeleton group),
// dynamics and zones, and adds the skeleton group, the zones' and the kit's
// files. The hero's visual becomes bone 0's (his body); bones 1-21 show
// the joint's.
void AddTrainingHeroAnimation(BigFileWriter& writer, UniverseFiles& universe, GaoFile& hero, const GaoVisual& joint);
// The companion's kit (at kitKey): his actions, and her own (their actions
// at kitKey + 1.., their tracks 0x10 further): the step climbs that lift
// her onto a step and carry her in over its top, and the climb down over an
// edge, each played once, and the fall from it; the high step climb to a
// hang and the climb from the hang over the top, the jump over a gap, the
// climb up a ladder and the use of a switch under keys from
// kTrainingCompanionLadderKeys, the climb down a ladder under keys from
// kTrainingCompanionLadderDownKeys, and her fidgets (91-94, 105) and turns
// toward him (102, 103, 107, 108), in place and played once, under keys
// from kTrainingCompanionFidgetKeys.
// Her landings (109, 21, 22) and her walk, which keeps the pace of his
// walk's loop at 60 frames a second, are hers too.
inline constexpr size_t kTrainingCompanionOwnActions = 33;
inline constexpr size_t kTrainingCompanionLandings = 3;
inline constexpr uint32_t kTrainingCompanionLadderKeys = 0x0E082100;
inline constexpr uint32_t kTrainingCompanionLadderDownKeys = 0x0E085100;
inline constexpr uint32_t kTrainingCompanionFidgetKeys = 0x0E082180;
std::vector<KeyedFile> TrainingCompanionKit(uint32_t kitKey);
// Gives a body his dynamics and a zone set of its own (at setKey, its
// descriptor at setKey + 1) of his zones' shapes, which collide with the
// collision maps but are sensed by no plate or trigger.
void AddTrainingBodyZones(BigFileWriter& writer, GaoFile& body, uint32_t setKey);
// How many files AddTrainingHeroAnimation adds besides the universe's own.
size_t TrainingHeroFileCount();
} // namespace fix
