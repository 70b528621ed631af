/*
 * Builds sample universes in memory and turns a universe into the files of a bigfile. The builders
 * only fill plain structs, in which lists, worlds, objects and groups refer to one another by key;
 * AddUniverse then walks those structs and writes each one under its key. StreamingUniverse
 * extends what SampleUniverse returns and relies on the order of its worlds. Key lists are made
 * from the same vectors as the object files, so the two agree.
 */
#include "UniverseWriter.h"

#include <algorithm>

namespace fix
{
namespace
{
// Keeps the order of the objects and any key given twice; no objects give an empty list.
std::vector<uint32_t> KeysOf(const std::vector<UniverseObject>& objects)
{
    std::vector<uint32_t> keys;
    for (const UniverseObject& object : objects)
        keys.push_back(object.Key);
    return keys;
}

void AddObjects(BigFileWriter& writer, const std::vector<UniverseObject>& objects, bool byteSwap)
{
    for (const UniverseObject& object : objects)
        writer.AddFile(object.Key, WriteGao(object.Object, DataForm::Direct, byteSwap));
}

// The box is one unit each way about the object's origin in x and y, and stands on it in z.
// Identity flags keep their default, so callers that need a father or a group set them afterwards.
UniverseObject PlainObject(uint32_t key, float x)
{
    UniverseObject object{key, {}};
    object.Object.ObjectMatrix = Matrix::Translated(x, 0.0f, 0.0f);
    object.Object.BoxMin = {-0.5f, -0.5f, 0.0f};
    object.Object.BoxMax = {0.5f, 0.5f, 1.0f};
    return object;
}

UniverseWorld World(uint32_t key, const char* name)
{
    UniverseWorld world;
    world.Key = key;
    world.World.Name = name;
    world.World.ObjectCapacity = 16;
    // The object list takes the key after the world's, so that key must stay free: world
    // 0x0E000010 has its list at 0x0E000011.
    world.World.ObjectListKey = key + 1;
    return world;
}
} // namespace

UniverseFiles SampleUniverse()
{
    UniverseFiles universe;
    universe.WorldListKey = 0x0E000001;

    UniverseWorld courtyard = World(0x0E000010, "Courtyard");
    courtyard.Objects.push_back(PlainObject(0x0E000100, 2.0f));
    UniverseObject child = PlainObject(0x0E000101, 3.0f);
    child.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdHierarchy;
    child.Object.FatherKey = 0x0E000100;
    // The local matrix has to agree with the two world places: the father stands at x 2 and the
    // child at x 3, so the child is 1 along x from him.
    child.Object.LocalMatrix = Matrix::Translated(1.0f, 0.0f, 0.0f);
    courtyard.Objects.push_back(child);

    UniverseWorld tower = World(0x0E000020, "Tower");
    UniverseObject owner = PlainObject(0x0E000200, -2.0f);
    owner.Object.IdentityFlags = kGaoIdExtended | kGaoIdGroupMember;
    // Must equal the group's own key below: this is the owner's only tie to its group.
    owner.Object.Extended.GroupKey = 0x0E000030;
    tower.Objects.push_back(owner);
    tower.Objects.push_back(PlainObject(0x0E000201, -4.0f));

    UniverseGroup group;
    group.Key = 0x0E000030;
    group.Group.ObjectTableKey = 0x0E000031;
    group.Members.push_back(PlainObject(0x0E000300, -2.0f));
    group.Members.push_back(PlainObject(0x0E000301, -2.0f));

    // The tower goes last as the list's main world, and StreamingUniverse finds it at index 1: a
    // change of order here breaks it.
    universe.Worlds = {courtyard, tower};
    universe.Groups = {group};
    return universe;
}

namespace
{
UniverseObject Gate(uint32_t key, float y)
{
    UniverseObject gate{key, {}};
    gate.Object.ObjectMatrix = Matrix::Translated(0.0f, y, 0.0f);
    gate.Object.BoxMin = {-1.0f, -0.2f, 0.0f};
    gate.Object.BoxMax = {1.0f, 0.2f, 2.0f};
    return gate;
}
} // namespace

UniverseFiles StreamingUniverse()
{
    UniverseFiles universe = SampleUniverse();
    universe.Worlds[1].Objects.push_back(Gate(kStreamingTowerGate, kStreamingTowerGateY));

    UniverseWorld garden = World(kStreamingGarden, "Garden");
    garden.Objects.push_back(PlainObject(0x0E000600, 20.0f));
    garden.Objects.push_back(Gate(kStreamingGardenGate, kStreamingGardenGateY));
    UniverseWorld cellar = World(kStreamingCellar, "Cellar");
    cellar.Objects.push_back(PlainObject(0x0E000700, 40.0f));
    cellar.Objects.push_back(PlainObject(0x0E000701, 41.0f));
    cellar.Objects.push_back(PlainObject(0x0E000702, 42.0f));
    // The tower is left out although both later lists name it: it is in Worlds already, and a
    // second copy here would have its files added twice under the same keys.
    universe.LaterWorlds = {garden, cellar};

    const uint32_t tower = universe.Worlds[1].Key;
    // IndexedLaterLists stays empty, so these two lists get their files but no record in the
    // index.
    universe.LaterLists = {{kStreamingSecondList, {WolEntry::World(tower), WolEntry::World(kStreamingGarden)}},
                           {kStreamingThirdList, {WolEntry::World(tower), WolEntry::World(kStreamingCellar)}}};
    return universe;
}

void AddUniverse(BigFileWriter& writer, const UniverseFiles& universe, bool byteSwap)
{
    std::vector<WolEntry> entries;
    // The index record is filled beside the list entries, from the same loop, so both name the
    // worlds in the same order.
    WorldListIndexRecord index{universe.WorldListKey, {}};
    for (const UniverseWorld& world : universe.Worlds)
    {
        entries.push_back(WolEntry::World(world.Key));
        index.WorldKeys.push_back(world.Key);
    }
    writer.AddFile(universe.WorldListKey, WriteWol(entries, byteSwap));
    std::vector<WorldListIndexRecord> records{index};
    // Records follow the order of LaterLists, not that of IndexedLaterLists; an indexed key that
    // no later list has is passed over.
    for (const auto& [key, later] : universe.LaterLists)
        if (std::find(universe.IndexedLaterLists.begin(), universe.IndexedLaterLists.end(), key) !=
            universe.IndexedLaterLists.end())
        {
            WorldListIndexRecord record{key, {}};
            for (const WolEntry& entry : later)
                record.WorldKeys.push_back(entry.Key);
            records.push_back(record);
        }
    // The index has one fixed key and is written by each call, so a second universe in the same
    // writer would give that key twice.
    writer.AddFile(kWorldListIndexKey, WriteWorldListIndex(records, byteSwap));

    for (const auto& [key, later] : universe.LaterLists)
        writer.AddFile(key, WriteWol(later, byteSwap));

    // Worlds are written from here and not from the lists, so a world that several lists share is
    // still written once.
    std::vector<UniverseWorld> worlds = universe.Worlds;
    worlds.insert(worlds.end(), universe.LaterWorlds.begin(), universe.LaterWorlds.end());
    for (const UniverseWorld& world : worlds)
    {
        writer.AddFile(world.Key, WriteWow(world.World, DataForm::Direct, byteSwap));
        // The list goes under the key that the world itself names, so ObjectListKey must be set
        // before the call: its default is kNoKey.
        writer.AddFile(world.World.ObjectListKey, WriteKeyList(KeysOf(world.Objects), DataForm::Direct, byteSwap));
        AddObjects(writer, world.Objects, byteSwap);
    }
    for (const UniverseGroup& group : universe.Groups)
    {
        writer.AddFile(group.Key, WriteGroup(group.Group, byteSwap));
        writer.AddFile(group.Group.ObjectTableKey, WriteKeyList(KeysOf(group.Members), DataForm::Direct, byteSwap));
        AddObjects(writer, group.Members, byteSwap);
    }
}
} // namespace fix
