// The "Training" world list of the sample: where the running program shows
// each behaviour model. A floor and walls with the collision materials the
// hero's routines test, and placeholder objects at the level keys the
// routines look up (scripted as the models are built). Until the camera
// scripts come, the view's camera is a fixed object above the origin looking
// down -y, framing the floor.
#pragma once

#include "BigFileWriter.h"
#include "ScriptWriter.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace fix
{
inline constexpr uint32_t kTrainingList = 0x0E00A000;
inline constexpr uint32_t kTrainingWorld = 0x0E00A001;
inline constexpr char kTrainingName[] = "Training";

// Level keys of the placeholders.
inline constexpr uint32_t kTrainingHero = 0xcc000431;
inline constexpr uint32_t kTrainingGameState = 0xcc00008e;
// Second extended flag words the rewind recorder reads: the hero's
// position (0x100), rotation (0x200), action (0x400), animation player
// (0x1000) and dynamics (0x2000) are recorded; a script-only track (0x800)
// keeps an object's scripts running while a rewind plays.
inline constexpr uint16_t kTrainingHeroRecorded = 0x3700;
inline constexpr uint16_t kTrainingScriptOnlyRecorded = 0x0800;

// Where things stand, for the pixel tests: the floor's top, the hero's feet
// and the walls' faces toward the camera.
inline constexpr float kTrainingFloorZ = -1.0f;
inline constexpr float kTrainingHeroY = -6.0f;
// The checkpoint sector at the hero's left.
inline constexpr uint32_t kTrainingCheckpointSector = 0x0E00A0F0;
inline constexpr float kTrainingWallY = -14.0f;
inline constexpr float kTrainingCameraZ = 1.0f;

// Colours of the floor, the plain wall and the hero, red, green, blue.
using TrainingColour = std::array<uint8_t, 3>;
inline constexpr TrainingColour kTrainingFloorColour{0x70, 0x70, 0x70};
// A thin patch lying on the floor.
inline constexpr TrainingColour kTrainingPatchColour{0xE0, 0xD0, 0x20};
inline constexpr TrainingColour kTrainingWallColour{0x40, 0x60, 0xD0};
inline constexpr TrainingColour kTrainingHeroColour{0xF0, 0x80, 0x10};
inline constexpr TrainingColour kTrainingJointColour{0x20, 0x20, 0x20};
// The small cubes standing for the hero's attached objects and items (some
// ride with him, at his feet).
inline constexpr TrainingColour kTrainingPlaceholderColour{0xB0, 0x40, 0xC0};
// Whether a shot tells the two colours apart: the run tests take a pixel
// within 24 steps on each channel for the colour they look for.
constexpr bool TrainingColoursApart(const TrainingColour& a, const TrainingColour& b)
{
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] > b[i] + 24 || b[i] > a[i] + 24)
            return true;
    return false;
}

// A behaviour model given to the object of a level key: its variables file
// and the function keys its model lists (compiled routines need no file).
struct TrainingScript
{
    uint32_t ObjectKey = 0;
    VarsFile Vars;
    std::vector<uint32_t> FunctionKeys;
    // 0: a model of its own. Otherwise the key of a model that several
    // objects run, written once with the first one's Vars; each may then
    // give its instance values of its own.
    uint32_t ModelKey = 0;
    std::optional<VarsFile> InstanceVars;
    // An object with no slab of the scene: an invisible box volume.
    bool Volume = false;
    std::array<float, 3> Centre{};
    std::array<float, 3> Half{};
    // Status flags of a volume's object.
    uint32_t StatusFlags = 0;
    // Bits set in the object's second extended flag word.
    uint16_t FlagWordB = 0;
};

// The list, its world and objects in the universe (a later list, named by
// the world-list index), and their files in the writer. Each script's
// model, variables and instance files go in under keys of the list's own.
// Gives `object` the script: model, variables and instance at key, key + 1
// and key + 2; a shared model (one in `models`) is written once, its
// variables at key, and an instance's own values at key + 1.
void AddTrainingScript(BigFileWriter& writer, GaoFile& object, const TrainingScript& script, uint32_t key,
                       std::set<uint32_t>& models);
void AddTraining(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& scripts = {});
// How many files AddTraining adds besides the universe's own.
size_t TrainingFileCount(const std::vector<TrainingScript>& scripts = {});
} // namespace fix
