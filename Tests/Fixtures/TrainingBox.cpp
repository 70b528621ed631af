#include "TrainingBox.h"

#include "SampleGraphicsParts.h"
#include "TextureWriter.h"

namespace fix
{
namespace
{
constexpr uint32_t kHalfGrey = 4;
} // namespace

Bytes TrainingBoxGeometry(const std::array<float, 3>& half)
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

Bytes TrainingColourTexture(const TrainingColour& rgb)
{
    Bytes pixels;
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0]});
    return TgaTexture(4, 4, 24, pixels);
}

UniverseObject TrainingColouredBox(BigFileWriter& writer, uint32_t key, const std::array<float, 3>& centre,
                                   const std::array<float, 3>& half, const TrainingColour& rgb)
{
    writer.AddFile(key + 1, TrainingBoxGeometry(half));
    writer.AddFile(key + 2, TrainingColourTexture(rgb));
    writer.AddFile(key + 3, TexturedMaterial(key + 2, 0xFFFFFFFFu, kHalfGrey));
    UniverseObject o = GeometryObject(key, centre[0], key + 1, key + 3, centre[1], centre[2]);
    o.Object.BoxMin = {-half[0], -half[1], -half[2]};
    o.Object.BoxMax = {half[0], half[1], half[2]};
    return o;
}

LineEvt TrainingTopEdgeX(const std::array<float, 3>& half, uint32_t flags)
{
    LineEvt edge;
    edge.Flags = flags;
    edge.End0 = {half[0], -half[1], half[2]};
    edge.End1 = {half[0], half[1], half[2]};
    edge.Direction = {1.0f, 0.0f, 0.0f};
    edge.Length = 2.0f * half[1];
    return edge;
}

LineEvt TrainingTopEdgeMinusY(const std::array<float, 3>& half, uint32_t flags)
{
    LineEvt edge;
    edge.Flags = flags;
    edge.End0 = {half[0], -half[1], half[2]};
    edge.End1 = {-half[0], -half[1], half[2]};
    edge.Direction = {0.0f, -1.0f, 0.0f};
    edge.Length = 2.0f * half[0];
    return edge;
}

void TrainingMakeSolid(BigFileWriter& writer, UniverseObject& box, const std::array<float, 3>& half,
                       uint32_t materialTable, uint32_t material, const std::vector<LineEvt>& edges)
{
    const uint32_t map = box.Key + 4, cob = box.Key + 5;
    ByteWriter m;
    WriteColMapOneKey(m, cob);
    writer.AddFile(map, m.TakeBuffer());
    Cob shape;
    shape.MaterialTableKey = materialTable;
    shape.Kind = 1;
    shape.MaterialId = material;
    shape.Shape = {half[0], half[1], half[2], -half[0], -half[1], -half[2]};
    shape.LineEvts = edges;
    ByteWriter c;
    WriteCob(c, shape, DataForm::Direct);
    writer.AddFile(cob, c.TakeBuffer());
    box.Object.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
    box.Object.CollisionMapKey = map;
}
} // namespace fix
