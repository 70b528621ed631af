/*
 * Builds a small world with a floor, a beam, a wall, an edge and a column to climb, and adds it to
 * the universe together with the scripted objects passed in. Files go to the big-file writer under
 * fixed keys, while the objects that refer to them are gathered in the world. The world is handed
 * over once its object list is complete, followed by a list that joins it with the Training world.
 */
#include "BeamYard.h"

#include "ByteWriter.h"
#include "CollisionWriter.h"
#include "GaoWriter.h"
#include "SampleGraphicsParts.h"
#include "ScriptWriter.h"
#include "TextureWriter.h"
#include "TrainingBox.h"

namespace fix
{
namespace
{
constexpr uint32_t kBeamYardObjects = 0x0E075002;
constexpr uint32_t kBeamYardMaterials = 0x0E075003;
constexpr uint32_t kBeamYardPlain = 1;
constexpr uint32_t kBeamYardColumnMaterial = 2;
constexpr uint32_t kBeamYardHalfGrey = 4;
// Model, variables, own values and instance of each script, four keys apart.
constexpr uint32_t kBeamYardScriptBase = 0x0E075100;

// The coloured box comes first because making it solid extends that same object with collision
// data. The lines are in the box's own space, with the centre at the origin.
UniverseObject BeamYardBox(BigFileWriter& writer, uint32_t key, const std::array<float, 3>& centre,
                           const std::array<float, 3>& half, const TrainingColour& colour, uint32_t material,
                           const std::vector<LineEvt>& lines = {})
{
    UniverseObject box = TrainingColouredBox(writer, key, centre, half, colour);
    TrainingMakeSolid(writer, box, half, kBeamYardMaterials, material, lines);
    return box;
}

// A line along the box's top from its +y end to its -y end, at `x` across
// it, pointing the way given; its length is the box's half-width across.
LineEvt BeamYardTopLine(const std::array<float, 3>& half, float x, const Vector3& out, uint32_t flags)
{
    // The top face lies half[2] above the centre, so both ends share that height and differ in the
    // sign of y.
    LineEvt line;
    line.Flags = flags;
    line.End0 = {x, half[1], half[2]};
    line.End1 = {x, -half[1], half[2]};
    line.Direction = out;
    line.Length = half[0];
    return line;
}

// The column: a solid box whose object stands at the foot of its axis (the
// climb measures heights from there), its climbing line up that axis from a
// hand's reach over the floor: a hero who takes hold of it from the floor
// is lifted off his feet onto it.
UniverseObject BeamYardColumnBox(BigFileWriter& writer)
{
    const std::array<float, 3>& half = kBeamYardColumnHalf;
    // The foot is the origin here, so heights run from 0 to twice the half-height, not from -half
    // to +half as in the other boxes.
    const float height = 2.0f * half[2];
    const uint32_t key = kBeamYardColumn;
    Geometry g;
    // The three low bits of i pick the side on x, y and z: i = 5 gives +x, -y and the top.
    for (int i = 0; i < 8; i++)
    {
        const std::array<float, 3> p = {i & 1 ? half[0] : -half[0], i & 2 ? half[1] : -half[1], i & 4 ? height : 0.0f};
        g.points.push_back(p);
        // The normal points from the middle of the box to the corner. Heights start at the foot,
        // so half the height is subtracted to give -half[2] below and +half[2] above; the vector
        // is not of unit length.
        g.normals.push_back({p[0], p[1], p[2] - half[2]});
    }
    // The column's files take key + 1 to key + 5, for graphic, texture, material, collision map
    // and collision shape, so no other object may use these keys.
    writer.AddFile(key + 1, BoxGraphic(std::move(g)));
    writer.AddFile(key + 2, TrainingColourTexture(kBeamYardColumnColour));
    writer.AddFile(key + 3, TexturedMaterial(key + 2, 0xFFFFFFFFu, kBeamYardHalfGrey));
    // The object is placed at the foot, half a height below the given centre, which matches the
    // geometry, the bounding box and the collision shape.
    UniverseObject o = GeometryObject(key, kBeamYardColumnCentre[0], key + 1, key + 3, kBeamYardColumnCentre[1],
                                      kBeamYardColumnCentre[2] - half[2]);
    o.Object.BoxMin = {-half[0], -half[1], 0.0f};
    o.Object.BoxMax = {half[0], half[1], height};
    const uint32_t map = key + 4, cob = key + 5;
    ByteWriter m;
    WriteColMapOneKey(m, cob);
    writer.AddFile(map, m.TakeBuffer());
    Cob shape;
    shape.MaterialTableKey = kBeamYardMaterials;
    shape.Kind = 1;
    shape.MaterialId = kBeamYardColumnMaterial;
    // The upper corner comes first and the lower corner second, in the same foot-based space as
    // the bounding box.
    shape.Shape = {half[0], half[1], height, -half[0], -half[1], 0.0f};
    LineEvt line;
    line.Flags = kBeamYardColumnFlags;
    // The line starts above the floor and ends level with the column's top.
    line.End0 = {0.0f, 0.0f, kBeamYardColumnLineFoot};
    line.End1 = {0.0f, 0.0f, height};
    line.Direction = {1.0f, 0.0f, 0.0f};
    line.Length = half[0];
    shape.LineEvts = {line};
    ByteWriter c;
    WriteCob(c, shape, DataForm::Direct);
    writer.AddFile(cob, c.TakeBuffer());
    o.Object.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
    o.Object.CollisionMapKey = map;
    return o;
}

// Model, variables, instance and own values at key .. key + 3; a shared
// model (one the Training level writes) is not written again.
void AddBeamYardScript(BigFileWriter& writer, GaoFile& object, const TrainingScript& script, uint32_t key)
{
    // A script without a shared model gets its own at key. The instance sits at key + 2 in both
    // cases, so the four keys have fixed roles even when some stay unused.
    const uint32_t model = script.ModelKey ? script.ModelKey : key, instance = key + 2;
    if (!script.ModelKey)
    {
        // The variables record comes before the function records.
        std::vector<ModelRecord> records = {{key + 1, ".ova"}};
        for (uint32_t f : script.FunctionKeys)
            records.push_back({f, ".ofc"});
        writer.AddFile(model, WriteModel(records));
        writer.AddFile(key + 1, WriteVars(script.Vars));
    }
    // Stays without a key unless a shared model is given its own values. A script that writes its
    // own model has its values in the variables file at key + 1, and InstanceVars is not read for
    // it.
    uint32_t own = kNoKey;
    if (script.ModelKey && script.InstanceVars)
    {
        own = key + 3;
        writer.AddFile(own, WriteVars(*script.InstanceVars));
    }
    writer.AddFile(instance, WriteInstance(model, own));
    object.IdentityFlags |= kGaoIdExtended | kGaoIdScript;
    object.Extended.ScriptInstanceKey = instance;
}
} // namespace

void AddBeamYard(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& scripts)
{
    UniverseWorld world;
    world.Key = kBeamYardWorld;
    world.World.Name = kBeamYardName;
    world.World.ObjectListKey = kBeamYardObjects;
    world.World.BackgroundColour = 0xFF283028;

    ByteWriter table;
    // The solid objects of this world refer to this one table and select their entry by material
    // id; the column alone uses the second entry, which carries flags.
    WriteGameMaterialTable(table, {{kBeamYardPlain}, {kBeamYardColumnMaterial, kBeamYardColumnMaterialFlags}});
    writer.AddFile(kBeamYardMaterials, table.TakeBuffer());
    world.Objects.push_back(BeamYardBox(writer, kBeamYardFloor, kBeamYardFloorCentre, kBeamYardFloorHalf,
                                        kBeamYardFloorColour, kBeamYardPlain));
    world.Objects.push_back(
        BeamYardBox(writer, kBeamYardBeam, kBeamYardBeamCentre, kBeamYardBeamHalf, kBeamYardBeamColour, kBeamYardPlain,
                    {BeamYardTopLine(kBeamYardBeamHalf, 0.0f, {1.0f, 0.0f, 0.0f}, kBeamYardBeamFlags)}));
    world.Objects.push_back(BeamYardBox(writer, kBeamYardWall, kBeamYardWallCentre, kBeamYardWallHalf,
                                        kBeamYardWallColour, kBeamYardPlain));
    // The line runs along the edge of the top at -x and points outwards, while the beam's line
    // runs down the middle of its top.
    world.Objects.push_back(BeamYardBox(
        writer, kBeamYardEdge, kBeamYardEdgeCentre, kBeamYardEdgeHalf, kBeamYardEdgeColour, kBeamYardPlain,
        {BeamYardTopLine(kBeamYardEdgeHalf, -kBeamYardEdgeHalf[0], {-1.0f, 0.0f, 0.0f}, kBeamYardEdgeFlags)}));
    world.Objects.push_back(BeamYardColumnBox(writer));

    for (size_t i = 0; i < scripts.size(); i++)
    {
        const TrainingScript& script = scripts[i];
        UniverseObject o{script.ObjectKey, {}};
        // A plain assignment, so it must come before the script is added, which sets further bits
        // in the same word.
        o.Object.IdentityFlags = kGaoIdBaseBlocks;
        o.Object.StatusFlags = script.StatusFlags;
        o.Object.ObjectMatrix = Matrix::Translated(script.Centre[0], script.Centre[1], script.Centre[2]);
        // The box is symmetric about the script's centre, and the object gets neither graphic nor
        // collision here.
        o.Object.BoxMin = {-script.Half[0], -script.Half[1], -script.Half[2]};
        o.Object.BoxMax = {script.Half[0], script.Half[1], script.Half[2]};
        // Four keys apart: the script at index 2 starts at 0x0E075108 and has its instance at
        // 0x0E07510A.
        AddBeamYardScript(writer, o.Object, script, kBeamYardScriptBase + 4 * static_cast<uint32_t>(i));
        world.Objects.push_back(o);
    }
    universe.LaterWorlds.push_back(world);
    universe.LaterLists.push_back({kBeamYardList, {WolEntry::World(kTrainingWorld), WolEntry::World(kBeamYardWorld)}});
    // The list is registered by key as well, next to the entry that holds its content.
    universe.IndexedLaterLists.push_back(kBeamYardList);
}
} // namespace fix
