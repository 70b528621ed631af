#include "SampleTraining.h"
#include "SampleGraphicsParts.h"

#include "CollisionWriter.h"
#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "ListFileWriter.h"
#include "MaterialWriter.h"
#include "ScriptWriter.h"
#include "TextureWriter.h"
#include "TrainingCamera.h"
#include "TrainingCinematic.h"
#include "TrainingCompanion.h"
#include "TrainingGateYard.h"
#include "TrainingGrid.h"
#include "TrainingArea2500.h"
#include "TrainingArea1100.h"
#include "TrainingHero.h"
#include "TrainingLedge.h"
#include "TrainingDrop.h"
#include "TrainingLevel.h"
#include "TrainingMovie.h"
#include "TrainingObjects.h"
#include "TrainingRewind.h"
#include "TrainingHintYard.h"
#include "TrainingSornMan.h"
#include "TrainingSpawner.h"
#include "TrainingSpawnerCut.h"
#include "TrainingSword.h"
#include "TrainingSwordHits.h"
#include "TrainingTexts.h"
#include "TrainingBeamRoom.h"
#include "TrainingBoxYard.h"
#include "TrainingTrapYard.h"
#include "TrainingBattleMusic.h"
#include "TrainingTheme.h"
#include "TrainingWallYard.h"
#include "TrainingLiftYard.h"
#include "TrainingFlyerYard.h"
#include "TrainingHud.h"
#include "TrainingFlockYard.h"

#include <array>
#include <cstring>
#include <functional>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

namespace fix
{
namespace
{
constexpr uint32_t kMaterialTable = 0x0E00A010;
constexpr uint32_t kBase = 0x0E00A100; // geometry, texture, material, map and cob keys
constexpr uint32_t kHalfGrey = 4;
constexpr uint32_t kCameraObject = 0x0E00A030;
constexpr uint32_t kCameraModel = 0x0E00A031;
constexpr uint32_t kCameraVars = 0x0E00A032;
constexpr uint32_t kCameraTrack = 0x0E00A033;
constexpr uint32_t kCameraInstance = 0x0E00A034;
// Model, variables and instance of each scripted placeholder, three keys
// apart, in a range of their own (room for 1365 scripts): the keys after
// 0x0E00A040 ran into the test area's at the 44th script.
constexpr uint32_t kScriptBase = 0x0E030000;

// Collision materials by id: the floor, a plain wall, the wall of flag
// 0x40000, and the patch of material 53.
constexpr uint32_t kFloorGameMaterial = 1;
constexpr uint32_t kWallMaterial = 2;
constexpr uint32_t kFlaggedWallMaterial = 3;
constexpr uint32_t kPatchMaterial = 53;
constexpr uint32_t kFlaggedWallFlags = 0x40000;
constexpr uint32_t kEdgeFlags = 0x40101;

struct Slab
{
    uint32_t Key;
    std::array<float, 3> Centre;
    std::array<float, 3> Half;
    std::array<uint8_t, 3> Rgb;
    uint32_t CollisionMaterial; // 0: no collision
    bool Edge = false;          // a line event along the top of the face toward the camera
    float Lift = 0.0f;          // how far the object's origin lies below the centre
};

// The scene: the floor, three walls, the patch, the hero's body (his
// skeleton and kit come with it) and the placeholders, small cubes in a row
// behind him.
std::vector<Slab> Slabs()
{
    const float floor = kTrainingFloorZ;
    std::vector<Slab> s = {
        // Thick enough that a fall at a slow frame rate does not pass through it.
        {0x0E00A020, {0.0f, -9.0f, floor - 0.5f}, {8.0f, 8.0f, 0.5f}, kTrainingFloorColour, kFloorGameMaterial},
        {0x0E00A021, {0.0f, kTrainingWallY - 0.25f, floor + 2.0f}, {2.0f, 0.25f, 2.0f}, kTrainingWallColour,
         kWallMaterial},
        {0x0E00A022, {5.0f, -12.25f, floor + 1.5f}, {2.0f, 0.25f, 1.5f}, {0xD0, 0x30, 0x30}, kFlaggedWallMaterial},
        // Its west end stops 1.5 m short of the olive block: hanging from the
        // block's face his legs pass it on the shimmy to the corner.
        {0x0E00A023, {-4.75f, -12.25f, floor + 1.0f}, {1.75f, 0.25f, 1.0f}, {0x30, 0xC0, 0x40}, kWallMaterial, true},
        {0x0E00A024, {2.5f, -6.0f, floor + 0.01f}, {1.0f, 1.0f, 0.01f}, kTrainingPatchColour, kPatchMaterial},
        // A walkway south of the rewind, hint and movie yards (x -20..20, y 9..13), the way to the yards beyond it.
        {0x0E051000, {0.0f, 11.0f, floor - 0.5f}, {20.0f, 2.0f, 0.5f}, {0x6C, 0x6C, 0x64}, kFloorGameMaterial},
        // His origin is at his feet, where his routines place his zones;
        // shoulders wider than his depth show which way he faces.
        {kTrainingHero, {0.0f, kTrainingHeroY, floor + 0.9f}, {0.3f, 0.08f, 0.9f}, kTrainingHeroColour, 0, false, 0.9f},
        {kTrainingCompanion, {kTrainingCompanionX, kTrainingHeroY, floor + 0.8f}, {0.25f, 0.08f, 0.8f},
         kTrainingCompanionColour, 0, false, 0.8f},
    };
    const uint32_t placeholders[] = {
        // Attached objects and the ray-test object of the hero.
        0x330005ec, 0x130033fd, 0x330057fd, 0x3f000e2f, 0x13006dd8, 0x2e010f40,
        // The hero's items.
        0x057cc7ff, 0x3300089e, 0x330008a0, 0x330008a2, 0x057cc800, 0x33000a12,
        // The game state and the four managers.
        kTrainingGameState, 0x08002717, 0x080003b6, 0x080003e2, 0x4e000254};
    float x = 4.4f;
    for (uint32_t key : placeholders)
    {
        s.push_back({key, {x, -9.5f, floor + 0.15f}, {0.15f, 0.15f, 0.15f}, kTrainingPlaceholderColour, 0});
        x -= 0.55f;
    }
    return s;
}

Bytes BoxGeometry(const std::array<float, 3>& half, float lift = 0.0f)
{
    Geometry g;
    for (int i = 0; i < 8; i++)
        g.points.push_back(
            {i & 1 ? half[0] : -half[0], i & 2 ? half[1] : -half[1], lift + (i & 4 ? half[2] : -half[2])});
    g.normals = g.points;
    return BoxGraphic(std::move(g));
}

Bytes SolidTexture(const std::array<uint8_t, 3>& rgb)
{
    Bytes pixels;
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0]});
    return TgaTexture(4, 4, 24, pixels);
}

