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
};

// Two worlds under one list: the first holds an object and its child, the
// second an object that owns a group of two members, and a plain object.
UniverseFiles SampleUniverse();

// Adds every file of the universe to the writer, the world-list index
// (naming this one list) included.
void AddUniverse(BigFileWriter& writer, const UniverseFiles& universe, bool byteSwap = false);
} // namespace fix
