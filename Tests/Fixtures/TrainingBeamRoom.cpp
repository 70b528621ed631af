/*
 * Builds the light-beam room's looks and collision from one table, kBeamLooks. Each entry either
 * becomes a new world object or dresses objects the scripts have already put in the world, so
 * those must be added before AddTrainingBeamRoom runs. A running key passes from entry to entry,
 * and each file written takes the next one. The collision shapes all name one material table,
 * written last under a fixed key. TrainingBeamRoomFileCount works out the same number of files
 * without writing them, so the two must change together.
 */
#include "TrainingBeamRoom.h"

#include "CollisionWriter.h"
#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"

#include <cmath>

namespace fix
{
namespace
{
// File keys count up from here and must stay below kBeamMaterialTable, 0xF0 (240) keys on. With
// one source and one door in the world the looks take 32: floor 5, source 8, mirror 8, receiver 5,
// door 3, material object 3.
constexpr uint32_t kBeamFiles = 0x0E035100;
constexpr uint32_t kBeamMaterialTable = 0x0E0351F0;
constexpr uint32_t kBeamHalfGrey = 4;
// Collision materials of the room: its floor, plain faces and the mirror.
constexpr uint32_t kBeamFloorMaterial = 1, kBeamPlainMaterial = 2, kBeamMirrorMaterial = 3;
// Set on the mirror's record alone in the material table, which tells its faces from the plain
// ones.
constexpr uint32_t kBeamMirrorFaceFlag = 0x100000;

struct BeamLook
{
    uint32_t Key;
    std::array<float, 3> Min, Max; // of the box, from the object's origin
    TrainingColour Colour;
    uint32_t CollisionMaterial; // 0: no collision
    bool Scripted;              // a volume of the scripts, else an object of its own
    std::array<float, 3> At{};  // where an object of its own stands
    // A carrier: a lens on its top, sub-material 1 of its look, which the
    // puzzle shows while the carrier is lit.
    bool Lens = false;
};

// The order here decides which file keys a look gets, so a new entry shifts those of all entries
// after it. Scripted entries leave At empty, since their place comes from the object already in
// the world.
const BeamLook kBeamLooks[] = {
    {kTrainingBeamFloor,
     {-6.0f, -8.0f, -1.0f},
     {6.0f, 8.0f, 0.0f},
     kTrainingBeamFloorColour,
     kBeamFloorMaterial,
     false,
     {14.0f, -9.0f, kTrainingFloorZ}},
    // A nose toward its sight (local -y), so that its turn shows.
    {kTrainingBeamSource,
     {-0.25f, -0.6f, -0.25f},
     {0.25f, 0.25f, 0.25f},
     kTrainingBeamSourceColour,
     kBeamPlainMaterial,
     true,
     {},
     true},
    {kTrainingBeamMirror,
     {-0.3f, -0.3f, -0.6f},
     {0.3f, 0.3f, 0.6f},
     kTrainingBeamMirrorColour,
     kBeamMirrorMaterial,
     false,
     kTrainingBeamMirrorAt,
     true},
    {kTrainingBeamReceiver,
     {-0.4f, -0.4f, -1.0f},
     {0.4f, 0.4f, 1.0f},
     kTrainingBeamReceiverColour,
     kBeamPlainMaterial,
     false,
     kTrainingBeamReceiverAt},
    {kTrainingBeamDoor,
     {-0.06f, 0.0f, 0.0f},
     {0.06f, kTrainingBeamLeafWidth, kTrainingBeamLeafHeight},
     kTrainingBeamDoorColour,
     0,
     true},
    // Under the floor, out of sight: only its material is used.
    {kTrainingBeamMaterialObject,
     {-0.1f, -0.1f, -0.1f},
     {0.1f, 0.1f, 0.1f},
     kTrainingBeamColour,
     0,
     false,
     {14.0f, -9.0f, kTrainingFloorZ - 3.0f}},
};

// A box's eight corners and twelve triangles as element e of the geometry.
void AddBox(Geometry& g, size_t e, const std::array<float, 3>& min, const std::array<float, 3>& max)
{
    // Triangles index the whole geometry's points, so a second box must be offset by those already
    // there: the lens starts at point 8.
    const auto first = static_cast<uint16_t>(g.points.size());
    const std::array<float, 3> mid = {(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2};
    for (int corner = 0; corner < 8; corner++)
    {
        // Bit 0 of the corner number picks the x side, bit 1 y and bit 2 z. Corner 5 (binary 101)
        // is max x, min y, max z; the face table below relies on this numbering.
        const std::array<float, 3> p = {corner & 1 ? max[0] : min[0], corner & 2 ? max[1] : min[1],
                                        corner & 4 ? max[2] : min[2]};
        g.points.push_back(p);
        g.normals.push_back({p[0] - mid[0], p[1] - mid[1], p[2] - mid[2]});
    }
    if (g.elements.size() <= e)
        g.elements.resize(e + 1);
    // The element's number doubles as its sub-material, so element 1, the lens, draws with the
    // second entry of the multi-material made in Dress.
    g.elements[e].subMaterial = static_cast<int32_t>(e);
    const uint16_t faces[12][3] = {{0, 1, 4}, {4, 1, 5}, {1, 3, 5}, {5, 3, 7}, {3, 2, 7}, {7, 2, 6},
                                   {2, 0, 6}, {6, 0, 4}, {4, 5, 6}, {6, 5, 7}, {0, 2, 1}, {1, 2, 3}};
    for (const auto& f : faces)
        g.elements[e].triangles.push_back(
            {{uint16_t(first + f[0]), uint16_t(first + f[1]), uint16_t(first + f[2])}, {0, 1, 2}, 0});
}

Bytes BeamBox(const BeamLook& look)
{
    Geometry g;
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    AddBox(g, 0, look.Min, look.Max);
    // The lens covers 0.6 of the box's x and y extents and rises 0.08 from its top. On the source
    // that is z 0.25 to 0.33, below the beam's start at 0.4.
    if (look.Lens)
        AddBox(g, 1, {look.Min[0] * 0.6f, look.Min[1] * 0.6f, look.Max[2]},
               {look.Max[0] * 0.6f, look.Max[1] * 0.6f, look.Max[2] + 0.08f});
    return GraphicObject(1, kSampleGeometryVersion, GeometryData(g, kSampleGeometryVersion));
}

Bytes BeamTexture(const TrainingColour& rgb)
{
    Bytes pixels;
    // Sixteen pixels fill the 4 by 4 image; 24-bit TGA stores blue first, hence the reversed
    // order.
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0]});
    return TgaTexture(4, 4, 24, pixels);
}