Bytes Written(const std::function<void(ByteWriter&)>& write)
{
    ByteWriter w;
    write(w);
    return w.TakeBuffer();
}

// The visual of the hero's bones 1-21: a small dark box.
GaoVisual Joint(BigFileWriter& writer, uint32_t& next, float half = 0.05f,
                const TrainingColour& colour = kTrainingJointColour)
{
    const uint32_t geometry = next++, texture = next++, material = next++;
    writer.AddFile(geometry, BoxGeometry({half, half, half}));
    writer.AddFile(texture, SolidTexture(colour));
    writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kHalfGrey));
    GaoVisual v;
    v.GraphicObjectKey = geometry;
    v.MaterialKey = material;
    v.DrawMask = kSampleDrawMask;
    return v;
}

// A box cob around the slab (maximum corner first), with its edge.
Bytes BoxCob(const Slab& slab)
{
    Cob cob;
    cob.MaterialTableKey = kMaterialTable;
    cob.Kind = 1;
    cob.MaterialId = slab.CollisionMaterial;
    cob.Shape = {slab.Half[0],  slab.Half[1],  slab.Lift + slab.Half[2],
                 -slab.Half[0], -slab.Half[1], slab.Lift - slab.Half[2]};
    if (slab.Edge)
    {
        LineEvt edge;
        edge.Flags = kEdgeFlags;
        edge.End0 = {-slab.Half[0], slab.Half[1], slab.Lift + slab.Half[2]};
        edge.End1 = {slab.Half[0], slab.Half[1], slab.Lift + slab.Half[2]};
        edge.Direction = {1.0f, 0.0f, 0.0f};
        edge.Length = 2.0f * slab.Half[0];
        cob.LineEvts = {edge};
    }
    return Written([&](ByteWriter& w) { WriteCob(w, cob, DataForm::Direct); });
}
// The world's fixed camera: a script object that makes itself the camera of
// view 0 each frame, with the focal the sample's views use.
void AddCamera(BigFileWriter& writer, UniverseWorld& world)
{
    constexpr uint8_t constant = 1, builtin = 3, end = 31;
    constexpr int16_t intType = 33, floatType = 34, setCamera = 12500, setFocal = 12505;
    const float focal = 1.2f;
    int32_t focalBits;
    std::memcpy(&focalBits, &focal, 4);
    FunctionFile track;
    track.Nodes = {{0, intType, 0, constant},        {0, setCamera, 0, builtin}, {0, intType, 0, constant},
                   {focalBits, floatType, 0, constant}, {0, setFocal, 0, builtin},  {0, 0, 0, end}};
    VarsFile vars;
    vars.TrackKeys[0] = kCameraTrack;
    writer.AddFile(kCameraModel, WriteModel({{kCameraVars, ".ova"}, {kCameraTrack, ".ofc"}}));
    writer.AddFile(kCameraVars, WriteVars(vars));
    writer.AddFile(kCameraTrack, WriteFunction(track));
    writer.AddFile(kCameraInstance, WriteInstance(kCameraModel, kNoKey));
    UniverseObject camera{kCameraObject, {}};
    camera.Object.IdentityFlags = kGaoIdExtended | kGaoIdScript;
    camera.Object.ObjectMatrix = Matrix::Translated(0.0f, 0.0f, kTrainingCameraZ);
    camera.Object.Extended.ScriptInstanceKey = kCameraInstance;
    world.Objects.push_back(camera);
}

} // namespace

