#include "TrainingArena.h"

#include "ByteWriter.h"
#include "CollisionWriter.h"
#include "ListFileWriter.h"
#include "TrainingBox.h"
#include "TrainingCreatureLook.h"
#include "TrainingSwordHits.h"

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
constexpr uint32_t kColumnLinkTables = kArenaColumnNetwork + 1;
constexpr uint32_t kManagerLinkTable = kArenaColumnNetwork + 5;
constexpr uint32_t kKomodoLook = 0x0E088090;
constexpr uint32_t kKomodoKit = 0x0E088094;
constexpr uint32_t kKomodoZoneFiles = 0x0E088098;
constexpr uint32_t kKomodoSkeleton = 0x0E088200;
// Its routines aim at bone 1.
constexpr uint32_t kKomodoBones = 2;
// Its actions run to the column's hurt action (21) and the ground's (34).
constexpr uint32_t kKomodoLastAction = 34;
constexpr uint16_t kKomodoActionFrames = 30;
// Model, variables and instance of each script, three keys apart.
constexpr uint32_t kScriptBase = 0x0E088100;

// A node of a network: a point with a link table.
UniverseObject Node(uint32_t key, const std::array<float, 3>& at, float half)
{
    UniverseObject node{key, {}};
    node.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdExtended | kGaoIdLinkTable;
    node.Object.ObjectMatrix = Matrix::Translated(at[0], at[1], at[2]);
    node.Object.BoxMin = {-half, -half, -half};
    node.Object.BoxMax = {half, half, half};
    return node;
}

// Each spot a node of the network, linked to the next.
void AddFlyerSpots(BigFileWriter& writer, UniverseWorld& world)
{
    writer.AddFile(kArenaFlyerNetwork, WriteNetworkRecord({kArenaFlyerSpots[0], 0}));
    for (uint32_t i = 0; i < 3; i++)
    {
        UniverseObject spot = Node(kArenaFlyerSpots[i], kArenaFlyerSpotsAt[i], 0.5f);
        LinkFile next;
        next.TargetKey = kArenaFlyerSpots[(i + 1) % 3];
        writer.AddFile(kLinkTables + i, WriteLinkTable({{kArenaFlyerNetwork, {next}}}));
        spot.Object.Extended.LinkTableKey = kLinkTables + i;
        world.Objects.push_back(spot);
    }
}
// Solid columns with their two lines up the axis (the climbers' first),
// facing north: a komodo clings to the south face, towards the hero. Each
// node links to the other node on its column and to the one of its slot on
// the other column.
void AddColumns(BigFileWriter& writer, UniverseWorld& world, uint32_t material)
{
    const std::array<float, 3>& half = kArenaColumnHalf;
    for (uint32_t c = 0; c < 2; c++)
    {
        std::vector<LineEvt> lines;
        for (uint32_t flags : {kArenaColumnClimbFlags, kArenaColumnMeasureFlags})
        {
            LineEvt line;
            line.Flags = flags;
            line.End0 = {0.0f, 0.0f, -half[2]};
            line.End1 = {0.0f, 0.0f, half[2]};
            line.Direction = {0.0f, -1.0f, 0.0f};
            line.Length = half[0];
            lines.push_back(line);
        }
        UniverseObject column =
            TrainingColouredBox(writer, kArenaColumns[c], kArenaColumnCentres[c], half, kArenaColumnColour);
        TrainingMakeSolid(writer, column, half, kMaterialTable, material, lines);
        world.Objects.push_back(column);
    }
    writer.AddFile(kArenaColumnNetwork, WriteNetworkRecord({kArenaColumnNodes[0][0], 0}));
    for (uint32_t c = 0; c < 2; c++)
        for (uint32_t slot = 0; slot < 2; slot++)
        {
            const std::array<float, 3>& centre = kArenaColumnCentres[c];
            const std::array<float, 3> at{centre[0], centre[1], kArenaColumnNodeHeights[slot]};
            UniverseObject node = Node(kArenaColumnNodes[c][slot], at, 0.3f);
            LinkFile up, across;
            up.TargetKey = kArenaColumnNodes[c][1 - slot];
            across.TargetKey = kArenaColumnNodes[1 - c][slot];
            const uint32_t table = kColumnLinkTables + 2 * c + slot;
            writer.AddFile(table, WriteLinkTable({{kArenaColumnNetwork, {up, across}}}));
            node.Object.Extended.LinkTableKey = table;
            world.Objects.push_back(node);
        }
}

void FurnishKomodo(BigFileWriter& writer, UniverseFiles& universe, GaoFile& komodo)
{
    const std::array<float, 3>& half = kArenaKomodoHalf;
    komodo.BoxMin = {-half[0], -half[1], -half[2]};
    komodo.BoxMax = {half[0], half[1], half[2]};
    CreatureLook look;
    look.Look = kKomodoLook;
    look.Kit = kKomodoKit;
    look.Skeleton = kKomodoSkeleton;
    look.Bones = kKomodoBones;
    look.ActionFrames = kKomodoActionFrames;
    look.LastAction = kKomodoLastAction;
    look.Colour = kArenaKomodoColour;
    FurnishCreatureLook(writer, universe, komodo, look, TrainingBoxGeometry(half));
    AddTrainingBodyZone(writer, komodo, kKomodoZoneFiles, half[0] + 0.2f, 2.0f * half[2]);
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
    AddColumns(writer, world, kRoofMaterial);
    writer.AddFile(kNetworkList, WriteKeyList({kArenaFlyerNetwork, kArenaColumnNetwork}));
    world.World.NetworkListKey = kNetworkList;

    // A shared model is the Training level's, written with it; the komodo's
    // is the arena's own.
    std::set<uint32_t> models;
    for (const TrainingScript& script : scripts)
        if (script.ModelKey && script.ModelKey != kArenaKomodoModel)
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
        if (script.ObjectKey == kArenaKomodoTemplate)
            FurnishKomodo(writer, universe, o.Object);
        // The column manager takes its network from its own link table.
        if (script.ObjectKey == kArenaColumnManager)
        {
            writer.AddFile(kManagerLinkTable, WriteLinkTable({{kArenaColumnNetwork, {}}}));
            o.Object.IdentityFlags |= kGaoIdLinkTable;
            o.Object.Extended.LinkTableKey = kManagerLinkTable;
        }
        world.Objects.push_back(o);
    }
    universe.LaterWorlds.push_back(world);
    universe.LaterLists.push_back(
        {kArenaList, {WolEntry::World(kTrainingWorld), WolEntry::World(kBossRoomWorld), WolEntry::World(kArenaWorld)}});
    universe.IndexedLaterLists.push_back(kArenaList);
}
} // namespace fix
