#include "TrainingTrapYard.h"

#include "CollisionWriter.h"
#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TrainingBox.h"
#include "TrainingSwordHits.h"

#include <string>
#include <vector>

namespace fix
{
namespace
{
// Flags of a handle line grabbed at its middle.
constexpr uint32_t kTrapYardHandleLine = 0x100;
constexpr uint32_t kTrapYardHalfGrey = 4;
constexpr uint8_t kTrapYardBoxZone = 1;
// Zones that queries between objects see.
constexpr uint8_t kTrapYardDetects = 0x04;
// The trap hurts with its zone 3; the slots below it are unused.
constexpr uint32_t kTrapYardHurtSlot = 3;
constexpr uint8_t kTrapYardHurtValue = 8;
constexpr uint8_t kTrapYardActorCategory = 1;
// The box's zones: spheres round its middle, all but 2 held by the floors
// when its dynamics run; 2 is the one other boxes weigh it by.
constexpr uint8_t kTrapYardZoneCollides = 0x01;
constexpr uint8_t kTrapYardSphere = 2;
constexpr uint32_t kTrapYardBoxZones = 5;
constexpr uint32_t kTrapYardBoxWeighedZone = 2;

UniverseObject* TrapYardFind(UniverseWorld& world, uint32_t key)
{
    for (UniverseObject& o : world.Objects)
        if (o.Key == key)
            return &o;
    return nullptr;
}

// Gives the scripted object a box of its half sizes round its origin as its
// look and its collision, with the line events given.
void FurnishTrapYardObject(BigFileWriter& writer, GaoFile& object, uint32_t key, const std::array<float, 3>& half,
                           const TrainingColour& rgb, const std::vector<LineEvt>& lines, uint32_t materialTable,
                           uint32_t material)
{
    writer.AddFile(key + 1, TrainingBoxGeometry(half));
    writer.AddFile(key + 2, TrainingColourTexture(rgb));
    writer.AddFile(key + 3, TexturedMaterial(key + 2, 0xFFFFFFFFu, kTrapYardHalfGrey));
    object.IdentityFlags |= kGaoIdVisual | kGaoIdExtended | kGaoIdCollisionMap;
    object.Visual.GraphicObjectKey = key + 1;
    object.Visual.MaterialKey = key + 3;
    object.Visual.DrawMask = kSampleDrawMask;
    object.BoxMin = {-half[0], -half[1], -half[2]};
    object.BoxMax = {half[0], half[1], half[2]};
    ByteWriter m;
    WriteColMapOneKey(m, key + 5);
    writer.AddFile(key + 4, m.TakeBuffer());
    Cob shape;
    shape.MaterialTableKey = materialTable;
    shape.Kind = 1;
    shape.MaterialId = material;
    shape.Shape = {half[0], half[1], half[2], -half[0], -half[1], -half[2]};
    shape.LineEvts = lines;
    ByteWriter c;
    WriteCob(c, shape, DataForm::Direct);
    writer.AddFile(key + 5, c.TakeBuffer());
    object.CollisionMapKey = key + 4;
}

// Zone i answers id i.
std::vector<uint8_t> Ids(size_t count)
{
    std::vector<uint8_t> ids(count);
    for (size_t i = 0; i < count; i++)
        ids[i] = static_cast<uint8_t>(i);
    return ids;
}

// The trap's zones: slot i is zone i, the hurt zone (3) a box from the
// floor up to the blade's top, a little thicker than the blade.
void AddTrapYardHurtZone(BigFileWriter& writer, GaoFile& object, uint32_t key, const std::array<float, 3>& half)
{
    const float x = half[0] < half[1] ? half[0] + 0.2f : half[0], y = half[0] < half[1] ? half[1] : half[1] + 0.2f;
    std::vector<Zone> zones;
    for (uint32_t slot = 0; slot <= kTrapYardHurtSlot; slot++)
        zones.push_back({kTrapYardDetects, kTrapYardBoxZone, 0, 0, "trap" + std::to_string(slot),
                         {x, y, half[2], -x, -y, -half[2]}});
    zones[kTrapYardHurtSlot].Name = "hurt";
    zones[kTrapYardHurtSlot].Value = kTrapYardHurtValue;
    // The hurt zone starts off: the trap's cycle turns it on.
    AddTrainingZoneSet(writer, object, key, zones, Ids(zones.size()),
                       static_cast<int32_t>((1u << kTrapYardHurtSlot) - 1));
}
// The box's zones: when it tips over the ledge they carry it, its turning
// body spread over them, and the floor below stops its fall.
void AddTrapYardBoxZones(BigFileWriter& writer, GaoFile& object, uint32_t key, const std::array<float, 3>& half)
{
    std::vector<Zone> zones;
    for (uint32_t slot = 0; slot < kTrapYardBoxZones; slot++)
        zones.push_back({slot == kTrapYardBoxWeighedZone ? kTrapYardDetects : kTrapYardZoneCollides, kTrapYardSphere,
                         0, 0, "box" + std::to_string(slot), {0.0f, 0.0f, 0.0f, half[2]}});
    // The box falls: it has dynamics, and its zones are its own set.
    AddTrainingZoneSet(writer, object, key, zones, Ids(zones.size()), -1,
                       kGaoIdDynamics | kGaoIdExtended | kGaoIdZoneSetA);
}

// The ledge: the top of the upper floor's +y face, pointing out of it, the
// edge a box tips over.
LineEvt TrapYardLedgeEdge(const std::array<float, 3>& half)
{
    LineEvt edge;
    edge.End0 = {-half[0], half[1], half[2]};
    edge.End1 = {half[0], half[1], half[2]};
    edge.Direction = {0.0f, 1.0f, 0.0f};
    edge.Length = 2.0f * half[0];
    return edge;
}
} // namespace

void AddTrainingTrapYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial)
{
    const auto floor = [&](uint32_t key, const std::array<float, 3>& centre, const std::array<float, 3>& half,
                           const TrainingColour& rgb, const std::vector<LineEvt>& edges)
    {
        UniverseObject o = TrainingColouredBox(writer, key, centre, half, rgb);
        TrainingMakeSolid(writer, o, half, materialTable, floorMaterial, edges);
        world.Objects.push_back(o);
    };
    floor(kTrainingTrapYardFloor, kTrainingTrapYardFloorCentre, kTrainingTrapYardFloorHalf,
          kTrainingTrapYardFloorColour, {TrapYardLedgeEdge(kTrainingTrapYardFloorHalf)});
    floor(kTrainingTrapYardLowFloor, kTrainingTrapYardLowFloorCentre, kTrainingTrapYardLowFloorHalf,
          kTrainingTrapYardLowFloorColour, {});

    if (UniverseObject* trap = TrapYardFind(world, kTrainingYardTrap))
    {
        // The blade is seen, not solid: its hurt zone meets him.
        const std::array<float, 3> blade{0.05f, kTrainingYardTrapHalf[1], 0.1f};
        FurnishTrapYardObject(writer, trap->Object, trap->Key, blade, kTrainingYardTrapColour, {}, materialTable,
                              floorMaterial);
        trap->Object.IdentityFlags &= ~kGaoIdCollisionMap;
        trap->Object.BoxMin = {-kTrainingYardTrapHalf[0], -kTrainingYardTrapHalf[1], -kTrainingYardTrapHalf[2]};
        trap->Object.BoxMax = {kTrainingYardTrapHalf[0], kTrainingYardTrapHalf[1], kTrainingYardTrapHalf[2]};
        AddTrapYardHurtZone(writer, trap->Object, trap->Key + 6, kTrainingYardTrapHalf);
    }
    if (UniverseObject* jar = TrapYardFind(world, kTrainingYardJar))
    {
        FurnishTrapYardObject(writer, jar->Object, jar->Key, kTrainingYardJarHalf, kTrainingYardJarColour, {},
                              materialTable, floorMaterial);
        // Not solid: a solid jar stops his blade as a wall would, and he
        // recoils before it reaches its body. His blows look for actors.
        jar->Object.IdentityFlags &= ~kGaoIdCollisionMap;
        jar->Object.Category |= kTrapYardActorCategory;
        // Its body from its middle up past his sword hand.
        AddTrainingBodyZone(writer, jar->Object, jar->Key + 6, kTrainingYardJarHalf[0] + 0.2f, 1.4f);
    }
    if (UniverseObject* box = TrapYardFind(world, kTrainingLedgeBox))
    {
        FurnishTrapYardObject(writer, box->Object, box->Key, kTrainingLedgeBoxHalf, kTrainingLedgeBoxColour,
                              {TrainingTopEdgeMinusY(kTrainingLedgeBoxHalf, kTrapYardHandleLine)}, materialTable,
                              floorMaterial);
        AddTrapYardBoxZones(writer, box->Object, box->Key + 6, kTrainingLedgeBoxHalf);
    }
}
} // namespace fix
