#include "TrainingGateYard.h"

#include "CollisionWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"

namespace fix
{
namespace
{
constexpr uint32_t kYardGeometry = kTrainingYardFloor + 1, kYardTexture = kTrainingYardFloor + 2,
                   kYardMaterial = kTrainingYardFloor + 3, kYardMap = kTrainingYardFloor + 4,
                   kYardCob = kTrainingYardFloor + 5;
constexpr uint32_t kYardHalfGrey = 4;

Bytes YardBox(const std::array<float, 3>& half)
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

// A box cob, maximum corner first.
Bytes YardCob(uint32_t materialTable, uint32_t material)
{
    const auto& h = kTrainingYardFloorHalf;
    Cob cob;
    cob.MaterialTableKey = materialTable;
    cob.Kind = 1;
    cob.MaterialId = material;
    cob.Shape = {h[0], h[1], h[2], -h[0], -h[1], -h[2]};
    ByteWriter w;
    WriteCob(w, cob, DataForm::Direct);
    return w.TakeBuffer();
}
} // namespace

void AddTrainingGateYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material)
{
    const auto& h = kTrainingYardFloorHalf;
    writer.AddFile(kYardGeometry, YardBox(h));
    Bytes pixels;
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(),
                      {kTrainingYardFloorColour[2], kTrainingYardFloorColour[1], kTrainingYardFloorColour[0]});
    writer.AddFile(kYardTexture, TgaTexture(4, 4, 24, pixels));
    writer.AddFile(kYardMaterial, TexturedMaterial(kYardTexture, 0xFFFFFFFFu, kYardHalfGrey));
    ByteWriter map;
    WriteColMapOneKey(map, kYardCob);
    writer.AddFile(kYardMap, map.TakeBuffer());
    writer.AddFile(kYardCob, YardCob(materialTable, material));
    const auto& c = kTrainingYardFloorCentre;
    UniverseObject o = GeometryObject(kTrainingYardFloor, c[0], kYardGeometry, kYardMaterial, c[1], c[2]);
    o.Object.BoxMin = {-h[0], -h[1], -h[2]};
    o.Object.BoxMax = {h[0], h[1], h[2]};
    o.Object.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
    o.Object.CollisionMapKey = kYardMap;
    world.Objects.push_back(o);
}
} // namespace fix
