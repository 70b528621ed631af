// The body the Training spawner's SornMan is drawn by, and the copy its cut
// leaves the same: an upper and a lower half (bones 1 and 2) with a pelvis
// between them (bone 3). The pelvis carries the dissolve (a triggered
// effect) and a multi-material over a paletted texture of the SornMan's
// colour, which the SornMan's start lends the halves, so that the dissolve
// runs over the whole body; a cut hides one half on each side.
#pragma once

#include "BigFileWriter.h"
#include "GaoWriter.h"
#include "UniverseWriter.h"

#include <cstdint>

namespace fix
{
inline constexpr uint32_t kSornManBodyUpperBone = 1;
inline constexpr uint32_t kSornManBodyLowerBone = 2;
inline constexpr uint32_t kSornManBodyPelvisBone = 3;
inline constexpr uint32_t kSornManBodyBones = 4;
// Where the halves meet the pelvis, from the feet up.
inline constexpr float kSornManBodyWaistLow = 0.8f;
inline constexpr float kSornManBodyWaistHigh = 0.9f;

struct SornManBody
{
    // Geometry of the upper half, the lower half and the pelvis, the
    // paletted texture, its index image and palette, the material and the
    // multi-material: Files .. Files + 7.
    uint32_t Files = 0;
    // The kit, its one action and that action's track: Kit .. Kit + 2.
    uint32_t Kit = 0;
    // The skeleton group, its bone table at + 1, the bone ids at + 2, the
    // bones from + 0x10.
    uint32_t Skeleton = 0;
    // The kit's numbers 0 to this one play its one action, which loops from
    // LoopItem (255: plays once and ends).
    uint32_t LastAction = 0;
    uint8_t LoopItem = 0;
    // The multi-material also lists the faces a cut switches off (entries 9
    // to 12; the sides and ends stay 0 and 1), so that each half keeps its
    // sides after the cut. Without them a cut's switches wrap onto the sides
    // and ends, and the copy's half is not drawn.
    bool CutFaces = false;
};

// Files it adds: the body's 8, the kit's 3, the bone ids 1.
inline constexpr size_t kSornManBodyFileCount = 8 + 3 + 1;

// Gives the object (box and place set) the body: it draws through its bones,
// no longer by a visual of its own. The skeleton goes in the universe's
// groups.
void FurnishSornManBody(BigFileWriter& writer, UniverseFiles& universe, GaoFile& object, const SornManBody& body);
} // namespace fix
