// The sample's boss room: a world list of its own ("BossRoom") that loads
// the Training world for the hero, his camera and the level's managers, and
// a world of its own far south of Training's rooms: a floor, the point the
// hero starts from, the villain, two of his fighting copies, their drone
// manager and the holder of the villain's voice list.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kBossRoomList = 0x0E06B000;
inline constexpr uint32_t kBossRoomWorld = 0x0E06B001;
inline constexpr char kBossRoomName[] = "BossRoom";

inline constexpr uint32_t kBossRoomFloor = 0x0E06B010;
inline constexpr uint32_t kBossRoomVillain = 0x0E06B020;
inline constexpr uint32_t kBossRoomCopies[2] = {0x0E06B030, 0x0E06B040};
inline constexpr uint32_t kBossRoomManager = 0x0E06B050;
inline constexpr uint32_t kBossRoomStart = 0x0E06B060;
inline constexpr uint32_t kBossRoomVoices = 0x0E06B070;
inline constexpr uint32_t kBossRoomCameraZone = 0x0E06B080;

// The floor spans x -8..8, y 42..58, its top at Training's floor height.
inline constexpr std::array<float, 3> kBossRoomFloorCentre{0.0f, 50.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kBossRoomFloorHalf{8.0f, 8.0f, 0.5f};
// The hero starts facing north (-y), the villain stands before him.
inline constexpr std::array<float, 3> kBossRoomHeroAt{0.0f, 53.0f, kTrainingFloorZ};
inline constexpr std::array<float, 3> kBossRoomVillainAt{0.0f, 46.0f, kTrainingFloorZ};
inline constexpr std::array<float, 3> kBossRoomCopyAt[2] = {{-4.0f, 48.0f, kTrainingFloorZ},
                                                            {4.0f, 48.0f, kTrainingFloorZ}};
inline constexpr float kBossRoomBodyHalf = 0.3f;
inline constexpr float kBossRoomBodyHeight = 1.7f;
inline constexpr TrainingColour kBossRoomFloorColour{0x50, 0x48, 0x58};
inline constexpr TrainingColour kBossRoomVillainColour{0xE0, 0x20, 0x90};
inline constexpr TrainingColour kBossRoomCopyColour{0x20, 0xD0, 0xD0};
// The copies' close attacks (actions 21-26) carry their body this far
// toward him while they last: from the ring into his sword's reach.
inline constexpr uint32_t kBossRoomFirstAttack = 21;
inline constexpr uint32_t kBossRoomLastAttack = 26;
inline constexpr float kBossRoomAttackLunge = 1.5f;
// The copies' life in blows.
inline constexpr int32_t kBossRoomCopyLife = 3;

// A scripted object of the room: its script, and whether it is a body
// (a box standing on the floor, of the colour) or an unseen volume.
struct BossRoomObject
{
    TrainingScript Script;
    bool Body = false;
    TrainingColour Colour{};
    // The script's shared model is written by the Training level.
    bool ModelWritten = false;
};

// Adds the list (named "BossRoom" in the world-list index), its world with
// the floor and the objects, and their files.
void AddBossRoom(BigFileWriter& writer, UniverseFiles& universe, const std::vector<BossRoomObject>& objects);
} // namespace fix
