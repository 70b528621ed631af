#include "TrainingDrop.h"

#include "CollisionWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"

#include <vector>

namespace fix
{
namespace
{
constexpr uint32_t kDropHalfGrey = 4;

struct DropBox
{
    uint32_t Key;
    std::array<float, 3> Centre, Half;
    TrainingColour Colour;
    uint32_t Material;
    bool Shore; // the water edge along the top of its +x face
};

Bytes DropGeometry(const std::array<float, 3>& half)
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

// A box cob (maximum corner first); the shore's edge points out of the
// water, so that a hero on the shore faces against it.
Bytes DropCob(const DropBox& box, uint32_t materialTable)
{
    const auto& h = box.Half;
    Cob cob;
    cob.MaterialTableKey = materialTable;
    cob.Kind = 1;
    cob.MaterialId = box.Material;
    cob.Shape = {h[0], h[1], h[2], -h[0], -h[1], -h[2]};
    if (box.Shore)
    {
        LineEvt edge;
        edge.Flags = kTrainingDropWaterEdgeFlags;
        edge.End0 = {h[0], -h[1], h[2]};
        edge.End1 = {h[0], h[1], h[2]};
        edge.Direction = {1.0f, 0.0f, 0.0f};
        edge.Length = 2.0f * h[1];
        cob.LineEvts = {edge};
    }
    ByteWriter w;
    WriteCob(w, cob, DataForm::Direct);
    return w.TakeBuffer();
}
} // namespace

void AddTrainingDrop(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial,
                     uint32_t waterMaterial)
{
    const DropBox boxes[] = {
        {kTrainingDropFloor, kTrainingDropFloorCentre, kTrainingDropFloorHalf, kTrainingDropFloorColour,
         floorMaterial, false},
        {kTrainingDropPool, kTrainingDropPoolCentre, kTrainingDropPoolHalf, kTrainingDropPoolColour, waterMaterial,
         true},
    };
    for (const DropBox& box : boxes)
    {
        const uint32_t geometry = box.Key + 1, texture = box.Key + 2, material = box.Key + 3, map = box.Key + 4,
                       cob = box.Key + 5;
        writer.AddFile(geometry, DropGeometry(box.Half));
        Bytes pixels;
        for (int i = 0; i < 16; i++)
            pixels.insert(pixels.end(), {box.Colour[2], box.Colour[1], box.Colour[0]});
        writer.AddFile(texture, TgaTexture(4, 4, 24, pixels));
        writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kDropHalfGrey));
        ByteWriter mapBytes;
        WriteColMapOneKey(mapBytes, cob);
        writer.AddFile(map, mapBytes.TakeBuffer());
        writer.AddFile(cob, DropCob(box, materialTable));
        UniverseObject o = GeometryObject(box.Key, box.Centre[0], geometry, material, box.Centre[1], box.Centre[2]);
        o.Object.BoxMin = {-box.Half[0], -box.Half[1], -box.Half[2]};
        o.Object.BoxMax = {box.Half[0], box.Half[1], box.Half[2]};
        o.Object.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
        o.Object.CollisionMapKey = map;
        world.Objects.push_back(o);
    }
}
} // namespace fix
