// A whole universe of world files in a data bigfile: the world list, its
// entry in the world-list index, every world with its object list and
// objects, and groups with their object tables and members. Files are written
// in the form read by key.
#pragma once

#include "BigFileWriter.h"
#include "GaoWriter.h"
#include "ListFileWriter.h"
#include "WorldFileWriter.h"

#include <cstdint>
#include <vector>

namespace fix
{
struct UniverseObject
{
    uint32_t Key = 0;
    GaoFile Object;
};

struct UniverseWorld
{
    uint32_t Key = 0;
    WowFile World; // its ObjectListKey names the list of Objects
    std::vector<UniverseObject> Objects;
};

struct UniverseGroup
{
    uint32_t Key = 0;
    GroupFile Group; // its ObjectTableKey names the table of Members
    std::vector<UniverseObject> Members;
};

struct UniverseFiles
{
    uint32_t WorldListKey = 0;
    std::vector<UniverseWorld> Worlds; // in list order, the main world last
    std::vector<UniverseGroup> Groups;
    // Worlds that only later lists name, and those lists (not in the index).
    std::vector<UniverseWorld> LaterWorlds;
    std::vector<std::pair<uint32_t, std::vector<WolEntry>>> LaterLists;
    // Later lists that the index names all the same (by their worlds).
    std::vector<uint32_t> IndexedLaterLists;
};

// Two worlds under one list: the first holds an object and its child, the
// second an object that owns a group of two members, and a plain object.
UniverseFiles SampleUniverse();

// The sample universe and two more lists, each sharing the tower with the
// first: {courtyard, tower}, {tower, garden}, {tower, cellar}, the main world
// last. The tower and the garden each hold a gate object that leads to the
// next list.
UniverseFiles StreamingUniverse();
inline constexpr uint32_t kStreamingSecondList = 0x0E000002;
inline constexpr uint32_t kStreamingThirdList = 0x0E000003;
inline constexpr uint32_t kStreamingGarden = 0x0E000040;
inline constexpr uint32_t kStreamingCellar = 0x0E000050;
inline constexpr uint32_t kStreamingTowerGate = 0x0E000202;
inline constexpr uint32_t kStreamingGardenGate = 0x0E000601;
// Where the gates stand on the y axis, facing +y.
inline constexpr float kStreamingTowerGateY = 10.0f;
inline constexpr float kStreamingGardenGateY = 30.0f;

// Adds every file of the universe to the writer, the world-list index
// (naming this one list) included.
void AddUniverse(BigFileWriter& writer, const UniverseFiles& universe, bool byteSwap = false);
} // namespace fix
