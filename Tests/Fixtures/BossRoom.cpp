#include "BossRoom.h"

#include "ActionWriter.h"
#include "ByteWriter.h"
#include "CollisionWriter.h"
#include "EventTrackWriter.h"
#include "GaoWriter.h"
#include "ListFileWriter.h"
#include "SampleGraphicsParts.h"
#include "ScriptWriter.h"
#include "TextureWriter.h"
#include "TrainingBox.h"
#include "TrainingSwordHits.h"

#include <set>

namespace fix
{
namespace
{
constexpr uint32_t kObjectList = 0x0E06B002;
constexpr uint32_t kMaterialTable = 0x0E06B003;
constexpr uint32_t kFloorMaterial = 1;
// Each body's look at its key + 1..3.
constexpr uint32_t kHalfGrey = 4;
constexpr float kBossRoomBodyReach = 0.9f;
constexpr uint8_t kActorCategory = 1;
// The bodies' kit: every action a single still item of half a second, so
// that a script waiting for an action's end goes on, but for the attacks.
constexpr uint32_t kKit = 0x0E06B800;
constexpr uint32_t kKitAction = 0x0E06B801;
constexpr uint32_t kKitTrack = 0x0E06B802;
constexpr uint32_t kKitActions = 100;
constexpr uint16_t kKitFrames = 30;
constexpr uint16_t kTranslationKey = 0x0080;
// The close attacks (21-26) carry the body toward him for a second: the
// pose shows which copy strikes.
constexpr uint32_t kKitAttack = 0x0E073000;
constexpr uint32_t kKitAttackTrack = 0x0E073001;
constexpr uint16_t kKitAttackFrames = 60;
constexpr uint16_t kKitAttackMove = 6;
constexpr uint16_t kTakeReference = 0x0004;
// Alpha tested: a pixel shows while its alpha is above the layer's value.
constexpr uint32_t kLayerAlphaTest = 0x10;
// The bone the copy effects fade.
constexpr uint8_t kFadingBoneId = 3;
// Model, variables, own values and instance of each script, four keys apart.
constexpr uint32_t kScriptBase = 0x0E06B100;

// An action of one item whose root track plays the keys.
void AddKitAction(BigFileWriter& writer, uint32_t key, uint32_t trackKey, std::vector<EventFile> keys)
{
    EventTrackFile root;
    root.KeySize = 64;
    root.Events = std::move(keys);
    EventListFile list;
    list.Tracks = {root};
    writer.AddFile(trackKey, WriteEventList(list));
    ActionItemFile item;
    item.Tracks[0] = trackKey;
    ActionFile action;
    action.Items = {item};
    writer.AddFile(key, WriteAction(action));
}

void AddKit(BigFileWriter& writer)
{
    AddKitAction(writer, kKitAction, kKitTrack, {{kKitFrames, kTranslationKey, true, KeyPoints({{0.0f, 0.0f, 0.0f}})}});
    // The attack's keys count from where it starts: the body lunges along
    // its sight (-y) into the reach of his sword, stays and steps back.
    const Vector3 in{0.0f, -kBossRoomAttackLunge, 0.0f};
    AddKitAction(writer, kKitAttack, kKitAttackTrack,
                 {{kKitAttackMove, kTranslationKey | kTakeReference, true, KeyPoints({{0.0f, 0.0f, 0.0f}})},
                  {kKitAttackFrames - 2 * kKitAttackMove, kTranslationKey, true, KeyPoints({in})},
                  {kKitAttackMove, kTranslationKey, true, KeyPoints({in})},
                  {0, kTranslationKey, true, KeyPoints({{0.0f, 0.0f, 0.0f}})}});
    std::vector<uint32_t> actions(kKitActions, kKitAction);
    for (uint32_t a = kBossRoomFirstAttack; a <= kBossRoomLastAttack; a++)
        actions[a] = kKitAttack;
    writer.AddFile(kKit, WriteActionKit(actions));
}

// The colour over 4 x 4 texels whose alphas spread evenly from 8 to 248 in
// a scattered order: as the alpha test's value rises the body thins out
// texel by texel rather than going at once.
Bytes FadingTexture(const TrainingColour& rgb)
{
    static constexpr uint8_t Order[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    Bytes pixels;
    for (uint8_t rank : Order)
        pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0], static_cast<uint8_t>(8 + 16 * rank)});
    return TgaTexture(4, 4, 32, pixels);
}

