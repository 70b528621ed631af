// The script files' seeds, apart: the script writer's records share names
// with the event-track writer's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Each script-file seed with its mode byte (bit 0 function file, bit 1
// stream form, bit 2 big-endian).
std::vector<std::pair<uint8_t, std::vector<uint8_t>>> ScriptFileSeeds();

namespace fix
{
struct BigFileImage;
class BigFileWriter;
}
// The bigfile of the sample universe with its Training world list, as the
// level-data fuzz target loads it.
const fix::BigFileImage& TrainingImage();
// Seeds of that target: two bytes (low first) naming an entry of the image,
// then the entry's file, for a spread of `count` entries.
std::vector<std::vector<uint8_t>> LevelFileSeeds(size_t count);

// The script target's bigfile: an instance of a model with its variables, a
// function, a translation table, and the instance's own variables. The
// variables name the function and the model. The file of the chosen kind is
// `file` when given.
enum class ScriptLevelKind : uint8_t
{
    Instance,
    Model,
    TranslationTable,
    ModelVars,
    InstanceVars,
    Count
};
inline constexpr uint32_t kScriptLevelInstance = 0x0A000030;
fix::BigFileWriter ScriptLevelFiles(ScriptLevelKind kind, const std::vector<uint8_t>* file);
// Seeds of that target: a byte of kind, 200 bytes of the save buffer's
// variables, then the kind's file.
std::vector<std::vector<uint8_t>> ScriptLevelSeeds();
