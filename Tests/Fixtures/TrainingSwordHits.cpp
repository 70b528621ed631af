#include "TrainingSwordHits.h"

#include "CollisionWriter.h"
#include "GaoWriter.h"
#include "TrainingSword.h"

#include <algorithm>
#include <string>

namespace fix
{
namespace
{
constexpr uint32_t kHitsFiles = 0x0E039000;
// The power item's and the kick's zone sets.
constexpr uint32_t kHitsItemFiles = 0x0E041000;
// His power item and the object his kick strikes with (his set-up puts it
// on his bone 5), and how far along their own z each one's blow reaches.
constexpr uint32_t kHitsPowerItem = 0x057cc800;
constexpr uint32_t kHitsKick = 0x33000a12;
constexpr float kHitsPowerItemReach = 0.5f;
constexpr float kHitsKickReach = 0.3f;
// Zone slot 3 is the blade his weapon switches; the victims' bodies are
// zone 2.
constexpr uint32_t kHitsBladeSlot = 3;
constexpr uint32_t kHitsBladeZones = 4;
constexpr uint32_t kHitsBodyZone = 2;
constexpr uint8_t kHitsDetects = 0x04;
// The body's value: a victim the blade may hurt.
constexpr uint8_t kHitsHurtable = 0x01;
constexpr uint8_t kHitsBox = 1;

UniverseObject* HitsFind(UniverseWorld& world, uint32_t key)
{
    auto it = std::find_if(world.Objects.begin(), world.Objects.end(),
                           [key](const UniverseObject& o) { return o.Key == key; });
    return it == world.Objects.end() ? nullptr : &*it;
}
} // namespace

void AddTrainingZoneSet(BigFileWriter& writer, GaoFile& object, uint32_t key, const std::vector<Zone>& zones,
                        const std::vector<uint8_t>& ids, int32_t ownMask, uint32_t identityFlags)
{
    ZoneSet d;
    d.IdTable.fill(0xFF);
    for (size_t slot = 0; slot < ids.size(); slot++)
        d.IdTable[ids[slot]] = static_cast<uint8_t>(slot);
    d.Zones = zones;
    ByteWriter dw;
    WriteZoneSet(dw, d, DataForm::Direct);
    writer.AddFile(key + 1, dw.TakeBuffer());
    DetectionZoneSet set;
    set.DescriptorKey = key + 1;
    set.NbZones = static_cast<uint8_t>(zones.size());
    for (size_t slot = 0; slot < zones.size(); slot++)
        set.Slots.push_back(static_cast<uint8_t>(slot));
    set.OwnZones = zones;
    set.OwnMask = static_cast<uint16_t>(ownMask < 0 ? (1u << zones.size()) - 1 : static_cast<uint32_t>(ownMask));
    ByteWriter sw;
    WriteDetectionZoneSet(sw, set, DataForm::Direct);
    writer.AddFile(key, sw.TakeBuffer());
    object.IdentityFlags |= identityFlags;
    object.ZoneSetKey = key;
}

std::optional<EventTrackFile> TrainingSwordHitEvents(uint16_t action, uint16_t frames)
{
    if (!TrainingSwordIsSwing(action) || frames <= kTrainingSwordBladeOff)
        return std::nullopt;
    // The events' weapon selector: 0 the sword, 3 the power item.
    constexpr int32_t kHitsEventType = 2, kHitsSword = 0, kHitsPowerItemSelector = 3;
    const int32_t weapon = TrainingSwordIsPowerStrike(action) ? kHitsPowerItemSelector : kHitsSword;
    constexpr int16_t kHitsInt = 33, kHitsSendTypeIdParam = 8067;
    constexpr uint8_t kHitsConstant = 1, kHitsCall = 3, kHitsEnd = 31;
    constexpr uint16_t kHitsScript = 0x0040, kHitsOnce = 0x0001;
    const auto send = [&](int32_t id)
    {
        return ScriptNodes({{kHitsEventType, kHitsInt, 0, kHitsConstant},
                            {id, kHitsInt, 0, kHitsConstant},
                            {weapon, kHitsInt, 0, kHitsConstant},
                            {0, kHitsSendTypeIdParam, 0, kHitsCall},
                            {0, 0, 0, kHitsEnd}});
    };
    EventTrackFile track;
    // Room for the two scripts' nodes.
    track.KeySize = 128;
    track.Events.push_back({kTrainingSwordBladeOn, 0, true, {}});
    track.Events.push_back(
        {static_cast<uint16_t>(kTrainingSwordBladeOff - kTrainingSwordBladeOn), kHitsScript | kHitsOnce, true, send(213)});
    track.Events.push_back(
        {static_cast<uint16_t>(frames - kTrainingSwordBladeOff), kHitsScript | kHitsOnce, true, send(214)});
    return track;
}

std::optional<Vector3> TrainingSwordSwingPose(uint16_t action, uint32_t bone)
{
    if (!TrainingSwordIsSwing(action) || bone != kTrainingSwordHandBones[0])
        return std::nullopt;
    // Right, left and middle by turns from the combo's first (598).
    static constexpr float kHitsAcross[3] = {0.2f, -0.2f, 0.0f};
    return Vector3{kHitsAcross[(action + 2) % 3], -0.6f, 1.1f};
}

void AddTrainingSwordHits(BigFileWriter& writer, UniverseWorld& world)
{
    // The blade rides on the sword, hilt to hilt, along its length (the
    // hit step reads the blade along the weapon's own z); unseen, the
    // sword shows it.
    if (UniverseObject* blade = HitsFind(world, kTrainingSwordBlade))
    {
        GaoFile& o = blade->Object;
        o.IdentityFlags = (o.IdentityFlags & ~kGaoIdVisual) | kGaoIdHierarchy;
        o.FatherKey = kTrainingSword;
        o.LocalMatrix = Matrix::Translated(0.0f, 0.0f, 0.0f);
        o.BoxMin = {-0.05f, -0.05f, -0.15f};
        o.BoxMax = {0.05f, 0.05f, 0.85f};
        std::vector<Zone> zones;
        for (uint32_t slot = 0; slot < kHitsBladeZones; slot++)
            zones.push_back({0, kHitsBox, 0, 0, "weapon" + std::to_string(slot),
                             {0.03f, 0.03f, 0.85f, -0.03f, -0.03f, 0.0f}});
        zones[kHitsBladeSlot].Name = "blade";
        AddTrainingZoneSet(writer, o, kHitsFiles, zones, {0, 1, 2, static_cast<uint8_t>(kHitsBladeSlot)});
    }
    // The power item rides unseen before him at his left, at the height of
    // his hands; the kick's object goes on his foot (his set-up puts it
    // there). Each strikes with its own zone slot 3, as the blade does.
    const auto item = [&](uint32_t key, float reach, uint32_t files)
    {
        UniverseObject* o = HitsFind(world, key);
        if (!o)
            return;
        std::vector<Zone> zones;
        for (uint32_t slot = 0; slot < kHitsBladeZones; slot++)
            zones.push_back({0, kHitsBox, 0, 0, "weapon" + std::to_string(slot),
                             {0.03f, 0.03f, reach, -0.03f, -0.03f, 0.0f}});
        zones[kHitsBladeSlot].Name = "blade";
        AddTrainingZoneSet(writer, o->Object, files, zones, {0, 1, 2, static_cast<uint8_t>(kHitsBladeSlot)});
    };
    if (UniverseObject* power = HitsFind(world, kHitsPowerItem))
    {
        GaoFile& o = power->Object;
        o.IdentityFlags = (o.IdentityFlags & ~kGaoIdVisual) | kGaoIdHierarchy;
        o.FatherKey = kTrainingHero;
        o.LocalMatrix = Matrix::Translated(0.25f, -0.5f, 0.9f);
        o.BoxMin = {-0.05f, -0.05f, 0.0f};
        o.BoxMax = {0.05f, 0.05f, kHitsPowerItemReach};
    }
    item(kHitsPowerItem, kHitsPowerItemReach, kHitsItemFiles);
    item(kHitsKick, kHitsKickReach, kHitsItemFiles + 2);
    // The dummy's body, from its feet up a little past its top and out to
    // the reach of a hand's sword around it.
    if (UniverseObject* dummy = HitsFind(world, kTrainingDummy))
        AddTrainingZoneSet(writer, dummy->Object, kHitsFiles + 2,
                     {{kHitsDetects, kHitsBox, 0, kHitsHurtable, "body", {0.6f, 0.6f, 1.8f, -0.6f, -0.6f, 0.0f}}},
                     {static_cast<uint8_t>(kHitsBodyZone)});
}

void AddTrainingBodyZone(BigFileWriter& writer, GaoFile& object, uint32_t files, float half, float height)
{
    AddTrainingZoneSet(writer, object, files,
                 {{kHitsDetects, kHitsBox, 0, kHitsHurtable, "body", {half, half, height, -half, -half, 0.0f}}},
                 {static_cast<uint8_t>(kHitsBodyZone)});
}
} // namespace fix
