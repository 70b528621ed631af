// The heads-up display's look in the "Training" world: the interface
// manager draws its overlay's cells from its own material, so it carries a
// multi-material whose cells 0 and 1 are the life bar's back and fill. The
// other cells stay empty and draw as before.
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
inline constexpr size_t kTrainingHudFileCount = 5;

// Gives the interface manager (already in the world) its cells' material.
void AddTrainingHud(BigFileWriter& writer, UniverseWorld& world);
} // namespace fix
