/*
 * Dresses objects that are already in the world instead of creating new ones. One pass compares
 * each object's key with a table of looks, and a match gets a box mesh, a one-colour texture and a
 * material, written as files and linked into the object. Plates get two zone files on top. File
 * keys come from a counter the caller shares, so the order of the world's objects decides the
 * numbering. The file count is worked out separately from the scripts and has to follow the same
 * table and plate rule.
 */
#include "TrainingObjects.h"

#include "TrainingArea2500.h"

#include "CollisionWriter.h"
#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"
#include "TrainingCompanion.h"

#include <utility>

namespace fix
{
namespace
{
constexpr uint32_t kTrainingObjectsHalfGrey = 4;
constexpr uint8_t kTrainingActorCategory = 1;
constexpr uint32_t kTrainingPlateZone = 2;
constexpr uint8_t kTrainingZoneDetects = 0x04;

struct TrainingObjectLook
{
    uint32_t Key;
    std::array<float, 3> Min, Max; // of the box, from the object's origin
    TrainingColour Colour;
};

// Extents are measured from the object's origin. With the drop of 0.5 a plate spans z -0.5 to
// -0.46, so an origin 0.5 above the floor leaves a slab 0.04 thick lying on it.
const TrainingObjectLook kTrainingObjectLooks[] = {
    // A post with an arm toward +x, so that its turn shows.
    {kTrainingLever, {-0.1f, -0.1f, 0.0f}, {0.7f, 0.1f, 0.9f}, kTrainingLeverColour},
    {kTrainingLeverDoor,
     {0.0f, -0.06f, 0.0f},
     {kTrainingLeafWidth, 0.06f, kTrainingLeafHeight},
     kTrainingLeverDoorColour},
    {kTrainingPlate,
     {-0.75f, -0.75f, -kTrainingPlateDrop},
     {0.75f, 0.75f, 0.04f - kTrainingPlateDrop},
     kTrainingPlateColour},
    {kTrainingPlateDoor,
     {0.0f, -0.06f, 0.0f},
     {kTrainingLeafWidth, 0.06f, kTrainingLeafHeight},
     kTrainingPlateDoorColour},
    {kTrainingSideObjects, {-0.6f, -0.6f, -0.5f}, {0.6f, 0.6f, -0.47f}, kTrainingFarSideColour},
    // The west yard's plate and door.
    {kTrainingArea2500Plate,
     {-0.75f, -0.75f, -kTrainingPlateDrop},
     {0.75f, 0.75f, 0.04f - kTrainingPlateDrop},
     kTrainingArea2500PlateColour},
    {kTrainingArea2500Door,
     {0.0f, -0.06f, 0.0f},
     {kTrainingLeafWidth, 0.06f, kTrainingLeafHeight},
     kTrainingArea2500DoorColour},
};

// Both the adding and the counting ask this, so a further plate key here changes the two together.
bool IsPlate(uint32_t key)
{
    return key == kTrainingPlate || key == kTrainingArea2500Plate;
}

Bytes TrainingObjectBox(const TrainingObjectLook& look)
{
    Geometry g;
    const std::array<float, 3> mid = {(look.Min[0] + look.Max[0]) / 2, (look.Min[1] + look.Max[1]) / 2,
                                      (look.Min[2] + look.Max[2]) / 2};
    for (int corner = 0; corner < 8; corner++)
    {
        // Bit 0 of the corner picks x, bit 1 y and bit 2 z: corner 5 is maximum x, minimum y,
        // maximum z.
        const std::array<float, 3> p = {corner & 1 ? look.Max[0] : look.Min[0], corner & 2 ? look.Max[1] : look.Min[1],
                                        corner & 4 ? look.Max[2] : look.Min[2]};
        g.points.push_back(p);
        // Measured from the box's middle, not the object's origin: a door leaf's middle is at x
        // 0.7, so the corners at its hinge still point toward -x.
        g.normals.push_back({p[0] - mid[0], p[1] - mid[1], p[2] - mid[2]});
    }
    return BoxGraphic(std::move(g));
}

Bytes TrainingObjectTexture(const TrainingColour& rgb)
{
    Bytes pixels;
    // Sixteen pixels of three bytes fill the 4 by 4 image, blue first as TGA stores them.
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0]});
    return TgaTexture(4, 4, 24, pixels);
}

