/*
 * Adds the yard's floors, pool and hurt patch to the world as coloured boxes, then furnishes the
 * box and the lever the world already holds. The floors and the pool are also made solid here, the
 * patch is not. The box and the lever are found by key and changed in place, so both must be in
 * the world before the call: one that is absent is passed over and its five files are not written.
 */
#include "TrainingBoxYard.h"

#include "CollisionWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TrainingBox.h"

#include <utility>

namespace fix
{
namespace
{
// Flags of a handle line grabbed at its middle.
constexpr uint32_t kBoxYardHandleLine = 0x100;
constexpr uint32_t kBoxYardHalfGrey = 4;

// A box's geometry between the corners.
using BoxYardCorner = std::array<float, 3>;

Bytes BoxYardBlock(const BoxYardCorner& lo, const BoxYardCorner& hi)
{
    Geometry g;
    for (int i = 0; i < 8; i++)
    {
        // Each bit of i picks the side on one axis, bit 0 for x, bit 1 for y and bit 2 for z: i =
        // 5 gives high x, low y and high z.
        const BoxYardCorner p = {i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]};
        g.points.push_back(p);
        g.normals.push_back(p);
    }
    return BoxGraphic(std::move(g));
}

// Gives the scripted object the block between the corners (in its own
// frame) as its look and its collision box, with the handle line.
void FurnishBoxYardObject(BigFileWriter& writer, GaoFile& object, uint32_t key, const BoxYardCorner& lo, const BoxYardCorner& hi,
             const TrainingColour& rgb, const LineEvt& handle, uint32_t materialTable, uint32_t material)
{
    // The files take the five keys after the object's own, so objects furnished this way need keys
    // at least six apart.
    writer.AddFile(key + 1, BoxYardBlock(lo, hi));
    writer.AddFile(key + 2, TrainingColourTexture(rgb));
    writer.AddFile(key + 3, TexturedMaterial(key + 2, 0xFFFFFFFFu, kBoxYardHalfGrey));
    // Or-ed in, so that the flags the scripted object already carries stay set.
    object.IdentityFlags |= kGaoIdVisual | kGaoIdExtended | kGaoIdCollisionMap;
    object.Visual.GraphicObjectKey = key + 1;
    object.Visual.MaterialKey = key + 3;
    object.Visual.DrawMask = kSampleDrawMask;
    object.BoxMin = {lo[0], lo[1], lo[2]};
    object.BoxMax = {hi[0], hi[1], hi[2]};
    ByteWriter m;
    // The object names the map at key + 4, and the map names the cob at key + 5.
    WriteColMapOneKey(m, key + 5);
    writer.AddFile(key + 4, m.TakeBuffer());
    Cob shape;
    shape.MaterialTableKey = materialTable;
    shape.Kind = 1;
    shape.MaterialId = material;
    // The maximum corner comes first, the reverse of this function's own argument order.
    shape.Shape = {hi[0], hi[1], hi[2], lo[0], lo[1], lo[2]};
    shape.LineEvts = {handle};
    ByteWriter c;
    WriteCob(c, shape, DataForm::Direct);
    writer.AddFile(key + 5, c.TakeBuffer());
    object.CollisionMapKey = key + 4;
}
} // namespace

void AddTrainingBoxYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial)
{
    const auto& h = kTrainingBoxYardFloorHalf;
    UniverseObject floor =
        TrainingColouredBox(writer, kTrainingBoxYardFloor, kTrainingBoxYardFloorCentre, h, kTrainingBoxYardFloorColour);
    TrainingMakeSolid(writer, floor, h, materialTable, floorMaterial);
    world.Objects.push_back(floor);
    const auto& sh = kTrainingBoxYardSouthFloorHalf;
    UniverseObject south = TrainingColouredBox(writer, kTrainingBoxYardSouthFloor, kTrainingBoxYardSouthFloorCentre, sh,
                                               kTrainingBoxYardFloorColour);
    TrainingMakeSolid(writer, south, sh, materialTable, floorMaterial);
    world.Objects.push_back(south);
    const auto& ph = kTrainingYardPoolHalf;
    UniverseObject pool = TrainingColouredBox(writer, kTrainingYardPool, kTrainingYardPoolCentre, ph, kTrainingYardPoolColour);
    TrainingMakeSolid(writer, pool, ph, materialTable, kTrainingYardWaterMaterial);
    world.Objects.push_back(pool);
    // The hurt zone's patch lies on the floor over its footprint.
    const auto& hz = kTrainingYardHurtZoneCentre;
    // The centre's height above the floor and the half height are both 0.01, so the patch reaches
    // from the floor's level to 0.02 above it.
    world.Objects.push_back(TrainingColouredBox(writer, kTrainingYardHurtPatch, {hz[0], hz[1], kTrainingFloorZ + 0.01f},
                                                {kTrainingYardHurtZoneHalf[0], kTrainingYardHurtZoneHalf[1], 0.01f},
                                                kTrainingYardHurtColour));

    const auto& b = kTrainingYardBoxHalf;
    // The lever's arm: 1.6 long from the pivot along -y, the grip 0.8-1.6 out.
    const float armY = kTrainingYardLeverGrip + 0.4f, armZ = kTrainingYardLeverArmHeight;
    LineEvt grip;
    grip.Flags = kBoxYardHandleLine;
    // With the grip at 1.2 the line runs from y = -1.6 to -0.8, on the arm's +x face and halfway
    // up it; Length below is the distance between these ends and changes with the 0.4.
    grip.End0 = {0.05f, -kTrainingYardLeverGrip - 0.4f, armZ};
    grip.End1 = {0.05f, -kTrainingYardLeverGrip + 0.4f, armZ};
    grip.Direction = {1.0f, 0.0f, 0.0f};
    grip.Length = 0.8f;
    // Comes after the last push_back, which could move the objects and leave a reference to one
    // dangling.
    for (UniverseObject& o : world.Objects)
        if (o.Key == kTrainingYardBox)
            FurnishBoxYardObject(writer, o.Object, o.Key, {-b[0], -b[1], -b[2]}, {b[0], b[1], b[2]}, kTrainingYardBoxColour,
                    TrainingTopEdgeX(b, kBoxYardHandleLine), materialTable, floorMaterial);
        else if (o.Key == kTrainingYardLever)
            FurnishBoxYardObject(writer, o.Object, o.Key, {-0.05f, -armY, armZ - 0.1f}, {0.05f, 0.0f, armZ + 0.1f},
                    kTrainingYardLeverColour, grip, materialTable, floorMaterial);
}
} // namespace fix