// Model, variables and instance at key, key + 1 and key + 2; a shared
// model is written once, its variables at key, and an instance's own
// values at key + 1.
void AddTrainingScript(BigFileWriter& writer, GaoFile& object, const TrainingScript& script, uint32_t key,
                        std::set<uint32_t>& models)
{
    const uint32_t model = script.ModelKey ? script.ModelKey : key;
    const uint32_t vars = script.ModelKey ? key : key + 1, instance = key + 2;
    if (models.insert(model).second)
    {
        std::vector<ModelRecord> records = {{vars, ".ova"}};
        for (uint32_t f : script.FunctionKeys)
            records.push_back({f, ".ofc"});
        writer.AddFile(model, WriteModel(records));
        writer.AddFile(vars, WriteVars(script.Vars));
    }
    uint32_t own = kNoKey;
    if (script.ModelKey && script.InstanceVars)
    {
        own = key + 1;
        writer.AddFile(own, WriteVars(*script.InstanceVars));
    }
    writer.AddFile(instance, WriteInstance(model, own));
    object.IdentityFlags |= kGaoIdExtended | kGaoIdScript;
    object.Extended.ScriptInstanceKey = instance;
    object.Extended.FlagWordB |= script.FlagWordB;
}
void AddTraining(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& scripts)
{
    // A shared model is written once, with the first object's routines: a
    // second model given the same key by mistake would run the first's.
    std::map<uint32_t, const std::vector<uint32_t>*> shared;
    for (const TrainingScript& script : scripts)
        if (script.ModelKey)
            if (auto [at, first] = shared.emplace(script.ModelKey, &script.FunctionKeys);
                !first && *at->second != script.FunctionKeys)
            {
                char text[96];
                std::snprintf(text, sizeof text, "two models with other routines share the key 0x%08X",
                              static_cast<unsigned>(script.ModelKey));
                throw std::runtime_error(text);
            }
    UniverseWorld world;
    world.Key = kTrainingWorld;
    world.World.Name = kTrainingName;
    world.World.ObjectListKey = kTrainingWorld + 1;
    world.World.BackgroundColour = 0xFF202830;
    uint32_t next = kBase;
    std::set<uint32_t> models;
    for (const Slab& slab : Slabs())
    {
        const uint32_t geometry = next++, texture = next++, material = next++;
        writer.AddFile(geometry, BoxGeometry(slab.Half, slab.Lift));
        writer.AddFile(texture, SolidTexture(slab.Rgb));
        writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kHalfGrey));
        UniverseObject o = GeometryObject(slab.Key, slab.Centre[0], geometry, material, slab.Centre[1],
                                          slab.Centre[2] - slab.Lift);
        o.Object.BoxMin = {-slab.Half[0], -slab.Half[1], slab.Lift - slab.Half[2]};
        o.Object.BoxMax = {slab.Half[0], slab.Half[1], slab.Lift + slab.Half[2]};
        // The broad phase pairs him with what his bounding volume meets: were
        // it his thin body, a wall ahead would be found only once he stood in
        // it, pushed back out and found again a third of a second later.
        if (slab.Key == kTrainingHero)
        {
            o.Object.BoxMin.X = o.Object.BoxMin.Y = -kTrainingHeroZoneReach;
            o.Object.BoxMax.X = o.Object.BoxMax.Y = kTrainingHeroZoneReach;
        }
        if (slab.CollisionMaterial)
        {
            const uint32_t map = next++, cob = next++;
            writer.AddFile(map, Written([&](ByteWriter& w) { WriteColMapOneKey(w, cob); }));
            writer.AddFile(cob, BoxCob(slab));
            o.Object.IdentityFlags |= kGaoIdExtended | kGaoIdCollisionMap;
            o.Object.CollisionMapKey = map;
        }
        if (slab.Key == kTrainingHero)
            AddTrainingHeroAnimation(writer, universe, o.Object, Joint(writer, next));
        if (slab.Key == kTrainingCompanion)
        {
            const GaoVisual joint = Joint(writer, next);
            AddTrainingCompanionAnimation(writer, universe, o.Object, joint,
                                          Joint(writer, next, 0.1f, kTrainingCompanionBoneMarkColour));
            // Her routines find her bones by their ids: each its index.
            std::vector<BoneVisualFile> ids;
            for (uint32_t bone = 0; bone < kTrainingHeroBones; bone++)
                ids.push_back({static_cast<uint8_t>(bone), static_cast<uint8_t>(bone), 0xFF});
            writer.AddFile(kTrainingCompanionBoneIds, WriteBoneVisuals(ids));
            o.Object.Animation.BoneVisualKey = kTrainingCompanionBoneIds;
        }
        for (size_t i = 0; i < scripts.size(); i++)
            if (scripts[i].ObjectKey == slab.Key && !scripts[i].Volume)
                AddTrainingScript(writer, o.Object, scripts[i], kScriptBase + 3 * static_cast<uint32_t>(i), models);
        world.Objects.push_back(o);
    }
    for (size_t i = 0; i < scripts.size(); i++)
    {
        const TrainingScript& script = scripts[i];
        if (!script.Volume)
            continue;
        UniverseObject o{script.ObjectKey, {}};
        o.Object.IdentityFlags = kGaoIdBaseBlocks;
        o.Object.StatusFlags = script.StatusFlags;
        o.Object.ObjectMatrix = Matrix::Translated(script.Centre[0], script.Centre[1], script.Centre[2]);
        o.Object.BoxMin = {-script.Half[0], -script.Half[1], -script.Half[2]};
        o.Object.BoxMax = {script.Half[0], script.Half[1], script.Half[2]};
        AddTrainingScript(writer, o.Object, script, kScriptBase + 3 * static_cast<uint32_t>(i), models);
        world.Objects.push_back(o);
    }
    AddTrainingObjects(writer, world, next);
    AddTrainingSword(writer, world);
    AddTrainingLedge(writer, world, kMaterialTable, kWallMaterial);
    AddTrainingSornMan(writer, world);
    AddTrainingSpawner(writer, world);
    AddTrainingSpawnerCut(writer, universe, world);
    AddTrainingCinematic(writer, world);
    AddTrainingMovie(writer, world, kMaterialTable, kFloorGameMaterial);
    AddTrainingGateYard(writer, world, kMaterialTable, kFloorGameMaterial);
    AddTrainingSwordHits(writer, world);
    AddTrainingDrop(writer, world, kMaterialTable, kFloorGameMaterial, kPatchMaterial);
    AddTrainingBeamRoom(writer, world);
    AddTrainingRewind(writer, world, kMaterialTable, kFloorGameMaterial);
    AddTrainingWestYard(writer, world, kMaterialTable, kFloorGameMaterial);
    AddTrainingHintYard(writer, world, kMaterialTable, kFloorGameMaterial);
    AddTrainingBoxYard(writer, world, kMaterialTable, kFloorGameMaterial);
    AddTrainingNorthEastYard(writer, world, kMaterialTable, kFloorGameMaterial);
    AddTrainingTrapYard(writer, world, kMaterialTable, kFloorGameMaterial);
    AddTrainingBattleMusic(world);
    AddTrainingTheme(world);
    AddTrainingWallYard(writer, world, kMaterialTable, kFloorGameMaterial, kWallMaterial);
    AddTrainingLiftYard(writer, world, kMaterialTable, kFloorGameMaterial);
    AddTrainingHud(writer, world);
    AddTrainingFlyerYard(writer, universe, world, kMaterialTable, kFloorGameMaterial);
    AddTrainingFlockYard(writer, world, kMaterialTable, kFloorGameMaterial);
    writer.AddFile(kMaterialTable, Written(
                                       [](ByteWriter& w)
                                       {
                                           WriteGameMaterialTable(w, {{kFloorGameMaterial},
                                                                      {kWallMaterial},
                                                                      {kFlaggedWallMaterial, kFlaggedWallFlags},
                                                                      {kPatchMaterial}});
                                       }));
    if (!TrainingHasCamera(scripts))
        AddCamera(writer, world);
    AddTrainingGrid(writer, world.World);
    AddTrainingTexts(writer, world.World);
    universe.LaterWorlds.push_back(world);
    universe.LaterLists.push_back({kTrainingList, {WolEntry::World(kTrainingWorld)}});
    universe.IndexedLaterLists.push_back(kTrainingList);
}

