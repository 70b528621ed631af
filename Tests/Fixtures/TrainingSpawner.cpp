/*
 * Sets up what the spawner needs in the world: three places for copies, a hinged gate leaf with
 * its look, and the box and body zone of the SornMan template. Other functions furnish a single
 * copy with a look and zone, or with a collision box. The gate and the template are found by key
 * and must already be in the world. Files are laid out from a base key, the look's three first and
 * the zone's after them.
 */
#include "TrainingSpawner.h"

#include "ByteWriter.h"
#include "CollisionWriter.h"
#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"
#include "TrainingSwordHits.h"

namespace fix
{
namespace
{
constexpr uint32_t kFoeFiles = 0x0E045010;
constexpr uint32_t kFoeHalfGrey = 4;
constexpr uint32_t kGateFiles = 0x0E052020;

// A flat box from the hinge along +x.
Geometry LeafShape(float width, float thickness, float height)
{
    // The corner number's bits choose the far side: 1 for x, 2 for y, 4 for z. Corner 5 is
    // therefore at full width, the near face and full height. With x starting at 0, a turn about
    // the origin swings the leaf on its edge.
    Geometry g;
    const float lo[3] = {0.0f, -thickness / 2, 0.0f}, hi[3] = {width, thickness / 2, height};
    for (int corner = 0; corner < 8; corner++)
    {
        const std::array<float, 3> p = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1],
                                        corner & 4 ? hi[2] : lo[2]};
        g.points.push_back(p);
        // Points from the middle of the leaf out to the corner and is not scaled to length one.
        g.normals.push_back({p[0] - width / 2, p[1], p[2] - height / 2});
    }
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g.elements.resize(1);
    // Two triangles to a side, wound counter-clockwise seen from outside; 0, 1, 4 and 4, 1, 5 make
    // the side at low y. Swapping two corners would turn a triangle inward.
    const uint16_t faces[12][3] = {{0, 1, 4}, {4, 1, 5}, {1, 3, 5}, {5, 3, 7}, {3, 2, 7}, {7, 2, 6},
                                   {2, 0, 6}, {6, 0, 4}, {4, 5, 6}, {6, 5, 7}, {0, 2, 1}, {1, 2, 3}};
    for (const auto& f : faces)
        g.elements[0].triangles.push_back({{f[0], f[1], f[2]}, {0, 1, 2}, 0});
    return g;
}

// Geometry, texture and material of one colour; the material's key.
uint32_t AddLook(BigFileWriter& writer, uint32_t files, const Geometry& g, const TrainingColour& colour)
{
    const uint32_t geometry = files, texture = files + 1, material = files + 2;
    writer.AddFile(geometry, GraphicObject(1, kSampleGeometryVersion, GeometryData(g, kSampleGeometryVersion)));
    Bytes pixels;
    // Sixteen pixels for the 4 x 4 image, blue first as TGA stores them.
    for (int p = 0; p < 16; p++)
        pixels.insert(pixels.end(), {colour[2], colour[1], colour[0]});
    writer.AddFile(texture, TgaTexture(4, 4, 24, pixels));
    writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kFoeHalfGrey));
    return material;
}
} // namespace

void AddTrainingSpawner(BigFileWriter& writer, UniverseWorld& world)
{
    // The spots have a place but no visual. They are added before the loop below, since growing
    // the list while walking it would invalidate the loop's iterators.
    for (size_t i = 0; i < 3; i++)
    {
        UniverseObject spot{kTrainingFoeSpots[i], {}};
        spot.Object.IdentityFlags = kGaoIdBaseBlocks;
        const std::array<float, 3>& at = kTrainingFoeSpotsAt[i];
        spot.Object.ObjectMatrix = Matrix::Translated(at[0], at[1], at[2]);
        world.Objects.push_back(spot);
    }
    for (UniverseObject& o : world.Objects)
    {
        if (o.Key == kTrainingSpawnerGate)
        {
            o.Object.IdentityFlags |= kGaoIdVisual;
            o.Object.Visual.GraphicObjectKey = kGateFiles;
            o.Object.Visual.MaterialKey =
                AddLook(writer, kGateFiles, LeafShape(kTrainingSpawnerGateWidth, 0.12f, kTrainingSpawnerGateHeight),
                        kTrainingSpawnerGateColour);
            o.Object.Visual.DrawMask = kSampleDrawMask;
            continue;
        }
        // Its body comes with the copy its cut leaves (TrainingSpawnerCut).
        if (o.Key == kTrainingSpawnSornMan)
            FurnishTrainingSpawnSornManZone(writer, o.Object, kFoeFiles + 3);
    }
}

// Uses five keys, the look's at files to files + 2 and the zone's from files + 3, so copies need
// bases at least five apart.
void FurnishTrainingSpawnSornMan(BigFileWriter& writer, GaoFile& o, uint32_t files)
{
    o.IdentityFlags |= kGaoIdVisual;
    o.Visual.GraphicObjectKey = files;
    o.Visual.MaterialKey =
        AddLook(writer, files, BoxShape(kTrainingSpawnSornManHalf, 0.0f, kTrainingSpawnSornManHeight),
                kTrainingSpawnSornManColour);
    o.Visual.DrawMask = kSampleDrawMask;
    FurnishTrainingSpawnSornManZone(writer, o, files + 3);
}

void FurnishTrainingSpawnSornManZone(BigFileWriter& writer, GaoFile& o, uint32_t files)
{
    // FurnishSornManBody copies this box into the bones, so the template needs it set before it
    // gets its body.
    o.BoxMin = {-kTrainingSpawnSornManHalf, -kTrainingSpawnSornManHalf, 0.0f};
    o.BoxMax = {kTrainingSpawnSornManHalf, kTrainingSpawnSornManHalf, kTrainingSpawnSornManHeight};
    // A little wider than the box: the blade meets it a hand before it.
    AddTrainingBodyZone(writer, o, files, kTrainingSpawnSornManHalf + 0.3f, kTrainingSpawnSornManHeight + 0.1f);
}

void AddTrainingSpawnSornManBox(BigFileWriter& writer, GaoFile& o, uint32_t materialTable, uint32_t material,
                                uint32_t files)
{
    constexpr uint8_t kSoftCob = 0x02;
    Cob cob;
    cob.MaterialTableKey = materialTable;
    cob.MaterialId = material;
    cob.Flags = kSoftCob;
    // The high corner comes first, then the low one, spanning the same space as BoxMin and BoxMax.
    cob.Shape = {kTrainingSpawnSornManHalf,  kTrainingSpawnSornManHalf,  kTrainingSpawnSornManHeight,
                 -kTrainingSpawnSornManHalf, -kTrainingSpawnSornManHalf, 0.0f};
    ByteWriter map, box;
    // The map names the box by its key, so the two files must keep this spacing.
    WriteColMapOneKey(map, files + 1);
    WriteCob(box, cob, DataForm::Direct);
    writer.AddFile(files, map.TakeBuffer());
    writer.AddFile(files + 1, box.TakeBuffer());
    o.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
    o.CollisionMapKey = files;
}

// Two files for the template's zone and three for the gate's look, 5 when both have volume
// scripts. The spots add objects but no files, and the template's body is counted in
// kTrainingSpawnerCutFileCount.
size_t TrainingSpawnerFileCount(const std::vector<TrainingScript>& scripts)
{
    size_t n = 0;
    for (const TrainingScript& s : scripts)
        if (s.ObjectKey == kTrainingSpawnSornMan && s.Volume)
            n += 2;
        else if (s.ObjectKey == kTrainingSpawnerGate && s.Volume)
            n += 3;
    return n;
}
} // namespace fix