Bytes BeamCob(const BeamLook& look)
{
    Cob cob;
    cob.MaterialTableKey = kBeamMaterialTable;
    cob.Kind = 1;
    cob.MaterialId = look.CollisionMaterial;
    // The maximum corner comes before the minimum one. The lens is left out, so it has no
    // collision.
    cob.Shape = {look.Max[0], look.Max[1], look.Max[2], look.Min[0], look.Min[1], look.Min[2]};
    ByteWriter w;
    WriteCob(w, cob, DataForm::Direct);
    return w.TakeBuffer();
}

// Mirrors the branches of Dress: geometry, texture and material, then three more for a lens and
// two for collision. A carrier with both, such as the mirror, gives 8.
size_t BeamLookFiles(const BeamLook& look)
{
    return 3 + (look.Lens ? 3 : 0) + (look.CollisionMaterial ? 2 : 0);
}

// The look's files from `next` on, given to the object.
void Dress(BigFileWriter& writer, GaoFile& object, const BeamLook& look, uint32_t& next)
{
    // Keys are taken in this order, and next is the caller's counter, so the following look
    // carries on where this one stops.
    const uint32_t geometry = next++, texture = next++, material = next++;
    writer.AddFile(geometry, BeamBox(look));
    writer.AddFile(texture, BeamTexture(look.Colour));
    writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kBeamHalfGrey));
    object.IdentityFlags |= kGaoIdVisual;
    object.Visual.GraphicObjectKey = geometry;
    object.Visual.MaterialKey = material;
    if (look.Lens)
    {
        const uint32_t lensTexture = next++, lensMaterial = next++, both = next++;
        writer.AddFile(lensTexture, BeamTexture(kTrainingBeamLensColour));
        writer.AddFile(lensMaterial, TexturedMaterial(lensTexture, 0xFFFFFFFFu, kBeamHalfGrey));
        // The order must match the elements' sub-materials: 0 the body, 1 the lens.
        writer.AddFile(both, GraphicObject(4, 0, MultiMaterialData({material, lensMaterial})));
        object.Visual.MaterialKey = both;
    }
    object.Visual.DrawMask = kSampleDrawMask;
    object.BoxMin = {look.Min[0], look.Min[1], look.Min[2]};
    object.BoxMax = {look.Max[0], look.Max[1], look.Max[2]};
    // Material 0 means no collision, so the door and the beams' material object end here and use
    // no keys for a map or shape.
    if (!look.CollisionMaterial)
        return;
    const uint32_t map = next++, cob = next++;
    ByteWriter mw;
    WriteColMapOneKey(mw, cob);
    writer.AddFile(map, mw.TakeBuffer());
    writer.AddFile(cob, BeamCob(look));
    object.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
    object.CollisionMapKey = map;
}
} // namespace

