// A ledge in the "Training" world: a block 2 m high left of the hero's
// start (the way D runs), whose face toward him carries a grabbable line event along its
// top, so that he can run at it, jump, hang and climb up. Its far end's
// face (-y) carries one too, meeting the first at a right-angled corner he
// can shimmy round.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingLedge = 0x0E01A000;
// The block, its face toward the start at x = centre + half, past the
// floor's edge.
inline constexpr std::array<float, 3> kTrainingLedgeCentre{-9.0f, -7.0f, kTrainingFloorZ + 1.4f};
inline constexpr std::array<float, 3> kTrainingLedgeHalf{1.0f, 6.0f, 1.4f};
// The hang line event's flags: a grabbable edge (of the first hang set)
// with room to stand on top. Bit 0x2 would make it a narrow ledge, which
// the end of a climb steps onto instead of standing up.
inline constexpr uint32_t kTrainingLedgeEdgeFlags = 0x1;
inline constexpr TrainingColour kTrainingLedgeColour{0x80, 0x90, 0x00};
inline constexpr size_t kTrainingLedgeFileCount = 5;

// Adds the block (its look and its collision box of the material given)
// to the world, its files under keys of its own.
void AddTrainingLedge(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material);
} // namespace fix
