#include "TrainingWallYard.h"

#include "ListFileWriter.h"
#include "ModifierWriter.h"
#include "SampleGraphicsParts.h"
#include "TrainingBox.h"

#include <utility>

namespace fix
{
namespace
{
// The hero's ray-test object (attached to him) casts his probe rays
// through the collision maps its own box meets: a box 6 m about him in
// the broad phase (detection), with the overlap list of a scripted one.
constexpr uint32_t kHeroRayTestObject = 0x330057fd;
constexpr uint32_t kStatusDetection = 0x80;
constexpr uint32_t kStatusForceOverlaps = 0x00100000;
constexpr float kRayTestReach = 6.0f;

void LetRayTestSeeTheWalls(UniverseWorld& world)
{
    for (UniverseObject& o : world.Objects)
        if (o.Key == kHeroRayTestObject)
        {
            o.Object.StatusFlags |= kStatusDetection | kStatusForceOverlaps;
            o.Object.BoxMin = {-kRayTestReach, -kRayTestReach, -kRayTestReach};
            o.Object.BoxMax = {kRayTestReach, kRayTestReach, kRayTestReach};
        }
}
constexpr uint32_t kRopeModifier = 20;
constexpr uint32_t kModifierEveryFrame = 0x8000000;
constexpr uint32_t kRopeLineFlags = 0x40;
constexpr float kRopeHalfWidth = 0.04f;
// Zones that skip cobs of this flag pass through them: the hero's do, so a
// rope held by his hands never pushes his body off it.
constexpr uint8_t kCobPassedByTheHero = 0x10;

// A bar `half` across each way from its axis, hanging from its origin down
// its local -z to `length` (a rope segment's local z points down the rope:
// its origin is its lower end).
Bytes HangingBar(float half, float length)
{
    Geometry g;
    for (int i = 0; i < 8; i++)
    {
        const std::array<float, 3> p = {i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? 0.0f : -length};
        g.points.push_back(p);
        // A cube's corner normals, as the other boxes have: lit alike.
        g.normals.push_back({p[0] / half, p[1] / half, i & 4 ? 1.0f : -1.0f});
    }
    return BoxGraphic(std::move(g));
}

// The rope's segments lie along the rope with their z down it and their x
// the hook's, as the rope modifier turns them every frame.
Matrix DownTheRope(const std::array<float, 3>& at)
{
    Matrix m = Matrix::Translated(at[0], at[1], at[2]);
    m.AxisY = {0.0f, -1.0f, 0.0f};
    m.AxisZ = {0.0f, 0.0f, -1.0f};
    m.TypeFlags |= 0x04;
    return m;
}

// Segment i: its look, its thin collision box and a rope line from its
// lower end up to the one above; a child of the hook (the rope's initial
// father is how the rope built-ins reach the modifier) and a member of the
// hook's group (how the modifier reaches it).
UniverseObject RopeSegment(BigFileWriter& writer, uint32_t i, uint32_t materialTable, uint32_t material)
{
    const uint32_t key = kTrainingRopeSegment + 0x10 * i;
    const float below = kTrainingRopeSegmentLength * static_cast<float>(i + 1);
    const std::array<float, 3> at = {kTrainingRopeTop[0], kTrainingRopeTop[1], kTrainingRopeTop[2] - below};
    writer.AddFile(key + 1, HangingBar(kRopeHalfWidth, kTrainingRopeSegmentLength));
    writer.AddFile(key + 2, TrainingColourTexture(kTrainingRopeColour));
    writer.AddFile(key + 3, TexturedMaterial(key + 2, 0xFFFFFFFFu, 4));
    UniverseObject o = GeometryObject(key, at[0], key + 1, key + 3, at[1], at[2]);
    o.Object.ObjectMatrix = DownTheRope(at);
    o.Object.IdentityFlags |= kGaoIdHierarchy;
    o.Object.FatherKey = kTrainingRope;
    o.Object.LocalMatrix = DownTheRope({0.0f, 0.0f, -below});
    const float h = kRopeHalfWidth;
    const float l = kTrainingRopeSegmentLength;
    LineEvt line;
    line.Flags = kRopeLineFlags;
    line.End0 = {0.0f, 0.0f, 0.0f};
    line.End1 = {0.0f, 0.0f, -l};
    line.Direction = {0.0f, 1.0f, 0.0f};
    line.Length = h;
    // The collision box hangs like the bar (maximum corner first).
    ByteWriter map;
    WriteColMapOneKey(map, key + 5);
    writer.AddFile(key + 4, map.TakeBuffer());
    Cob bar;
    bar.MaterialTableKey = materialTable;
    bar.Kind = 1;
    bar.Flags = kCobPassedByTheHero;
    bar.MaterialId = material;
    bar.Shape = {h, h, 0.0f, -h, -h, -l};
    bar.LineEvts = {line};
    ByteWriter cob;
    WriteCob(cob, bar, DataForm::Direct);
    writer.AddFile(key + 5, cob.TakeBuffer());
    o.Object.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
    o.Object.CollisionMapKey = key + 4;
    o.Object.BoxMin = {-h, -h, -l};
    o.Object.BoxMax = {h, h, 0.0f};
    return o;
}

void AddRope(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material)
{
    const float hook = 0.15f;
    writer.AddFile(kTrainingRope + 1, TrainingBoxGeometry({hook, hook, hook}));
    writer.AddFile(kTrainingRope + 2, TrainingColourTexture(kTrainingRunWallColour));
    writer.AddFile(kTrainingRope + 3, TexturedMaterial(kTrainingRope + 2, 0xFFFFFFFFu, 4));
    UniverseObject owner = GeometryObject(kTrainingRope, kTrainingRopeTop[0], kTrainingRope + 1, kTrainingRope + 3,
                                          kTrainingRopeTop[1], kTrainingRopeTop[2]);
    owner.Object.BoxMin = {-hook, -hook, -hook};
    owner.Object.BoxMax = {hook, hook, hook};
    owner.Object.IdentityFlags |= kGaoIdExtended | kGaoIdGroupMember;
    owner.Object.Extended.GroupKey = kTrainingRopeGroup;
    RopeBlock rope;
    rope.SegmentLength = kTrainingRopeSegmentLength;
    std::vector<uint32_t> members;
    for (uint32_t i = 0; i < kTrainingRopeSegments; i++)
    {
        rope.Points.push_back({0, i});
        members.push_back(kTrainingRopeSegment + 0x10 * i);
    }
    owner.Object.Extended.ModifierList = ModifierRecords({{kRopeModifier, kModifierEveryFrame, RopeBlockBytes(rope)}});
    writer.AddFile(kTrainingRopeGroup, WriteGroup({kTrainingRopeGroup + 1, 0}));
    writer.AddFile(kTrainingRopeGroup + 1, WriteKeyList(members));
    world.Objects.push_back(owner);
    for (uint32_t i = 0; i < kTrainingRopeSegments; i++)
        world.Objects.push_back(RopeSegment(writer, i, materialTable, material));
}
} // namespace

void AddTrainingWallYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial,
                         uint32_t wallMaterial)
{
    const auto& f = kTrainingWallYardFloorHalf;
    UniverseObject floor =
        TrainingColouredBox(writer, kTrainingWallYardFloor, kTrainingWallYardFloorCentre, f, kTrainingWallYardFloorColour);
    TrainingMakeSolid(writer, floor, f, materialTable, floorMaterial);
    world.Objects.push_back(floor);

    // No line event along its top: a hang edge there would make the run
    // a climb.
    const auto& w = kTrainingRunWallHalf;
    UniverseObject wall = TrainingColouredBox(writer, kTrainingRunWall, kTrainingRunWallCentre, w, kTrainingRunWallColour);
    TrainingMakeSolid(writer, wall, w, materialTable, wallMaterial);
    // On the wall he runs half a metre off its face, pressed to it by his
    // probe: the wall's box reaches out past that, so that the broad phase
    // pairs it with his narrower one there.
    constexpr float reach = 0.6f;
    wall.Object.BoxMin = {-w[0] - reach, -w[1] - reach, -w[2]};
    wall.Object.BoxMax = {w[0] + reach, w[1] + reach, w[2]};
    world.Objects.push_back(wall);
    AddRope(writer, world, materialTable, wallMaterial);
    LetRayTestSeeTheWalls(world);
}
} // namespace fix
