#include "TrainingLedge.h"

#include "CollisionWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"

namespace fix
{
namespace
{
constexpr uint32_t kLedgeGeometry = kTrainingLedge + 1, kLedgeTexture = kTrainingLedge + 2,
                   kLedgeMaterial = kTrainingLedge + 3, kLedgeMap = kTrainingLedge + 4,
                   kLedgeCob = kTrainingLedge + 5;
constexpr uint32_t kLedgeHalfGrey = 4;

Bytes LedgeBox(const std::array<float, 3>& half)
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

// A box cob (maximum corner first) with the hang edge along the top of its
// +x face, facing out of it.
Bytes LedgeCob(uint32_t materialTable, uint32_t material)
{
    const auto& h = kTrainingLedgeHalf;
    Cob cob;
    cob.MaterialTableKey = materialTable;
    cob.Kind = 1;
    cob.MaterialId = material;
    cob.Shape = {h[0], h[1], h[2], -h[0], -h[1], -h[2]};
    LineEvt edge;
    edge.Flags = kTrainingLedgeEdgeFlags;
    edge.End0 = {h[0], -h[1], h[2]};
    edge.End1 = {h[0], h[1], h[2]};
    edge.Direction = {1.0f, 0.0f, 0.0f};
    edge.Length = 2.0f * h[1];
    cob.LineEvts = {edge};
    ByteWriter w;
    WriteCob(w, cob, DataForm::Direct);
    return w.TakeBuffer();
}
} // namespace

void AddTrainingLedge(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material)
{
    const auto& h = kTrainingLedgeHalf;
    writer.AddFile(kLedgeGeometry, LedgeBox(h));
    Bytes pixels;
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(), {kTrainingLedgeColour[2], kTrainingLedgeColour[1], kTrainingLedgeColour[0]});
    writer.AddFile(kLedgeTexture, TgaTexture(4, 4, 24, pixels));
    writer.AddFile(kLedgeMaterial, TexturedMaterial(kLedgeTexture, 0xFFFFFFFFu, kLedgeHalfGrey));
    ByteWriter map;
    WriteColMapOneKey(map, kLedgeCob);
    writer.AddFile(kLedgeMap, map.TakeBuffer());
    writer.AddFile(kLedgeCob, LedgeCob(materialTable, material));
    const auto& c = kTrainingLedgeCentre;
    UniverseObject o = GeometryObject(kTrainingLedge, c[0], kLedgeGeometry, kLedgeMaterial, c[1], c[2]);
    o.Object.BoxMin = {-h[0], -h[1], -h[2]};
    o.Object.BoxMax = {h[0], h[1], h[2]};
    o.Object.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
    o.Object.CollisionMapKey = kLedgeMap;
    world.Objects.push_back(o);
}
} // namespace fix
