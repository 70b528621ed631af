/*
 * Makes coloured, optionally solid boxes for the fixtures. TrainingColouredBox writes the look and
 * returns the object; TrainingMakeSolid then adds collision to that same object, so it must run
 * before the object is copied into a world. Files go under keys counted from the object's own: 1
 * to 3 for the look, 4 and 5 for collision, so those five must be left free.
 */
#include "TrainingBox.h"

#include "SampleGraphicsParts.h"
#include "TextureWriter.h"

#include <utility>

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
        // The box is centred on the origin, so a corner's position also serves as its outward
        // normal, though not of unit length.
        g.normals.push_back(p);
    }
    return BoxGraphic(std::move(g));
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
    // The x coordinate comes before the two file keys, with y and z after them.
    UniverseObject o = GeometryObject(key, centre[0], key + 1, key + 3, centre[1], centre[2]);
    o.Object.BoxMin = {-half[0], -half[1], -half[2]};
    o.Object.BoxMax = {half[0], half[1], half[2]};
    return o;
}

// The edge runs along y at the top of the +x face, relative to the box's centre. Half sizes {1.5,
// 2, 0.25} give a line from y -2 to 2, 4 long.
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

// The same for the -y face, running from +x to -x, so its length comes from the x half size.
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

// Pass the half sizes the look was made with, or the collision will not fit what is drawn. The
// material id refers to the table whose key is given, which the caller writes.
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
