// The hero's sword and a dummy actor in the "Training" world. The sword is
// an object of its own that his variables name, with the hand objects his
// routines hang it on once drawn (they follow his hand bones); his draw and
// sheathe carry the events that move it. The dummy is a box actor standing
// aside.
#pragma once

#include "BigFileWriter.h"
#include "EventTrackWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <cstdint>
#include <optional>

namespace fix
{
inline constexpr uint32_t kTrainingSword = 0x0E01B000;
inline constexpr uint32_t kTrainingDummy = 0x0E01B001;
// The objects his drawn weapons hang from, on his hand bones (right, left).
inline constexpr uint32_t kTrainingSwordHands[2] = {0x0E01D010, 0x0E01D011};
// The bones his hands hold things by (right, left).
inline constexpr uint32_t kTrainingSwordHandBones[2] = {12, 11};
// Where it hangs before his set-up sheathes it, from his feet: at his side,
// hilt at the hip.
inline constexpr float kTrainingSwordSheath[3] = {-0.42f, 0.0f, 0.3f};
inline constexpr TrainingColour kTrainingSwordColour{0x00, 0xFF, 0x00};
inline constexpr TrainingColour kTrainingDummyColour{0xF0, 0xF0, 0x60};
// Where the dummy stands: aside, out of the ways the run tests walk him.
inline constexpr float kTrainingDummyX = 6.0f;
inline constexpr float kTrainingDummyY = -3.5f;

// The hero's draw and sheathe overlays (secondary actions).
inline constexpr uint16_t kTrainingSwordDrawAction = 440;
inline constexpr uint16_t kTrainingSwordSheatheAction = 437;
// When in them the hand takes the sword or lets it go, in frames.
inline constexpr uint16_t kTrainingSwordSnapFrame = 10;

// The event track an action of the hero carries beside its poses: the
// draw tells him to take the sword in his hand, the sheathe to hang it
// back (his event messages 230 and 229, for the sword); the combo's swings
// carry their blade's (TrainingSwordHitEvents); none for others.
std::optional<EventTrackFile> TrainingSwordEvents(uint16_t action, uint16_t frames);
// A track that sends the hero his event message (type 2) `id` with the
// parameter once, at the frame given of an item `frames` long.
EventTrackFile TrainingSelfMessageTrack(int32_t id, int32_t param, uint16_t atFrame, uint16_t frames);

// His power item's strikes, close (569-572) and from farther (573-576):
// the item's blade goes on and off in them as the sword's does in a swing.
inline constexpr bool TrainingSwordIsPowerStrike(uint16_t action)
{
    return action >= 569 && action <= 576;
}

// His swings: the combo's attacks (598-603), his blows at a foe on the
// ground, close (604) and from farther (547), and his power strikes.
inline constexpr bool TrainingSwordIsSwing(uint16_t action)
{
    return (action >= 598 && action <= 604) || action == 547 || TrainingSwordIsPowerStrike(action);
}

// The item bits of a swing: the first of its two items, the blow, takes the
// next press (bit 2); the second, the way back, gives him his stance again.
// A power strike's blow plays to its end (bit 1) and takes no press: the
// power key, read over a span after its press, would start it again in
// every frame of that span. 0 for other actions.
inline constexpr uint8_t kTrainingSwordSwing = 2;
inline constexpr uint8_t kTrainingSwordStrike = 1;
inline constexpr uint8_t TrainingSwordSwingBits(uint16_t action)
{
    return TrainingSwordIsPowerStrike(action) ? kTrainingSwordStrike
           : TrainingSwordIsSwing(action)     ? kTrainingSwordSwing
                                              : 0;
}

// Adds the sword and the dummy to the world, their files to the writer.
void AddTrainingSword(BigFileWriter& writer, UniverseWorld& world);
// How many files AddTrainingSword adds.
inline constexpr size_t kTrainingSwordFileCount = 7;
} // namespace fix
