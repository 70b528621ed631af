// The heads-up display's look in the "Training" world: the interface
// manager draws its overlay's cells from its own material, so it carries a
// multi-material whose cells 0 and 1 are the life bar's back and fill. The
// other cells stay empty and draw as before. The in-game menu object draws
// its dimmer from cell 4 of its own: a black that lets the game show
// through, laid on as the dimmer fades in.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <cstdint>

namespace fix
{
// The interface manager's object (its behaviour model's own key).
inline constexpr uint32_t kTrainingInterfaceManager = 0x0E00027F;
// The back's and the fill's textures and materials, then the manager's
// multi-material.
inline constexpr uint32_t kTrainingHudFiles = 0x0E05D000;
inline constexpr TrainingColour kTrainingLifeBackColour{0x10, 0x10, 0x58};
inline constexpr TrainingColour kTrainingLifeFillColour{0xD8, 0x20, 0x20};
// The dimmer's texture and material, then the menu object's multi-material.
inline constexpr uint32_t kTrainingDimmerFiles = kTrainingHudFiles + 5;
inline constexpr size_t kTrainingHudFileCount = 8;
// How much of the game the dimmer hides at its full opacity (of 255).
inline constexpr uint8_t kTrainingDimmerAlpha = 0xA0;

// Gives the interface manager and the in-game menu object (already in the
// world) their cells' materials.
void AddTrainingHud(BigFileWriter& writer, UniverseWorld& world);
} // namespace fix