// Zone 2 of the plate: a box (maximum corner first) that its init places
// and sizes.
Zone TrainingPlateZone()
{
    return {kTrainingZoneDetects, 1, 0, 0, "plate", {0.75f, 0.75f, 0.3f, -0.75f, -0.75f, 0.0f}};
}

void AddTrainingPlateZones(BigFileWriter& writer, GaoFile& plate, uint32_t& next)
{
    const uint32_t zones = next++, descriptor = next++;
    ZoneSet d;
    // Only id 2 is pointed at an entry, index 0 of the one-zone list below; the other ids keep
    // 0xFF.
    d.IdTable.fill(0xFF);
    d.IdTable[kTrainingPlateZone] = 0;
    d.Zones = {TrainingPlateZone()};
    ByteWriter dw;
    WriteZoneSet(dw, d, DataForm::Direct);
    writer.AddFile(descriptor, dw.TakeBuffer());
    DetectionZoneSet set;
    set.DescriptorKey = descriptor;
    set.NbZones = 1;
    set.Slots = {0};
    // The same box as in the descriptor, so a change of size belongs in TrainingPlateZone, which
    // feeds both.
    set.OwnZones = {TrainingPlateZone()};
    set.OwnMask = 1;
    ByteWriter sw;
    WriteDetectionZoneSet(sw, set, DataForm::Direct);
    writer.AddFile(zones, sw.TakeBuffer());
    plate.IdentityFlags |= kGaoIdZoneSetB;
    plate.ZoneSetKey = zones;
}
} // namespace

void AddTrainingObjects(BigFileWriter& writer, UniverseWorld& world, uint32_t& next)
{
    for (UniverseObject& o : world.Objects)
    {
        if (o.Key == kTrainingHero)
        {
            // The plate counts actors among the objects of the detection table.
            o.Object.IdentityFlags |= kGaoIdZoneSetB;
            o.Object.Category |= kTrainingActorCategory;
            continue;
        }
        if (o.Key == kTrainingPullHandle)
        {
            o.Object.IdentityFlags |= kGaoIdHierarchy;
            o.Object.FatherKey = kTrainingHero;
            // No offset from the father, so the handle sits at the hero's own origin.
            o.Object.LocalMatrix = Matrix::Translated(0.0f, 0.0f, 0.0f);
            continue;
        }
        for (const TrainingObjectLook& look : kTrainingObjectLooks)
        {
            if (o.Key != look.Key)
                continue;
            // Three keys are used up per look, and a plate's two follow directly after them.
            const uint32_t geometry = next++, texture = next++, material = next++;
            writer.AddFile(geometry, TrainingObjectBox(look));
            writer.AddFile(texture, TrainingObjectTexture(look.Colour));
            writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kTrainingObjectsHalfGrey));
            o.Object.IdentityFlags |= kGaoIdVisual;
            o.Object.Visual.GraphicObjectKey = geometry;
            o.Object.Visual.MaterialKey = material;
            o.Object.Visual.DrawMask = kSampleDrawMask;
            o.Object.BoxMin = {look.Min[0], look.Min[1], look.Min[2]};
            o.Object.BoxMax = {look.Max[0], look.Max[1], look.Max[2]};
            if (IsPlate(o.Key))
                AddTrainingPlateZones(writer, o.Object, next);
        }
    }
}

// Matches what AddTrainingObjects writes only if each counted script has its one object in the
// world by then. All seven looks with their two plates would give 7 * 3 + 2 * 2 = 25.
size_t TrainingObjectsFileCount(const std::vector<TrainingScript>& scripts)
{
    size_t n = 0;
    for (const TrainingScript& s : scripts)
        for (const TrainingObjectLook& look : kTrainingObjectLooks)
            if (s.ObjectKey == look.Key && s.Volume)
                n += 3 + (IsPlate(look.Key) ? 2 : 0);
    return n;
}
} // namespace fix
