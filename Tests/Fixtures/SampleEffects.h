// Objects of the sample courtyard that show the driver's effects: a block
// casting a shadow on a floor, a glowing tile beside a plain twin, a water
// pond over a tiled bottom, a lamp with a halo and one whose halo a wall hides.
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

namespace fix
{
// Added to the first world of the universe, away from the courtyard's other
// objects on screen.
void AddSampleEffectObjects(UniverseFiles& universe);
// Their geometry, material, texture and light files.
void AddSampleEffectFiles(BigFileWriter& writer);
size_t SampleEffectFileCount();

// Where they stand (object origins, world units).
inline constexpr float kSampleShadowX = 9.2f, kSampleShadowZ = -0.6f; // floor and caster, at y 0
inline constexpr float kSampleGlowZ = 2.0f;                           // both tiles, at y 0
inline constexpr float kSampleGlowX = 8.3f, kSampleGlowTwinX = 9.1f;
inline constexpr float kSampleHaloX = 4.2f, kSampleHaloZ = 2.6f; // at y 0
inline constexpr float kSampleWallX = 6.5f, kSampleWallZ = 2.3f; // the wall's tile, at y 0; its lamp behind
} // namespace fix