// An animated object draws through its bones: the body's box is the
// visual of its one bone (a skeleton group at key + 4, its table at
// key + 5, the bone at key + 6), which no track moves; a fading body's
// bone ids at key + 9.
// Its body zone reaches as far round it as a sword in its hand.
void AddBody(BigFileWriter& writer, UniverseFiles& universe, GaoFile& object, uint32_t key,
             const TrainingColour& colour, bool fades)
{
    writer.AddFile(key + 1, GraphicObject(1, kSampleGeometryVersion,
                                          GeometryData(BoxShape(kBossRoomBodyHalf, 0.0f, kBossRoomBodyHeight),
                                                       kSampleGeometryVersion)));
    writer.AddFile(key + 2, fades ? FadingTexture(colour) : TrainingColourTexture(colour));
    writer.AddFile(key + 3, TexturedMaterial(key + 2, 0xFFFFFFFFu, kHalfGrey, fades ? kLayerAlphaTest : 0));
    if (fades)
    {
        writer.AddFile(key + 9, WriteBoneVisuals({{0, kFadingBoneId, 0xFF}}));
        object.Animation.BoneVisualKey = key + 9;
    }
    object.IdentityFlags |= kGaoIdAnimation;
    object.Animation.ActionKitKey = kKit;
    object.Animation.SkeletonGroupKey = key + 4;
    object.BoxMin = {-kBossRoomBodyHalf, -kBossRoomBodyHalf, 0.0f};
    object.BoxMax = {kBossRoomBodyHalf, kBossRoomBodyHalf, kBossRoomBodyHeight};
    UniverseObject bone{key + 6, {}};
    bone.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
    bone.Object.ObjectMatrix = object.ObjectMatrix;
    bone.Object.BoxMin = object.BoxMin;
    bone.Object.BoxMax = object.BoxMax;
    bone.Object.Visual.GraphicObjectKey = key + 1;
    bone.Object.Visual.MaterialKey = key + 3;
    bone.Object.Visual.DrawMask = kSampleDrawMask;
    UniverseGroup skeleton;
    skeleton.Key = key + 4;
    skeleton.Group.ObjectTableKey = key + 5;
    skeleton.Members.push_back(bone);
    universe.Groups.push_back(skeleton);
    // The body a blade meets, at key + 7 and key + 8; a blade's sweep looks
    // only at actors' zones.
    AddTrainingBodyZone(writer, object, key + 7, kBossRoomBodyReach, kBossRoomBodyHeight);
    object.Category |= kActorCategory;
}

// Model, variables, instance and own values at key .. key + 3. A shared
// model (the fixed key other scripts know the model by) is written once,
// with the first object's variables, unless another list writes it.
void AddScript(BigFileWriter& writer, GaoFile& object, const BossRoomObject& body, uint32_t key,
               std::set<uint32_t>& models)
{
    const TrainingScript& script = body.Script;
    const uint32_t model = script.ModelKey ? script.ModelKey : key, instance = key + 2;
    if (!body.ModelWritten && models.insert(model).second)
    {
        std::vector<ModelRecord> records = {{key + 1, ".ova"}};
        for (uint32_t f : script.FunctionKeys)
            records.push_back({f, ".ofc"});
        writer.AddFile(model, WriteModel(records));
        writer.AddFile(key + 1, WriteVars(script.Vars));
    }
    uint32_t own = kNoKey;
    if (script.ModelKey && script.InstanceVars)
    {
        own = key + 3;
        writer.AddFile(own, WriteVars(*script.InstanceVars));
    }
    writer.AddFile(instance, WriteInstance(model, own));
    object.IdentityFlags |= kGaoIdExtended | kGaoIdScript;
    object.Extended.ScriptInstanceKey = instance;
}
} // namespace

void AddBossRoom(BigFileWriter& writer, UniverseFiles& universe, const std::vector<BossRoomObject>& objects)
{
    UniverseWorld world;
    world.Key = kBossRoomWorld;
    world.World.Name = kBossRoomName;
    world.World.ObjectListKey = kObjectList;
    world.World.BackgroundColour = 0xFF202830;

    ByteWriter table;
    WriteGameMaterialTable(table, {{kFloorMaterial}});
    writer.AddFile(kMaterialTable, table.TakeBuffer());
    UniverseObject floor = TrainingColouredBox(writer, kBossRoomFloor, kBossRoomFloorCentre, kBossRoomFloorHalf,
                                               kBossRoomFloorColour);
    TrainingMakeSolid(writer, floor, kBossRoomFloorHalf, kMaterialTable, kFloorMaterial);
    world.Objects.push_back(floor);

    AddKit(writer);
    std::set<uint32_t> models;
    for (size_t i = 0; i < objects.size(); i++)
    {
        const TrainingScript& script = objects[i].Script;
        UniverseObject o{script.ObjectKey, {}};
        o.Object.IdentityFlags = kGaoIdBaseBlocks;
        o.Object.StatusFlags = script.StatusFlags;
        o.Object.ObjectMatrix = Matrix::Translated(script.Centre[0], script.Centre[1], script.Centre[2]);
        o.Object.BoxMin = {-script.Half[0], -script.Half[1], -script.Half[2]};
        o.Object.BoxMax = {script.Half[0], script.Half[1], script.Half[2]};
        if (objects[i].Body)
            AddBody(writer, universe, o.Object, script.ObjectKey, objects[i].Colour, objects[i].Fades);
        AddScript(writer, o.Object, objects[i], kScriptBase + 4 * static_cast<uint32_t>(i), models);
        world.Objects.push_back(o);
    }
    universe.LaterWorlds.push_back(world);
    universe.LaterLists.push_back({kBossRoomList, {WolEntry::World(kTrainingWorld), WolEntry::World(kBossRoomWorld)}});
    universe.IndexedLaterLists.push_back(kBossRoomList);
}
} // namespace fix
