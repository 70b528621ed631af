// The script files' seeds, apart: the script writer's records share names
// with the event-track writer's.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Each script-file seed with its mode byte (bit 0 function file, bit 1
// stream form, bit 2 big-endian).
std::vector<std::pair<uint8_t, std::vector<uint8_t>>> ScriptFileSeeds();
