// The area script 1100 in the "Training" world: the instance, registered as
// the world starts (it writes area number 3 and hides the objects on the
// companion's bones 2, 7 and 9), and the holder of its voice list 450101,
// whose line 0 is the sample's voice line.
#pragma once

#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingArea1100 = 0x0E02B400;
inline constexpr uint32_t kTrainingArea1100Owner = 0x0E02B401;
inline constexpr uint32_t kTrainingArea1100Voices = 0x0E02B402;
inline constexpr int32_t kTrainingArea1100VoiceList = 450101;
} // namespace fix
