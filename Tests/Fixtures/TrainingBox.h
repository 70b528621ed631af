// Boxes of the "Training" world's rooms: a box of one colour, and the
// collision that makes one solid, their files under the keys after the
// box's own.
#pragma once

#include "BigFileWriter.h"
#include "CollisionWriter.h"
#include "GeometryWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
// Files of a solid box: geometry, texture and material, collision map and cob.
inline constexpr size_t kTrainingSolidBoxFileCount = 5;

// A box's geometry, centred on its origin.
Bytes TrainingBoxGeometry(const std::array<float, 3>& half);
// A small texture of one colour.
Bytes TrainingColourTexture(const TrainingColour& rgb);
// A box of one colour: its geometry, texture and material at key + 1..3.
UniverseObject TrainingColouredBox(BigFileWriter& writer, uint32_t key, const std::array<float, 3>& centre,
                                   const std::array<float, 3>& half, const TrainingColour& rgb);
// A line event along the top of the box's +x face, pointing out of it.
LineEvt TrainingTopEdgeX(const std::array<float, 3>& half, uint32_t flags);
// A line event along the top of the box's -y face, pointing out of it; it
// meets the +x one at their common corner.
LineEvt TrainingTopEdgeMinusY(const std::array<float, 3>& half, uint32_t flags);
// Makes the box solid: its collision map at key + 4 and a box cob of the
// game material (maximum corner first) with the edges at key + 5.
void TrainingMakeSolid(BigFileWriter& writer, UniverseObject& box, const std::array<float, 3>& half,
                       uint32_t materialTable, uint32_t material, const std::vector<LineEvt>& edges = {});
} // namespace fix
