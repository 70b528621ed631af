#include "TrainingRewind.h"

#include "CollisionWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"

namespace fix
{
namespace
{
constexpr uint32_t kRewindHalfGrey = 4;

Bytes RewindBox(const std::array<float, 3>& half)
{
    Geometry g;
    for (int i = 0; i < 8; i++)
    {
        const std::array<float, 3> p = {i & 1 ? half[0] : -half[0], i & 2 ? half[1] : -half[1],
                                        i & 4 ? half[2] : -half[2]};
        g.points.push_back(p);
        g.normals.push_back(p);
    }
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g.elements.resize(1);
    const uint16_t faces[12][3] = {{0, 1, 4}, {4, 1, 5}, {1, 3, 5}, {5, 3, 7}, {3, 2, 7}, {7, 2, 6},
                                   {2, 0, 6}, {6, 0, 4}, {4, 5, 6}, {6, 5, 7}, {0, 2, 1}, {1, 2, 3}};
    for (const auto& f : faces)
        g.elements[0].triangles.push_back({{f[0], f[1], f[2]}, {0, 1, 2}, 0});
    return GraphicObject(1, kSampleGeometryVersion, GeometryData(g, kSampleGeometryVersion));
}

// A box of one colour: its geometry, texture and material at key + 1..3.
UniverseObject ColouredBox(BigFileWriter& writer, uint32_t key, const std::array<float, 3>& centre,
                           const std::array<float, 3>& half, const TrainingColour& rgb)
{
    writer.AddFile(key + 1, RewindBox(half));
    Bytes pixels;
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0]});
    writer.AddFile(key + 2, TgaTexture(4, 4, 24, pixels));
    writer.AddFile(key + 3, TexturedMaterial(key + 2, 0xFFFFFFFFu, kRewindHalfGrey));
    UniverseObject o = GeometryObject(key, centre[0], key + 1, key + 3, centre[1], centre[2]);
    o.Object.BoxMin = {-half[0], -half[1], -half[2]};
    o.Object.BoxMax = {half[0], half[1], half[2]};
    return o;
}

// A patch lying on the floor over the footprint of a volume.
UniverseObject Patch(BigFileWriter& writer, uint32_t key, const std::array<float, 3>& centre,
                     const std::array<float, 3>& half, const TrainingColour& rgb)
{
    return ColouredBox(writer, key, {centre[0], centre[1], kTrainingFloorZ + 0.01f}, {half[0], half[1], 0.01f}, rgb);
}
} // namespace

void AddTrainingRewind(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial)
{
    const auto& h = kTrainingRewindFloorHalf;
    UniverseObject floor =
        ColouredBox(writer, kTrainingRewindFloor, kTrainingRewindFloorCentre, h, kTrainingRewindFloorColour);
    const uint32_t map = kTrainingRewindFloor + 4, cob = kTrainingRewindFloor + 5;
    ByteWriter m;
    WriteColMapOneKey(m, cob);
    writer.AddFile(map, m.TakeBuffer());
    Cob box;
    box.MaterialTableKey = materialTable;
    box.Kind = 1;
    box.MaterialId = floorMaterial;
    box.Shape = {h[0], h[1], h[2], -h[0], -h[1], -h[2]};
    ByteWriter c;
    WriteCob(c, box, DataForm::Direct);
    writer.AddFile(cob, c.TakeBuffer());
    floor.Object.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
    floor.Object.CollisionMapKey = map;
    world.Objects.push_back(floor);
    world.Objects.push_back(Patch(writer, kTrainingRewindTrapPatch, kTrainingRewindTrapCentre,
                                  kTrainingRewindTrapHalf, kTrainingRewindTrapColour));
    world.Objects.push_back(Patch(writer, kTrainingRewindFontPatch, kTrainingRewindFontCentre,
                                  kTrainingRewindFontHalf, kTrainingRewindFontColour));
}
} // namespace fix
