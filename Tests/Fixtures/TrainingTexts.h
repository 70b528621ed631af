// The Training world's own text list. A world carries its text list as the
// game's worlds do: the engine reads the global list (the menus' banks)
// with the first world that has texts, and a run started in Training loads
// no other world before the scripts' set-up builds their pages.
#pragma once

#include "BigFileWriter.h"
#include "WorldFileWriter.h"

#include <cstddef>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingTexts = 0x0E017010;
inline constexpr size_t kTrainingTextFileCount = 4;
// The hint yard's texts: their places in the list.
inline constexpr uint32_t kTrainingHintText = 1;
inline constexpr uint32_t kTrainingSaveHintText = 2;

// Writes the list (its key and the three after it) and names it the world's.
void AddTrainingTexts(BigFileWriter& writer, WowFile& world);
} // namespace fix
