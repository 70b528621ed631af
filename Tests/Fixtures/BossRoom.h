// The sample's boss room: a world list of its own ("BossRoom") that loads
// the Training world for the hero, his camera and the level's managers, and
// a world of its own far south of Training's rooms: a floor, the point the
// hero starts from, the villain, the template of his fighting copies and
// the summoner that has him make two of them, their drone manager, marks
// of the manager's list and the holder of the villain's voice list.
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
// The copies are made from the template at run time: they have no key.
inline constexpr uint32_t kBossRoomCopyTemplate = 0x0E06B030;
inline constexpr uint32_t kBossRoomManager = 0x0E06B050;
inline constexpr uint32_t kBossRoomStart = 0x0E06B060;
inline constexpr uint32_t kBossRoomVoices = 0x0E06B070;
inline constexpr uint32_t kBossRoomCameraZone = 0x0E06B080;
inline constexpr uint32_t kBossRoomSummoner = 0x0E083010;
// Each stands where the drone of its index in the drone manager's list
// stands (the first copy made is the first while it is listed), at its
// rest place while the list has none there.
inline constexpr uint32_t kBossRoomDroneMarks[2] = {0x0E083020, 0x0E083030};
inline constexpr std::array<float, 3> kBossRoomDroneMarkRest[2] = {{7.0f, 50.0f, kTrainingFloorZ + 3.0f},
                                                                   {7.0f, 52.0f, kTrainingFloorZ + 3.0f}};

// The floor spans x -8..8, y 42..58, its top at Training's floor height.
inline constexpr std::array<float, 3> kBossRoomFloorCentre{0.0f, 50.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kBossRoomFloorHalf{8.0f, 8.0f, 0.5f};
// The hero starts facing north (-y), the villain stands before him; the
// template of the copies lies under the floor.
inline constexpr std::array<float, 3> kBossRoomHeroAt{0.0f, 53.0f, kTrainingFloorZ};
inline constexpr std::array<float, 3> kBossRoomVillainAt{0.0f, 46.0f, kTrainingFloorZ};
// Abeam of him. The first copy, alone, takes a place 2.5 m out on its line
// to him (one made 3-4 m out would keep its place there); the second walks
// in to the place across the ring from the first, on his other side.
inline constexpr std::array<float, 3> kBossRoomCopyAt[2] = {{-2.9f, 53.0f, kTrainingFloorZ},
                                                            {5.5f, 53.0f, kTrainingFloorZ}};
inline constexpr std::array<float, 3> kBossRoomTemplateAt{0.0f, 56.0f, kTrainingFloorZ - 5.0f};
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
    // The body can fade out: its look is alpha-tested against a spread of
    // alphas, and its one bone answers to id 3, the bone the villain's
    // copy effects fade.
    bool Fades = false;
};

// Adds the list (named "BossRoom" in the world-list index), its world with
// the floor and the objects, and their files.
void AddBossRoom(BigFileWriter& writer, UniverseFiles& universe, const std::vector<BossRoomObject>& objects);
} // namespace fix
