/*
 * Assembles one world in memory and hands it to the universe, while the files its objects need go
 * to the writer on the way. The material table is written first, then come the floor, the pole and
 * the scripted volumes. The two solid boxes share one helper, and the pole passes it a collision
 * line as well. Objects and the world are pushed as copies, so each must be finished before it is
 * pushed.
 */
#include "PoleYard.h"

#include "CollisionWriter.h"
#include "GaoWriter.h"
#include "TrainingBox.h"

#include <set>

namespace fix
{
namespace
{
constexpr uint32_t kPoleYardObjects = 0x0E084002;
constexpr uint32_t kPoleYardMaterials = 0x0E084003;
constexpr uint32_t kPoleYardPlain = 1;
// Variables, own values and instance of each script, four keys apart.
constexpr uint32_t kPoleYardScriptBase = 0x0E084100;

UniverseObject PoleYardBox(BigFileWriter& writer, uint32_t key, const std::array<float, 3>& centre,
                           const std::array<float, 3>& half, const TrainingColour& colour,
                           const std::vector<LineEvt>& lines = {})
{
    UniverseObject box = TrainingColouredBox(writer, key, centre, half, colour);
    TrainingMakeSolid(writer, box, half, kPoleYardMaterials, kPoleYardPlain, lines);
    return box;
}

// The pole's line runs along its axis; its direction is across it (the
// hero's grab turns it to point his way).
LineEvt PoleYardPoleLine()
{
    // The ends are relative to the pole's centre: 2 and -2 along x, which for a centre at x 60
    // means 62 and 58.
    LineEvt line;
    line.Flags = kPoleYardPoleFlags;
    line.End0 = {kPoleYardPoleHalf[0], 0.0f, 0.0f};
    line.End1 = {-kPoleYardPoleHalf[0], 0.0f, 0.0f};
    line.Direction = {0.0f, 1.0f, 0.0f};
    line.Length = kPoleYardPoleHalf[1];
    return line;
}
} // namespace

void AddPoleYard(BigFileWriter& writer, UniverseFiles& universe, const TrainingScript& pole,
                 const std::vector<TrainingScript>& scripts)
{
    UniverseWorld world;
    world.Key = kPoleYardWorld;
    world.World.Name = kPoleYardName;
    world.World.ObjectListKey = kPoleYardObjects;
    world.World.BackgroundColour = 0xFF282830;

    ByteWriter table;
    WriteGameMaterialTable(table, {{kPoleYardPlain}});
    writer.AddFile(kPoleYardMaterials, table.TakeBuffer());
    world.Objects.push_back(
        PoleYardBox(writer, kPoleYardFloor, kPoleYardFloorCentre, kPoleYardFloorHalf, kPoleYardFloorColour));
    // Models the other scripts share are the Training level's, written there.
    std::set<uint32_t> models;
    // Zero keys are left out, so the set holds only real models. The pole's own model is in it
    // only if one of these scripts uses the same one.
    for (const TrainingScript& script : scripts)
        if (script.ModelKey)
            models.insert(script.ModelKey);
    UniverseObject bar =
        PoleYardBox(writer, kPoleYardPole, kPoleYardPoleCentre, kPoleYardPoleHalf, kPoleYardPoleColour, {PoleYardPoleLine()});
    // Has to come before the push below, which copies the bar; script data added later would miss
    // the world.
    AddTrainingScript(writer, bar.Object, pole, kPoleYardScriptBase, models);
    world.Objects.push_back(bar);

    for (size_t i = 0; i < scripts.size(); i++)
    {
        const TrainingScript& script = scripts[i];
        // Only a matrix and a box are set here, with no geometry; the box reaches Half to either
        // side of the centre.
        UniverseObject o{script.ObjectKey, {}};
        o.Object.IdentityFlags = kGaoIdBaseBlocks;
        o.Object.StatusFlags = script.StatusFlags;
        o.Object.ObjectMatrix = Matrix::Translated(script.Centre[0], script.Centre[1], script.Centre[2]);
        o.Object.BoxMin = {-script.Half[0], -script.Half[1], -script.Half[2]};
        o.Object.BoxMax = {script.Half[0], script.Half[1], script.Half[2]};
        // The pole has the base key itself, hence i + 1: the first script starts at 0x0E084104,
        // the second at 0x0E084108.
        AddTrainingScript(writer, o.Object, script, kPoleYardScriptBase + 4 * static_cast<uint32_t>(i + 1), models);
        world.Objects.push_back(o);
    }
    universe.LaterWorlds.push_back(world);
    universe.LaterLists.push_back({kPoleYardList, {WolEntry::World(kTrainingWorld), WolEntry::World(kPoleYardWorld)}});
    universe.IndexedLaterLists.push_back(kPoleYardList);
}
} // namespace fix
