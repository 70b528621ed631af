/*
 * Adds a yard's small world and its list to a universe still held in memory. The scripts get the
 * writer at once, but the world, the list and its index record reach the bigfile only through
 * AddUniverse, so this has to run before it.
 */
#include "YardStart.h"

#include <cmath>
#include <set>

namespace fix
{
void AddYardStart(BigFileWriter& writer, UniverseFiles& universe, const YardStart& start,
                  const std::vector<TrainingScript>& scripts)
{
    const uint32_t worldKey = start.ListKey + 1;
    UniverseWorld world;
    world.Key = worldKey;
    world.World.Name = start.Name;
    world.World.ObjectListKey = start.ListKey + 2;
    world.World.BackgroundColour = 0xFF283028;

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
        if (script.ObjectKey == YardStartPoint(start))
        {
            // The facing is -y, the reverse of AxisY: (s, -c). A turn of pi / 2 gives (1, 0),
            // east; pi gives (0, 1), south.
            const float c = std::cos(start.Turn), s = std::sin(start.Turn);
            o.Object.ObjectMatrix.AxisX = {c, s, 0.0f};
            o.Object.ObjectMatrix.AxisY = {-s, c, 0.0f};
            o.Object.ObjectMatrix.TypeFlags |= 0x04;
        }
        o.Object.BoxMin = {-script.Half[0], -script.Half[1], -script.Half[2]};
        o.Object.BoxMax = {script.Half[0], script.Half[1], script.Half[2]};
        // Three keys a script: the first starts at ListKey + 8, the second at + 11. Lists 0x20
        // apart, as the flyer's and the flock's are, have room for eight scripts.
        AddTrainingScript(writer, o.Object, script, start.ListKey + 8 + 3 * static_cast<uint32_t>(i), models);
        world.Objects.push_back(o);
    }
    universe.LaterWorlds.push_back(world);
    // The yard's own world goes last, as the main one. The Training world is only named here, so
    // the universe must get it elsewhere.
    universe.LaterLists.push_back({start.ListKey, {WolEntry::World(kTrainingWorld), WolEntry::World(worldKey)}});
    universe.IndexedLaterLists.push_back(start.ListKey);
}
} // namespace fix