size_t TrainingFileCount(const std::vector<TrainingScript>& scripts)
{
    // Three graphics files for each slab, two collision files for the five
    // that collide, the material table, the camera's five files and the
    // hero's kit and the three of his joints; then each script's files.
    size_t n = Slabs().size() * 3 + 6 * 2 + 1 + (TrainingHasCamera(scripts) ? 0 : 5) + TrainingHeroFileCount() + 3;
    n += 7 + TrainingGridFileCount(); // the companion's joints, bone marks and bone ids, the navigation grid
    // Her zones, her kit, her own actions and landings, and her walk.
    n += 2 + 1 + 2 * (kTrainingCompanionOwnActions + kTrainingCompanionLandings) + 1;
    n += TrainingObjectsFileCount(scripts);
    n += kTrainingTextFileCount;
    n += kTrainingSwordFileCount;
    n += kTrainingLedgeFileCount;
    n += TrainingSornManFileCount(scripts);
    n += TrainingSpawnerFileCount(scripts);
    n += kTrainingSpawnerCutFileCount;
    n += TrainingCinematicFileCount(scripts);
    n += kTrainingMovieFileCount;
    n += kTrainingYardFileCount;
    n += kTrainingSwordHitsFileCount;
    n += kTrainingDropFileCount;
    n += TrainingBeamRoomFileCount(scripts);
    n += kTrainingRewindFileCount;
    n += kTrainingWestYardFileCount;
    n += kTrainingHintYardFileCount;
    n += kTrainingBoxYardFileCount;
    n += kTrainingNorthEastFileCount;
    n += kTrainingWallYardFileCount;
    n += kTrainingTrapYardFileCount;
    n += kTrainingLiftYardFileCount;
    n += kTrainingHudFileCount;
    n += kTrainingFlyerYardFileCount;
    n += TrainingFlockYardFileCount(scripts);
    std::set<uint32_t> models;
    for (const TrainingScript& script : scripts)
    {
        const bool shared = script.ModelKey != 0;
        n += 1 + (models.insert(shared ? script.ModelKey : script.ObjectKey).second ? 2 : 0) +
             (shared && script.InstanceVars ? 1 : 0);
    }
    return n;
}
} // namespace fix
