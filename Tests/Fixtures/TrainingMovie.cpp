#include "TrainingMovie.h"

#include "CollisionWriter.h"
#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"

namespace fix
{
namespace
{
constexpr uint32_t kFloorGeometry = kTrainingMovieFloor + 1, kFloorTexture = kTrainingMovieFloor + 2,
                   kFloorMaterial = kTrainingMovieFloor + 3, kFloorMap = kTrainingMovieFloor + 4,
                   kFloorCob = kTrainingMovieFloor + 5;
constexpr uint32_t kHalfGrey = 4;
// The object flag that gives an object its message box when it loads.
constexpr uint32_t kIdMessageBox = 0x8000;

Bytes FloorBox(const std::array<float, 3>& half)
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

Bytes FloorCob(uint32_t materialTable, uint32_t material)
{
    const auto& h = kTrainingMovieFloorHalf;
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

void AddTrainingMovie(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material)
{
    const auto& h = kTrainingMovieFloorHalf;
    writer.AddFile(kFloorGeometry, FloorBox(h));
    Bytes pixels;
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(),
                      {kTrainingMovieFloorColour[2], kTrainingMovieFloorColour[1], kTrainingMovieFloorColour[0]});
    writer.AddFile(kFloorTexture, TgaTexture(4, 4, 24, pixels));
    writer.AddFile(kFloorMaterial, TexturedMaterial(kFloorTexture, 0xFFFFFFFFu, kHalfGrey));
    ByteWriter map;
    WriteColMapOneKey(map, kFloorCob);
    writer.AddFile(kFloorMap, map.TakeBuffer());
    writer.AddFile(kFloorCob, FloorCob(materialTable, material));
    const auto& c = kTrainingMovieFloorCentre;
    UniverseObject o = GeometryObject(kTrainingMovieFloor, c[0], kFloorGeometry, kFloorMaterial, c[1], c[2]);
    o.Object.BoxMin = {-h[0], -h[1], -h[2]};
    o.Object.BoxMax = {h[0], h[1], h[2]};
    o.Object.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
    o.Object.CollisionMapKey = kFloorMap;
    for (UniverseObject& other : world.Objects)
        if (other.Key == kTrainingMovieTrigger)
            other.Object.IdentityFlags |= kIdMessageBox;
    world.Objects.push_back(o);
}
} // namespace fix
