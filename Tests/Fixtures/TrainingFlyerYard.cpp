/*
 * Lays the flyer yard's solid floor, strings three spots into a closed flight network, and
 * furnishes the flyer template and the corpse it leaves. Both bodies are described by FlyerLook
 * with the same look and kit keys and differ in their skeleton key; only the template is handed
 * the body geometry and a zone. Both must be in the world's object list before the call: they are
 * found there by key, and one that is missing is passed over silently.
 */
#include "TrainingFlyerYard.h"

#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "ListFileWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"
#include "TrainingBox.h"
#include "TrainingCreatureLook.h"
#include "TrainingSwordHits.h"

#include <vector>

namespace fix
{
namespace
{
constexpr uint32_t kFlyerNetworkList = kTrainingFlyerNetwork + 1;
// The first of three consecutive keys, one table for each spot: 0x0E06801A to 0x0E06801C.
constexpr uint32_t kFlyerLinkTables = kTrainingFlyerNetwork + 2;
constexpr uint32_t kFlyerLook = 0x0E068030;
constexpr uint32_t kFlyerKit = 0x0E068040;
constexpr uint32_t kFlyerZoneFiles = 0x0E068048;
// Each body's skeleton: the group, its table at +1, its bone ids at +2, its
// bones from +0x10.
constexpr uint32_t kFlyerSkeleton = 0x0E068200;
constexpr uint32_t kCorpseSkeleton = 0x0E068220;
// Bone 3 is the one its dissolve and wounds work on.
constexpr uint32_t kFlyerBones = 4;

using Corner = std::array<float, 3>;

// The body along y and the wings across it, one geometry.
Bytes FlyerBodyGeometry()
{
    const float l = kTrainingFlyerHalfLength, s = kTrainingFlyerHalfSpan, h = kTrainingFlyerHeight;
    const Corner blocks[2][2] = {{{-0.15f, -l, 0.0f}, {0.15f, l, h}}, {{-s, -0.15f, h * 0.5f}, {s, 0.15f, h * 0.7f}}};
    Geometry g;
    g.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g.elements.resize(1);
    // Two triangles a side, over corners numbered by bits: 1 for the high x, 2 for the high y, 4
    // for the high z. All wind counter-clockwise seen from outside, so a changed corner order
    // would turn a face inwards.
    const uint16_t faces[12][3] = {{0, 1, 4}, {4, 1, 5}, {1, 3, 5}, {5, 3, 7}, {3, 2, 7}, {7, 2, 6},
                                   {2, 0, 6}, {6, 0, 4}, {4, 5, 6}, {6, 5, 7}, {0, 2, 1}, {1, 2, 3}};
    for (const auto& b : blocks)
    {
        // Read before this block's corners go in: 0 for the body, 8 for the wings, which shifts
        // the shared face table to the right points.
        const auto first = static_cast<uint16_t>(g.points.size());
        const Corner mid = {(b[0][0] + b[1][0]) / 2, (b[0][1] + b[1][1]) / 2, (b[0][2] + b[1][2]) / 2};
        for (int i = 0; i < 8; i++)
        {
            const Corner p = {i & 1 ? b[1][0] : b[0][0], i & 2 ? b[1][1] : b[0][1], i & 4 ? b[1][2] : b[0][2]};
            g.points.push_back(p);
            // Each corner has one normal, pointing away from the block's middle and shared by the
            // sides that meet there.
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

// Besides returning the look, this sets the box of the body passed in, so it has to be called once
// for each object, not once for both.
CreatureLook FlyerLook(GaoFile& body, uint32_t skeleton)
{
    const float l = kTrainingFlyerHalfLength, s = kTrainingFlyerHalfSpan, h = kTrainingFlyerHeight;
    body.BoxMin = {-s, -l, 0.0f};
    body.BoxMax = {s, l, h};
    CreatureLook look;
    look.Look = kFlyerLook;
    look.Kit = kFlyerKit;
    look.Skeleton = skeleton;
    look.Bones = kFlyerBones;
    look.ActionFrames = kTrainingFlyerActionFrames;
    look.LastAction = kTrainingFlyerLastAction;
    look.Colour = kTrainingFlyerColour;
    return look;
}

void FurnishFlyerTemplate(BigFileWriter& writer, UniverseFiles& universe, GaoFile& flyer)
{
    const float s = kTrainingFlyerHalfSpan, h = kTrainingFlyerHeight;
    FurnishCreatureLook(writer, universe, flyer, FlyerLook(flyer, kFlyerSkeleton), FlyerBodyGeometry());
    // A little wider than the body, the blade meets it a hand before it.
    AddTrainingBodyZone(writer, flyer, kFlyerZoneFiles, s + 0.2f, h + 0.3f);
}
} // namespace

void AddTrainingFlyerYard(BigFileWriter& writer, UniverseFiles& universe, UniverseWorld& world, uint32_t materialTable,
                          uint32_t floorMaterial)
{
    UniverseObject floor = TrainingColouredBox(writer, kTrainingFlyerYardFloor, kTrainingFlyerYardCentre,
                                               kTrainingFlyerYardHalf, kTrainingFlyerYardColour);
    TrainingMakeSolid(writer, floor, kTrainingFlyerYardHalf, materialTable, floorMaterial);
    world.Objects.push_back(floor);

    // The spots are the network's nodes, each linked to the next.
    writer.AddFile(kTrainingFlyerNetwork, WriteNetworkRecord({kTrainingFlyerSpots[0], 0}));
    writer.AddFile(kFlyerNetworkList, WriteKeyList({kTrainingFlyerNetwork}));
    // The world holds a single list key, so this replaces one set earlier; a further network would
    // have to join this same list.
    world.World.NetworkListKey = kFlyerNetworkList;
    for (uint32_t i = 0; i < 3; i++)
    {
        UniverseObject spot{kTrainingFlyerSpots[i], {}};
        spot.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdExtended | kGaoIdLinkTable;
        const std::array<float, 3>& at = kTrainingFlyerSpotsAt[i];
        spot.Object.ObjectMatrix = Matrix::Translated(at[0], at[1], at[2]);
        spot.Object.BoxMin = {-0.5f, -0.5f, -0.5f};
        spot.Object.BoxMax = {0.5f, 0.5f, 0.5f};
        LinkFile next;
        // The remainder closes the ring: spot 0 leads to 1, 1 to 2, and 2 back to 0.
        next.TargetKey = kTrainingFlyerSpots[(i + 1) % 3];
        writer.AddFile(kFlyerLinkTables + i, WriteLinkTable({{kTrainingFlyerNetwork, {next}}}));
        spot.Object.Extended.LinkTableKey = kFlyerLinkTables + i;
        world.Objects.push_back(spot);
    }

    // Two passes, so that the template is furnished before the corpse whichever of them comes
    // first in the list.
    for (UniverseObject& o : world.Objects)
        if (o.Key == kTrainingFlyerTemplate)
            FurnishFlyerTemplate(writer, universe, o.Object);
    // The copy a fallen flyer leaves: its look and kit, a skeleton of its own.
    for (UniverseObject& o : world.Objects)
        if (o.Key == kTrainingFlyerCorpse)
            FurnishCreatureBody(writer, universe, o.Object, FlyerLook(o.Object, kCorpseSkeleton));
}
} // namespace fix
