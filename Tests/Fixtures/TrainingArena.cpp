#include "TrainingArena.h"

#include "ByteWriter.h"
#include "CollisionWriter.h"
#include "ListFileWriter.h"
#include "TrainingBox.h"

#include <set>

namespace fix
{
namespace
{
constexpr uint32_t kObjectList = kArenaList + 2;
constexpr uint32_t kMaterialTable = kArenaList + 3;
constexpr uint32_t kRoofMaterial = 1;
constexpr uint32_t kNetworkList = kArenaFlyerNetwork + 1;
constexpr uint32_t kLinkTables = kArenaFlyerNetwork + 2;
// Model, variables and instance of each script, three keys apart.
constexpr uint32_t kScriptBase = 0x0E088100;

// Each spot a node of the network, linked to the next.
void AddFlyerSpots(BigFileWriter& writer, UniverseWorld& world)
{
    writer.AddFile(kArenaFlyerNetwork, WriteNetworkRecord({kArenaFlyerSpots[0], 0}));
    writer.AddFile(kNetworkList, WriteKeyList({kArenaFlyerNetwork}));
    world.World.NetworkListKey = kNetworkList;
    for (uint32_t i = 0; i < 3; i++)
    {
        UniverseObject spot{kArenaFlyerSpots[i], {}};
        spot.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdExtended | kGaoIdLinkTable;
        const std::array<float, 3>& at = kArenaFlyerSpotsAt[i];
        spot.Object.ObjectMatrix = Matrix::Translated(at[0], at[1], at[2]);
        spot.Object.BoxMin = {-0.5f, -0.5f, -0.5f};
        spot.Object.BoxMax = {0.5f, 0.5f, 0.5f};
        LinkFile next;
        next.TargetKey = kArenaFlyerSpots[(i + 1) % 3];
        writer.AddFile(kLinkTables + i, WriteLinkTable({{kArenaFlyerNetwork, {next}}}));
        spot.Object.Extended.LinkTableKey = kLinkTables + i;
        world.Objects.push_back(spot);
    }
}
} // namespace

void AddTrainingArena(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& scripts)
{
    UniverseWorld world;
    world.Key = kArenaWorld;
    world.World.Name = kArenaName;
    world.World.ObjectListKey = kObjectList;
    world.World.BackgroundColour = 0xFF202830;

    // The roof is solid: the flock manager's ceiling search meets its
    // underside.
    ByteWriter table;
    WriteGameMaterialTable(table, {{kRoofMaterial}});
    writer.AddFile(kMaterialTable, table.TakeBuffer());
    UniverseObject roof = TrainingColouredBox(writer, kArenaRoof, kArenaRoofCentre, kArenaRoofHalf, kArenaRoofColour);
    TrainingMakeSolid(writer, roof, kArenaRoofHalf, kMaterialTable, kRoofMaterial);
    world.Objects.push_back(roof);
    AddFlyerSpots(writer, world);

    // A shared model is the Training level's, written with it.
    std::set<uint32_t> models;
    for (const TrainingScript& script : scripts)
        if (script.ModelKey)
            models.insert(script.ModelKey);
    for (size_t i = 0; i < scripts.size(); i++)
    {
        const TrainingScript& script = scripts[i];
        UniverseObject o{script.ObjectKey, {}};
        o.Object.IdentityFlags = kGaoIdBaseBlocks;
        o.Object.StatusFlags = script.StatusFlags;
        o.Object.ObjectMatrix = Matrix::Translated(script.Centre[0], script.Centre[1], script.Centre[2]);
        o.Object.BoxMin = {-script.Half[0], -script.Half[1], -script.Half[2]};
        o.Object.BoxMax = {script.Half[0], script.Half[1], script.Half[2]};
        AddTrainingScript(writer, o.Object, script, kScriptBase + 3 * static_cast<uint32_t>(i), models);
        world.Objects.push_back(o);
    }
    universe.LaterWorlds.push_back(world);
    universe.LaterLists.push_back(
        {kArenaList, {WolEntry::World(kTrainingWorld), WolEntry::World(kBossRoomWorld), WolEntry::World(kArenaWorld)}});
    universe.IndexedLaterLists.push_back(kArenaList);
}
} // namespace fix
