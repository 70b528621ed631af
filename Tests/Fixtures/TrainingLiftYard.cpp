#include "TrainingLiftYard.h"

#include "CollisionWriter.h"
#include "EventTrackWriter.h"
#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"
#include "TrainingBox.h"

#include <cmath>
#include <vector>

namespace fix
{
namespace
{
constexpr uint32_t kLiftYardHalfGrey = 4;
// Flags of a handle line grabbed at its middle.
constexpr uint32_t kLiftYardHandleLine = 0x100;
// The first extended flag word: a carrier the hero rides as its child.
constexpr uint16_t kLiftYardCarrier = 0x0001;
// The set-up's element of event tracks, and the set-up's own data flag.
constexpr uint16_t kLiftYardEventElement = 0x8000;
constexpr uint16_t kLiftYardSetupData = 0x1000;
constexpr uint32_t kLiftYardHidden = 0x00200000 | 0x20000000;
constexpr uint32_t kLiftYardOff = 0x00400000 | 0x40000000;
// The plate's detection zone and the event track's translation key.
constexpr uint32_t kLiftYardPlateZone = 2;
constexpr uint8_t kLiftYardZoneDetects = 0x04;
constexpr uint16_t kLiftYardStopAtEnd = 0x0004;
constexpr uint16_t kLiftYardTranslationKey = 0x0080;

using Corner = std::array<float, 3>;
struct Block
{
    Corner Lo, Hi;
};

// One geometry of several boxes, each between its corners.
Bytes LiftYardBlocks(const std::vector<Block>& blocks)
{
    Geometry g;
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g.elements.resize(1);
    const uint16_t faces[12][3] = {{0, 1, 4}, {4, 1, 5}, {1, 3, 5}, {5, 3, 7}, {3, 2, 7}, {7, 2, 6},
                                   {2, 0, 6}, {6, 0, 4}, {4, 5, 6}, {6, 5, 7}, {0, 2, 1}, {1, 2, 3}};
    for (const Block& b : blocks)
    {
        const auto first = static_cast<uint16_t>(g.points.size());
        const Corner mid = {(b.Lo[0] + b.Hi[0]) / 2, (b.Lo[1] + b.Hi[1]) / 2, (b.Lo[2] + b.Hi[2]) / 2};
        for (int i = 0; i < 8; i++)
        {
            const Corner p = {i & 1 ? b.Hi[0] : b.Lo[0], i & 2 ? b.Hi[1] : b.Lo[1], i & 4 ? b.Hi[2] : b.Lo[2]};
            g.points.push_back(p);
            g.normals.push_back({p[0] - mid[0], p[1] - mid[1], p[2] - mid[2]});
        }
        for (const auto& f : faces)
            g.elements[0].triangles.push_back(
                {{static_cast<uint16_t>(first + f[0]), static_cast<uint16_t>(first + f[1]),
                  static_cast<uint16_t>(first + f[2])},
                 {0, 1, 2},
                 0});
    }
    return GraphicObject(1, kSampleGeometryVersion, GeometryData(g, kSampleGeometryVersion));
}

// The blocks' look at key..key + 2.
void AddLook(BigFileWriter& writer, uint32_t key, const std::vector<Block>& blocks, const TrainingColour& rgb)
{
    writer.AddFile(key, LiftYardBlocks(blocks));
    writer.AddFile(key + 1, TrainingColourTexture(rgb));
    writer.AddFile(key + 2, TexturedMaterial(key + 1, 0xFFFFFFFFu, kLiftYardHalfGrey));
}

void Show(GaoFile& object, uint32_t look, const Corner& lo, const Corner& hi)
{
    object.IdentityFlags |= kGaoIdVisual;
    object.Visual.GraphicObjectKey = look;
    object.Visual.MaterialKey = look + 2;
    object.Visual.DrawMask = kSampleDrawMask;
    object.BoxMin = {lo[0], lo[1], lo[2]};
    object.BoxMax = {hi[0], hi[1], hi[2]};
}

// A solid box at the centre: look at key + 1..3, collision at key + 4, 5.
UniverseObject SolidBox(BigFileWriter& writer, uint32_t key, const Corner& centre, const Corner& half,
                        const TrainingColour& rgb, uint32_t materialTable, uint32_t material)
{
    UniverseObject o = TrainingColouredBox(writer, key, centre, half, rgb);
    TrainingMakeSolid(writer, o, half, materialTable, material);
    return o;
}

// The half width of the shaft round the lift.
constexpr float kLiftYardShaftHalf = 1.6f;

// A hollow square shaft segment one gap high around the lift, open at both
// ends, from its origin up.
std::vector<Block> SegmentBlocks()
{
    const float r = kLiftYardShaftHalf, t = 0.15f, h = kTrainingLiftSegmentGap;
    return {{{-r, -r, 0.0f}, {-r + t, r, h}},
            {{r - t, -r, 0.0f}, {r, r, h}},
            {{-r, -r, 0.0f}, {r, -r + t, h}},
            {{-r, r - t, 0.0f}, {r, r, h}}};
}

// Four posts around the lift's foot.
std::vector<Block> FrameBlocks()
{
    std::vector<Block> posts;
    for (float x : {-1.3f, 1.1f})
        for (float y : {-1.3f, 1.1f})
            posts.push_back({{x, y, 0.0f}, {x + 0.2f, y + 0.2f, 2.5f}});
    return posts;
}

void AddPlateZone(BigFileWriter& writer, GaoFile& plate, uint32_t key)
{
    // A box (maximum corner first) that the plate's init places and sizes;
    // from the plate's origin up it holds the hero's middle standing on
    // the lift.
    const Zone zone{kLiftYardZoneDetects, 1, 0, 0, "lift plate", {0.75f, 0.75f, 0.3f, -0.75f, -0.75f, 0.0f}};
    ZoneSet d;
    d.IdTable.fill(0xFF);
    d.IdTable[kLiftYardPlateZone] = 0;
    d.Zones = {zone};
    ByteWriter dw;
    WriteZoneSet(dw, d, DataForm::Direct);
    writer.AddFile(key + 2, dw.TakeBuffer());
    DetectionZoneSet set;
    set.DescriptorKey = key + 2;
    set.NbZones = 1;
    set.Slots = {0};
    set.OwnZones = {zone};
    set.OwnMask = 1;
    ByteWriter sw;
    WriteDetectionZoneSet(sw, set, DataForm::Direct);
    writer.AddFile(key + 1, sw.TakeBuffer());
    plate.IdentityFlags |= kGaoIdZoneSetB;
    plate.ZoneSetKey = key + 1;
}

// The lever's arm and its handle line, as the box yard's lever but longer:
// the arm along its sight (-y), the line across its east face.
void FurnishLever(BigFileWriter& writer, GaoFile& lever, uint32_t materialTable, uint32_t material)
{
    const float armY = kTrainingLiftLeverLine[1], armZ = 1.0f;
    const Corner lo = {-0.05f, -armY, armZ - 0.1f}, hi = {0.05f, 0.0f, armZ + 0.1f};
    const uint32_t key = kTrainingLiftLever;
    AddLook(writer, key + 1, {{lo, hi}}, kTrainingLiftLeverColour);
    lever.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
    Show(lever, key + 1, lo, hi);
    LineEvt grip;
    grip.Flags = kLiftYardHandleLine;
    grip.End0 = {0.05f, -kTrainingLiftLeverLine[1], armZ};
    grip.End1 = {0.05f, -kTrainingLiftLeverLine[0], armZ};
    grip.Direction = {1.0f, 0.0f, 0.0f};
    grip.Length = kTrainingLiftLeverLine[1] - kTrainingLiftLeverLine[0];
    ByteWriter m;
    WriteColMapOneKey(m, key + 5);
    writer.AddFile(key + 4, m.TakeBuffer());
    Cob shape;
    shape.MaterialTableKey = materialTable;
    shape.Kind = 1;
    shape.MaterialId = material;
    shape.Shape = {hi[0], hi[1], hi[2], lo[0], lo[1], lo[2]};
    shape.LineEvts = {grip};
    ByteWriter c;
    WriteCob(c, shape, DataForm::Direct);
    writer.AddFile(key + 5, c.TakeBuffer());
    lever.CollisionMapKey = key + 4;
}

// The set-piece's length: one still key at the waypoint, stopping at its
// end.
Bytes FountainTrack()
{
    EventTrackFile track;
    track.Flags = kLiftYardStopAtEnd;
    track.KeySize = 1024;
    const auto frames = static_cast<uint16_t>(kTrainingLiftFountainSeconds * 60.0f);
    const auto& at = kTrainingLiftFountainAt;
    track.Events.push_back({frames, kLiftYardTranslationKey, true, KeyPoints({{at[0], at[1], at[2]}})});
    return WriteEventList({false, 0, {track}});
}
} // namespace

void AddTrainingLiftYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial)
{
    // x 8..20, y 13..25 but for the pit x 15..17, y 19..21.
    const float z = kTrainingFloorZ - 0.5f;
    const Corner floors[4][2] = {{{11.5f, 19.0f, z}, {3.5f, 6.0f, 0.5f}},
                                 {{18.5f, 19.0f, z}, {1.5f, 6.0f, 0.5f}},
                                 {{16.0f, 16.0f, z}, {1.0f, 3.0f, 0.5f}},
                                 {{16.0f, 23.0f, z}, {1.0f, 2.0f, 0.5f}}};
    for (int i = 0; i < 4; i++)
        world.Objects.push_back(SolidBox(writer, kTrainingLiftYardFloors[i], floors[i][0], floors[i][1],
                                         kTrainingLiftYardFloorColour, materialTable, floorMaterial));

    const auto& at = kTrainingLiftAt;
    UniverseObject platform =
        SolidBox(writer, kTrainingLiftPlatform, at, kTrainingLiftHalf, kTrainingLiftPlatformColour, materialTable,
                 floorMaterial);
    platform.Object.IdentityFlags |= kGaoIdExtended;
    platform.Object.Extended.FlagWordA |= kLiftYardCarrier;
    // A box keeps the world's axes however its object turns, and the
    // collision's sorting goes by it: the lift's half turn swings the
    // corners out past the unturned square, where a rider lost the ground
    // and sank through the rising platform. This box holds it at any turn.
    const float turned = std::hypot(kTrainingLiftHalf[0], kTrainingLiftHalf[1]);
    platform.Object.BoxMin = {-turned, -turned, -kTrainingLiftHalf[2]};
    platform.Object.BoxMax = {turned, turned, kTrainingLiftHalf[2]};
    world.Objects.push_back(platform);

    // Segment 0 is where the wrap is: the ride's first stage ends inside it;
    // the others stand stacked on it.
    AddLook(writer, kTrainingLiftSegmentLook, SegmentBlocks(), kTrainingLiftSegmentColour);
    for (int i = 0; i < 3; i++)
    {
        UniverseObject s{kTrainingLiftSegments[i], {}};
        s.Object.IdentityFlags = kGaoIdBaseBlocks;
        const float base = kTrainingLiftSegmentBase + kTrainingLiftSegmentGap * static_cast<float>(i);
        s.Object.ObjectMatrix = Matrix::Translated(at[0], at[1], at[2] + base);
        const float r = kLiftYardShaftHalf;
        Show(s.Object, kTrainingLiftSegmentLook, {-r, -r, 0.0f}, {r, r, kTrainingLiftSegmentGap});
        world.Objects.push_back(s);
    }

    // The landing: a slab beside the lift's final height, between it and
    // the ledge.
    const float top = kTrainingLiftTop + kTrainingLiftFinalRise;
    world.Objects.push_back(SolidBox(writer, kTrainingLiftReplacement, {at[0], at[1] + 1.75f, top - 0.05f},
                                     {1.0f, 0.75f, 0.05f}, kTrainingLiftLedgeColour, materialTable, floorMaterial));
    world.Objects.push_back(SolidBox(writer, kTrainingLiftLedge, {at[0], at[1] + 3.75f, top - 0.5f},
                                     {3.0f, 1.25f, 0.5f}, kTrainingLiftLedgeColour, materialTable, floorMaterial));

    UniverseObject frame{kTrainingLiftShaftSet, {}};
    frame.Object.IdentityFlags = kGaoIdBaseBlocks;
    frame.Object.ObjectMatrix = Matrix::Translated(at[0], at[1], kTrainingFloorZ);
    AddLook(writer, kTrainingLiftShaftSet + 1, FrameBlocks(), kTrainingLiftFrameColour);
    Show(frame.Object, kTrainingLiftShaftSet + 1, {-1.3f, -1.3f, 0.0f}, {1.3f, 1.3f, 2.5f});
    world.Objects.push_back(frame);

    UniverseObject waypoint{kTrainingLiftFountainWaypoint, {}};
    waypoint.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdExtended | kGaoIdEventTracks;
    const auto& f = kTrainingLiftFountainAt;
    waypoint.Object.ObjectMatrix = Matrix::Translated(f[0], f[1], f[2]);
    waypoint.Object.Extended.FlagWordA |= kLiftYardEventElement;
    writer.AddFile(kTrainingLiftFountainWaypoint + 1, FountainTrack());
    waypoint.Object.Extended.EventTrackKey = kTrainingLiftFountainWaypoint + 1;
    world.Objects.push_back(waypoint);

    const float u = kTrainingLiftUsePointHalf, d = 0.12f;
    AddLook(writer, kTrainingLiftUsePoint + 1, {{{-u, -u, -u}, {u, u, u}}}, kTrainingLiftUsePointColour);
    AddLook(writer, kTrainingLiftDebris + 1, {{{-d, -d, -d}, {d, d, d}}}, kTrainingLiftDebrisColour);
    for (UniverseObject& o : world.Objects)
        if (o.Key == kTrainingLiftPlate)
            AddPlateZone(writer, o.Object, o.Key);
        else if (o.Key == kTrainingLiftUsePoint)
            Show(o.Object, o.Key + 1, {-u, -u, -u}, {u, u, u});
        else if (o.Key == kTrainingLiftLever)
            FurnishLever(writer, o.Object, materialTable, floorMaterial);
        else if (o.Key == kTrainingLiftFountainSetup)
        {
            o.Object.IdentityFlags |= kGaoIdExtended;
            o.Object.Extended.FlagWordA |= kLiftYardSetupData;
        }
        else if (o.Key == kTrainingLiftFountain)
            // Only its copies throw: the source waits off.
            o.Object.StatusFlags |= kLiftYardOff;

    // The fountain's pieces are copies of this: hidden and off itself, they
    // are not.
    UniverseObject debris{kTrainingLiftDebris, {}};
    debris.Object.IdentityFlags = kGaoIdBaseBlocks;
    debris.Object.ObjectMatrix = Matrix::Translated(f[0], f[1], f[2]);
    debris.Object.StatusFlags = kLiftYardHidden | kLiftYardOff;
    Show(debris.Object, kTrainingLiftDebris + 1, {-d, -d, -d}, {d, d, d});
    world.Objects.push_back(debris);
}
} // namespace fix