void AddTrainingBeamRoom(BigFileWriter& writer, UniverseWorld& world)
{
    uint32_t next = kBeamFiles;
    for (const BeamLook& look : kBeamLooks)
    {
        if (!look.Scripted)
        {
            UniverseObject o{look.Key, {}};
            o.Object.IdentityFlags = kGaoIdBaseBlocks;
            o.Object.ObjectMatrix = Matrix::Translated(look.At[0], look.At[1], look.At[2]);
            Dress(writer, o.Object, look, next);
            world.Objects.push_back(o);
            continue;
        }
        // The search does not stop at a match: two objects with one key would each get their own
        // files. Without a match nothing is written and next stays put.
        for (UniverseObject& o : world.Objects)
        {
            if (o.Key != look.Key)
                continue;
            Dress(writer, o.Object, look, next);
            if (o.Key == kTrainingBeamSource)
            {
                // Turned about z from its final aim.
                const float c = std::cos(kTrainingBeamSourceStart), s = std::sin(kTrainingBeamSourceStart);
                // At a start of pi the cosine is -1 and the sine about 0, so the local -y nose
                // points along world +y. Only the axes are replaced; the position stays as the
                // script's object had it.
                o.Object.ObjectMatrix.AxisX = {c, s, 0.0f};
                o.Object.ObjectMatrix.AxisY = {-s, c, 0.0f};
                o.Object.ObjectMatrix.TypeFlags |= 0x04;
            }
        }
    }
    ByteWriter table;
    WriteGameMaterialTable(table,
                           {{kBeamFloorMaterial}, {kBeamPlainMaterial}, {kBeamMirrorMaterial, kBeamMirrorFaceFlag}});
    writer.AddFile(kBeamMaterialTable, table.TakeBuffer());
}

size_t TrainingBeamRoomFileCount(const std::vector<TrainingScript>& scripts)
{
    size_t n = 1; // the material table
    for (const BeamLook& look : kBeamLooks)
    {
        if (!look.Scripted)
        {
            n += BeamLookFiles(look);
            continue;
        }
        // Scripts without a volume are not counted. The total holds as long as the world has one
        // object for each script counted here.
        for (const TrainingScript& s : scripts)
            if (s.ObjectKey == look.Key && s.Volume)
                n += BeamLookFiles(look);
    }
    return n;
}
} // namespace fix
