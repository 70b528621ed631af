// The look of an animated creature template of the sample: a body of one
// colour drawn through bone 0 of a skeleton, a kit whose actions all play
// their frames once and end, and the ids its routines find its bones by
// (each its index).
#pragma once

#include "BigFileWriter.h"
#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <cstdint>

namespace fix
{
struct CreatureLook
{
    // The body's geometry, texture and material at Look .. Look + 2.
    uint32_t Look = 0;
    // The kit, its one action and that action's track at Kit .. Kit + 2.
    uint32_t Kit = 0;
    // The skeleton group, its bone table at + 1, the bone ids at + 2, and
    // the bones from + 0x10.
    uint32_t Skeleton = 0;
    uint32_t Bones = 1;
    // How long each action plays, in frames of 60 a second.
    uint16_t ActionFrames = 30;
    // The kit's numbers: 0 to this one.
    uint32_t LastAction = 0;
    TrainingColour Colour{};
};

// Files it adds: the look 3, the kit, its action and track 3, the bone ids 1.
inline constexpr size_t kCreatureLookFileCount = 3 + 3 + 1;

// A kit at `kit` whose numbers 0 to lastAction all play one action (at
// kit + 1) of one item, its track (at kit + 2) the frames long and without
// motion; the action loops from loopItem (255: it plays once and ends).
void AddCreatureKit(BigFileWriter& writer, uint32_t kit, uint16_t frames, uint32_t lastAction, uint8_t loopItem);
// Gives the template its look; `geometry` is the body's graphic object and
// the template's box is its bones'. The skeleton goes in the universe's
// groups.
void FurnishCreatureLook(BigFileWriter& writer, UniverseFiles& universe, GaoFile& creature, const CreatureLook& look,
                         Bytes geometry);
// Another body of a look already furnished, with the skeleton (and bone
// ids) at look.Skeleton, its own.
void FurnishCreatureBody(BigFileWriter& writer, UniverseFiles& universe, GaoFile& creature, const CreatureLook& look);
} // namespace fix
